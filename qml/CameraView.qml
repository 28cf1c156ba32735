import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtMultimedia 5.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CameraPageRulesLib 1.0
import CameraGimbleControllerLib 1.0
import SerialPortLib 1.0
import TalvoraAccountHandlerLib 1.0

// The station's local camera, its live stream to the cloud, the vehicle's gimbal and camera
// trigger, and the upload of a recorded flight video.
FocusScope {
    id: root
    objectName: "cameraViewPage"

    signal pageRequested(string page)

    property string cameraId: CameraGimbleController.getCameraId()
    property bool linkOpen: false
    property bool gimbalReported: CameraGimbleController.gimbalReported()
    property bool streaming: CameraGimbleController.isFFMPEGStreamingRunning() === 1
    property string streamMessage: ""
    property string gimbalMessage: ""
    property string videoMessage: ""
    property int videoPercent: -1

    readonly property alias streamButton: streamButton
    readonly property alias triggerButton: triggerButton
    readonly property alias centerButton: centerButton
    readonly property alias videoField: videoField
    readonly property alias videoUploadButton: videoUploadButton
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    function toggleStreaming() {
        if (streaming) {
            CameraGimbleController.stopFFMPEGStreaming()
            streaming = false
            streamMessage = CameraPageRules.streamingToggleMessage(false, false, "")
            return
        }
        var problem = CameraPageRules.streamingProblem(cameraId, CameraGimbleController.getDroneVideoStreamKey())
        if (problem.length > 0) {
            streamMessage = problem
            return
        }
        var name = CameraGimbleController.currentCameraName()
        CameraGimbleController.startFFMPEGStreaming(name)
        streaming = CameraGimbleController.isFFMPEGStreamingRunning() === 1
        streamMessage = CameraPageRules.streamingToggleMessage(true, streaming, name)
    }
    function gimbalStep(kind, direction) {
        gimbalMessage = CameraPageRules.gimbalProblem(linkOpen, gimbalReported)
        if (gimbalMessage.length > 0)
            return
        if (kind === "pitch")
            CameraGimbleController.gimbalPitchStep(direction)
        else if (kind === "yaw")
            CameraGimbleController.gimbalYawStep(direction)
        else
            CameraGimbleController.centerGimbal()
    }
    function uploadVideo() {
        var path = CameraPageRules.localPath(videoField.text)
        var problem = CameraPageRules.videoUploadProblem(TalvoraAccountHandler.getTalvoraLoginStatus())
        if (problem.length > 0) {
            videoMessage = problem
            return
        }
        problem = CameraGimbleController.recordVideoFilePath(path)
        if (problem.length > 0) {
            videoMessage = problem
            return
        }
        videoPercent = 0
        videoMessage = "Uploading video..."
        TalvoraAccountHandler.uploadHDVideo()
    }

    Timer {
        interval: 500
        repeat: true
        running: root.visible
        triggeredOnStart: true
        onTriggered: {
            root.linkOpen = MySerialPort.isSerialPortOpen()
            root.streaming = CameraGimbleController.isFFMPEGStreamingRunning() === 1
        }
    }

    Connections {
        target: CameraGimbleController
        function onCameraSettingChange(id) {
            console.info("Camera Device Id Changed: " + id)
            root.cameraId = id
        }
        function onGimbalDataChanged() { root.gimbalReported = true }
        function onStreamingStopped() {
            root.streaming = false
            root.streamMessage = CameraPageRules.streamingToggleMessage(false, false, "")
        }
    }
    Connections {
        target: TalvoraAccountHandler
        function onFileUpload(msg) {
            root.videoPercent = -1
            root.videoMessage = CameraPageRules.videoUploadMessage(TalvoraAccountHandler.getLastUploadStatus())
        }
    }
    Timer {
        interval: 300
        repeat: true
        running: root.videoPercent >= 0
        onTriggered: root.videoPercent = TalvoraAccountHandler.getFileUploadProgress()
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: StyleGlobalConsts.getButtonPixelSize()
        anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
        spacing: StyleGlobalConsts.getButtonPixelSize()

        // The picture of the local camera.
        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            color: "black"

            Loader {
                id: cameraLoader
                anchors.fill: parent
                active: root.cameraId.length > 0
                sourceComponent: Item {
                    Camera {
                        id: primeCam
                        objectName: "primeCam"
                        deviceId: root.cameraId
                    }
                    VideoOutput {
                        anchors.fill: parent
                        source: primeCam
                        fillMode: VideoOutput.PreserveAspectFit
                    }
                }
            }
            Text {
                objectName: "cameraViewNoCamera"
                anchors.centerIn: parent
                visible: !cameraLoader.active
                width: parent.width * 0.8
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                text: "No camera selected. Choose one in Vehicle Setup, Camera Settings."
                color: "white"
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
            }
        }

        // The controls keep a column of their own width; the picture takes the rest.
        ColumnLayout {
            Layout.fillWidth: false
            Layout.preferredWidth: Math.max(320, StyleGlobalConsts.defaultButtonWidth() * 2.4)
            Layout.maximumWidth: Layout.preferredWidth
            Layout.fillHeight: true
            spacing: StyleGlobalConsts.getSmallLabelPixelSize()

            Text {
                text: LocalStrings.getLocalTextValue("cameraView")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
            }

            VantrelButton {
                id: streamButton
                objectName: "cameraStreamButton"
                Layout.fillWidth: true
                text: root.streaming ? "Stop Streaming" : "Start Streaming"
                onClicked: root.toggleStreaming()
            }
            Text {
                objectName: "cameraStreamMessage"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.streamMessage
                color: StyleGlobalConsts.getTextSecondaryColor()
            }

            Text {
                text: LocalStrings.getLocalTextValue("gimbalLabel")
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            GridLayout {
                columns: 3
                Layout.alignment: Qt.AlignHCenter
                enabled: root.linkOpen
                Item { width: 1; height: 1 }
                VantrelButton { objectName: "gimbalUpButton"; text: "Up"; onClicked: root.gimbalStep("pitch", 1) }
                Item { width: 1; height: 1 }
                VantrelButton { objectName: "gimbalLeftButton"; text: "Left"; onClicked: root.gimbalStep("yaw", -1) }
                VantrelButton {
                    id: centerButton
                    objectName: "gimbalCenterButton"
                    text: "Centre"
                    onClicked: root.gimbalStep("centre", 0)
                }
                VantrelButton { objectName: "gimbalRightButton"; text: "Right"; onClicked: root.gimbalStep("yaw", 1) }
                Item { width: 1; height: 1 }
                VantrelButton { objectName: "gimbalDownButton"; text: "Down"; onClicked: root.gimbalStep("pitch", -1) }
                Item { width: 1; height: 1 }
            }
            VantrelButton {
                id: triggerButton
                objectName: "cameraTriggerButton"
                Layout.fillWidth: true
                enabled: root.linkOpen
                text: LocalStrings.getLocalTextValue("camTrig")
                onClicked: {
                    CameraGimbleController.sendCameraTriggNowMsg()
                    root.gimbalMessage = "Camera triggered."
                }
            }
            Text {
                objectName: "cameraGimbalMessage"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.linkOpen ? root.gimbalMessage : "Connect to the vehicle to move the gimbal or trigger the camera."
                color: StyleGlobalConsts.getTextSecondaryColor()
            }

            Text {
                text: "HD Video Upload"
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            TextField {
                id: videoField
                objectName: "cameraVideoField"
                Layout.fillWidth: true
                selectByMouse: true
                placeholderText: "/path/to/flight-video.mp4"
                enabled: root.videoPercent < 0
            }
            RowLayout {
                VantrelButton {
                    id: videoUploadButton
                    objectName: "cameraVideoUploadButton"
                    text: LocalStrings.getLocalTextValue("upload")
                    enabled: root.videoPercent < 0
                    onClicked: root.uploadVideo()
                }
                VantrelButton {
                    objectName: "cameraVideoCancelButton"
                    text: "Cancel"
                    enabled: root.videoPercent >= 0
                    onClicked: TalvoraAccountHandler.canceluploadHDVideo()
                }
            }
            ProgressBar {
                Layout.fillWidth: true
                visible: root.videoPercent >= 0
                from: 0
                to: 100
                value: Math.max(0, root.videoPercent)
            }
            Text {
                objectName: "cameraVideoMessage"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: root.videoMessage
                color: StyleGlobalConsts.getTextSecondaryColor()
            }
            Item { Layout.fillHeight: true }
        }
    }
}
