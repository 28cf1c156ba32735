import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import SensorComponentControllerLib 1.0
import SerialPortLib 1.0

// Sensor calibrations of the vehicle: accelerometer (with the six sides the vehicle asks for),
// compass, level horizon and pressure, the vehicle's messages as a log, Next, cancel and reboot.
FocusScope {
    id: root
    objectName: "sensors"

    signal pageRequested(string page)

    readonly property alias controller: controller
    readonly property alias accelButton: accelButton
    readonly property alias compassButton: compassButton
    readonly property alias levelButton: levelButton
    readonly property alias pressureButton: pressureButton
    readonly property alias nextButton: nextButton
    readonly property alias cancelButton: cancelButton
    readonly property alias rebootButton: rebootButton
    readonly property alias statusLog: statusLog
    readonly property alias messageBox: messageBox
    readonly property alias rebootQuestion: rebootQuestion
    readonly property alias connectQuestion: connectQuestion
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    readonly property bool running: controller.calibrationRunning
    // The setup state is read from the parameters each time; this asks for a new reading.
    property int stateReading: 0
    readonly property bool accelSetupNeeded: stateReading >= 0 && controller.accelSetupNeeded
    readonly property bool compassSetupNeeded: stateReading >= 0 && controller.compassSetupNeeded

    function inform(text) {
        messageBox.ask("", text)
    }
    // Runs `start` when the vehicle is connected; otherwise offers the connection page.
    function whenConnected(start) {
        if (!MySerialPort.isSerialPortOpen()) {
            connectQuestion.ask("", "Device is not connected! Do you want to connect the device?")
            return false
        }
        start()
        return true
    }
    function startLevelHorizon() {
        if (controller.accelSetupNeeded) {
            inform("Accelerometer must be calibrated prior to Level Horizon.")
            return
        }
        whenConnected(function() { controller.calibratelevelHorizon() })
    }
    // A calibration that the vehicle keeps only after a restart.
    function offerReboot(text) {
        rebootQuestion.ask("", text + " " + qsTr("Reboot the vehicle now?"))
    }

    onVisibleChanged: if (visible) stateReading++

    SensorComponentController {
        id: controller
        onCalibrationComplete: root.stateReading++
        statusLog: statusLog
        nextButton: nextButton
        onAccelCalSuccessfullSignal: {
            console.info("sensors: accelerometer calibrated")
            root.offerReboot(LocalStrings.getLocalTextValue("aceelCompleteMessage"))
        }
        onAccelCalFailedSignal: root.inform(LocalStrings.getLocalTextValue("accCalibrationFail"))
        onAccelCalCancelSignal: root.inform(qsTr("The vehicle cancelled the accelerometer calibration."))
        onMagCalSuccessfullSignal: root.offerReboot(LocalStrings.getLocalTextValue("compassCompleteMessage"))
        onMagCalFailedSignal: root.inform(LocalStrings.getLocalTextValue("compassCalFail"))
        onLevelHorizonCompletedSignal: if (!root.running) root.inform(LocalStrings.getLocalTextValue("CompletedCalLevelHor"))
        onPressureCalCompletedSignal: root.inform(LocalStrings.getLocalTextValue("completedPressuereCal"))
        onCancleLevelHorizonCalibrationSignal: root.inform(qsTr("Level horizon calibration cancelled."))
        // The vehicle waits: Next takes the keyboard, so the operator answers each side with one key.
        onNextEnabledChanged: if (nextEnabled) nextButton.forceActiveFocus()
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: StyleGlobalConsts.getSmallLabelPixelSize()
        spacing: StyleGlobalConsts.getTinyLabelPixelSize()

        // What the vehicle's parameters say about its sensors.
        RowLayout {
            spacing: StyleGlobalConsts.getButtonPixelSize()
            Text {
                objectName: "accelState"
                text: root.accelSetupNeeded ? "Accelerometer calibration required" : "Accelerometer is calibrated"
                color: root.accelSetupNeeded ? "#d32f2f" : "#2e7d32"
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            }
            Text {
                objectName: "compassState"
                text: root.compassSetupNeeded ? "Compass calibration required" : "Compass is calibrated"
                color: root.compassSetupNeeded ? "#d32f2f" : "#2e7d32"
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            }
        }

        RowLayout {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            VantrelButton {
                id: accelButton
                objectName: "accelButton"
                focus: true
                text: LocalStrings.getLocalTextValue("accCalibration")
                enabled: !root.running
                onClicked: root.whenConnected(function() { controller.calibrateAccel() })
            }
            VantrelButton {
                id: compassButton
                objectName: "compassButton"
                text: LocalStrings.getLocalTextValue("calibrateCompass")
                enabled: !root.running
                onClicked: root.whenConnected(function() { controller.calibrateCompass() })
            }
            VantrelButton {
                id: levelButton
                objectName: "levelButton"
                text: LocalStrings.getLocalTextValue("calibrateLevelHorizon")
                enabled: !root.running
                onClicked: root.startLevelHorizon()
            }
            VantrelButton {
                id: pressureButton
                objectName: "pressureButton"
                text: LocalStrings.getLocalTextValue("pressureCalibrate")
                enabled: !root.running
                onClicked: root.whenConnected(function() { controller.calibratePressure() })
            }
        }

        RowLayout {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            VantrelButton {
                id: nextButton
                objectName: "nextButton"
                text: qsTr("Next")
                enabled: controller.nextEnabled
                onClicked: controller.nextClicked()
            }
            VantrelButton {
                id: cancelButton
                objectName: "cancelButton"
                text: LocalStrings.getLocalTextValue("cancel")
                fillColor: StyleGlobalConsts.getTextSecondaryColor()
                enabled: root.running
                onClicked: controller.cancelCalibration()
            }
            VantrelButton {
                id: rebootButton
                objectName: "rebootButton"
                text: qsTr("Reboot Vehicle")
                enabled: !root.running
                onClicked: root.whenConnected(function() { rebootQuestion.ask("", qsTr("Reboot the vehicle now?")) })
            }
            Text {
                Layout.leftMargin: StyleGlobalConsts.getSmallLabelPixelSize()
                visible: root.running
                text: LocalStrings.getLocalTextValue("calibrationProcessing")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                color: StyleGlobalConsts.getThemeColor()
            }
        }

        // The on-board compass calibration's progress, one bar per compass the vehicle calibrates.
        ColumnLayout {
            objectName: "compassProgressArea"
            visible: controller.calibrationType === SensorComponentController.CalTypeOnboardCompass
                     && controller.compassCalProgress.length > 0
            spacing: StyleGlobalConsts.getTinyLabelPixelSize() / 2
            Repeater {
                model: controller.compassCalProgress
                delegate: RowLayout {
                    objectName: "compassProgress" + modelData.compass
                    spacing: StyleGlobalConsts.getTinyLabelPixelSize()
                    Text {
                        text: qsTr("Compass %1").arg(modelData.compass)
                        font.family: root.fontFamily
                        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                        color: StyleGlobalConsts.getTextPrimaryColor()
                    }
                    ProgressBar {
                        Layout.preferredWidth: 300
                        from: 0
                        to: 100
                        value: modelData.percent
                    }
                    Text {
                        objectName: "compassPercent" + modelData.compass
                        text: modelData.percent + " %"
                        font.family: root.fontFamily
                        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                        color: StyleGlobalConsts.getTextPrimaryColor()
                    }
                }
            }
        }

        // The sides the vehicle asks for during the accelerometer calibration.
        GridLayout {
            objectName: "orientationArea"
            visible: controller.showOrientationCalArea
            columns: 6
            columnSpacing: StyleGlobalConsts.getTinyLabelPixelSize()
            AccelSidePicture {
                objectName: "sideDown"; title: qsTr("Level")
                visible: controller.orientationCalDownSideVisible
                done: controller.orientationCalDownSideDone; inProgress: controller.orientationCalDownSideInProgress
            }
            AccelSidePicture {
                objectName: "sideLeft"; title: qsTr("Left side"); roll: -90
                visible: controller.orientationCalLeftSideVisible
                done: controller.orientationCalLeftSideDone; inProgress: controller.orientationCalLeftSideInProgress
            }
            AccelSidePicture {
                objectName: "sideRight"; title: qsTr("Right side"); roll: 90
                visible: controller.orientationCalRightSideVisible
                done: controller.orientationCalRightSideDone; inProgress: controller.orientationCalRightSideInProgress
            }
            AccelSidePicture {
                objectName: "sideNoseDown"; title: qsTr("Nose down"); pitch: 90
                visible: controller.orientationCalNoseDownSideVisible
                done: controller.orientationCalNoseDownSideDone; inProgress: controller.orientationCalNoseDownSideInProgress
            }
            AccelSidePicture {
                objectName: "sideTailDown"; title: qsTr("Nose up"); pitch: -90
                visible: controller.orientationCalTailDownSideVisible
                done: controller.orientationCalTailDownSideDone; inProgress: controller.orientationCalTailDownSideInProgress
            }
            AccelSidePicture {
                objectName: "sideUpsideDown"; title: qsTr("Upside down"); roll: 180
                visible: controller.orientationCalUpsideDownSideVisible
                done: controller.orientationCalUpsideDownSideDone; inProgress: controller.orientationCalUpsideDownSideInProgress
            }
        }

        Text {
            Layout.fillWidth: true
            text: controller.showOrientationCalArea ? LocalStrings.getLocalTextValue("accelHelp")
                                                    : LocalStrings.getLocalTextValue("calibrateText")
            wrapMode: Text.WordWrap
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            color: StyleGlobalConsts.getTextSecondaryColor()
        }

        ScrollView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            TextArea {
                id: statusLog
                objectName: "statusLog"
                readOnly: true
                wrapMode: TextEdit.Wrap
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                color: StyleGlobalConsts.getTextPrimaryColor()
                onTextChanged: cursorPosition = length
                background: Rectangle {
                    color: StyleGlobalConsts.getBackgroundPrimaryColor()
                    border.color: StyleGlobalConsts.getRectBG1()
                }
            }
        }
    }

    VantrelConfirmDialog {
        id: messageBox
        objectName: "sensorsMessage"
        informOnly: true
        onClosed: { root.stateReading++; accelButton.forceActiveFocus() }
    }
    VantrelConfirmDialog {
        id: rebootQuestion
        objectName: "rebootQuestion"
        onClosed: { root.stateReading++; accelButton.forceActiveFocus() }
        onAccepted: {
            console.info("sensors: rebooting the vehicle")
            controller.rebootVehicle()
        }
    }
    VantrelConfirmDialog {
        id: connectQuestion
        objectName: "connectQuestion"
        onClosed: if (root.visible) accelButton.forceActiveFocus()
        onAccepted: root.pageRequested("qrc:/MyserilPort.qml")
    }
}
