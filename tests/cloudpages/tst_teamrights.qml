import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import TalvoraAccountHandlerLib 1.0
import ReadTeamsLib 1.0
import "qrc:/"

// Team mode in the plan view: the selected team's access words and manager flag, read from the
// cloud fake's user details, decide what the project browser and the plan files offer.
Item {
    id: scene
    width: 1280
    height: 800

    Component {
        id: planComponent
        Waypoints {
            anchors.fill: parent
            mapPluginName: "itemsoverlay"
            mapPluginParameters: ({})
        }
    }

    function teams(manager, access, otherAccess) {
        return JSON.stringify({ profile: { user_id: "u1", user_name: "pilot" }, teams: [
            // Listed first, and holding the selected team's name in its own.
            { team_id: "t-9", team_name: "Field Team North", isManager: "true", plans: [
                { plan_id: "p-9", plan_name: "North", project_id: "j-1", project_name: "Farm", access: otherAccess }] },
            { team_id: "t-1", team_name: "Field Team", isManager: manager, plans: access === null ? [] : [
                { plan_id: "p-1", plan_name: "North", project_id: "j-1", project_name: "Farm", access: access }] }] })
    }

    SignalSpy { id: teamsRead; target: ReadTeams; signalName: "teamsRead" }

    TestCase {
        name: "TeamRights"
        when: windowShown

        function init() {
            cloud.reset()
            files.remove("VantrelLoginData.json")
            files.remove("VantrelWorkspace/Farm")
        }
        function cleanup() {
            TalvoraAccountHandler.setTalvoraLoginStatus(false)
        }

        function test_team_rights_decide_the_plan_actions_data() {
            return [
                { tag: "member who may delete", manager: "false", access: "VIEW,EDIT,DELETE", deletes: true, edits: true },
                { tag: "member without delete", manager: "false", access: "CREATE,EDIT", deletes: false, edits: true },
                { tag: "member who may only look", manager: "false", access: "VIEW", deletes: false, edits: false },
                { tag: "words in any case", manager: "false", access: "edit delete", deletes: true, edits: true },
                { tag: "manager", manager: "true", access: "VIEW", deletes: true, edits: true },
                // Only the longer-named team lists the plan: its rights are not this team's.
                { tag: "plan of another team only", manager: "false", access: null, deletes: false, edits: false }
            ]
        }
        function test_team_rights_decide_the_plan_actions(data) {
            var page = createTemporaryObject(planComponent, scene)
            tryVerify(function() { return page.planMap.map !== null && page.planMap.map.width > 0 })
            var presenter = page.presenter
            // The plan is stored before the sign-in, in the station's own workspace.
            TalvoraAccountHandler.setTalvoraLoginStatus(false)
            presenter.clearPlan()
            presenter.tool = 0
            presenter.mapClicked(47.3977, 8.5456)
            presenter.mapClicked(47.3987, 8.5466)
            compare(presenter.savePlan("Farm", "North"), "Waypoint plan \"North\" saved in project \"Farm\".")

            // Signed in, the team chosen as the team chooser does; another team's rights are its own.
            TalvoraAccountHandler.setTalvoraLoginStatus(true)
            ReadTeams.setIsInitialSetup(1)
            cloud.reply("GET", "/Talvora/VantrelEnterprise/getAllUserDetails", 200,
                        scene.teams(data.manager, data.access, "CREATE,EDIT,DELETE"))
            teamsRead.clear()
            ReadTeams.callApi()
            teamsRead.wait(5000)
            compare(ReadTeams.get_TeamsList(), ["Field Team North", "Field Team"])
            ReadTeams.setTeamName(1)
            ReadTeams.updateTeamName()
            compare(ReadTeams.getTeamName(), "Field Team")
            compare(ReadTeams.getIsManagerFlag(), data.manager === "true")

            var browser = page.projectBrowser
            browser.open()
            tryVerify(function() { return browser.opened })
            browser.choose("Farm")
            compare(browser.selectedPlan.name, "North")
            var remove = findChild(browser.contentItem, "browserDeleteButton")
            verify(remove)
            compare(remove.visible, data.deletes, "Delete offered only with the right")
            // The presenter refuses what the page does not offer.
            compare(presenter.deletePlan("Farm", "North"), data.deletes)
            if (!data.deletes) {
                compare(presenter.message, "Team \"Field Team\" does not let you delete plan \"North\".")
                verify(files.exists("VantrelWorkspace/Farm/North/Mission.json"), "the plan stays")
                var saved = presenter.savePlan("Farm", "North")
                if (data.edits)
                    compare(saved, "Waypoint plan \"North\" saved in project \"Farm\".")
                else
                    compare(saved, "Team \"Field Team\" does not let you change plan \"North\".")
            } else {
                verify(!files.exists("VantrelWorkspace/Farm/North"), "the plan is gone")
            }
            browser.close()
        }
    }
}
