import QtQuick 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0

// The answer a cloud page gives to the operator's last action: red for a failure.
Text {
    property bool failure: false

    visible: text.length > 0
    wrapMode: Text.WordWrap
    font.family: LocalStrings.getLocalTextValue("vantrelFont")
    font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
    color: failure ? StyleGlobalConsts.redColor() : StyleGlobalConsts.getThemeColor()
}
