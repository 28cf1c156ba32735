import QtQuick 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0

// The answer a cloud page gives to the operator's last action: red for a failure.
Text {
    property bool failure: false
    // The page's name in the log lines of its answers.
    property string logName: ""

    // Puts the answer into the page's `message` and `failure`, which this shows, and logs it.
    function say(page, answer, isFailure) {
        page.message = answer
        page.failure = isFailure
        console.info(logName + ": " + answer)
    }

    visible: text.length > 0
    wrapMode: Text.WordWrap
    font.family: LocalStrings.getLocalTextValue("vantrelFont")
    font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
    color: failure ? StyleGlobalConsts.redColor() : StyleGlobalConsts.getThemeColor()
}
