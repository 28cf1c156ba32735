import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import SerialPortLib 1.0

// Frame of a setup page that writes to the vehicle: its heading, its content, a message box and the
// question that leads to the connection page when the vehicle is not connected.
FocusScope {
    id: page

    signal pageRequested(string page)

    property string title: ""
    default property alias content: body.data
    readonly property alias messageBox: messageBox
    readonly property alias connectQuestion: connectQuestion
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    function inform(text) {
        messageBox.focusBack = Window.activeFocusItem
        messageBox.ask("", text)
    }
    // Runs `write` when the vehicle is connected; otherwise offers the connection page.
    function whenConnected(write) {
        if (!MySerialPort.isSerialPortOpen()) {
            connectQuestion.focusBack = Window.activeFocusItem
            connectQuestion.ask("", "Device is not connected! Do you want to connect the device?")
            return false
        }
        write()
        return true
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
    }

    // A control reached with Tab below or above the visible part scrolls into view.
    function revealFocus() {
        var item = Window.activeFocusItem
        if (!visible || !item)
            return
        var inside = item
        while (inside && inside !== column)
            inside = inside.parent
        if (!inside)
            return
        var top = item.mapToItem(column, 0, 0).y
        if (top < flick.contentY)
            flick.contentY = Math.max(0, top)
        else if (top + item.height > flick.contentY + flick.height)
            flick.contentY = Math.max(0, Math.min(top + item.height - flick.height, flick.contentHeight - flick.height))
        var left = item.mapToItem(column, 0, 0).x
        if (left < flick.contentX)
            flick.contentX = Math.max(0, left)
        else if (left + item.width > flick.contentX + flick.width)
            flick.contentX = Math.max(0, Math.min(left + item.width - flick.width, flick.contentWidth - flick.width))
    }
    Connections {
        target: page.Window.window
        function onActiveFocusItemChanged() { page.revealFocus() }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        anchors.margins: StyleGlobalConsts.getSmallLabelPixelSize()
        contentHeight: column.implicitHeight
        // A window narrower than the page scrolls sideways instead of cutting off its right side.
        contentWidth: column.width
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // The bars stay shown while there is more than fits, so the operator sees there is more.
        ScrollBar.vertical: ScrollBar {
            objectName: "setupPageVerticalBar"
            policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }
        ScrollBar.horizontal: ScrollBar {
            objectName: "setupPageHorizontalBar"
            policy: flick.contentWidth > flick.width ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: column
            width: Math.max(flick.width, implicitWidth)
            spacing: StyleGlobalConsts.getSmallLabelPixelSize()
            Text {
                text: page.title
                font.family: page.fontFamily
                font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            ColumnLayout {
                id: body
                Layout.fillWidth: true
                spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            }
        }
    }

    VantrelConfirmDialog {
        id: messageBox
        objectName: "setupMessage"
        informOnly: true
        // The keys go back where the operator was before the answer: the field or button that was
        // answered, else the page.
        property Item focusBack: null
        onClosed: {
            if (page.visible) {
                if (focusBack && focusBack.visible)
                    focusBack.forceActiveFocus()
                else
                    page.forceActiveFocus()
            }
            focusBack = null
        }
    }
    VantrelConfirmDialog {
        id: connectQuestion
        objectName: "connectQuestion"
        // A "no" leaves the keys where the operator was, as the message box does.
        property Item focusBack: null
        onClosed: {
            if (page.visible) {
                if (focusBack && focusBack.visible)
                    focusBack.forceActiveFocus()
                else
                    page.forceActiveFocus()
            }
            focusBack = null
        }
        onAccepted: page.pageRequested("qrc:/MyserilPort.qml")
    }
}
