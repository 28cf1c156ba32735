import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/"
import "testhelpers.js" as TestHelpers

// The logs page: the station's log files of the working directory (settings never among them),
// the picked one shown in a log window with its status bar, and the NPNT log when none is picked.
Item {
    id: scene
    width: 1280
    height: 800

    readonly property string appLog: "\n2026-12-27 08:00:01 Link opened\n2026-12-27 08:00:05 Armed"
    readonly property string npntLog: "{\n    \"FlightId\": \"9137\"\n}\n"

    Component {
        id: pageComponent
        RPALogs { anchors.fill: parent }
    }

    TestCase {
        name: "RPALogs"
        when: windowShown

        property var page: null
        property var logs: null

        function rowItem(name) {
            var found = null
            tryVerify(function() { found = TestHelpers.findChild(logs.table.list, name); return found !== null }, 3000,
                      name + " is drawn")
            return found
        }

        function initTestCase() {
            verify(workFiles.write("VantrelLogs.txt", appLog))
            verify(workFiles.write("logfile.json", npntLog))
            verify(workFiles.write("generalSettings.json", "{}"))
            verify(workFiles.write("VantrelLoginData.json", "{\"LoginToken\": \"secret\"}"))
        }
        function cleanupTestCase() {
            // Later pages of the run read the working directory too.
            var written = ["VantrelLogs.txt", "logfile.json", "logfile.txt", "generalSettings.json", "VantrelLoginData.json"]
            for (var i = 0; i < written.length; ++i)
                workFiles.remove(written[i])
        }

        function init() {
            page = createTemporaryObject(pageComponent, scene)
            verify(page !== null)
            tryVerify(function() { return page.stack.currentItem !== null }, 3000)
            logs = page.stack.currentItem
            compare(logs.objectName, "logUI")
        }
        function cleanup() {
            if (logs && logs.logWindow)
                logs.logWindow.close()
        }

        function test_lists_only_the_logs() {
            compare(logs.table.rows, [["file : logfile.json"], ["file : VantrelLogs.txt"]])
            compare(TestHelpers.findChild(rowItem("logFileRow_1"), "cell_0").text, "file : VantrelLogs.txt")
            verify(workFiles.write("logfile.txt", "{}\n"))
            mouseClick(TestHelpers.findChild(logs, "logFilesRefreshButton"))
            compare(logs.table.rows[2], ["file : logfile.txt"])
        }

        function test_log_window_shows_the_file_data() {
            return [
                { tag: "picked", row: 1, file: "VantrelLogs.txt", text: appLog, lines: "3 lines" },
                { tag: "none picked", row: -1, file: "logfile.json", text: npntLog, lines: "4 lines" }
            ]
        }
        function test_log_window_shows_the_file(data) {
            if (data.row >= 0)
                mouseClick(rowItem("logFileRow_" + data.row))
            mouseClick(logs.logFileButton)
            var window = logs.logWindow
            verify(window !== null, "a log window opened")
            tryCompare(window, "visible", true)
            compare(window.title, "Log window")
            compare(window.logFile, data.file)
            compare(window.textArea.text, data.text)
            compare(TestHelpers.findChild(window.contentItem, "logWindowStatus").text, "file : " + data.file + "  ·  " + data.lines)
            window.close()
            tryCompare(logs, "logWindow", null)
        }
    }
}
