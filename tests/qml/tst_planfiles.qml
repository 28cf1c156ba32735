import QtQuick 2.15
import QtTest 1.15
import QtPositioning 5.15
import "qrc:/"

// The plan view's plans panel, project browser, KML controls and download button with the real
// planning models: what the controls enable, which questions they ask before replacing the plan,
// and what the plan holds afterwards.
Item {
    id: scene
    width: 1280
    height: 800

    Component {
        id: homeComponent
        ProjectHome { visible: false }
    }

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
        name: "PlanFiles"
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

        function button(name) {
            var b = findChild(page.planFiles, name) || findChild(page, name) || findChild(page.projectBrowser.contentItem, name)
            verify(b, name + " exists")
            return b
        }
        function click(name) {
            var b = button(name)
            verify(b.enabled, name + " is enabled")
            mouseClick(b)
        }
        function drawSurvey() {
            click("toolSurvey")
            mouseClick(map, 300, 200)
            mouseClick(map, 700, 200)
            mouseClick(map, 700, 600)
            mouseClick(map, 300, 600)
            click("generateSurveyButton")
            verify(page.presenter.surveyGenerated, page.presenter.message)
        }
        // Right of the plans panel, which may be open over the map's left part.
        function threeWaypoints() {
            page.presenter.tool = 0
            mouseClick(map, 500, 300)
            mouseClick(map, 700, 300)
            mouseClick(map, 700, 500)
            compare(page.presenter.waypointCount, 3)
        }
        function openPanel() {
            click("planFilesButton")
            verify(page.planFiles.visible)
        }

        function test_names_refused_with_the_reason() {
            threeWaypoints()
            openPanel()
            page.planFiles.projectBox.editText = "Qml Names"
            page.planFiles.planBox.editText = "a/b"
            var refusal = findChild(page.planFiles, "planNameRefusal")
            verify(refusal.visible)
            compare(refusal.text, "A plan name cannot be \".\" or \"..\" nor hold \"/\" or \"\\\".")
            verify(!button("savePlanButton").enabled)
            page.planFiles.planBox.editText = "b"
            verify(!refusal.visible)
            verify(button("savePlanButton").enabled)
        }

        function test_survey_saved_then_opened_from_the_browser() {
            drawSurvey()
            var points = pathController.geopath.path.length
            var statistics = page.presenter.surveyStatistics
            openPanel()
            page.planFiles.projectBox.editText = "Qml Survey"
            page.planFiles.planBox.editText = "East"
            click("savePlanButton")
            compare(page.presenter.message, "Survey plan \"East\" saved in project \"Qml Survey\".")

            // A different plan on the map; the browser brings the stored one back after asking.
            page.presenter.clearPlan()
            threeWaypoints()
            click("browseProjectsButton")
            var browser = page.projectBrowser
            tryVerify(function() { return browser.opened })
            var names = browser.projects.map(function(p) { return p.name })
            verify(names.indexOf("Qml Survey") >= 0, names)
            var entry = null
            tryVerify(function() {
                entry = findChild(browser.contentItem, "projectEntry_" + names.indexOf("Qml Survey"))
                return entry !== null
            })
            mouseClick(entry)
            compare(browser.project, "Qml Survey")
            compare(browser.plans.length, 1)
            compare(browser.plans[0].name, "East")
            compare(browser.plans[0].planType, "Survey")
            click("browserOpenButton")
            var dialog = page.planFiles.replaceDialog
            tryVerify(function() { return dialog.opened })
            compare(page.presenter.waypointCount, 3, "nothing replaced before the answer")
            dialog.accept()
            compare(page.presenter.message, "Survey plan \"East\" opened.")
            verify(page.presenter.surveyGenerated)
            compare(pathController.geopath.path.length, points)
            compare(page.presenter.surveyStatistics.points, statistics.points)
            compare(page.presenter.surveyStatistics.areaText, statistics.areaText)
            verify(findChild(page, "surveyStatistics").visible, "the figures of the opened survey are shown")
            verify(page.presenter.canUpload)

            // Found by name, then deleted after the question.
            click("browseProjectsButton")
            tryVerify(function() { return browser.opened })
            browser.choose("Qml Survey")
            browser.searchField.text = "nope"
            compare(browser.plans.length, 0)
            verify(!button("browserDeleteButton").enabled)
            browser.searchField.text = "ea"
            compare(browser.plans.length, 1)
            click("browserDeleteButton")
            tryVerify(function() { return browser.deleteDialog.opened })
            browser.deleteDialog.reject()
            compare(browser.plans.length, 1, "rejected: the plan stays")
            click("browserDeleteButton")
            tryVerify(function() { return browser.deleteDialog.opened })
            browser.deleteDialog.accept()
            compare(page.presenter.message, "Plan \"East\" deleted from project \"Qml Survey\".")
            compare(browser.plans.length, 0)
            verify(page.presenter.surveyGenerated, "the plan on the map stays")
            browser.close()
        }

        function test_saving_over_another_stored_plan_asks_first() {
            threeWaypoints()
            openPanel()
            page.planFiles.projectBox.editText = "Qml Over"
            page.planFiles.planBox.editText = "First"
            click("savePlanButton")
            page.planFiles.planBox.editText = "Second"
            click("savePlanButton")
            verify(!page.planFiles.replaceDialog.opened, "new names ask nothing")
            page.presenter.clearPlan()
            mouseClick(map, 600, 600)
            page.planFiles.planBox.editText = "First"
            click("savePlanButton")
            var dialog = page.planFiles.replaceDialog
            tryVerify(function() { return dialog.opened })
            dialog.reject()
            compare(page.presenter.planList("Qml Over").length, 2)
            page.presenter.openPlan("Qml Over", "First")
            compare(page.presenter.waypointCount, 3, "rejected: the stored plan kept its waypoints")
        }

        function test_open_into_an_empty_plan_asks_nothing() {
            threeWaypoints()
            openPanel()
            page.planFiles.projectBox.editText = "Qml Quick"
            page.planFiles.planBox.editText = "Lap"
            click("savePlanButton")
            page.presenter.clearPlan()
            page.planFiles.show()
            click("openPlanButton")
            verify(!page.planFiles.replaceDialog.opened)
            compare(page.presenter.waypointCount, 3)
        }

        function test_kml_export_then_import_through_the_panel() {
            drawSurvey()
            var points = pathController.geopath.path.length
            openPanel()
            var field = page.planFiles.kmlFileField
            field.text = "qml-survey.kml"
            click("exportKmlButton")
            compare(page.presenter.message, "Mission of " + points + " points written to \"qml-survey.kml\".")
            click("importKmlPathButton")
            var dialog = page.planFiles.replaceDialog
            tryVerify(function() { return dialog.opened })
            dialog.reject()
            verify(page.presenter.surveyGenerated, "rejected: the survey stays")
            click("importKmlPathButton")
            tryVerify(function() { return dialog.opened })
            dialog.accept()
            compare(page.presenter.waypointCount, points, page.presenter.message)
            compare(pathController.geopath.path.length, points)

            field.text = "missing.kml"
            page.presenter.clearPlan()
            click("importKmlAreaButton")
            compare(page.presenter.message, "There is no file \"missing.kml\".")
            verify(findChild(page, "planMessageBar").visible, "the reason is shown")
        }

        function test_download_asks_before_replacing_and_needs_a_link() {
            threeWaypoints()
            click("downloadButton")
            var dialog = page.downloadDialog
            tryVerify(function() { return dialog.opened })
            dialog.reject()
            compare(page.presenter.waypointCount, 3)
            page.presenter.clearPlan()
            click("downloadButton")
            verify(!dialog.opened, "an empty plan is replaced without asking")
            compare(page.presenter.message, "Connect to the vehicle before downloading.")
            verify(!findChild(page, "downloadProgress").visible)
        }

        // A project of an older station, opened from the plans panel: the conversion is asked
        // first; declined nothing opens, accepted the converted plan comes onto the map.
        function test_older_project_converted_before_it_opens() {
            verify(workFiles.write("VantrelWorkspace/Qml Old/GeneralProjectSettings.json", JSON.stringify([
                { ProjectDetails: { Client_Name: "", "Date and Time": "Feb 02, 2020  09:30:00", Project_Name: "Qml Old" } } ])))
            verify(workFiles.write("VantrelWorkspace/Qml Old/W/Mission.json", JSON.stringify([
                { waypoints: { "MSG x": 47.3971, "Msg y": 8.5451, Altitude: 31, Speed: 5 } },
                { waypoints: { "MSG x": 47.3981, "Msg y": 8.5451, Altitude: 32, Speed: 5 } } ])))
            page.planFiles.openSelected("Qml Old", "W")
            var dialog = page.planFiles.conversionDialog
            tryVerify(function() { return dialog.opened })
            compare(dialog.message, "This is the older project! Do you want to convert it to new project version?")
            dialog.reject()
            compare(page.presenter.message, "This Project is not compatible to your software version so will not be able to open it!")
            compare(page.presenter.waypointCount, 0)

            page.planFiles.openSelected("Qml Old", "W")
            tryVerify(function() { return dialog.opened })
            dialog.accept()
            compare(page.presenter.message, "Waypoint plan \"W\" opened.")
            compare(page.presenter.waypointCount, 2)
            compare(Number(page.presenter.waypoints[1].altitude), 32)
            workFiles.removeFolder("VantrelWorkspace/Qml Old")
        }

        // A plan picked on the project home comes to this page, which asks before replacing.
        function test_plan_from_the_project_home() {
            threeWaypoints()
            openPanel()
            page.planFiles.projectBox.editText = "Qml Home"
            page.planFiles.planBox.editText = "Stored"
            click("savePlanButton")
            verify(workFiles.exists("VantrelWorkspace/Qml Home/Stored/Assets/planMap.png"), "the saved plan has its map image")
            page.presenter.clearPlan()
            // Beside the plans panel, which covers the map's left side.
            mouseClick(map, 850, 650)
            compare(page.presenter.waypointCount, 1)

            var home = createTemporaryObject(homeComponent, scene)
            home.presenter.refresh()
            compare(home.presenter.openProject("Qml Home"), 0)
            var asked = []
            home.pageRequested.connect(function(p) { asked.push(p) })
            home.openPlan("Stored")
            compare(asked, ["qrc:/Waypoints.qml"])
            var dialog = page.planFiles.replaceDialog
            tryVerify(function() { return dialog.opened })
            compare(page.presenter.waypointCount, 1, "nothing replaced before the answer")
            dialog.accept()
            compare(page.presenter.message, "Waypoint plan \"Stored\" opened.")
            compare(page.presenter.currentProject, "Qml Home")
            compare(page.presenter.waypointCount, 3)
            workFiles.removeFolder("VantrelWorkspace/Qml Home")
        }
    }
}
