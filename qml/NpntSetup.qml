import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CameraPageRulesLib 1.0
import RestApiHelperLib 1.0
import NPNT_Data_helperLib 1.0
import SerialPortLib 1.0
import NpntRegistrationCheckLib 1.0
import VantrelLoginLib 1.0

// NPNT set-up: enrols the connected drone with the cloud drone registry (its id gets a UUID and
// its public key a signed certificate), step by step between the vehicle and the registry, and
// shows the registration check the station runs for each vehicle it connects to.
FocusScope {
    id: root
    objectName: "npntSetupPage"

    signal pageRequested(string page)

    // The enrolment's last state; it has nine steps.
    readonly property int completedState: 9
    property bool linkOpen: false
    property int state: -1
    property bool started: false
    property string message: ""

    readonly property alias startButton: startButton

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    function startProblem() { return CameraPageRules.enrolmentProblem(linkOpen) }
    function start() {
        var problem = startProblem()
        if (problem.length > 0) {
            message = problem
            return
        }
        message = ""
        started = true
        RestApiHelper.startInitProcess()
        state = RestApiHelper.getInitProcessState()
    }

    // A finished enrolment goes into the station's login records, where the login pages find it.
    onStateChanged: if (started && state === completedState)
        VantrelLogin.addVantrelLoginProcessLogs("NPNT INIT PROCESS", LocalStrings.getLocalTextValue("initProcessCompleted"))

    Timer {
        interval: 300
        repeat: true
        running: root.visible
        triggeredOnStart: true
        onTriggered: {
            root.linkOpen = MySerialPort.isSerialPortOpen()
            if (root.started)
                root.state = RestApiHelper.getInitProcessState()
        }
    }
    Connections {
        target: RestApiHelper
        function onShowNPNTInitProcessStartMessageBox() {
            root.message = LocalStrings.getLocalTextValue("initProcessStarted")
        }
        function onShowErrorMessageBox(err) { root.message = err }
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
            text: LocalStrings.getLocalTextValue("npntInit")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        GridLayout {
            columns: 2
            columnSpacing: StyleGlobalConsts.getButtonPixelSize()
            Label { text: "Drone ID"; color: StyleGlobalConsts.getTextSecondaryColor() }
            Text {
                objectName: "npntDroneIdText"
                // "NA" until the vehicle has reported its id.
                text: NPNT_Data_helper.droneIdProperty.length > 0 && NPNT_Data_helper.droneIdProperty !== "NA"
                      ? NPNT_Data_helper.droneIdProperty : "Not reported yet"
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            Label { text: "Vehicle"; color: StyleGlobalConsts.getTextSecondaryColor() }
            Text {
                objectName: "npntLinkText"
                text: root.linkOpen ? "Connected" : "Not connected"
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            Label { text: "Registration"; color: StyleGlobalConsts.getTextSecondaryColor() }
            RowLayout {
                Text {
                    objectName: "npntRegistrationText"
                    text: NpntRegistrationCheck.outcomeText.length > 0 ? NpntRegistrationCheck.outcomeText
                                                                       : "Not checked yet"
                    color: StyleGlobalConsts.getTextPrimaryColor()
                }
                VantrelButton {
                    objectName: "npntCheckRegistrationButton"
                    text: "Check Again"
                    enabled: NpntRegistrationCheck.outcome !== NpntRegistrationCheck.Checking
                    onClicked: NpntRegistrationCheck.checkNow()
                }
            }
        }
        RowLayout {
            VantrelButton {
                id: startButton
                objectName: "npntStartButton"
                text: root.started && root.state < root.completedState ? "Restart Enrolment" : "Start Enrolment"
                onClicked: root.start()
            }
            ProgressBar {
                objectName: "npntProgress"
                Layout.fillWidth: true
                from: 0
                to: root.completedState
                value: Math.max(0, Math.min(root.state, root.completedState))
            }
            Text {
                objectName: "npntStepText"
                text: root.started ? (root.state >= root.completedState ? "Completed"
                                                                        : "Step " + (root.state + 1) + " of " + root.completedState)
                                   : ""
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
        }
        Text {
            objectName: "npntProgressText"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: RestApiHelper.npntNotificationProperty
            color: StyleGlobalConsts.getTextPrimaryColor()
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        }
        Text {
            objectName: "npntMessage"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root.message
            color: StyleGlobalConsts.getTextSecondaryColor()
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        }
        Item { Layout.fillHeight: true }
    }
}
