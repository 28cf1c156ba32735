import QtQuick 2.15
import QtTest 1.15
import QtPositioning 5.15
import SettingsHandlerLib 1.0
import PlanViewPresenterLib 1.0
import SprayingConfigurationLib 1.0
import "qrc:/"

// The pattern panels of the plan view with the real planning models: spraying over a drawn
// field, the cross-grid pass, and a corridor along a tapped centre line, operated through the
// panels' controls.
Item {
    id: scene
    width: 1280
    height: 900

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
        name: "PlanPatterns"
        when: windowShown

        property var page: null
        property var map: null

        function init() {
            page = createTemporaryObject(pageComponent, scene)
            verify(page)
            tryVerify(function() { return page.planMap.map !== null && page.planMap.map.width > 0 }, 3000)
            map = page.planMap.map
            page.presenter.clearPlan()
            page.presenter.crossGrid = false
            map.zoomLevel = 17
            map.center = QtPositioning.coordinate(47.3977, 8.5456)
            page.presenter.tool = PlanViewPresenter.SurveyTool
            page.presenter.pattern = PlanViewPresenter.SurveyPattern
            page.presenter.vehicleType = 0
            wait(0)
        }

        function item(name) {
            var found = findChild(page, name)
            verify(found, name + " exists")
            return found
        }
        function click(name) {
            var b = item(name)
            verify(b.enabled, name + " is enabled")
            tryVerify(function() { return b.visible && b.width > 0 }, 2000, name + " is shown")
            mouseClick(b)
        }
        function choosePattern(value) {
            var combo = item("patternChoice")
            combo.currentIndex = value
            combo.activated(value)
            compare(page.presenter.pattern, value)
        }
        function edit(name, text) {
            var field = item(name)
            field.text = text
            field.editingFinished()
        }
        // Types into the field as the operator does (an assignment would cut the field's binding).
        function typeInto(name, text) {
            var field = item(name)
            // The click goes where the field is shown once the panel's rows are laid out.
            var last = null
            tryVerify(function() {
                var at = field.mapToItem(null, 0, 0)
                var settled = last !== null && at.x === last.x && at.y === last.y
                last = at
                return settled
            }, 2000, name + " settles")
            mouseClick(field)
            field.selectAll()
            for (var i = 0; i < text.length; ++i)
                keyClick(text[i])
            keyClick(Qt.Key_Return)
        }
        function drawField() {
            mouseClick(map, 300, 200)
            mouseClick(map, 700, 200)
            mouseClick(map, 700, 600)
            mouseClick(map, 300, 600)
            compare(Geofence.getGeoFenceListCount(), 4)
        }

        function test_pattern_choice_shows_its_panel() {
            verify(item("surveyParam_altitude").visible)
            choosePattern(PlanViewPresenter.SprayingPattern)
            tryVerify(function() { return item("sprayingPanel").visible })
            verify(!item("surveyParam_altitude").visible, "the camera rows give way")
            verify(!item("corridorPanel").visible)
            choosePattern(PlanViewPresenter.CorridorPattern)
            tryVerify(function() { return item("corridorPanel").visible })
            verify(!item("sprayingPanel").visible)
            choosePattern(PlanViewPresenter.SurveyPattern)
            tryVerify(function() { return item("surveyParam_altitude").visible })
        }

        function test_spraying_generated_from_the_panel() {
            choosePattern(PlanViewPresenter.SprayingPattern)
            verify(!item("generateSprayingButton").enabled, "no field yet")
            drawField()
            // The copter's rows: mission altitude and speed, filled in.
            compare(page.presenter.missionRows.length, 2)
            compare(item("missionRow_0").text, page.presenter.defaultAltitude)
            edit("missionRow_0", "5")
            edit("sprayingParam_spacing", "8")
            mouseClick(item("headingLockSwitch"))
            edit("sprayingParam_heading", "90")
            edit("sprayingParam_pumpRate", "35")
            edit("sprayingParam_sprayingSpeed", "250")
            // One of the two spraying kinds is ticked, never both or none.
            verify(item("continuousSprayingBox").checked && !item("optimizeSprayingBox").checked)
            mouseClick(item("continuousSprayingBox"))
            verify(item("continuousSprayingBox").checked, "ticking the ticked box keeps it")
            mouseClick(item("optimizeSprayingBox"))
            verify(item("optimizeSprayingBox").checked && !item("continuousSprayingBox").checked)
            click("generateSprayingButton")
            verify(page.presenter.sprayingGenerated, page.presenter.message)
            compare(SprayingConfiguration.getSprayingPumpRate(), 35)
            compare(SprayingConfiguration.getSprayingPumpSpeed(), 250)
            verify(SprayingConfiguration.getSprayingType(), "optimised spraying")
            compare(SettingsHandler.getMissionPlanType(), 2)
            compare(page.presenter.defaultAltitude, "5")
            tryVerify(function() { return item("sprayingStatistics").visible })
            compare(item("sprayingStat_lineSpacingText").text, "8.0 m")
            compare(item("sprayingStat_headingText").text, "Locked at 90°")
            verify(Number(item("sprayingStat_spraySpots").text) > 10)
            compare(pathController.geopath.path.length, page.presenter.sprayingStatistics.points)
            verify(page.presenter.canUpload)
            verify(item("uploadButton").enabled)
        }

        function test_spraying_refusals_name_the_row_data() {
            return [
                { tag: "mission altitude", field: "missionRow_0", value: "0", message: "Mission Alt must be above 0 m." },
                { tag: "speed", field: "missionRow_1", value: "", message: "Speed must be a number." },
                { tag: "spacing", field: "sprayingParam_spacing", value: "0", message: "Line spacing must be above 0 and at most 1000." },
                { tag: "pump rate", field: "sprayingParam_pumpRate", value: "101", message: "Pump rate must be from 0 to 100." },
                { tag: "spraying speed", field: "sprayingParam_sprayingSpeed", value: "x", message: "Spraying Speed must be a number." }
            ]
        }
        function test_spraying_refusals_name_the_row(data) {
            choosePattern(PlanViewPresenter.SprayingPattern)
            drawField()
            edit(data.field, data.value)
            click("generateSprayingButton")
            compare(page.presenter.message, data.message)
            verify(!page.presenter.sprayingGenerated)
            verify(item("planMessageBar").visible, "the reason is shown")
            compare(pathController.geopath.path.length, 0)
        }

        function test_plane_rows_follow_the_vehicle() {
            choosePattern(PlanViewPresenter.SprayingPattern)
            var vehicle = item("patternVehicle")
            vehicle.currentIndex = 1
            vehicle.activated(1)
            compare(page.presenter.vehicleType, 1)
            var titles = page.presenter.missionRows.map(function(r) { return r.title })
            compare(titles, ["Mission Alt", "TakeOff Alt", "Land Alt", "WP Radius", "Speed"])
            tryVerify(function() { return findChild(page, "missionRow_4") !== null })
            drawField()
            edit("missionRow_3", "40000")
            click("generateSprayingButton")
            compare(page.presenter.message, "WP Radius must be from 0 to 32767 m.")
        }

        function test_cross_grid_switch() {
            drawField()
            click("generateSurveyButton")
            var single = page.presenter.surveyStatistics.points
            var toggle = item("crossGridSwitch")
            verify(toggle.visible)
            mouseClick(toggle)
            verify(page.presenter.crossGrid)
            tryVerify(function() { return item("crossGridAngle").visible })
            compare(item("crossGridAngle").text, "90°")
            edit("surveyParam_angle", "300")
            compare(item("crossGridAngle").text, "30°")
            click("generateSurveyButton")
            verify(page.presenter.surveyStatistics.points > single, "a second pass across the first")
            mouseClick(toggle)
            verify(!page.presenter.crossGrid)
            verify(!item("crossGridAngle").visible)
        }

        function test_default_corridor_at_the_map_centre() {
            choosePattern(PlanViewPresenter.CorridorPattern)
            click("defaultCorridorButton")
            compare(page.presenter.corridorPointCount, 2, page.presenter.message)
            var centre = map.center
            var mid = QtPositioning.coordinate((Lists.getLatitudeFromList(0) + Lists.getLatitudeFromList(1)) / 2,
                                               (Lists.getLongitudeFromList(0) + Lists.getLongitudeFromList(1)) / 2)
            verify(mid.distanceTo(centre) < 1, "centred on the map: " + mid.distanceTo(centre))
            verify(!item("defaultCorridorButton").enabled, "a line is there")
            click("generateCorridorButton")
            verify(page.presenter.corridorGenerated, page.presenter.message)
        }

        function test_corridor_tapped_generated_and_reshaped() {
            choosePattern(PlanViewPresenter.CorridorPattern)
            verify(!item("generateCorridorButton").enabled)
            mouseClick(map, 400, 150)
            verify(!item("generateCorridorButton").enabled, "one point is no line")
            mouseClick(map, 420, 650)
            compare(page.presenter.corridorPointCount, 2)
            compare(Lists.getListCount(), 2)
            compare(pathController.geopath.path.length, 2)
            compare(Geofence.getGeoFenceListCount(), 0, "the line's points are not an area")
            click("generateCorridorButton")
            verify(page.presenter.corridorGenerated, page.presenter.message)
            tryVerify(function() { return item("corridorStatistics").visible })
            compare(item("corridorStat_lanes").text, "3")
            verify(page.presenter.corridorLanes.length === 6)
            var band = findChild(map, "corridorBandPolygon")
            verify(band)
            verify(band.path.length >= 5, "the band is drawn")
            compare(findChild(map, "corridorLanes").path.length, 6)
            verify(page.presenter.canUpload)

            // Dragging a point of the line drops the lanes that no longer fit it.
            var p = page.planMap.pointOf(Lists.getLatitudeFromList(1), Lists.getLongitudeFromList(1))
            tryVerify(function() {
                var m = findChild(map, "waypointMarker_1")
                return m !== null && Math.abs(m.x + m.anchorPoint.x - p.x) < 1
            })
            mousePress(map, p.x, p.y)
            for (var i = 1; i <= 10; ++i)
                mouseMove(map, p.x + i * 10, p.y)
            mouseRelease(map, p.x + 100, p.y)
            verify(!page.presenter.corridorGenerated, page.presenter.message)
            compare(findChild(map, "corridorLanes").path.length, 0)
            verify(!item("corridorStatistics").visible)
            compare(Lists.getListCount(), 2)

            // The + half-way along the leg inserts a point there.
            tryVerify(function() { return findChild(map, "corridorHandle_0") !== null })
            var handle = findChild(map, "corridorHandle_0")
            tryVerify(function() { return handle.sourceItem.width > 0 && handle.x > 0 })
            mouseClick(handle.sourceItem)
            compare(page.presenter.corridorPointCount, 3, page.presenter.message)
            tryVerify(function() { return findChild(map, "corridorHandle_1") !== null })

            // A refused camera names what is wrong.
            edit("corridorParam_sensorWidth", "0")
            click("generateCorridorButton")
            compare(page.presenter.message, "Please enter sensor width value greater than 0")
            click("removeCorridorPointButton")
            click("removeCorridorPointButton")
            compare(page.presenter.corridorPointCount, 1)
            verify(!item("generateCorridorButton").enabled)
        }

        function test_opened_plans_show_their_rows() {
            choosePattern(PlanViewPresenter.SprayingPattern)
            drawField()
            typeInto("sprayingParam_spacing", "12")
            typeInto("sprayingParam_angle", "45")
            click("generateSprayingButton")
            verify(page.presenter.sprayingGenerated, page.presenter.message)
            verify(page.presenter.savePlan("Orchard", "Spray").indexOf("saved") >= 0, page.presenter.message)
            page.presenter.clearPlan()
            typeInto("sprayingParam_spacing", "5")
            page.presenter.pattern = PlanViewPresenter.SurveyPattern
            verify(page.presenter.openPlan("Orchard", "Spray").indexOf("opened") >= 0, page.presenter.message)
            compare(page.presenter.pattern, PlanViewPresenter.SprayingPattern)
            tryVerify(function() { return item("sprayingPanel").visible })
            compare(item("sprayingParam_spacing").text, "12")
            compare(item("sprayingParam_angle").text, "45")
            compare(item("patternChoice").currentIndex, PlanViewPresenter.SprayingPattern)
            verify(item("sprayingStatistics").visible)

            page.presenter.clearPlan()
            choosePattern(PlanViewPresenter.CorridorPattern)
            mouseClick(map, 400, 150)
            mouseClick(map, 420, 650)
            typeInto("corridorParam_width", "80")
            click("generateCorridorButton")
            verify(page.presenter.corridorGenerated, page.presenter.message)
            verify(page.presenter.savePlan("Orchard", "Track").indexOf("saved") >= 0, page.presenter.message)
            page.presenter.clearPlan()
            typeInto("corridorParam_width", "50")
            verify(page.presenter.openPlan("Orchard", "Track").indexOf("opened") >= 0, page.presenter.message)
            tryVerify(function() { return item("corridorPanel").visible })
            compare(item("corridorParam_width").text, "80")
            compare(findChild(map, "corridorLanes").path.length, page.presenter.corridorLanes.length)
            verify(item("corridorStatistics").visible)
        }
    }
}
