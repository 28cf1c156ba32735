import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import SetFlightParametersLib 1.0

// The vehicle's own fence: on or off, what it does at the fence, which kinds of fence it keeps and
// their limits.
SetupPage {
    id: root
    objectName: "fenceSettings"
    title: "FENCE"

    readonly property alias enableBox: enableBox
    readonly property alias actionBox: actionBox
    readonly property alias altitudeSwitch: altitudeSwitch
    readonly property alias circleSwitch: circleSwitch
    readonly property alias polygonSwitch: polygonSwitch
    readonly property alias maxAltitudeField: maxAltitudeField
    readonly property alias radiusField: radiusField
    readonly property alias marginField: marginField
    readonly property alias totalField: totalField
    readonly property alias updateButton: updateButton

    function used(field) {
        return flight.fenceFieldUsed(field, altitudeSwitch.checked, circleSwitch.checked, polygonSwitch.checked)
    }
    function reload() {
        var held = flight.fenceSettings()
        enableBox.currentIndex = held.enable
        actionBox.currentIndex = held.action
        altitudeSwitch.checked = held.switches[0]
        circleSwitch.checked = held.switches[1]
        polygonSwitch.checked = held.switches[2]
        maxAltitudeField.text = held.maxAltitude
        radiusField.text = held.radius
        marginField.text = held.margin
        totalField.text = held.total
    }
    function update() {
        var answer = flight.updateFence(enableBox.currentIndex, actionBox.currentIndex, altitudeSwitch.checked,
                                        circleSwitch.checked, polygonSwitch.checked, maxAltitudeField.text,
                                        radiusField.text, marginField.text, totalField.text)
        console.info("fenceSettings: " + answer)
        inform(answer)
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    SetFlightParameters { id: flight }

    GridLayout {
        columns: 3
        columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: "Fence Enable" }
        ComboBox {
            id: enableBox
            objectName: "enableBox"
            Layout.preferredWidth: 200
            model: flight.enableLabels()
            displayText: currentIndex < 0 ? "--" : currentText
        }
        Item { width: 1; height: 1 }
        Label { text: "Fence Action" }
        ComboBox {
            id: actionBox
            objectName: "actionBox"
            Layout.preferredWidth: 200
            model: flight.fenceActionLabels()
            // -1: an action the list does not offer; it is kept.
            displayText: currentIndex < 0 ? "--" : currentText
        }
        Item { width: 1; height: 1 }
        Label { text: "Fence Type" }
        RowLayout {
            Layout.columnSpan: 2
            Switch { id: altitudeSwitch; objectName: "altitudeSwitch"; text: "Maximum Altitude" }
            Switch { id: circleSwitch; objectName: "circleSwitch"; text: "Circle" }
            Switch { id: polygonSwitch; objectName: "polygonSwitch"; text: "Polygon" }
        }
        Label { text: "Fence Maximum Altitude"; enabled: maxAltitudeField.enabled }
        TextField {
            id: maxAltitudeField
            objectName: "maxAltitudeField"
            enabled: root.used(SetFlightParameters.FenceMaximumAltitudeField)
            Layout.preferredWidth: 200
            selectByMouse: true
            Keys.onReturnPressed: root.update()
            Keys.onEnterPressed: root.update()
        }
        Label { text: "m [Min 10 - Max 1000]"; enabled: maxAltitudeField.enabled }
        Label { text: "Fence Radius"; enabled: radiusField.enabled }
        TextField {
            id: radiusField
            objectName: "radiusField"
            enabled: root.used(SetFlightParameters.FenceRadiusField)
            Layout.preferredWidth: 200
            selectByMouse: true
            Keys.onReturnPressed: root.update()
            Keys.onEnterPressed: root.update()
        }
        Label { text: "m [Min 30 - Max 10000]"; enabled: radiusField.enabled }
        Label { text: "Fence Margin" }
        TextField {
            id: marginField
            objectName: "marginField"
            enabled: root.used(SetFlightParameters.FenceMarginField)
            Layout.preferredWidth: 200
            selectByMouse: true
            Keys.onReturnPressed: root.update()
            Keys.onEnterPressed: root.update()
        }
        Label { text: "m [Min 1 - Max 10]" }
        Label { text: "Fence Total"; enabled: totalField.enabled }
        TextField {
            id: totalField
            objectName: "totalField"
            enabled: root.used(SetFlightParameters.FenceTotalField)
            Layout.preferredWidth: 200
            selectByMouse: true
            Keys.onReturnPressed: root.update()
            Keys.onEnterPressed: root.update()
        }
        Label { text: "polygon points [Min 1 - Max 20]"; enabled: totalField.enabled }
    }
    VantrelButton {
        id: updateButton
        objectName: "updateButton"
        text: qsTr("Update")
        onClicked: root.update()
    }
}
