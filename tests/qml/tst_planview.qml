import QtQuick 2.15
import QtTest 1.15
import QtPositioning 5.15
import SettingsHandlerLib 1.0
import SurveyPatternCreatorLib 1.0
import "qrc:/"

// The plan view with the real planning models: the operator's taps, drags and buttons on the page
// and what the waypoint list, the fence, the path and the arrows hold afterwards.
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
        name: "PlanView"
        when: windowShown

        property var page: null
        property var map: null

        function init() {
            page = createTemporaryObject(pageComponent, scene)
            verify(page)
            tryVerify(function() { return page.planMap.map !== null && page.planMap.map.width > 0 }, 3000)
            map = page.planMap.map
            page.presenter.clearPlan()
            map.zoomLevel = 17
            map.center = QtPositioning.coordinate(47.3977, 8.5456)
            page.presenter.tool = 0
            wait(0)
        }

        function tapAt(x, y) {
            mouseClick(map, x, y)
        }
        function button(name) {
            var b = findChild(page, name)
            verify(b, name + " exists")
            return b
        }
        function click(name) {
            var b = button(name)
            verify(b.enabled, name + " is enabled")
            mouseClick(b)
        }
        function marker(index) {
            return findChild(map, "waypointMarker_" + index)
        }

        function test_taps_place_home_then_waypoints_with_path_and_arrows() {
            tapAt(300, 300)
            compare(page.presenter.waypointCount, 1)
            verify(page.presenter.waypoints[0].home, "the first tap sets home")
            compare(SurveyMissionDirection.rowCount(), 0)
            tapAt(500, 300)
            tapAt(500, 500)
            compare(Lists.getListCount(), 3)
            compare(pathController.geopath.path.length, 3)
            compare(SurveyMissionDirection.rowCount(), 2, "one arrow per leg")
            // The tapped position is the stored one.
            var c = map.toCoordinate(Qt.point(500, 500), false)
            fuzzyCompare(Lists.getLatitudeFromList(2), c.latitude, 1e-7)
            fuzzyCompare(Lists.getLongitudeFromList(2), c.longitude, 1e-7)
            compare(Lists.getAltitudeFromList(2), Number(page.presenter.defaultAltitude))
            tryVerify(function() { return marker(2) !== null })
            compare(marker(2).sourceItem.children[0].text, "2")
            compare(marker(0).sourceItem.children[0].text, "H")
        }

        function test_dragging_a_marker_moves_the_waypoint() {
            tapAt(300, 300)
            tapAt(500, 300)
            var p = page.planMap.pointOf(Lists.getLatitudeFromList(1), Lists.getLongitudeFromList(1))
            tryVerify(function() { return marker(1) !== null && Math.abs(marker(1).x + marker(1).anchorPoint.x - p.x) < 1 })
            mousePress(map, p.x, p.y)
            for (var i = 1; i <= 10; ++i)
                mouseMove(map, p.x, p.y + i * 10)
            mouseRelease(map, p.x, p.y + 100)
            // The marker follows the pointer once the drag threshold is passed: somewhere between
            // half-way and the release point.
            var latitude = Lists.getLatitudeFromList(1)
            verify(latitude < map.toCoordinate(Qt.point(500, 350), false).latitude, "moved south: " + latitude)
            verify(latitude >= map.toCoordinate(Qt.point(500, 401), false).latitude, "not beyond the pointer")
            fuzzyCompare(Lists.getLongitudeFromList(1), map.toCoordinate(Qt.point(500, 300), false).longitude, 1e-6)
            compare(Lists.getListCount(), 2, "a drag moves, it adds nothing")
            fuzzyCompare(pathController.geopath.path[1].latitude, Lists.getLatitudeFromList(1), 1e-9)
        }

        function test_insert_and_delete_from_the_list() {
            tapAt(300, 300)
            tapAt(700, 300)
            tapAt(700, 600)
            click("insertWaypoint_1")
            compare(Lists.getListCount(), 4)
            var mid = map.toCoordinate(Qt.point(500, 300), false)
            fuzzyCompare(Lists.getLongitudeFromList(1), mid.longitude, 1e-5)
            compare(SurveyMissionDirection.rowCount(), 3)
            compare(Lists.getSpeedFromList(1), Number(page.presenter.defaultSpeed), "the inserted point flies at the default speed")

            click("deleteWaypoint_0")
            compare(Lists.getListCount(), 4, "home stays while there are waypoints")
            compare(page.presenter.message, "Home stays while the mission has waypoints.")
            click("deleteWaypoint_2")
            compare(Lists.getListCount(), 3)
            compare(pathController.geopath.path.length, 3)
            compare(SurveyMissionDirection.rowCount(), 2)
        }

        function test_altitude_of_a_row_is_checked() {
            tapAt(300, 300)
            tapAt(500, 300)
            var field = findChild(page, "waypointAltitude_1")
            verify(field)
            field.text = "abc"
            field.editingFinished()
            verify(page.presenter.message.indexOf("The altitude must be a number above 0 and at most") === 0,
                   page.presenter.message)
            compare(Lists.getAltitudeFromList(1), Number(page.presenter.defaultAltitude))
            field = findChild(page, "waypointAltitude_1")
            field.text = "45"
            field.editingFinished()
            compare(Lists.getAltitudeFromList(1), 45)
            // Beyond the world's 10 km: refused, the row keeps its altitude.
            field = findChild(page, "waypointAltitude_1")
            field.text = "100000"
            field.editingFinished()
            compare(Lists.getAltitudeFromList(1), 45)
        }

        function test_survey_drawn_generated_with_statistics() {
            click("toolSurvey")
            compare(page.presenter.tool, 1)
            verify(!button("generateSurveyButton").enabled, "no area yet")
            tapAt(300, 200)
            tapAt(700, 200)
            verify(!button("generateSurveyButton").enabled, "two corners are no area")
            tapAt(700, 600)
            tapAt(300, 600)
            compare(Geofence.getGeoFenceListCount(), 4)
            compare(Lists.getListCount(), 0, "corners are not waypoints")
            compare(SurveyPolygon.rowCount(), 4, "one handle per edge")
            click("generateSurveyButton")
            verify(page.presenter.surveyGenerated, page.presenter.message)
            var points = page.presenter.surveyStatistics.points
            verify(points > 4, "lanes over the area: " + points)
            compare(Lists.getListCount(), 2, "the list shows the ends of the pattern")
            compare(pathController.geopath.path.length, points)
            verify(findChild(page, "surveyStatistics").visible)
            verify(findChild(page, "surveyStat_areaText").text.length > 2)
            verify(page.presenter.surveyStatistics.images > 0)
            verify(page.presenter.canUpload)

            // A different lane angle gives another pattern over the same area.
            var firstPath = pathController.geopath.path
            var angle = findChild(page, "surveyParam_angle")
            angle.text = "90"
            angle.editingFinished()
            click("generateSurveyButton")
            verify(page.presenter.surveyGenerated)
            verify(pathController.geopath.path[1].latitude !== firstPath[1].latitude
                   || pathController.geopath.path[1].longitude !== firstPath[1].longitude)

            // Reshaping the area drops the pattern that no longer fits it.
            var area = page.presenter.surveyArea
            var p = page.planMap.pointOf(area[2].latitude, area[2].longitude)
            tryVerify(function() {
                var corner = findChild(map, "surveyCorner_2")
                return corner !== null && Math.abs(corner.x + corner.anchorPoint.x - p.x) < 1
            })
            mousePress(map, p.x, p.y)
            for (var i = 1; i <= 10; ++i)
                mouseMove(map, p.x + i * 5, p.y + i * 5)
            mouseRelease(map, p.x + 50, p.y + 50)
            verify(!page.presenter.surveyGenerated, page.presenter.message + " at " + p.x + "," + p.y)
            compare(pathController.geopath.path.length, 0)
            verify(!page.presenter.canUpload)
            compare(Geofence.getGeoFenceListCount(), 4, "the area keeps its corners")
            verify(button("generateSurveyButton").enabled)
        }

        function test_survey_parameters_refused_with_reason_data() {
            return [
                { tag: "overlap 100", key: "sideOverlap", value: "100", message: "Side overlap must be from 0 to 95." },
                { tag: "angle 360", key: "angle", value: "360", message: "Lane angle must be from 0 to 359." },
                { tag: "no altitude", key: "altitude", value: "", message: "Altitude must be a number." },
                { tag: "zero focal length", key: "focalLength", value: "0", message: "Focal length must be above 0 and at most 1000." }
            ]
        }
        function test_survey_parameters_refused_with_reason(data) {
            click("toolSurvey")
            tapAt(300, 200)
            tapAt(700, 200)
            tapAt(700, 600)
            var field = findChild(page, "surveyParam_" + data.key)
            field.text = data.value
            field.editingFinished()
            click("generateSurveyButton")
            compare(page.presenter.message, data.message)
            verify(!page.presenter.surveyGenerated)
            compare(pathController.geopath.path.length, 0)
            verify(findChild(page, "planMessageBar").visible, "the reason is shown")
        }

        function test_waypoints_and_survey_do_not_mix() {
            tapAt(300, 300)
            tapAt(500, 300)
            click("toolSurvey")
            tapAt(600, 600)
            compare(Geofence.getGeoFenceListCount(), 0)
            compare(page.presenter.message, "The plan holds waypoints; clear them before drawing a survey area, or draw their fence with the Fence tool.")
        }

        function test_plan_saved_and_opened_from_the_panel() {
            tapAt(300, 300)
            tapAt(500, 300)
            tapAt(500, 500)
            var before = page.presenter.waypoints
            click("planFilesButton")
            var panel = findChild(page, "planFilesPanel")
            verify(panel.visible)
            var projectBox = findChild(page, "projectBox")
            var planBox = findChild(page, "planBox")
            projectBox.editText = "Orchard"
            planBox.editText = "Row 1"
            verify(!button("openPlanButton").enabled, "nothing saved under that name yet")
            click("savePlanButton")
            verify(page.presenter.message.indexOf("saved") >= 0, page.presenter.message)
            compare(planBox.find("Row 1"), 0, "the saved plan is listed")
            page.presenter.clearPlan()
            compare(page.presenter.waypointCount, 0)
            click("openPlanButton")
            verify(page.presenter.message.indexOf("opened") >= 0, page.presenter.message)
            compare(page.presenter.waypointCount, before.length)
            for (var i = 0; i < before.length; ++i) {
                fuzzyCompare(page.presenter.waypoints[i].latitude, before[i].latitude, 1e-6)
                fuzzyCompare(page.presenter.waypoints[i].longitude, before[i].longitude, 1e-6)
            }
            compare(pathController.geopath.path.length, before.length, "the path is drawn again")
        }

        function test_rally_points_and_clear_confirmed() {
            tapAt(300, 300)
            click("toolRally")
            tapAt(400, 400)
            tapAt(450, 420)
            compare(RallyPoint.getRallyCount(), 2)
            compare(Lists.getListCount(), 1)
            click("deleteRally_0")
            compare(RallyPoint.rowCount(), 1)

            click("clearPlanButton")
            var dialog = page.clearDialog
            tryVerify(function() { return dialog.opened })
            dialog.reject()
            compare(Lists.getListCount(), 1, "rejected: nothing cleared")
            click("clearPlanButton")
            tryVerify(function() { return dialog.opened })
            dialog.accept()
            compare(Lists.getListCount(), 0)
            compare(RallyPoint.rowCount(), 0)
            compare(pathController.geopath.path.length, 0)
        }

        // Every control of the tool bar lies on the map, inside the bar, clear of the others.
        function test_tool_bar_wraps_on_the_map_data() {
            return [ { tag: "1280 wide", width: 1280 }, { tag: "900 wide", width: 900 } ]
        }
        function test_tool_bar_wraps_on_the_map(data) {
            page.anchors.fill = undefined
            page.width = data.width
            page.height = 800
            var bar = findChild(page, "planToolBar")
            var names = ["toolWaypoints", "toolSurvey", "toolRally", "clearPlanButton", "uploadButton",
                         "downloadButton", "planFilesButton", "toolCircle", "toolVertical", "toolRoi", "toolObstacles"]
            var rects = []
            waitForRendering(page)
            wait(50)
            var mapRight = page.planMap.mapToItem(page, page.planMap.width, 0).x
            for (var i = 0; i < names.length; ++i) {
                var b = button(names[i])
                var r = b.mapToItem(page, 0, 0, b.width, b.height)
                verify(r.x + r.width <= mapRight, names[i] + " ends on the map: " + (r.x + r.width) + " > " + mapRight)
                var inBar = b.mapToItem(bar, 0, 0, b.width, b.height)
                verify(inBar.x >= 0 && inBar.y >= 0 && inBar.x + inBar.width <= bar.width
                       && inBar.y + inBar.height <= bar.height, names[i] + " inside the tool bar")
                for (var j = 0; j < rects.length; ++j) {
                    var o = rects[j]
                    verify(r.x >= o.x + o.width || o.x >= r.x + r.width || r.y >= o.y + o.height || o.y >= r.y + r.height,
                           names[i] + " clear of " + names[j])
                }
                rects.push(r)
            }
            // The plans panel opens below the bar, not over its second row.
            click("planFilesButton")
            var files = findChild(page, "planFilesPanel")
            verify(files.mapToItem(page, 0, 0).y >= bar.mapToItem(page, 0, bar.height).y)
        }

        // A side panel taller than the window scrolls: the last figure can be brought into view, and a
        // control reached with the keyboard below the visible part scrolls into view.
        function test_side_panel_scrolls_to_every_row() {
            page.anchors.fill = undefined
            page.width = 1280
            page.height = 560
            click("toolSurvey")
            tapAt(300, 150)
            tapAt(600, 150)
            tapAt(600, 450)
            tapAt(300, 450)
            var flick = findChild(page, "sidePanelScroll")
            tryVerify(function() { return flick.scrolls }, 1000, "the survey rows are taller than the window")
            verify(findChild(page, "sidePanelScrollBar").visible)
            compare(flick.contentY, 0)
            var side = flick.parent
            // Nothing runs past the panel's right edge.
            var field = findChild(page, "surveyParam_altitude")
            verify(field.mapToItem(side, field.width, 0).x <= side.width - 4)

            // Reached with the keyboard below the visible part, the button scrolls into view and
            // takes the mouse there.
            var generate = button("generateSurveyButton")
            generate.forceActiveFocus(Qt.TabFocusReason)
            tryVerify(function() {
                var y = generate.mapToItem(flick, 0, 0).y
                return y >= 0 && y + generate.height <= flick.height
            }, 1000, "the focused button scrolled into view")
            verify(flick.contentY > 0)
            mouseClick(generate)
            verify(page.presenter.surveyGenerated, page.presenter.message)

            var last = findChild(page, "surveyStat_gsdText")
            // The scroll height follows the figures a moment after they appear.
            tryVerify(function() {
                flick.contentY = flick.contentHeight - flick.height
                var y = last.mapToItem(flick, 0, 0).y
                return y >= 0 && y + last.height <= flick.height
            }, 1000, "the last figure is reached")
            verify(last.text !== "-")

            // Another tool's panel starts at its top.
            click("toolWaypoints")
            tryCompare(flick, "contentY", 0)
            var heading = findChild(page, "waypointPanel")
            verify(heading.mapToItem(flick, 0, 0).y >= 0)
        }

        // The disabled Upload button says, under the pointer, why it is off.
        function test_disabled_upload_tells_why() {
            var upload = button("uploadButton")
            verify(!upload.enabled)
            mouseMove(upload, upload.width / 2, upload.height / 2)
            tryCompare(upload, "refusal", page.presenter.uploadRefusal())
            verify(upload.refusal.length > 0)
            mouseMove(map, 400, 400)
            tryCompare(upload, "refusal", "")
        }

        // The station's own position as a marker on the map, from the page's button: the picture of
        // the page shows it where the computer is, and it follows the next fix.
        function test_station_marker_drawn_where_the_station_is() {
            function colourAt(latitude, longitude) {
                var p = page.planMap.pointOf(latitude, longitude)
                return screenProbe.pixelAt(map, p.x - 7, p.y - 7)
            }
            function isMarker(c) {
                var m = page.planMap.stationMarkerColor
                return Math.abs(c.r - m.r) < 0.02 && Math.abs(c.g - m.g) < 0.02 && Math.abs(c.b - m.b) < 0.02
            }
            verify(colourAt(47.3977, 8.5456).a > 0, "the window's picture is read")
            var first = QtPositioning.coordinate(47.3980, 8.5460)
            var second = QtPositioning.coordinate(47.3972, 8.5448)

            // A computer without a position service: the button says why and nothing is drawn.
            stationPosition.setAvailable(false)
            click("stationPositionButton")
            verify(!page.presenter.stationPositionShown)
            compare(page.presenter.message,
                    "This computer reports no position, so the station cannot be shown on the map.")
            compare(LiveTrackerList.getListCount(), 0)

            stationPosition.setAvailable(true)
            click("stationPositionButton")
            verify(page.presenter.stationPositionShown)
            waitForRendering(page)
            verify(!isMarker(colourAt(first.latitude, first.longitude)), "nothing before the first fix")
            verify(stationPosition.report(first.latitude, first.longitude, 410))
            compare(LiveTrackerList.getListCount(), 1)
            tryVerify(function() { return isMarker(colourAt(first.latitude, first.longitude)) }, 3000,
                      "the marker is drawn where the station is")

            verify(stationPosition.report(second.latitude, second.longitude, 411))
            compare(LiveTrackerList.getListCount(), 1, "one station marker, moved")
            tryVerify(function() { return isMarker(colourAt(second.latitude, second.longitude)) }, 3000)
            verify(!isMarker(colourAt(first.latitude, first.longitude)), "no marker left behind")
            verify(screenProbe.save(page, workFiles.absolute("station_marker.png")))

            click("stationPositionButton")
            verify(!page.presenter.stationPositionShown)
            compare(LiveTrackerList.getListCount(), 0)
            tryVerify(function() { return !isMarker(colourAt(second.latitude, second.longitude)) }, 3000)
        }
    }
}
