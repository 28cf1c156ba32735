import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import FirmUpHlprLib 1.0
import FirmwareUploaderLib 1.0
import CloudPageRulesLib 1.0

// Flashes a firmware file of the operator's own (".apj") to a board plugged in over USB.
FocusScope {
    id: root
    objectName: "firmwareManual"

    signal pageRequested(string page)

    property string message: ""
    readonly property alias fileField: fileField
    readonly property alias upgradeDialog: upgradeDialog

    // A file is checked as soon as it is chosen; the reason shows when it is no firmware.
    function choose(path) {
        var url = path.indexOf("file:") === 0 ? path : CloudPageRules.fileUrlFromPath(path)
        // The file is also the one whose signature the vehicle can be asked to check.
        message = FirmwareUploader.chooseFirmwareFile(url)
        return message.length === 0 ? url : ""
    }

    function upgrade() {
        var path = fileField.text.trim()
        if (path.length === 0) {
            message = "Choose a firmware file (*.apj) first."
            return
        }
        var url = choose(path)
        if (url.length === 0)
            return
        FirmUpHlpr.startBoardSearch()
        FirmUpHlpr.setFirmwareFilePath(url)
        upgradeDialog.start(true)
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
            text: LocalStrings.getLocalTextValue("navDrawerFirmwareUpgradeText")
            font.family: LocalStrings.getLocalTextValue("vantrelFont")
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: "Choose a firmware file (*.apj), then plug in the board when the upgrade dialog asks for it."
            color: StyleGlobalConsts.getTextSecondaryColor()
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        }
        RowLayout {
            Layout.fillWidth: true
            TextField {
                id: fileField
                objectName: "firmwareFileField"
                Layout.fillWidth: true
                placeholderText: "/path/to/firmware.apj"
                selectByMouse: true
            }
            VantrelButton {
                objectName: "firmwareBrowseButton"
                text: "Browse..."
                onClicked: fileDialog.open()
            }
            VantrelButton {
                objectName: "firmwareUpgradeButton"
                text: "Upgrade"
                onClicked: root.upgrade()
            }
        }
        Text {
            objectName: "firmwareManualMessage"
            text: root.message
            color: StyleGlobalConsts.getTextSecondaryColor()
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        }
        VantrelButton {
            objectName: "firmwareAutomaticLink"
            text: "Choose the firmware by vehicle instead"
            onClicked: root.pageRequested("qrc:/FirmwareAutomatic.qml")
        }
        Item { Layout.fillHeight: true }
    }

    FileDialog {
        id: fileDialog
        title: "Firmware file"
        nameFilters: ["Firmware (*.apj)"]
        selectExisting: true
        onAccepted: {
            fileField.text = CloudPageRules.localPathFromUrl(fileUrl.toString())
            root.choose(fileField.text)
        }
    }

    FirmwareUpgrade {
        id: upgradeDialog
    }
}
