import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import PlanViewPresenterLib 1.0

// Obstacles: polygons drawn corner by corner (the survey flies around them), obstacle circles, and
// avoidance circles that no waypoint may lie in or fly across.
ColumnLayout {
    id: panel
    objectName: "obstaclePanel"

    property var presenter: null
    readonly property int mode: presenter ? presenter.obstacleMode : 0
    readonly property var modes: [
        { text: qsTr("Polygon"), value: PlanViewPresenter.ObstaclePolygonMode, name: "obstacleModePolygon" },
        { text: qsTr("Circle"), value: PlanViewPresenter.ObstacleCircleMode, name: "obstacleModeCircle" },
        { text: qsTr("Avoidance"), value: PlanViewPresenter.AvoidanceCircleMode, name: "obstacleModeAvoidance" }
    ]

    spacing: 6
    Label {
        text: qsTr("Obstacles")
        font.bold: true
        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        color: StyleGlobalConsts.getTextPrimaryColor()
    }
    RowLayout {
        spacing: 4
        Repeater {
            model: panel.modes
            VantrelButton {
                objectName: modelData.name
                text: modelData.text
                fillColor: panel.mode === modelData.value ? StyleGlobalConsts.getThemeColor() : StyleGlobalConsts.getRectBG1()
                labelColor: panel.mode === modelData.value ? StyleGlobalConsts.getSolidButtonTextColor()
                                                           : StyleGlobalConsts.getTextPrimaryColor()
                onClicked: panel.presenter.obstacleMode = modelData.value
            }
        }
    }
    Label {
        objectName: "obstacleHint"
        text: panel.mode === PlanViewPresenter.ObstaclePolygonMode
              ? qsTr("Tap the map to add the corners of an obstacle, then finish it. A survey flies around the obstacles.")
              : panel.mode === PlanViewPresenter.ObstacleCircleMode
                ? qsTr("Tap the map to place an obstacle circle of the radius below.")
                : qsTr("Tap the map to place an avoidance circle: waypoints inside it, or legs across it, are refused.")
        wrapMode: Text.WordWrap
        Layout.preferredWidth: panel.width
        color: StyleGlobalConsts.getTextSecondaryColor()
    }
    RowLayout {
        visible: panel.mode !== PlanViewPresenter.ObstaclePolygonMode
        Label {
            text: qsTr("Radius")
            Layout.preferredWidth: 96
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        TextField {
            objectName: "obstacleRadiusField"
            Layout.fillWidth: true
            text: panel.presenter ? panel.presenter.obstacleRadius : ""
            onEditingFinished: panel.presenter.obstacleRadius = text
        }
        Label {
            text: "m"
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
    }
    RowLayout {
        visible: panel.mode === PlanViewPresenter.ObstaclePolygonMode
        VantrelButton {
            objectName: "finishObstacleButton"
            text: qsTr("Finish obstacle")
            enabled: panel.presenter !== null && panel.presenter.obstacleDraft.length >= 3
            onClicked: panel.presenter.finishObstacle()
        }
        VantrelButton {
            objectName: "removeObstacleCornerButton"
            text: qsTr("Remove corner")
            enabled: panel.presenter !== null && panel.presenter.obstacleDraft.length > 0
            onClicked: panel.presenter.removeObstacleVertex(panel.presenter.obstacleDraft.length - 1)
        }
    }
    ListView {
        id: list
        objectName: "obstacleList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        spacing: 2
        // One list of every obstacle kind: what it is, where, and how it is removed.
        model: {
            var entries = []
            if (!panel.presenter)
                return entries
            var rings = panel.presenter.obstacles
            for (var i = 0; i < rings.length; ++i)
                entries.push({ kind: "polygon", index: i, text: qsTr("Obstacle %1, %2 corners").arg(i + 1).arg(rings[i].length) })
            var circles = panel.presenter.obstacleCircles
            for (var k = 0; k < circles.length; ++k)
                entries.push({ kind: "circle", index: k, text: qsTr("Obstacle circle %1, %2 m").arg(k + 1).arg(circles[k].radius) })
            var avoid = panel.presenter.avoidanceCircles
            for (var a = 0; a < avoid.length; ++a)
                entries.push({ kind: "avoidance", index: a, text: qsTr("Avoidance circle %1, %2 m").arg(a + 1).arg(avoid[a].radius) })
            return entries
        }
        delegate: RowLayout {
            width: list.width
            Label {
                Layout.fillWidth: true
                text: modelData.text
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            ToolButton {
                objectName: "removeObstacle_" + modelData.kind + "_" + modelData.index
                text: "\u2715"
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Remove")
                onClicked: {
                    if (modelData.kind === "polygon")
                        panel.presenter.removeObstacle(modelData.index)
                    else if (modelData.kind === "circle")
                        panel.presenter.removeObstacleCircle(modelData.index)
                    else
                        panel.presenter.removeAvoidanceCircle(modelData.index)
                }
            }
        }
    }
}
