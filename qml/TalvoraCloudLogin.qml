import QtQuick 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CloudPageRulesLib 1.0
import TalvoraAccountHandlerLib 1.0
import ReadTeamsLib 1.0

// The cloud account: whether and as whom the station is signed in, the remembered login values,
// the live-viewing minutes left, signing in here and logging out.
FocusScope {
    id: root
    objectName: "talvoraCloudLogin"

    signal pageRequested(string page)

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    property bool signedIn: false
    property string email: ""
    property string viewerMinutes: ""
    property bool busy: false
    property string message: ""
    property bool failure: false

    readonly property alias userField: userField
    readonly property alias passwordField: passwordField
    readonly property alias addAccountButton: addAccountButton
    readonly property alias logoutButton: logoutButton
    readonly property alias logoutDialog: logoutDialog

    function say(text, isFailure) { accountMessage.say(root, text, isFailure) }

    function readAccount() {
        signedIn = TalvoraAccountHandler.getTalvoraLoginStatus()
        email = TalvoraAccountHandler.getTalvoraEmail()
        viewerMinutes = TalvoraAccountHandler.getAvailableViewingMinu()
    }

    function refresh() {
        TalvoraAccountHandler.loadLoginCredentials()
        userField.text = TalvoraAccountHandler.getUserName()
        passwordField.text = TalvoraAccountHandler.getPassword()
        TalvoraAccountHandler.checkUserData()
        readAccount()
    }

    function addAccount() {
        var error = CloudPageRules.signInFieldError(userField.text, passwordField.text)
        if (error.length > 0) {
            say(error, true)
            return
        }
        busy = true
        say(LocalStrings.getLocalTextValue("signingIn"), false)
        TalvoraAccountHandler.getTalvoraUserLogin(userField.text.trim(), passwordField.text)
    }

    function signedInHere() {
        busy = false
        readAccount()
        say(LocalStrings.getLocalTextValue("loginSucc"), false)
        ReadTeams.signedIn(userField.text.trim(), passwordField.text)
    }

    onVisibleChanged: if (visible) refresh()
    Component.onCompleted: refresh()

    Connections {
        target: TalvoraAccountHandler
        function onAccountDataChanged() {
            root.readAccount()
        }
        function onDataReady(status) {
            if (root.busy && status === "success")
                // The handler's own outcome slot may run after this one; its flag is read then.
                Qt.callLater(root.signedInHere)
        }
        function onShowIncorrectLoginMessageBox() {
            if (!root.busy)
                return
            root.busy = false
            root.readAccount()
            root.say(CloudPageRules.accountSignInFailureMessage(TalvoraAccountHandler.getStatusCode()), true)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    Column {
        anchors.fill: parent
        anchors.margins: StyleGlobalConsts.getButtonPixelSize()
        anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
        spacing: StyleGlobalConsts.getTinyLabelPixelSize()

        Text {
            text: LocalStrings.getLocalTextValue("talvoraAccount")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Column {
            spacing: 4
            Repeater {
                model: [
                    { label: LocalStrings.getLocalTextValue("accountStatus"),
                      value: root.signedIn ? LocalStrings.getLocalTextValue("accountSignedIn")
                                           : LocalStrings.getLocalTextValue("accountSignedOut"), name: "accountStatusValue" },
                    { label: LocalStrings.getLocalTextValue("email"), value: root.email, name: "accountEmailValue" },
                    { label: LocalStrings.getLocalTextValue("viewerMinutes"), value: root.viewerMinutes,
                      name: "accountViewerMinutesValue" }
                ]
                delegate: Row {
                    spacing: StyleGlobalConsts.getButtonPixelSize()
                    Text {
                        width: 200
                        text: modelData.label
                        font.family: root.fontFamily
                        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                        color: StyleGlobalConsts.getTextSecondaryColor()
                    }
                    Text {
                        objectName: modelData.name
                        text: modelData.value.length > 0 ? modelData.value : "-"
                        font.family: root.fontFamily
                        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                        font.bold: true
                        color: StyleGlobalConsts.getTextPrimaryColor()
                    }
                }
            }
        }
        Item { width: 1; height: StyleGlobalConsts.getTinyLabelPixelSize() }
        CloudTextField {
            id: userField
            width: Math.min(parent.width, 440)
            name: "accountUserField"
            label: LocalStrings.getLocalTextValue("emailId")
            readOnly: root.busy
        }
        CloudTextField {
            id: passwordField
            width: Math.min(parent.width, 440)
            name: "accountPasswordField"
            label: LocalStrings.getLocalTextValue("password")
            echoMode: TextInput.Password
            readOnly: root.busy
            onAccepted: root.addAccount()
        }
        CloudMessage {
            id: accountMessage
            objectName: "accountMessage"
            logName: "TalvoraCloudLogin"
            width: Math.min(parent.width, 440)
            text: root.message
            failure: root.failure
        }
        Row {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            VantrelButton {
                id: addAccountButton
                objectName: "addAccountButton"
                text: LocalStrings.getLocalTextValue("addAccount")
                enabled: !root.busy && !root.signedIn
                onClicked: root.addAccount()
            }
            VantrelButton {
                id: logoutButton
                objectName: "logoutButton"
                text: LocalStrings.getLocalTextValue("logout")
                enabled: !root.busy && root.signedIn
                onClicked: logoutDialog.ask(LocalStrings.getLocalTextValue("logout"),
                                            CloudPageRules.logoutConfirmation())
            }
        }
    }

    VantrelConfirmDialog {
        id: logoutDialog
        objectName: "logoutDialog"
        parent: Overlay.overlay
        onAccepted: {
            TalvoraAccountHandler.logoutAccount()
            root.readAccount()
            root.say(LocalStrings.getLocalTextValue("accountSignedOut"), false)
        }
    }
}
