import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import LogDownloadControllerLib 1.0

// "Bin Files": the vehicle's on-board logs, their selection, download, refresh, cancel and the
// signature of one log. The controller decides; the page shows its model and answers.
FocusScope {
    id: root
    objectName: "logListBinFile"

    signal pageRequested(string page)

    readonly property string title: "Bin Files"
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    readonly property var logModel: LogDownloadController.model
    // What the last answer of the controller said; shown under the list.
    property string message: ""
    property string signatureText: "Signature : Failed to Load"

    readonly property alias logList: logList
    readonly property alias okButton: okButton
    readonly property alias refreshButton: refreshButton
    readonly property alias cancelButton: cancelButton
    readonly property alias signatureButton: signatureButton
    readonly property alias signatureDialog: signatureDialog

    function rowClicked(row) {
        logList.currentIndex = row
        LogDownloadController.togleSelected(row)
    }

    Connections {
        target: LogDownloadController
        function onLogdownloadcomplete() {
            root.message = "File is saved: " + LogDownloadController.logSavedDirectory()
            console.info("LogListBinFile: " + root.message)
        }
        function onDownloadRefused(reason) {
            root.message = reason
            console.info("LogListBinFile: " + reason)
        }
        function onDownloadFailed(reason) {
            root.message = reason
            console.info("LogListBinFile: " + reason)
        }
        function onSinatureReceived(signature) {
            root.signatureText = "Signature : " + signature
            root.message = root.signatureText
            console.info("LogListBinFile: " + root.signatureText)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: StyleGlobalConsts.getButtonPixelSize()
        anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
        spacing: StyleGlobalConsts.getTinyLabelPixelSize()

        Text {
            objectName: "logPageTitle"
            text: root.title
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }

        // Column titles; the rows use the same widths.
        Row {
            id: header
            Layout.fillWidth: true
            readonly property var widths: [0.1, 0.45, 0.15, 0.3]
            Repeater {
                model: ["id", "filenm", "size", "stat"]
                Text {
                    width: header.width * header.widths[index]
                    text: LocalStrings.getLocalTextValue(modelData)
                    font.family: root.fontFamily
                    font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                    font.bold: true
                    color: StyleGlobalConsts.getThemeColor()
                }
            }
        }

        ListView {
            id: logList
            objectName: "logList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.logModel
            currentIndex: -1
            boundsBehavior: Flickable.StopAtBounds

            delegate: Rectangle {
                id: row
                objectName: "logRow_" + index
                readonly property var entry: root.logModel ? root.logModel.get(index) : null
                width: logList.width
                height: StyleGlobalConsts.defaultButtonHeight()
                color: entry && entry.selected ? Qt.rgba(0.2, 0.5, 0.9, 0.35)
                                               : (index % 2 ? StyleGlobalConsts.getBackgroundSecondaryColor() : "transparent")
                border.color: ListView.isCurrentItem ? StyleGlobalConsts.getThemeColor() : "transparent"

                Row {
                    anchors.fill: parent
                    Repeater {
                        model: row.entry ? [String(row.entry.id),
                                            row.entry.id + "_log.bin" + (row.entry.received
                                                ? "  " + Qt.formatDateTime(row.entry.time, "yyyy-MM-dd hh:mm:ss") : ""),
                                            row.entry.sizeStr, row.entry.status] : []
                        Text {
                            width: header.width * header.widths[index]
                            height: row.height
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            text: modelData
                            font.family: root.fontFamily
                            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                            color: StyleGlobalConsts.getTextPrimaryColor()
                        }
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.rowClicked(index)
                }
            }

            Text {
                objectName: "noLogsText"
                anchors.centerIn: parent
                visible: logList.count === 0
                text: LocalStrings.getLocalTextValue("nodata")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                color: StyleGlobalConsts.getTextSecondaryColor()
            }
        }

        Text {
            objectName: "logMessage"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: LogDownloadController.requestingList ? "Requesting the log list..." : root.message
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
            color: StyleGlobalConsts.getTextSecondaryColor()
        }

        RowLayout {
            spacing: StyleGlobalConsts.getSmallLabelPixelSize()
            VantrelButton {
                id: refreshButton
                objectName: "logRefreshButton"
                text: LocalStrings.getLocalTextValue("refresh")
                onClicked: {
                    root.message = ""
                    LogDownloadController.refresh()
                }
            }
            VantrelButton {
                id: okButton
                objectName: "logOkButton"
                text: LocalStrings.getLocalTextValue("ok")
                onClicked: {
                    root.message = ""
                    LogDownloadController.download()
                }
            }
            VantrelButton {
                id: cancelButton
                objectName: "logCancelButton"
                text: LocalStrings.getLocalTextValue("cancel")
                onClicked: LogDownloadController.cancel()
            }
            VantrelButton {
                id: signatureButton
                objectName: "logSignatureButton"
                text: "Download Signature"
                onClicked: signatureDialog.ask(root.title, LocalStrings.getLocalTextValue("logSignDwnldMsg"))
            }
        }
    }

    VantrelConfirmDialog {
        id: signatureDialog
        objectName: "logSignatureDialog"
        onAccepted: {
            // An answer can come at once (no service, no row), so the wait text goes first.
            root.message = "\nPlease wait while generating log signature."
            LogDownloadController.signature(logList.currentIndex)
        }
    }
}
