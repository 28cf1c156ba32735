import QtQuick 2.15
import StyleGlobalConstsLib 1.0

// Step picture of one accelerometer side: the vehicle seen from its side, turned the way the
// vehicle asks to be placed, with the state of that side as its frame colour.
Rectangle {
    id: root

    property string title: ""
    // Turn of the drawing: 0 level, 180 upside down, 90/-90 on a side, -90/90 nose down/up.
    property real roll: 0
    property real pitch: 0
    property bool done: false
    property bool inProgress: false

    implicitWidth: 150
    implicitHeight: 130
    radius: 6
    color: StyleGlobalConsts.getBackgroundPrimaryColor()
    border.width: inProgress ? 3 : 1
    border.color: done ? "#2e7d32" : (inProgress ? "#f9a825" : StyleGlobalConsts.getRectBG1())

    Item {
        id: drawing
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -10
        width: 90
        height: 60
        // Nose and tail turns show as a pitch of the side view, side turns as a roll of the rear view.
        rotation: root.pitch !== 0 ? root.pitch : root.roll

        // Body.
        Rectangle {
            anchors.centerIn: parent
            width: root.pitch !== 0 ? 70 : 34
            height: 14
            radius: 4
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        // Arms with propellers on top.
        Repeater {
            model: 2
            Item {
                x: index === 0 ? 0 : drawing.width - 26
                y: drawing.height / 2 - 16
                width: 26
                height: 12
                Rectangle { anchors.bottom: parent.bottom; anchors.horizontalCenter: parent.horizontalCenter
                            width: 4; height: 10; color: StyleGlobalConsts.getTextPrimaryColor() }
                Rectangle { anchors.top: parent.top; width: parent.width; height: 3; radius: 1
                            color: StyleGlobalConsts.getThemeColor() }
            }
        }
        // Nose marker on the side view.
        Rectangle {
            visible: root.pitch !== 0 || root.roll === 0 || root.roll === 180
            x: drawing.width / 2 + 30
            y: drawing.height / 2 - 4
            width: 8
            height: 8
            radius: 4
            color: "#d32f2f"
        }
        // Ground below the level drawing (turns with it, as the vehicle is turned against it).
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            y: drawing.height / 2 + 12
            width: drawing.width
            height: 2
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
    }

    Text {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.title + (root.done ? " \u2713" : "")
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
        font.bold: root.inProgress
        color: StyleGlobalConsts.getTextPrimaryColor()
    }
}
