import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import LogControllerLib 1.0

// A log file's text in a window of its own, with the file named in its status bar.
Window {
    id: window
    objectName: "logWindow"
    title: "Log window"
    width: 900
    height: 600
    color: StyleGlobalConsts.getBackgroundPrimaryColor()

    // A file in the working directory.
    property string logFile: "logfile.json"
    readonly property alias textArea: textArea

    LogController {
        id: controller
        textConsole: textArea
        textConsoleNpntLogs: textArea
    }

    Component.onCompleted: controller.showNPNTLogs(logFile)

    ScrollView {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: statusBar.top
        clip: true
        TextArea {
            id: textArea
            objectName: "logWindowText"
            readOnly: true
            selectByMouse: true
            // A log is shown as it is written, never as markup.
            textFormat: TextEdit.PlainText
            wrapMode: TextEdit.Wrap
            font.family: "monospace"
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
            color: StyleGlobalConsts.getTextPrimaryColor()
            background: Rectangle { color: StyleGlobalConsts.getBackgroundPrimaryColor() }
        }
    }

    Rectangle {
        id: statusBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: StyleGlobalConsts.defaultButtonHeight()
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
        Rectangle {
            width: parent.width
            height: 1
            color: StyleGlobalConsts.getRectBG1()
        }
        Text {
            objectName: "logWindowStatus"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: StyleGlobalConsts.getTinyLabelPixelSize()
            text: "file : " + window.logFile + "  ·  "
                  + (textArea.length === 0 ? "empty" : textArea.lineCount + " lines")
            font.family: LocalStrings.getLocalTextValue("vantrelFont")
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
    }
}
