import QtQuick 2.15
import QtTest 1.15
import SerialPortLib 1.0
import SettingsHandlerLib 1.0
import ReadDatabaseLib 1.0
import MavlinkAdapterLib 1.0
import "qrc:/"

// The safety, power and ESC calibration setup pages against the real link and parameter cache, fed
// by the fake vehicle over TCP.
Item {
    id: scene
    width: 1280
    height: 800

    readonly property int cmdReboot: 246

    Component {
        id: setupComponent
        VehicleSetup { anchors.fill: parent }
    }
    ReadDatabase { id: parameters }
    SignalSpy { id: statusTexts; target: MySerialPort; signalName: "mavlinkStatusText" }

    TestCase {
        id: testCase
        name: "SafetySetupPages"
        when: windowShown

        property var setup: null
        property int markers: 0
        readonly property var vehicleParameters: ({
            "BATT_MONITOR": 4, "BATT_CAPACITY": 5200, "BATT_ARM_VOLT": 0, "BATT_VOLT_PIN": 2, "BATT_CURR_PIN": 3,
            "BATT_VOLT_MULT": 10.1, "BATT_AMP_PERVLT": 17, "BATT_AMP_OFFSET": 0, "BATT_FS_LOW_ACT": 2,
            "BATT_FS_CRT_ACT": 1, "BATT_LOW_VOLT": 10.5, "BATT_CRT_VOLT": 10, "BATT_LOW_MAH": 0, "BATT_CRT_MAH": 0,
            "FS_GCS_ENABLE": 1, "FS_THR_ENABLE": 1, "FS_THR_VALUE": 975, "RCMAP_THROTTLE": 3, "FENCE_ACTION": 1,
            "FENCE_RADIUS": 300, "FENCE_ALT_MAX": 100, "ESC_CALIBRATION": 0, "FENCE_ENABLE": 1, "FENCE_TYPE": 3,
            "FENCE_MARGIN": 2 })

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
            tryVerify(function() { return parameters.cachedValueText("ESC_CALIBRATION") === "0" }, 8000,
                      "the parameters are downloaded")
        }

        function cleanupTestCase() {
            SettingsHandler.setManualRebootFlag(0)
            MySerialPort.closeSerialPort(0)
            fakeVehicle.stop()
        }

        // Every test starts from the same vehicle: what an earlier one wrote is written back.
        function init() {
            var names = Object.keys(vehicleParameters)
            for (var i = 0; i < names.length; ++i) {
                if (!near(parameters.cachedValueText(names[i]), vehicleParameters[names[i]]))
                    MavlinkAdapter.sendMavlinkMessage(names[i], vehicleParameters[names[i]], 0)
            }
            for (i = 0; i < names.length; ++i)
                vehicleHolds(names[i], vehicleParameters[names[i]])
            fakeVehicle.clearFrames()
            setup = createTemporaryObject(setupComponent, scene)
            verify(setup !== null)
        }

        function show(page) {
            for (var i = 0; i < setup.entries.length; ++i) {
                if (setup.entries[i].page === page) {
                    setup.showEntry(i, true)
                    compare(setup.currentPage, page)
                    return setup.currentItem
                }
            }
            fail("no entry for " + page)
        }

        // The vehicle holds 32-bit floats.
        function near(held, value) {
            return held !== "" && Math.abs(Number(held) - value) < 1e-4
        }
        // The vehicle's answer to a write comes back into the station's copy.
        function vehicleHolds(name, value) {
            tryVerify(function() { return near(String(fakeVehicle.parameterValue(name)), value)
                                          && near(parameters.cachedValueText(name), value) }, 3000,
                      name + " becomes " + value)
        }

        // Nothing was sent since `before`: a marker write sent now is the only one that arrives.
        function noParamSetSince(before) {
            var marker = ++markers
            MavlinkAdapter.sendMavlinkMessage("TEST_MARKER", marker, 0)
            tryVerify(function() { return fakeVehicle.lastParamSet("TEST_MARKER") === marker }, 3000)
            compare(fakeVehicle.paramSetCount(), before + 1, "nothing but the marker was sent")
        }

        function answer(page, text) {
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, text)
            page.messageBox.accept()
        }

        // ---------------------------------------------------------------- safety

        function test_safety_shows_the_vehicles_failsafes() {
            var page = show("qrc:/safety.qml")
            compare(page.battery1.lowActionBox.currentText, "RTL")
            compare(page.battery1.criticalActionBox.currentText, "LAND")
            compare(page.battery1.lowVoltageField.text, "10.5")
            compare(page.battery1.criticalVoltageField.text, "10")
            verify(!page.secondBatteryBox.checked, "the vehicle has no second battery")
            verify(!page.battery2.enabled)
            compare(page.gcsBox.currentText, "Enabled always RTL")
            compare(page.throttleBox.currentText, "Always RTL")
            compare(page.pwmField.text, "975")
            compare(page.fenceActionBox.currentText, "RTL or Land")
            compare(page.fenceRadiusField.text, "300")
        }

        function test_safety_refuses_before_it_writes_data() {
            return [
                { tag: "pwm below the range", field: "pwmField", value: "900",
                  text: "The values for PWM Threshold is incorrect. Please enter the values between 925 to 1100." },
                { tag: "critical above low", field: "criticalVoltageField", value: "11",
                  text: "Critical Voltage Threshold of Battery 1 must be below its Low Voltage Threshold." },
                { tag: "voltage not a number", field: "lowVoltageField", value: "low",
                  text: "Low Voltage Threshold of Battery 1 is incorrect. Please enter the value between 0 to 100 V." },
                { tag: "empty mAh", field: "lowMahField", value: "",
                  text: "Please enter all input parameters" },
                { tag: "fence radius", field: "fenceRadiusField", value: "10",
                  text: "Fence Radius value is incorrect. Please enter the value between 30 to 10000 m." },
            ]
        }
        function test_safety_refuses_before_it_writes(data) {
            var page = show("qrc:/safety.qml")
            var field = page.battery1[data.field] !== undefined ? page.battery1[data.field] : page[data.field]
            field.text = data.value
            var before = fakeVehicle.paramSetCount()
            mouseClick(page.applyButton)
            answer(page, data.text)
            noParamSetSince(before)
        }

        function test_safety_applies_everything() {
            var page = show("qrc:/safety.qml")
            page.battery1.lowVoltageField.text = "10.8"
            page.battery1.criticalActionBox.currentIndex = 5
            page.pwmField.text = "980"
            page.gcsBox.currentIndex = 2
            page.fenceRadiusField.text = "450"
            mouseClick(page.applyButton)
            answer(page, "Safety Changes has been applied")
            vehicleHolds("BATT_LOW_VOLT", 10.8)
            vehicleHolds("BATT_FS_CRT_ACT", 5)
            vehicleHolds("FS_THR_VALUE", 980)
            vehicleHolds("FS_GCS_ENABLE", 2)
            vehicleHolds("FENCE_RADIUS", 450)
            verify(fakeVehicle.lastParamSet("BATT2_LOW_VOLT") === undefined, "the absent second battery is left alone")
            // A page opened anew shows what the vehicle now holds.
            page.reload()
            compare(page.battery1.criticalActionBox.currentText, "Terminate")
            compare(page.pwmField.text, "980")
        }

        // The safety page's fence section and the fence page write the same parameters: each shows
        // what the other wrote.
        function test_fence_page_and_safety_page_show_each_others_writes() {
            var fence = show("qrc:/fenceSettings.qml")
            compare(fence.radiusField.text, "300")
            fence.radiusField.text = "650"
            fence.maxAltitudeField.text = "120"
            fence.actionBox.currentIndex = 0
            mouseClick(fence.updateButton)
            tryCompare(fence.messageBox, "opened", true)
            fence.messageBox.accept()
            vehicleHolds("FENCE_RADIUS", 650)
            vehicleHolds("FENCE_ALT_MAX", 120)
            vehicleHolds("FENCE_ACTION", 0)

            var safety = show("qrc:/safety.qml")
            compare(safety.fenceRadiusField.text, "650")
            compare(safety.fenceAltitudeField.text, "120")
            compare(safety.fenceActionBox.currentText, "Report Only")
            safety.fenceRadiusField.text = "800"
            safety.fenceActionBox.currentIndex = 1
            mouseClick(safety.applyButton)
            answer(safety, "Safety Changes has been applied")
            vehicleHolds("FENCE_RADIUS", 800)
            vehicleHolds("FENCE_ACTION", 1)

            fence = show("qrc:/fenceSettings.qml")
            compare(fence.radiusField.text, "800")
            compare(fence.maxAltitudeField.text, "120")
            compare(fence.actionBox.currentText, "RTL or Land")
        }

        function test_safety_without_link_says_not_applied() {
            var page = show("qrc:/safety.qml")
            MySerialPort.closeSerialPort(0)
            mouseClick(page.applyButton)
            tryCompare(page.connectQuestion, "opened", true)
            compare(page.connectQuestion.title, "Safety Changes not applied")
            page.connectQuestion.reject()
            MySerialPort.openSerialPort()
            tryVerify(function() { return MySerialPort.isSerialPortOpen() && fakeVehicle.hasTcpClient() }, 5000)
            tryVerify(function() { return parameters.cachedValueText("FS_THR_VALUE") !== "" }, 8000)
        }

        function channels(throttle) {
            return [1500, 1500, throttle, 1500, 1500, 1500, 1500, 1500]
        }

        function test_threshold_from_the_transmitter_data() {
            return [
                { tag: "a gap between off and on", off: 900, on: 1100, field: "1000",
                  text: "RC turn on PWM is 1100. PWM Threshold 1000 is entered; press Apply to send it." },
                { tag: "no gap", off: 1000, on: 1005, field: "975",
                  text: "please set appropriate RC PWM on value" },
            ]
        }
        function test_threshold_from_the_transmitter(data) {
            var page = show("qrc:/safety.qml")
            page.pwmField.text = "975"
            mouseClick(page.findThresholdButton)
            tryCompare(page.rcOffDialog, "opened", true)
            compare(page.rcOffDialog.message, "Please turn off your RC. Then press ok.")
            fakeVehicle.sendRcChannelValues(channels(data.off), 8)
            tryVerify(function() { return page.throttlePwm() === data.off }, 3000)
            page.rcOffDialog.accept()
            tryCompare(page.rcOnDialog, "opened", true)
            compare(page.rcOnDialog.message,
                    "RC turn off PWM is " + data.off + "\nPlease turn on the RC to trim the on-off range of RC.")
            fakeVehicle.sendRcChannelValues(channels(data.on), 8)
            tryVerify(function() { return page.throttlePwm() === data.on }, 3000)
            var before = fakeVehicle.paramSetCount()
            page.rcOnDialog.accept()
            answer(page, data.text)
            compare(page.pwmField.text, data.field)
            noParamSetSince(before) // the proposal waits for Apply
        }

        // ---------------------------------------------------------------- power

        function test_power_shows_the_vehicles_monitor() {
            var page = show("qrc:/PowerSetup.qml")
            compare(page.monitorBox.currentText, "Analog V and I")
            compare(page.capacityField.text, "5200")
            compare(page.sensorBox.currentText, "Power Module 90A", "10.1 and 17 are that preset")
            compare(page.voltagePinBox.currentText, "Px/PxR/Navio2/Px2_PM1")
            compare(page.multiplierField.text, "10.1")
            verify(!page.multiplierField.enabled, "a preset's scales are not typed")
            fakeVehicle.sendSysStatus(11.87, 80)
            fakeVehicle.sendBatteryStatus(11.87, 80) // without a current
            tryCompare(page.vehicleVoltageText, "text", "11.87 V", 3000)
            tryCompare(page.vehicleCurrentText, "text", "not measured", 3000)
            // "Other" lets the operator type the pins and scales.
            page.sensorBox.currentIndex = 4
            verify(page.multiplierField.enabled && page.currentPinBox.enabled)
        }

        function test_power_refuses_a_wrong_capacity() {
            var page = show("qrc:/PowerSetup.qml")
            page.capacityField.text = "-5"
            var before = fakeVehicle.paramSetCount()
            mouseClick(page.updateButton)
            answer(page, "Battery Capacity value is incorrect. Please enter the value between 0 to 1000000 mAh.")
            noParamSetSince(before)
        }

        function test_power_update_and_reboot_question() {
            var page = show("qrc:/PowerSetup.qml")
            page.capacityField.text = "6000"
            mouseClick(page.updateButton)
            answer(page, "Parameters are sent to device.")
            vehicleHolds("BATT_CAPACITY", 6000)

            // A new monitor needs a reboot; the operator is asked and may say no.
            page.monitorBox.currentIndex = 1
            mouseClick(page.updateButton)
            tryCompare(page.rebootQuestion, "opened", true)
            vehicleHolds("BATT_MONITOR", 3)
            page.rebootQuestion.reject()
            compare(fakeVehicle.commandCount(cmdReboot), 0, "no reboot without a yes")
        }

        // What the operator typed or picked and never sent is gone when the page is shown again.
        function test_power_shown_again_drops_unsent_edits() {
            var page = show("qrc:/PowerSetup.qml")
            page.capacityField.forceActiveFocus()
            page.capacityField.selectAll()
            keyClick(Qt.Key_7)
            compare(page.capacityField.text, "7")
            page.monitorBox.forceActiveFocus()
            keyClick(Qt.Key_Down) // an operator's pick
            compare(page.monitorBox.currentText, "Solo")
            var before = fakeVehicle.paramSetCount()
            show("qrc:/safety.qml")
            var again = show("qrc:/PowerSetup.qml")
            compare(again, page, "the same page, shown again")
            compare(page.capacityField.text, "5200")
            compare(page.monitorBox.currentText, "Analog V and I")
            noParamSetSince(before)
        }

        function test_power_preset_is_written() {
            var page = show("qrc:/PowerSetup.qml")
            page.sensorBox.currentIndex = 3
            page.showPreset(3)
            compare(page.ampsOffsetField.text, "0.33")
            mouseClick(page.updateButton)
            answer(page, "Parameters are sent to device.")
            vehicleHolds("BATT_VOLT_MULT", 11)
            vehicleHolds("BATT_AMP_OFFSET", 0.33)
            compare(page.sensorBox.currentText, "Blue Robotics PSMR2", "the reload recognises the preset")
        }

        function test_power_voltage_multiplier_from_a_voltmeter() {
            var page = show("qrc:/PowerSetup.qml")
            fakeVehicle.sendSysStatus(12.0, 80)
            tryCompare(page.vehicleVoltageText, "text", "12.00 V", 3000)
            page.voltageDialog.open()
            tryCompare(page.voltageDialog, "opened", true)
            mouseClick(page.voltageDialog.calculateButton)
            answer(page, "Please enter measured voltage value.")
            page.voltageDialog.open()
            tryCompare(page.voltageDialog, "opened", true)
            page.voltageDialog.measuredField.text = "12.6"
            mouseClick(page.voltageDialog.calculateButton)
            answer(page, "Voltage multiplier 10.605 is sent to the vehicle.")
            vehicleHolds("BATT_VOLT_MULT", 10.605)
            compare(page.multiplierField.text, "10.605")
            compare(page.sensorBox.currentText, "Other")
        }

        function test_power_amps_per_volt_needs_a_current() {
            var page = show("qrc:/PowerSetup.qml")
            fakeVehicle.sendBatteryStatus(11.87, 80) // without a current
            tryCompare(page.vehicleCurrentText, "text", "not measured", 3000)
            page.currentDialog.open()
            tryCompare(page.currentDialog, "opened", true)
            page.currentDialog.measuredField.text = "5"
            var before = fakeVehicle.paramSetCount()
            mouseClick(page.currentDialog.calculateButton)
            answer(page, "Please check vehicle current and amps per volt value.")
            noParamSetSince(before)
        }

        // ---------------------------------------------------------------- ESC calibration

        function test_esc_calibration_steps() {
            parameters.updateValueInDatabase("ESC_CALIBRATION", 0)
            var page = show("qrc:/EscCalibration.qml")
            verify(findChild(page, "escSteps").text.length > 0)
            verify(!page.calibrateButton.enabled, "not before the propellers are off")
            mouseClick(page.propellersRemovedBox)
            verify(page.calibrateButton.enabled)
            mouseClick(page.calibrateButton)
            tryCompare(page.messageBox, "opened", true)
            verify(page.messageBox.message.indexOf("ESC calibration armed.") === 0, page.messageBox.message)
            page.messageBox.accept()
            tryVerify(function() { return fakeVehicle.lastParamSet("ESC_CALIBRATION") === 3 }, 3000)
            verify(!page.calibrateButton.enabled && page.cancelButton.enabled, "one calibration at a time")

            fakeVehicle.sendStatusText(6, "[cal] Connect battery now")
            tryCompare(page.stepText, "text", "Connect the battery now.", 3000)
            fakeVehicle.sendStatusText(6, "[cal] Battery connected")
            tryVerify(function() { return page.stepText.text.indexOf("Battery connected.") === 0 }, 3000)
            fakeVehicle.sendStatusText(6, "[cal] config warning: motor 3 slow")
            fakeVehicle.sendStatusText(6, "[cal] calibration done: esc")
            answer(page, "ESC calibration completed.\nWarning: motor 3 slow")
            verify(page.statusLog.text.indexOf("Connect the battery now.") >= 0)
            verify(!page.cancelButton.enabled)
            verify(page.calibrateButton.enabled, "a new calibration may start")
        }

        function test_esc_calibration_failure_and_cancel() {
            parameters.updateValueInDatabase("ESC_CALIBRATION", 0)
            var page = show("qrc:/EscCalibration.qml")
            page.propellersRemovedBox.checked = true
            mouseClick(page.calibrateButton)
            page.messageBox.accept()
            fakeVehicle.sendStatusText(6, "[cal] calibration failed: no ESC found")
            answer(page, "ESC calibration failed: no ESC found")

            parameters.updateValueInDatabase("ESC_CALIBRATION", 0)
            mouseClick(page.calibrateButton)
            page.messageBox.accept()
            mouseClick(page.cancelButton)
            compare(page.stepText.text, "ESC calibration cancelled.")
            // A cancelled calibration follows no more reports (the second text is the barrier).
            statusTexts.clear()
            fakeVehicle.sendStatusText(6, "[cal] calibration done:")
            fakeVehicle.sendStatusText(6, "marker")
            tryCompare(statusTexts, "count", 2, 3000)
            verify(!page.messageBox.opened)
            compare(page.stepText.text, "ESC calibration cancelled.")
        }

        function test_esc_calibration_already_set_on_the_vehicle() {
            parameters.updateValueInDatabase("ESC_CALIBRATION", 9)
            var page = show("qrc:/EscCalibration.qml")
            page.propellersRemovedBox.checked = true
            var before = fakeVehicle.paramSetCount()
            mouseClick(page.calibrateButton)
            answer(page, "Nothing was sent: ESC_CALIBRATION on the vehicle is 9. Set it to 0 in the parameter editor, then press Calibrate again.")
            noParamSetSince(before)
            verify(!page.cancelButton.enabled)
        }
    }
}
