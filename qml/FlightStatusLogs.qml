import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtCharts 2.3
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import FlightLogsAnalysisLib 1.0 as Analysis

// The picked flight second by second: attitude, altitude, distance and battery charts and the
// telemetry lines with their clock time.
FocusScope {
    id: root
    objectName: "flightStatusLogs"

    signal backRequested()

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    property var rows: []
    readonly property bool chartsFilled: attitudeChart.filled && altitudeChart.filled && distanceChart.filled
    readonly property alias attitudeChart: attitudeChart
    readonly property alias altitudeChart: altitudeChart
    readonly property alias distanceChart: distanceChart
    readonly property alias telemetryTable: telemetryTable

    function load() {
        var a = Analysis.FlightLogsAnalysis
        var n = a.getCount()
        attitudeChart.reset(a.getRollMinY(), a.getRollMaxY(), n)
        altitudeChart.reset(a.getAltMinY(), a.getAltMaxY(), n)
        // Distance from 0 on the left axis, battery on the right one.
        distanceChart.reset(0, a.getDistMaxY(), n)
        distanceChart.resetRight(a.getBatteryMinY(), a.getBatteryMaxY())
        rows = a.logsList.map(function(row) { return String(row).split(",") })
        attitudeChart.fill(n, function(i) {
            return [a.getRollChartData(i), a.getPitchChartData(i), a.getYawChartData(i)]
        })
        altitudeChart.fill(n, function(i) { return [a.getAltChartData(i)] })
        distanceChart.fill(n, function(i) { return [a.getDistanceChartData(i), a.getBatteryChartData(i)] })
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
            spacing: StyleGlobalConsts.getSmallLabelPixelSize()
            VantrelButton {
                objectName: "statusBackButton"
                text: "Back"
                onClicked: root.backRequested()
            }
            Text {
                text: "Flight Details"
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 260
            // The charts keep their height; the table below takes the rest.
            Layout.fillHeight: false
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            LogChart {
                id: attitudeChart
                objectName: "attitudeChart"
                Layout.fillWidth: true
                Layout.fillHeight: true
                title: "Attitude"
                legend.visible: true
                LineSeries {
                    name: "Roll"
                    color: "#48B0E5"
                    width: 2
                    axisX: attitudeChart.xAxis
                    axisY: attitudeChart.yAxis
                }
                LineSeries {
                    name: "Pitch"
                    color: "#E5A848"
                    width: 2
                    axisX: attitudeChart.xAxis
                    axisY: attitudeChart.yAxis
                }
                LineSeries {
                    name: "Yaw"
                    color: "#7BD389"
                    width: 2
                    axisX: attitudeChart.xAxis
                    axisY: attitudeChart.yAxis
                }
            }
            LogChart {
                id: altitudeChart
                objectName: "statusAltitudeChart"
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
                id: distanceChart
                objectName: "distanceChart"
                Layout.fillWidth: true
                Layout.fillHeight: true
                title: "Distance and battery"
                legend.visible: true
                LineSeries {
                    name: "Distance"
                    color: "#48B0E5"
                    width: 2
                    axisX: distanceChart.xAxis
                    axisY: distanceChart.yAxis
                }
                LineSeries {
                    name: "Battery"
                    color: "#E5A848"
                    width: 2
                    axisX: distanceChart.xAxis
                    axisYRight: distanceChart.yRightAxis
                }
            }
        }

        LogTable {
            id: telemetryTable
            objectName: "telemetryTable"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 160
            rowPrefix: "telemetryRow_"
            columns: ["Alt", "Bat", "Dir", "Lat", "Lon", "Mode", "Pitch", "Roll", "Sat", "Vel", "Yaw", "Dist", "Time"]
            widths: [0.06, 0.06, 0.06, 0.11, 0.11, 0.07, 0.07, 0.07, 0.05, 0.07, 0.07, 0.07, 0.13]
            rows: root.rows
        }
    }
}
