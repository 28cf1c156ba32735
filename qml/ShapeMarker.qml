import QtQuick 2.15
import QtLocation 5.15
import QtPositioning 5.15

// A marker of the plan view's shapes (centres, handles, corners): tapped or dragged. A drag reports
// where it goes (`moving`) and where it ends (`moved`); the marker then follows its coordinates
// again, so a refused move puts it back.
MapQuickItem {
    id: marker

    property var map: null
    property real latitude: 0
    property real longitude: 0
    property string label: ""
    property color fill: "white"
    property color edge: "black"
    property color labelColor: "white"
    property int size: 18
    property int labelPixelSize: Math.max(9, size * 0.5)
    property bool round: true
    property bool draggable: true

    signal pressed()
    signal moving(real latitude, real longitude)
    signal moved(real latitude, real longitude)
    signal clicked()

    coordinate: QtPositioning.coordinate(latitude, longitude)
    anchorPoint.x: size / 2
    anchorPoint.y: size / 2
    z: 12
    sourceItem: Rectangle {
        width: marker.size
        height: marker.size
        radius: marker.round ? marker.size / 2 : 2
        color: marker.fill
        border.color: marker.edge
        border.width: 2
        Text {
            anchors.centerIn: parent
            text: marker.label
            color: marker.labelColor
            font.bold: true
            font.pixelSize: marker.labelPixelSize
        }
        MouseArea {
            anchors.fill: parent
            // The map pans on a drag unless the marker keeps the pointer.
            preventStealing: true
            property bool dragging: false
            property point pressPoint
            function pointerOnMap(mouse) {
                return mapToItem(marker.map, mouse.x, mouse.y)
            }
            onPressed: {
                pressPoint = pointerOnMap(mouse)
                marker.pressed()
            }
            onPositionChanged: {
                if (!marker.draggable || !marker.map)
                    return
                var p = pointerOnMap(mouse)
                if (!dragging && Math.abs(p.x - pressPoint.x) + Math.abs(p.y - pressPoint.y) < Qt.styleHints.startDragDistance)
                    return
                dragging = true
                // The marker goes where the pointer takes it, whatever its source says meanwhile.
                var c = marker.map.toCoordinate(p, false)
                marker.coordinate = c
                marker.moving(c.latitude, c.longitude)
            }
            onReleased: {
                if (!dragging)
                    return
                dragging = false
                var c = marker.map.toCoordinate(pointerOnMap(mouse), false)
                marker.moved(c.latitude, c.longitude)
                marker.coordinate = Qt.binding(function() {
                    return QtPositioning.coordinate(marker.latitude, marker.longitude)
                })
            }
            onClicked: marker.clicked()
        }
    }
}
