import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CameraPageRulesLib 1.0
import RestApiHelperLib 1.0
import SerialPortLib 1.0
import SelectPlanBackendLib 1.0

// Flight approval: the permission artefact that lets the vehicle take off. The operator chooses a
// signed artefact file or asks the artefact server for a bundle for the current plan; the valid
// artefact's fields and window are shown, and it goes to the vehicle with its fence.
FocusScope {
    id: root
    objectName: "flightApprovedPage"

    signal pageRequested(string page)

    property bool linkOpen: false
    property int parseStatus: 0
    property string uploadStatus: ""
    property string message: ""
    property string planFolder: ""
    property bool latestValid: false
    property string latestId: ""

    readonly property alias fileField: fileField
    readonly property alias loadButton: loadButton
    readonly property alias requestButton: requestButton
    readonly property alias sendButton: sendButton

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    function statusText(code) { return CameraPageRules.artefactStatusText(code) }
    function refresh() {
        linkOpen = MySerialPort.isSerialPortOpen()
        parseStatus = RestApiHelper.getPAParseStatus()
        planFolder = SelectPlanBackend.getPlanName()
        artefactId.text = RestApiHelper.getArtifactIdFromPA()
        uinText.text = RestApiHelper.getUINNumberFromPA()
        adcText.text = RestApiHelper.getADCNumberFromPA()
        ficText.text = RestApiHelper.getFICNumberFromPA()
        startText.text = RestApiHelper.getFlightStartTime()
        stopText.text = RestApiHelper.getFlightStopTime()
    }
    function refreshLatest() {
        if (planFolder.length === 0) {
            latestId = ""
            latestValid = false
            return
        }
        RestApiHelper.readPermissionArtifactsFromJsonFile(planFolder)
        latestId = RestApiHelper.getPermissionArtifactsId()
        latestValid = RestApiHelper.checkPermissionArtifactsIsValid()
    }
    function loadFile() {
        var problem = CameraPageRules.artefactLoadProblem(fileField.text, linkOpen)
        if (problem.length > 0) {
            message = problem
            return
        }
        var path = fileField.text.trim()
        message = LocalStrings.getLocalTextValue("verifyArtifact")
        uploadStatus = ""
        RestApiHelper.readPermissionArtifactsFromXmlFile(CameraPageRules.localPath(path))
        refresh()
        message = statusText(parseStatus)
    }
    function requestBundle() {
        var problem = CameraPageRules.artefactRequestProblem(linkOpen, planFolder)
        if (problem.length > 0) {
            message = problem
            return
        }
        uploadStatus = ""
        message = LocalStrings.getLocalTextValue("downloadPermisionArtifact")
        RestApiHelper.verifyPA()
    }
    function sendToVehicle() {
        var result = RestApiHelper.sendValidatedPAToRPAS()
        refresh()
        message = CameraPageRules.artefactSendMessage(result, linkOpen)
    }

    Component.onCompleted: {
        refresh()
        refreshLatest()
    }
    onVisibleChanged: if (visible) { refresh(); refreshLatest() }

    Timer {
        interval: 500
        repeat: true
        running: root.visible
        onTriggered: root.refresh()
    }

    Connections {
        target: RestApiHelper
        function onPaUploadStatus(statusMsg) {
            root.uploadStatus = statusMsg
            root.refresh()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: StyleGlobalConsts.getButtonPixelSize()
        anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
        spacing: StyleGlobalConsts.getSmallLabelPixelSize()

        Text {
            text: LocalStrings.getLocalTextValue("pa")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Text {
            objectName: "paPlanText"
            text: root.planFolder.length > 0 ? "Plan: " + root.planFolder : "No plan open."
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        Text {
            objectName: "paLatestText"
            visible: root.planFolder.length > 0
            text: root.latestId.length === 0 || root.latestId === "NA"
                  ? "The plan has no downloaded artefact."
                  : "Latest artefact of the plan: " + root.latestId + (root.latestValid ? " (valid)" : " (no longer valid)")
            color: root.latestValid ? StyleGlobalConsts.getTextPrimaryColor() : StyleGlobalConsts.getTextSecondaryColor()
        }

        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: fileField
                objectName: "paFileField"
                Layout.fillWidth: true
                selectByMouse: true
                placeholderText: "/path/to/permission_artifact.xml"
            }
            VantrelButton {
                objectName: "paBrowseButton"
                text: "Browse..."
                onClicked: fileDialog.open()
            }
            VantrelButton {
                id: loadButton
                objectName: "paLoadButton"
                text: "Load Artefact"
                onClicked: root.loadFile()
            }
        }
        RowLayout {
            VantrelButton {
                id: requestButton
                objectName: "paRequestButton"
                text: "Request Artefact Bundle"
                onClicked: root.requestBundle()
            }
            VantrelButton {
                id: sendButton
                objectName: "paSendButton"
                text: "Send To Vehicle"
                enabled: root.linkOpen && artefactId.text.length > 0
                onClicked: root.sendToVehicle()
            }
        }

        GridLayout {
            columns: 2
            columnSpacing: StyleGlobalConsts.getButtonPixelSize()
            Label { text: "Artefact ID"; color: StyleGlobalConsts.getTextSecondaryColor() }
            Text { id: artefactId; objectName: "paIdText"; color: StyleGlobalConsts.getTextPrimaryColor() }
            Label { text: "UIN"; color: StyleGlobalConsts.getTextSecondaryColor() }
            Text { id: uinText; objectName: "paUinText"; color: StyleGlobalConsts.getTextPrimaryColor() }
            Label { text: "ADC"; color: StyleGlobalConsts.getTextSecondaryColor() }
            Text { id: adcText; objectName: "paAdcText"; color: StyleGlobalConsts.getTextPrimaryColor() }
            Label { text: "FIC"; color: StyleGlobalConsts.getTextSecondaryColor() }
            Text { id: ficText; objectName: "paFicText"; color: StyleGlobalConsts.getTextPrimaryColor() }
            Label { text: "Flight start"; color: StyleGlobalConsts.getTextSecondaryColor() }
            Text { id: startText; objectName: "paStartText"; color: StyleGlobalConsts.getTextPrimaryColor() }
            Label { text: "Flight end"; color: StyleGlobalConsts.getTextSecondaryColor() }
            Text { id: stopText; objectName: "paStopText"; color: StyleGlobalConsts.getTextPrimaryColor() }
            Label { text: "Status"; color: StyleGlobalConsts.getTextSecondaryColor() }
            Text {
                objectName: "paStatusText"
                text: root.statusText(root.parseStatus)
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            Label { text: "Vehicle"; color: StyleGlobalConsts.getTextSecondaryColor() }
            Text {
                objectName: "paUploadStatusText"
                text: root.uploadStatus.length > 0 ? root.uploadStatus : (root.linkOpen ? "Connected" : "Not connected")
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
        }
        Text {
            objectName: "paMessage"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root.message
            color: StyleGlobalConsts.getTextPrimaryColor()
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        }
        Item { Layout.fillHeight: true }
    }

    FileDialog {
        id: fileDialog
        title: LocalStrings.getLocalTextValue("pa")
        nameFilters: ["Permission artefact (*.xml)"]
        selectExisting: true
        onAccepted: fileField.text = CameraPageRules.localPath(fileUrl.toString())
    }
}
