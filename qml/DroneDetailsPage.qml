import QtQuick 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CloudPageRulesLib 1.0
import TalvoraAccountHandlerLib 1.0
import DroneDetailsHelperLib 1.0

// The drones registered on this station, and naming and registering a drone with the cloud.
FocusScope {
    id: root
    objectName: "droneDetailsPage"

    signal pageRequested(string page)

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    property var droneIds: []
    property var droneNames: []
    property bool signedIn: false
    property bool busy: false
    property string message: ""
    property bool failure: false

    readonly property alias droneIdField: droneIdField
    readonly property alias droneNameField: droneNameField
    readonly property alias saveButton: saveButton
    readonly property alias droneList: droneList

    function say(text, isFailure) { droneMessage.say(root, text, isFailure) }

    function refresh() {
        signedIn = TalvoraAccountHandler.getTalvoraLoginStatus()
        droneIds = DroneDetailsHelper.readDronesIDsFromFile()
        droneNames = DroneDetailsHelper.readDroneNamesFromFile()
        if (droneIdField.text.length === 0)
            droneIdField.text = DroneDetailsHelper.getCurrentDroneID()
        if (!signedIn && !busy)
            say(LocalStrings.getLocalTextValue("loginWarn"), true)
    }

    function save() {
        var error = CloudPageRules.droneFieldError(droneIdField.text, droneNameField.text)
        if (error.length > 0) {
            say(error, true)
            return
        }
        busy = true
        say(LocalStrings.getLocalTextValue("sendingRequest"), false)
        DroneDetailsHelper.callDroneRegAPI(droneIdField.text.trim(), droneNameField.text.trim())
    }

    onVisibleChanged: if (visible) refresh()
    Component.onCompleted: if (visible) refresh()

    Connections {
        target: DroneDetailsHelper
        enabled: root.busy
        function onResReceived() {
            root.busy = false
            var status = DroneDetailsHelper.getRespoceCode()
            var body = DroneDetailsHelper.getResCodeString()
            var registered = CloudPageRules.droneRegistrationSucceeded(status, body)
            // The helper has stored the drone already.
            if (registered)
                droneNameField.text = ""
            root.say(CloudPageRules.droneRegistrationMessage(status, body), !registered)
            root.refresh()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    Column {
        anchors.fill: parent
        anchors.margins: StyleGlobalConsts.getButtonPixelSize()
        anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
        spacing: StyleGlobalConsts.getTinyLabelPixelSize()

        Text {
            text: LocalStrings.getLocalTextValue("navbarDroneDetailsTitle")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Text {
            text: LocalStrings.getLocalTextValue("registeredDrones")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Rectangle {
            width: Math.min(parent.width, 560)
            height: Math.min(root.height * 0.35, Math.max(droneList.contentHeight, StyleGlobalConsts.defaultButtonHeight()) + 4)
            color: StyleGlobalConsts.getBackgroundSecondaryColor()
            border.color: StyleGlobalConsts.getRectBG1()
            radius: 4
            ListView {
                id: droneList
                objectName: "registeredDroneList"
                anchors.fill: parent
                anchors.margins: 2
                clip: true
                model: root.droneIds.length
                delegate: Row {
                    objectName: "droneRow_" + index
                    height: StyleGlobalConsts.defaultButtonHeight()
                    spacing: StyleGlobalConsts.getButtonPixelSize()
                    Text {
                        width: 260
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.droneIds[index]
                        elide: Text.ElideRight
                        font.family: root.fontFamily
                        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                        color: StyleGlobalConsts.getTextPrimaryColor()
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: index < root.droneNames.length ? root.droneNames[index] : ""
                        font.family: root.fontFamily
                        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                        font.bold: true
                        color: StyleGlobalConsts.getTextPrimaryColor()
                    }
                }
            }
            Text {
                anchors.centerIn: parent
                visible: root.droneIds.length === 0
                text: LocalStrings.getLocalTextValue("noRegisteredDrones")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
                color: StyleGlobalConsts.getTextSecondaryColor()
            }
        }
        Text {
            text: LocalStrings.getLocalTextValue("registerDrone")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Row {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            CloudTextField {
                id: droneIdField
                width: 270
                name: "droneIdField"
                label: LocalStrings.getLocalTextValue("DID")
                readOnly: root.busy
            }
            CloudTextField {
                id: droneNameField
                width: 270
                name: "droneNameField"
                label: LocalStrings.getLocalTextValue("droneNameLabel")
                readOnly: root.busy
                onAccepted: root.save()
            }
        }
        CloudMessage {
            id: droneMessage
            objectName: "droneMessage"
            logName: "DroneDetailsPage"
            width: Math.min(parent.width, 560)
            text: root.message
            failure: root.failure
        }
        VantrelButton {
            id: saveButton
            objectName: "saveDroneButton"
            text: LocalStrings.getLocalTextValue("saveDrone")
            enabled: root.signedIn && !root.busy
            onClicked: root.save()
        }
    }
}
