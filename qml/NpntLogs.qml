import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CameraPageRulesLib 1.0
import RestApiHelperLib 1.0
import SerialPortLib 1.0

// After an NPNT test flight: the vehicle's signed flight log goes to the artefact server, which
// judges it; its report is then downloaded into the plan's NPNT folder.
FocusScope {
    id: root
    objectName: "npntLogsPage"

    signal pageRequested(string page)

    property bool linkOpen: false
    property int parseStatus: 0
    property int logProgress: 0
    property string message: ""

    readonly property alias sendLogButton: sendLogButton
    readonly property alias reportButton: reportButton

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    function sendLog() {
        var problem = CameraPageRules.flightLogProblem(linkOpen, RestApiHelper.getArtifactIdFromPA())
        if (problem.length > 0) {
            message = problem
            return
        }
        message = "Requesting the flight log from the vehicle..."
        RestApiHelper.sendDroneLogs()
    }

    Timer {
        interval: 300
        repeat: true
        running: root.visible
        triggeredOnStart: true
        onTriggered: {
            root.linkOpen = MySerialPort.isSerialPortOpen()
            root.parseStatus = RestApiHelper.getPAParseStatus()
            root.logProgress = RestApiHelper.getLogfiledownloadProgresss()
            var text = CameraPageRules.flightLogStatusText(root.parseStatus)
            if (text.length > 0)
                root.message = text
        }
    }
    Connections {
        target: RestApiHelper
        function onDownloadDone() { root.message = "The report is saved in the plan's NPNT folder." }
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
            text: LocalStrings.getLocalTextValue("npntLogs")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Text {
            objectName: "npntLogsArtefact"
            text: RestApiHelper.getArtifactIdFromPA().length > 0 ? "Artefact: " + RestApiHelper.getArtifactIdFromPA()
                                                                : "No permission artefact loaded."
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        RowLayout {
            VantrelButton {
                id: sendLogButton
                objectName: "npntSendLogButton"
                text: "Send Flight Log"
                onClicked: root.sendLog()
            }
            VantrelButton {
                id: reportButton
                objectName: "npntReportButton"
                text: "Download Report"
                onClicked: {
                    root.message = "Downloading the report..."
                    RestApiHelper.downloadReportPDF()
                }
            }
        }
        ProgressBar {
            objectName: "npntLogProgress"
            Layout.fillWidth: true
            from: 0
            to: 100
            value: root.logProgress
        }
        Text {
            objectName: "npntLogsMessage"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root.message
            color: StyleGlobalConsts.getTextPrimaryColor()
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        }
        Item { Layout.fillHeight: true }
    }
}
