import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import TerrainSettingsLib 1.0

// Terrain following of the vehicle and the spacing of its terrain data.
SetupPage {
    id: root
    objectName: "terrainSettings"
    title: "Terrain Settings"

    readonly property alias enableSwitch: enableSwitch
    readonly property alias followSwitch: followSwitch
    readonly property alias radiusField: radiusField
    readonly property alias updateButton: updateButton

    function reload() {
        enableSwitch.checked = TerrainSettings.getTerrainEnable() !== 0
        followSwitch.checked = TerrainSettings.getTerrainFollow() !== 0
        radiusField.text = TerrainSettings.getTerrainRadius()
    }
    function update() {
        var problem = TerrainSettings.radiusProblem(radiusField.text)
        if (problem.length > 0) {
            inform(problem)
            return
        }
        whenConnected(function() {
            TerrainSettings.setTerrainEnable(enableSwitch.checked ? 1 : 0)
            TerrainSettings.setTerrainFollow(followSwitch.checked ? 1 : 0)
            TerrainSettings.setTerrainRadius(Number(radiusField.text))
            inform("Parameters are updated successfully.")
        })
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    Switch { id: enableSwitch; objectName: "enableSwitch"; text: qsTr("Enable") }
    Switch { id: followSwitch; objectName: "followSwitch"; text: "Follow" }
    RowLayout {
        spacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: "Terrain Radius" }
        TextField {
            id: radiusField
            objectName: "radiusField"
            Layout.preferredWidth: 200
            selectByMouse: true
            Keys.onReturnPressed: root.update()
            Keys.onEnterPressed: root.update()
        }
        Label { text: "m [Min 1 - Max 5000]" }
    }
    VantrelButton {
        id: updateButton
        objectName: "updateButton"
        text: qsTr("Update")
        onClicked: root.update()
    }
}
