import QtQuick 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CloudPageRulesLib 1.0
import TalvoraAccountHandlerLib 1.0
import ReadTeamsLib 1.0
import SynchDataHandlerLib 1.0
import DroneDetailsHelperLib 1.0
import OfflineLogHandlerLib 1.0
import CreateProjectOnCloudFromGCSLib 1.0
import ProjectStructureLib 1.0

// Cloud sync of the workspace with the selected team's copy: start, progress and cancel, the
// projects the workspace holds; the upload of flights logged offline; the current plan put on
// the cloud.
FocusScope {
    id: root
    objectName: "syncComp"

    signal pageRequested(string page)

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    property bool signedIn: false
    property string team: ""
    property bool running: false
    property bool completed: false
    property bool cancelled: false
    property real progress: 0
    property string message: ""
    property bool failure: false
    property var projects: []
    property int offlineCount: 0
    property bool offlineUploading: false
    property string offlineMessage: ""
    property bool planUploading: false
    property string planMessage: ""
    property bool planFailure: false

    readonly property alias syncButton: syncButton
    readonly property alias cancelButton: cancelButton
    readonly property alias offlineButton: offlineButton
    readonly property alias planButton: planButton

    function say(text, isFailure) { syncMessage.say(root, text, isFailure) }

    function refresh() {
        signedIn = TalvoraAccountHandler.getTalvoraLoginStatus()
        team = ReadTeams.getTeamName()
        running = SynchDataHandler.isSyncInProgress()
        projects = CloudPageRules.workspaceProjects()
        offlineCount = OfflineLogHandler.getOfflineFileCount()
        if (signedIn)
            DroneDetailsHelper.callGetDroneRegStatus()
        else if (!running)
            say(LocalStrings.getLocalTextValue("loginWarn"), true)
    }

    function startSync() {
        refresh()
        var problem = CloudPageRules.syncStartProblem(signedIn, running)
        if (problem.length > 0) {
            // Signed out is a failure; a sync already under way is only shown.
            say(problem, !signedIn)
            return
        }
        completed = false
        cancelled = false
        failure = false
        progress = 0
        running = true
        say(LocalStrings.getLocalTextValue("loading"), false)
        SynchDataHandler.synchStart()
    }

    function cancelSync() {
        cancelled = true
        SynchDataHandler.synchCancel()
        running = false
        say(LocalStrings.getLocalTextValue("syncCancelled"), false)
    }

    // A sync that stopped by itself without completing has failed; the status says why.
    function syncStopped() {
        running = false
        progress = SynchDataHandler.updateProgressBarValue()
        projects = CloudPageRules.workspaceProjects()
        var outcome = CloudPageRules.syncOutcomeMessage(completed, cancelled, SynchDataHandler.getResponseCode())
        if (outcome.length > 0)
            say(outcome, !completed)
    }

    function uploadOfflineLogs() {
        offlineCount = OfflineLogHandler.getOfflineFileCount()
        if (offlineCount === 0)
            return
        offlineUploading = true
        offlineMessage = ""
        OfflineLogHandler.uploadOfflineLogFile("")
    }

    function putPlanOnCloud() {
        var problem = CloudPageRules.planUploadProblem(ProjectStructure.getPlanDirectoryPath())
        if (problem.length > 0) {
            planMessage = problem
            planFailure = true
            return
        }
        planUploading = true
        planFailure = false
        planMessage = LocalStrings.getLocalTextValue("planUploadSent")
        CreateProjectOnCloudFromGCS.readCreatedProjectData(ProjectStructure.getMissionStatisticsPath())
    }

    onVisibleChanged: if (visible) refresh()
    Component.onCompleted: if (visible) refresh()

    Connections {
        target: SynchDataHandler
        function onProgressMessage(msg) {
            if (root.running)
                root.say(msg, false)
        }
        function onSyncCompleted() {
            root.completed = true
            ReadTeams.loadprojects()
        }
    }
    Connections {
        target: ReadTeams
        function onTeamSelected() {
            root.team = ReadTeams.getTeamName()
        }
    }
    Connections {
        target: CreateProjectOnCloudFromGCS
        function onProjectUploaded() {
            root.planUploading = false
            root.planFailure = false
            root.planMessage = LocalStrings.getLocalTextValue("planUploadDone")
        }
        function onResCodeRecd() {
            root.planUploading = false
            root.planFailure = true
            root.planMessage = CloudPageRules.planUploadFailureMessage(CreateProjectOnCloudFromGCS.getResponceCode())
        }
    }

    // The sync reports its fraction only when asked.
    Timer {
        interval: 250
        repeat: true
        running: root.running
        onTriggered: {
            root.progress = SynchDataHandler.updateProgressBarValue()
            if (!SynchDataHandler.isSyncInProgress())
                root.syncStopped()
        }
    }

    // The offline upload says when each file is done and when the run ends.
    Connections {
        target: OfflineLogHandler
        function onOfflineCountChanged(count) { root.offlineCount = count }
        function onRunFinished() {
            root.offlineUploading = false
            root.offlineMessage = OfflineLogHandler.lastRunProblem()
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
            text: LocalStrings.getLocalTextValue("navDrawerCloudSyncText")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Text {
            objectName: "syncTeamText"
            text: LocalStrings.getLocalTextValue("currentTeam") + ": " + (root.team.length > 0 ? root.team : "-")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        ProgressBar {
            objectName: "syncProgressBar"
            width: Math.min(parent.width, 520)
            from: 0
            to: 1
            value: root.progress
        }
        CloudMessage {
            id: syncMessage
            objectName: "syncMessage"
            logName: "SyncComp"
            width: Math.min(parent.width, 520)
            text: root.message
            failure: root.failure
        }
        Row {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            VantrelButton {
                id: syncButton
                objectName: "syncNowButton"
                text: LocalStrings.getLocalTextValue("syncNow")
                enabled: root.signedIn && !root.running
                onClicked: root.startSync()
            }
            VantrelButton {
                id: cancelButton
                objectName: "syncCancelButton"
                text: LocalStrings.getLocalTextValue("syncCancel")
                fillColor: StyleGlobalConsts.getRectBG1()
                labelColor: StyleGlobalConsts.getTextPrimaryColor()
                enabled: root.running
                onClicked: root.cancelSync()
            }
        }

        Text {
            text: LocalStrings.getLocalTextValue("workspaceProjects")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Text {
            objectName: "syncProjectList"
            width: Math.min(parent.width, 520)
            wrapMode: Text.WordWrap
            text: root.projects.length > 0 ? root.projects.join(", ") : LocalStrings.getLocalTextValue("noProjects")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
            color: StyleGlobalConsts.getTextSecondaryColor()
        }

        Text {
            text: LocalStrings.getLocalTextValue("offlineLogs")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Row {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            Text {
                objectName: "offlineLogText"
                anchors.verticalCenter: parent.verticalCenter
                text: root.offlineCount > 0 ? LocalStrings.getLocalTextValue("offlineLogsLeft").arg(root.offlineCount)
                                            : LocalStrings.getLocalTextValue("noOfflineLogs")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
                color: StyleGlobalConsts.getTextSecondaryColor()
            }
            VantrelButton {
                id: offlineButton
                objectName: "uploadOfflineLogsButton"
                text: LocalStrings.getLocalTextValue("uploadOfflineLogs")
                enabled: root.signedIn && root.offlineCount > 0 && !root.offlineUploading
                onClicked: root.uploadOfflineLogs()
            }
            CloudMessage {
                objectName: "offlineLogMessage"
                anchors.verticalCenter: parent.verticalCenter
                width: 360
                text: root.offlineMessage
                failure: true
            }
        }

        Row {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            VantrelButton {
                id: planButton
                objectName: "putPlanOnCloudButton"
                text: LocalStrings.getLocalTextValue("putPlanOnCloud")
                enabled: root.signedIn && !root.planUploading
                onClicked: root.putPlanOnCloud()
            }
            CloudMessage {
                objectName: "planUploadMessage"
                anchors.verticalCenter: parent.verticalCenter
                width: 360
                text: root.planMessage
                failure: root.planFailure
            }
        }
    }
}
