import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import SetFlightParametersLib 1.0

// Baud rate and protocol of the vehicle's serial ports 0 to 6; a 360-degree lidar on serial port 1 also
// sets up the proximity sensor.
SetupPage {
    id: root
    objectName: "serialParameters"
    title: "SERIAL PORTS"

    readonly property alias ports: portRepeater
    readonly property alias updateButton: updateButton

    function reload() {
        for (var port = 0; port < portRepeater.count; ++port) {
            var row = portRepeater.itemAt(port)
            row.baudBox.currentIndex = flight.heldSerialBaudPosition(port)
            row.protocolBox.currentIndex = flight.heldSerialProtocolPosition(port)
        }
    }
    function update() {
        var bauds = []
        var protocols = []
        for (var port = 0; port < portRepeater.count; ++port) {
            bauds.push(portRepeater.itemAt(port).baudBox.currentIndex)
            protocols.push(portRepeater.itemAt(port).protocolBox.currentIndex)
        }
        var answer = flight.updateSerialPorts(bauds, protocols)
        console.info("serialParameters: " + answer)
        inform(answer)
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    SetFlightParameters { id: flight }

    RowLayout {
        spacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: "Port"; font.bold: true; Layout.preferredWidth: 120 }
        Label { text: "Baud Rate"; font.bold: true; Layout.preferredWidth: 160 }
        Label { text: "Protocol"; font.bold: true; Layout.preferredWidth: 300 }
    }
    Repeater {
        id: portRepeater
        model: 7
        RowLayout {
            objectName: "serialPort_" + index
            spacing: StyleGlobalConsts.getSmallLabelPixelSize()
            readonly property alias baudBox: baudBox
            readonly property alias protocolBox: protocolBox
            Label {
                text: index === 0 ? "Serial 0 (USB)" : "Serial " + index
                Layout.preferredWidth: 120
            }
            ComboBox {
                id: baudBox
                objectName: "baudBox_" + index
                Layout.preferredWidth: 160
                model: flight.serialBaudLabels()
                // -1: the vehicle's rate is not one of the list; it stays as it is.
                displayText: currentIndex < 0 ? "--" : currentText
            }
            ComboBox {
                id: protocolBox
                objectName: "protocolBox_" + index
                Layout.preferredWidth: 300
                model: index === 0 ? flight.serialConsoleProtocolLabels() : flight.serialProtocolLabels(index)
                displayText: currentIndex < 0 ? "--" : currentText
            }
        }
    }
    Text {
        text: "Lidar 360 on Serial 1 at 115200 also sets the proximity sensor (PRX_TYPE 5, PRX_ORIENT 0). "
              + "\"--\": the vehicle's value is not in the list and is kept."
        color: StyleGlobalConsts.getTextSecondaryColor()
        font.family: root.fontFamily
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    VantrelButton {
        id: updateButton
        objectName: "updateButton"
        text: qsTr("Update")
        onClicked: root.update()
    }
}
