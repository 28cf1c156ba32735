import QtQuick 2.15
import StyleGlobalConstsLib 1.0

// Scale bar at the lower left corner of a map. `source` gives the bar for a map scale:
// scaleBar(metresPerPixel, maxPixels) -> {pixels, text}; the map calls update() when it moves.
Item {
    id: scaleBar
    objectName: "scaleBar"
    property var map: null
    property var source: null
    property int maxPixels: 160
    property int barPixels: 0
    property string text: ""
    z: 20
    width: Math.max(barPixels, scaleLabel.implicitWidth)
    height: scaleLabel.implicitHeight + 8
    visible: barPixels > 0

    function update() {
        var m = map
        if (!m || !source || m.width <= maxPixels || m.height <= 0) {
            barPixels = 0
            return
        }
        var y = m.height - height - anchors.bottomMargin
        var a = m.toCoordinate(Qt.point(anchors.leftMargin, y), false)
        var b = m.toCoordinate(Qt.point(anchors.leftMargin + maxPixels, y), false)
        var bar = a.isValid && b.isValid ? source.scaleBar(a.distanceTo(b) / maxPixels, maxPixels) : ({})
        barPixels = bar.pixels !== undefined ? bar.pixels : 0
        text = bar.text !== undefined ? bar.text : ""
        // A map whose plugin is not ready yet has no coordinates: asked again shortly.
        if (barPixels === 0 && !(a.isValid && b.isValid))
            retry.start()
    }

    Timer {
        id: retry
        interval: 250
        onTriggered: scaleBar.update()
    }
    Connections {
        target: scaleBar.map
        ignoreUnknownSignals: true
        function onMapReadyChanged() { scaleBar.update() }
    }

    Text {
        id: scaleLabel
        objectName: "scaleText"
        text: scaleBar.text
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
        font.bold: true
        color: StyleGlobalConsts.getTextPrimaryColor()
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: scaleBar.barPixels
        height: 4
        color: StyleGlobalConsts.getTextPrimaryColor()
        border.color: StyleGlobalConsts.whiteColor()
    }
}
