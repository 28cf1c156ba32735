import QtQuick 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0

// A table of text rows under a header: the log pages' lists. `rows` holds one array of cell
// texts per row; `widths` the share of the width of each column.
Item {
    id: table

    property var columns: []
    property var widths: []
    property var rows: []
    // Rows are named rowPrefix + index, so that a test or a script finds them.
    property string rowPrefix: "row_"
    property bool selectable: false
    property alias currentIndex: list.currentIndex
    property string emptyText: LocalStrings.getLocalTextValue("nodata")
    readonly property alias list: list
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    signal rowClicked(int row)
    signal rowDoubleClicked(int row)

    function widthOf(column) {
        return list.width * (widths[column] !== undefined ? widths[column] : 1 / Math.max(1, columns.length))
    }

    Row {
        id: header
        width: parent.width
        height: StyleGlobalConsts.defaultButtonHeight()
        Repeater {
            model: table.columns
            Text {
                width: table.widthOf(index)
                height: header.height
                verticalAlignment: Text.AlignVCenter
                leftPadding: 4
                elide: Text.ElideRight
                text: modelData
                font.family: table.fontFamily
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                font.bold: true
                color: StyleGlobalConsts.getThemeColor()
            }
        }
    }

    ListView {
        id: list
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: table.rows
        currentIndex: -1
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: Rectangle {
            id: row
            objectName: table.rowPrefix + index
            width: list.width
            height: StyleGlobalConsts.defaultButtonHeight()
            readonly property bool current: table.selectable && ListView.isCurrentItem
            color: current ? Qt.rgba(0.2, 0.5, 0.9, 0.35)
                           : (index % 2 ? StyleGlobalConsts.getBackgroundSecondaryColor() : "transparent")
            border.color: current ? StyleGlobalConsts.getThemeColor() : "transparent"

            Row {
                anchors.fill: parent
                Repeater {
                    model: modelData
                    Text {
                        objectName: "cell_" + index
                        width: table.widthOf(index)
                        height: row.height
                        verticalAlignment: Text.AlignVCenter
                        leftPadding: 4
                        elide: Text.ElideRight
                        text: modelData
                        font.family: table.fontFamily
                        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                        color: StyleGlobalConsts.getTextPrimaryColor()
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                enabled: table.selectable
                onClicked: {
                    list.currentIndex = index
                    table.rowClicked(index)
                }
                onDoubleClicked: table.rowDoubleClicked(index)
            }
        }

        Text {
            objectName: table.rowPrefix + "empty"
            anchors.centerIn: parent
            visible: list.count === 0
            text: table.emptyText
            font.family: table.fontFamily
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
    }
}
