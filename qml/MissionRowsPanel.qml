import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0

// The mission rows a pattern is planned with (altitude, speed and, for planes, the waypoint radius
// and the take-off and landing rows) and the vehicle they are planned for. The presenter checks
// them when the pattern is generated and names the row it refuses.
ColumnLayout {
    id: rows

    property var presenter: null
    // Rows the panel shows elsewhere (a survey's speed) besides the landing rows.
    property var hiddenTitles: []
    // Width the wrapped texts of the landing rows take (a layout that sized itself from them would grow).
    property real textWidth: width
    readonly property var vehicles: [qsTr("QuadCopter"), qsTr("Plane"), qsTr("QuadPlane")]

    spacing: 2

    RowLayout {
        Layout.fillWidth: true
        Label {
            text: qsTr("Vehicle")
            Layout.preferredWidth: 110
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        ComboBox {
            objectName: visible ? "patternVehicle" : ""
            Layout.fillWidth: true
            model: rows.vehicles
            currentIndex: rows.presenter ? rows.presenter.vehicleType : 0
            onActivated: rows.presenter.vehicleType = index
        }
    }

    Repeater {
        // By count: a typed value keeps the rows (and the field's focus) as they are.
        model: rows.presenter ? rows.presenter.missionRows.length : 0
        delegate: RowLayout {
            readonly property var modelData: rows.presenter.missionRows[index]
            // The take-off and approach altitudes are the landing rows' below.
            visible: rows.hiddenTitles.indexOf(modelData.title) < 0
                     && (!rows.presenter || rows.presenter.landingRowTitles.indexOf(modelData.title) < 0)
            Layout.fillWidth: true
            spacing: 4
            Label {
                text: modelData.title
                Layout.preferredWidth: 110
                color: StyleGlobalConsts.getTextPrimaryColor()
                ToolTip.visible: rowHover.hovered
                ToolTip.text: modelData.range
                HoverHandler { id: rowHover }
            }
            TextField {
                // Named only where shown: the pattern panels each hold these rows.
                objectName: visible ? "missionRow_" + index : ""
                Layout.fillWidth: true
                text: modelData.value
                onEditingFinished: if (text !== modelData.value) rows.presenter.setMissionRowValue(index, text)
            }
            Label {
                text: modelData.unit
                Layout.preferredWidth: 30
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
        }
    }

    LandingRows {
        presenter: rows.presenter
        showVehicle: false
        Layout.fillWidth: true
        textWidth: rows.textWidth
    }
}
