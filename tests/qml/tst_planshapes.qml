import QtQuick 2.15
import QtTest 1.15
import QtPositioning 5.15
import PlanViewPresenterLib 1.0
import "qrc:/"

// The plan view's shape tools with the real planning models: the circle, the vertical plan, the
// region of interest and the obstacles as the operator places, drags and removes them, and what the
// panels show and enable.
Item {
    id: scene
    width: 1280
    height: 800

    Component {
        id: pageComponent
        Waypoints {
            anchors.fill: parent
            mapPluginName: "itemsoverlay"
            mapPluginParameters: ({})
        }
    }

    TestCase {
        id: testCase
        name: "PlanShapes"
        when: windowShown

        property var page: null
        property var map: null

        function init() {
            page = createTemporaryObject(pageComponent, scene)
            verify(page)
            tryVerify(function() { return page.planMap.map !== null && page.planMap.map.width > 0 }, 3000)
            map = page.planMap.map
            page.presenter.clearPlan()
            map.zoomLevel = 18
            map.center = QtPositioning.coordinate(47.3977, 8.5456)
            page.presenter.tool = PlanViewPresenter.WaypointTool
            wait(0)
        }

        // The pages after this one start from the station's usual defaults.
        function cleanup() {
            page.presenter.clearPlan()
            page.presenter.defaultAltitude = "30"
            page.presenter.defaultSpeed = "5"
        }

        function tapAt(x, y) {
            mouseClick(map, x, y)
        }
        function item(name) {
            var found = findChild(page, name)
            verify(found, name + " exists")
            return found
        }
        function click(name) {
            var b = item(name)
            verify(b.enabled, name + " is enabled")
            mouseClick(b)
        }
        // Types into a field as the operator does: select all, type, Return.
        function type(name, text) {
            var field = item(name)
            mouseClick(field)
            field.forceActiveFocus()
            field.selectAll()
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
            keyClick(Qt.Key_Return)
        }
        // Drags a map marker by its centre to the screen point, or by (dx, dy) when `by` is set.
        function dragMarker(name, x, y, by) {
            // Past the double-click interval of a tap that placed the marker, and the map placed it.
            wait(Qt.styleHints.mouseDoubleClickInterval + 20)
            var marker = findChild(map, name)
            verify(marker, name + " is on the map")
            var p = marker.mapToItem(map, marker.anchorPoint.x, marker.anchorPoint.y)
            if (by) {
                x += p.x
                y += p.y
            }
            mousePress(map, p.x, p.y)
            for (var i = 1; i <= 10; ++i)
                mouseMove(map, p.x + (x - p.x) * i / 10, p.y + (y - p.y) * i / 10)
            mouseRelease(map, x, y)
        }
        function metresBetween(a, b) {
            return QtPositioning.coordinate(a.latitude, a.longitude).distanceTo(QtPositioning.coordinate(b.latitude, b.longitude))
        }

        function test_circle_placed_generated_resized_and_reset() {
            click("toolCircle")
            verify(item("circularPanel").visible)
            verify(!item("waypointPanel").visible)
            verify(!item("generateCircleButton").enabled, "no centre yet")
            compare(item("circleParam_CircleRadius").text, "20")
            tapAt(400, 400)
            verify(page.presenter.circle.placed)
            tryVerify(function() { return findChild(map, "circleCentre").visible })
            compare(Lists.getListCount(), 0, "a centre is no waypoint")

            type("circleParam_CircleRadius", "3")
            click("generateCircleButton")
            compare(page.presenter.message, "Circle Radius must be at least 5.0 m.")
            verify(item("planMessageBar").visible)
            compare(Lists.getListCount(), 0)

            type("circleParam_CircleRadius", "25")
            item("circleDirection").currentIndex = 1
            item("circleDirection").activated(1)
            type("circleAngle", "90")
            click("generateCircleButton")
            compare(Lists.getListCount(), 50, page.presenter.message)
            compare(pathController.geopath.path.length, 51, "the ring is closed on the map")
            verify(!page.presenter.circle.clockwise)
            verify(item("circleStatistics").visible)
            compare(item("circleStat_points").text, "50")
            compare(item("circleStat_radiusText").text, "25.0 m")
            verify(page.presenter.regionOfInterest.placed, "the camera looks at the centre")
            verify(findChild(map, "roiMarker").visible)
            verify(page.presenter.canUpload)

            // The handle, pulled out to about 40 m, makes the circle larger.
            var handle = findChild(map, "circleResizeHandle")
            tryVerify(function() { return handle.visible })
            var centre = page.presenter.circle
            var c = page.planMap.pointOf(centre.centreLatitude, centre.centreLongitude)
            var east = map.toCoordinate(Qt.point(c.x + 100, c.y), false)
            var pixelsPer40m = 100 * 42 / metresBetween({ latitude: centre.centreLatitude, longitude: centre.centreLongitude }, east)
            dragMarker("circleResizeHandle", c.x, c.y - pixelsPer40m)
            verify(page.presenter.message.indexOf("Circle radius set to") === 0, page.presenter.message)
            var radius = page.presenter.circle.radius
            verify(radius > 30 && radius < 50, "radius " + radius)
            compare(Number(item("circleParam_CircleRadius").text), radius, "the panel follows the handle")
            compare(Lists.getListCount(), page.presenter.circle.points)
            verify(page.presenter.circle.points > 60)

            click("resetCircleButton")
            compare(page.presenter.circle.radius, 25)
            compare(Lists.getListCount(), 50)
            compare(item("circleDirection").currentIndex, 1)
            compare(item("circleAngle").text, "0")
        }

        function test_circle_refused_over_waypoints() {
            tapAt(300, 300)
            tapAt(500, 300)
            click("toolCircle")
            tapAt(400, 500)
            compare(page.presenter.message, "The plan holds other points; clear it before placing a circle.")
            verify(!item("generateCircleButton").enabled)
        }

        function test_vertical_plan_with_its_ruler() {
            click("toolVertical")
            verify(item("verticalPanel").visible)
            verify(!item("generateVerticalButton").enabled)
            tapAt(450, 350)
            verify(findChild(map, "verticalPosition").visible)
            type("verticalParam_MaxAltitude", "8")
            click("generateVerticalButton")
            compare(page.presenter.message, "Max Altitude must be at least 10.0 m.")
            type("verticalParam_MaxAltitude", "60")
            type("verticalParam_NoofWP", "4")
            click("generateVerticalButton")
            compare(page.presenter.message, "Vertical plan of 4 waypoints up to 60 m generated.")
            compare(Lists.getListCount(), 4)
            compare(Lists.getAltitudeFromList(3), 60)
            verify(item("verticalRuler").visible)
            tryVerify(function() { return item("verticalRuler").height >= 120 })
            var top = findChild(page, "verticalTick_3")
            var bottom = findChild(page, "verticalTick_0")
            verify(top && bottom)
            verify(top.y < bottom.y, "the highest step sits at the top of the ruler: " + top.y + " " + bottom.y + " " + item("verticalRuler").height)
            // The rows are the generator's: a tap with the waypoint tool adds nothing.
            click("toolWaypoints")
            tapAt(600, 500)
            compare(Lists.getListCount(), 4)
        }

        function test_region_of_interest_placed_dragged_and_removed() {
            click("toolRoi")
            verify(item("roiPanel").visible)
            verify(!item("removeRoiButton").enabled)
            tapAt(300, 300)
            var first = page.presenter.regionOfInterest
            verify(first.placed)
            tryVerify(function() { return findChild(map, "roiMarker").visible })
            dragMarker("roiMarker", 500, 400)
            var moved = page.presenter.regionOfInterest
            verify(moved.longitude > first.longitude, "dragged east")
            verify(item("roiPosition").text.indexOf(Number(moved.latitude).toFixed(6)) === 0)
            click("removeRoiButton")
            verify(!page.presenter.regionOfInterest.placed)
            tryVerify(function() { return !findChild(map, "roiMarker").visible })
            compare(Lists.getListCount(), 0)
        }

        function test_obstacle_polygon_drawn_finished_and_removed() {
            click("toolObstacles")
            verify(item("obstaclePanel").visible)
            verify(!item("finishObstacleButton").enabled)
            tapAt(300, 300)
            tapAt(450, 300)
            verify(!item("finishObstacleButton").enabled, "two corners are no obstacle")
            tapAt(450, 450)
            tryVerify(function() { return findChild(map, "obstacleDraftCorner_2") !== null })
            click("finishObstacleButton")
            compare(page.presenter.message, "Obstacle 1 added.")
            compare(ObstaclePolygon.getObstacleCount(), 1)
            compare(page.presenter.obstacleDraft.length, 0)
            var rings = findChild(map, "obstaclePolygons")
            tryCompare(rings, "shapeCount", 1)
            compare(rings.paths[0].length, 3)

            // A corner of the finished obstacle is dragged.
            var before = page.presenter.obstacles[0][1]
            tryVerify(function() { return findChild(map, "obstacleCorner_0_1") !== null })
            dragMarker("obstacleCorner_0_1", 520, 260)
            var after = page.presenter.obstacles[0][1]
            verify(after.longitude > before.longitude, page.presenter.message)

            click("removeObstacle_polygon_0")
            compare(ObstaclePolygon.getObstacleCount(), 0)
            compare(page.presenter.obstacles.length, 0)
            compare(rings.shapeCount, 0, "the removed obstacle is drawn no more")
        }

        function test_avoidance_circle_refuses_a_waypoint_inside_it() {
            tapAt(200, 600)
            click("toolObstacles")
            click("obstacleModeAvoidance")
            verify(item("obstacleRadiusField").visible)
            type("obstacleRadiusField", "abc")
            compare(page.presenter.message, "The circle radius must be a number above 0 and at most 10000 m.")
            compare(page.presenter.obstacleRadius, "30", "the radius in force stays")
            type("obstacleRadiusField", "20")
            tapAt(400, 400)
            compare(mapCircleModel.rowCount(), 1)
            var circles = findChild(map, "avoidanceCircles")
            tryCompare(circles, "shapeCount", 1)
            compare(circles.circles[0].radius, 20)
            click("toolWaypoints")
            tapAt(400, 400)
            compare(page.presenter.message, "That position lies inside avoidance circle 1.")
            compare(Lists.getListCount(), 1)
            tapAt(200, 200)
            compare(Lists.getListCount(), 2, page.presenter.message)

            click("toolObstacles")
            click("removeObstacle_avoidance_0")
            compare(mapCircleModel.rowCount(), 0)
            click("toolWaypoints")
            tapAt(400, 400)
            compare(Lists.getListCount(), 3, "no circle, no refusal")
        }

        function test_obstacle_circle_placed_and_moved() {
            click("toolObstacles")
            click("obstacleModeCircle")
            type("obstacleRadiusField", "15")
            tapAt(350, 350)
            compare(ObstacleCircle.getCircleListCount(), 1)
            tryVerify(function() { return findChild(map, "obstacleCircleCentre_0") !== null })
            var before = page.presenter.obstacleCircles[0]
            dragMarker("obstacleCircleCentre_0", 350, 500)
            verify(page.presenter.obstacleCircles[0].latitude < before.latitude, page.presenter.message)
            compare(page.presenter.obstacleCircles[0].radius, 15)
        }

        function test_survey_plan_dragged_by_its_handle() {
            click("toolSurvey")
            tapAt(250, 250)
            tapAt(550, 250)
            tapAt(550, 550)
            tapAt(250, 550)
            click("generateSurveyButton")
            verify(page.presenter.surveyGenerated, page.presenter.message)
            var handle = findChild(map, "planDragHandle")
            tryVerify(function() { return handle.visible })
            var corner = page.presenter.surveyArea[0]
            dragMarker("planDragHandle", 120, 0, true)
            verify(page.presenter.message.indexOf("Plan area moved by") === 0, page.presenter.message)
            verify(page.presenter.surveyArea[0].longitude > corner.longitude, "the area moved east")
            verify(!page.presenter.surveyGenerated, "the pattern is laid anew")
            verify(item("generateSurveyButton").enabled)
        }
    }
}
