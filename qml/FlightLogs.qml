import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import FlightLogsLib 1.0 as Records
import FlightLogsDownloadLib 1.0
import LogDownloadControllerLib 1.0
import CloudPageRulesLib 1.0
import SelectPlanBackendLib 1.0

// The recorded flights of the open plan: their count, the analysis of the one picked and the
// export of its two record files. The analysis screens go on this page's own stack.
FocusScope {
    id: root
    objectName: "flightLogs"

    signal pageRequested(string page)

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    // The entries of the last scan, each "drone id,flight id,start,end,file path".
    property var entries: []
    property string countText: ""
    property string planName: ""
    property string message: ""
    readonly property alias table: table
    readonly property alias stack: stack
    readonly property alias exportFolder: exportFolder
    readonly property alias savedDialog: savedDialog
    readonly property alias analyseButton: analyseButton
    readonly property alias exportButton: exportButton
    readonly property alias refreshButton: refreshButton

    function refresh() {
        planName = SelectPlanBackend.getPlanName()
        entries = Records.FlightLogs.logsList
        countText = Records.FlightLogs.getFileCount()
        table.currentIndex = -1
        message = planName.length > 0 ? "" : "Open a plan to see its recorded flights."
    }
    function analyse(row) {
        if (row < 0 || row >= entries.length)
            return
        Records.FlightLogs.setFileIndex(row)
        openAnalysis()
    }
    function exportFlight(folder) {
        message = FlightLogsDownload.exportFlight(table.currentIndex, String(folder))
    }

    onVisibleChanged: {
        if (visible && stack.depth === 1)
            refresh()
    }
    Component.onCompleted: refresh()

    Connections {
        target: FlightLogsDownload
        function onFileLogsSaved() {
            savedDialog.ask(LocalStrings.getLocalTextValue("flightLogs"), "File downloaded successfully.")
        }
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    StackView {
        id: stack
        objectName: "flightLogsStack"
        anchors.fill: parent
        initialItem: listPage
    }

    Item {
        id: listPage
        objectName: "flightLogsList"

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: StyleGlobalConsts.getButtonPixelSize()
            anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()

            RowLayout {
                Layout.fillWidth: true
                Text {
                    text: LocalStrings.getLocalTextValue("flightLogs")
                    font.family: root.fontFamily
                    font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
                    font.bold: true
                    color: StyleGlobalConsts.getTextPrimaryColor()
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "flightCountText"
                    text: root.countText
                    font.family: root.fontFamily
                    font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
                    font.bold: true
                    color: StyleGlobalConsts.getThemeColor()
                }
            }
            Text {
                objectName: "flightPlanText"
                Layout.fillWidth: true
                elide: Text.ElideMiddle
                text: root.planName.length > 0 ? "Plan: " + root.planName : ""
                visible: text.length > 0
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                color: StyleGlobalConsts.getTextSecondaryColor()
            }

            LogTable {
                id: table
                objectName: "flightLogTable"
                Layout.fillWidth: true
                Layout.fillHeight: true
                rowPrefix: "flightRow_"
                selectable: true
                columns: ["Drone ID", "Flight ID", "Start", "End"]
                widths: [0.2, 0.36, 0.22, 0.22]
                rows: root.entries.map(function(entry) { return String(entry).split(",").slice(0, 4) })
                onRowDoubleClicked: root.analyse(row)
            }

            Text {
                objectName: "flightLogsMessage"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.message
                visible: text.length > 0
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                color: StyleGlobalConsts.getTextSecondaryColor()
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: StyleGlobalConsts.getSmallLabelPixelSize()
                VantrelButton {
                    id: refreshButton
                    objectName: "flightRefreshButton"
                    text: LocalStrings.getLocalTextValue("refresh")
                    onClicked: root.refresh()
                }
                VantrelButton {
                    id: analyseButton
                    objectName: "flightAnalyseButton"
                    text: "Analyse"
                    enabled: table.currentIndex >= 0
                    onClicked: root.analyse(table.currentIndex)
                }
                Item { Layout.fillWidth: true }
                Label {
                    text: "Export to"
                    font.family: root.fontFamily
                    font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                    color: StyleGlobalConsts.getTextPrimaryColor()
                }
                TextField {
                    id: exportFolder
                    objectName: "flightExportFolder"
                    Layout.preferredWidth: 360
                    selectByMouse: true
                    text: LogDownloadController.logSavedDirectory()
                }
                VantrelButton {
                    objectName: "flightBrowseButton"
                    text: "Browse..."
                    onClicked: folderDialog.open()
                }
                VantrelButton {
                    id: exportButton
                    objectName: "flightExportButton"
                    text: "Export"
                    enabled: table.currentIndex >= 0
                    onClicked: root.exportFlight(exportFolder.text)
                }
            }
        }
    }

    function openAnalysis() {
        var page = stack.push("qrc:/FlightLogsAnalysis.qml", {}, StackView.Immediate)
        page.detailsRequested.connect(function() {
            var details = stack.push("qrc:/FlightStatusLogs.qml", {}, StackView.Immediate)
            details.backRequested.connect(function() { stack.pop(StackView.Immediate) })
        })
        page.backRequested.connect(function() {
            stack.pop(null, StackView.Immediate)
            root.refresh()
        })
    }

    FileDialog {
        id: folderDialog
        title: "Export the flight's files to"
        selectFolder: true
        onAccepted: {
            exportFolder.text = CloudPageRules.localPathFromUrl(fileUrl.toString())
            root.exportFlight(exportFolder.text)
        }
    }

    VantrelConfirmDialog {
        id: savedDialog
        objectName: "flightSavedDialog"
        informOnly: true
    }
}
