import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CameraPageRulesLib 1.0
import GeotaggingLib 1.0
import ImageUploadLib 1.0 as Cloud

// Writes the positions of a survey flight's camera-trigger log into its photographs. The project
// and plan name the log ("VantrelWorkspace/<project>/<plan>/Location.json"); the lists come from
// the cloud account when signed in, and either can be typed for a plan kept only here.
FocusScope {
    id: root
    objectName: "geotagPage"

    signal pageRequested(string page)

    property string message: ""
    property bool running: false
    property int progress: 0
    property string imageInWork: ""
    property int imageCount: -1
    property int locationCount: -1

    readonly property alias projectBox: projectBox
    readonly property alias planBox: planBox
    readonly property alias inputField: inputField
    readonly property alias outputField: outputField
    readonly property alias startButton: startButton
    readonly property alias confirmDialog: confirmDialog
    readonly property alias geotagging: geotagging

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    function logFile() { return CameraPageRules.geotagLogFile(projectBox.editText, planBox.editText) }
    function countLocations() {
        locationCount = CameraPageRules.geotagLocationCount(projectBox.editText, planBox.editText)
    }
    function chooseInputFolder(path) {
        inputField.text = CameraPageRules.localPath(path)
        inputChanged()
    }
    function inputChanged() {
        var folder = CameraPageRules.localPath(inputField.text)
        if (folder.length === 0) {
            imageCount = -1
            return
        }
        outputField.text = CameraPageRules.geotagOutputFolder(folder)
        imageCount = geotagging.getTotalImagesCount(folder)
    }
    function startProblem() {
        return CameraPageRules.geotagStartProblem(projectBox.editText, planBox.editText, outputField.text)
    }
    function startOrCancel() {
        if (running) {
            geotagging.cancelButtonpressed()
            message = "Stopping after the image in work..."
            return
        }
        var problem = startProblem()
        if (problem.length > 0) {
            message = problem
            return
        }
        begin(true)
    }
    // fresh: a new run that creates the output folder and refuses a full one; otherwise the
    // operator has agreed to write into the full one.
    function begin(fresh) {
        message = ""
        if (fresh) {
            progress = 0
            imageInWork = ""
        }
        running = true
        poll.start()
        var input = CameraPageRules.localPath(inputField.text)
        var output = CameraPageRules.localPath(outputField.text)
        if (fresh)
            geotagging.init(input, logFile(), output)
        else
            geotagging.init_new(input, logFile(), output)
    }
    function stopPolling(text) {
        poll.stop()
        running = false
        if (text !== undefined)
            message = text
    }

    Component.onCompleted: {
        if (Cloud.ImageUpload.getProjectList().length === 0)
            Cloud.ImageUpload.callGetProjectListAPI()
    }

    Geotagging {
        id: geotagging
        onCppSend: root.message = "Geotagging log can be found at " + CameraPageRules.geotagLogPath(outputField.text)
        onWrongImageCount: root.stopPolling("Image count and log messages count doesn't match")
        onCancelPressed: root.stopPolling("The geotagging process has been stopped.")
        onNonEmpFolder: {
            root.stopPolling()
            confirmDialog.ask(LocalStrings.getLocalTextValue("navbarGeotaggingTitle"),
                              "Destination folder selected isn't empty. Do you want to continue ?")
        }
        onFileNotExist: root.stopPolling("Please select valid log file")
        onFolderNotExist: root.stopPolling("Please select valid input folder")
        onGeotaggingFinished: {
            poll.stop()
            root.progress = geotagging.updateProgressBarValue()
            root.running = false
            root.message = "Geotagging finished: " + geotagging.getImageCount() + " images. Log: "
                    + CameraPageRules.geotagLogPath(outputField.text)
        }
    }

    Connections {
        target: Cloud.ImageUpload
        function onReceivedProjectList() { projectBox.model = Cloud.ImageUpload.getProjectList() }
        function onReceivedPlanList() { planBox.model = Cloud.ImageUpload.getPlanList() }
    }

    Timer {
        id: poll
        interval: 200
        repeat: true
        onTriggered: {
            root.progress = geotagging.updateProgressBarValue()
            var name = geotagging.getImageName()
            if (name.length > 0)
                root.imageInWork = CameraPageRules.localPath(outputField.text) + "/" + name
            if (root.progress >= 100)
                stop()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: StyleGlobalConsts.getButtonPixelSize()
        anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
        spacing: StyleGlobalConsts.getSmallLabelPixelSize()

        Text {
            text: LocalStrings.getLocalTextValue("navbarGeotaggingTitle")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }

        GridLayout {
            columns: 3
            columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
            Layout.fillWidth: true

            Label { text: "Project"; color: StyleGlobalConsts.getTextPrimaryColor() }
            ComboBox {
                id: projectBox
                objectName: "geotagProjectBox"
                Layout.fillWidth: true
                editable: true
                model: Cloud.ImageUpload.getProjectList()
                enabled: !root.running
                onActivated: {
                    planBox.editText = ""
                    Cloud.ImageUpload.callgetPlanListAPI(editText)
                    root.countLocations()
                }
                onEditTextChanged: root.countLocations()
            }
            Item { width: 1 }

            Label { text: "Plan"; color: StyleGlobalConsts.getTextPrimaryColor() }
            ComboBox {
                id: planBox
                objectName: "geotagPlanBox"
                Layout.fillWidth: true
                editable: true
                model: []
                enabled: !root.running
                onActivated: root.countLocations()
                onEditTextChanged: root.countLocations()
            }
            Text {
                objectName: "geotagLocationCount"
                text: root.locationCount >= 0 ? "Locations in log: " + root.locationCount : ""
                color: StyleGlobalConsts.getTextSecondaryColor()
            }

            Label { text: LocalStrings.getLocalTextValue("imgfolder"); color: StyleGlobalConsts.getTextPrimaryColor() }
            TextField {
                id: inputField
                objectName: "geotagInputField"
                Layout.fillWidth: true
                selectByMouse: true
                enabled: !root.running
                placeholderText: "/path/to/images"
                onEditingFinished: root.inputChanged()
            }
            VantrelButton {
                objectName: "geotagInputBrowse"
                text: "Browse..."
                enabled: !root.running
                onClicked: inputDialog.open()
            }

            Label { text: LocalStrings.getLocalTextValue("o/pimgfolder"); color: StyleGlobalConsts.getTextPrimaryColor() }
            TextField {
                id: outputField
                objectName: "geotagOutputField"
                Layout.fillWidth: true
                selectByMouse: true
                enabled: !root.running
            }
            VantrelButton {
                objectName: "geotagOutputBrowse"
                text: "Browse..."
                enabled: !root.running
                onClicked: outputDialog.open()
            }
        }

        Text {
            objectName: "geotagImageCount"
            text: root.imageCount >= 0 ? LocalStrings.getLocalTextValue("imgtotl") + ": " + root.imageCount : ""
            color: StyleGlobalConsts.getTextSecondaryColor()
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        }
        Text {
            objectName: "geotagCountMismatch"
            visible: root.imageCount >= 0 && root.locationCount >= 0 && root.imageCount !== root.locationCount
            text: "The folder holds " + root.imageCount + " images but the log " + root.locationCount + " locations."
            color: StyleGlobalConsts.getThemeColor()
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        }

        RowLayout {
            VantrelButton {
                id: startButton
                objectName: "geotagStartButton"
                text: root.running ? "Cancel" : "Start Geotagging"
                onClicked: root.startOrCancel()
            }
            ProgressBar {
                objectName: "geotagProgress"
                Layout.fillWidth: true
                from: 0
                to: 100
                value: root.progress
            }
            Text {
                objectName: "geotagProgressText"
                text: root.progress + "% Completed Geotagging "
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
        }
        Text {
            objectName: "geotagImageInWork"
            Layout.fillWidth: true
            elide: Text.ElideMiddle
            text: root.imageInWork
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        Text {
            objectName: "geotagMessage"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root.message
            color: StyleGlobalConsts.getTextPrimaryColor()
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        }
        Item { Layout.fillHeight: true }
    }

    FileDialog {
        id: inputDialog
        title: LocalStrings.getLocalTextValue("imgfolder")
        selectFolder: true
        onAccepted: root.chooseInputFolder(fileUrl.toString())
    }
    FileDialog {
        id: outputDialog
        title: LocalStrings.getLocalTextValue("o/pimgfolder")
        selectFolder: true
        onAccepted: outputField.text = CameraPageRules.localPath(fileUrl.toString())
    }

    VantrelConfirmDialog {
        id: confirmDialog
        objectName: "geotagConfirmDialog"
        onAccepted: root.begin(false)
    }
}
