import QtQuick 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import PlanViewPresenterLib 1.0

// The plan view's shape tools, a group of the tool bar: circle, vertical plan, region of interest,
// obstacles and the fence of a hand-planned mission.
Item {
    id: root

    property var presenter: null

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    width: implicitWidth
    height: implicitHeight

    RowLayout {
        id: row
        anchors.fill: parent
        spacing: 6
        Repeater {
            model: [
                { name: "toolCircle", text: qsTr("Circle"), tool: PlanViewPresenter.CircularTool },
                { name: "toolVertical", text: qsTr("Vertical"), tool: PlanViewPresenter.VerticalTool },
                { name: "toolRoi", text: qsTr("ROI"), tool: PlanViewPresenter.RoiTool },
                { name: "toolObstacles", text: qsTr("Obstacles"), tool: PlanViewPresenter.ObstacleTool },
                { name: "toolFence", text: qsTr("Fence"), tool: PlanViewPresenter.FenceTool }
            ]
            VantrelButton {
                objectName: modelData.name
                text: modelData.text
                fillColor: root.presenter.tool === modelData.tool ? StyleGlobalConsts.getThemeColor()
                                                                  : StyleGlobalConsts.getRectBG1()
                labelColor: root.presenter.tool === modelData.tool ? StyleGlobalConsts.getSolidButtonTextColor()
                                                                   : StyleGlobalConsts.getTextPrimaryColor()
                onClicked: root.presenter.tool = modelData.tool
            }
        }
    }
}
