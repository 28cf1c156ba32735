import QtQuick 2.15
import QtLocation 5.15
import QtPositioning 5.15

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
        var items = [landingLeg, approachMarker, landingMarker]
        for (var i = 0; i < items.length; ++i)
            map.addMapItem(items[i])
    }

    function legPath() {
        var path = []
        if (!shown)
            return path
        if (landing.lastValid)
            path.push(QtPositioning.coordinate(landing.lastLatitude, landing.lastLongitude))
        if (landing.approachValid)
            path.push(QtPositioning.coordinate(landing.approachLatitude, landing.approachLongitude))
        if (landing.landValid)
            path.push(QtPositioning.coordinate(landing.landLatitude, landing.landLongitude))
        return path
    }

    MapPolyline {
        id: landingLeg
        objectName: "landingLeg"
        visible: root.shown
        path: root.legPath()
        line.width: 2
        line.color: "#2E86C1"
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
