import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import EscCalibrationLib 1.0

// ESC calibration: the steps, the operator's word that the propellers are off, Calibrate, and what
// the vehicle reports while it calibrates.
SetupPage {
    id: root
    objectName: "escCalibration"
    title: qsTr("ESC CALIBRATION")

    readonly property alias propellersRemovedBox: propellersRemovedBox
    readonly property alias calibrateButton: calibrateButton
    readonly property alias cancelButton: cancelButton
    readonly property alias stepText: stepText
    readonly property alias statusLog: statusLog
    readonly property alias calibration: esc

    function calibrate() {
        whenConnected(function() { inform(esc.start()) })
    }

    EscCalibration {
        id: esc
        propellersRemoved: propellersRemovedBox.checked
        onFinished: root.inform(text)
    }

    Text {
        objectName: "escSteps"
        Layout.fillWidth: true
        text: LocalStrings.getLocalTextValue("CalibrateEscSteps")
        wrapMode: Text.WordWrap
        font.family: root.fontFamily
        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        color: StyleGlobalConsts.getTextPrimaryColor()
    }
    CheckBox {
        id: propellersRemovedBox
        objectName: "propellersRemovedBox"
        text: "Propellers are removed"
        enabled: !esc.running
        focus: true
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
    }
    RowLayout {
        spacing: StyleGlobalConsts.getSmallLabelPixelSize()
        VantrelButton {
            id: calibrateButton
            objectName: "calibrateButton"
            text: qsTr("Calibrate")
            enabled: esc.canStart
            onClicked: root.calibrate()
        }
        VantrelButton {
            id: cancelButton
            objectName: "cancelButton"
            text: qsTr("Cancel")
            enabled: esc.running
            fillColor: StyleGlobalConsts.getTextSecondaryColor()
            onClicked: esc.cancel()
        }
    }
    Text {
        id: stepText
        objectName: "stepText"
        Layout.fillWidth: true
        text: esc.stepText
        wrapMode: Text.WordWrap
        font.family: root.fontFamily
        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        font.bold: true
        color: esc.running ? StyleGlobalConsts.getThemeColor() : StyleGlobalConsts.getTextPrimaryColor()
    }
    Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: 220
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
        radius: 4
        ScrollView {
            anchors.fill: parent
            anchors.margins: 6
            TextArea {
                id: statusLog
                objectName: "statusLog"
                readOnly: true
                wrapMode: TextEdit.Wrap
                text: esc.log.join("\n")
                font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
        }
    }
}
