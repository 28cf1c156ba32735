import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import FlightModesControllerLib 1.0

// The six positions of the vehicle's mode switch, the RC channel that carries it and simple mode;
// the position the switch is in now is marked while the vehicle reports its RC input.
SetupPage {
    id: root
    objectName: "flightModesSetup"
    title: "FLIGHT MODES"

    readonly property alias channelBox: channelBox
    readonly property alias modeBoxes: modeRepeater
    readonly property alias simpleSwitch: simpleSwitch
    readonly property alias updateButton: updateButton
    readonly property alias slotText: slotText
    // The switch position shown as current (1 to 6), 0 while none is known.
    property int activeSlot: 0
    onActiveSlotChanged: console.info("FlightModesSetup: switch position " + activeSlot)

    function modeBox(slot) {
        return modeRepeater.itemAt(slot - 1).box
    }
    function reload() {
        FlightModesController.getAllUpdatedFlightModesFromDatabase()
        var indexes = [FlightModesController.getFlightMode1(), FlightModesController.getFlightMode2(),
                       FlightModesController.getFlightMode3(), FlightModesController.getFlightMode4(),
                       FlightModesController.getFlightMode5(), FlightModesController.getFlightMode6()]
        for (var slot = 1; slot <= 6; ++slot) {
            var index = indexes[slot - 1]
            modeBox(slot).currentIndex = index < modeBox(slot).count ? index : -1
        }
        channelBox.currentIndex = FlightModesController.modeChannelPosition(FlightModesController.getFlightModeChannel())
        simpleSwitch.checked = FlightModesController.getSimpleMode() !== 0
        refreshSlot()
    }
    function refreshSlot() {
        activeSlot = FlightModesController.currentSlot()
    }
    function update() {
        var indexes = []
        for (var slot = 1; slot <= 6; ++slot)
            indexes.push(modeBox(slot).currentIndex)
        var problem = FlightModesController.settingsProblem(indexes, channelBox.currentIndex)
        if (problem.length > 0) {
            inform(problem)
            return
        }
        whenConnected(function() {
            FlightModesController.setFlightMode1(indexes[0])
            FlightModesController.setFlightMode2(indexes[1])
            FlightModesController.setFlightMode3(indexes[2])
            FlightModesController.setFlightMode4(indexes[3])
            FlightModesController.setFlightMode5(indexes[4])
            FlightModesController.setFlightMode6(indexes[5])
            FlightModesController.setFlightModeChannel(FlightModesController.modeChannelValue(channelBox.currentIndex))
            if (FlightModesController.simpleModeChanged(simpleSwitch.checked))
                FlightModesController.setSimpleMode(simpleSwitch.checked ? 1 : 0)
            console.info("FlightModesSetup: flight modes sent")
            inform(LocalStrings.getLocalTextValue("parameterMessage"))
        })
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    // The switch position follows the vehicle's RC reports; the page asks for it while shown.
    Timer {
        interval: 500
        repeat: true
        running: root.visible
        onTriggered: root.refreshSlot()
    }

    RowLayout {
        spacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: "Flight Mode Channel"; Layout.preferredWidth: 220 }
        ComboBox {
            id: channelBox
            objectName: "channelBox"
            Layout.preferredWidth: 220
            model: FlightModesController.modeChannelLabels()
        }
    }
    Text {
        id: slotText
        objectName: "slotText"
        text: root.activeSlot > 0 ? "Current switch position: " + root.activeSlot
                                    + " (" + FlightModesController.slotPwmBand(root.activeSlot) + ")"
                                  : "No RC input from the mode switch yet."
        color: StyleGlobalConsts.getTextSecondaryColor()
        font.family: root.fontFamily
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
    }
    Repeater {
        id: modeRepeater
        model: 6
        Rectangle {
            readonly property alias box: box
            readonly property bool current: root.activeSlot === index + 1
            objectName: "modeRow_" + (index + 1)
            Layout.preferredWidth: row.implicitWidth + 16
            Layout.preferredHeight: row.implicitHeight + 8
            radius: 4
            color: current ? StyleGlobalConsts.getThemeColor() : "transparent"
            RowLayout {
                id: row
                anchors.verticalCenter: parent.verticalCenter
                x: 8
                spacing: StyleGlobalConsts.getSmallLabelPixelSize()
                Label {
                    text: "Flight Mode " + (index + 1)
                    font.bold: current
                    Layout.preferredWidth: 212
                }
                ComboBox {
                    id: box
                    objectName: "modeBox_" + (index + 1)
                    Layout.preferredWidth: 220
                    model: FlightModesController.getFlightModes()
                }
                Label { text: FlightModesController.slotPwmBand(index + 1); font.bold: current }
            }
        }
    }
    Switch {
        id: simpleSwitch
        objectName: "simpleSwitch"
        text: "Simple Mode"
    }
    VantrelButton {
        id: updateButton
        objectName: "updateButton"
        text: qsTr("Update")
        onClicked: root.update()
    }
}
