import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import ParachuteSetupLib 1.0

// The vehicle's parachute: on or off, how it is released, its servo positions and when it may open.
SetupPage {
    id: root
    objectName: "parachuteSettings"
    title: qsTr("PARACHUTE")

    readonly property alias enableSwitch: enableSwitch
    readonly property alias typeBox: typeBox
    readonly property alias servoOnField: servoOnField
    readonly property alias servoOffField: servoOffField
    readonly property alias minAltitudeField: minAltitudeField
    readonly property alias delayField: delayField
    readonly property alias sinkRateField: sinkRateField
    readonly property alias updateButton: updateButton

    function reload() {
        enableSwitch.checked = ParachuteSetup.getParachuteEnable() !== 0
        typeBox.currentIndex = ParachuteSetup.parachuteTypePosition(ParachuteSetup.getParachuteType())
        servoOnField.text = ParachuteSetup.getParachuteServoPWMOn()
        servoOffField.text = ParachuteSetup.getParachuteServoPWMOff()
        minAltitudeField.text = ParachuteSetup.getParachuteMinimumAltitude()
        delayField.text = ParachuteSetup.getParachuteReleaseDelay()
        sinkRateField.text = ParachuteSetup.getParachuteCriticalSinkRate()
    }
    function update() {
        var problem = ParachuteSetup.settingsProblem(servoOnField.text, servoOffField.text, minAltitudeField.text,
                                                     delayField.text, sinkRateField.text)
        if (problem.length > 0) {
            inform(problem)
            return
        }
        if (typeBox.currentIndex < 0) {
            inform(qsTr("Please choose the parachute type."))
            return
        }
        whenConnected(function() {
            ParachuteSetup.setParachuteEnable(enableSwitch.checked ? 1 : 0)
            ParachuteSetup.setParachuteType(ParachuteSetup.parachuteTypeCode(typeBox.currentIndex))
            ParachuteSetup.setParachuteServoPWMOn(Number(servoOnField.text))
            ParachuteSetup.setParachuteServoPWMOff(Number(servoOffField.text))
            ParachuteSetup.setParachuteMinimumAlitude(Number(minAltitudeField.text))
            ParachuteSetup.setParachuteReleaseDelay(Number(delayField.text))
            ParachuteSetup.setParachuteCriticalSinkRate(Number(sinkRateField.text))
            inform(LocalStrings.getLocalTextValue("parameterMessage"))
        })
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    Switch {
        id: enableSwitch
        objectName: "enableSwitch"
        text: "Parachute Enabled"
    }
    GridLayout {
        columns: 3
        columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: "Parachute Type" }
        ComboBox { id: typeBox; objectName: "typeBox"; Layout.preferredWidth: 200
                   model: ParachuteSetup.parachuteTypeLabels() }
        Item { width: 1; height: 1 }
        Label { text: "Parachute Servo ON" }
        TextField { id: servoOnField; objectName: "servoOnField"; Layout.preferredWidth: 200; selectByMouse: true }
        Label { text: "PWM [Min 1000 - Max 2000]" }
        Label { text: "Parachute Servo OFF" }
        TextField { id: servoOffField; objectName: "servoOffField"; Layout.preferredWidth: 200; selectByMouse: true }
        Label { text: "PWM [Min 1000 - Max 2000]" }
        Label { text: "Parachute Minimum Altitude" }
        TextField { id: minAltitudeField; objectName: "minAltitudeField"; Layout.preferredWidth: 200; selectByMouse: true }
        Label { text: "Min 0 - Max 32000" }
        Label { text: "Parachute Delay" }
        TextField { id: delayField; objectName: "delayField"; Layout.preferredWidth: 200; selectByMouse: true }
        Label { text: "Min 0 - Max 5000" }
        Label { text: "Parachute Critical Sink Rate" }
        TextField { id: sinkRateField; objectName: "sinkRateField"; Layout.preferredWidth: 200; selectByMouse: true }
        Label { text: "m/s Min 0 - Max 15" }
    }
    VantrelButton {
        id: updateButton
        objectName: "updateButton"
        text: qsTr("Update")
        onClicked: root.update()
    }
}
