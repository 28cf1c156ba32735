import QtQuick 2.15
import QtTest 1.15
import QtPositioning 5.15
import SerialPortLib 1.0
import UIUpdaterLib 1.0
import VehicleTypeManagerLib 1.0
import SettingsHandlerLib 1.0
import HandleMavlinkResponseLib 1.0
import FlightflyplanningLib 1.0
import CameraGimbleControllerLib 1.0
import "qrc:/"

// The fly view against the real link and telemetry store, fed by the fake vehicle over TCP.
Item {
    id: scene
    width: 1280
    height: 800

    // ArduPilot copter custom modes and base modes (custom mode enabled, stabilize, manual input).
    readonly property int modeStabilize: 0
    readonly property int modeGuided: 4
    readonly property int modeLoiter: 5
    readonly property int modeLand: 9
    readonly property int disarmedBase: 81
    readonly property int armedBase: 209

    Component {
        id: flyViewComponent
        NewFlyView {
            anchors.fill: parent
            mapPluginName: "itemsoverlay"
            mapPluginParameters: ({})
        }
    }

    TestCase {
        id: testCase
        name: "FlyView"
        when: windowShown

        property var view: null
        // A test chose other display units; cleanup() puts the metric defaults back.
        property bool unitsChosen: false

        function vehicleState(baseMode, customMode) {
            fakeVehicle.setHeartbeat(baseMode, customMode)
            fakeVehicle.sendHeartbeat()
            tryVerify(function() { return UIUpdater.getBaseModeValue() === baseMode
                                          && UIUpdater.getCustomModeValue() === customMode }, 3000)
        }

        function initTestCase() {
            fakeVehicle.announceCopter()
            var port = fakeVehicle.listenTcp()
            verify(port > 0, "the fake vehicle listens")
            fakeVehicle.setHeartbeat(disarmedBase, modeLoiter)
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
            MySerialPort.closeSerialPort(0)
            fakeVehicle.stop()
        }

        function init() {
            vehicleState(disarmedBase, modeLoiter)
            // On the ground, at rest.
            fakeVehicle.sendGlobalPosition(47.397742, 8.545594, 0.0, 0)
            tryVerify(function() { return UIUpdater.getRelativeAltitudeValue() === 0 }, 3000)
            HandleMavlinkResponse.clearErrorMessage()
            fakeVehicle.clearFrames()
            spoken.clear()
            view = createTemporaryObject(flyViewComponent, scene)
            verify(view !== null)
            tryCompare(view, "flightMode", "LOITER")
        }

        function cleanup() {
            if (unitsChosen) {
                SettingsHandler.createDefaultGeneralSettingsData()
                SettingsHandler.readGeneralSettingsData()
                unitsChosen = false
            }
        }

        // Commands reach the vehicle in the order they leave: once this marker (a mission pause)
        // has arrived, anything sent before it has arrived too.
        function commandBarrier() {
            var before = fakeVehicle.commandCount(193)
            Flightflyplanning.setMissionToPauseState()
            tryVerify(function() { return fakeVehicle.commandCount(193) === before + 1 }, 3000, "the barrier arrives")
        }

        function clickYes(dialog) {
            tryCompare(dialog, "opened", true)
            var yes = findChild(dialog.contentItem, "yesButton")
            verify(yes !== null)
            mouseClick(yes)
            tryCompare(dialog, "visible", false)
        }

        function test_instruments_show_the_telemetry() {
            fakeVehicle.sendAttitude(12.5, -4.0, 90.0)
            fakeVehicle.sendVfrHud(7.5, 6.25, 512.0, -1.5, 90)
            fakeVehicle.sendGlobalPosition(47.397742, 8.545594, 23.4, 90)
            fakeVehicle.sendGps(47.397742, 8.545594, 512.0, 14, 0.7)
            fakeVehicle.sendSysStatus(12.34, 76)
            fakeVehicle.sendRcChannels(80)
            var panel = view.instruments
            tryCompare(panel, "batteryVoltageText", "12.34 V")
            tryCompare(panel, "batteryRemainingText", "76%")
            tryCompare(panel, "altitudeText", "23.4 m")
            tryCompare(panel, "groundSpeedText", "6.3 m/s")
            tryCompare(panel, "airSpeedText", "7.5 m/s")
            tryCompare(panel, "climbText", "-1.5 m/s")
            tryCompare(panel, "gpsText", "14 / 0.7")
            tryCompare(panel, "gpsFixText", "3D")
            tryCompare(panel, "headingText", "90°")
            tryCompare(panel, "rssiText", "80%")
            tryCompare(panel, "flightModeText", "LOITER")
            tryCompare(panel, "armedStateText", "DISARMED")
            fuzzyCompare(panel.roll, 12.5, 0.01)
            fuzzyCompare(panel.pitch, -4.0, 0.01)
            // The map follows the vehicle and turns its marker to the heading.
            tryCompare(view, "vehicleValid", true)
            var marker = findChild(view.flyMap.map, "vehicleMarker")
            verify(marker !== null)
            verify(marker.visible)
            fuzzyCompare(marker.coordinate.latitude, 47.397742, 1e-6)
            fuzzyCompare(marker.coordinate.longitude, 8.545594, 1e-6)
            fuzzyCompare(view.flyMap.map.center.latitude, 47.397742, 1e-6)
            var arrow = findChild(view.flyMap.map, "vehicleArrow")
            compare(arrow.rotation, 90)
            // The turned arrow still sits on the vehicle's place on the map (the map lays its items
            // out when it polishes, so this settles a frame later).
            var map = view.flyMap.map
            tryVerify(function() {
                var centre = arrow.mapToItem(map, arrow.width / 2, arrow.height / 2)
                var place = map.fromCoordinate(QtPositioning.coordinate(47.397742, 8.545594), false)
                return Math.abs(centre.x - place.x) < 1 && Math.abs(centre.y - place.y) < 1
            }, 3000, "the arrow's centre is the vehicle's place")
        }

        function test_rc_channels_reach_the_gimbal_readout() {
            // Tilt on RC 6, pan on RC 7; the vehicle reports 1500 on channels 1 to 8.
            CameraGimbleController.holdRcInputParameters(6, 0, 7)
            fakeVehicle.sendRcChannels(80)
            tryCompare(view, "rcChannelCount", 8, 3000)
            // The gimbal mirror starts with the second report.
            fakeVehicle.sendRcChannels(80)
            tryCompare(view, "gimbalPitchPwm", 1500, 3000)
            compare(view.gimbalYawPwm, 1500)
            // Roll has no RC input: no value.
            compare(view.gimbalRollPwm, 0)
        }

        function test_gps_fix_data() {
            return [
                { tag: "no GPS", fixType: 0, text: "None" },
                { tag: "no fix", fixType: 1, text: "None" },
                { tag: "2D", fixType: 2, text: "2D" },
                { tag: "DGPS", fixType: 4, text: "DGPS" },
                { tag: "RTK float", fixType: 5, text: "RTK float" },
                { tag: "RTK fixed", fixType: 6, text: "RTK fixed" },
                { tag: "unknown value", fixType: 42, text: "NA" }
            ]
        }
        function test_gps_fix(data) {
            // A 3D fix first, so every row sees the panel change.
            fakeVehicle.sendGpsWithFix(47.397742, 8.545594, 512.0, 14, 0.7, 3)
            tryCompare(view.instruments, "gpsFixText", "3D")
            fakeVehicle.sendGpsWithFix(47.397742, 8.545594, 512.0, 9, 1.1, data.fixType)
            tryCompare(view, "gpsFixType", data.fixType)
            compare(view.instruments.gpsFixText, data.text)
            tryCompare(findChild(view.instruments, "gpsFixValue"), "text", data.text)
            compare(view.instruments.gpsText, "9 / 1.1")
        }

        function test_instruments_in_chosen_units() {
            fakeVehicle.sendVfrHud(7.5, 6.25, 512.0, -1.5, 90)
            fakeVehicle.sendGlobalPosition(47.397742, 8.545594, 23.4, 90)
            var panel = view.instruments
            tryCompare(panel, "altitudeText", "23.4 m")
            tryCompare(panel, "groundSpeedText", "6.3 m/s")
            // The operator picks feet and knots on the general settings page.
            unitsChosen = true
            SettingsHandler.createDefaultGeneralSettingsData()
            SettingsHandler.saveGeneralSettingsData("Feets", "Square Meters", "Knots", "Celsius",
                                                    SettingsHandler.getHashPassword(), "Pilot", "P-1",
                                                    "pilot@example.com")
            SettingsHandler.readGeneralSettingsData()
            // 23.4 m x 3.281; 6.25, 7.5 and -1.5 m/s x 1.94384.
            tryCompare(panel, "altitudeText", "76.8 fts")
            compare(panel.groundSpeedText, "12.1 kn")
            compare(panel.airSpeedText, "14.6 kn")
            compare(panel.climbText, "-2.9 kn")
            compare(findChild(panel, "altitudeValue").text, "76.8 fts")
            compare(findChild(panel, "climbValue").text, "-2.9 kn")
            // The airborne rule still works in metres: 23.4 m up, armed, is in the air.
            vehicleState(armedBase, modeLoiter)
            tryCompare(view, "airborne", true)
            fakeVehicle.sendGlobalPosition(47.397742, 8.545594, 0.5, 90)
            tryCompare(panel, "altitudeText", "1.6 fts")
            compare(view.airborne, false, "0.5 m is on the ground although it reads 1.6")
        }

        function test_map_centres_on_a_known_position() {
            // The vehicle's position is known before the view opens.
            fakeVehicle.sendGps(47.4012, 8.5511, 500.0, 12, 0.8)
            tryVerify(function() { return Math.abs(UIUpdater.getGPSLatitudeValue() - 47.4012) < 1e-9 }, 3000)
            var opened = createTemporaryObject(flyViewComponent, scene)
            tryCompare(opened, "vehicleValid", true)
            tryVerify(function() { return opened.flyMap.map !== null }, 3000)
            fuzzyCompare(opened.flyMap.map.center.latitude, 47.4012, 1e-6)
            fuzzyCompare(opened.flyMap.map.center.longitude, 8.5511, 1e-6)
        }

                function test_unknown_battery_remaining() {
            fakeVehicle.sendSysStatus(11.1, -1)
            tryCompare(view.instruments, "batteryVoltageText", "11.10 V")
            compare(view.instruments.batteryRemainingText, "NA")
        }

        function test_actions_follow_link_and_arming_data() {
            return [
                { tag: "disarmed", base: disarmedBase, arm: true, disarm: false, takeOff: true, land: false,
                  rtl: false, pause: false, mode: true },
                { tag: "armed", base: armedBase, arm: false, disarm: true, takeOff: true, land: true,
                  rtl: true, pause: true, mode: true }
            ]
        }
        function test_actions_follow_link_and_arming(data) {
            vehicleState(data.base, modeLoiter)
            tryCompare(view, "armed", data.base === armedBase)
            compare(view.linkOpen, true)
            compare(findChild(view, "armButton").enabled, data.arm)
            compare(findChild(view, "disarmButton").enabled, data.disarm)
            compare(findChild(view, "takeOffButton").enabled, data.takeOff)
            compare(findChild(view, "landButton").enabled, data.land)
            compare(findChild(view, "rtlButton").enabled, data.rtl)
            compare(findChild(view, "pauseButton").enabled, data.pause)
            compare(findChild(view, "continueButton").enabled, false)
            compare(findChild(view, "modeBox").enabled, data.mode)
        }

        function test_airborne_vehicle_offers_no_take_off() {
            vehicleState(armedBase, modeLoiter)
            fakeVehicle.sendGlobalPosition(47.39, 8.54, 15.0, 0)
            tryCompare(view, "airborne", true)
            compare(findChild(view, "takeOffButton").enabled, false)
            fakeVehicle.sendGlobalPosition(47.39, 8.54, 0.2, 0)
            tryCompare(view, "airborne", false)
            compare(findChild(view, "takeOffButton").enabled, true)
        }

        function test_closed_link_offers_no_action() {
            // A loss of heartbeats clears the open flag although the socket stays.
            MySerialPort.closeSerialPort(0)
            tryCompare(view, "linkOpen", false)
            verify(findChild(view, "linkBanner").visible)
            var names = ["armButton", "disarmButton", "takeOffButton", "landButton", "rtlButton",
                         "pauseButton", "continueButton", "modeBox"]
            for (var i = 0; i < names.length; ++i)
                compare(findChild(view, names[i]).enabled, false, names[i])
            // Opening again brings the actions back.
            MySerialPort.openSerialPort()
            tryCompare(view, "linkOpen", true)
            tryVerify(function() { return fakeVehicle.hasTcpClient() }, 5000)
            tryCompare(findChild(view, "armButton"), "enabled", true)
            verify(!findChild(view, "linkBanner").visible)
        }

        function test_arming_asks_first() {
            mouseClick(findChild(view, "armButton"))
            tryCompare(view.armDialog, "opened", true)
            commandBarrier()
            compare(fakeVehicle.commandCount(400), 0, "nothing is sent before the answer")
            mouseClick(findChild(view.armDialog.contentItem, "noButton"))
            tryCompare(view.armDialog, "visible", false)
            commandBarrier()
            compare(fakeVehicle.commandCount(400), 0, "no means no")

            mouseClick(findChild(view, "armButton"))
            clickYes(view.armDialog)
            tryVerify(function() { return fakeVehicle.commandCount(400) === 1 }, 3000)
        }

        // Disarming in flight drops the vehicle: the question comes first, and says so.
        function test_disarming_asks_first() {
            vehicleState(armedBase, modeLoiter)
            fakeVehicle.sendGlobalPosition(47.39, 8.54, 15.0, 0)
            tryCompare(view, "airborne", true)
            mouseClick(findChild(view, "disarmButton"))
            tryCompare(view.disarmDialog, "opened", true)
            verify(view.disarmDialog.message.indexOf("flying") >= 0, view.disarmDialog.message)
            commandBarrier()
            compare(fakeVehicle.commandCount(400), 0, "nothing is sent before the answer")
            clickYes(view.disarmDialog)
            tryVerify(function() { return fakeVehicle.commandCount(400) === 1 }, 3000)
            compare(fakeVehicle.lastCommand(400).param1, 0)
            tryCompare(view, "feedbackText", "Arm/Disarm succesful")
        }

        function test_arm_confirmation_sends_arm_command() {
            view.requestArm()
            clickYes(view.armDialog)
            tryVerify(function() { return fakeVehicle.commandCount(400) === 1 }, 3000)
            compare(fakeVehicle.lastCommand(400).param1, 1)
            // The vehicle acknowledges; the view reports the result.
            tryVerify(function() { return view.feedbackText === HandleMavlinkResponse.getArmingResult() }, 3000)
            compare(view.feedbackText, "Arm/Disarm succesful")
        }

        function test_take_off_asks_with_altitude() {
            vehicleState(armedBase, modeLoiter)
            tryCompare(view, "armed", true)
            mouseClick(findChild(view, "takeOffButton"))
            tryCompare(view.takeOffDialog, "opened", true)
            compare(fakeVehicle.commandCount(22), 0)
            view.takeOffAltitudeBox.value = 25
            clickYes(view.takeOffDialog)
            tryVerify(function() { return fakeVehicle.commandCount(22) === 1 }, 3000)
            compare(fakeVehicle.lastCommand(22).param7, 25)
            compare(fakeVehicle.lastSetMode().customMode, modeGuided)
            compare(fakeVehicle.commandCount(400), 0, "an armed vehicle is not armed again")
        }

        function test_take_off_of_disarmed_vehicle_arms_first() {
            view.takeOffDelaySeconds = 0
            view.requestTakeOff()
            view.takeOffAltitudeBox.value = 12
            clickYes(view.takeOffDialog)
            tryVerify(function() { return fakeVehicle.commandCount(400) === 1 }, 3000)
            compare(fakeVehicle.lastCommand(400).param1, 1)
            tryVerify(function() { return fakeVehicle.commandCount(22) === 1 }, 3000)
            compare(fakeVehicle.lastCommand(22).param7, 12)
        }

        function test_declined_take_off_sends_nothing() {
            view.requestTakeOff()
            tryCompare(view.takeOffDialog, "opened", true)
            keyClick(Qt.Key_Escape)
            tryCompare(view.takeOffDialog, "visible", false)
            commandBarrier()
            compare(fakeVehicle.commandCount(22), 0)
            compare(fakeVehicle.setModeCount(), 0)
        }

        function test_flight_actions_data() {
            return [
                { tag: "land", button: "landButton", command: 21, param1: 0, mode: modeLand },
                { tag: "rtl", button: "rtlButton", command: 20, param1: 0, mode: -1 },
                { tag: "pause", button: "pauseButton", command: 193, param1: 0, mode: -1 }
            ]
        }
        function test_flight_actions(data) {
            vehicleState(armedBase, modeLoiter)
            tryCompare(findChild(view, data.button), "enabled", true)
            mouseClick(findChild(view, data.button))
            tryVerify(function() { return fakeVehicle.commandCount(data.command) === 1 }, 3000)
            compare(fakeVehicle.lastCommand(data.command).param1, data.param1)
            if (data.mode >= 0)
                compare(fakeVehicle.lastSetMode().customMode, data.mode)
        }

        function test_continue_follows_pause() {
            vehicleState(armedBase, modeLoiter)
            var pause = findChild(view, "pauseButton")
            var resume = findChild(view, "continueButton")
            tryCompare(pause, "enabled", true)
            compare(resume.enabled, false)
            mouseClick(pause)
            tryCompare(resume, "enabled", true)
            compare(pause.enabled, false)
            mouseClick(resume)
            tryVerify(function() { return fakeVehicle.commandCount(193) === 2 }, 3000)
            compare(fakeVehicle.lastCommand(193).param1, 1)
            compare(pause.enabled, true)
            compare(resume.enabled, false)
        }

        function test_mode_menu_changes_mode() {
            var box = findChild(view, "modeBox")
            tryCompare(box, "currentIndex", modeLoiter)
            // The copter table without the reserved number and the autopilot's own ADS-B mode.
            compare(box.count, 23)
            compare(view.modeList.indexOf("RESERVED 12"), -1)
            compare(view.modeList.indexOf("AVOID ADSB"), -1)
            compare(box.displayText, "LOITER")
            // The menu index is the copter's custom mode.
            view.selectMode(modeStabilize)
            tryVerify(function() { return fakeVehicle.setModeCount() === 1 }, 3000)
            compare(fakeVehicle.lastSetMode().customMode, modeStabilize)
            compare(fakeVehicle.lastSetMode().baseMode, 81)
        }

        function test_mode_change_is_announced() {
            vehicleState(disarmedBase, modeStabilize)
            tryCompare(view, "flightMode", "STABILIZE")
            tryVerify(function() { return spoken.texts().indexOf("STABILIZEflight mode") >= 0 }, 3000)
            compare(findChild(view, "modeBox").currentIndex, modeStabilize)
        }

        function test_home_marker() {
            fakeVehicle.sendHomePosition(47.3970, 8.5450, 488.0)
            tryCompare(view, "homeValid", true)
            var home = findChild(view.flyMap.map, "homeMarker")
            verify(home.visible)
            fuzzyCompare(home.coordinate.latitude, 47.3970, 1e-6)
            fuzzyCompare(home.coordinate.longitude, 8.5450, 1e-6)
        }

        function test_spraying_markers_while_spraying() {
            fakeVehicle.sendGps(47.3980, 8.5460, 500, 12, 0.8)
            tryCompare(view, "vehicleValid", true)
            fakeVehicle.sendServoOutput(1500)
            tryCompare(view.flyMap.sprayMarkers, "count", 1)
            // Same place again: no second marker.
            fakeVehicle.sendServoOutput(1500)
            // Not spraying: no marker, wherever the vehicle is.
            fakeVehicle.sendGps(47.3990, 8.5470, 500, 12, 0.8)
            fakeVehicle.sendServoOutput(1000)
            // A status text after them: once it is listed, both have been handled.
            fakeVehicle.sendStatusText(6, "spray barrier")
            tryVerify(function() { return view.messages.length > 0 && view.messages[0].indexOf("spray barrier_") === 0 }, 3000)
            compare(view.flyMap.sprayMarkers.count, 1)
            fakeVehicle.sendServoOutput(1800)
            tryCompare(view.flyMap.sprayMarkers, "count", 2)
            fuzzyCompare(view.flyMap.sprayMarkers.get(1).latitude, 47.3990, 1e-6)
        }

        function test_spraying_markers_are_bounded() {
            view.flyMap.maxMarkers = 3
            for (var i = 0; i < 5; ++i)
                view.flyMap.addSprayMarker(47.0 + i * 0.001, 8.0)
            compare(view.flyMap.sprayMarkers.count, 3)
            fuzzyCompare(view.flyMap.sprayMarkers.get(0).latitude, 47.002, 1e-9)
        }

        function test_camera_markers_data() {
            return [
                { tag: "waypoints", planType: 0, markers: 0 },
                { tag: "survey", planType: 1, markers: 1 },
                { tag: "corridor", planType: 5, markers: 1 },
                { tag: "circular", planType: 6, markers: 1 }
            ]
        }
        function test_camera_markers(data) {
            SettingsHandler.setMissionPlanType(data.planType)
            fakeVehicle.sendCameraFeedback(47.3991, 8.5471)
            // A status text after the shot: once it is listed, the shot has been handled too.
            fakeVehicle.sendStatusText(6, "camera check " + data.tag)
            tryVerify(function() { return view.messages.length > 0
                                          && view.messages[0].indexOf("camera check " + data.tag + "_") === 0 }, 3000)
            compare(view.flyMap.cameraMarkers.count, data.markers)
            if (data.markers > 0)
                fuzzyCompare(view.flyMap.cameraMarkers.get(0).longitude, 8.5471, 1e-6)
            SettingsHandler.setMissionPlanType(0)
        }

        function test_status_texts_are_listed_and_spoken() {
            fakeVehicle.sendStatusText(4, "PreArm: Battery below minimum arming voltage")
            tryVerify(function() { return view.messages.length > 0
                                          && view.messages[0].indexOf("PreArm: Battery below minimum arming voltage_") === 0 }, 3000)
            var list = findChild(view, "messageListView")
            tryVerify(function() { return list.count === view.messages.length })
            tryVerify(function() { return spoken.texts().indexOf("PreArm: Battery below minimum arming voltage") >= 0 }, 3000)
            fakeVehicle.sendStatusText(6, "EKF3 IMU0 is using GPS")
            tryVerify(function() { return view.messages[0].indexOf("EKF3 IMU0 is using GPS_") === 0 }, 3000)
            compare(view.messages[1].indexOf("PreArm"), 0, "newest first")
            mouseClick(findChild(view, "clearMessagesButton"))
            compare(view.messages.length, 0)
        }

        function test_map_plugin_parameters() {
            compare(view.flyMap.plugin.name, "itemsoverlay")
            compare(view.parseParameters('{"osm.mapping.providersrepository.disabled": "true"}')
                    ["osm.mapping.providersrepository.disabled"], "true")
            ignoreWarning("NewFlyView: map plugin parameters are not a JSON object; none used")
            compare(Object.keys(view.parseParameters("not json")).length, 0)
            ignoreWarning("NewFlyView: map plugin parameters are not a JSON object; none used")
            compare(Object.keys(view.parseParameters("[1, 2]")).length, 0)
            var configured = createTemporaryObject(flyViewComponent, scene, {
                mapPluginParameters: { "osm.mapping.providersrepository.disabled": true,
                                       "osm.mapping.custom.host": "http://127.0.0.1:9/" } })
            var params = configured.flyMap.plugin.parameters
            compare(params.length, 2)
            var values = {}
            for (var i = 0; i < params.length; ++i)
                values[params[i].name] = params[i].value
            compare(values["osm.mapping.providersrepository.disabled"], "true")
            compare(values["osm.mapping.custom.host"], "http://127.0.0.1:9/")
        }
    }
}
