import QtQuick 2.15
import QtLocation 5.15
import QtPositioning 5.15
import MapLinesLib 1.0

// The end of a plane's or quad-plane's mission on the plan map: the leg from the plan's last point
// over the approach point (A) to the touch-down (L). Both markers are dragged; the presenter
// decides, and a point the operator has not placed follows the plan. The items are handed to the
// map itself when the page is built.
Item {
    id: root

    property var presenter: null
    property var map: null

    readonly property var landing: presenter ? presenter.landing : ({})
    readonly property bool shown: landing.shown === true

    Component.onCompleted: {
        var items = [approachMarker, landingMarker]
        for (var i = 0; i < items.length; ++i)
            map.addMapItem(items[i])
    }

    function point(valid, latitude, longitude) {
        return valid ? [QtPositioning.coordinate(latitude, longitude)] : []
    }

    // Painted, under the markers: the software renderer draws none of the map's own line items.
    MapLines {
        map: root.map
        visible: root.shown
        // From the plan's last point to the approach point, thin: the plane turns there.
        MapLine {
            objectName: "landingLegToApproach"
            path: root.point(root.landing.lastValid, root.landing.lastLatitude, root.landing.lastLongitude)
                  .concat(root.point(root.landing.approachValid, root.landing.approachLatitude, root.landing.approachLongitude))
            width: 1
            color: "#5DADE2"
        }
        // The final approach, from the approach point down to the touch-down.
        MapLine {
            objectName: "landingFinalApproach"
            path: root.point(root.landing.approachValid, root.landing.approachLatitude, root.landing.approachLongitude)
                  .concat(root.point(root.landing.landValid, root.landing.landLatitude, root.landing.landLongitude))
            width: 4
            color: "#1B4F72"
        }
    }

    ShapeMarker {
        id: approachMarker
        objectName: "approachMarker"
        map: root.map
        visible: root.shown && root.landing.approachValid === true
        latitude: root.landing.approachValid ? root.landing.approachLatitude : 0
        longitude: root.landing.approachValid ? root.landing.approachLongitude : 0
        label: "A"
        size: 22
        fill: root.landing.approachPlaced ? "#2E86C1" : "#85C1E9"
        edge: "white"
        onMoving: root.presenter.moveApproachPoint(latitude, longitude)
        onMoved: root.presenter.moveApproachPoint(latitude, longitude)
    }

    ShapeMarker {
        id: landingMarker
        objectName: "landingMarker"
        map: root.map
        visible: root.shown && root.landing.landValid === true
        latitude: root.landing.landValid ? root.landing.landLatitude : 0
        longitude: root.landing.landValid ? root.landing.landLongitude : 0
        label: "L"
        size: 24
        round: false
        fill: root.landing.landPlaced ? "#1B4F72" : "#5DADE2"
        edge: "white"
        onMoving: root.presenter.moveLandingPoint(latitude, longitude)
        onMoved: root.presenter.moveLandingPoint(latitude, longitude)
    }
}
