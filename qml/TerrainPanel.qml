import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import TerrainTransferLib 1.0

// Terrain panel of the plan view: terrain data for a circle around the map's centre is generated
// by the cloud's terrain service, downloaded, unpacked and put onto the vehicle's terrain folder;
// the panel shows each stage with its progress, why a run failed, and cancels it.
Rectangle {
    id: panel

    // The circle's centre (the plan map's centre).
    property real latitude: 0
    property real longitude: 0
    property string message: ""
    readonly property alias transfer: transfer
    readonly property bool downloading: transfer.busy

    readonly property alias radiusField: radiusField
    readonly property alias generateButton: generateButton

    // The data reached the vehicle's terrain folder, or did not (cancelled or refused: why).
    signal transferEnded(bool onVehicle, string reason)

    width: column.implicitWidth + 20
    height: column.implicitHeight + 20
    radius: 4
    visible: false
    color: StyleGlobalConsts.getBackgroundSecondaryColor()
    opacity: 0.97

    function show() { visible = true }
    function close() { visible = false }

    function generate() {
        transfer.generate(latitude, longitude, radiusField.text)
    }

    TerrainTransfer {
        id: transfer
        onChanged: panel.message = message
        onTransferEnded: panel.transferEnded(onVehicle, reason)
    }

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: 6

        RowLayout {
            Text {
                Layout.fillWidth: true
                text: LocalStrings.getLocalTextValue("terrain")
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            VantrelButton {
                objectName: "terrainCloseButton"
                text: qsTr("Close")
                onClicked: panel.close()
            }
        }
        Text {
            objectName: "terrainCentre"
            text: "Centre: " + panel.latitude.toFixed(6) + ", " + panel.longitude.toFixed(6)
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        RowLayout {
            Label { text: "Radius (km)"; color: StyleGlobalConsts.getTextPrimaryColor() }
            TextField {
                id: radiusField
                objectName: "terrainRadiusField"
                text: "5"
                selectByMouse: true
                enabled: !panel.downloading
                validator: IntValidator { bottom: 0; top: 999 }
                Layout.preferredWidth: 80
            }
        }
        RowLayout {
            VantrelButton {
                id: generateButton
                objectName: "terrainGenerateButton"
                text: LocalStrings.getLocalTextValue("terrainDataDownload")
                enabled: !panel.downloading
                onClicked: panel.generate()
            }
            VantrelButton {
                objectName: "terrainCancelButton"
                text: "Cancel"
                enabled: panel.downloading
                onClicked: transfer.cancel()
            }
        }
        ProgressBar {
            objectName: "terrainProgress"
            Layout.fillWidth: true
            visible: panel.downloading
            from: 0
            to: 1
            value: transfer.progress
        }
        Text {
            objectName: "terrainVehicleFolder"
            Layout.maximumWidth: 320
            wrapMode: Text.WordWrap
            visible: text.length > 0
            text: transfer.vehicleFolder
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        Text {
            objectName: "terrainMessage"
            Layout.maximumWidth: 320
            wrapMode: Text.WordWrap
            text: panel.message
            color: transfer.stage === TerrainTransfer.Failed ? StyleGlobalConsts.redColor()
                                                              : StyleGlobalConsts.getTextPrimaryColor()
        }
    }
}
