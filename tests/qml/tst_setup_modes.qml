import QtQuick 2.15
import QtTest 1.15
import SerialPortLib 1.0
import VehicleTypeManagerLib 1.0
import MavlinkAdapterLib 1.0
import ReadDatabaseLib 1.0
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

        // Eight RC channels: the mode switch (channel 5) at `modePwm`, the rest centred.
        function rc(modePwm) {
            return [1500, 1500, 1000, 1500, modePwm, 1500, 1500, 1500]
        }

        function initTestCase() {
            fakeVehicle.announceCopter()
            fakeVehicle.addParameters({ "FLTMODE1": 0, "FLTMODE2": 2, "FLTMODE3": 5, "FLTMODE4": 16,
                                        "FLTMODE5": 6, "FLTMODE6": 9, "FLTMODE_CH": 5, "SIMPLE": 0,
                                        "BRD_PWM_COUNT": 6, "SPRAY_ENABLE": 1, "SERVO9_FUNCTION": 22,
                                        "SERVO9_MIN": 1100, "SERVO9_MAX": 1900, "SERVO10_FUNCTION": 23,
                                        "SERVO10_MIN": 1000, "SERVO10_MAX": 2000, "RC3_OPTION": 15,
                                        "RCMAP_THROTTLE": 3 })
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
                      "the parameters are downloaded")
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
            verify(!page.simpleSwitch.checked)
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
            // Back to the vehicle's own switch for the other tests.
            page.modeBox(2).currentIndex = 2
            page.modeBox(6).currentIndex = 8
            page.channelBox.currentIndex = 0
            mouseClick(page.updateButton)
            tryVerify(function() { return fakeVehicle.parameterValue("FLTMODE_CH") === 5
                                          && fakeVehicle.parameterValue("FLTMODE6") === 9 }, 3000)
            page.messageBox.accept()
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
    }
}
