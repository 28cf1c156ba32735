import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import FirmwareUploaderLib 1.0
import SerialPortLib 1.0
import "qrc:/"
import "testhelpers.js" as TestHelpers

// The upgrade dialog's maker firmware: each stage of the download as its log line, Flash taking
// the downloaded file only once it is there, a dialog not shown answering nothing, and the
// signature check refused without a vehicle link.
Item {
    id: scene
    width: 1280
    height: 800

    Component {
        id: dialogComponent
        FirmwareUpgrade {}
    }

    TestCase {
        name: "FirmwareMaker"
        when: windowShown

        property var dialog: null

        function logText() {
            var area = TestHelpers.findChild(dialog.contentItem, "firmwareStatusLog")
            return area.getText(0, area.length)
        }

        function init() {
            dialog = createTemporaryObject(dialogComponent, scene)
            verify(dialog !== null)
            dialog.start(false)
            tryCompare(dialog, "opened", true)
        }
        function cleanup() {
            if (dialog)
                dialog.close()
        }

        function test_stage_lines_data() {
            return [
                { tag: "info requested", word: "FirmwareInfoDownloading",
                  line: "• Downloading firmware info from server.", ready: false },
                { tag: "info received", word: "FirmwareInfoReceived", line: "• Firmware information received.", ready: false },
                { tag: "no info", word: "FailedToFetchFirmwareInfo", line: "• Failed to download firmware info", ready: false },
                { tag: "file requested", word: "FirmwareFileDownloading", line: "• Downloading firmware file.", ready: false },
                { tag: "no file", word: "FirmwareFileNotFound", line: "• Firmware file not found.", ready: false },
                { tag: "file saved", word: "FirmwareDownloadFinished", line: "• Firmware parsing completede.", ready: true }
            ]
        }
        function test_stage_lines(data) {
            FirmwareUploader.firmwareDownloadStatus(data.word)
            compare(logText().trim(), data.line)
            compare(dialog.makerFirmwareReady, data.ready)
        }

        function test_a_failed_download_is_not_flashed() {
            FirmwareUploader.firmwareDownloadStatus("FirmwareDownloadFinished")
            verify(dialog.makerFirmwareReady)
            verify(TestHelpers.findChild(dialog.contentItem, "firmwareState").text.indexOf(" downloaded. Plug in your board") > 0)
            FirmwareUploader.firmwareDownloadStatus("FirmwareFileNotFound")
            verify(!dialog.makerFirmwareReady, "a later failure takes the file back")
            // A new dialog never starts with an old download.
            FirmwareUploader.firmwareDownloadStatus("FirmwareDownloadFinished")
            dialog.start(true)
            verify(!dialog.makerFirmwareReady)
        }

        function test_a_hidden_dialog_answers_nothing() {
            dialog.close()
            tryCompare(dialog, "visible", false)
            FirmwareUploader.firmwareDownloadStatus("FirmwareFileNotFound")
            dialog.open()
            tryCompare(dialog, "opened", true)
            // The barrier: a word the shown dialog logs.
            FirmwareUploader.firmwareDownloadStatus("FirmwareInfoDownloading")
            compare(logText().trim(), "• Downloading firmware info from server.")
        }

        function test_signature_needs_the_vehicle_link() {
            verify(!MySerialPort.isSerialPortOpen(), "this test runs without a link")
            mouseClick(TestHelpers.findChild(dialog.contentItem, "verifySignatureButton"))
            compare(logText().trim(), "• Connect the vehicle to verify the firmware signature.")
        }
    }
}
