import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import SerialPortLib 1.0
import PowerSetupLib 1.0
import PowerSetupModelLib 1.0
import SensorComponentControllerLib 1.0

// The vehicle's battery monitor: which sensor measures the battery, its capacity, the arming voltage,
// the sensor's pins and scales, and what the vehicle measures now. Two dialogs set the scales from a
// voltmeter's and a current meter's readings.
SetupPage {
    id: root
    objectName: "powerSetup"
    title: qsTr("POWER")

    readonly property alias monitorBox: monitorBox
    readonly property alias capacityField: capacityField
    readonly property alias armingVoltageField: armingVoltageField
    readonly property alias sensorBox: sensorBox
    readonly property alias currentPinBox: currentPinBox
    readonly property alias voltagePinBox: voltagePinBox
    readonly property alias multiplierField: multiplierField
    readonly property alias ampsPerVoltField: ampsPerVoltField
    readonly property alias ampsOffsetField: ampsOffsetField
    readonly property alias vehicleVoltageText: vehicleVoltageText
    readonly property alias vehicleCurrentText: vehicleCurrentText
    readonly property alias updateButton: updateButton
    readonly property alias rebootQuestion: rebootQuestion
    readonly property alias voltageDialog: voltageDialog
    readonly property alias currentDialog: currentDialog
    // Pins and scales are typed only for a sensor the list has no preset for.
    readonly property bool customSensor: PowerSetup.isCustomSensor(sensorBox.currentIndex)

    // The fields show the model; what the operator changes goes back into it until the next reload.
    function reload() { settings.reload() }
    // A preset shows what it will set before it is sent.
    function showPreset(position) { settings.showPreset(position) }
    function update() {
        var problem = PowerSetup.settingsProblem(capacityField.text, armingVoltageField.text, multiplierField.text,
                                                 ampsPerVoltField.text, ampsOffsetField.text,
                                                 monitorBox.currentIndex)
        if (problem.length > 0) {
            inform(problem)
            return
        }
        whenConnected(function() {
            var monitorChanged = PowerSetup.applySettings(monitorBox.currentIndex, Number(capacityField.text),
                                                          Number(armingVoltageField.text), sensorBox.currentIndex,
                                                          currentPinBox.currentIndex, voltagePinBox.currentIndex,
                                                          Number(multiplierField.text), Number(ampsPerVoltField.text),
                                                          Number(ampsOffsetField.text))
            console.info("powerSetup: battery monitor settings sent")
            root.reload()
            if (monitorChanged)
                rebootQuestion.ask("", "Parameters are sent to device. The vehicle uses a new battery monitor only after a reboot. Reboot the vehicle now?")
            else
                inform("Parameters are sent to device.")
        })
    }
    function calibrate(dialog, field, calculation) {
        whenConnected(function() {
            var answer = calculation(field.text)
            dialog.close()
            root.reload()
            inform(answer)
        })
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    PowerSetupModel { id: settings }
    SensorComponentController { id: rebooter }
    Connections {
        target: MySerialPort
        function onParamDownloadSuccessfully() { root.reload() }
    }
    // What the vehicle measures, refreshed while the page is shown.
    Timer {
        interval: 1000
        repeat: true
        triggeredOnStart: true
        running: root.visible
        onTriggered: settings.refreshReadings()
    }

    GridLayout {
        columns: 3
        columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: "Battery Monitor" }
        ComboBox { id: monitorBox; objectName: "monitorBox"; Layout.preferredWidth: 260
                   model: PowerSetup.batteryMonitorLabels()
                   currentIndex: settings.monitorPosition; onActivated: settings.monitorPosition = index }
        Item { width: 1; height: 1 }
        Label { text: "Battery Capacity" }
        // The page opens at the capacity, the value most often changed.
        TextField { id: capacityField; objectName: "capacityField"; Layout.preferredWidth: 260; selectByMouse: true
                    focus: true; onAccepted: root.update()
                    text: settings.capacityText; onTextEdited: settings.capacityText = text }
        Label { text: "mAh" }
        Label { text: "Minimum Arming Voltage" }
        TextField { id: armingVoltageField; objectName: "armingVoltageField"; Layout.preferredWidth: 260
                    selectByMouse: true; onAccepted: root.update()
                    text: settings.armingVoltageText; onTextEdited: settings.armingVoltageText = text }
        Label { text: "V" }
        Label { text: "Power Sensor" }
        ComboBox { id: sensorBox; objectName: "sensorBox"; Layout.preferredWidth: 260
                   model: PowerSetup.powerSensorLabels()
                   currentIndex: settings.sensorPosition
                   onActivated: { settings.sensorPosition = index; root.showPreset(index) } }
        Item { width: 1; height: 1 }
        Label { text: "Current Pin" }
        ComboBox { id: currentPinBox; objectName: "currentPinBox"; Layout.preferredWidth: 260
                   enabled: root.customSensor; model: PowerSetup.currentPinLabels()
                   currentIndex: settings.currentPinPosition; onActivated: settings.currentPinPosition = index }
        Item { width: 1; height: 1 }
        Label { text: "Voltage Pin" }
        ComboBox { id: voltagePinBox; objectName: "voltagePinBox"; Layout.preferredWidth: 260
                   enabled: root.customSensor; model: PowerSetup.voltagePinLabels()
                   currentIndex: settings.voltagePinPosition; onActivated: settings.voltagePinPosition = index }
        Item { width: 1; height: 1 }
        Label { text: "Voltage Multiplier" }
        TextField { id: multiplierField; objectName: "multiplierField"; Layout.preferredWidth: 260
                    enabled: root.customSensor; selectByMouse: true; onAccepted: root.update()
                    text: settings.voltageMultiplierText; onTextEdited: settings.voltageMultiplierText = text }
        VantrelButton { objectName: "voltageDialogButton"; text: qsTr("Calculate"); onClicked: voltageDialog.open() }
        Label { text: "Amps per Volt" }
        TextField { id: ampsPerVoltField; objectName: "ampsPerVoltField"; Layout.preferredWidth: 260
                    enabled: root.customSensor; selectByMouse: true; onAccepted: root.update()
                    text: settings.ampsPerVoltText; onTextEdited: settings.ampsPerVoltText = text }
        VantrelButton { objectName: "currentDialogButton"; text: qsTr("Calculate"); onClicked: currentDialog.open() }
        Label { text: "Amps Offset" }
        TextField { id: ampsOffsetField; objectName: "ampsOffsetField"; Layout.preferredWidth: 260
                    enabled: root.customSensor; selectByMouse: true; onAccepted: root.update()
                    text: settings.ampsOffsetText; onTextEdited: settings.ampsOffsetText = text }
        Label { text: "V" }
        Label { text: "Vehicle Voltage" }
        Label { id: vehicleVoltageText; objectName: "vehicleVoltageText"; font.bold: true
                text: settings.vehicleVoltageText }
        Item { width: 1; height: 1 }
        Label { text: "Vehicle Current" }
        Label { id: vehicleCurrentText; objectName: "vehicleCurrentText"; font.bold: true
                text: settings.vehicleCurrentText }
        Item { width: 1; height: 1 }
    }
    VantrelButton {
        id: updateButton
        objectName: "updateButton"
        text: qsTr("Update")
        onClicked: root.update()
    }

    VantrelConfirmDialog {
        id: rebootQuestion
        objectName: "rebootQuestion"
        onAccepted: {
            rebooter.rebootVehicle()
            console.info("powerSetup: vehicle reboot requested")
        }
    }

    // One scale dialog: the text, the vehicle's reading beside the measured one, Calculate.
    component ScaleDialog: Popup {
        id: scaleDialog
        property string title
        property string explanation
        property string vehicleReading
        property alias measuredField: measuredField
        property alias calculateButton: calculateButton
        signal calculate()

        modal: true
        focus: true
        anchors.centerIn: Overlay.overlay
        padding: StyleGlobalConsts.getButtonPixelSize()
        width: 520
        onOpened: {
            measuredField.text = ""
            measuredField.forceActiveFocus()
            console.info("powerSetup: scale dialog " + title)
        }
        onClosed: if (root.visible) root.forceActiveFocus()
        background: Rectangle {
            color: StyleGlobalConsts.getBackgroundSecondaryColor()
            border.color: StyleGlobalConsts.getThemeColor()
            radius: 6
        }
        ColumnLayout {
            width: parent.width
            spacing: StyleGlobalConsts.getSmallLabelPixelSize()
            Text {
                text: scaleDialog.title
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            Text {
                Layout.fillWidth: true
                text: scaleDialog.explanation
                wrapMode: Text.WordWrap
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                color: StyleGlobalConsts.getTextSecondaryColor()
            }
            GridLayout {
                columns: 2
                Label { text: qsTr("Vehicle reading") }
                Label { text: scaleDialog.vehicleReading; font.bold: true }
                Label { text: qsTr("Measured") }
                TextField { id: measuredField; objectName: "measuredField"; Layout.preferredWidth: 200
                            selectByMouse: true; onAccepted: scaleDialog.calculate() }
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                VantrelButton { text: qsTr("Close"); fillColor: StyleGlobalConsts.getTextSecondaryColor()
                                onClicked: scaleDialog.close() }
                VantrelButton { id: calculateButton; objectName: "calculateButton"; text: qsTr("Calculate")
                                onClicked: scaleDialog.calculate() }
            }
        }
    }

    ScaleDialog {
        id: voltageDialog
        objectName: "voltageDialog"
        title: "Calculate Voltage Multiplier"
        explanation: "Measure battery voltage using an external voltmeter and enter the value below. Click Calculate to set the new voltage multiplier."
        vehicleReading: vehicleVoltageText.text
        onCalculate: root.calibrate(voltageDialog, voltageDialog.measuredField,
                                    function(text) { return PowerSetup.calibrateVoltageMultiplier(text) })
    }
    ScaleDialog {
        id: currentDialog
        objectName: "currentDialog"
        title: "Calculate Amps per Volt"
        explanation: "Measure current draw using an external current meter and enter the value below. Click Calculate to set the new amps per volt value."
        vehicleReading: vehicleCurrentText.text
        onCalculate: root.calibrate(currentDialog, currentDialog.measuredField,
                                    function(text) { return PowerSetup.calibrateAmpsPerVolt(text) })
    }
}
