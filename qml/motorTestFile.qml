import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import MotorTestLib 1.0

// Bench test of single motors: a slider per motor, usable only once the operator confirms that the
// propellers are off; letting a slider go spins that motor at its throttle for two seconds.
SetupPage {
    id: root
    objectName: "motorTest"
    title: qsTr("MOTOR TEST")

    readonly property alias propellersRemovedBox: propellersRemovedBox
    readonly property alias sliders: sliderRepeater

    function spin(motor, percent) {
        whenConnected(function() {
            MotorTest.startMotor(motor, percent)
            console.info("motorTest: motor " + motor + " at " + percent + "%")
        })
    }

    CheckBox {
        id: propellersRemovedBox
        objectName: "propellersRemovedBox"
        text: "Propellers are removed: Enable motor sliders"
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
    }
    Text {
        visible: propellersRemovedBox.checked
        text: "Carefull: Motor Sliders are enabled"
        color: "#d32f2f"
        font.family: root.fontFamily
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
    }
    RowLayout {
        spacing: StyleGlobalConsts.getButtonPixelSize()
        Repeater {
            id: sliderRepeater
            model: 6
            ColumnLayout {
                property alias slider: slider
                Slider {
                    id: slider
                    objectName: "motorSlider_" + (index + 1)
                    orientation: Qt.Vertical
                    from: 0
                    to: 100
                    stepSize: 1
                    enabled: propellersRemovedBox.checked
                    Layout.preferredHeight: 220
                    onPressedChanged: if (!pressed && value > 0) root.spin(index + 1, Math.round(value))
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: qsTr("Motor %1\n%2%").arg(index + 1).arg(Math.round(slider.value))
                    horizontalAlignment: Text.AlignHCenter
                    font.family: root.fontFamily
                    font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                    color: StyleGlobalConsts.getTextPrimaryColor()
                }
            }
        }
    }
}
