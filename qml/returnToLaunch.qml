import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import safetyLib 1.0
import VehicleTypeManagerLib 1.0

// Return-to-launch settings: the altitude of the return, the loiter above home, the descent speed
// and the final altitude; for a plane or a quad-plane also how it returns (RTL Mode).
SetupPage {
    id: root
    objectName: "returnToLaunch"
    title: qsTr("RETURN TO LAUNCH")

    readonly property alias currentAltitudeBox: currentAltitudeBox
    readonly property alias altitudeField: altitudeField
    readonly property alias loiterField: loiterField
    readonly property alias landSpeedField: landSpeedField
    readonly property alias finalAltitudeField: finalAltitudeField
    readonly property alias rtlModeField: rtlModeField
    readonly property alias updateButton: updateButton
    property bool rtlModeOffered: false

    function reload() {
        var held = safety.returnSettings()
        currentAltitudeBox.checked = held.currentAltitude
        altitudeField.text = held.altitude
        loiterField.text = held.loiterTime
        landSpeedField.text = held.landSpeed
        finalAltitudeField.text = held.finalAltitude
        rtlModeField.text = held.rtlMode
        rtlModeOffered = safety.offersRtlMode()
    }
    function update() {
        var problem = safety.returnSettingsProblem(currentAltitudeBox.checked, altitudeField.text, loiterField.text,
                                                   landSpeedField.text, finalAltitudeField.text)
        if (problem.length === 0 && rtlModeOffered)
            problem = safety.rtlModeProblem(rtlModeField.text)
        if (problem.length > 0) {
            inform(problem)
            return
        }
        whenConnected(function() {
            if (currentAltitudeBox.checked)
                safety.returnCurrentAltitude()
            else
                safety.returnSpecificAltitude(Number(altitudeField.text))
            safety.loiterHomeAbove(Number(loiterField.text))
            safety.landWithDescend(Number(landSpeedField.text))
            safety.finalLoiterAltitude(Number(finalAltitudeField.text))
            if (rtlModeOffered)
                VehicleTypeManager.setRTLModeValue(Number(rtlModeField.text))
            inform("Parameters are sent to device.")
        })
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    SafetyController { id: safety }
    Connections {
        target: VehicleTypeManager
        function onVehicleTypeChanged() { root.rtlModeOffered = safety.offersRtlMode() }
    }

    CheckBox {
        id: currentAltitudeBox
        objectName: "currentAltitudeBox"
        text: "Return At Current Altitude"
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
    }
    GridLayout {
        columns: 3
        columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: "Return At Specific Altitude"; enabled: !currentAltitudeBox.checked }
        TextField { id: altitudeField; objectName: "altitudeField"; enabled: !currentAltitudeBox.checked
                    Layout.preferredWidth: 160; selectByMouse: true }
        Label { text: "cm"; enabled: !currentAltitudeBox.checked }
        Label { text: "Loiter Above Home" }
        TextField { id: loiterField; objectName: "loiterField"; Layout.preferredWidth: 160; selectByMouse: true }
        Label { text: "ms" }
        Label { text: "Land With Descend Speed" }
        TextField { id: landSpeedField; objectName: "landSpeedField"; Layout.preferredWidth: 160; selectByMouse: true }
        Label { text: "cm/s" }
        Label { text: "Final Land Altitude" }
        TextField { id: finalAltitudeField; objectName: "finalAltitudeField"; Layout.preferredWidth: 160
                    selectByMouse: true }
        Label { text: "cm" }
        Label { text: "RTL Mode"; visible: root.rtlModeOffered }
        TextField { id: rtlModeField; objectName: "rtlModeField"; visible: root.rtlModeOffered
                    Layout.preferredWidth: 160; selectByMouse: true }
        Label { text: "[Min 0 - Max 3]"; visible: root.rtlModeOffered }
    }
    VantrelButton {
        id: updateButton
        objectName: "updateButton"
        text: qsTr("Update")
        onClicked: root.update()
    }
}
