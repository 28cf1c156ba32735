import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import FirmUpHlprLib 1.0
import FirmwareUploaderLib 1.0
import SerialPortLib 1.0

// The upgrade dialog: the controller writes its status log and progress bar; the operator picks
// the board's firmware (automatic mode), flashes the chosen file (manual mode) or downloads the
// maker's firmware for this installation and flashes that, once the bootloader answers. The
// firmware's signature can be handed to the connected vehicle for checking first.
Popup {
    id: dialog
    objectName: "firmwareUpgradeDialog"

    property bool manualMode: false
    // What the controller last reported, for the operator.
    property string state: ""
    property bool bootloaderReady: false
    property bool finished: false
    // The maker's firmware is downloaded and is what Flash writes (a new dialog starts without).
    property bool makerFirmwareReady: false
    property bool makerFlash: false
    // Boards plugged in that a firmware can be written to.
    property var boards: []
    readonly property alias statusLog: statusLog
    readonly property alias progressBar: progressBar
    readonly property var buildTypes: [FirmUpHlpr.StableFirmware, FirmUpHlpr.BetaFirmware, FirmUpHlpr.DeveloperFirmware]

    function refreshBoards() {
        var picked = makerBoardBox.currentText
        boards = FirmUpHlpr.availableBoardsName()
        makerBoardBox.currentIndex = Math.max(0, boards.indexOf(picked))
    }
    function downloadMakerFirmware() {
        makerFirmwareReady = false
        progressBar.value = 0
        FirmwareUploader.progressBar = progressBar
        FirmwareUploader.downloadLatestFirmwareInfo(makerBoardBox.currentText)
    }
    function verifySignature() {
        statusLog.append(FirmwareUploader.verifySignature(MySerialPort.isSerialPortOpen()))
    }

    function start(manual) {
        manualMode = manual
        bootloaderReady = false
        finished = false
        makerFirmwareReady = false
        makerFlash = false
        state = "Plug in your board via USB to start the upgrade."
        logArea.text = ""
        progressBar.value = 0
        FirmUpHlpr.statusLog = statusLog
        FirmUpHlpr.progressBar = progressBar
        refreshBoards()
        open()
    }
    function flashNow() {
        makerFlash = makerFirmwareReady
        FirmUpHlpr.flashFirmwareUrl(FirmUpHlpr.firmwareToFlash(makerFlash, manualMode, boardBox.currentIndex))
        state = "Flashing..."
    }

    modal: true
    closePolicy: Popup.NoAutoClose
    anchors.centerIn: Overlay.overlay
    width: Math.min(900, parent ? parent.width * 0.9 : 900)
    height: Math.min(620, parent ? parent.height * 0.9 : 620)
    padding: StyleGlobalConsts.getButtonPixelSize()

    background: Rectangle {
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
        border.color: StyleGlobalConsts.getThemeColor()
        radius: 6
    }

    Connections {
        target: FirmUpHlpr
        function onNoBoardFound() { dialog.state = "Plug in your board via USB to start the upgrade." }
        function onBoardGone() {
            dialog.refreshBoards()
            dialog.bootloaderReady = false
            dialog.state = "The board was unplugged."
        }
        function onBoardFound() {
            dialog.refreshBoards()
            dialog.state = "Board found: " + FirmUpHlpr.boardType + ". Connecting to the bootloader..."
        }
        function onBootloaderFound() {
            dialog.bootloaderReady = true
            dialog.state = "Bootloader found on " + FirmUpHlpr.boardPort + ". Click Flash to write the firmware."
        }
        function onError() {
            dialog.finished = true
            dialog.state = "The upgrade failed; the status log says why."
        }
        function onFlashComplete() {
            dialog.finished = true
            dialog.state = dialog.makerFlash ? "Upgrade complete. Firmware version " + FirmwareUploader.getVersion() + "."
                                             : "Upgrade complete."
            console.info("FirmwareUpgrade: upgrade complete")
        }
        function onStatus(statusString) { dialog.state = statusString }
    }
    Connections {
        target: FirmwareUploader
        // Each firmware page has its own dialog; only the one shown answers.
        enabled: dialog.visible
        function onFirmwareDownloadStatus(msg) {
            var line = FirmwareUploader.downloadStatusText(msg)
            if (line.length > 0)
                statusLog.append(line)
            dialog.makerFirmwareReady = FirmwareUploader.downloadStatusReady(msg)
            if (dialog.makerFirmwareReady)
                dialog.state = "Firmware " + FirmwareUploader.getVersion() + " downloaded. "
                               + (dialog.bootloaderReady ? "Click Flash to write it." : "Plug in your board via USB to write it.")
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: StyleGlobalConsts.getTinyLabelPixelSize()

        Text {
            text: LocalStrings.getLocalTextValue("navDrawerFirmwareUpgradeText") + (dialog.manualMode ? " (manual)" : "")
            font.family: LocalStrings.getLocalTextValue("vantrelFont")
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Text {
            objectName: "firmwareState"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: dialog.state
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
            color: StyleGlobalConsts.getTextSecondaryColor()
        }

        RowLayout {
            visible: !dialog.manualMode
            Label { text: "Board" }
            ComboBox {
                id: boardBox
                objectName: "firmwareBoardBox"
                Layout.preferredWidth: 320
                model: FirmUpHlpr.apmFirmwareNames
                currentIndex: FirmUpHlpr.apmFirmwareNamesBestIndex
            }
            Label { text: "Build" }
            ComboBox {
                id: buildBox
                objectName: "firmwareBuildBox"
                Layout.preferredWidth: 260
                model: ["Standard Version (stable)", "Beta Testing (beta)", "Developer Build (master)"]
                onActivated: FirmUpHlpr.setSelectedFirmwareBuildType(dialog.buildTypes[index])
            }
        }

        // The maker's firmware for this installation, and the vehicle's check of its signature.
        RowLayout {
            Label { text: LocalStrings.getLocalTextValue("dwnldFirmwr") }
            ComboBox {
                id: makerBoardBox
                objectName: "makerBoardBox"
                Layout.preferredWidth: 260
                model: dialog.boards
                displayText: count > 0 ? currentText : "No board plugged in"
            }
            VantrelButton {
                objectName: "makerDownloadButton"
                text: "Download"
                onClicked: dialog.downloadMakerFirmware()
            }
            VantrelButton {
                objectName: "verifySignatureButton"
                text: "Verify Signature"
                onClicked: dialog.verifySignature()
            }
        }

        // What the controller writes its log lines to: one append taking one value.
        Item {
            id: statusLog
            Layout.fillWidth: true
            Layout.fillHeight: true
            function append(line) { logArea.append(String(line)) }
            ScrollView {
                anchors.fill: parent
                clip: true
                TextArea {
                    id: logArea
                    objectName: "firmwareStatusLog"
                    readOnly: true
                    textFormat: TextEdit.RichText
                    wrapMode: TextEdit.Wrap
                    background: Rectangle { color: StyleGlobalConsts.getBackgroundPrimaryColor() }
                }
            }
        }

        ProgressBar {
            id: progressBar
            objectName: "firmwareProgressBar"
            Layout.fillWidth: true
            from: 0
            to: 1
        }

        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: StyleGlobalConsts.getSmallLabelPixelSize()
            VantrelButton {
                objectName: "firmwareCancelButton"
                text: dialog.finished ? LocalStrings.getLocalTextValue("ok") : LocalStrings.getLocalTextValue("cancel")
                onClicked: {
                    if (!dialog.finished)
                        FirmUpHlpr.cancel()
                    dialog.close()
                }
            }
            VantrelButton {
                objectName: "firmwareFlashButton"
                text: "Flash"
                enabled: dialog.bootloaderReady && !dialog.finished
                onClicked: dialog.flashNow()
            }
        }
    }
}
