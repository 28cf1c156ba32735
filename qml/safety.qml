import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import UIUpdaterLib 1.0
import safetyLib 1.0

// The vehicle's failsafes: what each battery does when it runs low or critical, what the vehicle does
// when the ground station or the transmitter is lost, and a simple fence around home.
SetupPage {
    id: root
    objectName: "safety"
    title: qsTr("SAFETY")

    readonly property alias battery1: battery1
    readonly property alias battery2: battery2
    readonly property alias secondBatteryBox: secondBatteryBox
    readonly property alias gcsBox: gcsBox
    readonly property alias throttleBox: throttleBox
    readonly property alias pwmField: pwmField
    readonly property alias findThresholdButton: findThresholdButton
    readonly property alias rcOffDialog: rcOffDialog
    readonly property alias rcOnDialog: rcOnDialog
    readonly property alias fenceActionBox: fenceActionBox
    readonly property alias fenceRadiusField: fenceRadiusField
    readonly property alias fenceAltitudeField: fenceAltitudeField
    readonly property alias applyButton: applyButton

    function reload() {
        safety.getUpdatedSafetyController()
        battery1.load()
        battery2.load()
        // A list shows nothing for a value it has no entry for; the operator then has to choose.
        var held = safety.failsafeSettings()
        secondBatteryBox.checked = held.secondBattery
        gcsBox.currentIndex = held.gcs
        throttleBox.currentIndex = held.throttle
        pwmField.text = held.throttlePwm
        fenceActionBox.currentIndex = held.fenceAction
        fenceRadiusField.text = held.fenceRadius
        fenceAltitudeField.text = held.fenceAltitude
    }
    function problem() {
        var found = battery1.problem()
        if (found === "" && secondBatteryBox.checked)
            found = battery2.problem()
        if (found === "")
            found = safety.failsafeTriggerProblem(pwmField.text)
        if (found === "")
            found = safety.geoFenceProblem(fenceRadiusField.text, fenceAltitudeField.text)
        if (found === "" && (gcsBox.currentIndex < 0 || throttleBox.currentIndex < 0 || fenceActionBox.currentIndex < 0))
            found = qsTr("Please choose an entry in every list.")
        return found
    }
    function apply() {
        var found = problem()
        if (found !== "") {
            console.info("safety: refused: " + found)
            inform(found)
            return
        }
        if (safety.getSafetyStatus() !== 1) {
            connectQuestion.ask(safety.safetyAppliedText(0), "Device is not connected! Do you want to connect the device?")
            return
        }
        battery1.write()
        if (secondBatteryBox.checked)
            battery2.write()
        safety.generalFailsafeTrigger(gcsBox.currentIndex, throttleBox.currentIndex, Number(pwmField.text))
        safety.geoFence(fenceActionBox.currentIndex, Number(fenceRadiusField.text), Number(fenceAltitudeField.text))
        console.info("safety: failsafe settings sent")
        inform(safety.safetyAppliedText(safety.getSafetyStatus()))
    }
    // The throttle channel's pulse width as the vehicle reports it now.
    function throttlePwm() {
        return UIUpdater.getRCPWMChannelValue(safety.throttleChannel())
    }
    function findThreshold() {
        whenConnected(function() { rcOffDialog.ask("", safety.rcOffPrompt()) })
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    SafetyController { id: safety }
    QtObject {
        id: d
        property int offPwm: 0
    }

    // One battery's failsafe fields; `number` is the battery's, 1 or 2.
    component BatteryFailsafe: GridLayout {
        id: battery
        property string name
        property int number
        property alias lowActionBox: lowActionBox
        property alias criticalActionBox: criticalActionBox
        property alias lowVoltageField: lowVoltageField
        property alias criticalVoltageField: criticalVoltageField
        property alias lowMahField: lowMahField
        property alias criticalMahField: criticalMahField
        property bool takesFocus: false

        function load() {
            var held = safety.batterySettings(number)
            lowActionBox.currentIndex = held.lowAction
            criticalActionBox.currentIndex = held.criticalAction
            lowVoltageField.text = held.lowVoltage
            criticalVoltageField.text = held.criticalVoltage
            lowMahField.text = held.lowMah
            criticalMahField.text = held.criticalMah
        }
        function problem() {
            var found = safety.batteryFailsafeProblem(name, lowVoltageField.text, criticalVoltageField.text,
                                                      lowMahField.text, criticalMahField.text)
            if (found === "" && (lowActionBox.currentIndex < 0 || criticalActionBox.currentIndex < 0))
                found = qsTr("Please choose the low and critical actions of %1.").arg(name)
            return found
        }
        function write() {
            var args = [lowActionBox.currentIndex, criticalActionBox.currentIndex, Number(lowVoltageField.text),
                        Number(criticalVoltageField.text), Number(lowMahField.text), Number(criticalMahField.text)]
            if (number === 1)
                safety.battery1FailSafeTriggers(args[0], args[1], args[2], args[3], args[4], args[5])
            else
                safety.battery2FailSafeTriggers(args[0], args[1], args[2], args[3], args[4], args[5])
        }

        columns: 6
        columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: "Low Action" }
        ComboBox { id: lowActionBox; objectName: "battery" + battery.number + "lowActionBox"; Layout.preferredWidth: 200
                   model: safety.batteryActionLabels() }
        Item { width: 1; height: 1 }
        Label { text: "Critical Action" }
        ComboBox { id: criticalActionBox; objectName: "battery" + battery.number + "criticalActionBox"; Layout.preferredWidth: 200
                   model: safety.batteryActionLabels() }
        Item { width: 1; height: 1 }
        Label { text: "Low Voltage Threshold" }
        TextField { id: lowVoltageField; objectName: "battery" + battery.number + "lowVoltageField"; Layout.preferredWidth: 200
                    selectByMouse: true; focus: battery.takesFocus; onAccepted: root.apply() }
        Label { text: "V" }
        Label { text: "Critical Voltage Threshold" }
        TextField { id: criticalVoltageField; objectName: "battery" + battery.number + "criticalVoltageField"
                    Layout.preferredWidth: 200; selectByMouse: true; onAccepted: root.apply() }
        Label { text: "V" }
        Label { text: "Low mAh Threshold" }
        TextField { id: lowMahField; objectName: "battery" + battery.number + "lowMahField"; Layout.preferredWidth: 200
                    selectByMouse: true; onAccepted: root.apply() }
        Label { text: "mAh" }
        Label { text: "Critical mAh Threshold" }
        TextField { id: criticalMahField; objectName: "battery" + battery.number + "criticalMahField"; Layout.preferredWidth: 200
                    selectByMouse: true; onAccepted: root.apply() }
        Label { text: "mAh" }
    }

    component Heading: Text {
        font.family: root.fontFamily
        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        font.bold: true
        color: StyleGlobalConsts.getThemeColor()
        Layout.topMargin: StyleGlobalConsts.getTinyLabelPixelSize()
    }

    Heading { text: qsTr("Battery 1 Failsafe") }
    BatteryFailsafe { id: battery1; name: "Battery 1"; number: 1; takesFocus: true }

    RowLayout {
        Heading { text: qsTr("Battery 2 Failsafe") }
        CheckBox {
            id: secondBatteryBox
            objectName: "secondBatteryBox"
            text: qsTr("Second battery fitted")
            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
        }
    }
    BatteryFailsafe { id: battery2; name: "Battery 2"; number: 2; enabled: secondBatteryBox.checked }

    Heading { text: qsTr("Failsafe Triggers") }
    GridLayout {
        columns: 3
        columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: "Ground Station Failsafe" }
        ComboBox { id: gcsBox; objectName: "gcsBox"; Layout.preferredWidth: 330; model: safety.gcsFailsafeLabels() }
        Item { width: 1; height: 1 }
        Label { text: "Throttle Failsafe" }
        ComboBox { id: throttleBox; objectName: "throttleBox"; Layout.preferredWidth: 330
                   model: safety.throttleFailsafeLabels() }
        Item { width: 1; height: 1 }
        Label { text: "PWM Threshold" }
        TextField { id: pwmField; objectName: "pwmField"; Layout.preferredWidth: 330; selectByMouse: true
                    placeholderText: "[Min 925- Max 1100]"; onAccepted: root.apply() }
        RowLayout {
            Label { text: "[Min 925- Max 1100]" }
            VantrelButton {
                id: findThresholdButton
                objectName: "findThresholdButton"
                text: qsTr("Find from RC")
                onClicked: root.findThreshold()
            }
        }
    }

    Heading { text: qsTr("Geofence") }
    GridLayout {
        columns: 3
        columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: "Fence Action" }
        ComboBox { id: fenceActionBox; objectName: "fenceActionBox"; Layout.preferredWidth: 330
                   model: safety.fenceActionLabels() }
        Item { width: 1; height: 1 }
        Label { text: "Fence Radius" }
        TextField { id: fenceRadiusField; objectName: "fenceRadiusField"; Layout.preferredWidth: 330
                    selectByMouse: true; onAccepted: root.apply() }
        Label { text: "m [Min 30 - Max 10000]" }
        Label { text: "Fence Maximum Altitude" }
        TextField { id: fenceAltitudeField; objectName: "fenceAltitudeField"; Layout.preferredWidth: 330
                    selectByMouse: true; onAccepted: root.apply() }
        Label { text: "m [Min 10 - Max 1000]" }
    }

    VantrelButton {
        id: applyButton
        objectName: "applyButton"
        text: qsTr("Apply")
        onClicked: root.apply()
    }

    VantrelConfirmDialog {
        id: rcOffDialog
        objectName: "rcOffDialog"
        informOnly: true
        onAccepted: {
            d.offPwm = root.throttlePwm()
            rcOnDialog.ask("", safety.rcOnPrompt(d.offPwm))
        }
    }
    VantrelConfirmDialog {
        id: rcOnDialog
        objectName: "rcOnDialog"
        informOnly: true
        onAccepted: {
            var on = root.throttlePwm()
            var proposed = safety.proposedThrottleThreshold(d.offPwm, on)
            if (proposed >= 0)
                pwmField.text = String(proposed)
            root.inform(safety.throttleThresholdAnswer(d.offPwm, on))
        }
    }
}
