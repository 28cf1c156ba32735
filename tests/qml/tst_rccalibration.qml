import QtQuick 2.15
import QtTest 1.15
import SerialPortLib 1.0
import MavlinkAdapterLib 1.0
import "qrc:/"

// The RC calibration page stepped by the vehicle's RC reports over TCP.
Item {
    id: scene
    width: 1280
    height: 800

    Component {
        id: pageComponent
        RcCalibration { anchors.fill: parent }
    }

    TestCase {
        name: "RcCalibration"
        when: windowShown

        property var page: null

        function channels(first, rest) {
            var values = [first]
            for (var i = 1; i < 16; ++i)
                values.push(rest)
            return values
        }

        function initTestCase() {
            var port = fakeVehicle.listenTcp()
            verify(port > 0)
            fakeVehicle.startHeartbeat(200)
            MySerialPort.setInterFace(1)
            MySerialPort.setHostAddr("127.0.0.1")
            MySerialPort.setHostPort(port)
            MySerialPort.openSerialPort()
            tryVerify(function() { return fakeVehicle.hasTcpClient() }, 5000)
        }

        function init() {
            page = createTemporaryObject(pageComponent, scene)
            verify(page !== null)
        }

        function test_monitor_follows_the_reports() {
            // As before any report (an earlier test's reports stay in the link): Calibrate is off and
            // the page says why.
            page.reportedChannels = 0
            var noInput = findChild(page, "rcNoInput")
            verify(noInput.visible)
            verify(!findChild(page, "rcCalibrateButton").enabled)
            fakeVehicle.sendRcChannelValues(channels(1234, 1500), 8)
            tryCompare(page, "reportedChannels", 8, 3000)
            verify(!noInput.visible)
            compare(page.channelValues[0], 1234)
            compare(page.channelValues[15], 1500)
            // Nothing captured while the operator has not started.
            compare(page.capturing, false)
        }

        function test_channel_boxes_set_the_map_data() {
            return [
                { tag: "distinct", boxes: [2, 0, 1, 3], sent: true,
                  answer: "Parameters are sent to device. Reboot the vehicle to use the new channels." },
                { tag: "throttle on the yaw channel", boxes: [3, 0, 1, 3], sent: false,
                  answer: "Please set different channels to each attitude values." }
            ]
        }
        function test_channel_boxes_set_the_map(data) {
            fakeVehicle.clearFrames()
            var boxes = [page.throttleBox, page.rollBox, page.pitchBox, page.yawBox]
            for (var i = 0; i < 4; ++i)
                boxes[i].currentIndex = data.boxes[i]
            mouseClick(page.setChannelsButton)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, data.answer)
            page.messageBox.accept()
            MavlinkAdapter.sendMavlinkMessage("MARKER_RCMAP", 1, 0)
            tryVerify(function() { return fakeVehicle.lastParamSet("MARKER_RCMAP") !== undefined }, 3000)
            var names = ["RCMAP_THROTTLE", "RCMAP_ROLL", "RCMAP_PITCH", "RCMAP_YAW"]
            for (var j = 0; j < 4; ++j)
                compare(fakeVehicle.lastParamSet(names[j]), data.sent ? data.boxes[j] + 1 : undefined, names[j])
            // A page opened afterwards shows the map the vehicle now holds.
            if (data.sent) {
                var again = createTemporaryObject(pageComponent, scene)
                compare(again.throttleBox.currentIndex, 2)
                compare(again.yawBox.currentIndex, 3)
            }
        }

        function test_capture_and_save() {
            fakeVehicle.sendRcChannelValues(channels(1500, 1500), 16)
            tryCompare(page, "reportedChannels", 16, 3000)
            var button = findChild(page, "rcCalibrateButton")
            verify(button.enabled)
            mouseClick(button)
            verify(page.capturing)
            fakeVehicle.sendRcChannelValues(channels(1000, 1500), 16)
            tryVerify(function() { return page.minValues[0] === 1000 }, 3000)
            fakeVehicle.sendRcChannelValues(channels(2000, 1500), 16)
            tryVerify(function() { return page.maxValues[0] === 2000 }, 3000)
            fakeVehicle.sendRcChannelValues(channels(1480, 1500), 16)
            tryVerify(function() { return page.channelValues[0] === 1480 }, 3000)
            var before = fakeVehicle.paramSetCount()
            mouseClick(findChild(page, "rcDoneButton"))
            verify(!page.capturing)
            tryVerify(function() { return fakeVehicle.paramSetCount() === before + 51 }, 5000)
            compare(fakeVehicle.lastParamSet("RC1_MIN"), 1000)
            compare(fakeVehicle.lastParamSet("RC1_MAX"), 2000)
            compare(fakeVehicle.lastParamSet("RC1_TRIM"), 1480)
            // Channels that never moved get the default range.
            compare(fakeVehicle.lastParamSet("RC2_MIN"), 1500)
            compare(fakeVehicle.lastParamSet("RC17_MIN"), 1100)
        }
    }
}
