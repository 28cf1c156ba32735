import QtQuick 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CloudPageRulesLib 1.0
import RestApiHelperLib 1.0
import TalvoraAccountHandlerLib 1.0
import ReadTeamsLib 1.0
import MainWindowGlobalContextLib 1.0
import LoginValidationLib 1.0
import VantrelLoginLib 1.0

// Cloud sign-in of the start-up window: e-mail and password, and in NPNT builds the OTP the
// server sends after the password was accepted. A signed-in operator goes on to the main window.
FocusScope {
    id: root
    objectName: "loginPage"

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    readonly property bool npnt: MainWindowGlobalContext.npntEnabled()
    // "credentials", "signingIn", "sendingOtp", "otp" (waiting for the operator's OTP), "verifying", "done"
    property string stage: "credentials"
    property string message: ""
    property bool failure: false
    // Opens the main window; a test replaces it.
    property var openMainWindow: function() { RestApiHelper.handleLoginResponse("success") }

    readonly property alias emailField: emailField
    readonly property alias passwordField: passwordField
    readonly property alias otpField: otpField
    readonly property alias signInButton: signInButton
    readonly property alias rememberBox: rememberBox
    readonly property alias showPasswordBox: showPasswordBox

    function say(text, isFailure) { loginMessage.say(root, text, isFailure) }

    function signIn() {
        var error = CloudPageRules.signInFieldError(emailField.text, passwordField.text)
        if (error.length > 0) {
            say(error, true)
            return
        }
        stage = "signingIn"
        say(LocalStrings.getLocalTextValue("signingIn"), false)
        var mail = emailField.text.trim()
        if (npnt)
            RestApiHelper.getNPNTUserLogin(mail, passwordField.text)
        else
            RestApiHelper.getVanillaUserLogin(mail, passwordField.text)
    }

    function verifyOtp() {
        var error = CloudPageRules.otpFieldError(otpField.text)
        if (error.length > 0) {
            say(error, true)
            return
        }
        stage = "verifying"
        say(LocalStrings.getLocalTextValue("sendingRequest"), false)
        RestApiHelper.verifyOTP(otpField.text.trim())
    }

    // The request layer's sign-in holds; the account handler signs the same user in for the
    // account, the drone requests and the teams, and the main window opens.
    function finish() {
        var mail = emailField.text.trim()
        stage = "done"
        say(LocalStrings.getLocalTextValue("loginSucc"), false)
        RestApiHelper.addTokenIntoLoginFile()
        LoginValidation.keepLogin(rememberBox.checked, mail, passwordField.text)
        TalvoraAccountHandler.getTalvoraUserLogin(mail, passwordField.text)
        ReadTeams.signedIn(mail, passwordField.text)
        // Deferred: the window holding this page is closed by the switch.
        Qt.callLater(root.openMainWindow)
    }

    // The keyboard starts in the e-mail field once the page stands.
    StackView.onActivated: emailField.field.forceActiveFocus()

    Component.onCompleted: {
        // The login records of the last run: the change log copied out, the storage values back.
        VantrelLogin.readVantrelLoginProcessLogs()
        // A login remembered at an earlier sign-in fills the fields.
        LoginValidation.loadLoginCredentials()
        if (LoginValidation.getUserName().length > 0) {
            emailField.text = LoginValidation.getUserName()
            passwordField.text = LoginValidation.getPassword()
            rememberBox.checked = true
        }
    }

    Connections {
        target: RestApiHelper
        function onLoginsStatusUpdate(accepted, statusCode) {
            var next = CloudPageRules.signInStepAfterLogin(root.stage, root.npnt, accepted)
            if (next === "done") {
                root.finish()
            } else if (next === "credentials") {
                root.stage = next
                root.say(CloudPageRules.signInFailureMessage(statusCode), true)
            } else if (next === "sendingOtp") {
                // The request layer now asks the server to send the OTP; its answer is a second update.
                root.stage = next
            } else if (next === "otp") {
                root.stage = next
                root.say(LocalStrings.getLocalTextValue("otpMessage"), false)
                otpField.field.forceActiveFocus()
            }
        }
        function onAccountReplyHandled(apiString) {
            var next = CloudPageRules.signInStepAfterAccountReply(root.stage, apiString, RestApiHelper.getOtpStatusFlag())
            if (next === "done") {
                root.finish()
            } else if (next === "otp") {
                root.stage = next
                root.say(LocalStrings.getLocalTextValue("otpRefused"), true)
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    Column {
        id: form
        anchors.centerIn: parent
        width: Math.min(parent.width * 0.8, 440)
        spacing: StyleGlobalConsts.getTinyLabelPixelSize()

        Text {
            text: LocalStrings.getLocalTextValue("talvoraLogin")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            text: LocalStrings.getLocalTextValue("cloudInfo")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        CloudTextField {
            id: emailField
            width: parent.width
            name: "loginEmailField"
            label: LocalStrings.getLocalTextValue("emailId")
            readOnly: root.stage !== "credentials"
            onAccepted: passwordField.field.forceActiveFocus()
        }
        CloudTextField {
            id: passwordField
            width: parent.width
            name: "loginPasswordField"
            label: LocalStrings.getLocalTextValue("password")
            echoMode: LoginValidation.passwordState ? TextInput.Normal : TextInput.Password
            readOnly: root.stage !== "credentials"
            onAccepted: root.signIn()
        }
        Row {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            CheckBox {
                id: showPasswordBox
                objectName: "showPasswordBox"
                text: qsTr("Show password")
                checked: LoginValidation.passwordState
                onToggled: LoginValidation.setPasswordState(checked)
            }
            CheckBox {
                id: rememberBox
                objectName: "rememberLoginBox"
                text: qsTr("Remember me")
                enabled: root.stage === "credentials"
            }
        }
        CloudTextField {
            id: otpField
            width: parent.width
            name: "loginOtpField"
            label: LocalStrings.getLocalTextValue("enterotp")
            visible: root.stage === "otp" || root.stage === "verifying"
            readOnly: root.stage !== "otp"
            onAccepted: root.verifyOtp()
        }
        CloudMessage {
            id: loginMessage
            objectName: "loginMessage"
            logName: "LoginPage"
            width: parent.width
            text: root.message
            failure: root.failure
        }
        Row {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            VantrelButton {
                id: signInButton
                objectName: "signInButton"
                text: otpField.visible ? LocalStrings.getLocalTextValue("verifyotp") : LocalStrings.getLocalTextValue("logIn")
                enabled: root.stage === "credentials" || root.stage === "otp"
                onClicked: otpField.visible ? root.verifyOtp() : root.signIn()
            }
            VantrelButton {
                objectName: "loginBackButton"
                text: LocalStrings.getLocalTextValue("back")
                fillColor: StyleGlobalConsts.getRectBG1()
                labelColor: StyleGlobalConsts.getTextPrimaryColor()
                // The operator need not wait out the time-out of a sign-in that does not answer.
                enabled: root.stage !== "done"
                onClicked: if (root.StackView.view) root.StackView.view.pop()
            }
        }
        Row {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            enabled: root.stage === "credentials"
            VantrelButton {
                objectName: "forgotPasswordLink"
                text: LocalStrings.getLocalTextValue("forgotPassword")
                fillColor: StyleGlobalConsts.getTransparentColor()
                labelColor: StyleGlobalConsts.getThemeColor()
                onClicked: if (root.StackView.view) root.StackView.view.push("qrc:/ForgotPasswordPage.qml",
                                                                           { email: emailField.text })
            }
            VantrelButton {
                objectName: "signUpLink"
                text: LocalStrings.getLocalTextValue("dontHaveAnAcc") + " " + LocalStrings.getLocalTextValue("signUp")
                fillColor: StyleGlobalConsts.getTransparentColor()
                labelColor: StyleGlobalConsts.getThemeColor()
                onClicked: if (root.StackView.view) root.StackView.view.push("qrc:/SignUpPage.qml")
            }
        }
    }
}
