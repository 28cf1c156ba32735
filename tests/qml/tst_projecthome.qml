import QtQuick 2.15
import QtTest 1.15
import "qrc:/"
import "testhelpers.js" as Helpers

// The project home as the operator uses it: the figures and the recent tiles of a small
// workspace, the search field, the order and the plan filter, deletion only after the question,
// and an older project converted when it is opened; the plan view gets the plan picked.
Item {
    id: scene
    width: 1280
    height: 800

    Component {
        id: homeComponent
        ProjectHome {
            anchors.fill: parent
        }
    }

    TestCase {
        id: testCase
        name: "ProjectHome"
        when: windowShown

        property var home: null
        property var requested: []

        function settings(client, date) {
            return JSON.stringify({ projectDetails: { clientName: client, dateTime: date } })
        }
        function plan(project, name, flown) {
            var folder = "VantrelWorkspace/" + project + "/" + name
            verify(workFiles.write(folder + "/Mission.json", JSON.stringify({ waypoints: [
                { lat: 47.397, lon: 8.545, alt: 30, speed: 5 }, { lat: 47.398, lon: 8.545, alt: 30, speed: 5 } ] })))
            verify(workFiles.write(folder + "/planConfiguration.json", JSON.stringify({ projectDetails: [
                { planCompletedStatus: flown ? 1 : 0, dateTime: "Mar 05, 2021  2:03 pm", planName: name } ] })))
        }
        function oldProject() {
            verify(workFiles.write("VantrelWorkspace/Farm/GeneralProjectSettings.json", JSON.stringify([
                { ProjectDetails: { Client_Name: "Acme", "Date and Time": "Feb 02, 2020  09:30:00", Project_Name: "Farm" } } ])))
            verify(workFiles.write("VantrelWorkspace/Farm/W/Mission.json", JSON.stringify([
                { waypoints: { "MSG x": 47.397, "Msg y": 8.545, Altitude: 30, Speed: 5 } },
                { waypoints: { "MSG x": 47.398, "Msg y": 8.545, Altitude: 30, Speed: 5 } } ])))
            verify(workFiles.write("VantrelWorkspace/Farm/W/MissionStatistics.json", JSON.stringify([
                { MissionStatistics: { Mission_Type: 0, Vehicle_Type: "QuadCopter" } } ])))
        }
        function item(name) {
            var found = Helpers.findChild(home, name)
            verify(found, name + " exists")
            return found
        }
        function click(name) {
            var b = item(name)
            verify(b.visible && b.enabled, name + " can be clicked")
            mouseClick(b)
        }
        function projectRow(name) {
            var rows = home.presenter.projects
            for (var i = 0; i < rows.length; ++i) {
                if (rows[i].name === name)
                    return i
            }
            return -1
        }

        function init() {
            workFiles.removeFolder("VantrelWorkspace")
            verify(workFiles.write("FlightNotifications.json", JSON.stringify([
                { Notifications: { Type: "Warnings", TextLog: "Low battery" } },
                { Notifications: { Type: "Flight", TextLog: "Armed" } } ])))
            verify(workFiles.write("VantrelWorkspace/Alpha/GeneralProjectSettings.json", settings("Acme", "Jan 05, 2021  10:00:00")))
            plan("Alpha", "A1", false)
            plan("Alpha", "A2", true)
            verify(workFiles.write("VantrelWorkspace/Bravo/GeneralProjectSettings.json", settings("", "Mar 01, 2020  09:00:00")))
            plan("Bravo", "B1", true)
            plan("Bravo", "B2", false)
            home = createTemporaryObject(homeComponent, scene)
            verify(home)
            requested = []
            home.pageRequested.connect(function(page) { requested.push(page) })
            waitForRendering(home)
        }

        function cleanup() {
            workFiles.remove("FlightNotifications.json")
            workFiles.removeFolder("VantrelWorkspace")
        }

        function test_figures_tiles_search_order_and_filter() {
            compare(item("figureFlown").valueText, "2")
            compare(item("figureProjects").valueText, "2")
            compare(item("figureWarnings").valueText, "1")
            // Newest first: Alpha of 2021 before Bravo of 2020.
            compare(item("recentProject_0").projectName, "Alpha")
            compare(item("recentProject_1").projectName, "Bravo")
            compare(item("projectListView").count, 2)

            mouseClick(home.searchField)
            keyClick(Qt.Key_A, Qt.ControlModifier)
            var typed = "acme"
            for (var c = 0; c < typed.length; ++c)
                keyClick(typed[c])
            compare(item("projectListView").count, 1)
            compare(home.presenter.projects[0].name, "Alpha")
            home.searchField.text = "nothing like it"
            compare(item("projectListView").count, 0)
            verify(item("projectListEmpty").visible)
            compare(item("projectListEmpty").text, "No project matches \"nothing like it\".")
            home.searchField.text = ""
            compare(item("projectListView").count, 2)

            var sort = item("projectSortBox")
            sort.currentIndex = 1
            sort.activated(1)
            compare(home.presenter.projects[0].name, "Bravo")
            compare(home.presenter.recentProjects[0].name, "Bravo")
            waitForRendering(home)

            mouseClick(item("recentProject_0"))
            compare(home.presenter.project, "Bravo")
            compare(item("planCounts").text, "1 open, 1 flown")
            compare(item("homePlanList").count, 2)
            click("planFilterFlown")
            compare(item("homePlanList").count, 1)
            compare(home.presenter.plans[0].name, "B1")
            click("planFilterOpen")
            compare(home.presenter.plans[0].name, "B2")

            // The plan goes to the plan view.
            click("openPlan_0")
            compare(requested, ["qrc:/Waypoints.qml"])
        }

        function test_delete_only_after_the_question() {
            var row = projectRow("Bravo")
            verify(row >= 0)
            click("deleteProject_" + row)
            tryVerify(function() { return home.deleteDialog.opened })
            verify(home.deleteDialog.message.indexOf("Do you want to delete this project?") >= 0)
            verify(home.deleteDialog.message.indexOf("Bravo") >= 0)
            mouseClick(Helpers.findChild(home.deleteDialog.contentItem, "noButton"))
            tryVerify(function() { return !home.deleteDialog.opened })
            verify(workFiles.exists("VantrelWorkspace/Bravo/B1/Mission.json"), "a No keeps the project")
            compare(home.presenter.projects.length, 2)

            click("deleteProject_" + projectRow("Bravo"))
            tryVerify(function() { return home.deleteDialog.opened })
            mouseClick(Helpers.findChild(home.deleteDialog.contentItem, "yesButton"))
            tryVerify(function() { return !workFiles.exists("VantrelWorkspace/Bravo") })
            compare(home.presenter.projects.length, 1)
            compare(projectRow("Bravo"), -1)
            compare(item("figureProjects").valueText, "1")
            verify(workFiles.exists("VantrelWorkspace/Alpha/A1/Mission.json"))
        }

        function test_older_project_converted_when_opened() {
            oldProject()
            home.presenter.refresh()
            var row = projectRow("Farm")
            verify(row >= 0)
            compare(home.presenter.projects[row].created, "Feb 02, 2020  09:30:00")

            // Declined: not opened, and why.
            mouseClick(item("projectRow_" + row))
            tryVerify(function() { return home.conversionDialog.opened })
            compare(home.conversionDialog.message, "This is the older project! Do you want to convert it to new project version?")
            mouseClick(Helpers.findChild(home.conversionDialog.contentItem, "noButton"))
            tryVerify(function() { return home.noticeDialog.opened })
            compare(home.noticeDialog.message, "This Project is not compatible to your software version so will not be able to open it!")
            mouseClick(Helpers.findChild(home.noticeDialog.contentItem, "okButton"))
            compare(home.presenter.project, "")
            verify(workFiles.read("VantrelWorkspace/Farm/W/Mission.json").indexOf("MSG x") >= 0)

            // Accepted: converted and opened with its plan.
            mouseClick(item("projectRow_" + projectRow("Farm")))
            tryVerify(function() { return home.conversionDialog.opened })
            mouseClick(Helpers.findChild(home.conversionDialog.contentItem, "yesButton"))
            tryVerify(function() { return home.noticeDialog.opened })
            compare(home.noticeDialog.message, "Your Project is successfully converted to new one!")
            compare(home.presenter.project, "Farm")
            compare(home.presenter.plans.length, 1)
            compare(home.presenter.plans[0].name, "W")
            var mission = JSON.parse(workFiles.read("VantrelWorkspace/Farm/W/Mission.json"))
            compare(mission.waypoints.length, 2)
            compare(mission.waypoints[1].lat, 47.398)
            mouseClick(Helpers.findChild(home.noticeDialog.contentItem, "okButton"))
        }
    }
}
