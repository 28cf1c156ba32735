import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import SerialPortLib 1.0
import UIUpdaterLib 1.0
import RCCalibrationControllerLib 1.0

// RC calibration: the channel monitor of channels 1 to 16, whether the vehicle's ranges need a
// calibration, and the capture of each channel's range while the operator moves sticks and switches.
// The controller captures and writes; the page only steps it along the vehicle's RC reports.
Item {
    id: root
    objectName: "rcCalibration"

    readonly property int channelCount: 16
    // Latest values of channels 1 to 16, and the captured ranges.
    property var channelValues: []
    property var minValues: []
    property var maxValues: []
    property int reportedChannels: 0
    property bool capturing: false
    property bool setupNeeded: true
    property string instruction: text("rcCalInst")
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    function text(id) {
        return LocalStrings.getLocalTextValue(id)
    }

    function refreshChannels() {
        var values = []
        for (var i = 0; i < channelCount; ++i)
            values.push(RCCalibrationController.getRCChannelValueAtIndex(i))
        channelValues = values
        reportedChannels = UIUpdater.getRCChannelCounts()
    }

    function refreshRanges() {
        var mins = []
        var maxs = []
        for (var i = 0; i < channelCount; ++i) {
            mins.push(RCCalibrationController.getRCCalibratedMinValues(i))
            maxs.push(RCCalibrationController.getRCCalibratedMaxValues(i))
        }
        minValues = mins
        maxValues = maxs
    }

    function refreshSetupNeeded() {
        setupNeeded = RCCalibrationController.rcSetupNeeded()
    }

    // The channel boxes show the vehicle's map; Set sends the four choices.
    function refreshChannelMap() {
        var choices = RCCalibrationController.attitudeChannelChoices()
        for (var i = 0; i < channelBoxes.length; ++i)
            channelBoxes[i].currentIndex = choices[i]
    }
    function setChannelMap() {
        var result = RCCalibrationController.applyAttitudeChannels(throttleBox.currentIndex, rollBox.currentIndex,
                                                                   pitchBox.currentIndex, yawBox.currentIndex)
        console.info("RcCalibration: channel map " + (result.sent ? "sent" : "refused: " + result.answer))
        messageBox.ask("", result.answer)
    }
    readonly property var channelBoxes: [throttleBox, rollBox, pitchBox, yawBox]
    readonly property alias throttleBox: throttleBox
    readonly property alias rollBox: rollBox
    readonly property alias pitchBox: pitchBox
    readonly property alias yawBox: yawBox
    readonly property alias setChannelsButton: setChannelsButton
    readonly property alias messageBox: messageBox

    function startCapture() {
        RCCalibrationController.saveRCCalCurrentValues()
        capturing = true
        instruction = text("rcCalInst3")
        refreshRanges()
    }

    function finishCapture() {
        capturing = false
        instruction = text("rcCalInst11")
        RCCalibrationController.setRCCalibratedPWMTrimValues()
        RCCalibrationController.writeRCCalibratedPWMValues()
        refreshRanges()
        refreshSetupNeeded()
        instruction = text("rcCalInst12")
    }

    Component.onCompleted: {
        refreshChannels()
        refreshRanges()
        refreshSetupNeeded()
        refreshChannelMap()
    }
    onVisibleChanged: if (visible) refreshChannelMap()

    Connections {
        target: MySerialPort
        // Every store holds the new values when the link says so.
        function onRcPWMChannelSignal() {
            root.refreshChannels()
            if (root.capturing) {
                RCCalibrationController.rcChannelsPWMChanged()
                root.refreshRanges()
            }
        }
        function onParamDownloadSuccessfully() { root.refreshChannelMap() }
    }

    component ChannelBox: ColumnLayout {
        property alias label: boxLabel.text
        property alias currentIndex: box.currentIndex
        property alias box: box
        Label {
            id: boxLabel
            font.family: root.fontFamily
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        ComboBox {
            id: box
            Layout.preferredWidth: 140
            model: RCCalibrationController.attitudeChannelLabels()
        }
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getRectBG1()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: StyleGlobalConsts.getTinyLabelPixelSize()
        spacing: StyleGlobalConsts.getTinyLabelPixelSize() / 2

        Label {
            text: root.text("rcCalLabel")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Label {
            objectName: "rcStatus"
            text: root.setupNeeded ? root.text("rcCalReq") : ""
            visible: text.length > 0
            font.family: root.fontFamily
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Label {
            objectName: "rcInstruction"
            text: root.instruction
            font.family: root.fontFamily
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        // Calibrate stays off until the vehicle reports its RC channels; this says why.
        Label {
            objectName: "rcNoInput"
            text: "No RC channels from the vehicle yet: connect the vehicle and switch on the transmitter."
            visible: !root.capturing && root.reportedChannels === 0
            font.family: root.fontFamily
            color: "#d32f2f"
        }
        Label {
            text: root.text("ChanMoni")
            font.family: root.fontFamily
            color: StyleGlobalConsts.getTextPrimaryColor()
        }

        GridLayout {
            columns: 4
            Layout.fillWidth: true
            Repeater {
                model: root.channelCount
                delegate: RowLayout {
                    Layout.fillWidth: true
                    Label {
                        text: (index + 1) + ":"
                        font.family: root.fontFamily
                        color: StyleGlobalConsts.getTextPrimaryColor()
                    }
                    ProgressBar {
                        Layout.fillWidth: true
                        from: 800
                        to: 2200
                        value: root.channelValues.length > index ? root.channelValues[index] : 0
                    }
                    Label {
                        text: (root.channelValues.length > index ? root.channelValues[index] : 0)
                              + (root.minValues.length > index
                                 ? " [" + root.minValues[index] + " - " + root.maxValues[index] + "]" : "")
                        font.family: root.fontFamily
                        color: StyleGlobalConsts.getTextSecondaryColor()
                    }
                }
            }
        }

        RowLayout {
            VantrelButton {
                objectName: "rcCalibrateButton"
                text: root.text("calibrate")
                enabled: !root.capturing && root.reportedChannels > 0
                onClicked: root.startCapture()
            }
            VantrelButton {
                objectName: "rcDoneButton"
                text: root.text("save")
                enabled: root.capturing
                onClicked: root.finishCapture()
            }
        }

        // Which RC input carries each stick (RCMAP_THROTTLE, RCMAP_ROLL, RCMAP_PITCH, RCMAP_YAW).
        Label {
            text: "Channel Mapping"
            font.family: root.fontFamily
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        RowLayout {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            ChannelBox { id: throttleBox; objectName: "throttleBox"; label: "Throttle" }
            ChannelBox { id: rollBox; objectName: "rollBox"; label: "Roll" }
            ChannelBox { id: pitchBox; objectName: "pitchBox"; label: "Pitch" }
            ChannelBox { id: yawBox; objectName: "yawBox"; label: "Yaw" }
            VantrelButton {
                id: setChannelsButton
                objectName: "setChannelsButton"
                Layout.alignment: Qt.AlignBottom
                text: "Set Channels"
                enabled: !root.capturing
                onClicked: root.setChannelMap()
            }
        }

        Item { Layout.fillHeight: true }
    }

    VantrelConfirmDialog {
        id: messageBox
        objectName: "rcMessage"
        informOnly: true
        // The keys stay on the page, where Escape leads back to the list of pages.
        onClosed: if (root.visible) setChannelsButton.forceActiveFocus()
    }
}
