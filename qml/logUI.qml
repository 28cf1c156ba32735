import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import LogControllerLib 1.0

// The station's log files; "LogFile" shows the one picked (the NPNT log when none is) in a log
// window of its own.
FocusScope {
    id: root
    objectName: "logUI"

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    property var files: []
    // The window opened last; null once it is closed.
    property var logWindow: null
    readonly property alias table: table
    readonly property alias logFileButton: logFileButton

    function refresh() {
        var picked = table.currentIndex >= 0 ? files[table.currentIndex] : ""
        files = controller.logFileNames()
        table.currentIndex = files.indexOf(picked)
    }
    function openLog() {
        var name = table.currentIndex >= 0 && table.currentIndex < files.length ? files[table.currentIndex]
                                                                                 : "logfile.json"
        var component = Qt.createComponent("qrc:/LogWindow.qml")
        if (component.status !== Component.Ready) {
            console.warn("logUI: cannot load the log window: " + component.errorString())
            return null
        }
        var window = component.createObject(root, { logFile: name })
        if (!window)
            return null
        window.closing.connect(function() {
            if (root.logWindow === window)
                root.logWindow = null
            window.destroy()
        })
        logWindow = window
        window.show()
        window.raise()
        console.info("logUI: showing " + name)
        return window
    }

    onVisibleChanged: if (visible) refresh()
    Component.onCompleted: refresh()

    LogController {
        id: controller
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: StyleGlobalConsts.getButtonPixelSize()
        anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
        spacing: StyleGlobalConsts.getTinyLabelPixelSize()

        Text {
            text: LocalStrings.getLocalTextValue("navDrawerRPALogText")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }

        LogTable {
            id: table
            objectName: "logFileTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            rowPrefix: "logFileRow_"
            selectable: true
            columns: ["Log files"]
            widths: [1]
            rows: root.files.map(function(name) { return ["file : " + name] })
            onRowDoubleClicked: root.openLog()
        }

        RowLayout {
            spacing: StyleGlobalConsts.getSmallLabelPixelSize()
            VantrelButton {
                objectName: "logFilesRefreshButton"
                text: LocalStrings.getLocalTextValue("refresh")
                onClicked: root.refresh()
            }
            VantrelButton {
                id: logFileButton
                objectName: "logFileButton"
                text: "LogFile"
                onClicked: root.openLog()
            }
        }
    }
}
