import QtQuick 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0

// Modal question with a yes and a no button; extra controls (a take-off altitude, say) go
// between the text and the buttons. With informOnly it is a message box with one OK button.
Popup {
    id: dialog

    property string title: ""
    property string message: ""
    property bool informOnly: false
    default property alias extraContent: extra.data

    signal accepted()
    signal rejected()

    // Set when a button answered; closing any other way (Escape) counts as no.
    property bool answered: false

    function ask(titleText, messageText) {
        title = titleText
        message = messageText
        open()
    }
    function accept() {
        answered = true
        close()
        accepted()
    }
    function reject() {
        answered = true
        close()
        rejected()
    }

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    padding: StyleGlobalConsts.getButtonPixelSize()
    width: Math.min(Math.max(StyleGlobalConsts.getRectWidth() * 0.7, column.implicitWidth + 2 * padding),
                    parent ? parent.width * 0.95 : StyleGlobalConsts.getRectWidth())
    onAboutToShow: answered = false
    onOpened: {
        (informOnly ? okButton : yesButton).forceActiveFocus()
        console.info("VantrelConfirmDialog: " + (title.length > 0 ? title + ": " : "") + message)
    }
    onClosed: {
        if (!answered)
            rejected()
    }

    background: Rectangle {
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
        border.color: StyleGlobalConsts.getThemeColor()
        radius: 6
    }

    Column {
        id: column
        width: parent.width
        spacing: StyleGlobalConsts.getSmallLabelPixelSize()

        Text {
            objectName: "dialogTitle"
            width: parent.width
            text: dialog.title
            visible: text.length > 0
            font.family: LocalStrings.getLocalTextValue("vantrelFont")
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
            wrapMode: Text.WordWrap
        }
        Text {
            objectName: "dialogMessage"
            width: parent.width
            text: dialog.message
            font.family: LocalStrings.getLocalTextValue("vantrelFont")
            font.pixelSize: StyleGlobalConsts.getMessageBoxTextPixelSize()
            color: StyleGlobalConsts.getTextSecondaryColor()
            wrapMode: Text.WordWrap
        }
        Item {
            id: extra
            width: parent.width
            implicitHeight: childrenRect.height
            height: implicitHeight
            visible: children.length > 0
        }
        Row {
            anchors.right: parent.right
            spacing: StyleGlobalConsts.getSmallLabelPixelSize()

            VantrelButton {
                id: noButton
                objectName: "noButton"
                visible: !dialog.informOnly
                text: LocalStrings.getLocalTextValue("no")
                fillColor: StyleGlobalConsts.getTextSecondaryColor()
                onClicked: dialog.reject()
            }
            VantrelButton {
                id: yesButton
                objectName: "yesButton"
                visible: !dialog.informOnly
                text: LocalStrings.getLocalTextValue("yes")
                onClicked: dialog.accept()
            }
            VantrelButton {
                id: okButton
                objectName: "okButton"
                visible: dialog.informOnly
                text: LocalStrings.getLocalTextValue("ok")
                onClicked: dialog.accept()
            }
        }
    }
}
