import QtQuick 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0

// Push button in the theme's colours; a disabled button keeps its place but greys out.
Button {
    id: control

    property color fillColor: StyleGlobalConsts.getThemeColor()
    property color labelColor: StyleGlobalConsts.getSolidButtonTextColor()

    padding: StyleGlobalConsts.getTinyLabelPixelSize() / 2
    leftPadding: StyleGlobalConsts.getTinyLabelPixelSize()
    rightPadding: StyleGlobalConsts.getTinyLabelPixelSize()
    implicitWidth: Math.max(StyleGlobalConsts.defaultButtonWidth(), implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(StyleGlobalConsts.defaultButtonHeight(), implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.StrongFocus

    contentItem: Text {
        text: control.text
        font.family: LocalStrings.getLocalTextValue("vantrelFont")
        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        color: control.enabled ? control.labelColor : StyleGlobalConsts.getTextSecondaryColor()
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 4
        color: control.enabled ? (control.down ? Qt.darker(control.fillColor, 1.2) : control.fillColor)
                               : StyleGlobalConsts.getRectBG1()
        border.width: control.activeFocus ? 2 : 0
        border.color: StyleGlobalConsts.getTextPrimaryColor()
    }
}
