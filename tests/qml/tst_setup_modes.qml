import QtQuick 2.15
import QtTest 1.15
import SerialPortLib 1.0
import VehicleTypeManagerLib 1.0
import MavlinkAdapterLib 1.0
import ReadDatabaseLib 1.0
import RCCalibrationControllerLib 1.0
import SprayingConfigurationLib 1.0
import "qrc:/"

// The flight-mode, spraying and camera setup pages against the real link and parameter cache, fed by
// the fake vehicle over TCP.
Item {
    id: scene
    width: 1280
    height: 800

    Component {
        id: setupComponent
        VehicleSetup { anchors.fill: parent }
    }

    Component {
        id: cacheComponent
        ReadDatabase {}
    }

    TestCase {
        id: testCase
        name: "SetupModes"
        when: windowShown

        property var setup: null
        readonly property var vehicleParameters: ({ "FLTMODE1": 0, "FLTMODE2": 2, "FLTMODE3": 5, "FLTMODE4": 16,
                                        "FLTMODE5": 6, "FLTMODE6": 9, "FLTMODE_CH": 5, "SIMPLE": 3,
                                        "BRD_PWM_COUNT": 6, "SPRAY_ENABLE": 1, "SERVO9_FUNCTION": 22,
                                        "SERVO9_MIN": 1100, "SERVO9_MAX": 1900, "SERVO10_FUNCTION": 23,
                                        "SERVO10_MIN": 1000, "SERVO10_MAX": 2000, "RC3_OPTION": 15,
                                        "RCMAP_THROTTLE": 3,
                                        "SERVO11_FUNCTION": 7, "SERVO11_MIN": 1000, "SERVO11_MAX": 2000,
                                        "SERVO11_REVERSED": 0, "SERVO12_FUNCTION": 6, "SERVO12_MIN": 1100,
                                        "SERVO12_MAX": 1900, "MNT_RC_IN_TILT": 6, "MNT_RC_IN_ROLL": 0,
                                        "MNT_RC_IN_PAN": 7, "MNT_ANGMIN_TIL": -9000, "MNT_ANGMAX_TIL": 0,
                                        "MNT_STAB_TILT": 1, "MNT_TYPE": 1, "MNT_DEFLT_MODE": 3,
                                        "RELAY_DEFAULT": 0, "CAM_TRIGG_TYPE": 0, "CAM_SERVO_OFF": 1100,
                                        "CAM_SERVO_ON": 1900, "CAM_TRIGG_DIST": 25, "CAM_DURATION": 10,
                                        "RELAY_PIN": 13 })

        // Eight RC channels: the mode switch (channel 5) at `modePwm`, the rest centred.
        function rc(modePwm) {
            return [1500, 1500, 1000, 1500, modePwm, 1500, 1500, 1500]
        }

        function initTestCase() {
            fakeVehicle.announceCopter()
            fakeVehicle.addParameters(vehicleParameters)
            var port = fakeVehicle.listenTcp()
            verify(port > 0, "the fake vehicle listens")
            fakeVehicle.setHeartbeat(81, 0)
            fakeVehicle.startHeartbeat(200)
            MySerialPort.setInterFace(1)
            MySerialPort.setHostAddr("127.0.0.1")
            MySerialPort.setHostPort(port)
            MySerialPort.openSerialPort()
            tryVerify(function() { return fakeVehicle.hasTcpClient() }, 5000, "the station connects")
            tryVerify(function() { return VehicleTypeManager.getVehicleType() === "QuadCopter" }, 8000,
                      "the vehicle type is known")
            // The type may be known from an earlier connection: wait for this vehicle's own list.
            var cache = createTemporaryObject(cacheComponent, scene)
            tryVerify(function() {
                for (var name in vehicleParameters) {
                    cache.readFromDatabase(name)
                    if (cache.getParamId() !== name)
                        return false
                }
                return true
            }, 8000, "the parameters are downloaded")
        }

        function cleanupTestCase() {
            MySerialPort.closeSerialPort(0)
            fakeVehicle.stop()
        }

        function init() {
            fakeVehicle.clearFrames()
            setup = createTemporaryObject(setupComponent, scene)
            verify(setup !== null)
        }

        // The PARAM_SETs the vehicle has received before a marker write sent now: anything the page
        // sent earlier has then arrived.
        property int markers: 0
        function paramSetsBeforeMarker() {
            var name = "MARKER_" + (++markers)
            MavlinkAdapter.sendMavlinkMessage(name, 1, 0)
            tryVerify(function() { return fakeVehicle.lastParamSet(name) !== undefined }, 3000, "the marker arrives")
            return fakeVehicle.paramSetCount() - 1
        }

        function show(page) {
            for (var i = 0; i < setup.entries.length; ++i) {
                if (setup.entries[i].page === page) {
                    setup.entryList.positionViewAtIndex(i, 0)
                    tryVerify(function() { return setup.entryList.itemAtIndex(i) !== null }, 2000)
                    mouseClick(setup.entryList.itemAtIndex(i))
                    compare(setup.currentPage, page)
                    return setup.currentItem
                }
            }
            fail("no entry for " + page)
        }

        // ---------------------------------------------------------------- flight modes

        function test_flight_modes_show_the_vehicle_slots() {
            var page = show("qrc:/FlightModesSetup.qml")
            var names = []
            for (var slot = 1; slot <= 6; ++slot)
                names.push(page.modeBox(slot).currentText)
            compare(names, ["Stabilize", "AltHold", "Loiter", "PosHold", "RTL", "Land"])
            compare(page.channelBox.currentText, "Channel 5")
            verify(page.simpleSwitch.checked, "positions 1 and 2 in simple mode")
        }

        function test_flight_modes_mark_the_switch_position() {
            var page = show("qrc:/FlightModesSetup.qml")
            fakeVehicle.sendRcChannelValues(rc(1400), 8)
            tryCompare(page, "activeSlot", 3, 3000)
            verify(findChild(page, "modeRow_3").current)
            verify(!findChild(page, "modeRow_1").current)
            compare(page.slotText.text, "Current switch position: 3 (PWM 1361 - 1490)")
            fakeVehicle.sendRcChannelValues(rc(1900), 8)
            tryCompare(page, "activeSlot", 6, 3000)
            verify(findChild(page, "modeRow_6").current)
            verify(!findChild(page, "modeRow_3").current)
        }

        function test_flight_modes_write_the_slots() {
            var page = show("qrc:/FlightModesSetup.qml")
            // Position 2 becomes Sport (list 10, mode 13), position 6 Smart_RTL (list 18, mode 21).
            page.modeBox(2).currentIndex = 10
            page.modeBox(6).currentIndex = 18
            page.channelBox.currentIndex = 2
            mouseClick(page.updateButton)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "Parameters are sent to device")
            page.messageBox.accept()
            tryVerify(function() { return fakeVehicle.parameterValue("FLTMODE2") === 13
                                          && fakeVehicle.parameterValue("FLTMODE6") === 21
                                          && fakeVehicle.parameterValue("FLTMODE_CH") === 7 }, 3000)
            compare(fakeVehicle.parameterValue("FLTMODE4"), 16, "an unchanged position keeps its mode")
            paramSetsBeforeMarker()
            compare(fakeVehicle.lastParamSet("SIMPLE"), undefined, "an untouched simple-mode switch keeps the mask")
            // Back to the vehicle's own switch for the other tests.
            page.modeBox(2).currentIndex = 2
            page.modeBox(6).currentIndex = 8
            page.channelBox.currentIndex = 0
            mouseClick(page.updateButton)
            tryVerify(function() { return fakeVehicle.parameterValue("FLTMODE_CH") === 5
                                          && fakeVehicle.parameterValue("FLTMODE6") === 9 }, 3000)
            page.messageBox.accept()
            // The operator turns simple mode off: now SIMPLE is written.
            mouseClick(page.simpleSwitch)
            page.update()
            tryVerify(function() { return fakeVehicle.parameterValue("SIMPLE") === 0 }, 3000)
            page.messageBox.accept()
            fakeVehicle.addParameters({ "SIMPLE": 3 })
            createTemporaryObject(cacheComponent, scene).updateValueInDatabase("SIMPLE", 3)
        }

        function test_flight_modes_refuse_an_unchosen_position() {
            var page = show("qrc:/FlightModesSetup.qml")
            var sets = paramSetsBeforeMarker()
            page.modeBox(4).currentIndex = -1
            mouseClick(page.updateButton)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "Please choose the flight mode of switch position 4.")
            page.messageBox.accept()
            page.reload()
            page.channelBox.currentIndex = -1
            mouseClick(page.updateButton)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "Please choose the flight mode channel (Channel 5 to 8).")
            page.messageBox.accept()
            compare(paramSetsBeforeMarker(), sets + 1, "a refused page sends nothing")
        }

        // ---------------------------------------------------------------- spraying

        function test_spraying_shows_the_vehicle_values() {
            var page = show("qrc:/SprayingSetup.qml")
            compare(page.pwmCountField.text, "6")
            compare(page.enableBox.currentText, "Enable")
            compare(page.pumpFunctionField.text, "22")
            compare(page.pumpMinField.text, "1100")
            compare(page.spinnerMaxField.text, "2000")
            compare(page.rcSwitchField.text, "15")
        }

        function test_spraying_refuses_and_empties_bad_fields() {
            var page = show("qrc:/SprayingSetup.qml")
            var sets = paramSetsBeforeMarker()
            page.pumpMinField.text = "400"
            page.rcSwitchField.text = "200"
            mouseClick(page.updateButton)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "Please enter minimumServoPWM value between 500 to 2200\n"
                                             + "Please enter RC Switch value between 0 to 102")
            compare(page.pumpMinField.text, "")
            compare(page.rcSwitchField.text, "")
            compare(page.pumpMaxField.text, "1900", "a good field keeps its value")
            page.messageBox.accept()
            compare(paramSetsBeforeMarker(), sets + 1, "a refused page sends nothing")
        }

        function test_spraying_writes_the_sprayer() {
            var page = show("qrc:/SprayingSetup.qml")
            page.pumpMaxField.text = "1950"
            page.enableBox.currentIndex = 0
            page.pumpMaxField.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "Parameters are sent to Device.")
            page.messageBox.accept()
            tryVerify(function() { return fakeVehicle.parameterValue("SERVO9_MAX") === 1950
                                          && fakeVehicle.parameterValue("SPRAY_ENABLE") === 0
                                          && fakeVehicle.parameterValue("RC3_OPTION") === 15 }, 3000)
            compare(fakeVehicle.parameterValue("SERVO9_FUNCTION"), 22)
            page.enableBox.currentIndex = 1
            page.update()
            tryVerify(function() { return fakeVehicle.parameterValue("SPRAY_ENABLE") === 1 }, 3000)
            page.messageBox.accept()
        }

        function test_sprayer_switch_keeps_off_the_throttle() {
            var page = show("qrc:/SprayingSetup.qml")
            var cache = createTemporaryObject(cacheComponent, scene)
            // The vehicle's throttle is channel 3: the switch refuses and stays off.
            mouseClick(page.sprayerSwitch)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "RC channel 3 is the vehicle's throttle (RCMAP_THROTTLE 3): "
                                             + "the sprayer switch would override the throttle.")
            verify(!page.sprayerSwitch.checked)
            page.messageBox.accept()

            cache.updateValueInDatabase("RCMAP_THROTTLE", 1)
            mouseClick(page.sprayerSwitch)
            verify(page.sprayerSwitch.checked)
            tryVerify(function() { return fakeVehicle.rcOverrideCount() === 1 }, 3000)
            compare(fakeVehicle.lastRcOverride()[2], 2000)
            compare(fakeVehicle.lastRcOverride()[0], 0, "the other channels stay with the radio")
            mouseClick(page.sprayerSwitch)
            tryVerify(function() { return fakeVehicle.rcOverrideCount() === 2 }, 3000)
            compare(fakeVehicle.lastRcOverride()[2], 1000)
            paramSetsBeforeMarker()
            compare(fakeVehicle.rcOverrideCount(), 2, "the refused switch sent no override")
            cache.updateValueInDatabase("RCMAP_THROTTLE", 3)
        }

        function test_optimize_spraying_switch_and_servo_test() {
            var page = show("qrc:/SprayingSetup.qml")
            fakeVehicle.sendRcChannelValues([1100, 1150, 1200, 1250, 1300, 1350, 1400, 1450], 8)
            tryVerify(function() { return RCCalibrationController.getChannel5PwmValue() === 1300 }, 3000)
            try {
                // The sprayer pump's own function names no RC channel: the switch says so and stays off.
                page.pumpFunctionField.text = "22"
                page.update()
                tryCompare(page.messageBox, "opened", true)
                page.messageBox.accept()
                var overrides = fakeVehicle.rcOverrideCount()
                mouseClick(page.optimizeSwitch)
                tryCompare(page.messageBox, "opened", true)
                compare(page.messageBox.message,
                        "The pump output's function (Servo9 Function 22) names no RC channel to override.")
                verify(!page.optimizeSwitch.checked)
                page.messageBox.accept()

                // A pump output on RC slot 5 (channel 6): on puts 2000 there, off 900; the others keep
                // the radio's values.
                page.pumpFunctionField.text = "5"
                page.update()
                tryCompare(page.messageBox, "opened", true)
                page.messageBox.accept()
                mouseClick(page.optimizeSwitch)
                verify(page.optimizeSwitch.checked)
                tryVerify(function() { return fakeVehicle.rcOverrideCount() === overrides + 1 }, 3000)
                compare(fakeVehicle.lastRcOverride()[5], 2000)
                compare(fakeVehicle.lastRcOverride()[4], 1300)
                mouseClick(page.optimizeSwitch)
                tryVerify(function() { return fakeVehicle.rcOverrideCount() === overrides + 2 }, 3000)
                compare(fakeVehicle.lastRcOverride()[5], 900)

                mouseClick(page.servoTestButton)
                tryCompare(page.messageBox, "opened", true)
                compare(page.messageBox.message, "Servo test command sent to the device.")
                page.messageBox.accept()
                tryVerify(function() { return fakeVehicle.commandCount(183) === 1 }, 3000)
                compare(fakeVehicle.lastCommand(183).param1, 1)
                compare(fakeVehicle.lastCommand(183).param2, 1)
            } finally {
                // The other tests see the vehicle's own pump output again.
                SprayingConfiguration.setServoAsPump(22)
            }
        }

        // ---------------------------------------------------------------- camera and gimbal

        function test_camera_shows_the_vehicle_settings() {
            var page = show("qrc:/CameraSettings.qml")
            compare(page.tilt.outputBox.currentText, "Channel 11")
            compare(page.tilt.inputBox.currentText, "RC6")
            verify(page.tilt.stabilizeBox.checked)
            compare(page.tilt.minAngleField.text, "-9000")
            compare(page.tilt.maxPwmField.text, "2000")
            compare(page.roll.outputBox.currentText, "Disable", "no output drives the roll")
            compare(page.roll.inputBox.currentText, "Disable")
            compare(page.pan.outputBox.currentText, "Channel 12")
            compare(page.pan.inputBox.currentText, "RC7")
            compare(page.gimbalTypeBox.currentText, "Servo")
            compare(page.defaultModeBox.currentText, "RC Targeting")
            compare(page.triggerTypeBox.currentText, "Servo")
            compare(page.triggerDistanceField.text, "25")
            compare(page.relayPinField.text, "13")
            compare(page.pitchSlider.from, 1000)
            compare(page.pitchSlider.to, 2000)
        }

        function test_camera_refuses_out_of_range_values() {
            var page = show("qrc:/CameraSettings.qml")
            var sets = paramSetsBeforeMarker()
            page.tilt.minPwmField.text = "400"
            page.servoOnField.text = "2500"
            page.gimbalTypeBox.currentIndex = -1
            mouseClick(page.updateButton)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message,
                    "Tilt Mimimum Servo PWM value is incorrect. Please enter value between 500 to 2200.\n"
                    + "Camera Servo On Value is Incorrect. Please enter value between 1000 to 2000.\n"
                    + "Please choose the Gimbal Type.")
            page.messageBox.accept()
            compare(paramSetsBeforeMarker(), sets + 1, "a refused page sends nothing")
        }

        function test_camera_writes_what_changed() {
            var page = show("qrc:/CameraSettings.qml")
            page.triggerDistanceField.text = "40"
            page.tilt.maxPwmField.text = "1950"
            page.triggerDistanceField.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "Parameters are sent to device")
            page.messageBox.accept()
            tryVerify(function() { return fakeVehicle.parameterValue("CAM_TRIGG_DIST") === 40
                                          && fakeVehicle.parameterValue("SERVO11_MAX") === 1950 }, 3000)
            compare(fakeVehicle.lastParamSet("MNT_TYPE"), undefined, "an unchanged setting is not sent")
            compare(fakeVehicle.lastParamSet("RELAY_PIN"), 13, "the relay pin goes every time")
            compare(page.pitchSlider.to, 1950, "the slider follows the new servo limit")
            page.triggerDistanceField.text = "25"
            page.tilt.maxPwmField.text = "2000"
            page.update()
            page.messageBox.accept()
            tryVerify(function() { return fakeVehicle.parameterValue("SERVO11_MAX") === 2000 }, 3000)
        }

        // What the operator typed or ticked and never sent is gone when the page is shown again.
        function test_camera_shown_again_drops_unsent_edits() {
            var page = show("qrc:/CameraSettings.qml")
            page.triggerDistanceField.forceActiveFocus()
            page.triggerDistanceField.selectAll()
            keyClick(Qt.Key_9)
            compare(page.triggerDistanceField.text, "9")
            page.tilt.stabilizeBox.forceActiveFocus()
            keyClick(Qt.Key_Space)
            verify(!page.tilt.stabilizeBox.checked, "the operator's tick")
            var sets = paramSetsBeforeMarker()
            show("qrc:/FlightModesSetup.qml")
            compare(show("qrc:/CameraSettings.qml"), page, "the same page, shown again")
            compare(page.triggerDistanceField.text, "25")
            verify(page.tilt.stabilizeBox.checked)
            compare(paramSetsBeforeMarker(), sets + 1, "nothing but the marker was sent")
        }

        function test_camera_moves_an_axis_to_another_output() {
            var page = show("qrc:/CameraSettings.qml")
            page.tilt.outputBox.currentIndex = 2 // Channel 6
            page.update()
            tryCompare(page.messageBox, "opened", true)
            page.messageBox.accept()
            tryVerify(function() { return fakeVehicle.parameterValue("SERVO11_FUNCTION") === 0
                                          && fakeVehicle.lastParamSet("SERVO6_FUNCTION") === 7 }, 3000)
            compare(page.tilt.outputBox.currentText, "Channel 6")
            page.tilt.outputBox.currentIndex = 7 // back to Channel 11
            page.update()
            page.messageBox.accept()
            tryVerify(function() { return fakeVehicle.parameterValue("SERVO11_FUNCTION") === 7
                                          && fakeVehicle.lastParamSet("SERVO6_FUNCTION") === 0 }, 3000)
        }

        // Scrolls the page's view to its end, where the gimbal control is.
        function scrollToEnd(item) {
            var flick = item
            while (flick && flick.contentY === undefined)
                flick = flick.parent
            verify(flick, "the page scrolls")
            flick.contentY = Math.max(0, flick.contentHeight - flick.height)
            wait(0)
        }

        function test_camera_page_follows_the_keyboard() {
            var page = show("qrc:/CameraSettings.qml")
            var flick = page.yawSlider
            while (flick && flick.contentY === undefined)
                flick = flick.parent
            flick.contentY = 0
            page.gcsSwitch.forceActiveFocus()
            verify(flick.contentY > 0, "the view scrolled down to the gimbal control")
            var bottom = page.gcsSwitch.mapToItem(flick, 0, page.gcsSwitch.height).y
            verify(bottom <= flick.height, "the field is shown whole: " + bottom)
            page.tilt.outputBox.forceActiveFocus()
            var top = page.tilt.outputBox.mapToItem(flick, 0, 0).y
            verify(top >= 0, "back up to the first axis: " + top)
        }

        function test_gimbal_override_from_the_station() {
            var page = show("qrc:/CameraSettings.qml")
            scrollToEnd(page.gcsSwitch)
            // RC: the sliders are the radio's; nothing is overridden.
            var overrides = fakeVehicle.rcOverrideCount()
            verify(!page.gcsSwitch.checked)
            mouseClick(page.pitchSlider, page.pitchSlider.width / 4, page.pitchSlider.height / 2)
            paramSetsBeforeMarker()
            compare(fakeVehicle.rcOverrideCount(), overrides)

            // Two reports: the gimbal buffer mirrors the radio from the second one on.
            var radio = [1500, 1500, 1000, 1500, 1200, 1400, 1600, 1800]
            fakeVehicle.sendRcChannelValues(radio, 8)
            fakeVehicle.sendRcChannelValues(radio, 8)
            tryCompare(page, "gimbalPitchPwm", 1400, 3000)
            compare(page.gimbalYawPwm, 1600)

            mouseClick(page.gcsSwitch)
            verify(page.gcsSwitch.checked, "GCS steers the gimbal")
            verify(page.pitchSlider.enabled)
            mouseClick(page.pitchSlider, page.pitchSlider.width / 4, page.pitchSlider.height / 2)
            var pitch = Math.round(page.pitchSlider.value)
            verify(pitch > 1000 && pitch < 1500, "the pitch where the slider was clicked: " + pitch)
            tryVerify(function() { return fakeVehicle.rcOverrideCount() > overrides }, 3000, page.overrideText.text)
            var sent = fakeVehicle.lastRcOverride()
            compare(sent[5], pitch, "RC6 carries the pitch")
            compare(sent[6], Math.round(page.yawSlider.value), "RC7 carries the yaw")
            compare(sent[4], 1200, "the other channels repeat the radio")
            compare(sent[2], 1000)
            compare(page.overrideText.text, "")
            mouseClick(page.gcsSwitch)
        }
    }
}
