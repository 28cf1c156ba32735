import QtQuick 2.15
import QtCharts 2.3
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0

// One chart of a recorded flight over its seconds. The page declares the lines against xAxis and
// yAxis (or yRightAxis, for a second unit), sets the ranges and appends the points.
ChartView {
    id: chart

    readonly property alias xAxis: axisX
    readonly property alias yAxis: axisY
    readonly property alias yRightAxis: axisYRight
    // Points appended so far to the first line (every line gets one per second).
    readonly property int pointCount: d.points
    // Set once the last fill has appended every point.
    readonly property bool filled: d.filled

    function range(minY, maxY) {
        var low = isFinite(minY) ? minY : 0
        var high = isFinite(maxY) ? maxY : 0
        // A flat series still needs a range to be drawn in.
        if (high - low < 1e-9) {
            low -= 1
            high += 1
        }
        var margin = (high - low) * 0.05
        // Values that never go below zero keep zero as the axis floor.
        return [low >= 0 ? Math.max(0, low - margin) : low - margin, high + margin]
    }
    // Empties the lines and sets the axes for `count` points between minY and maxY.
    function reset(minY, maxY, count) {
        filler.stop()
        d.filled = false
        for (var i = 0; i < chart.count; ++i)
            chart.series(i).clear()
        d.points = 0
        var r = range(minY, maxY)
        axisY.min = r[0]
        axisY.max = r[1]
        axisX.min = 0
        axisX.max = Math.max(1, count - 1)
    }
    function resetRight(minY, maxY) {
        var r = range(minY, maxY)
        axisYRight.min = r[0]
        axisYRight.max = r[1]
    }
    function append(line, x, y) {
        if (line < 0 || line >= chart.count)
            return
        chart.series(line).append(x, y)
        if (line === 0)
            d.points = chart.series(0).count
    }

    antialiasing: true
    legend.visible: false
    legend.labelColor: StyleGlobalConsts.getTextPrimaryColor()
    backgroundColor: StyleGlobalConsts.getBackgroundSecondaryColor()
    titleColor: StyleGlobalConsts.getTextPrimaryColor()
    titleFont.family: LocalStrings.getLocalTextValue("vantrelFont")
    titleFont.pixelSize: StyleGlobalConsts.getButtonPixelSize()
    margins.top: 4
    margins.bottom: 4
    margins.left: 4
    margins.right: 4

    // Appends points 0 .. count-1 a slice per tick, so that a long flight does not stall the
    // window; getter(i) gives the values of point i, one per line.
    function fill(count, getter) {
        filler.stop()
        d.filled = false
        filler.count = count
        filler.getter = getter
        filler.next = 0
        filler.start()
    }

    QtObject {
        id: d
        property int points: 0
        property bool filled: false
    }

    Timer {
        id: filler
        property int count: 0
        property var getter: null
        property int next: 0
        interval: 1
        repeat: true
        onTriggered: {
            var end = Math.min(count, next + 600)
            for (var i = next; i < end; ++i) {
                var values = getter(i)
                for (var line = 0; line < values.length; ++line)
                    chart.append(line, i, values[line])
            }
            next = end
            if (next >= count) {
                stop()
                d.filled = true
            }
        }
    }

    ValueAxis {
        id: axisX
        min: 0
        max: 1
        titleText: "s"
        labelFormat: "%d"
        labelsColor: StyleGlobalConsts.getTextSecondaryColor()
        gridLineColor: StyleGlobalConsts.getRectBG1()
        color: StyleGlobalConsts.getTextSecondaryColor()
    }
    ValueAxis {
        id: axisY
        min: 0
        max: 1
        labelFormat: "%.1f"
        labelsColor: StyleGlobalConsts.getTextSecondaryColor()
        gridLineColor: StyleGlobalConsts.getRectBG1()
        color: StyleGlobalConsts.getTextSecondaryColor()
    }
    ValueAxis {
        id: axisYRight
        min: 0
        max: 1
        labelFormat: "%.1f"
        labelsColor: StyleGlobalConsts.getTextSecondaryColor()
        gridVisible: false
        color: StyleGlobalConsts.getTextSecondaryColor()
    }
}
