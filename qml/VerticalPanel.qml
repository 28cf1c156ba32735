import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import PlanTypeLib 1.0

// Vertical plan: the vehicle climbs over the tapped position in equal steps up to the maximum
// altitude; the ruler shows the steps.
ColumnLayout {
    id: panel
    objectName: "verticalPanel"

    property var presenter: null
    readonly property var plan: presenter ? presenter.verticalPlan : ({})
    readonly property alias rows: rows

    spacing: 6
    onVisibleChanged: if (visible) rows.reload()

    Label {
        text: qsTr("Vertical plan")
        font.bold: true
        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        color: StyleGlobalConsts.getTextPrimaryColor()
    }
    Label {
        text: panel.plan.placed ? qsTr("Drag the marker to move the plan.")
                                : qsTr("Tap the map where the vehicle climbs.")
        wrapMode: Text.WordWrap
        Layout.preferredWidth: panel.width
        color: StyleGlobalConsts.getTextSecondaryColor()
    }
    ShapeParameterRows {
        id: rows
        Layout.fillWidth: true
        presenter: panel.presenter
        planType: PlanType.Vertical
        namePrefix: "verticalParam_"
    }
    VantrelButton {
        objectName: "generateVerticalButton"
        text: panel.plan.generated ? qsTr("Generate again") : qsTr("Generate")
        enabled: panel.plan.placed === true
        onClicked: panel.presenter.generateVertical(rows.values)
    }
    LandingRows {
        presenter: panel.presenter
        Layout.fillWidth: true
        textWidth: panel.width
    }
    // The altitude ruler: one tick per waypoint, the maximum at the top.
    Item {
        id: ruler
        objectName: "verticalRuler"
        visible: panel.plan.generated === true
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 120
        readonly property real maximum: panel.plan.maxAltitude > 0 ? panel.plan.maxAltitude : 1
        Rectangle {
            id: bar
            x: 40
            y: 8
            width: 4
            height: parent.height - 16
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        Repeater {
            model: panel.plan.altitudes ? panel.plan.altitudes : []
            delegate: Item {
                objectName: "verticalTick_" + index
                x: 0
                y: bar.y + bar.height * (1 - Math.min(1, modelData / ruler.maximum)) - 6
                width: parent.width
                height: 12
                Rectangle {
                    x: bar.x - 6
                    y: 5
                    width: 16
                    height: 2
                    color: StyleGlobalConsts.getThemeColor()
                }
                Label {
                    x: bar.x + 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("WP %1  %2 %3").arg(index + 1).arg(Number(modelData).toFixed(2)).arg(panel.plan.unit)
                    font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                    color: StyleGlobalConsts.getTextPrimaryColor()
                }
            }
        }
    }
    Item { Layout.fillHeight: !panel.plan.generated }
}
