import QtQuick 2.15
import QtLocation 5.15
import QtPositioning 5.15
import PlanViewPresenterLib 1.0
import MapLinesLib 1.0

// What the plan view draws of its shapes: the circle's centre and resize handle, the vertical
// plan's position, the region of interest, the obstacles (polygons, obstacle circles, avoidance
// circles) and the handle that drags a generated plan (survey, spraying, corridor, circle). Moves go to the presenter, which decides.
// The items are handed to the map itself when the page is built.
Item {
    id: root

    property var presenter: null
    property var map: null

    readonly property var circle: presenter ? presenter.circle : ({})
    readonly property var vertical: presenter ? presenter.verticalPlan : ({})
    readonly property var roi: presenter ? presenter.regionOfInterest : ({})
    readonly property var drag: presenter ? presenter.planDrag : ({})
    readonly property bool obstacleTool: presenter !== null && presenter.tool === PlanViewPresenter.ObstacleTool
    // Every corner of every finished obstacle, for its marker.
    readonly property var obstacleCorners: {
        var corners = []
        var rings = presenter ? presenter.obstacles : []
        for (var i = 0; i < rings.length; ++i)
            for (var k = 0; k < rings[i].length; ++k)
                corners.push({ obstacle: i, corner: k, latitude: rings[i][k].latitude, longitude: rings[i][k].longitude })
        return corners
    }

    Component.onCompleted: {
        var views = [obstacleCornerMarkers, draftCorners, obstacleCircleCentres, avoidanceCentres]
        for (var i = 0; i < views.length; ++i)
            map.addMapItemView(views[i])
        var items = [circleCentre, circleHandle, verticalMarker, roiMarker, dragHandle]
        for (var k = 0; k < items.length; ++k)
            map.addMapItem(items[k])
    }

    // Painted, under the markers: the software renderer draws none of the map's own area items.
    MapLines {
        map: root.map
        MapLine {
            objectName: "obstaclePolygons"
            paths: root.presenter ? root.presenter.obstacles : []
            closed: true
            fillColor: "#55C0392B"
            color: "#C0392B"
            width: 2
        }
        MapLine {
            objectName: "obstacleDraftLine"
            path: root.presenter ? root.presenter.obstacleDraft : []
            width: 2
            color: "#C0392B"
        }
        MapLine {
            objectName: "obstacleCircles"
            circles: root.presenter ? root.presenter.obstacleCircles : []
            closed: true
            fillColor: "#55C0392B"
            color: "#922B21"
            width: 2
        }
        MapLine {
            objectName: "avoidanceCircles"
            circles: root.presenter ? root.presenter.avoidanceCircles : []
            closed: true
            fillColor: "#40E67E22"
            color: "#E67E22"
            width: 3
        }
        MapLine {
            objectName: "dragPreviewArea"
            path: root.drag.area !== undefined ? root.drag.area : []
            closed: true
            color: "#0080FF"
            width: 2
        }
        MapLine {
            objectName: "dragPreviewPath"
            path: root.drag.path !== undefined ? root.drag.path : []
            color: "#0080FF"
            width: 2
        }
    }

    MapItemView {
        id: obstacleCornerMarkers
        model: root.obstacleTool ? root.obstacleCorners : []
        delegate: ShapeMarker {
            objectName: "obstacleCorner_" + modelData.obstacle + "_" + modelData.corner
            map: root.map
            latitude: modelData.latitude
            longitude: modelData.longitude
            size: 12
            fill: "#C0392B"
            edge: "white"
            visible: index >= 0
            onMoved: root.presenter.moveObstacleCorner(modelData.obstacle, modelData.corner, latitude, longitude)
        }
    }

    MapItemView {
        id: draftCorners
        model: root.presenter ? root.presenter.obstacleDraft : []
        delegate: ShapeMarker {
            objectName: "obstacleDraftCorner_" + index
            map: root.map
            latitude: modelData.latitude
            longitude: modelData.longitude
            size: 14
            fill: "white"
            edge: "#C0392B"
            // A removed row's marker lingers until it is deleted: it must not catch the pointer.
            visible: index >= 0
            onMoved: root.presenter.moveObstacleVertex(index, latitude, longitude)
        }
    }

    MapItemView {
        id: obstacleCircleCentres
        model: root.presenter ? root.presenter.obstacleCircles : []
        delegate: ShapeMarker {
            objectName: "obstacleCircleCentre_" + index
            map: root.map
            latitude: modelData.latitude
            longitude: modelData.longitude
            size: 12
            fill: "#922B21"
            edge: "white"
            visible: root.obstacleTool && index >= 0
            onMoved: root.presenter.moveObstacleCircle(index, latitude, longitude)
        }
    }

    MapItemView {
        id: avoidanceCentres
        model: root.presenter ? root.presenter.avoidanceCircles : []
        delegate: ShapeMarker {
            objectName: "avoidanceCircleCentre_" + index
            map: root.map
            latitude: modelData.latitude
            longitude: modelData.longitude
            size: 14
            label: "A"
            fill: "#E67E22"
            edge: "white"
            visible: root.obstacleTool && index >= 0
            onMoved: root.presenter.moveAvoidanceCircle(index, latitude, longitude)
        }
    }

    ShapeMarker {
        id: circleCentre
        objectName: "circleCentre"
        map: root.map
        // A generated circle is moved as a whole by the drag handle at its centre.
        visible: root.circle.placed === true && root.drag.available !== true
        latitude: root.circle.centreLatitude !== undefined ? root.circle.centreLatitude : 0
        longitude: root.circle.centreLongitude !== undefined ? root.circle.centreLongitude : 0
        size: 20
        label: "C"
        // Over the region of interest, which a generated circle places at its centre.
        z: 14
        fill: "#2E86C1"
        edge: "white"
        onMoved: root.presenter.setCircleCentre(latitude, longitude)
    }

    ShapeMarker {
        id: circleHandle
        objectName: "circleResizeHandle"
        map: root.map
        visible: root.circle.generated === true && root.presenter.tool === PlanViewPresenter.CircularTool
        latitude: root.circle.handleLatitude !== undefined ? root.circle.handleLatitude : 0
        longitude: root.circle.handleLongitude !== undefined ? root.circle.handleLongitude : 0
        size: 18
        round: false
        label: "\u2194"
        fill: "white"
        edge: "#2E86C1"
        labelColor: "#2E86C1"
        onMoved: root.presenter.resizeCircle(latitude, longitude)
    }

    ShapeMarker {
        id: verticalMarker
        objectName: "verticalPosition"
        map: root.map
        visible: root.vertical.placed === true
        latitude: root.vertical.latitude !== undefined ? root.vertical.latitude : 0
        longitude: root.vertical.longitude !== undefined ? root.vertical.longitude : 0
        size: 22
        label: "\u2191"
        fill: "#117A65"
        edge: "white"
        onMoved: root.presenter.setVerticalPosition(latitude, longitude)
    }

    ShapeMarker {
        id: roiMarker
        objectName: "roiMarker"
        map: root.map
        visible: root.roi.placed === true
        latitude: root.roi.latitude !== undefined ? root.roi.latitude : 0
        longitude: root.roi.longitude !== undefined ? root.roi.longitude : 0
        size: 30
        round: false
        label: "ROI"
        labelPixelSize: 10
        fill: "#8E44AD"
        edge: "white"
        onMoved: root.presenter.setRegionOfInterest(latitude, longitude)
    }

    ShapeMarker {
        id: dragHandle
        objectName: "planDragHandle"
        map: root.map
        visible: root.drag.available === true
        latitude: root.drag.latitude !== undefined ? root.drag.latitude : 0
        longitude: root.drag.longitude !== undefined ? root.drag.longitude : 0
        size: 24
        label: "\u2725"
        fill: "#0080FF"
        edge: "white"
        property var start: null
        onPressed: start = QtPositioning.coordinate(latitude, longitude)
        onMoving: if (start) root.presenter.dragPlan(start.latitude, start.longitude, latitude, longitude)
        onMoved: {
            if (start)
                root.presenter.dragPlan(start.latitude, start.longitude, latitude, longitude)
            start = null
            root.presenter.dropPlan()
        }
    }
}
