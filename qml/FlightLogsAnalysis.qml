import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtCharts 2.3
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import FlightLogsLib 1.0 as Records
import FlightLogsAnalysisLib 1.0 as Analysis
import SelectPlanBackendLib 1.0

// The picked flight: its summary, altitude, speed and battery over the flight, and its events.
FocusScope {
    id: root
    objectName: "flightLogsAnalysis"

    signal detailsRequested()
    signal backRequested()

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    property var summary: []
    property var events: []
    // Set once every point of the three charts is drawn.
    readonly property bool chartsFilled: altitudeChart.filled && speedChart.filled && batteryChart.filled
    readonly property alias altitudeChart: altitudeChart
    readonly property alias speedChart: speedChart
    readonly property alias batteryChart: batteryChart
    readonly property alias eventTable: eventTable

    function load() {
        var a = Analysis.FlightLogsAnalysis
        a.parseFile()
        var row = Records.FlightLogs.selectedIndex()
        var startTime = Records.FlightLogs.startTimeAt(row)
        var endTime = Records.FlightLogs.endTimeAt(row)
        summary = [
            { name: "Plan", value: SelectPlanBackend.getPlanName() },
            { name: "Date", value: a.getDate() },
            { name: "Start", value: startTime.length > 0 ? Records.FlightLogs.getTime(startTime) : "" },
            { name: "End", value: endTime.length > 0 ? Records.FlightLogs.getTime(endTime) : "" },
            { name: "Duration", value: a.getDuration() },
            { name: "Average altitude", value: a.getAvgAltitude() + " m" },
            { name: "Average speed", value: a.getAvgSpeed() }
        ]
        var n = a.getCount()
        altitudeChart.reset(a.getAltMinY(), a.getAltMaxY(), n)
        speedChart.reset(a.getSpeedMinY(), a.getSpeedMaxY(), n)
        batteryChart.reset(a.getBatteryMinY(), a.getBatteryMaxY(), n)
        events = a.dataList.map(function(row) { return String(row).split(",") })
        altitudeChart.fill(n, function(i) { return [a.getAltChartData(i)] })
        speedChart.fill(n, function(i) { return [a.getSpeedChartData(i)] })
        batteryChart.fill(n, function(i) { return [a.getBatteryChartData(i)] })
    }

    Component.onCompleted: load()

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: StyleGlobalConsts.getButtonPixelSize()
        anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
        spacing: StyleGlobalConsts.getTinyLabelPixelSize()

        RowLayout {
            Layout.fillWidth: true
            spacing: StyleGlobalConsts.getSmallLabelPixelSize()
            VantrelButton {
                objectName: "analysisBackButton"
                text: "Back"
                onClicked: root.backRequested()
            }
            Text {
                text: LocalStrings.getLocalTextValue("flightsum")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            Item { Layout.fillWidth: true }
            VantrelButton {
                objectName: "viewDetailsButton"
                text: "View Details"
                onClicked: root.detailsRequested()
            }
        }

        Flow {
            Layout.fillWidth: true
            spacing: StyleGlobalConsts.getSmallLabelPixelSize()
            Repeater {
                model: root.summary
                Rectangle {
                    objectName: "summary_" + modelData.name
                    width: Math.max(150, cell.implicitWidth + 16)
                    height: cell.implicitHeight + 12
                    radius: 4
                    color: StyleGlobalConsts.getBackgroundSecondaryColor()
                    Column {
                        id: cell
                        anchors.centerIn: parent
                        Text {
                            text: modelData.name
                            font.family: root.fontFamily
                            font.pixelSize: StyleGlobalConsts.getTinyLabelPixelSize()
                            color: StyleGlobalConsts.getTextSecondaryColor()
                        }
                        Text {
                            objectName: "summaryValue_" + modelData.name
                            text: modelData.value
                            font.family: root.fontFamily
                            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                            font.bold: true
                            color: StyleGlobalConsts.getTextPrimaryColor()
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 250
            // The charts keep their height; the table below takes the rest.
            Layout.fillHeight: false
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            LogChart {
                id: altitudeChart
                objectName: "altitudeChart"
                Layout.fillWidth: true
                Layout.fillHeight: true
                title: "Altitude (m)"
                LineSeries {
                    name: "Altitude"
                    color: "#48B0E5"
                    width: 2
                    axisX: altitudeChart.xAxis
                    axisY: altitudeChart.yAxis
                }
            }
            LogChart {
                id: speedChart
                objectName: "speedChart"
                Layout.fillWidth: true
                Layout.fillHeight: true
                title: "Speed (cm/sec)"
                LineSeries {
                    name: "Speed"
                    color: "#48B0E5"
                    width: 2
                    axisX: speedChart.xAxis
                    axisY: speedChart.yAxis
                }
            }
            LogChart {
                id: batteryChart
                objectName: "batteryChart"
                Layout.fillWidth: true
                Layout.fillHeight: true
                title: "Battery"
                LineSeries {
                    name: "Battery"
                    color: "#48B0E5"
                    width: 2
                    axisX: batteryChart.xAxis
                    axisY: batteryChart.yAxis
                }
            }
        }

        LogTable {
            id: eventTable
            objectName: "flightEventTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 160
            rowPrefix: "eventRow_"
            columns: ["Time", "Type", "Details"]
            widths: [0.18, 0.22, 0.6]
            rows: root.events
        }
    }
}
