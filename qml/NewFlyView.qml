import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtPositioning 5.15
import Qt.labs.settings 1.0
import StyleGlobalConstsLib 1.0
import PlanTypeLib 1.0
import LocalStringsLib 1.0
import SerialPortLib 1.0
import UIUpdaterLib 1.0
import FlightflyplanningLib 1.0
import MavlinkAdapterLib 1.0
import HandleMavlinkResponseLib 1.0
import VehicleTypeManagerLib 1.0
import SettingsHandlerLib 1.0
import AudioModuleLib 1.0
import FlyViewPresenterLib 1.0
import CamTriggerLocationLib 1.0
import SelectPlanBackendLib 1.0
import CameraGimbalSettingsLib 1.0
import MissionContinuationLib 1.0

// Fly view: the map with the vehicle, the instrument panel, the vehicle's messages and the flight
// actions. The presenter publishes the telemetry at the display rate whatever rate the vehicle
// streams at, and state changes at once; the page only binds to it.
Item {
    id: root
    objectName: "newFlyView"

    // Navigation request to the window (empty: home).
    signal pageRequested(string page)

    // ---- Configuration ----
    property string mapPluginName: mapSettings.mapPlugin
    property var mapPluginParameters: presenter.mapPluginParameters(mapSettings.mapPluginParameters,
                                                                           mapSettings.offlineTileFolder,
                                                                           "NewFlyView")
    property int takeOffDelaySeconds: 3
    // Spraying markers closer than this to the previous one are not added.
    property real sprayMarkerSpacing: 1.0

    // ---- Vehicle state as shown (the presenter's) ----
    readonly property alias presenter: presenter
    readonly property bool linkOpen: presenter.linkOpen
    readonly property bool armed: presenter.armed
    readonly property string armedText: presenter.armedText
    readonly property string flightMode: presenter.flightMode
    property int modeIndex: -1
    readonly property var modeList: presenter.modeList
    readonly property real roll: presenter.roll
    readonly property real pitch: presenter.pitch
    readonly property real heading: presenter.heading
    readonly property real altitude: presenter.altitude
    readonly property int gpsFixType: presenter.gpsFixType
    property int rssi: -1
    // RC input as last reported, and the gimbal PWM the station would override with (0 while the
    // vehicle reports no RC channel or an axis has no RC input).
    property int rcChannelCount: 0
    property int gimbalRollPwm: 0
    property int gimbalPitchPwm: 0
    property int gimbalYawPwm: 0
    readonly property bool vehicleValid: presenter.vehicleValid
    readonly property real latitude: presenter.latitude
    readonly property real longitude: presenter.longitude
    readonly property bool homeValid: presenter.homeValid
    readonly property bool stale: presenter.stale
    property var messages: []
    property string feedbackText: ""
    readonly property var coverage: presenter.coverage

    // The vehicle was armed while this page watched it (flight in progress).
    property bool vehicleArmStatus: false
    readonly property bool missionPaused: presenter.missionPaused
    readonly property bool airborne: presenter.airborne

    // ---- Which actions are offered ----
    readonly property bool canArm: presenter.canArm
    readonly property bool canDisarm: presenter.canDisarm
    readonly property bool canTakeOff: presenter.canTakeOff
    readonly property bool canLand: presenter.canLand
    readonly property bool canReturnToLaunch: presenter.canReturnToLaunch
    readonly property bool canPause: presenter.canPause
    readonly property bool canContinue: presenter.canContinue
    readonly property bool canChangeMode: presenter.canChangeMode

    readonly property alias flyMap: flyMap
    readonly property alias instruments: instruments
    readonly property alias armDialog: armDialog
    readonly property alias disarmDialog: disarmDialog
    readonly property alias takeOffDialog: takeOffDialog
    readonly property alias takeOffAltitudeBox: takeOffAltitudeBox
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    function text(id) {
        return LocalStrings.getLocalTextValue(id)
    }

    function parseParameters(jsonText) {
        return presenter.mapPluginParameters(jsonText, "", "NewFlyView")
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
        presenter.refresh()
        if (armed)
            vehicleArmStatus = true
    }

    function refreshModeIndex() {
        modeIndex = flightMode.length > 0 ? modeList.indexOf(flightMode) : -1
    }

    function refreshMessages() {
        messages = HandleMavlinkResponse.errorMessages()
    }

    function refreshAll() {
        refreshTelemetry()
        refreshMessages()
    }

    function showFeedback(message) {
        feedbackText = message
        feedbackTimer.restart()
    }

    function logState() {
        console.info("NewFlyView: mode " + (flightMode.length > 0 ? flightMode : "-")
                     + ", " + (armedText.length > 0 ? armedText : "-")
                     + ", battery " + presenter.batteryVoltageText + " " + presenter.batteryRemainingText
                     + ", position " + presenter.positionText)
    }

    onFlightModeChanged: {
        if (flightMode.length > 0)
            Flightflyplanning.changeFlightModePopupIndex(flightMode) // announces the mode
        refreshModeIndex()
        Qt.callLater(logState)
    }
    onModeListChanged: refreshModeIndex()
    // Also a vehicle that was armed before the page was first shown is a flight in progress.
    onArmedChanged: {
        if (armed)
            vehicleArmStatus = true
    }
    // Logged once the refresh that brought the change has finished, so the line is consistent.
    onArmedTextChanged: Qt.callLater(logState)
    onVehicleValidChanged: Qt.callLater(logState)

    // ---- Actions ----
    function requestArm() {
        if (canArm)
            armDialog.ask(text("arm"), qsTr("Arm the vehicle? The motors may start."))
    }
    function arm() {
        presenter.arm()
    }
    // A control whose command waits for the vehicle's answer says so.
    readonly property var waitingActions: presenter.waitingActions
    function waitMark(action) {
        return waitingActions.indexOf(action) >= 0 ? " …" : ""
    }
    // Disarming in flight drops the vehicle: always asked first.
    function requestDisarm() {
        if (canDisarm)
            disarmDialog.ask(text("disarm"), airborne ? qsTr("The vehicle is flying. Disarm it anyway? It will fall.")
                                                      : qsTr("Disarm the vehicle?"))
    }
    function disarm() {
        presenter.disarm()
    }
    function requestTakeOff() {
        if (!canTakeOff)
            return
        var stored = SettingsHandler.getTakeOffAltitude()
        takeOffAltitudeBox.value = stored >= takeOffAltitudeBox.from && stored <= takeOffAltitudeBox.to
                ? Math.round(stored) : 10
        takeOffDialog.ask(text("takeoff"), text("takeoffWarning"))
    }
    function takeOff(altitude) {
        presenter.takeOff(altitude, takeOffDelaySeconds)
    }
    // Landing or returning ends the flight the operator is flying: asked first while in the air.
    function requestLand() {
        if (!canLand)
            return
        if (presenter.asksFirst(FlyViewPresenter.Land)) {
            console.info("NewFlyView: asking before Land")
            landDialog.ask(text("land1"), qsTr("The vehicle is flying. Land here now?"))
        } else {
            land()
        }
    }
    function requestReturnToLaunch() {
        if (!canReturnToLaunch)
            return
        if (presenter.asksFirst(FlyViewPresenter.ReturnToLaunch)) {
            console.info("NewFlyView: asking before Return to launch")
            rtlDialog.ask(text("rtl"), qsTr("The vehicle is flying. Return to launch now?"))
        } else {
            returnToLaunch()
        }
    }
    function land() {
        presenter.land()
    }
    function returnToLaunch() {
        presenter.returnToLaunch()
    }
    function pauseMission() {
        presenter.pauseMission()
    }
    function continueMission() {
        presenter.continueMission()
    }
    function selectMode(index) {
        presenter.selectModeAt(index)
    }

    function addSprayMarkerAtVehicle() {
        var lat = UIUpdater.getGPSLatitudeValue()
        var lon = UIUpdater.getGPSLongitudeValue()
        if (!presenter.isValidCoordinate(lat, lon))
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
        var planFolder = SelectPlanBackend.getPlanName()
        if (planFolder.length > 0)
            CamTriggerLocation.saveCamTriggCoordInJson(planFolder + "/Location.json")
    }

    Settings {
        id: mapSettings
        category: "FlyView"
        property string mapPlugin: "osm"
        // JSON object of plugin parameter names and values.
        property string mapPluginParameters: ""
        // Folder of offline map tiles for the osm plugin; empty: none.
        property string offlineTileFolder: ""
    }

    FlyViewPresenter {
        id: presenter
        active: root.visible
        onCommandAnswered: {
            root.showFeedback(commandText)
            // The answer is in the Status Log too.
            root.refreshMessages()
        }
        onLinkLost: root.refreshMessages()
    }
    // A survey, spraying or corridor mission broken off part-way: offered for continuing.
    // Its answers show in the offer itself.
    MissionContinuation {
        id: continuation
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
            root.vehicleArmStatus = true
        }
        function onVehicleDisArmed() {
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
            if (planType !== PlanType.Survey && planType !== PlanType.Corridor && planType !== PlanType.Circular)
                return
            CamTriggerLocation.setCameraTriggDistCoord()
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
        homeLatitude: presenter.homeLatitude
        homeLongitude: presenter.homeLongitude
        paths: pathController
        coverage: root.coverage
        scaleSource: presenter
        followRule: presenter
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
        altitudeText: presenter.altitudeText
        groundSpeedText: presenter.groundSpeedText
        airSpeedText: presenter.airSpeedText
        climbText: presenter.climbText
        coveredDistanceText: presenter.coveredDistanceText
        batteryVoltageText: presenter.batteryVoltageText
        batteryRemainingText: presenter.batteryRemainingText
        gpsFixText: presenter.gpsFixText
        positionText: presenter.positionText
        satellites: presenter.satellites
        hdop: presenter.hdop
        rssi: root.rssi
        flightMode: root.flightMode
        armedText: root.armedText
        armed: root.armed
        stale: presenter.stale
        staleText: presenter.staleText
        loadText: presenter.loadText
        sensorHealthText: presenter.sensorHealthText
        sensorsHealthy: presenter.sensorsHealthy
        vibrationText: presenter.vibrationText
        vibrationLevel: presenter.vibrationLevel
        batteryAdvice: presenter.batteryAdvice
        batteryReturnAdvised: presenter.batteryReturnAdvised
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
        visible: !root.linkOpen || presenter.waitingForVehicle || presenter.stale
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
            text: presenter.stale ? qsTr("Link lost: ") + presenter.staleText
                  : (root.linkOpen ? qsTr("Waiting for a vehicle…") : root.text("deviceNotConnected"))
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

    // The ground covered or sprayed in this flight.
    Rectangle {
        objectName: "coveredArea"
        visible: coveredAreaLabel.text.length > 0
        anchors.right: parent.right
        anchors.bottom: actionBar.top
        anchors.margins: StyleGlobalConsts.getTinyLabelPixelSize()
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
        border.color: "#3CB371"
        radius: 4
        width: coveredAreaLabel.implicitWidth + 24
        height: coveredAreaLabel.implicitHeight + 10
        Text {
            id: coveredAreaLabel
            objectName: "coveredAreaText"
            anchors.centerIn: parent
            text: root.coverage.areaText
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
    }

    ContinuationOffer {
        objectName: "continuationOffer"
        continuation: continuation
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: actionBar.top
        anchors.bottomMargin: StyleGlobalConsts.getTinyLabelPixelSize() * 4
    }

    // Why take-off, land and the mode menu are off for this vehicle.
    Rectangle {
        objectName: "typeReason"
        visible: presenter.vehicleSeen && presenter.typeReason.length > 0
        anchors.left: parent.left
        anchors.bottom: actionBar.top
        anchors.margins: StyleGlobalConsts.getTinyLabelPixelSize()
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
        border.color: StyleGlobalConsts.redColor()
        radius: 4
        width: typeReasonLabel.implicitWidth + 24
        height: typeReasonLabel.implicitHeight + 10
        Text {
            id: typeReasonLabel
            anchors.centerIn: parent
            text: presenter.typeReason + qsTr(": take-off, land and modes are off")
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

        // Wraps onto a second row in a narrow window, so every control stays on the screen.
        Flow {
            id: actionRow
            objectName: "actionRow"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: StyleGlobalConsts.getTinyLabelPixelSize()
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()

            VantrelButton {
                id: armButton
                objectName: "armButton"
                text: root.text("arm") + root.waitMark(FlyViewPresenter.Arm)
                enabled: root.canArm
                onClicked: root.requestArm()
            }
            VantrelButton {
                objectName: "disarmButton"
                text: root.text("disarm") + root.waitMark(FlyViewPresenter.Disarm)
                enabled: root.canDisarm
                fillColor: StyleGlobalConsts.redColor()
                onClicked: root.requestDisarm()
            }
            VantrelButton {
                objectName: "takeOffButton"
                text: root.text("takeoff") + root.waitMark(FlyViewPresenter.TakeOff)
                enabled: root.canTakeOff
                onClicked: root.requestTakeOff()
            }
            VantrelButton {
                objectName: "landButton"
                text: root.text("land1") + root.waitMark(FlyViewPresenter.Land)
                enabled: root.canLand
                onClicked: root.requestLand()
            }
            VantrelButton {
                objectName: "rtlButton"
                text: root.text("rtl") + root.waitMark(FlyViewPresenter.ReturnToLaunch)
                enabled: root.canReturnToLaunch
                onClicked: root.requestReturnToLaunch()
            }
            VantrelButton {
                objectName: "pauseButton"
                text: root.text("pause") + root.waitMark(FlyViewPresenter.Pause)
                enabled: root.canPause
                onClicked: root.pauseMission()
            }
            VantrelButton {
                objectName: "continueButton"
                text: root.text("resume") + root.waitMark(FlyViewPresenter.Continue)
                enabled: root.canContinue
                onClicked: root.continueMission()
            }
            ComboBox {
                id: modeBox
                objectName: "modeBox"
                width: StyleGlobalConsts.getPt_12()
                height: StyleGlobalConsts.defaultButtonHeight()
                enabled: root.canChangeMode
                model: root.modeList
                currentIndex: root.modeIndex
                displayText: (root.flightMode.length > 0 ? root.flightMode : root.text("flightMode"))
                             + root.waitMark(FlyViewPresenter.ModeChange)
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                onActivated: root.selectMode(index)
            }
            VantrelButton {
                objectName: "centerButton"
                text: root.text("center")
                enabled: root.vehicleValid
                onClicked: flyMap.centerOnVehicle()
            }
            VantrelButton {
                objectName: "requestHomeButton"
                text: qsTr("Home position") + root.waitMark(FlyViewPresenter.RequestHome)
                enabled: presenter.canRequestHome
                onClicked: presenter.requestHome()
            }
            VantrelButton {
                objectName: "sprayOnButton"
                visible: presenter.sprayerFitted
                text: qsTr("Spray on") + root.waitMark(FlyViewPresenter.SprayOn)
                enabled: presenter.canSpray
                onClicked: presenter.setSprayer(true)
            }
            VantrelButton {
                objectName: "sprayOffButton"
                visible: presenter.sprayerFitted
                text: qsTr("Spray off") + root.waitMark(FlyViewPresenter.SprayOff)
                enabled: presenter.canSpray
                onClicked: presenter.setSprayer(false)
            }
        }
    }

    VantrelConfirmDialog {
        id: armDialog
        objectName: "armDialog"
        onAccepted: root.arm()
    }

    VantrelConfirmDialog {
        id: disarmDialog
        objectName: "disarmDialog"
        onAccepted: root.disarm()
    }

    VantrelConfirmDialog {
        id: landDialog
        objectName: "landDialog"
        onAccepted: root.land()
    }

    VantrelConfirmDialog {
        id: rtlDialog
        objectName: "rtlDialog"
        onAccepted: root.returnToLaunch()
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
