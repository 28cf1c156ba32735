import QtQuick 2.15
import QtTest 1.15
import SerialPortLib 1.0
import BluetoothConfiguration 1.0
import "qrc:/"

// The connection page driven through its own controls against the real link, with the fake
// vehicle on TCP, UDP and a pty, and a fake Bluetooth device.
Item {
    id: scene
    width: 1280
    height: 800

    readonly property int serial: 0
    readonly property int tcp: 1
    readonly property int udp: 2
    readonly property int bluetooth: 3

    Component {
        id: pageComponent
        MyserilPort {
            anchors.fill: parent
        }
    }

    SignalSpy {
        id: pageRequests
        signalName: "pageRequested"
    }

    TestCase {
        id: testCase
        name: "ConnectionPage"
        when: windowShown

        property var page: null

        function init() {
            MySerialPort.closeSerialPort(0)
            spoken.clear()
            page = createTemporaryObject(pageComponent, scene)
            verify(page !== null)
            pageRequests.target = page
            pageRequests.clear()
        }

        function cleanup() {
            MySerialPort.closeSerialPort(0)
            fakeVehicle.stop()
        }

        function chooseTransport(index) {
            var box = page.transportBox
            box.forceActiveFocus()
            while (box.currentIndex < index)
                keyClick(Qt.Key_Down)
            while (box.currentIndex > index)
                keyClick(Qt.Key_Up)
            compare(box.currentIndex, index)
        }

        function typeInto(field, text) {
            mouseClick(field)
            field.selectAll()
            keyClick(Qt.Key_Delete)
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
            compare(field.text, text)
        }

        function answerYes(dialog) {
            tryCompare(dialog, "opened", true)
            mouseClick(findChild(dialog.contentItem, "yesButton"))
            tryCompare(dialog, "visible", false)
        }

        function test_tcp_connect_and_disconnect() {
            fakeVehicle.announceCopter()
            var port = fakeVehicle.listenTcp()
            verify(port > 0)
            fakeVehicle.setHeartbeat(81, 0)
            fakeVehicle.startHeartbeat(200)

            chooseTransport(tcp)
            typeInto(page.hostField, "127.0.0.1")
            typeInto(page.tcpPortField, String(port))
            verify(page.connectButton.enabled)
            verify(!page.disconnectButton.enabled)
            mouseClick(page.connectButton)

            tryVerify(function() { return fakeVehicle.hasTcpClient() }, 5000, "the station connects to the vehicle")
            tryCompare(page, "linkOpen", true)
            compare(findChild(page, "linkStatusText").text, "Connected")
            compare(MySerialPort.getInterFace(), tcp)
            compare(MySerialPort.getHostPort(), port)
            compare(pageRequests.count, 1)
            compare(pageRequests.signalArguments[0][0], "qrc:/NewFlyView.qml")
            verify(spoken.texts().indexOf("Drone Connected") >= 0)
            verify(!page.connectButton.enabled)
            verify(!page.transportBox.enabled, "the transport stays while the link is open")
            tryVerify(function() { return fakeVehicle.receivedFrameCount() > 0 }, 3000)

            mouseClick(page.disconnectButton)
            answerYes(page.disconnectDialog)
            tryCompare(page, "linkOpen", false)
            verify(!MySerialPort.isSerialPortOpen())
            tryVerify(function() { return !fakeVehicle.hasTcpClient() }, 3000)
            verify(spoken.texts().indexOf("Drone Disconnected") < 0, "the operator's own Disconnect is no alarm")
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "Port disconnected.")
            compare(findChild(page, "linkStatusText").text, "Device is disconnected.")
            verify(page.connectButton.enabled)
        }

        function test_declined_disconnect_keeps_the_link() {
            var port = fakeVehicle.listenTcp()
            fakeVehicle.startHeartbeat(200)
            chooseTransport(tcp)
            typeInto(page.hostField, "127.0.0.1")
            typeInto(page.tcpPortField, String(port))
            mouseClick(page.connectButton)
            tryCompare(page, "linkOpen", true)
            mouseClick(page.disconnectButton)
            tryCompare(page.disconnectDialog, "opened", true)
            mouseClick(findChild(page.disconnectDialog.contentItem, "noButton"))
            tryCompare(page.disconnectDialog, "visible", false)
            wait(200)
            verify(MySerialPort.isSerialPortOpen())
            verify(page.linkOpen)
        }

        function test_vehicle_without_parameters_is_reported() {
            // A TCP link on which no parameter arrives within five seconds is reported as a link error.
            fakeVehicle.setParameterReply(false)
            var port = fakeVehicle.listenTcp()
            fakeVehicle.startHeartbeat(200)
            chooseTransport(tcp)
            typeInto(page.hostField, "127.0.0.1")
            typeInto(page.tcpPortField, String(port))
            mouseClick(page.connectButton)
            tryCompare(page, "linkOpen", true)
            tryCompare(page.messageBox, "opened", true, 9000)
            compare(page.messageBox.message, "No parameters received yet.")
            compare(page.lastMessage, "No parameters received yet.")
            fakeVehicle.setParameterReply(true)
        }

        function test_input_validation_data() {
            return [
                { tag: "tcp port ok", transport: 1, host: "127.0.0.1", port: "5760", ok: true },
                { tag: "tcp port zero", transport: 1, host: "127.0.0.1", port: "0", ok: false },
                { tag: "tcp port too big", transport: 1, host: "127.0.0.1", port: "65536", ok: false },
                { tag: "tcp no host", transport: 1, host: "", port: "5760", ok: false },
                { tag: "tcp host with blank", transport: 1, host: "127.0.0.1 x", port: "5760", ok: false },
                { tag: "udp port ok", transport: 2, host: "", port: "14551", ok: true },
                { tag: "udp port too big", transport: 2, host: "", port: "99999", ok: false },
                { tag: "udp no port", transport: 2, host: "", port: "", ok: false }
            ]
        }
        function test_input_validation(data) {
            chooseTransport(data.transport)
            if (data.transport === tcp) {
                page.hostField.text = data.host
                page.tcpPortField.text = data.port
            } else {
                page.udpPortField.text = data.port
            }
            compare(page.connectButton.enabled, data.ok)
            if (!data.ok) {
                // A click on the disabled button opens nothing.
                mouseClick(page.connectButton)
                wait(50)
                verify(!MySerialPort.isSerialPortOpen())
            }
        }

        function test_udp_listening_port() {
            var port = fakeVehicle.freeUdpPort()
            verify(port > 0)
            chooseTransport(udp)
            typeInto(page.udpPortField, String(port))
            mouseClick(page.connectButton)
            tryCompare(page, "linkOpen", true)
            compare(MySerialPort.getHostPort(), port)
            // The station learns where to send from what the vehicle sends to the listening port.
            verify(fakeVehicle.startUdp(port))
            fakeVehicle.startHeartbeat(200)
            tryVerify(function() { return fakeVehicle.receivedFrameCount() > 0 }, 5000,
                      "the station answers on the learned target")
        }

        function test_serial_port_with_its_details() {
            var path = fakeVehicle.openPty()
            verify(path.length > 0)
            linkProbe.setSerialPorts([path], ["Fake telemetry radio"])
            chooseTransport(serial)
            mouseClick(findChild(page, "refreshPortsButton"))
            compare(page.portBox.count, 1)
            compare(page.portBox.currentText, path + " (Fake telemetry radio)")
            page.baudBox.forceActiveFocus()
            for (var step = 0; step < 3 && page.baudBox.currentText !== "115200"; ++step)
                keyClick(Qt.Key_Down)
            compare(page.baudBox.currentText, "115200")
            page.parityBox.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(page.parityBox.currentText, "Even")
            page.stopBitsBox.forceActiveFocus()
            keyClick(Qt.Key_Down)
            compare(page.stopBitsBox.currentText, "2")
            verify(page.connectButton.enabled)
            fakeVehicle.startHeartbeat(200)
            mouseClick(page.connectButton)

            tryCompare(page, "linkOpen", true)
            compare(MySerialPort.getInterFace(), serial)
            var settings = linkProbe.serialSettings()
            compare(settings.portName, path, "the name without its description")
            compare(settings.baudRate, 115200)
            compare(settings.dataBits, 8)
            compare(settings.parity, 2)
            compare(settings.flowControl, 0)
            var row = linkProbe.lastRecordedSerialSettings()
            compare(row.port, path)
            compare(row.baudRate, 115200)
            // The table's integer columns keep the numbers as numbers.
            compare(row.dataBits, 8)
            compare(row.parity, "Even")
            compare(row.stopBits, 2)
            compare(row.flowControl, "None")
            tryVerify(function() { return fakeVehicle.receivedFrameCount() > 0 }, 5000, "frames reach the vehicle")
        }

        function test_serial_port_that_does_not_open() {
            linkProbe.setSerialPorts(["/dev/flyui-no-such-port"], [""])
            chooseTransport(serial)
            mouseClick(findChild(page, "refreshPortsButton"))
            compare(page.portBox.currentText, "/dev/flyui-no-such-port")
            mouseClick(page.connectButton)
            tryCompare(page.messageBox, "opened", true)
            // The reason the port gave follows the page's text.
            compare(page.messageBox.message.indexOf("Unable to connect to the port. ("), 0)
            verify(page.messageBox.message.length > "Unable to connect to the port. ()".length)
            verify(!page.linkOpen)
            compare(findChild(page, "linkStatusText").text, "Device is not connected!")
            compare(pageRequests.count, 0)
            verify(page.connectButton.enabled, "the operator may try again")
        }

        function test_no_serial_port_offers_no_connect() {
            linkProbe.setSerialPorts([], [])
            chooseTransport(serial)
            mouseClick(findChild(page, "refreshPortsButton"))
            compare(page.portBox.count, 0)
            verify(!page.connectButton.enabled)
        }

        function test_bluetooth_scan_choice_and_connection() {
            chooseTransport(bluetooth)
            var scan = findChild(page, "scanButton")
            mouseClick(scan)
            tryCompare(BluetoothConfiguration, "scanning", true)
            verify(linkProbe.discover("Radio A", "00:11:22:33:44:55"))
            verify(linkProbe.discover("Radio B", "00:11:22:33:44:66"))
            linkProbe.finishScan()
            tryCompare(BluetoothConfiguration, "scanning", false)
            var list = findChild(page, "bluetoothDeviceList")
            tryCompare(list, "count", 2)
            // Choose the second device.
            list.currentIndex = 1
            var second = list.currentItem
            verify(second !== null)
            mouseClick(second)
            tryCompare(page, "bluetoothDevice", "Radio B")
            verify(page.connectButton.enabled)
            var attempts = linkProbe.connectionAttempts()
            mouseClick(page.connectButton)
            compare(linkProbe.connectionAttempts(), attempts + 1)
            compare(linkProbe.connectionAddress(), "00:11:22:33:44:66")
            verify(!page.connectButton.enabled, "connecting")
            verify(linkProbe.acceptConnection())
            tryCompare(page, "linkOpen", true)
            compare(MySerialPort.getInterFace(), bluetooth)
            compare(pageRequests.count, 1)
            mouseClick(page.disconnectButton)
            answerYes(page.disconnectDialog)
            tryCompare(page, "linkOpen", false)
        }

        function test_bluetooth_refusal_is_reported() {
            chooseTransport(bluetooth)
            mouseClick(findChild(page, "scanButton"))
            tryCompare(BluetoothConfiguration, "scanning", true)
            verify(linkProbe.discover("Radio C", "00:11:22:33:44:77"))
            linkProbe.finishScan()
            var list = findChild(page, "bluetoothDeviceList")
            tryCompare(list, "count", 1)
            mouseClick(list.itemAtIndex(0))
            tryCompare(page, "bluetoothDevice", "Radio C")
            mouseClick(page.connectButton)
            verify(linkProbe.refuseConnection("Host is down"))
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.title, "Bluetooth Link Error")
            compare(page.messageBox.message, "Host is down")
            verify(!page.linkOpen)
            verify(page.connectButton.enabled, "the operator may try again")
        }
    }
}
