import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import FirmUpHlprLib 1.0

// The vehicle tiles: the chosen vehicle's stable firmware for the board plugged in, from the
// firmware list; the upgrade dialog then offers the boards and builds that fit.
FocusScope {
    id: root
    objectName: "firmwareAutomatic"

    signal pageRequested(string page)

    readonly property var tiles: [
        { name: "Quad", image: "qrc:/assets/firmUpIconQuad.png", vehicle: FirmUpHlpr.CopterFirmware },
        { name: "Hexa", image: "qrc:/assets/firmUpIconHexa.png", vehicle: FirmUpHlpr.CopterFirmware },
        { name: "Plane", image: "qrc:/assets/firmUpIconPlane.png", vehicle: FirmUpHlpr.PlaneFirmware },
        { name: "Heli", image: "qrc:/assets/firmUpIconHeli.png", vehicle: FirmUpHlpr.HeliFirmware },
        { name: "Rover", image: "qrc:/assets/firmUpIconRover.png", vehicle: FirmUpHlpr.RoverFirmware }
    ]
    readonly property alias upgradeDialog: upgradeDialog

    function choose(index) {
        // The list is rebuilt with the vehicle stored by the call before, so the choice is made twice.
        FirmUpHlpr.setSelectedFirmwareBuildType(FirmUpHlpr.StableFirmware, tiles[index].vehicle, 0)
        FirmUpHlpr.setSelectedFirmwareBuildType(FirmUpHlpr.StableFirmware, tiles[index].vehicle, 0)
        FirmUpHlpr.startBoardSearch()
        upgradeDialog.start(false)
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
            text: FirmUpHlpr.downloadingFirmwareList ? "Loading the firmware list..." : "Choose your vehicle."
            color: StyleGlobalConsts.getTextSecondaryColor()
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        }
        Flow {
            Layout.fillWidth: true
            spacing: StyleGlobalConsts.getButtonPixelSize()
            Repeater {
                model: root.tiles
                ItemDelegate {
                    objectName: "firmwareTile_" + modelData.name
                    width: 180
                    height: 200
                    onClicked: root.choose(index)
                    background: Rectangle {
                        radius: 6
                        color: StyleGlobalConsts.getBackgroundSecondaryColor()
                        border.color: parent.hovered ? StyleGlobalConsts.getThemeColor() : StyleGlobalConsts.getRectBG1()
                    }
                    contentItem: Column {
                        spacing: 6
                        Image {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 140
                            height: 140
                            source: modelData.image
                            fillMode: Image.PreserveAspectFit
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.name
                            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                            color: StyleGlobalConsts.getTextPrimaryColor()
                        }
                    }
                }
            }
        }
        VantrelButton {
            objectName: "firmwareManualLink"
            text: "Flash a firmware file instead"
            onClicked: root.pageRequested("qrc:/FirmwareManual.qml")
        }
        Item { Layout.fillHeight: true }
    }

    FirmwareUpgrade {
        id: upgradeDialog
    }
}
