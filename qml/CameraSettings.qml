import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CameraGimbleControllerLib 1.0
import CameraGimbalSettingsLib 1.0
import CameraSettingsModelLib 1.0
import QtMultimedia 5.15

// The vehicle's gimbal (tilt, roll and pan: output, RC input, stabilisation, angle and servo limits)
// and camera trigger settings, and the gimbal steered from the station by RC override.
SetupPage {
    id: root
    objectName: "cameraSettings"
    title: "CAMERA AND GIMBAL SETTINGS"

    readonly property alias tilt: tiltAxis
    readonly property alias roll: rollAxis
    readonly property alias pan: panAxis
    readonly property alias gimbalTypeBox: gimbalTypeBox
    readonly property alias defaultModeBox: defaultModeBox
    readonly property alias relayBox: relayBox
    readonly property alias triggerTypeBox: triggerTypeBox
    readonly property alias servoOffField: servoOffField
    readonly property alias servoOnField: servoOnField
    readonly property alias triggerDistanceField: triggerDistanceField
    readonly property alias triggerDurationField: triggerDurationField
    readonly property alias relayPinField: relayPinField
    readonly property alias updateButton: updateButton
    readonly property alias gcsSwitch: gcsSwitch
    readonly property alias rollSlider: rollSlider
    readonly property alias pitchSlider: pitchSlider
    readonly property alias yawSlider: yawSlider
    readonly property alias overrideText: overrideText

    // The controls show the model; what the operator changes goes back into it until the next reload.
    function reload() {
        settings.reload()
        // The sliders span each axis's servo limits and start in the middle.
        centre(rollSlider)
        centre(pitchSlider)
        centre(yawSlider)
    }
    function centre(slider) {
        slider.value = Math.round((slider.from + slider.to) / 2)
    }
    function update() {
        var sent = CameraGimbalSettings.applyCameraSettings({
            tilt: tiltAxis.values(), roll: rollAxis.values(), pan: panAxis.values(),
            gimbalType: gimbalTypeBox.currentIndex, defaultMode: defaultModeBox.currentIndex,
            relay: relayBox.currentIndex, triggerType: triggerTypeBox.currentIndex,
            servoOff: servoOffField.text, servoOn: servoOnField.text, triggerDistance: triggerDistanceField.text,
            triggerDuration: triggerDurationField.text, relayPin: relayPinField.text })
        if (sent.sent) {
            console.info("CameraSettings: parameters sent")
            // The sliders follow the servo limits just written.
            reload()
        }
        inform(sent.answer)
    }

    // ---- the gimbal from the station
    readonly property int gimbalRollPwm: settings.gimbalRollPwm
    readonly property int gimbalPitchPwm: settings.gimbalPitchPwm
    readonly property int gimbalYawPwm: settings.gimbalYawPwm
    function steer() {
        if (!gcsSwitch.checked)
            return
        var roll = Math.round(rollSlider.value)
        var pitch = Math.round(pitchSlider.value)
        var yaw = Math.round(yawSlider.value)
        var problem = CameraGimbalSettings.overrideProblem(roll, pitch, yaw)
        overrideText.text = problem
        if (problem.length > 0)
            return
        CameraGimbalSettings.setCameraGimbalRollPitchYawValue(roll, pitch, yaw)
        console.info("CameraSettings: gimbal roll " + roll + " pitch " + pitch + " yaw " + yaw)
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    CameraSettingsModel { id: settings }
    Timer {
        interval: 500
        repeat: true
        running: root.visible
        onTriggered: settings.refreshGimbal()
    }

    component Field: TextField {
        Layout.preferredWidth: 160
        selectByMouse: true
        Keys.onReturnPressed: root.update()
        Keys.onEnterPressed: root.update()
    }

    // One gimbal axis as a column of the axes table, showing the model's axis.
    component AxisSettings: ColumnLayout {
        property string title
        property CameraAxisModel axis
        readonly property alias outputBox: outputBox
        readonly property alias inputBox: inputBox
        readonly property alias stabilizeBox: stabilizeBox
        readonly property alias reverseBox: reverseBox
        readonly property alias minAngleField: minAngleField
        readonly property alias maxAngleField: maxAngleField
        readonly property alias minPwmField: minPwmField
        readonly property alias maxPwmField: maxPwmField
        spacing: root.rowSpacing

        function values() {
            return { output: outputBox.currentIndex, input: inputBox.currentIndex, reverse: reverseBox.checked,
                     stabilize: stabilizeBox.checked, minAngle: minAngleField.text, maxAngle: maxAngleField.text,
                     minPwm: minPwmField.text, maxPwm: maxPwmField.text }
        }

        Label { text: parent.title; font.bold: true; Layout.preferredHeight: root.rowHeight
                verticalAlignment: Text.AlignVCenter }
        ComboBox { id: outputBox; Layout.preferredWidth: 160; Layout.preferredHeight: root.rowHeight
                   model: CameraGimbleController.outputChannelLabels()
                   currentIndex: axis.outputPosition; onActivated: axis.outputPosition = index }
        ComboBox { id: inputBox; Layout.preferredWidth: 160; Layout.preferredHeight: root.rowHeight
                   model: CameraGimbleController.rcInputLabels()
                   currentIndex: axis.inputPosition; onActivated: axis.inputPosition = index }
        CheckBox { id: stabilizeBox; Layout.preferredHeight: root.rowHeight
                   checked: axis.stabilize; onToggled: axis.stabilize = checked }
        CheckBox { id: reverseBox; Layout.preferredHeight: root.rowHeight
                   checked: axis.reverse; onToggled: axis.reverse = checked }
        Field { id: minAngleField; Layout.preferredHeight: root.rowHeight
                text: axis.minAngleText; onTextEdited: axis.minAngleText = text }
        Field { id: maxAngleField; Layout.preferredHeight: root.rowHeight
                text: axis.maxAngleText; onTextEdited: axis.maxAngleText = text }
        Field { id: minPwmField; Layout.preferredHeight: root.rowHeight
                text: axis.minPwmText; onTextEdited: axis.minPwmText = text }
        Field { id: maxPwmField; Layout.preferredHeight: root.rowHeight
                text: axis.maxPwmText; onTextEdited: axis.maxPwmText = text }
    }
    component RowLabel: Label {
        Layout.preferredHeight: root.rowHeight
        verticalAlignment: Text.AlignVCenter
    }
    readonly property int rowHeight: 40
    readonly property int rowSpacing: 4

    RowLayout {
        spacing: StyleGlobalConsts.getSmallLabelPixelSize()
        ColumnLayout {
            spacing: root.rowSpacing
            RowLabel { text: "" }
            RowLabel { text: LocalStrings.getLocalTextValue("outputChannel") }
            RowLabel { text: LocalStrings.getLocalTextValue("inputChannel") }
            RowLabel { text: LocalStrings.getLocalTextValue("stabilise") }
            RowLabel { text: "Servo Reverse" }
            RowLabel { text: LocalStrings.getLocalTextValue("gimbalAng") + " " + LocalStrings.getLocalTextValue("min")
                             + " (" + LocalStrings.getLocalTextValue("cdeg") + ")" }
            RowLabel { text: LocalStrings.getLocalTextValue("gimbalAng") + " " + LocalStrings.getLocalTextValue("max")
                             + " (" + LocalStrings.getLocalTextValue("cdeg") + ")" }
            RowLabel { text: LocalStrings.getLocalTextValue("minPWMLimits") + " (" + LocalStrings.getLocalTextValue("pwm") + ")" }
            RowLabel { text: LocalStrings.getLocalTextValue("maxPWMLimits") + " (" + LocalStrings.getLocalTextValue("pwm") + ")" }
        }
        AxisSettings {
            id: tiltAxis
            objectName: "tiltAxis"
            axis: settings.tilt
            title: LocalStrings.getLocalTextValue("gimbalTilt")
        }
        AxisSettings {
            id: rollAxis
            objectName: "rollAxis"
            axis: settings.roll
            title: LocalStrings.getLocalTextValue("gimbalRoll")
        }
        AxisSettings {
            id: panAxis
            objectName: "panAxis"
            axis: settings.pan
            title: "Gimbal Pan"
        }
    }
    GroupBox {
        title: LocalStrings.getLocalTextValue("camSetting")
        GridLayout {
            columns: 4
            columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
            Label { text: LocalStrings.getLocalTextValue("gimbalType") }
            ComboBox { id: gimbalTypeBox; objectName: "gimbalTypeBox"; Layout.preferredWidth: 200
                       model: CameraGimbleController.gimbalTypeLabels()
                       currentIndex: settings.gimbalTypePosition; onActivated: settings.gimbalTypePosition = index }
            Label { text: LocalStrings.getLocalTextValue("defaultMode") }
            ComboBox { id: defaultModeBox; objectName: "defaultModeBox"; Layout.preferredWidth: 180
                       model: CameraGimbleController.defaultModeLabels()
                       currentIndex: settings.defaultModePosition; onActivated: settings.defaultModePosition = index }
            Label { text: LocalStrings.getLocalTextValue("camRelay") }
            ComboBox { id: relayBox; objectName: "relayBox"; Layout.preferredWidth: 110
                       model: CameraGimbleController.relayDefaultLabels()
                       currentIndex: settings.relayPosition; onActivated: settings.relayPosition = index }
            Label { text: LocalStrings.getLocalTextValue("camTrig") }
            ComboBox { id: triggerTypeBox; objectName: "triggerTypeBox"; Layout.preferredWidth: 200
                       model: CameraGimbleController.triggerTypeLabels()
                       currentIndex: settings.triggerTypePosition; onActivated: settings.triggerTypePosition = index }
            Label { text: LocalStrings.getLocalTextValue("camServoOff") }
            Field { id: servoOffField; objectName: "servoOffField"
                    text: settings.servoOffText; onTextEdited: settings.servoOffText = text }
            Label { text: LocalStrings.getLocalTextValue("camServoOn") }
            Field { id: servoOnField; objectName: "servoOnField"
                    text: settings.servoOnText; onTextEdited: settings.servoOnText = text }
            Label { text: LocalStrings.getLocalTextValue("camTrigDist") + " (" + LocalStrings.getLocalTextValue("meter") + ")" }
            Field { id: triggerDistanceField; objectName: "triggerDistanceField"
                    text: settings.triggerDistanceText; onTextEdited: settings.triggerDistanceText = text }
            Label { text: LocalStrings.getLocalTextValue("camTrigDur") + " (" + LocalStrings.getLocalTextValue("decisec") + ")" }
            Field { id: triggerDurationField; objectName: "triggerDurationField"
                    text: settings.triggerDurationText; onTextEdited: settings.triggerDurationText = text }
            Label { text: "Camera Relay Pin" }
            Field { id: relayPinField; objectName: "relayPinField"
                    text: settings.relayPinText; onTextEdited: settings.relayPinText = text }
        }
    }
    VantrelButton {
        id: updateButton
        objectName: "updateButton"
        text: qsTr("Update")
        onClicked: root.update()
    }
    GroupBox {
        title: "Gimbal Control"
        ColumnLayout {
            RowLayout {
                Label { text: "RC" }
                Switch { id: gcsSwitch; objectName: "gcsSwitch" }
                Label { text: "GCS" }
            }
            GridLayout {
                columns: 3
                enabled: gcsSwitch.checked
                Label { text: "Roll" }
                Slider { id: rollSlider; objectName: "rollSlider"; Layout.preferredWidth: 300; stepSize: 1
                         from: settings.roll.minPwm; to: settings.roll.maxPwm; onMoved: root.steer() }
                Label { text: settings.gimbalRollText }
                Label { text: "Pitch" }
                Slider { id: pitchSlider; objectName: "pitchSlider"; Layout.preferredWidth: 300; stepSize: 1
                         from: settings.tilt.minPwm; to: settings.tilt.maxPwm; onMoved: root.steer() }
                Label { text: settings.gimbalPitchText }
                Label { text: "Yaw" }
                Slider { id: yawSlider; objectName: "yawSlider"; Layout.preferredWidth: 300; stepSize: 1
                         from: settings.pan.minPwm; to: settings.pan.maxPwm; onMoved: root.steer() }
                Label { text: settings.gimbalYawText }
            }
            Text {
                id: overrideText
                objectName: "overrideText"
                visible: text.length > 0
                color: "#d32f2f"
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            }
        }
    }

    // The station's local camera that the camera view shows and the live stream captures.
    GroupBox {
        title: LocalStrings.getLocalTextValue("camViewSett")
        RowLayout {
            ComboBox {
                id: cameraBox
                objectName: "localCameraBox"
                Layout.preferredWidth: 300
                model: QtMultimedia.availableCameras
                textRole: "displayName"
                Component.onCompleted: {
                    var i = CameraGimbleController.getCameraCurretIndex()
                    currentIndex = CameraGimbleController.getCameraId().length > 0 && i >= 0 && i < count ? i : -1
                }
            }
            VantrelButton {
                objectName: "selectCameraButton"
                text: qsTr("Select")
                onClicked: {
                    var cameras = QtMultimedia.availableCameras
                    var i = cameraBox.currentIndex
                    if (i < 0 || i >= cameras.length) {
                        root.inform("Camera not selected. Please select camera")
                        return
                    }
                    CameraGimbleController.setCameraId(cameras[i].deviceId, i)
                    root.inform("Parameters are updated successfully.")
                }
            }
        }
    }
}
