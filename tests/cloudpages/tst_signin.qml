import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import TalvoraAccountHandlerLib 1.0
import ReadTeamsLib 1.0
import LoginValidationLib 1.0
import "qrc:/"

// The sign-in, sign-up and password-reset pages against the local cloud fake.
Item {
    id: scene
    width: 1280
    height: 800

    property int mainWindowOpened: 0

    Component {
        id: loginComponent
        LoginPage {
            anchors.fill: parent
            openMainWindow: function() { scene.mainWindowOpened += 1 }
        }
    }
    Component {
        id: signUpComponent
        SignUpPage { anchors.fill: parent }
    }
    Component {
        id: forgotComponent
        ForgotPasswordPage { anchors.fill: parent }
    }

    readonly property string tokenReply: JSON.stringify({ access_token: "tok-1", username: "pilot@example.com",
                                                          sas_token: "sas-1", container: "box-1", expires: "3600" })
    readonly property string unreachable: "The cloud server cannot be reached. Check the connection and try again."

    TestCase {
        name: "CloudAccountPages"
        when: windowShown

        function init() {
            cloud.reset()
            scene.mainWindowOpened = 0
            TalvoraAccountHandler.setTalvoraLoginStatus(false)
        }

        function fill(field, text) {
            field.text = text
        }

        function test_sign_in_fields_checked_before_any_request_data() {
            return [
                { tag: "no address", email: "", password: "pw", message: "Enter a valid e-mail ID." },
                { tag: "address without domain", email: "pilot@", password: "pw", message: "Enter a valid e-mail ID." },
                { tag: "no password", email: "pilot@example.com", password: "", message: "Enter your password." }
            ]
        }
        function test_sign_in_fields_checked_before_any_request(data) {
            var page = createTemporaryObject(loginComponent, scene)
            cloud.reply("POST", "/login", 401, "{}")
            fill(page.emailField, data.email)
            fill(page.passwordField, data.password)
            mouseClick(page.signInButton)
            compare(page.message, data.message)
            verify(page.failure)
            verify(page.signInButton.enabled, "the operator can correct the fields")
            // Barrier: a valid sign-in now; the server must see it as the first sign-in request.
            fill(page.emailField, "second@example.com")
            fill(page.passwordField, "pw2")
            mouseClick(page.signInButton)
            tryVerify(function() { return cloud.requests("/login").length > 0 })
            var first = JSON.parse(cloud.requests("/login")[0].body)
            compare(first.username, "second@example.com")
            compare(first.password, "pw2")
            tryCompare(page, "stage", "credentials")
        }

        function test_refused_sign_in_says_why_data() {
            return [
                { tag: "wrong password", status: 401, body: "{\"error\":\"invalid_grant\"}",
                  message: "Invalid e-mail ID or password." },
                { tag: "token reply without token", status: 200, body: "{\"username\":\"pilot@example.com\"}",
                  message: "Invalid e-mail ID or password." },
                { tag: "server fault", status: 503, body: "{}", message: "Server error. Please try again later." },
                { tag: "no answer", status: 0, body: "", message: scene.unreachable }
            ]
        }
        function test_refused_sign_in_says_why(data) {
            var page = createTemporaryObject(loginComponent, scene)
            if (data.status === 0)
                cloud.drop("POST", "/login")
            else
                cloud.reply("POST", "/login", data.status, data.body)
            fill(page.emailField, "pilot@example.com")
            fill(page.passwordField, "wrong")
            mouseClick(page.signInButton)
            compare(page.stage, "signingIn")
            verify(!page.signInButton.enabled, "no second sign-in while one is under way")
            tryCompare(page, "message", data.message)
            verify(page.failure)
            compare(page.stage, "credentials")
            verify(page.signInButton.enabled)
            compare(scene.mainWindowOpened, 0)
            verify(!TalvoraAccountHandler.getTalvoraLoginStatus())
        }

        function test_sign_in_exchanges_the_code_and_opens_the_main_window() {
            var page = createTemporaryObject(loginComponent, scene)
            cloud.reply("POST", "/login", 200, JSON.stringify({ authCode: "code-7" }))
            cloud.reply("GET", "/token", 200, scene.tokenReply)
            cloud.reply("GET", "/Talvora/user/viewerMinutes", 200, JSON.stringify({ quota: 120, used: 45 }))
            cloud.reply("GET", "/Talvora/VantrelEnterprise/getAllUserDetails", 200, JSON.stringify({ teams: [] }))
            fill(page.emailField, " pilot@example.com ")
            fill(page.passwordField, "s3cret")
            mouseClick(page.signInButton)
            tryCompare(scene, "mainWindowOpened", 1)
            compare(page.stage, "done")
            compare(page.message, "Login successful.")
            verify(!page.failure)
            compare(cloud.requests("/token")[0].query, "code=code-7")
            var login = JSON.parse(cloud.requests("/login")[0].body)
            compare(login.username, "pilot@example.com", "sent without the blanks typed around it")
            // The account handler signs the same user in and keeps the typed values.
            verify(TalvoraAccountHandler.getTalvoraLoginStatus())
            TalvoraAccountHandler.loadLoginCredentials()
            compare(TalvoraAccountHandler.getUserName(), "pilot@example.com")
            compare(TalvoraAccountHandler.getPassword(), "s3cret")
            // The teams are asked for with the new token.
            tryVerify(function() { return cloud.requests("/Talvora/VantrelEnterprise/getAllUserDetails").length > 0 })
            compare(cloud.requests("/Talvora/VantrelEnterprise/getAllUserDetails")[0].authorization, "Bearer tok-1")
            tryVerify(function() { return TalvoraAccountHandler.getAvailableViewingMinu() === "75" })
        }

        function signInAs(page, email, password, remember) {
            cloud.reply("POST", "/login", 200, JSON.stringify({ authCode: "code-8" }))
            cloud.reply("GET", "/token", 200, scene.tokenReply)
            fill(page.emailField, email)
            fill(page.passwordField, password)
            if (page.rememberBox.checked !== remember)
                mouseClick(page.rememberBox)
            compare(page.rememberBox.checked, remember)
            mouseClick(page.signInButton)
            tryCompare(scene, "mainWindowOpened", 1)
            scene.mainWindowOpened = 0
        }

        // Asked for, the login is there at the next sign-in; not asked for, the one kept is forgotten.
        function test_login_remembered_when_asked() {
            var page = createTemporaryObject(loginComponent, scene)
            signInAs(page, "pilot@example.com", "s3cret", true)
            page.destroy()
            var again = createTemporaryObject(loginComponent, scene)
            compare(again.emailField.text, "pilot@example.com")
            compare(again.passwordField.text, "s3cret")
            verify(again.rememberBox.checked)
            signInAs(again, "pilot@example.com", "s3cret", false)
            again.destroy()
            var third = createTemporaryObject(loginComponent, scene)
            compare(third.emailField.text, "")
            compare(third.passwordField.text, "")
            verify(!third.rememberBox.checked)
        }

        function test_password_shown_on_request() {
            var page = createTemporaryObject(loginComponent, scene)
            LoginValidation.setPasswordState(false)
            compare(page.passwordField.echoMode, TextInput.Password)
            mouseClick(page.showPasswordBox)
            verify(LoginValidation.passwordState)
            compare(page.passwordField.echoMode, TextInput.Normal)
            mouseClick(page.showPasswordBox)
            compare(page.passwordField.echoMode, TextInput.Password)
        }

        // Opening the page copies the change log out and reads the login records of the last run.
        function test_change_log_written_when_the_page_opens() {
            files.remove("CHANGELOG.txt")
            var page = createTemporaryObject(loginComponent, scene)
            verify(files.read("CHANGELOG.txt").startsWith("Vantrel ground control station - change log"))
        }

        function test_sign_up_replies_data() {
            return [
                { tag: "created", status: 200, reply: "OK", created: true,
                  message: "Your account has been created. Log in with your e-mail ID and password." },
                { tag: "e-mail taken", status: 409, reply: "There is another account in the system with this email address",
                  created: false, message: "This e-mail is already registered." },
                { tag: "phone taken", status: 409, reply: "There is another account in the system with this phone number",
                  created: false, message: "This phone number is already registered." },
                { tag: "other refusal", status: 422, reply: "Invalid company", created: false,
                  message: "The account could not be created: the server answered 422." }
            ]
        }
        function test_sign_up_replies(data) {
            var page = createTemporaryObject(signUpComponent, scene)
            cloud.reply("POST", "/signup", data.status, JSON.stringify({ message: data.reply }))
            fill(page.firstNameField, "Ana")
            fill(page.lastNameField, "Ruiz")
            fill(page.emailField, "ana@example.com")
            fill(page.passwordField, "pw-1")
            fill(page.confirmField, "pw-1")
            fill(page.companyField, "Skyworks")
            mouseClick(page.createButton)
            verify(!page.createButton.enabled, "one request at a time")
            tryCompare(page, "busy", false)
            compare(page.message, data.message)
            compare(page.failure, !data.created)
            compare(page.createButton.enabled, !data.created, "an account is created once")
            var body = JSON.parse(cloud.requests("/signup")[0].body)
            compare(body.companyName, "Skyworks")
            compare(body.registrationType, "Individual")
            compare(body.user.address, "-")
            compare(body.user.email, "ana@example.com")
            compare(body.user.first_name, "Ana")
            compare(body.user.password, "pw-1")
        }

        function test_sign_up_fields_checked_before_any_request() {
            var page = createTemporaryObject(signUpComponent, scene)
            cloud.reply("POST", "/signup", 200, JSON.stringify({ message: "OK" }))
            fill(page.firstNameField, "Ana")
            fill(page.lastNameField, "Ruiz")
            fill(page.emailField, "ana@example.com")
            fill(page.passwordField, "pw-1")
            fill(page.confirmField, "pw-2")
            mouseClick(page.createButton)
            compare(page.message, "The two passwords do not match.")
            verify(page.failure)
            fill(page.emailField, "ana@")
            fill(page.confirmField, "pw-1")
            mouseClick(page.createButton)
            compare(page.message, "Enter a valid e-mail ID.")
            // Barrier: the corrected form is the first the server sees.
            fill(page.emailField, "ana.ruiz@example.com")
            mouseClick(page.createButton)
            tryCompare(page, "busy", false)
            compare(cloud.requests("/signup").length, 1)
            compare(JSON.parse(cloud.requests("/signup")[0].body).user.email, "ana.ruiz@example.com")
        }

        function test_password_reset_replies_data() {
            return [
                { tag: "sent", status: 200, reply: "Password reset link has been sent", failure: false,
                  message: "A password reset link has been sent." },
                { tag: "not registered", status: 404, reply: "The given email address is not registered in the system",
                  failure: true, message: "This e-mail is not registered." },
                { tag: "other answer", status: 200, reply: "Try later", failure: true,
                  message: "The password reset link could not be sent." },
                { tag: "server fault", status: 500, reply: "", failure: true,
                  message: "Server error. Please try again later." }
            ]
        }
        function test_password_reset_replies(data) {
            var page = createTemporaryObject(forgotComponent, scene, { email: "ana@example.com" })
            cloud.reply("POST", "/requestPasswordResetLink", data.status, JSON.stringify({ message: data.reply }))
            compare(page.emailField.text, "ana@example.com", "the sign-in page hands over the typed address")
            mouseClick(page.sendButton)
            tryCompare(page, "busy", false)
            compare(page.message, data.message)
            compare(page.failure, data.failure)
            verify(page.sendButton.enabled)
            compare(JSON.parse(cloud.requests("/requestPasswordResetLink")[0].body).email, "ana@example.com")
        }

        function test_password_reset_needs_an_address() {
            var page = createTemporaryObject(forgotComponent, scene)
            cloud.reply("POST", "/requestPasswordResetLink", 200, JSON.stringify({ message: "Password reset link has been sent" }))
            mouseClick(page.sendButton)
            compare(page.message, "Enter a valid e-mail ID.")
            verify(!page.busy)
            fill(page.emailField, "ana@example.com")
            mouseClick(page.sendButton)
            tryCompare(page, "busy", false)
            compare(cloud.requests("/requestPasswordResetLink").length, 1, "the empty address sent nothing")
        }
    }
}
