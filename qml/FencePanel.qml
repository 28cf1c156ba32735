import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0

// The fence of a hand-planned mission (waypoints, vertical, KML, circle): its corners are tapped on
// the map, dragged to move them and inserted with the handles on its edges. It goes up with the
// mission, which the presenter refuses while a waypoint or rally point lies outside it.
ColumnLayout {
    id: panel
    objectName: "fencePanel"

    property var presenter: null
    property real textWidth: 260
    // Asks the page to confirm clearing the vehicle's fence.
    signal clearVehicleFenceRequested()

    readonly property bool fence: presenter !== null && presenter.areaIsFence
    readonly property int corners: presenter ? presenter.surveyVertexCount : 0

    spacing: 6

    Label {
        text: qsTr("Fence")
        font.bold: true
        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        color: StyleGlobalConsts.getTextPrimaryColor()
    }
    Label {
        objectName: "fenceHint"
        text: panel.corners > 0 && !panel.fence
              ? qsTr("The plan's fence is its survey area grown by 20 m; shape the area with the Survey tool.")
              : qsTr("Tap the map to add the fence's corners, drag a corner to move it, tap + on an edge to insert one. The fence goes up with the mission.")
        wrapMode: Text.WordWrap
        Layout.preferredWidth: panel.textWidth
        color: StyleGlobalConsts.getTextSecondaryColor()
    }
    Label {
        objectName: "fenceCorners"
        visible: panel.fence
        text: qsTr("Corners: %1").arg(panel.corners)
        color: StyleGlobalConsts.getTextPrimaryColor()
    }
    Label {
        objectName: "fenceState"
        visible: panel.fence && panel.corners > 0
        text: panel.presenter && panel.presenter.fenceRefusal.length > 0 ? panel.presenter.fenceRefusal
              : qsTr("Every waypoint and rally point lies inside the fence.")
        wrapMode: Text.WordWrap
        Layout.preferredWidth: panel.textWidth
        color: panel.presenter && panel.presenter.fenceRefusal.length > 0 ? "#C0392B" : StyleGlobalConsts.greenColor()
    }
    Flow {
        Layout.preferredWidth: panel.textWidth
        spacing: 6
        VantrelButton {
            objectName: "uploadDrawnFenceButton"
            text: qsTr("Upload fence")
            enabled: panel.corners >= 3
            onClicked: panel.presenter.uploadFence()
        }
        VantrelButton {
            objectName: "removeFenceCornerButton"
            text: qsTr("Remove last corner")
            enabled: panel.fence && panel.corners > 0
            onClicked: panel.presenter.removeSurveyVertex(panel.corners - 1)
        }
        VantrelButton {
            objectName: "clearVehicleFenceButton"
            text: qsTr("Clear vehicle fence…")
            onClicked: panel.clearVehicleFenceRequested()
        }
    }
    Item { Layout.fillHeight: true }
}
