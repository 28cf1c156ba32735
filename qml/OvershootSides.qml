import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0

// The four sides of a lane pattern's ends: how far a lane runs on past its end (overshoot) and how
// far before its start it begins (lead-in), at the top and at the bottom side of the lanes. The
// presenter checks each value and applies them when the pattern is generated.
ColumnLayout {
    id: sides

    property var presenter: null
    property real textWidth: 260

    spacing: 2
    visible: presenter !== null && presenter.usesOvershootSides

    Label {
        text: qsTr("Lane ends")
        font.bold: true
        color: StyleGlobalConsts.getTextPrimaryColor()
    }
    Label {
        text: qsTr("Top and bottom are the sides the lanes run to and from.")
        wrapMode: Text.WordWrap
        Layout.preferredWidth: sides.textWidth
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
        color: StyleGlobalConsts.getTextSecondaryColor()
    }
    Repeater {
        // By count: a typed value keeps the rows (and the field's focus) as they are.
        model: sides.presenter ? sides.presenter.overshootSides.length : 0
        delegate: RowLayout {
            readonly property var modelData: sides.presenter.overshootSides[index]
            Layout.fillWidth: true
            spacing: 4
            Label {
                text: modelData.title
                Layout.preferredWidth: 124
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            TextField {
                objectName: visible ? "overshootSide_" + modelData.key : ""
                Layout.fillWidth: true
                text: modelData.value
                onEditingFinished: {
                    if (text !== modelData.value)
                        sides.presenter.setOvershootSide(modelData.key, text)
                    // A refused value gives way to the side the pattern is made with.
                    text = Qt.binding(function() { return modelData.value })
                }
            }
            Label {
                text: modelData.unit
                Layout.preferredWidth: 30
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
        }
    }
}
