import QtQuick 2.15
import QtLocation 5.15
import QtPositioning 5.15
import StyleGlobalConstsLib 1.0
import MapLinesLib 1.0

// Map of the plan view: the mission path with its direction arrows and home, the waypoints, the
// survey area with its corners, the generated pattern and the rally points. Waypoints and corners
// are dragged to move them; a tap on free map is handed to `tapped`.
Item {
    id: root

    property string pluginName: "osm"
    property var pluginParameters: ({})
    property int zoomLevel: 17
    property var center: QtPositioning.coordinate(18.5204, 73.8567)

    // What the presenter shows (lists of {latitude, longitude, ...}).
    property var waypoints: []
    property var surveyArea: []
    property var rallyPoints: []
    // A corridor's band and its camera lanes (lists of {latitude, longitude}).
    property var corridorBand: []
    property var corridorLanes: []
    // Handles half-way along the corridor's legs ({latitude, longitude, leg}).
    property var corridorHandles: []
    // Handles half-way along the edges of the survey area or fence ({latitude, longitude, edge}).
    property var surveyHandles: []
    // The polygon is a mission's fence rather than a survey area.
    property bool areaIsFence: false
    readonly property color areaColor: areaIsFence ? "#E74C3C" : "#0080FF"
    // The mission path as the path controller draws it (a list of coordinates).
    property var missionPath: []
    property var outerFencePath: []
    // Direction arrows (the "SurveyMissionDirection" model).
    property var arrowModel: null
    // The presenter of the circle, vertical plan, region of interest and obstacles (ShapeMapItems).
    property var shapes: null
    // The station's own position markers (the "LiveTrackerList" model: latitude and longitude texts).
    property var stationMarkers: null
    readonly property color stationMarkerColor: "#0B7A75"

    readonly property var map: mapLoader.item

    // The vehicle on the link, shown where it is with its heading.
    property bool vehicleValid: false
    property real vehicleLatitude: 0
    property real vehicleLongitude: 0
    property real vehicleHeading: 0
    // Gives the scale bar for a map scale: scaleBar(metresPerPixel, maxPixels) -> {pixels, text}.
    property var scaleSource: null
    readonly property alias scaleBarItem: scaleBar

    signal tapped(real latitude, real longitude)
    signal waypointDragged(int index, real latitude, real longitude)
    signal waypointSelected(int index)
    signal surveyVertexDragged(int index, real latitude, real longitude)
    signal rallyPointSelected(int index)
    signal corridorHandleSelected(int leg)
    signal surveyHandleSelected(int edge)

    // The screen point of a coordinate, for tests and for placing popups.
    function pointOf(latitude, longitude) {
        return map ? map.fromCoordinate(QtPositioning.coordinate(latitude, longitude), false) : Qt.point(-1, -1)
    }
    function coordinateAt(x, y) {
        return map ? map.toCoordinate(Qt.point(x, y), false) : QtPositioning.coordinate()
    }

    QtObject {
        id: d
        property var plugin: null
        function createPlugin() {
            var created = Qt.createQmlObject("import QtLocation 5.15; Plugin {}", root, "PlanMapPlugin")
            var parameters = []
            var names = root.pluginParameters ? Object.keys(root.pluginParameters) : []
            for (var i = 0; i < names.length; ++i) {
                var parameter = Qt.createQmlObject("import QtLocation 5.15; PluginParameter {}", created,
                                                   "PlanMapPluginParameter")
                parameter.name = names[i]
                parameter.value = String(root.pluginParameters[names[i]])
                parameters.push(parameter)
            }
            created.parameters = parameters
            created.name = root.pluginName
            plugin = created
        }
    }

    Component.onCompleted: {
        d.createPlugin()
        mapLoader.active = true
    }

    MapScaleBar {
        id: scaleBar
        map: root.map
        source: root.scaleSource
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.bottomMargin: 28
    }

    Loader {
        id: mapLoader
        anchors.fill: parent
        active: false
        onLoaded: scaleBar.update()
        sourceComponent: Map {
            id: map
            objectName: "planMap"
            plugin: d.plugin
            zoomLevel: root.zoomLevel
            center: root.center
            color: StyleGlobalConsts.getRectBG1()
            copyrightsVisible: true
            gesture.enabled: true
            onZoomLevelChanged: scaleBar.update()
            onCenterChanged: scaleBar.update()
            onWidthChanged: scaleBar.update()
            onHeightChanged: scaleBar.update()

            MapQuickItem {
                objectName: "planVehicleMarker"
                visible: root.vehicleValid
                coordinate: QtPositioning.coordinate(root.vehicleLatitude, root.vehicleLongitude)
                anchorPoint.x: planArrow.width / 2
                anchorPoint.y: planArrow.height / 2
                z: 10
                sourceItem: Item {
                    id: planArrow
                    width: 32
                    height: 32
                    Canvas {
                        objectName: "planVehicleArrow"
                        anchors.fill: parent
                        rotation: root.vehicleHeading - map.bearing
                        onPaint: {
                            var ctx = getContext("2d")
                            ctx.reset()
                            ctx.beginPath()
                            ctx.moveTo(width / 2, 2)
                            ctx.lineTo(width - 5, height - 4)
                            ctx.lineTo(width / 2, height * 0.7)
                            ctx.lineTo(5, height - 4)
                            ctx.closePath()
                            ctx.fillStyle = "#F7941D"
                            ctx.strokeStyle = "#FFFFFF"
                            ctx.lineWidth = 2
                            ctx.fill()
                            ctx.stroke()
                        }
                    }
                }
            }

            TapHandler {
                onTapped: {
                    var c = map.toCoordinate(eventPoint.position, false)
                    if (c.isValid)
                        root.tapped(c.latitude, c.longitude)
                }
            }

            // Painted: the software renderer draws none of the map's own line and area items.
            MapLines {
                map: map
                MapLine {
                    objectName: "surveyAreaPolygon"
                    path: root.surveyArea
                    closed: true
                    fillColor: root.areaIsFence ? "#18E74C3C" : "#3000A0FF"
                    color: root.areaColor
                    width: 2
                }
                MapLine {
                    objectName: "corridorBandPolygon"
                    path: root.corridorBand
                    closed: true
                    fillColor: "#2000C080"
                    color: "#00A070"
                    width: 2
                }
                MapLine {
                    objectName: "corridorLanes"
                    path: root.corridorLanes
                    width: 2
                    color: "#00A070"
                }
                MapLine {
                    objectName: "outerFenceLine"
                    path: root.outerFencePath
                    width: 1
                    color: "#80808080"
                }
            }

            ShapeMapItems {
                presenter: root.shapes
                map: map
            }

            LandingMapItems {
                presenter: root.shapes
                map: map
            }

            MapLines {
                map: map
                MapLine {
                    objectName: "missionPath"
                    path: root.missionPath
                    width: 3
                    color: "#F7941D"
                }
            }

            MapItemView {
                model: root.arrowModel
                delegate: MapQuickItem {
                    coordinate: QtPositioning.coordinate(Number(model.directionMidLatitude),
                                                         Number(model.directionMidLongitude))
                    anchorPoint.x: arrow.width / 2
                    anchorPoint.y: arrow.height / 2
                    sourceItem: Text {
                        id: arrow
                        text: "\u25B2"
                        rotation: Number(model.directionMidAngle)
                        color: "#F7941D"
                        font.pixelSize: 14
                    }
                }
            }

            MapItemView {
                model: root.surveyArea
                delegate: MapQuickItem {
                    id: corner
                    objectName: "surveyCorner_" + index
                    coordinate: QtPositioning.coordinate(modelData.latitude, modelData.longitude)
                    anchorPoint.x: cornerDot.width / 2
                    anchorPoint.y: cornerDot.height / 2
                    sourceItem: Rectangle {
                        id: cornerDot
                        width: 16
                        height: 16
                        radius: 8
                        color: "white"
                        border.color: root.areaColor
                        border.width: 3
                        MouseArea {
                            anchors.fill: parent
                            property bool moved: false
                            // The map would take the press for a pan once the pointer moves.
                            preventStealing: true
                            drag.target: corner
                            onPositionChanged: if (drag.active) moved = true
                            onReleased: {
                                if (!moved)
                                    return
                                moved = false
                                var c = map.toCoordinate(Qt.point(corner.x + corner.anchorPoint.x,
                                                                  corner.y + corner.anchorPoint.y), false)
                                root.surveyVertexDragged(index, c.latitude, c.longitude)
                            }
                        }
                    }
                }
            }

            MapItemView {
                model: root.corridorHandles
                delegate: MapQuickItem {
                    objectName: "corridorHandle_" + index
                    coordinate: QtPositioning.coordinate(modelData.latitude, modelData.longitude)
                    anchorPoint.x: handleDot.width / 2
                    anchorPoint.y: handleDot.height / 2
                    sourceItem: Rectangle {
                        id: handleDot
                        width: 16
                        height: 16
                        radius: 8
                        color: "white"
                        opacity: 0.85
                        border.color: "#00A070"
                        border.width: 2
                        Text {
                            anchors.centerIn: parent
                            text: "+"
                            color: "#00A070"
                            font.bold: true
                            font.pixelSize: 12
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.corridorHandleSelected(modelData.leg)
                        }
                    }
                }
            }

            MapItemView {
                model: root.surveyHandles
                delegate: MapQuickItem {
                    objectName: "surveyHandle_" + index
                    coordinate: QtPositioning.coordinate(modelData.latitude, modelData.longitude)
                    anchorPoint.x: edgeDot.width / 2
                    anchorPoint.y: edgeDot.height / 2
                    sourceItem: Rectangle {
                        id: edgeDot
                        width: 16
                        height: 16
                        radius: 8
                        color: "white"
                        opacity: 0.85
                        border.color: root.areaColor
                        border.width: 2
                        Text {
                            anchors.centerIn: parent
                            text: "+"
                            color: root.areaColor
                            font.bold: true
                            font.pixelSize: 12
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.surveyHandleSelected(modelData.edge)
                        }
                    }
                }
            }

            MapItemView {
                model: root.rallyPoints
                delegate: MapQuickItem {
                    objectName: "rallyPoint_" + index
                    coordinate: QtPositioning.coordinate(modelData.latitude, modelData.longitude)
                    anchorPoint.x: rallyMark.width / 2
                    anchorPoint.y: rallyMark.height / 2
                    sourceItem: Rectangle {
                        id: rallyMark
                        width: 22
                        height: 22
                        rotation: 45
                        color: "#8E44AD"
                        border.color: "white"
                        Text {
                            anchors.centerIn: parent
                            rotation: -45
                            text: "R"
                            color: "white"
                            font.bold: true
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.rallyPointSelected(index)
                        }
                    }
                }
            }

            MapItemView {
                model: root.stationMarkers
                delegate: MapQuickItem {
                    objectName: "stationMarker_" + index
                    coordinate: QtPositioning.coordinate(Number(model.latitude), Number(model.longitude))
                    anchorPoint.x: stationDot.width / 2
                    anchorPoint.y: stationDot.height / 2
                    z: 9
                    sourceItem: Rectangle {
                        id: stationDot
                        width: 24
                        height: 24
                        radius: 4
                        color: root.stationMarkerColor
                        border.color: "white"
                        border.width: 2
                        Text {
                            anchors.centerIn: parent
                            text: "S"
                            color: "white"
                            font.bold: true
                            font.pixelSize: 12
                        }
                    }
                }
            }

            MapItemView {
                model: root.waypoints
                delegate: MapQuickItem {
                    id: marker
                    objectName: "waypointMarker_" + index
                    coordinate: QtPositioning.coordinate(modelData.latitude, modelData.longitude)
                    anchorPoint.x: dot.width / 2
                    anchorPoint.y: dot.height / 2
                    z: 10
                    sourceItem: Rectangle {
                        id: dot
                        width: modelData.compact ? 10 : 26
                        height: width
                        radius: width / 2
                        color: modelData.home ? StyleGlobalConsts.greenColor() : StyleGlobalConsts.getThemeColor()
                        border.color: "white"
                        border.width: 2
                        Text {
                            anchors.centerIn: parent
                            text: modelData.compact ? "" : modelData.label
                            color: "white"
                            font.bold: true
                            font.pixelSize: 12
                        }
                        MouseArea {
                            anchors.fill: parent
                            property bool moved: false
                            // The map would take the press for a pan once the pointer moves.
                            preventStealing: true
                            drag.target: marker
                            onPositionChanged: if (drag.active) moved = true
                            onClicked: root.waypointSelected(index)
                            onReleased: {
                                if (!moved)
                                    return
                                moved = false
                                var c = map.toCoordinate(Qt.point(marker.x + marker.anchorPoint.x,
                                                                  marker.y + marker.anchorPoint.y), false)
                                root.waypointDragged(index, c.latitude, c.longitude)
                            }
                        }
                    }
                }
            }
        }
    }
}
