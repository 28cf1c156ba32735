import QtQuick 2.15
import QtLocation 5.15
import QtPositioning 5.15
import PlanViewPresenterLib 1.0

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
        var views = [obstacleRings, obstacleCornerMarkers, draftCorners, obstacleCircleAreas, obstacleCircleCentres, avoidanceAreas, avoidanceCentres]
        for (var i = 0; i < views.length; ++i)
            map.addMapItemView(views[i])
        var items = [draftLine, circleCentre, circleHandle, verticalMarker, roiMarker, dragPreview, dragPreviewPath, dragHandle]
        for (var k = 0; k < items.length; ++k)
            map.addMapItem(items[k])
    }

    function toPath(list) {
        var path = []
        for (var i = 0; list && i < list.length; ++i)
            path.push(QtPositioning.coordinate(list[i].latitude, list[i].longitude))
        return path
    }

    MapItemView {
        id: obstacleRings
        model: root.presenter ? root.presenter.obstacles : []
        delegate: MapPolygon {
            objectName: "obstaclePolygon_" + index
            path: root.toPath(modelData)
            color: "#55C0392B"
            border.color: "#C0392B"
            border.width: 2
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

    MapPolyline {
        id: draftLine
        objectName: "obstacleDraftLine"
        path: root.toPath(root.presenter ? root.presenter.obstacleDraft : [])
        line.width: 2
        line.color: "#C0392B"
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
        id: obstacleCircleAreas
        model: root.presenter ? root.presenter.obstacleCircles : []
        delegate: MapCircle {
            objectName: "obstacleCircle_" + index
            center: QtPositioning.coordinate(modelData.latitude, modelData.longitude)
            radius: modelData.radius
            color: "#55C0392B"
            border.color: "#922B21"
            border.width: 2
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
        id: avoidanceAreas
        model: root.presenter ? root.presenter.avoidanceCircles : []
        delegate: MapCircle {
            objectName: "avoidanceCircle_" + index
            center: QtPositioning.coordinate(modelData.latitude, modelData.longitude)
            radius: modelData.radius
            color: "#40E67E22"
            border.color: "#E67E22"
            border.width: 3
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

    MapPolygon {
        id: dragPreview
        objectName: "dragPreviewArea"
        path: root.toPath(root.drag.area)
        color: "transparent"
        border.color: "#0080FF"
        border.width: 2
    }

    MapPolyline {
        id: dragPreviewPath
        objectName: "dragPreviewPath"
        path: root.toPath(root.drag.path)
        line.width: 2
        line.color: "#0080FF"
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
