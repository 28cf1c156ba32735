import QtQuick 2.15
import QtQuick.Window 2.15

Window {
    visible: true
    width: 1280
    height: 720
    title: "Vantrel"
    Text {
        anchors.centerIn: parent
        text: "Vantrel"
        font.pixelSize: 32
    }
}
