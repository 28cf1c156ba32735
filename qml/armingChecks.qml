import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import ArmingCheckLib 1.0

// The vehicle's arming checks as thirteen switches, written as one ARMING_CHECK mask.
SetupPage {
    id: root
    objectName: "armingChecks"
    title: "ARMING CHECKS"

    readonly property var labels: ["All", "Barometer", "Compass", "GPS Lock", "INS", "Parameters", "RC Channels",
        "Board Voltage", "Battery Level", "Airspeed", "Logging Available", "H/W Safety", "GPS Configuration"]
    property var states: []
    readonly property alias switches: switchRepeater
    readonly property alias updateButton: updateButton

    function reload() {
        var mask = checks.currentMask()
        states = checks.switchStates(mask < 0 ? 0 : mask)
        notDownloaded.visible = mask < 0
    }
    function update() {
        whenConnected(function() {
            var s = []
            for (var i = 0; i < switchRepeater.count; ++i)
                s.push(switchRepeater.itemAt(i).checked)
            checks.sendArmingCheckMsg(s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9], s[10], s[11], s[12])
            inform(qsTr("Arming checks are sent to the vehicle."))
        })
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    ArmingCheck { id: checks }

    Text {
        text: "Warning: Turning off arming checks can lead to loss of Vehicle control."
        color: "#d32f2f"
        font.family: root.fontFamily
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
    }
    Text {
        id: notDownloaded
        visible: false
        text: qsTr("The vehicle has not reported its arming checks yet.")
        color: StyleGlobalConsts.getTextSecondaryColor()
        font.family: root.fontFamily
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
    }
    GridLayout {
        columns: 3
        Repeater {
            id: switchRepeater
            model: root.labels
            CheckBox {
                objectName: "check_" + index
                text: modelData
                checked: root.states[index] === true
                font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            }
        }
    }
    VantrelButton {
        id: updateButton
        objectName: "updateButton"
        text: qsTr("Update")
        onClicked: root.update()
    }
}
