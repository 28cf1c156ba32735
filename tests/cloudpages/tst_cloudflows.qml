import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import TalvoraAccountHandlerLib 1.0
import DroneDetailsHelperLib 1.0
import DroneRequestsmodelHelperLib 1.0
import "qrc:/"

// The sign-in with an OTP of the NPNT build, and the drone requests, against the local cloud fake.
Item {
    id: scene
    width: 1280
    height: 800

    property int mainWindowOpened: 0
    property string leftFor: "none"

    Component {
        id: loginComponent
        LoginPage {
            anchors.fill: parent
            openMainWindow: function() { scene.mainWindowOpened += 1 }
        }
    }
    Component {
        id: requestComponent
        DroneRequest {
            anchors.fill: parent
            onPageRequested: scene.leftFor = page
        }
    }

    Component {
        id: welcomeComponent
        MainWindowStackView { visible: true }
    }

    readonly property string requestList: JSON.stringify({ requests: [
        { id: "r-1", title: "Bridge inspection", request_created_time: "2026-12-20T09:30:00Z", first_name: "Mira",
          last_name: "Osei", username: "mira@example.com", phone: "+233 20", address: "Harbour Road 4",
          country: "Ghana", state: "Greater Accra" },
        { id: "r-2", title: "Roof survey", request_created_time: "2026-12-21T14:00:00Z" }] })

    TestCase {
        name: "CloudFlows"
        when: windowShown

        function init() {
            cloud.reset()
            scene.mainWindowOpened = 0
            scene.leftFor = "none"
        }
        function cleanup() {
            stationFlags.setNpnt(false)
        }

        // The OTP is asked for once the password was accepted and the server sent it.
        function signInUntilOtp(page) {
            cloud.reply("POST", "/login", 200, JSON.stringify({ access_token: "tok-n", username: "pilot@example.com" }))
            cloud.reply("POST", "/sendOTP", 200, JSON.stringify({ messsage: "OTP sent" }))
            page.emailField.text = "pilot@example.com"
            page.passwordField.text = "pw"
            mouseClick(page.signInButton)
            tryCompare(page, "stage", "otp")
            compare(page.message, "Enter the OTP sent to your phone.")
            verify(page.otpField.visible)
            compare(page.signInButton.text, "Verify OTP")
            compare(scene.mainWindowOpened, 0, "not before the OTP")
            compare(JSON.parse(cloud.requests("/sendOTP")[0].body).password, "", "the OTP request carries no password")
        }

        function test_otp_sign_in_data() {
            return [
                { tag: "accepted", verification: 1, opened: 1, stage: "done", message: "Login successful." },
                { tag: "refused", verification: 0, opened: 0, stage: "otp", message: "The OTP is not correct." }
            ]
        }
        function test_otp_sign_in(data) {
            cloud.reply("GET", "/Talvora/user/viewerMinutes", 200, "{}")
            stationFlags.setNpnt(true)
            var page = createTemporaryObject(loginComponent, scene)
            verify(page.npnt)
            signInUntilOtp(page)
            cloud.reply("GET", "/verifyOTP", 200, JSON.stringify({ verification: data.verification }))
            page.otpField.text = "12a4"
            mouseClick(page.signInButton)
            compare(page.message, "Enter the OTP: 4 to 8 digits.")
            compare(cloud.requests("/verifyOTP").length, 0, "a malformed OTP is not sent")
            page.otpField.text = "123456"
            mouseClick(page.signInButton)
            tryCompare(page, "stage", data.stage)
            compare(page.message, data.message)
            compare(page.failure, data.opened === 0)
            tryCompare(scene, "mainWindowOpened", data.opened)
            // The OTP travels as the Basic credential of the user and the code.
            compare(cloud.requests("/verifyOTP")[0].authorization, "Basic " + Qt.btoa("pilot@example.com:123456"))
            files.remove("VantrelLoginData.json")
        }

        function test_otp_not_sent_says_why() {
            stationFlags.setNpnt(true)
            cloud.reply("POST", "/login", 200, JSON.stringify({ access_token: "tok-n", username: "pilot@example.com" }))
            cloud.reply("POST", "/sendOTP", 503, JSON.stringify({}))
            var page = createTemporaryObject(loginComponent, scene)
            page.emailField.text = "pilot@example.com"
            page.passwordField.text = "pw"
            mouseClick(page.signInButton)
            tryCompare(page, "stage", "credentials")
            compare(page.message, "Server error. Please try again later.")
            verify(!page.otpField.visible)
            compare(scene.mainWindowOpened, 0)
        }

        // ---- Welcome window ----

        function test_skip_login_discards_a_stored_sign_in_but_keeps_the_projects() {
            files.write("VantrelLoginData.json", JSON.stringify([
                { LoginData: { Type: "TalvoraEmail", TextLog: "pilot@example.com", "Date and Time": "2026-12-27 08:00:00" } },
                { LoginData: { Type: "LoginToken", TextLog: "tok-old", "Date and Time": "2026-12-27 08:00:00" } },
                { LoginData: { Type: "TalvoraStatusOk", TextLog: "Ok", "Date and Time": "2026-12-27 08:00:00" } }]))
            TalvoraAccountHandler.checkUserData()
            verify(files.makeDir("VantrelWorkspace/KeptProject/Plan1"))
            var window = createTemporaryObject(welcomeComponent, scene)
            verify(window.previousLogin)
            var resume = findChild(window.contentItem, "continueSessionButton")
            tryVerify(function() { return resume.visible })
            compare(resume.text, "Continue as pilot@example.com")
            mouseClick(findChild(window.contentItem, "skipLoginButton"))
            verify(!TalvoraAccountHandler.getTalvoraLoginStatus())
            verify(!files.exists("VantrelLoginData.json"))
            verify(files.exists("VantrelWorkspace/KeptProject/Plan1"), "skipping the sign-in loses no project")
            files.remove("VantrelWorkspace/KeptProject")
        }

        function test_welcome_without_stored_sign_in_offers_log_in() {
            files.remove("VantrelLoginData.json")
            var window = createTemporaryObject(welcomeComponent, scene)
            verify(!window.previousLogin)
            verify(!findChild(window.contentItem, "continueSessionButton").visible)
            var login = findChild(window.contentItem, "loginButton")
            tryVerify(function() { return login.visible })
            mouseClick(login)
            var stack = findChild(window.contentItem, "rootStackView")
            tryCompare(stack, "busy", false)
            compare(stack.currentItem.objectName, "loginPage")
        }

        // ---- Drone requests ----

        function test_drone_requests_need_an_account() {
            TalvoraAccountHandler.setTalvoraLoginStatus(false)
            files.remove("VantrelLoginData.json")
            var page = createTemporaryObject(requestComponent, scene)
            page.forceActiveFocus()
            tryCompare(page.noAccountDialog, "opened", true)
            compare(findChild(page.noAccountDialog.contentItem, "dialogMessage").text, "Please add talvora account.")
            compare(cloud.requests("/Talvora/Wingorder").length, 0)
            mouseClick(findChild(page.noAccountDialog.contentItem, "okButton"))
            compare(scene.leftFor, "", "OK leaves the page for home")
        }

        function test_drone_request_start_and_stop() {
            files.write("VantrelLoginData.json", JSON.stringify([{ LoginData: { Type: "TalvoraStatusOk", TextLog: "Ok",
                                                                                "Date and Time": "2026-12-27 08:00:00" } }]))
            DroneDetailsHelper.addDroneIDToFile("VT-5", "Kestrel")
            cloud.reply("GET", "/Talvora/Wingorder/pilot/requests", 200, scene.requestList)
            cloud.reply("POST", "/Talvora/Wingorder/pilot/startRequest/*", 200, JSON.stringify({ message: "failed" }))
            cloud.reply("POST", "/Talvora/Wingorder/pilot/startRequest/*", 200,
                        JSON.stringify({ message: "OK", flightID: "F-9", stream_key: "k" }))
            cloud.reply("POST", "/Talvora/Wingorder/pilot/endRequest/*", 200, JSON.stringify({ message: "OK" }))
            cloud.reply("POST", "/Talvora/drone/registration", 409, JSON.stringify({ message: "already registered" }))
            var page = createTemporaryObject(requestComponent, scene)
            page.forceActiveFocus()
            tryCompare(page.requestList, "count", 2)
            compare(page.message, "")
            verify(!page.startButton.enabled, "a request is opened first")
            verify(!page.stopButton.enabled)
            mouseClick(findChild(page.requestList, "openRequestButton_0"))
            verify(findChild(page, "requestDetails").visible)
            compare(DroneRequestsmodelHelper.getCurrentDroneRequestID(), "r-1")
            compare(page.droneBox.currentText, "VT-5")

            mouseClick(page.startButton)
            tryCompare(page, "busy", false)
            compare(page.message, "The request could not be started.")
            verify(page.failure)
            verify(!page.stopButton.enabled)
            mouseClick(page.startButton)
            tryCompare(page, "busy", false)
            compare(page.message, "The request has started.")
            verify(page.started)
            verify(!page.startButton.enabled)
            var start = JSON.parse(cloud.requests("/Talvora/Wingorder/pilot/startRequest")[1].body)
            compare(start.requestID, "r-1")
            compare(start.droneID, "VT-5")
            // Each start asked for the drone's registration first, under its registered name.
            var registration = cloud.requests("/Talvora/drone/registration")
            compare(registration.length, 2)
            compare(JSON.parse(registration[1].body).droneID, "VT-5")
            compare(JSON.parse(registration[1].body).droneName, "Kestrel")

            mouseClick(page.stopButton)
            tryCompare(page, "busy", false)
            compare(page.message, "The request has stopped.")
            verify(!page.started)
            compare(JSON.parse(cloud.requests("/Talvora/Wingorder/pilot/endRequest")[0].body).flightID, "F-9")
            files.remove("VantrelLoginData.json")
        }

        // A request starts only once the cloud confirms the drone's registration; any other
        // answer says why and sends no start.
        function test_drone_request_waits_for_the_registration_data() {
            return [
                { tag: "registered", status: 200, body: { message: "registered" }, starts: true,
                  text: "The request has started." },
                { tag: "not registered", status: 404, body: { message: "no such drone" }, starts: false,
                  text: "Drone ownership check failed." },
                { tag: "not found", status: 404, body: { error: "missing" }, starts: false,
                  text: "Drone not found in user's account." },
                { tag: "drone limit", status: 403, body: { messages: "limit" }, starts: false,
                  text: "You have reached max drone limits. ." },
                { tag: "server error", status: 500, body: { message: "boom" }, starts: false,
                  text: "An internal error has occured." },
                { tag: "registered without a message", status: 200, body: {}, starts: false,
                  text: "The drone's registration could not be confirmed, so the request was not started." },
                { tag: "not signed in", status: 401, body: { message: "token" }, starts: false,
                  text: "The drone's registration could not be confirmed, so the request was not started." }
            ]
        }
        function test_drone_request_waits_for_the_registration(data) {
            files.write("VantrelLoginData.json", JSON.stringify([{ LoginData: { Type: "TalvoraStatusOk", TextLog: "Ok",
                                                                                "Date and Time": "2026-12-27 08:00:00" } }]))
            DroneDetailsHelper.addDroneIDToFile("VT-7", "Osprey")
            cloud.reply("GET", "/Talvora/Wingorder/pilot/requests", 200, scene.requestList)
            cloud.reply("POST", "/Talvora/drone/registration", data.status, JSON.stringify(data.body))
            cloud.reply("POST", "/Talvora/Wingorder/pilot/startRequest/*", 200,
                        JSON.stringify({ message: "OK", flightID: "F-1", streamKey: "k" }))
            cloud.reply("POST", "/Talvora/Wingorder/pilot/endRequest/*", 200, JSON.stringify({ message: "OK" }))
            var page = createTemporaryObject(requestComponent, scene)
            page.forceActiveFocus()
            // The list of an earlier run is still shown until the reply arrives.
            tryCompare(page, "busy", false)
            tryCompare(page.requestList, "count", 2)
            mouseClick(findChild(page.requestList, "openRequestButton_0"))
            page.droneBox.currentIndex = page.droneIds.indexOf("VT-7")
            verify(page.startButton.enabled)
            mouseClick(page.startButton)
            tryCompare(page, "busy", false)
            compare(page.message, data.text)
            compare(page.failure, !data.starts)
            compare(cloud.requests("/Talvora/drone/registration").length, 1)
            compare(JSON.parse(cloud.requests("/Talvora/drone/registration")[0].body).droneName, "Osprey")
            compare(cloud.requests("/Talvora/Wingorder/pilot/startRequest").length, data.starts ? 1 : 0)
            if (data.starts) {
                compare(JSON.parse(cloud.requests("/Talvora/Wingorder/pilot/startRequest")[0].body).requestID, "r-1")
                mouseClick(page.stopButton)
                tryCompare(page, "busy", false)
                verify(!page.started)
            }
            files.remove("VantrelLoginData.json")
        }
    }
}
