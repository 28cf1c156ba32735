import QtQuick 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CloudPageRulesLib 1.0
import TalvoraAccountHandlerLib 1.0
import ReadTeamsLib 1.0
import TeamModeHelperLib 1.0

// The team chooser: the signed-in user's teams, the one selected for cloud requests, and the
// switch to another team, which empties the workspace (the flight logs not yet uploaded stay) and
// syncs the new team's projects; its question names what is not yet uploaded.
FocusScope {
    id: root
    objectName: "teamsPopup"

    signal pageRequested(string page)

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    // Read again on every change: an emptied list is not announced until the new one is read.
    property var teams: TeamModeHelper.teamDataList
    property bool signedIn: false
    property bool loading: false
    property string currentTeam: ""
    property string message: ""
    property bool failure: false

    readonly property alias teamList: teamList
    readonly property alias selectButton: selectButton
    readonly property alias refreshButton: refreshButton
    readonly property alias switchDialog: switchDialog

    function say(text, isFailure) { teamsMessage.say(root, text, isFailure) }

    function preselect() {
        currentTeam = ReadTeams.getTeamName()
        teamList.currentIndex = teams.length > 0 ? ReadTeams.getSelectedTeamIndex(ReadTeams.get_TeamsList(), currentTeam) : -1
    }

    function refresh() {
        signedIn = TalvoraAccountHandler.getTalvoraLoginStatus()
        preselect()
        if (!signedIn) {
            say(LocalStrings.getLocalTextValue("noTeamsSignIn"), true)
            return
        }
        message = ""
        loading = true
        ReadTeams.callApi()
    }

    // The confirmed switch: the old team's projects go, the list is read again and the chosen
    // team is selected, which starts the sync of its projects.
    function confirmSwitch() {
        if (!ReadTeams.switchTeam(teamList.currentIndex))
            return
        currentTeam = ReadTeams.getTeamName()
        say(LocalStrings.getLocalTextValue("currentTeam") + ": " + currentTeam, false)
    }

    onVisibleChanged: if (visible) refresh()
    Component.onCompleted: if (visible) refresh()

    Connections {
        target: TeamModeHelper
        function onTeamDataListPropertyChanged() {
            root.teams = TeamModeHelper.teamDataList
            root.preselect()
        }
    }
    Connections {
        target: ReadTeams
        function onTeamsRead() {
            root.teams = TeamModeHelper.teamDataList
            root.loading = false
            root.preselect()
            if (root.teams.length === 0)
                root.say(LocalStrings.getLocalTextValue("noTeamFound"), true)
        }
        function onTeamSelected() {
            root.currentTeam = ReadTeams.getTeamName()
        }
        function onNoInternet() {
            root.loading = false
            root.say(CloudPageRules.teamsNoNetworkMessage(), true)
        }
        function onResResCode() {
            root.loading = false
            root.say(CloudPageRules.teamsFailureMessage(ReadTeams.getResponceCode()), true)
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
            text: LocalStrings.getLocalTextValue("chooseTeam")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Text {
            objectName: "currentTeamText"
            text: LocalStrings.getLocalTextValue("currentTeam") + ": "
                  + (root.currentTeam.length > 0 ? root.currentTeam : "-")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        Rectangle {
            width: Math.min(parent.width, 520)
            height: Math.min(root.height * 0.5, Math.max(teamList.contentHeight, StyleGlobalConsts.defaultButtonHeight()) + 4)
            color: StyleGlobalConsts.getBackgroundSecondaryColor()
            border.color: StyleGlobalConsts.getRectBG1()
            radius: 4
            ListView {
                id: teamList
                objectName: "teamList"
                anchors.fill: parent
                anchors.margins: 2
                clip: true
                model: root.teams
                currentIndex: -1
                keyNavigationEnabled: true
                delegate: ItemDelegate {
                    objectName: "teamRow_" + index
                    width: teamList.width
                    height: StyleGlobalConsts.defaultButtonHeight() * 1.2
                    highlighted: ListView.isCurrentItem
                    onClicked: teamList.currentIndex = index
                    contentItem: Text {
                        text: modelData.name + (modelData.name === root.currentTeam ? "  \u2713" : "")
                        font.family: root.fontFamily
                        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                        font.bold: modelData.name === root.currentTeam
                        color: StyleGlobalConsts.getTextPrimaryColor()
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
        CloudMessage {
            id: teamsMessage
            objectName: "teamsMessage"
            logName: "TeamsPopup"
            width: Math.min(parent.width, 520)
            text: root.loading ? LocalStrings.getLocalTextValue("loading") : root.message
            failure: !root.loading && root.failure
        }
        Row {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            VantrelButton {
                id: selectButton
                objectName: "selectTeamButton"
                text: LocalStrings.getLocalTextValue("confirmTeam")
                enabled: root.signedIn && teamList.currentIndex >= 0 && teamList.currentIndex < root.teams.length
                         && root.teams[teamList.currentIndex].name !== root.currentTeam
                onClicked: switchDialog.ask(LocalStrings.getLocalTextValue("chooseTeam"),
                                            CloudPageRules.teamSwitchQuestion())
            }
            VantrelButton {
                id: refreshButton
                objectName: "refreshTeamsButton"
                text: LocalStrings.getLocalTextValue("refresh")
                fillColor: StyleGlobalConsts.getRectBG1()
                labelColor: StyleGlobalConsts.getTextPrimaryColor()
                enabled: root.signedIn && !root.loading
                onClicked: root.refresh()
            }
        }
    }

    VantrelConfirmDialog {
        id: switchDialog
        objectName: "teamSwitchDialog"
        parent: Overlay.overlay
        onAccepted: root.confirmSwitch()
    }
}
