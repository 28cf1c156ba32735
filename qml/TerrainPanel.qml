import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CameraPageRulesLib 1.0
import RestApiHelperLib 1.0
import SerialPortLib 1.0

// Terrain panel of the plan view: terrain data for a circle around the map's centre is generated
// by the cloud's terrain service, downloaded, unpacked and put onto the vehicle's terrain folder.
Rectangle {
    id: panel

    // The circle's centre (the plan map's centre).
    property real latitude: 0
    property real longitude: 0
    property string message: ""
    // What the vehicle's terrain folder held when the download started.
    property string vehicleFolder: ""
    property bool downloading: false
    property real progress: 0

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

    function generateProblem() {
        return CameraPageRules.terrainProblem(radiusField.text, latitude, longitude, MySerialPort.isSerialPortOpen())
    }
    function generate() {
        var problem = generateProblem()
        if (problem.length > 0) {
            message = problem
            return
        }
        RestApiHelper.setDownloadCancel(false)
        progress = 0
        vehicleFolder = ""
        message = "Asking the terrain service for the data..."
        RestApiHelper.generateTerrainData(latitude, longitude, Number(radiusField.text))
    }

    Connections {
        target: RestApiHelper
        function onDownloadStart() {
            panel.downloading = true
            panel.message = LocalStrings.getLocalTextValue("terrainDataDownload") + "..."
        }
        function onDownloadDone() {
            panel.downloading = false
            var cancelled = RestApiHelper.getDownloadCancel()
            panel.message = CameraPageRules.terrainDoneMessage(cancelled)
            if (cancelled)
                panel.transferEnded(false, panel.message)
        }
        function onAllFilesUploaded() {
            panel.message = "The terrain data is on the vehicle."
            panel.transferEnded(true, "")
        }
        function onTerrainFilesListed(files) { panel.vehicleFolder = CameraPageRules.terrainFolderText(files) }
        function onShowErrorMessageBox(err) {
            panel.downloading = false
            panel.message = err
            panel.transferEnded(false, err)
        }
    }
    Timer {
        interval: 250
        repeat: true
        running: panel.downloading
        onTriggered: panel.progress = RestApiHelper.getDownloadProgressVal()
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
                onClicked: RestApiHelper.setDownloadCancel(true)
            }
        }
        ProgressBar {
            objectName: "terrainProgress"
            Layout.fillWidth: true
            visible: panel.downloading
            from: 0
            to: 100
            value: panel.progress
        }
        Text {
            objectName: "terrainVehicleFolder"
            Layout.maximumWidth: 320
            wrapMode: Text.WordWrap
            visible: text.length > 0
            text: panel.vehicleFolder
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        Text {
            objectName: "terrainMessage"
            Layout.maximumWidth: 320
            wrapMode: Text.WordWrap
            text: panel.message
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
    }
}
