import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import DroneDetailsHelperLib 1.0
import FlightNotificationsLib 1.0
import FlightNotificationListLib 1.0
import NotificationDownloadLib 1.0

// The station's flight notifications, newest first, by drone and by type, and their export
// into a folder of the operator's choice.
FocusScope {
    id: root
    objectName: "notificationPage"

    signal pageRequested(string page)

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    // The store's kinds, in the order of the type filter after "All types".
    readonly property var types: ["Flight", "Warnings", "NPNT"]
    property var droneNames: []
    property string message: ""
    property bool failure: false

    readonly property alias droneFilter: droneFilter
    readonly property alias typeFilter: typeFilter
    readonly property alias notificationList: notificationList
    readonly property alias exportButton: exportButton
    readonly property alias folderDialog: folderDialog

    function say(text, isFailure) { notificationMessage.say(root, text, isFailure) }

    // The store's views need a drone; without one every notification is listed.
    function applyFilters() {
        var drone = droneFilter.currentIndex > 0 ? droneNames[droneFilter.currentIndex - 1] : ""
        FlightNotifications.applyFilter(drone, typeFilter.currentIndex)
    }

    function refresh() {
        droneNames = DroneDetailsHelper.uniqueDroneNames()
        if (droneFilter.currentIndex > droneNames.length)
            droneFilter.currentIndex = 0
        FlightNotifications.readFlightLogs()
        applyFilters()
    }

    function exportTo(url) {
        var text = NotificationDownload.exportTo(url)
        say(text, text !== LocalStrings.getLocalTextValue("fileDownloadedSuccess"))
    }

    onVisibleChanged: if (visible) refresh()
    Component.onCompleted: if (visible) refresh()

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
            text: LocalStrings.getLocalTextValue("navbarNotificationTitle")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Row {
            id: filters
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: LocalStrings.getLocalTextValue("notificationDroneFilter")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                color: StyleGlobalConsts.getTextSecondaryColor()
            }
            ComboBox {
                id: droneFilter
                objectName: "notificationDroneFilter"
                width: 220
                model: [LocalStrings.getLocalTextValue("allDrones")].concat(root.droneNames)
                onActivated: root.applyFilters()
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: LocalStrings.getLocalTextValue("notificationTypeFilter")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                color: StyleGlobalConsts.getTextSecondaryColor()
            }
            ComboBox {
                id: typeFilter
                objectName: "notificationTypeFilter"
                width: 180
                // The store lists one type only for a chosen drone.
                enabled: droneFilter.currentIndex > 0
                model: [LocalStrings.getLocalTextValue("allTypes")].concat(root.types)
                onActivated: root.applyFilters()
            }
            VantrelButton {
                id: exportButton
                objectName: "exportNotificationsButton"
                text: LocalStrings.getLocalTextValue("exportNotifications")
                onClicked: {
                    if (NotificationDownload.getIsLogsPresent())
                        folderDialog.open()
                    else
                        root.say(LocalStrings.getLocalTextValue("noNotificationsToSave"), true)
                }
            }
        }
        CloudMessage {
            id: notificationMessage
            objectName: "notificationMessage"
            logName: "Notification"
            width: content.width
            text: root.message
            failure: root.failure
        }
        Rectangle {
            width: content.width
            height: root.height - y - content.anchors.topMargin - StyleGlobalConsts.getButtonPixelSize()
            color: StyleGlobalConsts.getBackgroundSecondaryColor()
            border.color: StyleGlobalConsts.getRectBG1()
            radius: 4
            ListView {
                id: notificationList
                objectName: "notificationList"
                anchors.fill: parent
                anchors.margins: 4
                clip: true
                model: FlightNotificationList
                spacing: 2
                delegate: Rectangle {
                    width: notificationList.width
                    height: rowText.implicitHeight + 10
                    color: index % 2 === 0 ? StyleGlobalConsts.getBackgroundPrimaryColor()
                                           : StyleGlobalConsts.getBackgroundSecondaryColor()
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 6
                        spacing: StyleGlobalConsts.getTinyLabelPixelSize()
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 84
                            height: typeText.implicitHeight + 4
                            radius: 3
                            color: logType === "Warnings" ? StyleGlobalConsts.redColor()
                                   : logType === "NPNT" ? StyleGlobalConsts.blueColor() : StyleGlobalConsts.getThemeColor()
                            Text {
                                id: typeText
                                anchors.centerIn: parent
                                text: logType
                                font.family: root.fontFamily
                                font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                                color: StyleGlobalConsts.getSolidButtonTextColor()
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 160
                            text: flightDateTime
                            font.family: root.fontFamily
                            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                            color: StyleGlobalConsts.getTextSecondaryColor()
                        }
                        Text {
                            id: rowText
                            anchors.verticalCenter: parent.verticalCenter
                            width: notificationList.width - 290
                            wrapMode: Text.WordWrap
                            text: logText + (logFlightId.length > 0 ? "  (" + logFlightId + ")" : "")
                            font.family: root.fontFamily
                            font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
                            color: StyleGlobalConsts.getTextPrimaryColor()
                        }
                    }
                }
            }
            Text {
                anchors.centerIn: parent
                visible: notificationList.count === 0
                text: LocalStrings.getLocalTextValue("noNotifications")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                color: StyleGlobalConsts.getTextSecondaryColor()
            }
        }
    }

    FileDialog {
        id: folderDialog
        title: LocalStrings.getLocalTextValue("exportNotifications")
        selectFolder: true
        onAccepted: root.exportTo(folderDialog.fileUrl.toString())
    }
}
