import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtPositioning 5.15
import Qt.labs.settings 1.0
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import SerialPortLib 1.0
import UIUpdaterLib 1.0
import FlightflyplanningLib 1.0
import HandleMavlinkResponseLib 1.0
import VehicleTypeManagerLib 1.0
import SettingsHandlerLib 1.0
import AudioModuleLib 1.0
import CamTriggerLocationLib 1.0
import SelectPlanBackendLib 1.0
import CameraGimbalSettingsLib 1.0

// Fly view: the map with the vehicle, the instrument panel, the vehicle's messages and the flight
// actions. The telemetry store has no change signals, so the page reads it on a timer of its own;
// that keeps the page's work at a fixed rate whatever rate the vehicle streams at.
Item {
    id: root
    objectName: "newFlyView"

    // Navigation request to the window (empty: home).
    signal pageRequested(string page)

    // ---- Configuration ----
    property int telemetryIntervalMs: 100
    property int slowIntervalMs: 1000
    property string mapPluginName: mapSettings.mapPlugin
    property var mapPluginParameters: parseParameters(mapSettings.mapPluginParameters)
    property int takeOffDelaySeconds: 3
    // Spraying markers closer than this to the previous one are not added.
    property real sprayMarkerSpacing: 1.0

    // ---- Vehicle state as shown ----
    property bool linkOpen: false
    property bool armed: false
    property string armedText: ""
    property string flightMode: ""
    property int modeIndex: -1
    property var modeList: []
    property real roll: 0
    property real pitch: 0
    property real heading: 0
    property real altitude: 0
    property real groundSpeed: 0
    property real airSpeed: 0
    property real climb: 0
    property real batteryVoltage: 0
    property int batteryRemaining: -1
    property int satellites: 0
    property real hdop: 0
    property int gpsFixType: 0
    property int rssi: -1
    // RC input as last reported, and the gimbal PWM the station would override with (0 while the
    // vehicle reports no RC channel or an axis has no RC input).
    property int rcChannelCount: 0
    property int gimbalRollPwm: 0
    property int gimbalPitchPwm: 0
    property int gimbalYawPwm: 0
    property bool vehicleValid: false
    property real latitude: 0
    property real longitude: 0
    property bool homeValid: false
    property real homeLatitude: 0
    property real homeLongitude: 0
    property var messages: []
    property string feedbackText: ""
    // The operator's display units (short labels and the speed unit's index).
    property string distanceUnitLabel: "m"
    property string speedUnitLabel: "m/s"
    property int speedUnitIndex: 0

    // The vehicle was armed while this page watched it (flight in progress).
    property bool vehicleArmStatus: false
    // A pause was sent and not yet followed by a continue.
    property bool missionPaused: false
    // Armed and off the ground: a take-off makes no sense then.
    readonly property bool airborne: armed && altitude > 1.0

    // ---- Which actions are offered ----
    readonly property bool canArm: linkOpen && !armed
    readonly property bool canDisarm: linkOpen && armed
    readonly property bool canTakeOff: linkOpen && !airborne
    readonly property bool canLand: linkOpen && armed
    readonly property bool canReturnToLaunch: linkOpen && armed
    readonly property bool canPause: linkOpen && armed && !missionPaused
    readonly property bool canContinue: linkOpen && armed && missionPaused
    readonly property bool canChangeMode: linkOpen && modeList.length > 0

    readonly property alias flyMap: flyMap
    readonly property alias instruments: instruments
    readonly property alias armDialog: armDialog
    readonly property alias takeOffDialog: takeOffDialog
    readonly property alias takeOffAltitudeBox: takeOffAltitudeBox
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    function text(id) {
        return LocalStrings.getLocalTextValue(id)
    }

    function parseParameters(jsonText) {
        if (!jsonText)
            return ({})
        try {
            var parsed = JSON.parse(jsonText)
            if (parsed !== null && typeof parsed === "object" && !Array.isArray(parsed))
                return parsed
        } catch (e) {
        }
        console.warn("NewFlyView: map plugin parameters are not a JSON object; none used")
        return ({})
    }

    // ---- Reading the backends ----
    // New RC channel values are in every store when the link says so.
    function refreshRcChannels() {
        rcChannelCount = UIUpdater.getRCChannelCounts()
        gimbalRollPwm = CameraGimbalSettings.getCameraGimbalRollPWM()
        gimbalPitchPwm = CameraGimbalSettings.getCameraGimbalPitchPWM()
        gimbalYawPwm = CameraGimbalSettings.getCameraGimbalYawPWM()
    }

    function refreshTelemetry() {
        linkOpen = MySerialPort.isSerialPortOpen()
        armed = UIUpdater.getArmedStatus()
        // Also a vehicle that was armed before the page was first shown is a flight in progress.
        if (armed)
            vehicleArmStatus = true
        armedText = UIUpdater.getFlightArmedDisArmedStatus()
        flightMode = UIUpdater.getCustomeMode()
        roll = UIUpdater.getRollAngleValue()
        pitch = UIUpdater.getPitchAngleValue()
        heading = UIUpdater.getYawAngleValue()
        altitude = UIUpdater.getRelativeAltitudeValue() / 1000.0
        groundSpeed = UIUpdater.getVFRGroundSpeedValue()
        airSpeed = UIUpdater.getVFRAirSpeedValue()
        climb = UIUpdater.getVFRClimbValue()
        var voltage = UIUpdater.getSystemBatteryVoltage()
        var remaining = UIUpdater.getSystemBatteryRemaining()
        if (voltage <= 0) {
            // No SYS_STATUS voltage: take the battery report instead.
            voltage = UIUpdater.getBatteryVoltageValue()
            remaining = voltage > 0 ? UIUpdater.getBatteryPercentageValue() : -1
        }
        batteryVoltage = voltage
        batteryRemaining = remaining
        satellites = UIUpdater.getGPSSatelliteVisibleValue()
        hdop = UIUpdater.getGPS_HDOPValue()
        gpsFixType = UIUpdater.getGPSFixType()
        var lat = UIUpdater.getGPSLatitudeValue()
        var lon = UIUpdater.getGPSLongitudeValue()
        latitude = lat
        longitude = lon
        vehicleValid = (lat !== 0 || lon !== 0) && Math.abs(lat) <= 90 && Math.abs(lon) <= 180
    }

    function refreshSlow() {
        var homeLat = SettingsHandler.getHomeLatitude()
        var homeLon = SettingsHandler.getHomeLongitude()
        homeLatitude = homeLat
        homeLongitude = homeLon
        homeValid = (homeLat !== 0 || homeLon !== 0) && Math.abs(homeLat) <= 90 && Math.abs(homeLon) <= 180
        if (modeList.length === 0)
            refreshModeList()
        refreshUnits()
    }

    // Resolving the stored unit names also refreshes the labels.
    function refreshUnits() {
        SettingsHandler.getDistanceUnit()
        distanceUnitLabel = SettingsHandler.getUnitDistance()
        speedUnitIndex = SettingsHandler.getSpeedUnit()
        speedUnitLabel = SettingsHandler.getUnitSpeed()
    }

    function refreshModeList() {
        modeList = UIUpdater.getCustomeModeList()
        modeIndex = flightMode.length > 0 ? modeList.indexOf(flightMode) : -1
    }

    function refreshMessages() {
        messages = HandleMavlinkResponse.errorMessages()
    }

    function refreshAll() {
        refreshTelemetry()
        refreshSlow()
        refreshMessages()
    }

    function showFeedback(message) {
        feedbackText = message
        feedbackTimer.restart()
    }

    function logState() {
        console.info("NewFlyView: mode " + (flightMode.length > 0 ? flightMode : "-")
                     + ", " + (armedText.length > 0 ? armedText : "-")
                     + ", battery " + batteryVoltage.toFixed(2) + " V " + batteryRemaining + " %"
                     + ", position " + (vehicleValid ? latitude.toFixed(6) + " " + longitude.toFixed(6) : "-"))
    }

    onFlightModeChanged: {
        if (flightMode.length > 0) {
            if (modeList.length === 0)
                modeList = UIUpdater.getCustomeModeList()
            // Also announces the mode shown in the menu.
            modeIndex = Flightflyplanning.changeFlightModePopupIndex(flightMode)
        } else {
            modeIndex = -1
        }
        Qt.callLater(logState)
    }
    // Logged once the refresh that brought the change has finished, so the line is consistent.
    onArmedTextChanged: Qt.callLater(logState)
    onVehicleValidChanged: Qt.callLater(logState)

    // ---- Actions ----
    function requestArm() {
        if (canArm)
            armDialog.ask(text("arm"), text("armedWarning"))
    }
    function arm() {
        Flightflyplanning.setFlightArmed()
    }
    function disarm() {
        if (canDisarm)
            Flightflyplanning.setFlightDisarmed()
    }
    function requestTakeOff() {
        if (!canTakeOff)
            return
        var stored = SettingsHandler.getTakeOffAltitude()
        takeOffAltitudeBox.value = stored >= takeOffAltitudeBox.from && stored <= takeOffAltitudeBox.to
                ? Math.round(stored) : 10
        takeOffDialog.ask(text("takeoff"), text("takeoffWarning"))
    }
    // Take-off needs the guided mode; an unarmed vehicle is armed first and takes off after a delay.
    function takeOff(altitude) {
        Flightflyplanning.setGuidedFlightMode()
        if (armed)
            Flightflyplanning.sendTakeOff(altitude)
        else
            Flightflyplanning.setArmDelayTakeOff(takeOffDelaySeconds, altitude)
    }
    function land() {
        if (canLand)
            Flightflyplanning.flightLand()
    }
    function returnToLaunch() {
        if (canReturnToLaunch)
            Flightflyplanning.setMissionReturnToLaunch()
    }
    function pauseMission() {
        if (!canPause)
            return
        Flightflyplanning.setMissionToPauseState()
        missionPaused = true
    }
    function continueMission() {
        if (!canContinue)
            return
        Flightflyplanning.setMissionToContinueState()
        missionPaused = false
    }
    function selectMode(index) {
        if (canChangeMode && index >= 0 && index < modeList.length)
            Flightflyplanning.changeFlightMode(index)
    }

    function addSprayMarkerAtVehicle() {
        var lat = UIUpdater.getGPSLatitudeValue()
        var lon = UIUpdater.getGPSLongitudeValue()
        if ((lat === 0 && lon === 0) || Math.abs(lat) > 90 || Math.abs(lon) > 180)
            return
        var markers = flyMap.sprayMarkers
        if (markers.count > 0) {
            var last = markers.get(markers.count - 1)
            var here = QtPositioning.coordinate(lat, lon)
            if (here.distanceTo(QtPositioning.coordinate(last.latitude, last.longitude)) < sprayMarkerSpacing)
                return
        }
        flyMap.addSprayMarker(lat, lon)
    }

    // The flight ended while this page watched it.
    function endFlight() {
        vehicleArmStatus = false
        missionPaused = false
        var planFolder = SelectPlanBackend.getPlanName()
        if (planFolder.length > 0 && typeof CamTriggerLocation.saveCamTriggCoordInJson === "function")
            CamTriggerLocation.saveCamTriggCoordInJson(planFolder + "/Location.json")
    }

    Settings {
        id: mapSettings
        category: "FlyView"
        property string mapPlugin: "osm"
        // JSON object of plugin parameter names and values.
        property string mapPluginParameters: ""
    }

    Timer {
        id: telemetryTimer
        interval: root.telemetryIntervalMs
        repeat: true
        running: root.visible
        triggeredOnStart: true
        onTriggered: root.refreshTelemetry()
    }
    Timer {
        interval: root.slowIntervalMs
        repeat: true
        running: root.visible
        triggeredOnStart: true
        onTriggered: root.refreshSlow()
    }
    Timer {
        id: feedbackTimer
        interval: 4000
        onTriggered: root.feedbackText = ""
    }

    onVisibleChanged: {
        AudioModule.setOnFlyView(visible)
        if (visible)
            refreshAll()
    }
    Component.onCompleted: {
        AudioModule.setOnFlyView(visible)
        refreshAll()
    }

    Connections {
        target: MySerialPort
        function onVehicleArmed() {
            root.armed = true
            root.vehicleArmStatus = true
        }
        function onVehicleDisArmed() {
            root.armed = false
            if (root.visible && root.vehicleArmStatus)
                root.endFlight()
        }
        function onRssiStrength(rssi) {
            root.rssi = rssi
        }
        function onRcPWMChannelSignal() {
            root.refreshRcChannels()
        }
        function onAddSprayingMarker(servoPwm) {
            if (servoPwm === 1)
                root.addSprayMarkerAtVehicle()
        }
        function onAddCametaMarker(lat, lng) {
            var planType = SettingsHandler.getMissionPlanType()
            if (planType !== 1 && planType !== 5 && planType !== 6)
                return
            if (typeof CamTriggerLocation.setCameraTriggDistCoord === "function")
                CamTriggerLocation.setCameraTriggDistCoord(lat, lng)
            root.flyMap.addCameraMarker(lat, lng)
        }
        function onSerialPortConnected(message) {
            root.refreshTelemetry()
        }
    }

    Connections {
        target: HandleMavlinkResponse
        // Emitted for every status text; the list gains the new text on this refresh.
        function onPreArmError(msg) {
            root.refreshMessages()
        }
        function onArmingPropertyChanged() {
            root.showFeedback(HandleMavlinkResponse.getArmingResult())
        }
        function onTakeOffPropertyChanged() {
            root.showFeedback(HandleMavlinkResponse.getResult() === 0 ? root.text("takeOffSucessMessage")
                                                                      : root.text("takeoffFailedMessage"))
        }
        function onLandPropertyChanged() {
            root.showFeedback(HandleMavlinkResponse.getResult() === 0 ? root.text("landSucess")
                                                                      : root.text("landFailed"))
        }
        function onPauseResumePropertyChanged() {
            var accepted = HandleMavlinkResponse.getPauseCommandResult() === 0
            if (!accepted && root.missionPaused)
                root.missionPaused = false
            root.showFeedback((root.missionPaused ? root.text("pause") : root.text("resume")) + ": "
                              + (accepted ? root.text("ok") : root.text("warn")))
        }
        function onRtlPropertyChanged() {
            root.showFeedback(root.text("rtl") + ": " + (HandleMavlinkResponse.getRTLCommandResult() === 0
                                                         ? root.text("ok") : root.text("warn")))
        }
    }

    Connections {
        target: VehicleTypeManager
        function onVehicleTypeChanged() {
            root.refreshModeList()
        }
    }

    // ---- Layout ----
    FlyMap {
        id: flyMap
        anchors.fill: parent
        pluginName: root.mapPluginName
        pluginParameters: root.mapPluginParameters
        zoomLevel: SettingsHandler.getMapZoomLevel()
        vehicleValid: root.vehicleValid
        vehicleLatitude: root.latitude
        vehicleLongitude: root.longitude
        vehicleHeading: root.heading
        homeValid: root.homeValid
        homeLatitude: root.homeLatitude
        homeLongitude: root.homeLongitude
    }

    FlyInstrumentPanel {
        id: instruments
        objectName: "instrumentPanel"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: StyleGlobalConsts.getTinyLabelPixelSize()
        anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 1.4
        roll: root.roll
        pitch: root.pitch
        heading: root.heading
        altitude: root.altitude
        groundSpeed: root.groundSpeed
        airSpeed: root.airSpeed
        climb: root.climb
        batteryVoltage: root.batteryVoltage
        batteryRemaining: root.batteryRemaining
        satellites: root.satellites
        hdop: root.hdop
        gpsFixType: root.gpsFixType
        rssi: root.rssi
        flightMode: root.flightMode
        armedText: root.armedText
        armed: root.armed
        distanceUnitLabel: root.distanceUnitLabel
        speedUnitLabel: root.speedUnitLabel
        speedUnitIndex: root.speedUnitIndex
    }

    FlyMessageList {
        id: messageList
        objectName: "messageList"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: StyleGlobalConsts.getTinyLabelPixelSize()
        width: StyleGlobalConsts.getPt_20()
        height: parent.height * 0.35
        messages: root.messages
        onClearRequested: {
            HandleMavlinkResponse.clearErrorMessage()
            root.refreshMessages()
        }
    }

    Rectangle {
        objectName: "linkBanner"
        visible: !root.linkOpen
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.top: parent.top
        anchors.topMargin: StyleGlobalConsts.getTinyLabelPixelSize()
        color: StyleGlobalConsts.redColor()
        radius: 4
        width: bannerText.implicitWidth + 24
        height: bannerText.implicitHeight + 10
        Text {
            id: bannerText
            anchors.centerIn: parent
            text: root.text("deviceNotConnected")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            color: StyleGlobalConsts.whiteColor()
        }
    }

    Rectangle {
        objectName: "feedback"
        visible: root.feedbackText.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: actionBar.top
        anchors.bottomMargin: StyleGlobalConsts.getTinyLabelPixelSize()
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
        border.color: StyleGlobalConsts.getThemeColor()
        radius: 4
        width: feedbackLabel.implicitWidth + 24
        height: feedbackLabel.implicitHeight + 10
        Text {
            id: feedbackLabel
            anchors.centerIn: parent
            text: root.feedbackText
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
    }

    Rectangle {
        id: actionBar
        objectName: "actionBar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: actionRow.implicitHeight + 2 * StyleGlobalConsts.getTinyLabelPixelSize()
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
        opacity: 0.95

        RowLayout {
            id: actionRow
            anchors.fill: parent
            anchors.margins: StyleGlobalConsts.getTinyLabelPixelSize()
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()

            VantrelButton {
                id: armButton
                objectName: "armButton"
                text: root.text("arm")
                enabled: root.canArm
                onClicked: root.requestArm()
            }
            VantrelButton {
                objectName: "disarmButton"
                text: root.text("disarm")
                enabled: root.canDisarm
                fillColor: StyleGlobalConsts.redColor()
                onClicked: root.disarm()
            }
            VantrelButton {
                objectName: "takeOffButton"
                text: root.text("takeoff")
                enabled: root.canTakeOff
                onClicked: root.requestTakeOff()
            }
            VantrelButton {
                objectName: "landButton"
                text: root.text("land1")
                enabled: root.canLand
                onClicked: root.land()
            }
            VantrelButton {
                objectName: "rtlButton"
                text: root.text("rtl")
                enabled: root.canReturnToLaunch
                onClicked: root.returnToLaunch()
            }
            VantrelButton {
                objectName: "pauseButton"
                text: root.text("pause")
                enabled: root.canPause
                onClicked: root.pauseMission()
            }
            VantrelButton {
                objectName: "continueButton"
                text: root.text("resume")
                enabled: root.canContinue
                onClicked: root.continueMission()
            }
            ComboBox {
                id: modeBox
                objectName: "modeBox"
                Layout.preferredWidth: StyleGlobalConsts.getPt_12()
                Layout.preferredHeight: StyleGlobalConsts.defaultButtonHeight()
                enabled: root.canChangeMode
                model: root.modeList
                currentIndex: root.modeIndex
                displayText: root.flightMode.length > 0 ? root.flightMode : root.text("flightMode")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                onActivated: root.selectMode(index)
            }
            Item { Layout.fillWidth: true }
            VantrelButton {
                objectName: "centerButton"
                text: root.text("center")
                enabled: root.vehicleValid
                onClicked: flyMap.centerOnVehicle()
            }
        }
    }

    VantrelConfirmDialog {
        id: armDialog
        objectName: "armDialog"
        onAccepted: root.arm()
    }

    VantrelConfirmDialog {
        id: takeOffDialog
        objectName: "takeOffDialog"
        onAccepted: root.takeOff(takeOffAltitudeBox.value)

        Row {
            spacing: StyleGlobalConsts.getSmallLabelPixelSize()
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.text("altitudeInM")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            SpinBox {
                id: takeOffAltitudeBox
                objectName: "takeOffAltitudeBox"
                from: 1
                to: 500
                value: 10
                editable: true
                font.pixelSize: StyleGlobalConsts.getTextEditPixelSize()
            }
        }
    }
}
