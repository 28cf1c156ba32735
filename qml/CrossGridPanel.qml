import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0

// The cross-grid pass of a lane pattern: the switch, and while it is on the second pass's lanes,
// at right angles to the first and at the same spacing.
ColumnLayout {
    id: crossGrid

    property var presenter: null
    // The lane angle of the first pass as typed, in degrees.
    property string laneAngle: "0"
    // A fixed width for the wrapped note: a wrapped text that also fills the layout never settles.
    property real textWidth: 280
    readonly property bool on: presenter ? presenter.crossGrid : false
    readonly property string crossAngleText: {
        var a = Number(laneAngle)
        return isFinite(a) && String(laneAngle).trim().length > 0 ? String((Math.round(a) + 90) % 360) + "°" : "-"
    }

    spacing: 2

    Switch {
        objectName: "crossGridSwitch"
        text: qsTr("Cross-grid pass")
        checked: crossGrid.on
        onToggled: crossGrid.presenter.crossGrid = checked
    }
    RowLayout {
        visible: crossGrid.on
        Label {
            text: qsTr("Cross lanes")
            Layout.preferredWidth: 110
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        Label {
            objectName: "crossGridAngle"
            text: crossGrid.crossAngleText
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
    }
    Label {
        visible: crossGrid.on
        text: qsTr("The area is flown a second time, the lanes turned by 90° at the same spacing.")
        wrapMode: Text.WordWrap
        Layout.preferredWidth: crossGrid.textWidth
        color: StyleGlobalConsts.getTextSecondaryColor()
    }
}
