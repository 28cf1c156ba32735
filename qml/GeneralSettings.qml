import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import LoginValidationLib 1.0
import GeneralSettingsPresenterLib 1.0

// The station's general settings: display units (every page follows at once), the pilot, the
// station password, the theme, speech and the telemetry time-out. The presenter decides and answers.
FocusScope {
    id: root
    objectName: "generalSettings"

    signal pageRequested(string page)

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    readonly property alias presenter: presenter
    readonly property int labelWidth: 170

    GeneralSettingsPresenter {
        id: presenter
        onAnswered: console.info("GeneralSettings: " + text)
    }

    function applyUnits() {
        presenter.setUnits(distanceBox.currentIndex, areaBox.currentIndex, speedBox.currentIndex,
                           temperatureBox.currentIndex)
    }

    onVisibleChanged: if (visible) presenter.reload()

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
        anchors.leftMargin: StyleGlobalConsts.getButtonPixelSize() * 2
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroll.availableWidth - 20
            spacing: 10

            Text {
                text: LocalStrings.getLocalTextValue("navbarGenSettingsTitle")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            CloudMessage {
                id: answerText
                objectName: "generalSettingsMessage"
                Layout.fillWidth: true
                text: presenter.message
                failure: presenter.failure
            }

            // Two columns where the window is wide enough, one below the other where it is not.
            GridLayout {
                columns: scroll.availableWidth > 1000 ? 2 : 1
                columnSpacing: 40
                rowSpacing: 10

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 10

            // ---- Units ----
            Label {
                text: LocalStrings.getLocalTextValue("unitSett")
                font.bold: true
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                color: StyleGlobalConsts.getThemeColor()
            }
            GridLayout {
                columns: 2
                columnSpacing: 10
                Label { text: LocalStrings.getLocalTextValue("distanceLabel"); Layout.preferredWidth: root.labelWidth; color: StyleGlobalConsts.getTextPrimaryColor() }
                ComboBox {
                    id: distanceBox
                    objectName: "distanceUnitBox"
                    Layout.preferredWidth: 260
                    model: presenter.distanceUnits
                    currentIndex: presenter.distanceUnit
                    onActivated: root.applyUnits()
                }
                Label { text: LocalStrings.getLocalTextValue("area"); color: StyleGlobalConsts.getTextPrimaryColor() }
                ComboBox {
                    id: areaBox
                    objectName: "areaUnitBox"
                    Layout.preferredWidth: 260
                    model: presenter.areaUnits
                    currentIndex: presenter.areaUnit
                    onActivated: root.applyUnits()
                }
                Label { text: LocalStrings.getLocalTextValue("speed"); color: StyleGlobalConsts.getTextPrimaryColor() }
                ComboBox {
                    id: speedBox
                    objectName: "speedUnitBox"
                    Layout.preferredWidth: 260
                    model: presenter.speedUnits
                    currentIndex: presenter.speedUnit
                    onActivated: root.applyUnits()
                }
                Label { text: LocalStrings.getLocalTextValue("tem"); color: StyleGlobalConsts.getTextPrimaryColor() }
                ComboBox {
                    id: temperatureBox
                    objectName: "temperatureUnitBox"
                    Layout.preferredWidth: 260
                    model: presenter.temperatureUnits
                    currentIndex: presenter.temperatureUnit
                    onActivated: root.applyUnits()
                }
            }

            // ---- Pilot ----
            Label {
                text: LocalStrings.getLocalTextValue("pilotProf")
                font.bold: true
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                color: StyleGlobalConsts.getThemeColor()
            }
            GridLayout {
                columns: 2
                columnSpacing: 10
                Label { text: LocalStrings.getLocalTextValue("pilotName"); Layout.preferredWidth: root.labelWidth; color: StyleGlobalConsts.getTextPrimaryColor() }
                TextField { id: pilotNameField; objectName: "pilotNameField"; Layout.preferredWidth: 260; text: presenter.pilotName; selectByMouse: true }
                Label { text: LocalStrings.getLocalTextValue("pilotID"); color: StyleGlobalConsts.getTextPrimaryColor() }
                TextField { id: pilotIdField; objectName: "pilotIdField"; Layout.preferredWidth: 260; text: presenter.pilotId; selectByMouse: true }
                Label { text: LocalStrings.getLocalTextValue("pilotEmail"); color: StyleGlobalConsts.getTextPrimaryColor() }
                TextField { id: pilotEmailField; objectName: "pilotEmailField"; Layout.preferredWidth: 260; text: presenter.pilotEmail; selectByMouse: true }
            }
            VantrelButton {
                objectName: "savePilotButton"
                text: LocalStrings.getLocalTextValue("save")
                onClicked: presenter.savePilot(pilotNameField.text, pilotIdField.text, pilotEmailField.text)
            }

            }

            ColumnLayout {
                Layout.alignment: Qt.AlignTop
                spacing: 10

            // ---- Station password ----
            Label {
                text: LocalStrings.getLocalTextValue("systemPassword")
                font.bold: true
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                color: StyleGlobalConsts.getThemeColor()
            }
            GridLayout {
                columns: 3
                columnSpacing: 10
                Label { text: LocalStrings.getLocalTextValue("enterPassword"); Layout.preferredWidth: root.labelWidth; color: StyleGlobalConsts.getTextPrimaryColor() }
                TextField {
                    id: currentPasswordField
                    objectName: "currentPasswordField"
                    Layout.preferredWidth: 260
                    echoMode: LoginValidation.passwordState ? TextInput.Normal : TextInput.Password
                }
                CheckBox {
                    objectName: "showStationPassword"
                    text: qsTr("Show")
                    checked: LoginValidation.passwordState
                    onToggled: LoginValidation.setPasswordState(checked)
                }
                Label { text: LocalStrings.getLocalTextValue("enterNewPassword"); color: StyleGlobalConsts.getTextPrimaryColor() }
                TextField {
                    id: newPasswordField
                    objectName: "newPasswordField"
                    Layout.preferredWidth: 260
                    echoMode: LoginValidation.passwordState ? TextInput.Normal : TextInput.Password
                }
                Item { width: 1; height: 1 }
                Label { text: LocalStrings.getLocalTextValue("confirmPassword"); color: StyleGlobalConsts.getTextPrimaryColor() }
                TextField {
                    id: confirmPasswordField
                    objectName: "confirmPasswordField"
                    Layout.preferredWidth: 260
                    echoMode: LoginValidation.passwordState ? TextInput.Normal : TextInput.Password
                }
            }
            VantrelButton {
                objectName: "changePasswordButton"
                text: LocalStrings.getLocalTextValue("changePassword")
                onClicked: {
                    if (presenter.changePassword(currentPasswordField.text, newPasswordField.text, confirmPasswordField.text)) {
                        currentPasswordField.text = ""
                        newPasswordField.text = ""
                        confirmPasswordField.text = ""
                    }
                }
            }

            // ---- Theme, speech, telemetry ----
            Label {
                text: LocalStrings.getLocalTextValue("general")
                font.bold: true
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                color: StyleGlobalConsts.getThemeColor()
            }
            GridLayout {
                columns: 3
                columnSpacing: 10
                Label { text: LocalStrings.getLocalTextValue("theme"); Layout.preferredWidth: root.labelWidth; color: StyleGlobalConsts.getTextPrimaryColor() }
                ComboBox {
                    objectName: "themeBox"
                    Layout.preferredWidth: 260
                    model: presenter.themes
                    currentIndex: presenter.theme
                    onActivated: presenter.setTheme(index)
                }
                Item { width: 1; height: 1 }
                Label { text: LocalStrings.getLocalTextValue("soundLabelText"); color: StyleGlobalConsts.getTextPrimaryColor() }
                Switch {
                    objectName: "speechSwitch"
                    checked: presenter.speechOn
                    onToggled: presenter.setSpeechOn(checked)
                }
                Label {
                    text: LocalStrings.getLocalTextValue("soundLabelTextNote")
                    color: StyleGlobalConsts.getTextSecondaryColor()
                }
                Label { text: LocalStrings.getLocalTextValue("telemTimeOutLabel"); color: StyleGlobalConsts.getTextPrimaryColor() }
                TextField {
                    id: timeoutField
                    objectName: "telemetryTimeoutField"
                    Layout.preferredWidth: 260
                    text: String(presenter.telemetryTimeout)
                    inputMethodHints: Qt.ImhDigitsOnly
                    onAccepted: presenter.setTelemetryTimeout(text)
                }
                RowLayout {
                    VantrelButton {
                        objectName: "applyTimeoutButton"
                        text: LocalStrings.getLocalTextValue("apply")
                        onClicked: presenter.setTelemetryTimeout(timeoutField.text)
                    }
                    Label { text: presenter.timeoutRange; color: StyleGlobalConsts.getTextSecondaryColor() }
                }
            }
            }
            }
            Item { height: 20; width: 1 }
        }
    }
}
