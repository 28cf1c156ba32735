import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import TalvoraAccountHandlerLib 1.0
import ReadTeamsLib 1.0
import SynchDataHandlerLib 1.0
import DroneDetailsHelperLib 1.0
import FlightNotificationsLib 1.0
import "qrc:/"

// The account, team, sync, drone and notification pages against the local cloud fake.
Item {
    id: scene
    width: 1280
    height: 800

    Component { id: accountComponent; TalvoraCloudLogin { anchors.fill: parent } }
    Component { id: teamsComponent; TeamsPopup { anchors.fill: parent } }
    Component { id: syncComponent; SyncComp { anchors.fill: parent } }
    Component { id: droneComponent; DroneDetailsPage { anchors.fill: parent } }
    Component { id: notificationComponent; Notification { anchors.fill: parent } }

    readonly property string unreachable: "The cloud server cannot be reached. Check the connection and try again."
    readonly property string twoTeams: JSON.stringify({ profile: { user_id: "u1", user_name: "pilot" }, teams: [
        { team_id: "t-1", team_name: "Field Team", isManager: "false", plans: [] },
        { team_id: "t-2", team_name: "Survey Team", isManager: "false", plans: [] }] })

    SignalSpy { id: syncSpy; target: ReadTeams; signalName: "syncProject" }

    TestCase {
        name: "CloudWorkPages"
        when: windowShown

        function init() {
            cloud.reset()
            syncSpy.clear()
            // No stored sign-in from an earlier test: the account page reads it.
            files.remove("VantrelLoginData.json")
            TalvoraAccountHandler.setTalvoraLoginStatus(true)
        }

        function cleanup() {
            SynchDataHandler.synchCancel()
        }

        function signedOut() {
            TalvoraAccountHandler.setTalvoraLoginStatus(false)
        }

        // ---- Account ----

        function test_account_sign_in_refused_then_accepted_then_logged_out() {
            cloud.reply("POST", "/login", 200, JSON.stringify({ username: "pilot@example.com" }))
            signedOut()
            var page = createTemporaryObject(accountComponent, scene)
            compare(findChild(page, "accountStatusValue").text, "Not signed in")
            verify(!page.logoutButton.enabled)
            page.userField.text = "pilot@example.com"
            page.passwordField.text = "bad"
            mouseClick(page.addAccountButton)
            tryCompare(page, "busy", false)
            compare(page.message, "Invalid username or password.")
            verify(page.failure)

            cloud.reset()
            cloud.reply("POST", "/login", 200, JSON.stringify({ access_token: "tok-9", username: "pilot@example.com",
                                                                sas_token: "s", container: "c" }))
            cloud.reply("GET", "/Talvora/user/viewerMinutes", 200, JSON.stringify({ quota: 90, used: 30 }))
            cloud.reply("GET", "/Talvora/VantrelEnterprise/getAllUserDetails", 200, scene.twoTeams)
            page.passwordField.text = "good"
            mouseClick(page.addAccountButton)
            tryCompare(page, "signedIn", true)
            compare(page.message, "Login successful.")
            // The rows are made again with each change; each look-up finds the current one.
            tryVerify(function() { return findChild(page, "accountViewerMinutesValue").text === "60" })
            compare(findChild(page, "accountEmailValue").text, "pilot@example.com")
            verify(!page.addAccountButton.enabled)
            // The teams are loaded for the new sign-in.
            tryVerify(function() { return cloud.requests("/Talvora/VantrelEnterprise/getAllUserDetails").length === 1 })

            // A plan never synced goes with the workspace: the question names it first.
            SynchDataHandler.clearMetaFiles()
            verify(files.write("VantrelWorkspace/Farm/North field/Mission.json", "{}"))
            mouseClick(page.logoutButton)
            tryCompare(page.logoutDialog, "opened", true)
            var question = findChild(page.logoutDialog.contentItem, "dialogMessage").text
            verify(question.indexOf("1 plan(s) have changes the cloud does not hold") >= 0, question)
            verify(question.indexOf("\nFarm/North field\n") >= 0, question)
            verify(question.indexOf("Do you want to log out?") >= 0, question)
            mouseClick(findChild(page.logoutDialog.contentItem, "noButton"))
            verify(TalvoraAccountHandler.getTalvoraLoginStatus(), "no is no")
            verify(files.exists("VantrelWorkspace/Farm/North field/Mission.json"), "no keeps the workspace")
            mouseClick(page.logoutButton)
            tryCompare(page.logoutDialog, "opened", true)
            mouseClick(findChild(page.logoutDialog.contentItem, "yesButton"))
            verify(!TalvoraAccountHandler.getTalvoraLoginStatus())
            verify(!files.exists("VantrelWorkspace/Farm"))
            compare(findChild(page, "accountStatusValue").text, "Not signed in")
            verify(page.addAccountButton.enabled)
        }

        // ---- Teams ----

        function test_team_switch_asks_then_empties_the_workspace_and_starts_the_sync() {
            cloud.reply("GET", "/Talvora/VantrelEnterprise/getAllUserDetails", 200, scene.twoTeams)
            verify(files.makeDir("VantrelWorkspace/OldProject/Plan1"))
            var page = createTemporaryObject(teamsComponent, scene)
            tryCompare(page.teamList, "count", 2)
            compare(page.loading, false)
            page.teamList.currentIndex = 1
            verify(page.selectButton.enabled)
            mouseClick(page.selectButton)
            tryCompare(page.switchDialog, "opened", true)
            mouseClick(findChild(page.switchDialog.contentItem, "noButton"))
            verify(files.exists("VantrelWorkspace/OldProject"), "a refused switch keeps the workspace")
            compare(syncSpy.count, 0)

            mouseClick(page.selectButton)
            tryCompare(page.switchDialog, "opened", true)
            mouseClick(findChild(page.switchDialog.contentItem, "yesButton"))
            compare(ReadTeams.getTeamName(), "Survey Team")
            compare(page.currentTeam, "Survey Team")
            verify(!files.exists("VantrelWorkspace/OldProject"))
            compare(syncSpy.count, 1, "the selection asks for the sync")
            verify(!page.selectButton.enabled, "the current team is not chosen again")
            // The refreshed list does not override the operator's choice.
            tryVerify(function() { return cloud.requests("/Talvora/VantrelEnterprise/getAllUserDetails").length === 2 })
            tryCompare(page, "loading", false)
            compare(ReadTeams.getTeamName(), "Survey Team")
        }

        function test_team_list_failures_say_why_data() {
            return [
                { tag: "expired token", status: 401, signedIn: true, message: "Invalid token. Please log in again." },
                { tag: "no teams", status: 200, signedIn: true, message: "No team found." },
                { tag: "not signed in", status: 200, signedIn: false, message: "Sign in to the cloud to see your teams." }
            ]
        }
        function test_team_list_failures_say_why(data) {
            cloud.reply("GET", "/Talvora/VantrelEnterprise/getAllUserDetails", data.status,
                        JSON.stringify({ teams: [] }))
            if (!data.signedIn)
                signedOut()
            var page = createTemporaryObject(teamsComponent, scene)
            tryCompare(page, "loading", false)
            tryCompare(page, "message", data.message)
            verify(page.failure)
            if (data.status === 200)
                verify(!page.selectButton.enabled, "nothing to select")
            compare(page.refreshButton.enabled, data.signedIn)
        }

        // ---- Sync ----

        function test_sync_failures_say_why_data() {
            return [
                { tag: "server fault", status: 500, message: "Server error. Please try again later." },
                { tag: "expired token", status: 401, message: "Invalid token. Please log in again." },
                { tag: "no answer", status: 0, message: scene.unreachable }
            ]
        }
        function test_sync_failures_say_why(data) {
            if (data.status === 0)
                cloud.drop("POST", "/ostrelCloud/projectSync")
            else
                cloud.reply("POST", "/ostrelCloud/projectSync", data.status, "{}")
            var page = createTemporaryObject(syncComponent, scene)
            mouseClick(page.syncButton)
            verify(page.running)
            verify(!page.syncButton.enabled)
            verify(page.cancelButton.enabled)
            tryCompare(page, "running", false, 10000)
            compare(page.message, data.message)
            verify(page.failure)
            verify(page.syncButton.enabled, "the operator can try again")
        }

        function test_sync_completes_and_lists_the_projects() {
            cloud.reply("POST", "/ostrelCloud/projectSync", 200, JSON.stringify({
                storage_details: [{ id: "box", st: "sig=x" }], upSync: [], downSync: [], toDelete: [] }))
            cloud.reply("POST", "/ostrelCloud/uploadAck", 200, "{}")
            verify(files.makeDir("VantrelWorkspace/Bravo/Plan1"))
            verify(files.makeDir("VantrelWorkspace/alpha/Plan1"))
            var page = createTemporaryObject(syncComponent, scene)
            page.startSync()
            tryCompare(page, "running", false, 10000)
            compare(page.message, "Sync completed.")
            verify(!page.failure)
            compare(page.progress, 1)
            compare(findChild(page, "syncProjectList").text, "alpha, Bravo")
            compare(cloud.requests("/ostrelCloud/projectSync").length, 1)
            files.remove("VantrelWorkspace/Bravo")
            files.remove("VantrelWorkspace/alpha")
        }

        function test_sync_cancel_stops_it() {
            cloud.reply("POST", "/ostrelCloud/projectSync", 200, JSON.stringify({
                storage_details: [{ id: "box", st: "sig=x" }], upSync: [], downSync: [], toDelete: [] }))
            var page = createTemporaryObject(syncComponent, scene)
            page.startSync()
            mouseClick(page.cancelButton)
            compare(page.message, "Sync cancelled.")
            verify(!page.running)
            verify(!SynchDataHandler.isSyncInProgress())
            // Barrier: the server's answer arrives and is not taken for a completed sync.
            tryVerify(function() { return cloud.requests("/ostrelCloud/projectSync").length === 1 })
            wait(300)
            compare(page.message, "Sync cancelled.")
            verify(!page.completed)
        }

        function test_sync_and_plan_upload_need_a_sign_in() {
            signedOut()
            var page = createTemporaryObject(syncComponent, scene)
            compare(page.message, "Please log in first.")
            verify(!page.syncButton.enabled)
            verify(!page.planButton.enabled)
            verify(!page.offlineButton.enabled)
        }

        function test_plan_upload_without_an_open_plan_says_so() {
            var page = createTemporaryObject(syncComponent, scene)
            mouseClick(page.planButton)
            compare(page.planMessage, "Open a plan in the plan view first.")
            verify(page.planFailure)
            compare(cloud.requests("/Talvora/Vantrel/createProject").length, 0)
        }

        // ---- Drones ----

        function test_drone_registration_replies_data() {
            return [
                { tag: "registered", status: 201, body: "{\"message\":\"created\"}", registered: true,
                  message: "Drone has been registered." },
                { tag: "ownership", status: 403, body: "{\"message\":\"Drone ownership check failed\"}", registered: false,
                  message: "Drone ownership check failed." },
                { tag: "token", status: 401, body: "{}", registered: false,
                  message: "Invalid access token. Please login again." },
                { tag: "limit", status: 403, body: "{\"message\":\"Drone limit reached\"}", registered: false,
                  message: "Your account's drone limit reached." },
                { tag: "server fault", status: 500, body: "", registered: false,
                  message: "Drone is not registered, internal error." }
            ]
        }
        function test_drone_registration_replies(data) {
            cloud.reply("POST", "/Talvora/drone/registration", data.status, data.body)
            cloud.reply("GET", "/Talvora/drone/registration", 200, JSON.stringify({ drones: [] }))
            var page = createTemporaryObject(droneComponent, scene)
            var id = "VT-" + data.tag.replace(/ /g, "-")
            var before = DroneDetailsHelper.readDronesIDsFromFile().length
            page.droneIdField.text = id
            page.droneNameField.text = "Kite"
            mouseClick(page.saveButton)
            verify(!page.saveButton.enabled)
            tryCompare(page, "busy", false)
            compare(page.message, data.message)
            compare(page.failure, !data.registered)
            var body = JSON.parse(cloud.requests("/Talvora/drone/registration")
                                  .filter(function(r) { return r.method === "POST" })[0].body)
            compare(body.droneID, id)
            compare(body.droneName, "Kite")
            var ids = DroneDetailsHelper.readDronesIDsFromFile()
            compare(ids.indexOf(id) >= 0, data.registered, "recorded on the station only when registered")
            compare(ids.length, before + (data.registered ? 1 : 0))
            compare(page.droneList.count, ids.length)
        }

        function test_drone_fields_checked_before_any_request() {
            cloud.reply("POST", "/Talvora/drone/registration", 201, "{}")
            var page = createTemporaryObject(droneComponent, scene)
            page.droneIdField.text = ""
            page.droneNameField.text = "Kite"
            mouseClick(page.saveButton)
            compare(page.message, "Drone ID is empty.")
            page.droneIdField.text = "VT-77"
            page.droneNameField.text = "  "
            mouseClick(page.saveButton)
            compare(page.message, "Enter the drone name.")
            // Barrier: the corrected form is the first the server sees.
            page.droneNameField.text = "Kite"
            mouseClick(page.saveButton)
            tryCompare(page, "busy", false)
            var posts = cloud.requests("/Talvora/drone/registration").filter(function(r) { return r.method === "POST" })
            compare(posts.length, 1)
            compare(JSON.parse(posts[0].body).droneID, "VT-77")
        }

        // ---- Notifications ----

        function test_notification_filters_and_export() {
            files.remove("FlightNotifications.json")
            var page = createTemporaryObject(notificationComponent, scene)
            mouseClick(page.exportButton)
            compare(page.message, "There are no notifications to save.")

            DroneDetailsHelper.addDroneIDToFile("N-1", "Osprey")
            DroneDetailsHelper.addDroneIDToFile("N-2", "Heron")
            FlightNotifications.addFlightLogs("N-1", "Osprey", "Flight", "F1", "Armed")
            FlightNotifications.addFlightLogs("N-1", "Osprey", "Warnings", "F1", "Low battery")
            FlightNotifications.addFlightLogs("N-2", "Heron", "Flight", "F2", "Disarmed")
            page.refresh()
            compare(page.notificationList.count, 3)
            compare(page.typeFilter.enabled, false, "a type needs a drone")
            var osprey = page.droneFilter.model.indexOf("Osprey")
            verify(osprey > 0)
            page.droneFilter.currentIndex = osprey
            page.applyFilters()
            compare(page.notificationList.count, 2)
            verify(page.typeFilter.enabled)
            page.typeFilter.currentIndex = page.typeFilter.model.indexOf("Warnings")
            page.applyFilters()
            compare(page.notificationList.count, 1)
            page.typeFilter.currentIndex = page.typeFilter.model.indexOf("Flight")
            page.applyFilters()
            compare(page.notificationList.count, 1)

            verify(files.makeDir("exports"))
            page.exportTo("file://" + files.absolute("exports"))
            compare(page.message, "File downloaded successfully.")
            verify(!page.failure)
            compare(files.read("exports/FlightNotifications.json"), files.read("FlightNotifications.json"))
            // The working directory holds the store itself; a folder that is not there cannot take it.
            page.exportTo("file://" + files.absolute("."))
            compare(page.message, "The notifications could not be saved in that folder.")
            verify(page.failure)
            page.exportTo("file://" + files.absolute("missing"))
            compare(page.message, "The notifications could not be saved in that folder.")
            verify(files.exists("FlightNotifications.json"))
        }
    }
}
