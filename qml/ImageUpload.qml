import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Dialogs 1.3
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CameraPageRulesLib 1.0
import ImageUploadLib 1.0 as Cloud
import TalvoraAccountHandlerLib 1.0

// Sends a folder of survey images to the cloud account as a new image set of a project and plan.
// An upload goes on while the page is closed; reopened, the page shows that batch again.
FocusScope {
    id: root
    objectName: "imageUploadPage"

    signal pageRequested(string page)

    property string message: ""
    property bool busy: false
    // The images are going up (the image set exists): the batch can be cancelled.
    property bool uploading: false
    property int total: 0
    property int uploaded: 0
    property real progress: 0

    readonly property alias projectBox: projectBox
    readonly property alias planBox: planBox
    readonly property alias setNameField: setNameField
    readonly property alias folderField: folderField
    readonly property alias uploadButton: uploadButton
    readonly property alias cancelButton: cancelButton
    readonly property alias rowList: rowList

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    function refreshCounts() {
        total = Cloud.ImageUpload.getTotalImages()
        uploaded = Cloud.ImageUpload.getUploadedImages()
        progress = Cloud.ImageUpload.getProgressCount()
        uploading = Cloud.ImageUpload.getIsImageUploading()
    }
    function uploadProblem() {
        return CameraPageRules.imageUploadProblem(projectBox.count, TalvoraAccountHandler.getTalvoraLoginStatus(),
                                                  projectBox.currentText, planBox.currentText, setNameField.text,
                                                  folderField.text)
    }
    function upload() {
        var problem = uploadProblem()
        if (problem.length > 0) {
            message = problem
            return
        }
        busy = true
        message = ""
        problem = Cloud.ImageUpload.startUpload(projectBox.currentText, planBox.currentText, setNameField.text,
                                                CameraPageRules.localPath(folderField.text))
        refreshCounts()
        if (problem.length > 0) {
            busy = false
            message = problem
            return
        }
        message = "Creating the image set..."
    }

    Component.onCompleted: {
        if (Cloud.ImageUpload.getIsImageUploading()) {
            busy = true
            setNameField.text = Cloud.ImageUpload.getCurrentCollName()
            folderField.text = Cloud.ImageUpload.getCurrPath()
            projectBox.model = [Cloud.ImageUpload.getCurrentProjName()]
            planBox.model = [Cloud.ImageUpload.getCurrentPlanName()]
            refreshCounts()
            message = "Uploading images..."
        } else {
            Cloud.ImageUpload.clearTeamList()
            Cloud.ImageUpload.callGetProjectListAPI()
            // The project list stays empty without a cloud sign-in.
            if (!TalvoraAccountHandler.getTalvoraLoginStatus())
                message = CameraPageRules.emptyProjectListMessage(false)
        }
    }

    Connections {
        target: Cloud.ImageUpload
        function onReceivedProjectList() {
            projectBox.model = Cloud.ImageUpload.getProjectList()
            root.message = ""
        }
        function onReceivedPlanList() { planBox.model = Cloud.ImageUpload.getPlanList() }
        function onEmptyProjectList() { root.message = CameraPageRules.emptyProjectListMessage(true) }
        function onDuplicateCollectionName() {
            root.busy = false
            root.message = "Collection name already exist please enter different one."
        }
        function onCollectionFailed() {
            root.busy = false
            root.message = Cloud.ImageUpload.getCollectionError()
        }
        function onTotalImagesChanged() { root.refreshCounts() }
        function onImageDataListPropertyChanged() {
            root.uploading = Cloud.ImageUpload.getIsImageUploading()
            if (root.busy && root.uploading)
                root.message = "Uploading images..."
        }
        function onUploadedImagesChanged() {
            root.refreshCounts()
            if (root.busy && root.uploaded < root.total)
                root.message = "Uploading images..."
        }
        function onUploadFinished() {
            root.busy = false
            root.refreshCounts()
            root.message = CameraPageRules.imageUploadSummary(root.total, Cloud.ImageUpload.failedCount(),
                                                              Cloud.ImageUpload.timedOutCount(),
                                                              Cloud.ImageUpload.wasCancelled())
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
            text: LocalStrings.getLocalTextValue("imguplod")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }

        GridLayout {
            columns: 3
            Layout.fillWidth: true
            columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()

            Label { text: "Project"; color: StyleGlobalConsts.getTextPrimaryColor() }
            ComboBox {
                id: projectBox
                objectName: "uploadProjectBox"
                Layout.fillWidth: true
                enabled: !root.busy
                model: []
                onActivated: Cloud.ImageUpload.callgetPlanListAPI(currentText)
            }
            Item { width: 1 }

            Label { text: "Plan"; color: StyleGlobalConsts.getTextPrimaryColor() }
            ComboBox {
                id: planBox
                objectName: "uploadPlanBox"
                Layout.fillWidth: true
                enabled: !root.busy
                model: []
            }
            Item { width: 1 }

            Label { text: "Image Set Name"; color: StyleGlobalConsts.getTextPrimaryColor() }
            TextField {
                id: setNameField
                objectName: "uploadSetNameField"
                Layout.fillWidth: true
                enabled: !root.busy
                selectByMouse: true
                maximumLength: 100
            }
            Item { width: 1 }

            Label { text: LocalStrings.getLocalTextValue("imgfolder"); color: StyleGlobalConsts.getTextPrimaryColor() }
            TextField {
                id: folderField
                objectName: "uploadFolderField"
                Layout.fillWidth: true
                enabled: !root.busy
                selectByMouse: true
                placeholderText: "/path/to/images"
            }
            VantrelButton {
                objectName: "uploadFolderBrowse"
                text: "Browse..."
                enabled: !root.busy
                onClicked: folderDialog.open()
            }
        }

        RowLayout {
            VantrelButton {
                id: uploadButton
                objectName: "uploadStartButton"
                text: LocalStrings.getLocalTextValue("uploadimg")
                enabled: !root.busy
                onClicked: root.upload()
            }
            VantrelButton {
                id: cancelButton
                objectName: "uploadCancelButton"
                text: LocalStrings.getLocalTextValue("cancel")
                enabled: root.uploading
                onClicked: Cloud.ImageUpload.cancelThread()
            }
            ProgressBar {
                objectName: "uploadProgress"
                Layout.fillWidth: true
                from: 0
                to: 1
                value: root.progress
            }
            Text {
                objectName: "uploadCounts"
                text: root.uploaded + " / " + root.total
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
        }
        Text {
            objectName: "uploadMessage"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root.message
            color: StyleGlobalConsts.getTextPrimaryColor()
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        }

        ListView {
            id: rowList
            objectName: "uploadRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: Cloud.ImageUpload.imageDataList
            delegate: Rectangle {
                objectName: "uploadRow_" + index
                width: rowList.width
                height: StyleGlobalConsts.defaultButtonHeight()
                color: index % 2 ? StyleGlobalConsts.getBackgroundSecondaryColor() : "transparent"
                readonly property string rowStatus: modelData.status
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: StyleGlobalConsts.getTinyLabelPixelSize()
                    Rectangle {
                        width: 10
                        height: 10
                        radius: 5
                        color: modelData.status === "uploaded.png" ? "#2e9d4a"
                               : modelData.status === "uploadFailed.png" ? "#c62828" : "#f0a020"
                    }
                    Text {
                        Layout.fillWidth: true
                        text: modelData.name
                        elide: Text.ElideMiddle
                        color: StyleGlobalConsts.getTextPrimaryColor()
                    }
                    Text {
                        text: CameraPageRules.imageStatusText(modelData.status)
                        color: StyleGlobalConsts.getTextSecondaryColor()
                    }
                }
            }
        }
    }

    FileDialog {
        id: folderDialog
        title: LocalStrings.getLocalTextValue("imgfolder")
        selectFolder: true
        onAccepted: folderField.text = CameraPageRules.localPath(fileUrl.toString())
    }
}
