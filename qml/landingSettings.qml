import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import SetFlightParametersLib 1.0

// How fast the vehicle descends for the last stage of a landing and above it.
SetupPage {
    id: root
    objectName: "landingSettings"
    title: "LANDING"

    readonly property alias landSpeedField: landSpeedField
    readonly property alias landSpeedHighField: landSpeedHighField
    readonly property alias updateButton: updateButton

    function reload() {
        var held = flight.landingSettings()
        landSpeedField.text = held.landSpeed
        landSpeedHighField.text = held.landSpeedHigh
    }
    function update() {
        var answer = flight.updateLanding(landSpeedField.text, landSpeedHighField.text)
        console.info("landingSettings: " + answer)
        inform(answer)
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    SetFlightParameters { id: flight }

    GridLayout {
        columns: 3
        columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: "Land Speed" }
        TextField {
            id: landSpeedField
            objectName: "landSpeedField"
            Layout.preferredWidth: 200
            selectByMouse: true
            Keys.onReturnPressed: root.update()
            Keys.onEnterPressed: root.update()
        }
        Label { text: "cm/s [Min 30 - Max 200]" }
        Label { text: "Land Speed High" }
        TextField {
            id: landSpeedHighField
            objectName: "landSpeedHighField"
            Layout.preferredWidth: 200
            selectByMouse: true
            Keys.onReturnPressed: root.update()
            Keys.onEnterPressed: root.update()
        }
        Label { text: "cm/s [Min 0 - Max 500]" }
    }
    Text {
        text: "Land Speed High 0: above the last stage the vehicle descends at its waypoint descent speed (WPNAV_SPEED_DN)."
        color: StyleGlobalConsts.getTextSecondaryColor()
        font.family: root.fontFamily
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
        wrapMode: Text.WordWrap
        Layout.fillWidth: true
    }
    VantrelButton {
        id: updateButton
        objectName: "updateButton"
        text: qsTr("Update")
        onClicked: root.update()
    }
}
