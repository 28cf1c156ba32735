import QtQuick 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0

// The vehicle's status texts of this session, newest first. Each entry of `messages` is the
// text, "_" and the time it was listed (as the command-result handling keeps them).
Rectangle {
    id: root

    property var messages: []
    signal clearRequested()

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    function splitEntry(entry) {
        var cut = entry.lastIndexOf("_")
        if (cut < 0)
            return { text: entry, time: "" }
        return { text: entry.substring(0, cut), time: entry.substring(cut + 1) }
    }

    color: StyleGlobalConsts.getBackgroundSecondaryColor()
    opacity: 0.92
    radius: 6
    clip: true

    Text {
        id: header
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: StyleGlobalConsts.getTinyLabelPixelSize()
        text: LocalStrings.getLocalTextValue("statusLog")
        font.family: root.fontFamily
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
        font.bold: true
        color: StyleGlobalConsts.getTextPrimaryColor()
    }
    ToolButton {
        objectName: "clearMessagesButton"
        anchors.right: parent.right
        anchors.verticalCenter: header.verticalCenter
        text: LocalStrings.getLocalTextValue("clr")
        font.pixelSize: StyleGlobalConsts.getTinyLabelPixelSize()
        enabled: root.messages.length > 0
        onClicked: root.clearRequested()
    }

    ListView {
        id: list
        objectName: "messageListView"
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: StyleGlobalConsts.getTinyLabelPixelSize()
        model: root.messages
        spacing: 2
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Row {
            width: list.width
            spacing: 6
            readonly property var entry: root.splitEntry(modelData)
            Text {
                text: entry.time
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getTinyLabelPixelSize()
                color: StyleGlobalConsts.getTextSecondaryColor()
            }
            Text {
                width: parent.width - x
                text: entry.text
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getTinyLabelPixelSize()
                color: StyleGlobalConsts.getTextPrimaryColor()
                wrapMode: Text.Wrap
            }
        }
    }
}
