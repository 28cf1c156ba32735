import QtQuick 2.15
import QtTest 1.15
import QtQuick.Controls 2.15
import SerialPortLib 1.0
import VehicleTypeManagerLib 1.0
import SettingsHandlerLib 1.0
import SensorComponentControllerLib 1.0
import AdvanceSettingLib 1.0
import ReadDatabaseLib 1.0
import MavlinkAdapterLib 1.0
import "qrc:/"

// The vehicle setup pages against the real link and parameter cache, fed by the fake vehicle over TCP.
Item {
    id: scene
    width: 1280
    height: 800

    readonly property int cmdPreflightCalibration: 241
    readonly property int cmdReboot: 246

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
        name: "SetupPages"
        when: windowShown

        property var setup: null

        function initTestCase() {
            fakeVehicle.announceCopter()
            fakeVehicle.addParameters({ "WPNAV_SPEED": 500, "RTL_ALT": 1500, "INS_ACCOFFS_X": 0.0,
                                        "INS_ACCOFFS_Y": 0.0, "INS_ACCOFFS_Z": 0.0, "ARMING_CHECK": 4101,
                                        "FRAME_CLASS": 1, "FRAME_TYPE": 1,
                                        "RTL_LOIT_TIME": 5000, "LAND_SPEED": 50, "RTL_ALT_FINAL": 0,
                                        "CHUTE_ENABLED": 0, "CHUTE_TYPE": 10, "CHUTE_SERVO_ON": 1900,
                                        "CHUTE_SERVO_OFF": 1100, "CHUTE_ALT_MIN": 10, "CHUTE_DELAY_MS": 500,
                                        "CHUTE_CRT_SINK": 0, "TERRAIN_ENABLE": 1, "TERRAIN_FOLLOW": 0,
                                        "TERRAIN_SPACING": 100, "COMPASS_DEC": 0.25, "COMPASS_CAL_FIT": 8 })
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
                      "the firmware banner and the parameters tell the vehicle type")
        }

        function cleanupTestCase() {
            SettingsHandler.setManualRebootFlag(0)
            MySerialPort.closeSerialPort(0)
            fakeVehicle.stop()
        }

        function init() {
            fakeVehicle.clearFrames()
            setup = createTemporaryObject(setupComponent, scene)
            verify(setup !== null)
        }

        function show(page) {
            for (var i = 0; i < setup.entries.length; ++i) {
                if (setup.entries[i].page === page) {
                    tryVerify(function() { return setup.entryList.itemAtIndex(i) !== null }, 2000)
                    mouseClick(setup.entryList.itemAtIndex(i))
                    compare(setup.currentPage, page)
                    return setup.currentItem
                }
            }
            fail("no entry for " + page)
        }

        function rowIndex(editor, name) {
            for (var i = 0; i < editor.rows.count; ++i) {
                if (editor.rows.get(i).name === name)
                    return i
            }
            return -1
        }

        // ---------------------------------------------------------------- parameter editor

        function test_page_list_scrolls_and_keeps_the_chosen_page_in_view() {
            // A window too short for every entry: the bar is shown, Home and End reach both ends and
            // the chosen entry is scrolled into view.
            setup.anchors.fill = undefined
            setup.width = 1280
            setup.height = 400
            var list = setup.entryList
            tryVerify(function() { return list.contentHeight > list.height }, 2000)
            var bar = findChild(setup, "setupEntryScrollBar")
            verify(bar !== null)
            compare(bar.policy, ScrollBar.AlwaysOn)
            list.forceActiveFocus()
            keyClick(Qt.Key_End)
            compare(list.currentIndex, setup.entries.length - 1)
            keyClick(Qt.Key_Return)
            compare(setup.currentPage, setup.entries[setup.entries.length - 1].page)
            var last = list.itemAtIndex(setup.entries.length - 1)
            verify(last !== null)
            verify(last.y + last.height <= list.contentY + list.height + 1, "the last entry is in view")
            setup.entryList.forceActiveFocus()
            keyClick(Qt.Key_Home)
            compare(list.currentIndex, 0)
            setup.showEntry(setup.entries.length - 1, false)
            setup.showEntry(0, false)
            tryVerify(function() { return list.contentY <= 0 }, 2000, "the first entry is in view again")
        }

        function test_narrow_window_scrolls_a_page_sideways() {
            var page = show("qrc:/armingChecks.qml")
            setup.anchors.fill = undefined
            setup.height = 800
            setup.width = 420
            var bar = findChild(page, "setupPageHorizontalBar")
            verify(bar !== null)
            tryVerify(function() { return bar.size < 1 }, 2000, "the page is wider than its window")
            var flick = bar.parent
            while (flick && flick.contentX === undefined)
                flick = flick.parent
            verify(flick.contentWidth > flick.width)
            compare(bar.policy, ScrollBar.AlwaysOn)
            page.updateButton.forceActiveFocus()
            compare(flick.contentX, 0)
            setup.width = 1280
            tryVerify(function() { return flick.contentWidth <= flick.width + 1 }, 2000, "wide again: no sideways scroll")
        }

        function test_editor_lists_and_searches() {
            var editor = show("qrc:/AdvanceSetting.qml")
            tryVerify(function() { return rowIndex(editor, "WPNAV_SPEED") >= 0 }, 3000)
            var fields = editor.rows.get(rowIndex(editor, "WPNAV_SPEED"))
            compare(Number(fields.value), fakeVehicle.parameterValue("WPNAV_SPEED"), "the value the vehicle holds")
            compare(fields.range, "Min 20 - Max 2000")
            verify(fields.description.length > 0)

            editor.searchField.forceActiveFocus()
            var typed = "wpnav"
            for (var i = 0; i < typed.length; ++i)
                keyClick(typed[i])
            compare(editor.rows.count, 1, "the search ignores letter case")
            compare(editor.rows.get(0).name, "WPNAV_SPEED")
            editor.searchField.text = "NO_SUCH"
            compare(editor.rows.count, 0)
        }

        function test_edit_needs_a_selection() {
            var editor = show("qrc:/AdvanceSetting.qml")
            mouseClick(editor.editButton)
            tryCompare(editor.messageBox, "opened", true)
            compare(editor.messageBox.message, "Please select parameter.")
            verify(!editor.valueDialog.visible)
            editor.messageBox.accept()
        }

        function test_edit_in_range_writes_the_vehicle() {
            var editor = show("qrc:/AdvanceSetting.qml")
            editor.searchField.text = "WPNAV_SPEED"
            editor.selectedRow = 0
            mouseClick(editor.editButton)
            tryCompare(editor.valueDialog, "opened", true)
            compare(editor.valueDialog.valueField.text, "500")
            editor.valueDialog.valueField.text = "750"
            mouseClick(editor.valueDialog.saveButton)
            tryCompare(editor.valueDialog, "visible", false)
            tryVerify(function() { return fakeVehicle.parameterValue("WPNAV_SPEED") === 750 }, 3000)
            // The list shows the written value once rebuilt.
            compare(editor.rows.get(rowIndex(editor, "WPNAV_SPEED")).value, "750")
        }

        function test_out_of_range_value_asks_first() {
            var editor = show("qrc:/AdvanceSetting.qml")
            editor.searchField.text = "RTL_ALT"
            editor.selectedRow = rowIndex(editor, "RTL_ALT")
            editor.editSelected()
            tryCompare(editor.valueDialog, "opened", true)
            var dialog = editor.valueDialog
            dialog.valueField.text = "100"
            mouseClick(dialog.saveButton)
            tryCompare(dialog.rangeQuestion, "opened", true)
            compare(dialog.rangeQuestion.message,
                    "<b>RTL_ALT value is out of range.</b><br>Do you want to continue?")
            // No: nothing is written and the value can be corrected.
            dialog.rangeQuestion.reject()
            verify(dialog.visible)
            dialog.valueField.text = "100"
            mouseClick(dialog.saveButton)
            tryCompare(dialog.rangeQuestion, "opened", true)
            dialog.rangeQuestion.accept()
            tryCompare(dialog, "visible", false)
            tryVerify(function() { return fakeVehicle.parameterValue("RTL_ALT") === 100 }, 3000)
        }

        function test_value_that_is_not_a_number_is_refused() {
            var editor = show("qrc:/AdvanceSetting.qml")
            editor.searchField.text = "RTL_ALT"
            editor.selectedRow = 0
            editor.editSelected()
            tryCompare(editor.valueDialog, "opened", true)
            var before = fakeVehicle.parameterValue("RTL_ALT")
            editor.valueDialog.valueField.text = "high"
            mouseClick(editor.valueDialog.saveButton)
            compare(editor.valueDialog.problem, "Type a number.")
            verify(editor.valueDialog.visible)
            verify(!editor.valueDialog.rangeQuestion.visible)
            editor.valueDialog.close()
            compare(fakeVehicle.parameterValue("RTL_ALT"), before)
        }

        function test_import_of_a_missing_file_says_why() {
            var editor = show("qrc:/AdvanceSetting.qml")
            editor.importFile("file:///no/such/dir/params.param")
            tryCompare(editor.questionBox, "opened", true)
            compare(editor.questionBox.message, "Do you want to start uploading parameters?")
            editor.questionBox.accept()
            tryCompare(editor.messageBox, "opened", true)
            compare(editor.messageBox.message,
                    "Parameters were not uploaded. There is no parameter file at /no/such/dir/params.param.")
            verify(!editor.uploading)
            editor.messageBox.accept()
        }

        function test_export_without_folder_says_why() {
            var editor = show("qrc:/AdvanceSetting.qml")
            // The test's home has no Downloads folder: the page says where it could not save.
            editor.exportAll()
            tryCompare(editor.messageBox, "opened", true)
            var saved = editor.messageBox.message.indexOf("Parameter file is saved at location : ") === 0
            editor.messageBox.accept()
            if (!saved) {
                compare(editor.messageBox.message,
                        "The parameter file could not be saved in " + AdvanceSetting.getSavedFilePath() + ".")
                return
            }
            fail("a Downloads folder in the test's home")
        }

        // ---------------------------------------------------------------- arming checks, airframe

        function test_arming_checks_show_and_write_the_mask() {
            var page = show("qrc:/armingChecks.qml")
            // The vehicle's 4101: All, Compass and GPS Configuration.
            var on = []
            for (var i = 0; i < 13; ++i)
                if (page.switches.itemAt(i).checked)
                    on.push(page.labels[i])
            compare(on, ["All", "Compass", "GPS Configuration"])
            // The operator adds the barometer and drops the compass.
            mouseClick(page.switches.itemAt(1))
            mouseClick(page.switches.itemAt(2))
            mouseClick(page.updateButton)
            tryVerify(function() { return fakeVehicle.parameterValue("ARMING_CHECK") === 4096 + 2 + 1 }, 3000)
            tryCompare(page.messageBox, "opened", true)
            page.messageBox.accept()
            // Back to the vehicle's own mask for the other tests.
            page.reload()
            mouseClick(page.switches.itemAt(1))
            mouseClick(page.switches.itemAt(2))
            mouseClick(page.updateButton)
            tryVerify(function() { return fakeVehicle.parameterValue("ARMING_CHECK") === 4101 }, 3000)
            page.messageBox.accept()
        }

        function test_airframe_shows_and_writes_codes() {
            var page = show("qrc:/AirframeSetup.qml")
            tryVerify(function() { return fakeVehicle.parameterValue("FRAME_CLASS") >= 0 })
            compare(page.classBox.currentIndex, fakeVehicle.parameterValue("FRAME_CLASS"))
            // HeliQuad is the list's last entry and the vehicle's code 13; Y6B is code 10.
            page.classBox.currentIndex = page.classBox.count - 1
            page.typeBox.currentIndex = page.typeBox.count - 1
            mouseClick(page.updateButton)
            tryVerify(function() { return fakeVehicle.parameterValue("FRAME_CLASS") === 13
                                          && fakeVehicle.parameterValue("FRAME_TYPE") === 10 }, 3000)
            tryCompare(page.messageBox, "opened", true)
            page.messageBox.accept()
            page.classBox.currentIndex = 1
            page.typeBox.currentIndex = 1
            mouseClick(page.updateButton)
            tryVerify(function() { return fakeVehicle.parameterValue("FRAME_CLASS") === 1 }, 3000)
            page.messageBox.accept()
        }

        function test_write_without_link_offers_the_connection_page() {
            var page = show("qrc:/armingChecks.qml")
            var requested = []
            setup.pageRequested.connect(function(url) { requested.push(url) })
            MySerialPort.closeSerialPort(0)
            mouseClick(page.updateButton)
            tryCompare(page.connectQuestion, "opened", true)
            compare(page.connectQuestion.message, "Device is not connected! Do you want to connect the device?")
            page.connectQuestion.accept()
            compare(requested, ["qrc:/MyserilPort.qml"])
            MySerialPort.openSerialPort()
            tryVerify(function() { return MySerialPort.isSerialPortOpen() && fakeVehicle.hasTcpClient() }, 5000)
        }

        // Opens the link again and waits until the vehicle's parameters are back in the station.
        function reconnect() {
            MySerialPort.openSerialPort()
            tryVerify(function() { return MySerialPort.isSerialPortOpen() && fakeVehicle.hasTcpClient() }, 5000)
            tryVerify(function() { AdvanceSetting.dataList(); return AdvanceSetting.loadParameters("RTL_ALT") > 0 },
                      10000,
                      "the parameters are downloaded again")
        }

        // These close the link; they run last (by name), after the tests that need the parameters.
        function test_without_link_a_declined_question_gives_the_keys_back() {
            var page = show("qrc:/armingChecks.qml")
            MySerialPort.closeSerialPort(0)
            page.updateButton.forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryCompare(page.connectQuestion, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(page.connectQuestion, "opened", false)
            tryVerify(function() { return page.updateButton.activeFocus }, 2000, "the keys are back on Update")
            keyClick(Qt.Key_Escape)
            verify(setup.entryList.activeFocus, "Escape leads back to the list of pages")
            reconnect()
        }

        function test_without_link_the_editor_changes_no_value() {
            var editor = show("qrc:/AdvanceSetting.qml")
            editor.searchField.text = "RTL_ALT"
            editor.selectedRow = 0
            var before = editor.rows.get(0).value
            // The link closes while the value dialog is open: Save says why and writes nothing.
            editor.editSelected()
            tryCompare(editor.valueDialog, "opened", true)
            MySerialPort.closeSerialPort(0)
            editor.valueDialog.valueField.text = "2100"
            mouseClick(editor.valueDialog.saveButton)
            compare(editor.valueDialog.problem, "The vehicle is not connected.")
            verify(editor.valueDialog.visible)
            editor.valueDialog.close()
            // With the link closed Edit asks to connect instead of opening the dialog.
            editor.selectedRow = 0
            editor.editSelected()
            tryCompare(editor.connectQuestion, "opened", true)
            compare(editor.connectQuestion.message, "Device is not connected! Do you want to connect the device?")
            verify(!editor.valueDialog.opened)
            editor.connectQuestion.reject()
            reconnect()
            editor.refresh()
            compare(editor.rows.get(0).value, before)
        }

        function test_without_link_sensor_calibrations_offer_the_connection_page_data() {
            return [ { tag: "accelerometer", button: "accelButton" },
                     { tag: "compass", button: "compassButton" },
                     { tag: "pressure", button: "pressureButton" },
                     { tag: "reboot", button: "rebootButton" } ]
        }
        function test_without_link_sensor_calibrations_offer_the_connection_page(data) {
            var page = show("qrc:/sensors.qml")
            var requested = []
            setup.pageRequested.connect(function(url) { requested.push(url) })
            MySerialPort.closeSerialPort(0)
            fakeVehicle.clearFrames()
            mouseClick(page[data.button])
            tryCompare(page.connectQuestion, "opened", true)
            compare(page.connectQuestion.message, "Device is not connected! Do you want to connect the device?")
            verify(!page.running, "no calibration is shown as running")
            verify(!page.rebootQuestion.opened)
            page.connectQuestion.accept()
            compare(requested, ["qrc:/MyserilPort.qml"])
            reconnect()
        }

        function test_return_to_launch_checks_before_it_writes() {
            var page = show("qrc:/returnToLaunch.qml")
            compare(page.loiterField.text, "5000")
            compare(page.landSpeedField.text, String(fakeVehicle.parameterValue("LAND_SPEED")))
            page.landSpeedField.text = "10"
            mouseClick(page.updateButton)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message,
                    "Land with Descend speed value is incorrect. Please Enter the value between 30 to 200.")
            page.messageBox.accept()
            compare(fakeVehicle.parameterValue("LAND_SPEED"), 50, "a refused value is not sent")

            page.currentAltitudeBox.checked = true
            page.landSpeedField.text = "120"
            page.finalAltitudeField.text = "300"
            mouseClick(page.updateButton)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "Parameters are sent to device.")
            page.messageBox.accept()
            tryVerify(function() { return fakeVehicle.parameterValue("LAND_SPEED") === 120
                                          && fakeVehicle.parameterValue("RTL_ALT_FINAL") === 300
                                          && fakeVehicle.parameterValue("RTL_ALT") === 0 }, 3000)
            fakeVehicle.addParameters({ "RTL_ALT": 1500, "LAND_SPEED": 50, "RTL_ALT_FINAL": 0 })
        }

        function test_motor_test_needs_the_propellers_off() {
            var page = show("qrc:/motorTestFile.qml")
            var slider = page.sliders.itemAt(2).slider
            verify(!slider.enabled)
            mouseClick(slider, slider.width / 2, slider.height / 2)
            compare(fakeVehicle.commandCount(209), 0)

            mouseClick(page.propellersRemovedBox)
            verify(slider.enabled)
            mouseClick(slider, slider.width / 2, slider.height / 2)
            tryVerify(function() { return fakeVehicle.commandCount(209) === 1 }, 3000)
            var cmd = fakeVehicle.lastCommand(209)
            compare(cmd.param1, 3, "the third motor")
            verify(cmd.param3 > 30 && cmd.param3 < 70, "the throttle where the slider was let go: " + cmd.param3)
            compare(cmd.param3, Math.round(slider.value))
        }

        function test_parachute_checks_before_it_writes() {
            var page = show("qrc:/ParachuteSettings.qml")
            compare(page.typeBox.currentText, "Servo", "the vehicle's CHUTE_TYPE 10")
            compare(page.servoOnField.text, "1900")
            verify(!page.enableSwitch.checked)
            page.servoOnField.text = "2100"
            mouseClick(page.updateButton)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message,
                    "Parachute servo ON value incorrect. Please enter the value between 1000 to 2000 PWM.")
            page.messageBox.accept()
            compare(fakeVehicle.parameterValue("CHUTE_SERVO_ON"), 1900)

            page.servoOnField.text = "1950"
            page.enableSwitch.checked = true
            page.typeBox.currentIndex = 1
            mouseClick(page.updateButton)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "Parameters are sent to device")
            page.messageBox.accept()
            tryVerify(function() { return fakeVehicle.parameterValue("CHUTE_SERVO_ON") === 1950
                                          && fakeVehicle.parameterValue("CHUTE_ENABLED") === 1
                                          && fakeVehicle.parameterValue("CHUTE_TYPE") === 1 }, 3000)
        }

        function test_terrain_radius_range() {
            var page = show("qrc:/terrainSettings.qml")
            verify(page.enableSwitch.checked)
            compare(page.radiusField.text, "100")
            page.radiusField.text = "0"
            mouseClick(page.updateButton)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "Please enter radius value 1 to 5000 m")
            page.messageBox.accept()
            page.radiusField.text = "250"
            page.followSwitch.checked = true
            page.radiusField.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "Parameters are updated successfully.")
            page.messageBox.accept()
            tryVerify(function() { return fakeVehicle.parameterValue("TERRAIN_SPACING") === 250
                                          && fakeVehicle.parameterValue("TERRAIN_FOLLOW") === 1 }, 3000)
        }

        function test_compass_settings() {
            var page = show("qrc:/compassConf.qml")
            compare(Number(page.declinationField.text), 0.25)
            compare(page.fitnessBox.currentText, "Strict")
            page.declinationField.text = "12"
            mouseClick(page.updateButton)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message,
                    "Compass Declination Value is incorrect. Please enter the value between -3.14 to 3.14.")
            page.messageBox.accept()
            page.declinationField.text = "-0.5"
            page.fitnessBox.currentIndex = 3
            mouseClick(page.updateButton)
            tryCompare(page.messageBox, "opened", true)
            page.messageBox.accept()
            tryVerify(function() { return fakeVehicle.parameterValue("COMPASS_DEC") === -0.5
                                          && fakeVehicle.parameterValue("COMPASS_CAL_FIT") === 32 }, 3000)
        }

        // The heartbeats name the vehicle's kind (MAV_TYPE); the station follows them.
        function useVehicleKind(mavType, typeText) {
            fakeVehicle.setVehicleKind(2)
            tryVerify(function() { return VehicleTypeManager.getVehicleType() === "QuadCopter" }, 3000)
            fakeVehicle.setVehicleKind(mavType)
            tryVerify(function() { return VehicleTypeManager.getVehicleType() === typeText }, 3000,
                      "the vehicle is a " + typeText)
        }

        function test_return_to_launch_rtl_mode_data() {
            return [
                { tag: "copter", mavType: 2, type: "QuadCopter", offered: false },
                { tag: "plane", mavType: 1, type: "Plane", offered: true },
                { tag: "quad-plane", mavType: 20, type: "QuadPlane", offered: true }
            ]
        }
        function test_return_to_launch_rtl_mode(data) {
            useVehicleKind(data.mavType, data.type)
            var page = show("qrc:/returnToLaunch.qml")
            compare(page.rtlModeOffered, data.offered)
            compare(page.rtlModeField.visible, data.offered)
            if (data.offered) {
                page.rtlModeField.text = "4"
                mouseClick(page.updateButton)
                tryCompare(page.messageBox, "opened", true)
                compare(page.messageBox.message, "Plesae enter mode value between 0 to 3")
                page.messageBox.accept()
                page.rtlModeField.text = "1.5"
                mouseClick(page.updateButton)
                tryCompare(page.messageBox, "opened", true)
                compare(page.messageBox.message, "Plesae enter mode value between 0 to 3")
                page.messageBox.accept()
                compare(fakeVehicle.lastParamSet("Q_RTL_MODE"), undefined, "a refused mode is not sent")
                page.rtlModeField.text = "2"
            }
            page.loiterField.text = "3000"
            mouseClick(page.updateButton)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "Parameters are sent to device.")
            page.messageBox.accept()
            // A marker written after the page: every write of the page has arrived before it.
            MavlinkAdapter.sendMavlinkMessage("MARKER_RTL", 1, 0)
            tryVerify(function() { return fakeVehicle.lastParamSet("MARKER_RTL") !== undefined }, 3000)
            compare(fakeVehicle.lastParamSet("Q_RTL_MODE"), data.offered ? 2 : undefined)
            compare(fakeVehicle.lastParamSet("RTL_LOIT_TIME"), 3000)
            useVehicleKind(2, "QuadCopter")
            fakeVehicle.addParameters({ "RTL_LOIT_TIME": 5000 })
        }

        function test_onboard_compass_calibration_shows_its_progress() {
            var cache = createTemporaryObject(cacheComponent, scene)
            cache.updateValueInDatabase("COMPASS_DEV_ID", 97539)
            cache.updateValueInDatabase("COMPASS_USE", 1)
            cache.updateValueInDatabase("COMPASS_DEV_ID2", 131874)
            cache.updateValueInDatabase("COMPASS_USE2", 1)
            var sensors = show("qrc:/sensors.qml")
            var area = findChild(sensors, "compassProgressArea")
            verify(!area.visible)
            mouseClick(sensors.compassButton)
            // The vehicle takes the on-board calibration on: it starts for compasses 1 and 2.
            tryVerify(function() { return fakeVehicle.commandCount(42424) === 1 }, 3000)
            compare(fakeVehicle.lastCommand(42424).param1, 3)
            tryCompare(area, "visible", true)
            fakeVehicle.sendMagCalProgress(0, 40)
            fakeVehicle.sendMagCalProgress(1, 65)
            tryVerify(function() { var p = findChild(sensors, "compassPercent2"); return p && p.text === "65 %" }, 3000)
            compare(findChild(sensors, "compassPercent1").text, "40 %")
            fakeVehicle.sendMagCalProgress(0, 100)
            tryVerify(function() { return findChild(sensors, "compassPercent1").text === "100 %" }, 3000)
            mouseClick(sensors.cancelButton)
            tryVerify(function() { return !area.visible }, 3000, "no progress once cancelled")
            tryCompare(sensors.messageBox, "opened", true)
            sensors.messageBox.accept()
            cache.updateValueInDatabase("COMPASS_USE", 0)
            cache.updateValueInDatabase("COMPASS_USE2", 0)
        }

        function test_mission_altitude_page() {
            var page = show("qrc:/missionAltitude.qml")
            var before = page.storedText.text
            page.altitudeField.text = "0"
            mouseClick(page.storeButton)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "Please enter a mission altitude from 1 to 10000.")
            page.messageBox.accept()
            compare(page.storedText.text, before, "nothing stored")
            page.altitudeField.text = "55"
            page.altitudeField.forceActiveFocus()
            keyClick(Qt.Key_Return)
            tryCompare(page.messageBox, "opened", true)
            compare(page.messageBox.message, "Mission altitude stored.")
            page.messageBox.accept()
            compare(page.storedText.text, "Stored Mission Altitude: 55 m")
        }

        // ---------------------------------------------------------------- sensors

        function test_accelerometer_calibration_through_the_page() {
            var sensors = show("qrc:/sensors.qml")
            compare(findChild(sensors, "accelState").text, "Accelerometer calibration required")
            mouseClick(sensors.accelButton)
            tryVerify(function() { return fakeVehicle.commandCount(cmdPreflightCalibration) === 1 }, 3000)
            compare(fakeVehicle.lastCommand(cmdPreflightCalibration).param5, 1)
            verify(!sensors.accelButton.enabled && !sensors.levelButton.enabled, "one calibration at a time")
            verify(!sensors.nextButton.enabled, "nothing to confirm before the vehicle asks")

            fakeVehicle.sendStatusText(6, "Place vehicle level and press any key.")
            tryCompare(findChild(sensors, "orientationArea"), "visible", true)
            verify(findChild(sensors, "sideDown").inProgress)
            verify(sensors.nextButton.enabled)
            verify(sensors.statusLog.text.indexOf("Place vehicle level and press Next key.") >= 0)
            mouseClick(sensors.nextButton)
            fakeVehicle.sendStatusText(6, "Place vehicle on its LEFT side and press any key.")
            tryVerify(function() { return findChild(sensors, "sideLeft").inProgress })
            verify(findChild(sensors, "sideDown").done)

            fakeVehicle.sendStatusText(6, "Calibration successful")
            tryCompare(sensors.rebootQuestion, "opened", true)
            verify(sensors.rebootQuestion.message.indexOf("Accelerometer calibration completed.") === 0)
            verify(sensors.statusLog.text.indexOf("Accels calibrated requires reboot.") >= 0)
            verify(sensors.accelButton.enabled)
            verify(!sensors.cancelButton.enabled)
            sensors.rebootQuestion.reject()
            compare(fakeVehicle.commandCount(cmdReboot), 0, "no reboot without a yes")
        }

        function test_failed_accelerometer_calibration_says_so() {
            var sensors = show("qrc:/sensors.qml")
            mouseClick(sensors.accelButton)
            fakeVehicle.sendStatusText(6, "Calibration FAILED")
            tryCompare(sensors.messageBox, "opened", true)
            compare(sensors.messageBox.message, "Accelerometer calibration failed.")
            verify(sensors.statusLog.text.indexOf("Calibration failed") >= 0)
            verify(sensors.accelButton.enabled)
            sensors.messageBox.accept()
        }

        function test_level_horizon_needs_the_accelerometer() {
            var sensors = show("qrc:/sensors.qml")
            var before = fakeVehicle.commandCount(cmdPreflightCalibration)
            mouseClick(sensors.levelButton)
            tryCompare(sensors.messageBox, "opened", true)
            compare(sensors.messageBox.message, "Accelerometer must be calibrated prior to Level Horizon.")
            sensors.messageBox.accept()
            compare(fakeVehicle.commandCount(cmdPreflightCalibration), before)
        }

        function test_pressure_calibration_and_cancel() {
            var sensors = show("qrc:/sensors.qml")
            mouseClick(sensors.pressureButton)
            tryVerify(function() { return fakeVehicle.commandCount(cmdPreflightCalibration) === 1 }, 3000)
            compare(fakeVehicle.lastCommand(cmdPreflightCalibration).param3, 1)
            verify(sensors.cancelButton.enabled)
            fakeVehicle.sendStatusText(6, "Barometer calibration complete")
            tryCompare(sensors.messageBox, "opened", true)
            compare(sensors.messageBox.message, "Pressure calibration completed.")
            sensors.messageBox.accept()
            verify(sensors.pressureButton.enabled, "the page is free again")

            // A cancel gives the buttons back at once and stops the vehicle's calibration.
            mouseClick(sensors.accelButton)
            tryVerify(function() { return fakeVehicle.commandCount(cmdPreflightCalibration) === 2 }, 3000)
            mouseClick(sensors.cancelButton)
            tryVerify(function() { return fakeVehicle.commandCount(cmdPreflightCalibration) === 3 }, 3000)
            compare(fakeVehicle.lastCommand(cmdPreflightCalibration).param5, 0)
            verify(sensors.accelButton.enabled)
        }
    }
}
