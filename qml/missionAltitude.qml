import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import SettingsHandlerLib 1.0
import AltitudeSetupLib 1.0

// The mission altitude store of the station (readOstrel.db): the altitude kept last, and a new one to
// keep. The plan view starts its plans at the stored altitude when it first opens after a start.
SetupPage {
    id: root
    objectName: "missionAltitude"
    title: "MISSION ALTITUDE"

    readonly property alias altitudeField: altitudeField
    readonly property alias storeButton: storeButton
    readonly property alias storedText: storedText
    property string unit: ""

    function reload() {
        unit = SettingsHandler.getUnitDistance()
        store.connectToDatabase()
        store.readMissionAltitudeFromDatabase()
        storedText.text = store.hasMissionAltitude()
                ? "Stored Mission Altitude: " + Number(store.missionAltitudeInDisplayUnit().toFixed(2)) + " " + unit
                : "No mission altitude is stored yet."
    }
    function save() {
        var problem = store.storeMissionAltitude(altitudeField.text)
        if (problem.length > 0) {
            inform(problem)
            return
        }
        reload()
        console.info("missionAltitude: stored " + store.getMissionAltitude() + " m")
        inform("Mission altitude stored.")
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    AltitudeSetup { id: store }

    Text {
        id: storedText
        objectName: "storedText"
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
        color: StyleGlobalConsts.getTextPrimaryColor()
    }
    GridLayout {
        columns: 3
        columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: "Mission Altitude" }
        TextField {
            id: altitudeField
            objectName: "altitudeField"
            focus: true
            Layout.preferredWidth: 160
            selectByMouse: true
            Keys.onReturnPressed: root.save()
            Keys.onEnterPressed: root.save()
        }
        Label { text: root.unit }
    }
    Text {
        Layout.maximumWidth: 700
        wrapMode: Text.WordWrap
        text: "Kept in whole metres. The plan view starts its plans at this altitude when it first opens after the station starts."
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
        color: StyleGlobalConsts.getTextSecondaryColor()
    }
    VantrelButton {
        id: storeButton
        objectName: "storeButton"
        text: qsTr("Store")
        onClicked: root.save()
    }
}
