import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import SprayingConfigurationLib 1.0

// The vehicle's crop sprayer: on or off, the pump (AUX 1) and spinner (AUX 2) outputs with their PWM
// limits, the RC switch of channel 3 and the board's PWM count; the switch that turns the pump on
// and off through channel 3, the optimise-spraying switch that drives the pump's channel by RC
// override, and the servo test command.
SetupPage {
    id: root
    objectName: "sprayingSetup"
    title: "SPRAYING CONFIGURATION"

    readonly property alias pwmCountField: pwmCountField
    readonly property alias enableBox: enableBox
    readonly property alias pumpFunctionField: pumpFunctionField
    readonly property alias pumpMinField: pumpMinField
    readonly property alias pumpMaxField: pumpMaxField
    readonly property alias spinnerFunctionField: spinnerFunctionField
    readonly property alias spinnerMinField: spinnerMinField
    readonly property alias spinnerMaxField: spinnerMaxField
    readonly property alias rcSwitchField: rcSwitchField
    readonly property alias updateButton: updateButton
    readonly property alias sprayerSwitch: sprayerSwitch
    readonly property alias optimizeSwitch: optimizeSwitch
    readonly property alias servoTestButton: servoTestButton

    // The typed fields by page field, in the order they are checked and written.
    readonly property var fields: [
        { field: SprayingConfiguration.PwmCountField, item: pwmCountField },
        { field: SprayingConfiguration.PumpFunctionField, item: pumpFunctionField },
        { field: SprayingConfiguration.PumpPwmMinField, item: pumpMinField },
        { field: SprayingConfiguration.PumpPwmMaxField, item: pumpMaxField },
        { field: SprayingConfiguration.SpinnerFunctionField, item: spinnerFunctionField },
        { field: SprayingConfiguration.SpinnerPwmMinField, item: spinnerMinField },
        { field: SprayingConfiguration.SpinnerPwmMaxField, item: spinnerMaxField },
        { field: SprayingConfiguration.RcSwitchField, item: rcSwitchField }
    ]

    function reload() {
        for (var i = 0; i < fields.length; ++i)
            fields[i].item.text = SprayingConfiguration.fieldText(fields[i].field)
        var enabled = SprayingConfiguration.fieldText(SprayingConfiguration.EnableSprayingField)
        enableBox.currentIndex = enabled === "" ? 0 : Number(enabled)
        optimizeSwitch.checked = SprayingConfiguration.optimizeSprayingStatus()
    }
    function update() {
        // Every field is checked; each one refused says why and is emptied for a new value.
        var problems = []
        for (var i = 0; i < fields.length; ++i) {
            var problem = SprayingConfiguration.fieldProblem(fields[i].field, fields[i].item.text)
            if (problem.length > 0) {
                problems.push(problem)
                fields[i].item.text = ""
            }
        }
        if (problems.length > 0) {
            inform(problems.join("\n"))
            return
        }
        whenConnected(function() {
            SprayingConfiguration.setPWMCountParameter(Number(pwmCountField.text))
            SprayingConfiguration.setParamToEnableSpray(enableBox.currentIndex)
            SprayingConfiguration.setServoAsPump(Number(pumpFunctionField.text))
            SprayingConfiguration.setServoAsSprayingPumpMinValue(Number(pumpMinField.text))
            SprayingConfiguration.setServoAsSprayingPumpMaxValue(Number(pumpMaxField.text))
            SprayingConfiguration.setServoAsSpinner(Number(spinnerFunctionField.text))
            SprayingConfiguration.setServoAsSprayingSpinnerMinValue(Number(spinnerMinField.text))
            SprayingConfiguration.setServoAsSprayingSpinnerMaxValue(Number(spinnerMaxField.text))
            SprayingConfiguration.setAuxSwitchToOnOffSprayingPump(Number(rcSwitchField.text))
            console.info("SprayingSetup: parameters sent")
            inform("Parameters are sent to Device.")
        })
    }
    // The operator's pump switch: channel 3 high or low by RC override.
    function switchSprayer(on) {
        var problem = SprayingConfiguration.sprayerSwitchProblem()
        if (problem.length > 0) {
            sprayerSwitch.checked = !on
            inform(problem)
            return
        }
        if (on)
            SprayingConfiguration.sendRCRawValue()
        else
            SprayingConfiguration.sendRCRawValue2()
        console.info("SprayingSetup: sprayer " + (on ? "on" : "off"))
    }

    // The pump at 2000 us (on) or 900 us (off) on the channel its output names.
    function switchOptimizeSpraying(on) {
        var problem = SprayingConfiguration.switchOptimizeSpraying(on)
        if (problem.length > 0) {
            optimizeSwitch.checked = !on
            inform(problem)
            return
        }
        console.info("SprayingSetup: optimise spraying " + (on ? "on" : "off"))
    }
    function servoTest() {
        whenConnected(function() {
            SprayingConfiguration.sendSevroCommand()
            console.info("SprayingSetup: servo test sent")
            inform("Servo test command sent to the device.")
        })
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    component NumberField: TextField {
        Layout.preferredWidth: 200
        selectByMouse: true
        Keys.onReturnPressed: root.update()
        Keys.onEnterPressed: root.update()
    }

    GridLayout {
        columns: 3
        columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: "BRD PWM Count" }
        NumberField { id: pwmCountField; objectName: "pwmCountField" }
        Label { text: "[Min 0 - Max 8]" }
        Label { text: "Enable Spraying" }
        ComboBox { id: enableBox; objectName: "enableBox"; Layout.preferredWidth: 200
                   model: SprayingConfiguration.enableLabels() }
        Item { width: 1; height: 1 }

        Label { text: "Pump"; font.bold: true; Layout.columnSpan: 3 }
        Label { text: "Servo9 Function[AUX 1]" }
        NumberField { id: pumpFunctionField; objectName: "pumpFunctionField" }
        Label { text: "[Min 0 - Max 130]" }
        Label { text: "PWM Min" }
        NumberField { id: pumpMinField; objectName: "pumpMinField" }
        Label { text: "PWM [Min 500 - Max 2200]" }
        Label { text: "PWM Max" }
        NumberField { id: pumpMaxField; objectName: "pumpMaxField" }
        Label { text: "PWM [Min 800 - Max 2200]" }

        Label { text: "Spinner"; font.bold: true; Layout.columnSpan: 3 }
        Label { text: "Servo10 Function[AUX 2]" }
        NumberField { id: spinnerFunctionField; objectName: "spinnerFunctionField" }
        Label { text: "[Min 0 - Max 130]" }
        Label { text: "PWM Min" }
        NumberField { id: spinnerMinField; objectName: "spinnerMinField" }
        Label { text: "PWM [Min 500 - Max 2200]" }
        Label { text: "PWM Max" }
        NumberField { id: spinnerMaxField; objectName: "spinnerMaxField" }
        Label { text: "PWM [Min 800 - Max 2200]" }

        Label { text: "RC Switch" }
        NumberField { id: rcSwitchField; objectName: "rcSwitchField" }
        Label { text: "RC3 option [Min 0 - Max 102]" }
    }
    VantrelButton {
        id: updateButton
        objectName: "updateButton"
        text: qsTr("Update")
        onClicked: root.update()
    }
    Switch {
        id: sprayerSwitch
        objectName: "sprayerSwitch"
        text: "Sprayer pump (RC channel 3)"
        onToggled: root.switchSprayer(checked)
    }
    Switch {
        id: optimizeSwitch
        objectName: "optimizeSwitch"
        text: "Optimize Spraying"
        onToggled: root.switchOptimizeSpraying(checked)
    }
    VantrelButton {
        id: servoTestButton
        objectName: "servoTestButton"
        text: "Servo Test"
        onClicked: root.servoTest()
    }
}
