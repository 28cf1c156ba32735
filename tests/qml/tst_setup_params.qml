import QtQuick 2.15
import QtTest 1.15
import SerialPortLib 1.0
import SetFlightParametersLib 1.0
import "qrc:/"

// The serial-port, optical-flow, landing and fence setup pages against the real link and parameter
// cache, fed by the fake vehicle over TCP: what each page shows of the vehicle and what it sends.
Item {
    id: scene
    width: 1280
    height: 800

    Component {
        id: setupComponent
        VehicleSetup { anchors.fill: parent }
    }
    SetFlightParameters { id: probe }

    readonly property var vehicleParameters: ({
        "SERIAL0_BAUD": 115, "SERIAL0_PROTOCOL": 2, "SERIAL1_BAUD": 57, "SERIAL1_PROTOCOL": 2,
        "SERIAL2_BAUD": 57, "SERIAL2_PROTOCOL": 1, "SERIAL3_BAUD": 38, "SERIAL3_PROTOCOL": 5,
        "SERIAL4_BAUD": 230, "SERIAL4_PROTOCOL": 5, "SERIAL5_BAUD": 57, "SERIAL5_PROTOCOL": -1,
        "SERIAL6_BAUD": 57, "SERIAL6_PROTOCOL": -1, "PRX_TYPE": 0, "PRX_ORIENT": 0,
        "FLOW_ENABLE": 0, "FLOW_FXSCALER": 0, "FLOW_FYSCALER": 0, "FLOW_ORIENT_YAW": 0,
        "LAND_SPEED": 50, "LAND_SPEED_HIGH": 0, "FENCE_ENABLE": 0, "FENCE_ACTION": 1, "FENCE_TYPE": 3,
        "FENCE_ALT_MAX": 100, "FENCE_RADIUS": 150, "FENCE_MARGIN": 2, "FENCE_TOTAL": 0 })

    TestCase {
        id: testCase
        name: "SetupParameterPages"
        when: windowShown

        property var setup: null

        function initTestCase() {
            fakeVehicle.addParameters(scene.vehicleParameters)
            var port = fakeVehicle.listenTcp()
            verify(port > 0, "the fake vehicle listens")
            fakeVehicle.setHeartbeat(81, 0)
            fakeVehicle.startHeartbeat(200)
            MySerialPort.setInterFace(1)
            MySerialPort.setHostAddr("127.0.0.1")
            MySerialPort.setHostPort(port)
            MySerialPort.openSerialPort()
            tryVerify(function() { return fakeVehicle.hasTcpClient() }, 5000, "the station connects")
            waitForDownload()
        }

        // Every parameter of the pages is in the station's cache (a fresh link starts with none).
        function waitForDownload() {
            tryVerify(function() {
                for (var name in scene.vehicleParameters)
                    if (probe.heldText(name) === "")
                        return false
                return true
            }, 10000, "the vehicle's parameters are downloaded")
        }

        function cleanupTestCase() {
            MySerialPort.closeSerialPort(0)
            fakeVehicle.stop()
        }

        function init() {
            setup = createTemporaryObject(setupComponent, scene)
            verify(setup !== null)
        }

        function show(page) {
            for (var i = 0; i < setup.entries.length; ++i) {
                if (setup.entries[i].page === page) {
                    setup.entryList.positionViewAtIndex(i, ListView.Contain)
                    tryVerify(function() { return setup.entryList.itemAtIndex(i) !== null }, 2000)
                    mouseClick(setup.entryList.itemAtIndex(i))
                    compare(setup.currentPage, page)
                    return setup.currentItem
                }
            }
            fail("no entry for " + page)
        }

        // Presses the page's update and returns the answer it shows.
        function answerOf(page) {
            mouseClick(page.updateButton)
            tryCompare(page.messageBox, "opened", true)
            var message = page.messageBox.message
            page.messageBox.accept()
            tryCompare(page.messageBox, "visible", false)
            return message
        }

        // ---------------------------------------------------------------- serial ports

        function test_serial_ports_show_and_write() {
            var page = show("qrc:/serialParameters.qml")
            compare(page.ports.count, 7)
            compare(page.ports.itemAt(0).baudBox.currentText, "115200")
            compare(page.ports.itemAt(0).protocolBox.currentText, "Mavlink2")
            compare(page.ports.itemAt(3).baudBox.currentText, "38400")
            compare(page.ports.itemAt(3).protocolBox.currentText, "GPS")
            compare(page.ports.itemAt(5).protocolBox.currentText, "None")
            // 230400 is in no list: nothing is chosen and the port keeps its rate.
            compare(page.ports.itemAt(4).baudBox.currentIndex, -1)
            compare(page.ports.itemAt(4).baudBox.displayText, "--")

            var sets = fakeVehicle.paramSetCount()
            page.ports.itemAt(2).baudBox.currentIndex = 11
            // Whatever an earlier test left there, no lidar this time.
            page.ports.itemAt(1).protocolBox.currentIndex = page.ports.itemAt(1).protocolBox.find("Mavlink2")
            compare(answerOf(page), "Parameters are sent to device.")
            tryVerify(function() { return fakeVehicle.lastParamSet("SERIAL6_PROTOCOL") !== undefined }, 3000)
            // Ports 0 to 6, baud and protocol, less the one rate that is in no list, and no lidar.
            tryVerify(function() { return fakeVehicle.paramSetCount() === sets + 13 }, 3000,
                      "13 writes, got " + (fakeVehicle.paramSetCount() - sets))
            compare(fakeVehicle.parameterValue("SERIAL2_BAUD"), 921)
            compare(fakeVehicle.parameterValue("SERIAL4_BAUD"), 230)
            compare(fakeVehicle.lastParamSet("SERIAL4_BAUD"), undefined)
            page.reload()
            compare(page.ports.itemAt(2).baudBox.currentText, "921600", "the page reads back what it sent")
        }

        function test_lidar_on_serial_one_sets_the_proximity_sensor() {
            var page = show("qrc:/serialParameters.qml")
            var port1 = page.ports.itemAt(1)
            port1.protocolBox.currentIndex = port1.protocolBox.find("Lidar 360")
            port1.baudBox.currentIndex = port1.baudBox.find("115200")
            compare(answerOf(page), "Parameters are sent to device.")
            tryVerify(function() { return fakeVehicle.lastParamSet("PRX_ORIENT") !== undefined }, 3000)
            compare(fakeVehicle.parameterValue("SERIAL1_PROTOCOL"), 11)
            compare(fakeVehicle.parameterValue("SERIAL1_BAUD"), 115)
            compare(fakeVehicle.parameterValue("PRX_TYPE"), 5)
            compare(fakeVehicle.parameterValue("PRX_ORIENT"), 0)
        }

        // ---------------------------------------------------------------- optical flow

        function test_optical_flow_writes_each_field_that_passes() {
            var page = show("qrc:/opticalFlow.qml")
            compare(page.enableBox.currentText, "Disable")
            compare(page.yawField.text, "0")
            var sets = fakeVehicle.paramSetCount()
            page.enableBox.currentIndex = 1
            page.xScalerField.text = "-20"
            page.yScalerField.text = "15"
            page.yawField.text = "20000"
            compare(answerOf(page),
                    "Yaw Alignment Value is incorrect. Please enter the value between -18000 to 18000.")
            // The fields before the refused one went out.
            tryVerify(function() { return fakeVehicle.parameterValue("FLOW_FYSCALER") === 15 }, 3000)
            compare(fakeVehicle.parameterValue("FLOW_ENABLE"), 1)
            compare(fakeVehicle.parameterValue("FLOW_FXSCALER"), -20)
            // Corrected: all four once more; the count proves the refused yaw never went.
            page.yawField.text = "9000"
            page.yawField.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "Parameters are sent to device.")
            page.messageBox.accept()
            tryVerify(function() { return fakeVehicle.parameterValue("FLOW_ORIENT_YAW") === 9000 }, 3000)
            tryVerify(function() { return fakeVehicle.paramSetCount() === sets + 3 + 4 }, 3000)
        }

        // ---------------------------------------------------------------- landing

        function test_landing_needs_both_speeds() {
            var page = show("qrc:/landingSettings.qml")
            compare(page.landSpeedField.text, String(fakeVehicle.parameterValue("LAND_SPEED")))
            compare(page.landSpeedHighField.text, "0")
            var sets = fakeVehicle.paramSetCount()
            page.landSpeedField.text = "60"
            page.landSpeedHighField.text = "600"
            compare(answerOf(page), "Land High Speed value is Incorrect. Please enter value between 0 to 500.")
            page.landSpeedField.text = "20"
            page.landSpeedHighField.text = "300"
            compare(answerOf(page), "Land Speed value is incorrect. Please enter value between 30 to 200.")
            page.landSpeedField.text = "60"
            compare(answerOf(page), "Parameters are sent to Device.")
            tryVerify(function() { return fakeVehicle.parameterValue("LAND_SPEED_HIGH") === 300 }, 3000)
            compare(fakeVehicle.parameterValue("LAND_SPEED"), 60)
            // Only the accepted update's two writes arrived.
            compare(fakeVehicle.paramSetCount(), sets + 2)
        }

        function test_closed_link_says_so_and_writes_nothing() {
            var page = show("qrc:/landingSettings.qml")
            var sets = fakeVehicle.paramSetCount()
            MySerialPort.closeSerialPort(0)
            page.landSpeedField.text = "70"
            compare(answerOf(page), "Serial Port is Not Connected. Please Connect Serial port.")
            verify(probe.heldText("LAND_SPEED") !== "70", "the station's copy did not take the value")
            MySerialPort.openSerialPort()
            tryVerify(function() { return MySerialPort.isSerialPortOpen() && fakeVehicle.hasTcpClient() }, 5000)
            waitForDownload()
            // The next write is the barrier: it is the only one since the link closed.
            page.reload()
            page.landSpeedField.text = "80"
            compare(answerOf(page), "Parameters are sent to Device.")
            tryVerify(function() { return fakeVehicle.parameterValue("LAND_SPEED") === 80 }, 3000)
            compare(fakeVehicle.paramSetCount(), sets + 2)
        }

        // ---------------------------------------------------------------- fence

        function test_fence_shows_kinds_and_checks_the_used_fields() {
            var page = show("qrc:/fenceSettings.qml")
            compare(page.enableBox.currentText, "Disable")
            compare(page.actionBox.currentText, "RTL or Land")
            verify(page.altitudeSwitch.checked && page.circleSwitch.checked && !page.polygonSwitch.checked)
            compare(page.radiusField.text, "150")
            verify(!page.totalField.enabled, "a fence without polygon has no point count")
            verify(page.radiusField.enabled)

            page.radiusField.text = "20"
            compare(answerOf(page), "Fence Radius Value is Incorrect. Please enter the values between 30 to 10000.")
            compare(fakeVehicle.parameterValue("FENCE_RADIUS"), 150)

            mouseClick(page.polygonSwitch)
            verify(page.totalField.enabled)
            mouseClick(page.circleSwitch)
            verify(!page.radiusField.enabled, "the radius is not checked without a circle")
            page.totalField.text = "25"
            compare(answerOf(page), "Fence Total Value is incorrect. Please enter the value between 1 to 20.")

            mouseClick(page.circleSwitch)
            page.enableBox.currentIndex = 1
            page.radiusField.text = "500"
            page.totalField.text = "5"
            compare(answerOf(page), "Parameters are sent to device.")
            tryVerify(function() { return fakeVehicle.parameterValue("FENCE_TOTAL") === 5 }, 3000)
            compare(fakeVehicle.parameterValue("FENCE_TYPE"), 7)
            compare(fakeVehicle.parameterValue("FENCE_RADIUS"), 500)
            compare(fakeVehicle.parameterValue("FENCE_ENABLE"), 1)
            compare(fakeVehicle.parameterValue("FENCE_ALT_MAX"), 100)
        }
    }
}
