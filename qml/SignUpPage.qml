import QtQuick 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CloudPageRulesLib 1.0
import RestApiHelperLib 1.0

// Creates a cloud account; the server's answer is shown under the form.
FocusScope {
    id: root
    objectName: "signUpPage"

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    property bool busy: false
    property bool created: false
    property string message: ""
    property bool failure: false

    readonly property alias firstNameField: firstNameField
    readonly property alias lastNameField: lastNameField
    readonly property alias emailField: emailField
    readonly property alias passwordField: passwordField
    readonly property alias confirmField: confirmField
    readonly property alias companyField: companyField
    readonly property alias userTypeBox: userTypeBox
    readonly property alias createButton: createButton

    function say(text, isFailure) { signUpMessage.say(root, text, isFailure) }

    function create() {
        var error = CloudPageRules.signUpFieldError(firstNameField.text, lastNameField.text, emailField.text,
                                                    passwordField.text, confirmField.text)
        if (error.length > 0) {
            say(error, true)
            return
        }
        busy = true
        say(LocalStrings.getLocalTextValue("sendingRequest"), false)
        RestApiHelper.setSignUpData(firstNameField.text.trim(), lastNameField.text.trim(), emailField.text.trim(),
                                    passwordField.text, userTypeBox.currentText, companyField.text.trim())
    }

    Connections {
        target: RestApiHelper
        enabled: root.busy
        function onAccountReplyHandled(apiString) {
            if (apiString !== "addCustomerProcessor")
                return
            root.busy = false
            var flag = RestApiHelper.getAddCustomerStatus()
            root.created = flag === 1
            root.say(CloudPageRules.signUpMessage(flag, RestApiHelper.getAddCustomerHttpStatus()), flag !== 1)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width * 0.8, 520)
        spacing: StyleGlobalConsts.getTinyLabelPixelSize()

        Text {
            text: LocalStrings.getLocalTextValue("signUp")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Row {
            width: parent.width
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            CloudTextField {
                id: firstNameField
                width: (parent.width - parent.spacing) / 2
                name: "signUpFirstName"
                label: LocalStrings.getLocalTextValue("firstName")
                readOnly: root.busy
            }
            CloudTextField {
                id: lastNameField
                width: (parent.width - parent.spacing) / 2
                name: "signUpLastName"
                label: LocalStrings.getLocalTextValue("lastName")
                readOnly: root.busy
            }
        }
        CloudTextField {
            id: emailField
            width: parent.width
            name: "signUpEmail"
            label: LocalStrings.getLocalTextValue("emailId")
            readOnly: root.busy
        }
        Row {
            width: parent.width
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            CloudTextField {
                id: passwordField
                width: (parent.width - parent.spacing) / 2
                name: "signUpPassword"
                label: LocalStrings.getLocalTextValue("password")
                echoMode: TextInput.Password
                readOnly: root.busy
            }
            CloudTextField {
                id: confirmField
                width: (parent.width - parent.spacing) / 2
                name: "signUpConfirm"
                label: LocalStrings.getLocalTextValue("confirmPassword")
                echoMode: TextInput.Password
                readOnly: root.busy
            }
        }
        Text {
            text: LocalStrings.getLocalTextValue("userType")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        ComboBox {
            id: userTypeBox
            objectName: "signUpUserType"
            width: parent.width
            enabled: !root.busy
            model: [LocalStrings.getLocalTextValue("userTypeIndividual"), LocalStrings.getLocalTextValue("userTypeEnterprise")]
        }
        CloudTextField {
            id: companyField
            width: parent.width
            name: "signUpCompany"
            label: LocalStrings.getLocalTextValue("companyName")
            readOnly: root.busy
        }
        CloudMessage {
            id: signUpMessage
            objectName: "signUpMessage"
            logName: "SignUpPage"
            width: parent.width
            text: root.message
            failure: root.failure
        }
        Row {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            VantrelButton {
                id: createButton
                objectName: "signUpButton"
                text: LocalStrings.getLocalTextValue("signUp")
                enabled: !root.busy && !root.created
                onClicked: root.create()
            }
            VantrelButton {
                objectName: "signUpBackButton"
                text: LocalStrings.getLocalTextValue("backToLogin")
                fillColor: StyleGlobalConsts.getRectBG1()
                labelColor: StyleGlobalConsts.getTextPrimaryColor()
                enabled: !root.busy
                onClicked: if (root.StackView.view) root.StackView.view.pop()
            }
        }
    }
}
