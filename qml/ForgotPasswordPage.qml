import QtQuick 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CloudPageRulesLib 1.0
import RestApiHelperLib 1.0

// Asks the cloud to mail a password reset link to a registered address.
FocusScope {
    id: root
    objectName: "forgotPasswordPage"

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    property string email: ""
    property bool busy: false
    property string message: ""
    property bool failure: false

    readonly property alias emailField: emailField
    readonly property alias sendButton: sendButton

    function say(text, isFailure) { forgotMessage.say(root, text, isFailure) }

    function send() {
        var error = CloudPageRules.emailFieldError(emailField.text)
        if (error.length > 0) {
            say(error, true)
            return
        }
        busy = true
        say(LocalStrings.getLocalTextValue("sendingRequest"), false)
        RestApiHelper.setForgotPasswordData(emailField.text.trim())
    }

    Connections {
        target: RestApiHelper
        enabled: root.busy
        function onAccountReplyHandled(apiString) {
            if (apiString !== "forgotPasswordProcessor")
                return
            root.busy = false
            var flag = RestApiHelper.getForgotPasswordStatusFlag()
            root.say(CloudPageRules.forgotPasswordMessage(flag, RestApiHelper.getForgotPasswordHttpStatus()), flag !== 1)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width * 0.8, 440)
        spacing: StyleGlobalConsts.getTinyLabelPixelSize()

        Text {
            text: LocalStrings.getLocalTextValue("recoverPassword")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        CloudTextField {
            id: emailField
            width: parent.width
            name: "forgotEmailField"
            label: LocalStrings.getLocalTextValue("registeredEmailId")
            text: root.email
            readOnly: root.busy
            onAccepted: root.send()
        }
        CloudMessage {
            id: forgotMessage
            objectName: "forgotMessage"
            logName: "ForgotPasswordPage"
            width: parent.width
            text: root.message
            failure: root.failure
        }
        Row {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            VantrelButton {
                id: sendButton
                objectName: "sendResetLinkButton"
                text: LocalStrings.getLocalTextValue("sendResetLink")
                enabled: !root.busy
                onClicked: root.send()
            }
            VantrelButton {
                objectName: "forgotBackButton"
                text: LocalStrings.getLocalTextValue("backToLogin")
                fillColor: StyleGlobalConsts.getRectBG1()
                labelColor: StyleGlobalConsts.getTextPrimaryColor()
                enabled: !root.busy
                onClicked: if (root.StackView.view) root.StackView.view.pop()
            }
        }
    }
}
