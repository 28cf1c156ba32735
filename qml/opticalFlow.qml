import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import SetFlightParametersLib 1.0

// The vehicle's optical flow sensor: on or off, its scale corrections and how it is turned on the frame.
SetupPage {
    id: root
    objectName: "opticalFlow"
    title: "OPTICAL FLOW"

    readonly property alias enableBox: enableBox
    readonly property alias xScalerField: xScalerField
    readonly property alias yScalerField: yScalerField
    readonly property alias yawField: yawField
    readonly property alias updateButton: updateButton

    function reload() {
        var held = flight.opticalFlowSettings()
        enableBox.currentIndex = held.enable
        xScalerField.text = held.xScaler
        yScalerField.text = held.yScaler
        yawField.text = held.yawAlignment
    }
    function update() {
        var answer = flight.updateOpticalFlow(enableBox.currentIndex, xScalerField.text, yScalerField.text,
                                              yawField.text)
        console.info("opticalFlow: " + answer)
        inform(answer)
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    SetFlightParameters { id: flight }

    GridLayout {
        columns: 3
        columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: "Optical Flow" }
        ComboBox {
            id: enableBox
            objectName: "enableBox"
            Layout.preferredWidth: 200
            model: flight.enableLabels()
            displayText: currentIndex < 0 ? "--" : currentText
        }
        Item { width: 1; height: 1 }
        Label { text: "X Axis Scale Factor" }
        TextField {
            id: xScalerField
            objectName: "xScalerField"
            Layout.preferredWidth: 200
            selectByMouse: true
            Keys.onReturnPressed: root.update()
            Keys.onEnterPressed: root.update()
        }
        Label { text: "[Min -200 - Max 200]" }
        Label { text: "Y Axis Scale Factor" }
        TextField {
            id: yScalerField
            objectName: "yScalerField"
            Layout.preferredWidth: 200
            selectByMouse: true
            Keys.onReturnPressed: root.update()
            Keys.onEnterPressed: root.update()
        }
        Label { text: "[Min -200 - Max 200]" }
        Label { text: "Yaw Alignment" }
        TextField {
            id: yawField
            objectName: "yawField"
            Layout.preferredWidth: 200
            selectByMouse: true
            Keys.onReturnPressed: root.update()
            Keys.onEnterPressed: root.update()
        }
        Label { text: "centi-degrees [Min -18000 - Max 18000]" }
    }
    VantrelButton {
        id: updateButton
        objectName: "updateButton"
        text: qsTr("Update")
        onClicked: root.update()
    }
}
