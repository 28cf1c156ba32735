import QtQuick 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0

// A labelled text field of the cloud pages; `name` becomes the field's object name.
Column {
    id: root

    property string label: ""
    property string name: ""
    property alias text: field.text
    property alias field: field
    property alias echoMode: field.echoMode
    property alias placeholderText: field.placeholderText
    property alias readOnly: field.readOnly
    signal accepted()

    spacing: 2

    Text {
        text: root.label
        visible: root.label.length > 0
        font.family: LocalStrings.getLocalTextValue("vantrelFont")
        font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
        color: StyleGlobalConsts.getTextSecondaryColor()
    }
    TextField {
        id: field
        objectName: root.name
        width: root.width
        selectByMouse: true
        font.family: LocalStrings.getLocalTextValue("vantrelFont")
        font.pixelSize: StyleGlobalConsts.getLoginTextEditPixelSize()
        color: StyleGlobalConsts.getTextPrimaryColor()
        onAccepted: root.accepted()
        background: Rectangle {
            implicitHeight: StyleGlobalConsts.defaultButtonHeight()
            radius: 4
            color: field.readOnly ? StyleGlobalConsts.getTextFieldDisable() : StyleGlobalConsts.getBackgroundSecondaryColor()
            border.width: field.activeFocus ? 2 : 1
            border.color: field.activeFocus ? StyleGlobalConsts.getThemeColor() : StyleGlobalConsts.getRectBG1()
        }
    }
}
