import QtQuick 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CloudPageRulesLib 1.0
import TalvoraAccountHandlerLib 1.0
import DroneRequestsmodelHelperLib 1.0
import DroneDetailsHelperLib 1.0

// The pilot's drone-service requests: the list, one request's details, and starting and stopping
// the chosen request with a registered drone.
FocusScope {
    id: root
    objectName: "droneRequestPage"

    signal pageRequested(string page)

    readonly property string title: "Drone Requests"
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    readonly property var requests: DroneRequestsmodelHelper.dataList
    property int openIndex: -1
    property bool busy: false
    readonly property bool started: DroneRequestsmodelHelper.started
    property string message: ""
    property bool failure: false
    property var droneIds: []

    readonly property alias requestList: requestList
    readonly property alias startButton: startButton
    readonly property alias stopButton: stopButton
    readonly property alias droneBox: droneBox
    readonly property alias noAccountDialog: noAccountDialog

    function say(text, isFailure) { droneRequestMessage.say(root, text, isFailure) }

    function refresh() {
        TalvoraAccountHandler.checkUserData()
        if (!TalvoraAccountHandler.getTalvoraLoginStatus()) {
            console.info("Token not found")
            noAccountDialog.ask(root.title, LocalStrings.getLocalTextValue("addTalvoraAccount"))
            return
        }
        console.info("Token found get request list")
        openIndex = -1
        droneIds = DroneDetailsHelper.readDronesIDsFromFile()
        var current = DroneDetailsHelper.getCurrentDroneID()
        droneBox.currentIndex = Math.max(0, droneIds.indexOf(current))
        busy = true
        say(LocalStrings.getLocalTextValue("loading"), false)
        DroneRequestsmodelHelper.getRequestList()
    }

    function open(index) {
        openIndex = index
        DroneRequestsmodelHelper.setCurrentDroneRequestIDIndex(index)
    }

    function start() {
        if (droneBox.currentIndex < 0 || droneBox.currentIndex >= droneIds.length) {
            say(LocalStrings.getLocalTextValue("selectDroneForRequest"), true)
            return
        }
        busy = true
        say(LocalStrings.getLocalTextValue("droneRegistrationChecking"), false)
        // The request starts once the cloud confirms the drone's registration.
        DroneRequestsmodelHelper.startRequestForDrone(false, droneIds[droneBox.currentIndex])
    }

    function stop() {
        busy = true
        say(LocalStrings.getLocalTextValue("sendingRequest"), false)
        DroneRequestsmodelHelper.stopRequest()
    }

    onActiveFocusChanged: if (activeFocus && visible) refresh()

    Connections {
        target: DroneRequestsmodelHelper
        function onDroneRequestsStatus(outcome) {
            root.busy = CloudPageRules.droneRequestGoesOn(outcome)
            root.say(CloudPageRules.droneRequestMessage(outcome, root.requests.length,
                                                        DroneRequestsmodelHelper.getLastReplyStatus()),
                     CloudPageRules.droneRequestFailed(outcome))
        }
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    Column {
        id: content
        anchors.fill: parent
        anchors.margins: StyleGlobalConsts.getButtonPixelSize()
        anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
        spacing: StyleGlobalConsts.getTinyLabelPixelSize()

        Text {
            text: root.title
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Row {
            id: header
            readonly property var widths: [360, 140, 120, 100]
            Repeater {
                model: ["nameLabel", "dateLabel", "timeLabel", ""]
                Text {
                    width: header.widths[index]
                    text: modelData.length > 0 ? LocalStrings.getLocalTextValue(modelData) : ""
                    font.family: root.fontFamily
                    font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                    font.bold: true
                    color: StyleGlobalConsts.getTextSecondaryColor()
                }
            }
        }
        Rectangle {
            width: Math.min(content.width, 760)
            height: Math.min(root.height * 0.35, Math.max(requestList.contentHeight, StyleGlobalConsts.defaultButtonHeight()) + 4)
            color: StyleGlobalConsts.getBackgroundSecondaryColor()
            border.color: StyleGlobalConsts.getRectBG1()
            radius: 4
            ListView {
                id: requestList
                objectName: "droneRequestList"
                anchors.fill: parent
                anchors.margins: 2
                clip: true
                model: root.requests
                delegate: Row {
                    objectName: "requestRow_" + index
                    height: StyleGlobalConsts.defaultButtonHeight() * 1.2
                    readonly property int row: index
                    readonly property string created: DroneRequestsmodelHelper.getrequest_created_time(index)
                    Repeater {
                        model: [DroneRequestsmodelHelper.gettitle(index), DroneRequestsmodelHelper.getDate(parent.created),
                                DroneRequestsmodelHelper.getTime(parent.created)]
                        Text {
                            width: header.widths[index]
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData
                            elide: Text.ElideRight
                            font.family: root.fontFamily
                            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                            font.bold: root.openIndex === parent.row
                            color: StyleGlobalConsts.getTextPrimaryColor()
                        }
                    }
                    VantrelButton {
                        objectName: "openRequestButton_" + index
                        anchors.verticalCenter: parent.verticalCenter
                        text: LocalStrings.getLocalTextValue("requestOpen")
                        onClicked: root.open(index)
                    }
                }
            }
        }
        // The opened request's details.
        Grid {
            objectName: "requestDetails"
            visible: root.openIndex >= 0
            columns: 2
            columnSpacing: StyleGlobalConsts.getButtonPixelSize()
            rowSpacing: 2
            Repeater {
                model: root.openIndex < 0 ? [] : [
                    LocalStrings.getLocalTextValue("clientName"),
                    DroneRequestsmodelHelper.getfirst_name(root.openIndex) + " " + DroneRequestsmodelHelper.getlast_name(root.openIndex),
                    LocalStrings.getLocalTextValue("emailIdLabel"), DroneRequestsmodelHelper.getusername(root.openIndex),
                    LocalStrings.getLocalTextValue("contactDetails"), DroneRequestsmodelHelper.getphone(root.openIndex),
                    LocalStrings.getLocalTextValue("address"), DroneRequestsmodelHelper.getaddress(root.openIndex),
                    LocalStrings.getLocalTextValue("country"), DroneRequestsmodelHelper.getcountry(root.openIndex),
                    LocalStrings.getLocalTextValue("state"), DroneRequestsmodelHelper.getstate(root.openIndex)
                ]
                Text {
                    text: modelData
                    font.family: root.fontFamily
                    font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
                    font.bold: index % 2 === 1
                    color: index % 2 === 0 ? StyleGlobalConsts.getTextSecondaryColor() : StyleGlobalConsts.getTextPrimaryColor()
                }
            }
        }
        Row {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: LocalStrings.getLocalTextValue("drone")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                color: StyleGlobalConsts.getTextSecondaryColor()
            }
            ComboBox {
                id: droneBox
                objectName: "requestDroneBox"
                width: 240
                model: root.droneIds
            }
            VantrelButton {
                id: startButton
                objectName: "startRequestButton"
                text: LocalStrings.getLocalTextValue("requestStart")
                enabled: root.openIndex >= 0 && !root.busy && !root.started
                onClicked: root.start()
            }
            VantrelButton {
                id: stopButton
                objectName: "stopRequestButton"
                text: LocalStrings.getLocalTextValue("requestStop")
                enabled: root.started && !root.busy
                onClicked: root.stop()
            }
        }
        CloudMessage {
            id: droneRequestMessage
            objectName: "droneRequestMessage"
            logName: "DroneRequest"
            width: Math.min(content.width, 760)
            text: root.message
            failure: root.failure
        }
    }

    VantrelConfirmDialog {
        id: noAccountDialog
        objectName: "noAccountDialog"
        parent: Overlay.overlay
        informOnly: true
        onClosed: root.pageRequested("")
    }
}
