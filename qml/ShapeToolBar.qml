import QtQuick 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import PlanViewPresenterLib 1.0

// The plan view's shape tools, a column at the map's edge: circle, vertical plan, region of
// interest and obstacles.
Rectangle {
    id: root

    property var presenter: null

    width: column.implicitWidth + 12
    height: column.implicitHeight + 12
    radius: 4
    color: StyleGlobalConsts.getBackgroundSecondaryColor()
    opacity: 0.95

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        spacing: 6
        Repeater {
            model: [
                { name: "toolCircle", text: qsTr("Circle"), tool: PlanViewPresenter.CircularTool },
                { name: "toolVertical", text: qsTr("Vertical"), tool: PlanViewPresenter.VerticalTool },
                { name: "toolRoi", text: qsTr("ROI"), tool: PlanViewPresenter.RoiTool },
                { name: "toolObstacles", text: qsTr("Obstacles"), tool: PlanViewPresenter.ObstacleTool }
            ]
            VantrelButton {
                objectName: modelData.name
                text: modelData.text
                Layout.fillWidth: true
                fillColor: root.presenter.tool === modelData.tool ? StyleGlobalConsts.getThemeColor()
                                                                  : StyleGlobalConsts.getRectBG1()
                labelColor: root.presenter.tool === modelData.tool ? StyleGlobalConsts.getSolidButtonTextColor()
                                                                   : StyleGlobalConsts.getTextPrimaryColor()
                onClicked: root.presenter.tool = modelData.tool
            }
        }
    }
}
