import QtQuick 2.15
import StyleGlobalConstsLib 1.0

// Artificial horizon: the horizon turns against the roll and moves with the pitch (degrees).
Item {
    id: root

    property real roll: 0
    property real pitch: 0
    // Pixels per degree of pitch; about forty degrees of pitch fill the height.
    readonly property real pitchScale: height / 40

    implicitWidth: StyleGlobalConsts.getPt_10()
    implicitHeight: implicitWidth
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "#2E7BB6"
    }

    Item {
        id: horizon
        width: root.width * 3
        height: root.height * 3
        anchors.centerIn: parent
        rotation: -Math.max(-180, Math.min(180, root.roll))
        transform: Translate {
            y: Math.max(-90, Math.min(90, root.pitch)) * root.pitchScale
        }

        Rectangle {
            width: parent.width
            height: parent.height / 2
            anchors.bottom: parent.bottom
            color: "#8B5A2B"
        }
        Rectangle {
            width: parent.width
            height: 2
            anchors.verticalCenter: parent.verticalCenter
            color: StyleGlobalConsts.whiteColor()
        }
    }

    // Fixed aircraft symbol.
    Rectangle {
        width: root.width * 0.5
        height: 3
        anchors.centerIn: parent
        color: "#F7941D"
    }
    Rectangle {
        width: 6
        height: 6
        radius: 3
        anchors.centerIn: parent
        color: "#F7941D"
    }
}
