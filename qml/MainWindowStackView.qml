import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import MainWindowGlobalContextLib 1.0
import JoystickManagerLib 1.0
import JoystickConfigControllerLib 1.0
import TalvoraAccountHandlerLib 1.0
import ReadTeamsLib 1.0
import SettingsHandlerLib 1.0

// Root window of the start-up pages (sign-in and first set-up); start-up makes it frameless.
Window {
    id: rootWindow
    objectName: "mainWindowStackView"
    visible: true
    flags: Qt.Window | Qt.FramelessWindowHint
    width: StyleGlobalConsts.windowWidth()
    height: StyleGlobalConsts.windowHeight()
    title: LocalStrings.getLocalTextValue("gcsTitle")
    color: StyleGlobalConsts.getBackgroundPrimaryColor()

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    // The station's one joystick manager and stick calibration wizard; the joystick page of the
    // main window reaches them as "joystickManager" and "joystickController".
    JoystickManager {
        id: joystickManager
    }
    JoystickConfigController {
        id: controller
    }
    // A stored cloud sign-in that still holds lets the operator go on without signing in again.
    property bool previousLogin: false
    Component.onCompleted: {
        MainWindowGlobalContext.sharePageObject("joystickManager", joystickManager)
        MainWindowGlobalContext.sharePageObject("joystickController", controller)
        previousLogin = TalvoraAccountHandler.checkPreviousLogin()
    }

    // The chosen team survives restarts as the default team. This window stays alive, closed,
    // once the main window is shown.
    Connections {
        target: ReadTeams
        function onTeamSelected() {
            SettingsHandler.saveCurrentTeamName(ReadTeams.getTeamName())
        }
    }

    StackView {
        id: stackView
        objectName: "rootStackView"
        anchors.fill: parent
        initialItem: welcomePage
    }

    Component {
        id: welcomePage

        Rectangle {
            objectName: "welcomePage"
            color: StyleGlobalConsts.getBackgroundPrimaryColor()

            Column {
                anchors.centerIn: parent
                spacing: StyleGlobalConsts.getRPASettingsLabelPixelSize()

                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: LocalStrings.getLocalTextValue("welcomeMessage")
                    color: StyleGlobalConsts.getTextPrimaryColor()
                    font.family: rootWindow.fontFamily
                    font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
                    font.bold: true
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: LocalStrings.getLocalTextValue("zorvMessage")
                    color: StyleGlobalConsts.getTextSecondaryColor()
                    font.family: rootWindow.fontFamily
                    font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: LocalStrings.getLocalTextValue("buildNumber") + " "
                          + LocalStrings.getLocalTextValue("versionNo") + " · " + MainWindowGlobalContext.getBuildType()
                    color: StyleGlobalConsts.getThemeColor()
                    font.family: rootWindow.fontFamily
                    font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: StyleGlobalConsts.getTinyLabelPixelSize()
                    VantrelButton {
                        objectName: "continueSessionButton"
                        visible: rootWindow.previousLogin
                        text: LocalStrings.getLocalTextValue("continueAs").arg(TalvoraAccountHandler.getTalvoraEmail())
                        onClicked: {
                            ReadTeams.callApi()
                            Qt.callLater(MainWindowGlobalContext.loadQml, "qrc:/main.qml")
                        }
                    }
                    VantrelButton {
                        objectName: "loginButton"
                        text: LocalStrings.getLocalTextValue("logIn")
                        onClicked: stackView.push("qrc:/LoginPage.qml")
                    }
                    // Without a cloud sign-in the operator goes on to the main window from here.
                    VantrelButton {
                        objectName: "skipLoginButton"
                        text: LocalStrings.getLocalTextValue("skipLogin")
                        // Takes the keyboard once the stack view holds the page.
                        Component.onCompleted: Qt.callLater(forceActiveFocus)
                        onClicked: {
                            TalvoraAccountHandler.discardStoredSignIn()
                            // Deferred: the window that holds this button is closed by the switch.
                            Qt.callLater(MainWindowGlobalContext.loadQml, "qrc:/main.qml")
                        }
                    }
                }
            }

            Text {
                anchors.bottom: parent.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottomMargin: StyleGlobalConsts.getButtonPixelSize()
                text: LocalStrings.getLocalTextValue("copyright_zorv")
                color: StyleGlobalConsts.getTextSecondaryColor()
                font.family: rootWindow.fontFamily
                font.pixelSize: StyleGlobalConsts.getTinyLabelPixelSize()
            }
        }
    }
}
