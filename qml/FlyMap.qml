import QtQuick 2.15
import QtLocation 5.15
import QtPositioning 5.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import FlyViewPresenterLib 1.0

// Map of the fly view: vehicle with its heading and flown track, home, spraying and camera markers,
// the plan being flown (mission path and its read-only fence) with the ground covered so far, and a
// scale bar. The geo-service
// plugin and its parameters are fixed when the map is created; without tiles (offline, or the
// "itemsoverlay" plugin) the items are still drawn over the plain background.
Item {
    id: root

    property string pluginName: "osm"
    // Plugin parameter name -> value (values are passed on as text).
    property var pluginParameters: ({})
    property int zoomLevel: 17

    property bool vehicleValid: false
    property real vehicleLatitude: 0
    property real vehicleLongitude: 0
    property real vehicleHeading: 0
    property bool homeValid: false
    property real homeLatitude: 0
    property real homeLongitude: 0
    // The map follows the vehicle until the operator pans it.
    property bool followVehicle: true
    // The shared plan lines (mission path, read-only fence — the permitted area in an NPNT
    // station — and the flown track) and the ground covered in this flight, drawn read-only.
    property var paths: null
    property var coverage: null
    // Gives the scale bar for a map scale: scaleBar(metresPerPixel, maxPixels) -> {pixels, text}.
    property var scaleSource: null
    // Says when the following map is moved: mustRecentre(x, y, width, height); without it the map
    // is moved with every position.
    property var followRule: null
    readonly property alias scaleBarItem: scaleBar

    // Upper bound of each marker list, so a long flight cannot grow them without end.
    property int maxMarkers: 2000
    readonly property alias sprayMarkers: sprayModel
    readonly property alias cameraMarkers: cameraModel
    readonly property var map: mapLoader.item
    readonly property var plugin: d.plugin

    function addSprayMarker(latitude, longitude) {
        appendBounded(sprayModel, latitude, longitude)
    }
    function addCameraMarker(latitude, longitude) {
        appendBounded(cameraModel, latitude, longitude)
    }
    function clearMarkers() {
        sprayModel.clear()
        cameraModel.clear()
    }
    function centerOnVehicle() {
        followVehicle = true
        if (map && vehicleValid) {
            map.center = QtPositioning.coordinate(vehicleLatitude, vehicleLongitude)
            console.info("FlyMap: centred on the vehicle")
        }
    }
    function appendBounded(model, latitude, longitude) {
        if (model.count >= maxMarkers)
            model.remove(0, model.count - maxMarkers + 1)
        model.append({ "latitude": latitude, "longitude": longitude })
    }

    onVehicleLatitudeChanged: d.follow()
    onVehicleLongitudeChanged: d.follow()
    onVehicleValidChanged: d.follow()

    ListModel { id: sprayModel }
    ListModel { id: cameraModel }

    QtObject {
        id: d
        property var plugin: null
        function follow() {
            if (!root.followVehicle || !root.vehicleValid || !root.map)
                return
            var here = QtPositioning.coordinate(root.vehicleLatitude, root.vehicleLongitude)
            var place = root.map.fromCoordinate(here, false)
            if (!root.followRule || root.followRule.mustRecentre(place.x, place.y, root.map.width, root.map.height))
                root.map.center = here
        }

        // The plugin reads its parameters when it gets its name, so they are attached first.
        function createPlugin() {
            var created = Qt.createQmlObject("import QtLocation 5.15; Plugin {}", root, "FlyMapPlugin")
            var parameters = []
            var names = root.pluginParameters ? Object.keys(root.pluginParameters) : []
            for (var i = 0; i < names.length; ++i) {
                var parameter = Qt.createQmlObject("import QtLocation 5.15; PluginParameter {}", created,
                                                   "FlyMapPluginParameter")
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

    // Scale of the map at its lower left corner, where the bar is drawn.
    MapScaleBar {
        id: scaleBar
        map: root.map
        source: root.scaleSource
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.bottomMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
    }

    Loader {
        id: mapLoader
        anchors.fill: parent
        active: false
        // Not in the map's own onCompleted: the loader's item, which follow() reads, is set later.
        onLoaded: {
            d.follow()
            scaleBar.update()
        }
        sourceComponent: Map {
            id: map
            objectName: "flyMap"
            plugin: d.plugin
            zoomLevel: root.zoomLevel
            copyrightsVisible: true
            color: StyleGlobalConsts.getRectBG1()

            gesture.enabled: true

            Connections {
                target: map.gesture
                function onPanStarted() {
                    root.followVehicle = false
                }
            }

            // Under the markers and the vehicle: the plan, and over it what the flight covered
            // and flew.
            FlyMapLines {
                id: planLines
                objectName: "planLines"
                z: 1
                layer: FlyMapLines.PlanLayer
                map: map
                paths: root.paths
            }
            FlyMapLines {
                id: flightLines
                objectName: "flightLines"
                z: 2
                layer: FlyMapLines.FlightLayer
                map: map
                paths: root.paths
                coverage: root.coverage
            }

            onZoomLevelChanged: scaleBar.update()
            onCenterChanged: scaleBar.update()
            onWidthChanged: scaleBar.update()

            MapItemView {
                model: sprayModel
                delegate: MapQuickItem {
                    z: 5
                    coordinate: QtPositioning.coordinate(model.latitude, model.longitude)
                    anchorPoint.x: sprayDot.width / 2
                    anchorPoint.y: sprayDot.height / 2
                    sourceItem: Rectangle {
                        id: sprayDot
                        width: 8
                        height: 8
                        radius: 4
                        color: StyleGlobalConsts.greenColor()
                        opacity: 0.8
                    }
                }
            }

            MapItemView {
                model: cameraModel
                delegate: MapQuickItem {
                    z: 5
                    coordinate: QtPositioning.coordinate(model.latitude, model.longitude)
                    anchorPoint.x: cameraDot.width / 2
                    anchorPoint.y: cameraDot.height / 2
                    sourceItem: Rectangle {
                        id: cameraDot
                        width: 10
                        height: 10
                        color: StyleGlobalConsts.blueColor()
                        border.color: StyleGlobalConsts.whiteColor()
                        border.width: 1
                    }
                }
            }

            MapQuickItem {
                id: homeMarker
                objectName: "homeMarker"
                z: 6
                visible: root.homeValid
                coordinate: QtPositioning.coordinate(root.homeLatitude, root.homeLongitude)
                anchorPoint.x: homeBadge.width / 2
                anchorPoint.y: homeBadge.height / 2
                sourceItem: Rectangle {
                    id: homeBadge
                    width: 24
                    height: 24
                    radius: 12
                    color: StyleGlobalConsts.parrotGreenColor()
                    border.color: StyleGlobalConsts.whiteColor()
                    border.width: 2
                    Text {
                        anchors.centerIn: parent
                        text: "H"
                        font.bold: true
                        font.pixelSize: 14
                        color: StyleGlobalConsts.whiteColor()
                    }
                }
            }

            MapQuickItem {
                id: vehicleMarker
                objectName: "vehicleMarker"
                visible: root.vehicleValid
                coordinate: QtPositioning.coordinate(root.vehicleLatitude, root.vehicleLongitude)
                anchorPoint.x: arrow.width / 2
                anchorPoint.y: arrow.height / 2
                z: 10
                // The map item places its source by the unturned bounds, so the turn is inside it.
                sourceItem: Item {
                    id: arrow
                    width: 36
                    height: 36
                    Canvas {
                        objectName: "vehicleArrow"
                        anchors.fill: parent
                        // Heading is from north; the map may itself be turned.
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
        }
    }
}
