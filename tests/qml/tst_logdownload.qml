import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import SerialPortLib 1.0
import LogDownloadControllerLib 1.0
import "qrc:/"
import "testhelpers.js" as TestHelpers

// The "Bin Files" page against the fake vehicle's log store over TCP: the empty list, the rows
// of a listing, selection by click, a download with its saved-folder message, a refused download,
// a second download while one runs, cancel, and the signature question before anything is asked.
Item {
    id: scene
    width: 1280
    height: 800

    Component {
        id: pageComponent
        LogListBinFile { anchors.fill: parent }
    }

    TestCase {
        name: "LogDownload"
        when: windowShown

        property var page: null

        function listed(n) {
            mouseClick(page.refreshButton)
            tryVerify(function() { return !LogDownloadController.requestingList
                                          && page.logList.count === n }, 5000, "the listing ends with " + n)
            for (var i = 0; i < n; ++i)
                tryCompare(page.logModel.get(i), "status", "Available", 3000)
        }

        // The delegate of a row, once the list has drawn it.
        function rowItem(i) {
            var found = null
            tryVerify(function() { found = TestHelpers.findChild(page.logList, "logRow_" + i); return found !== null }, 3000,
                      "row " + i + " is drawn")
            return found
        }

        function initTestCase() {
            var port = fakeVehicle.listenTcp()
            verify(port > 0, "the fake vehicle listens")
            fakeVehicle.startHeartbeat(200)
            MySerialPort.setInterFace(1)
            MySerialPort.setHostAddr("127.0.0.1")
            MySerialPort.setHostPort(port)
            MySerialPort.openSerialPort()
            tryVerify(function() { return fakeVehicle.hasTcpClient() }, 5000, "the station connects")
        }

        function cleanupTestCase() {
            // Later pages of the run expect a home without a Downloads folder.
            homeFiles.removeDownloads()
            MySerialPort.closeSerialPort(0)
            fakeVehicle.stop()
        }

        function init() {
            LogDownloadController.cancel()
            page = createTemporaryObject(pageComponent, scene)
            verify(page !== null)
        }

        function test_empty_store_says_so() {
            fakeVehicle.setOnboardLogSizes([])
            mouseClick(page.refreshButton)
            tryVerify(function() { return !LogDownloadController.requestingList }, 5000)
            compare(page.logList.count, 0)
            var empty = TestHelpers.findChild(page, "noLogsText")
            tryVerify(function() { return empty.visible }, 3000, "the empty text shows")
            compare(empty.text, "Data not found.")
            compare(TestHelpers.findChild(page, "logPageTitle").text, "Bin Files")
        }

        function test_rows_show_the_listing() {
            fakeVehicle.setOnboardLogSizes([1023, 1536, 1572864])
            listed(3)
            tryVerify(function() { return !TestHelpers.findChild(page, "noLogsText").visible }, 3000, "the empty text hides")
            verify(page.logModel.get(0).sizeStr.indexOf("B") < 0, "below 1 kB without unit")
            compare(page.logModel.get(1).sizeStr, "1.5kB")
            compare(page.logModel.get(2).sizeStr, "1.5MB")
            verify(page.logModel.get(1).received)
        }

        function test_click_selects_and_download_saves() {
            fakeVehicle.setOnboardLogSizes([500, 2000])
            listed(2)
            mouseClick(rowItem(0))
            verify(page.logModel.get(0).selected)
            mouseClick(rowItem(1))
            verify(page.logModel.get(1).selected)
            verify(!page.logModel.get(0).selected, "one log at a time")
            mouseClick(page.okButton)
            tryCompare(page.logModel.get(1), "status", "Downloaded", 10000)
            var folder = LogDownloadController.logSavedDirectory()
            compare(page.message, "File is saved: " + folder)
            verify(fakeVehicle.fileMatchesOnboardLog(folder + "/1_log.bin", 1), "the file holds the log's bytes")
            compare(page.logModel.get(0).status, "Available")
        }

        function test_download_without_choice_says_why() {
            fakeVehicle.setOnboardLogSizes([100])
            listed(1)
            page.message = ""
            mouseClick(page.okButton)
            compare(page.message, "Select the logs to download first.")
            verify(!LogDownloadController.downloadingLogs)
            compare(page.logModel.get(0).status, "Available")
        }

        function test_cancel_stops_the_download() {
            // Large enough that the download still runs when Cancel is pressed.
            fakeVehicle.setOnboardLogSizes([4 * 1024 * 1024])
            listed(1)
            mouseClick(rowItem(0))
            mouseClick(page.okButton)
            verify(LogDownloadController.downloadingLogs)
            mouseClick(page.cancelButton)
            tryVerify(function() { return !LogDownloadController.downloadingLogs }, 3000)
            compare(page.logModel.get(0).status, "Canceled")
        }

        function test_second_download_cancels_the_first() {
            // Large enough that the first download still runs when the second is asked for.
            fakeVehicle.setOnboardLogSizes([4 * 1024 * 1024, 2000])
            listed(2)
            mouseClick(rowItem(0))
            mouseClick(page.okButton)
            verify(LogDownloadController.downloadingLogs)
            var folder = LogDownloadController.logSavedDirectory()
            verify(homeFiles.exists(folder + "/0_log.bin"))
            mouseClick(rowItem(1))
            mouseClick(page.okButton)
            compare(page.logModel.get(0).status, "Canceled")
            verify(!homeFiles.exists(folder + "/0_log.bin"), "the cancelled log's file is removed")
            tryCompare(page.logModel.get(1), "status", "Downloaded", 10000)
            verify(fakeVehicle.fileMatchesOnboardLog(folder + "/1_log.bin", 1), "the file holds the log's bytes")
            compare(page.logModel.get(0).status, "Canceled")
            verify(!homeFiles.exists(folder + "/0_log.bin"))
            compare(page.message, "File is saved: " + folder)
        }

        function test_signature_asks_first() {
            fakeVehicle.setOnboardLogSizes([100])
            listed(1)
            mouseClick(rowItem(0))
            compare(page.signatureText, "Signature : Failed to Load")
            mouseClick(page.signatureButton)
            tryCompare(page.signatureDialog, "opened", true)
            compare(page.signatureDialog.message,
                    "This process may take some time. Make sure vehicle is landed and disarm.\nDo you want to proceed?")
            mouseClick(TestHelpers.findChild(page.signatureDialog.contentItem, "noButton"))
            tryCompare(page.signatureDialog, "visible", false)
            compare(page.signatureText, "Signature : Failed to Load", "no answer without a yes")

            mouseClick(page.signatureButton)
            tryCompare(page.signatureDialog, "opened", true)
            mouseClick(TestHelpers.findChild(page.signatureDialog.contentItem, "yesButton"))
            // This runner has no NPNT endpoint: the page says so instead of waiting for ever.
            tryCompare(page, "signatureText", "Signature : No signature service")
        }
    }
}
