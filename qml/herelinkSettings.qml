import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0

// Joystick settings: the device, its enable switch and options, the stick calibration wizard
// over the transmitter picture, one monitor per axis with its deadband, and the button actions.
// The manager and the wizard are the station's own ("joystickManager", "joystickController").
FocusScope {
    id: root
    objectName: "herelinkSettings"

    signal pageRequested(string page)

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    readonly property var manager: typeof joystickManager !== "undefined" ? joystickManager : null
    readonly property var controller: typeof joystickController !== "undefined" ? joystickController : null
    readonly property var activeJoystick: manager ? manager.activeJoystick : null
    // Latest raw value and deadband of each axis, as the wizard reports them.
    property var axisValues: []
    property var axisDeadbands: []

    function setAxisEntry(list, axis, value) {
        var copy = list.slice()
        copy[axis] = value
        return copy
    }

    Component.onCompleted: {
        if (manager && controller)
            controller.setManager(manager)
        else
            console.warn("herelinkSettings: no joystick manager or wizard in this window")
    }

    Connections {
        target: root.controller
        function onAxisValueChanged(axis, value) { root.axisValues = root.setAxisEntry(root.axisValues, axis, value) }
        function onAxisDeadbandChanged(axis, value) { root.axisDeadbands = root.setAxisEntry(root.axisDeadbands, axis, value) }
        function onStatusTextChanged() { console.info("herelinkSettings: " + root.controller.statusText) }
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    Flickable {
        anchors.fill: parent
        anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
        contentHeight: content.implicitHeight + 40
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: content
            x: StyleGlobalConsts.getButtonPixelSize()
            width: parent.width - 2 * x
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()

            Text {
                text: LocalStrings.getLocalTextValue("joystickSettings")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
            }

            RowLayout {
                spacing: StyleGlobalConsts.getSmallLabelPixelSize()
                Label { text: LocalStrings.getLocalTextValue("joysticks"); font.family: root.fontFamily }
                ComboBox {
                    id: deviceBox
                    objectName: "joystickDeviceBox"
                    Layout.preferredWidth: 300
                    model: root.manager ? root.manager.joystickNames : []
                    currentIndex: root.manager ? model.indexOf(root.manager.activeJoystickName) : -1
                    displayText: count === 0 ? "No joystick attached" : currentText
                    onActivated: root.manager.activeJoystickName = textAt(index)
                }
                Switch {
                    id: enableSwitch
                    objectName: "joystickEnableSwitch"
                    text: "Enable"
                    // Only a calibrated joystick may fly the vehicle.
                    enabled: root.activeJoystick !== null && root.activeJoystick.calibrated
                    checked: root.activeJoystick !== null && root.activeJoystick.joystickEnabled
                    onToggled: root.activeJoystick.joystickEnabled = checked
                }
                Label {
                    visible: root.activeJoystick !== null && !root.activeJoystick.calibrated
                    text: "Calibrate the joystick to enable it."
                    color: StyleGlobalConsts.getTextSecondaryColor()
                }
            }

            // Options of the active joystick.
            Flow {
                Layout.fillWidth: true
                spacing: StyleGlobalConsts.getSmallLabelPixelSize()
                enabled: root.activeJoystick !== null
                CheckBox {
                    objectName: "negativeThrustBox"
                    text: "Negative thrust"
                    checked: root.activeJoystick !== null && root.activeJoystick.negativeThrust
                    onToggled: root.activeJoystick.negativeThrust = checked
                }
                CheckBox {
                    objectName: "accumulatorBox"
                    text: "Throttle accumulator"
                    checked: root.activeJoystick !== null && root.activeJoystick.accumulator
                    onToggled: root.activeJoystick.accumulator = checked
                }
                CheckBox {
                    objectName: "circleCorrectionBox"
                    text: "Circle correction"
                    checked: root.activeJoystick !== null && root.activeJoystick.circleCorrection
                    onToggled: root.activeJoystick.circleCorrection = checked
                }
                CheckBox {
                    objectName: "deadbandBox"
                    text: "Deadband"
                    checked: root.controller !== null && root.controller.deadbandToggle
                    onToggled: root.controller.deadbandToggle = checked
                }
                Label { text: "Transmitter mode"; height: modeBox.height; verticalAlignment: Text.AlignVCenter }
                ComboBox {
                    id: modeBox
                    objectName: "transmitterModeBox"
                    model: ["Mode 1", "Mode 2", "Mode 3", "Mode 4"]
                    currentIndex: root.controller ? root.controller.transmitterMode - 1 : 1
                    onActivated: root.controller.transmitterMode = index + 1
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: StyleGlobalConsts.getButtonPixelSize()

                // The transmitter with the two stick markers the wizard places.
                Item {
                    id: picture
                    Layout.preferredWidth: 512
                    Layout.preferredHeight: 288
                    Image {
                        id: sticksImage
                        anchors.fill: parent
                        source: "qrc:/assets/joystick.png"
                        fillMode: Image.Stretch
                    }
                    Repeater {
                        model: 2
                        Rectangle {
                            objectName: "stickMarker_" + index
                            readonly property var positions: root.controller ? root.controller.stickPositions : []
                            visible: positions.length >= 4
                            width: 18
                            height: 18
                            radius: 9
                            color: StyleGlobalConsts.getThemeColor()
                            border.color: "white"
                            x: (positions[2 * index] || 0) * picture.width - width / 2
                            y: (positions[2 * index + 1] || 0) * picture.height - height / 2
                        }
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: StyleGlobalConsts.getTinyLabelPixelSize()
                    Text {
                        objectName: "joystickStatusText"
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        text: root.activeJoystick === null ? "No joystick attached."
                              : (root.controller && root.controller.statusText.length > 0 ? root.controller.statusText
                                 : (root.activeJoystick.calibrated ? "The joystick is calibrated."
                                                                   : "Click Start to calibrate the joystick."))
                        font.family: root.fontFamily
                        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                        color: StyleGlobalConsts.getTextPrimaryColor()
                    }
                    RowLayout {
                        spacing: StyleGlobalConsts.getSmallLabelPixelSize()
                        VantrelButton {
                            objectName: "joystickSkipButton"
                            text: "Skip"
                            enabled: root.controller !== null && root.controller.skipEnabled
                            onClicked: root.controller.skipButtonClicked()
                        }
                        VantrelButton {
                            objectName: "joystickCancelButton"
                            text: LocalStrings.getLocalTextValue("cancel")
                            enabled: root.controller !== null && root.controller.calibrating
                            onClicked: root.controller.cancelButtonClicked()
                        }
                        VantrelButton {
                            objectName: "joystickNextButton"
                            text: root.controller && root.controller.calibrating ? "Next" : "Start"
                            enabled: root.controller !== null && root.activeJoystick !== null
                                     && (root.controller.calibrating ? root.controller.nextEnabled : true)
                            onClicked: root.controller.nextButtonClicked()
                        }
                    }
                }
            }

            // One monitor per axis: the raw value as a bar, the deadband shaded around the centre;
            // dragging sideways sets the deadband.
            Repeater {
                model: root.activeJoystick ? root.activeJoystick.axisCount : 0
                RowLayout {
                    Layout.fillWidth: true
                    Label { text: "Axis " + index; Layout.preferredWidth: 60 }
                    Rectangle {
                        id: monitor
                        objectName: "axisMonitor_" + index
                        Layout.preferredWidth: 400
                        height: 16
                        color: StyleGlobalConsts.getBackgroundSecondaryColor()
                        border.color: StyleGlobalConsts.getRectBG1()
                        readonly property real value: root.axisValues[index] || 0
                        readonly property real deadband: root.axisDeadbands[index] || 0
                        Rectangle {
                            visible: root.controller !== null && root.controller.deadbandToggle
                            color: Qt.rgba(0.9, 0.4, 0.2, 0.4)
                            width: monitor.width * monitor.deadband / 65536
                            height: parent.height
                            x: (monitor.width - width) / 2
                        }
                        Rectangle {
                            width: 4
                            height: parent.height
                            color: StyleGlobalConsts.getThemeColor()
                            x: (monitor.value + 32768) / 65535 * (monitor.width - width)
                        }
                        MouseArea {
                            anchors.fill: parent
                            enabled: root.controller !== null && root.controller.deadbandToggle
                            onPositionChanged: root.controller.setDeadbandValue(index,
                                Math.round(Math.min(1, Math.abs(mouse.x - width / 2) / (width / 2)) * 32767))
                        }
                    }
                }
            }

            Text {
                text: "Buttons"
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            Flow {
                Layout.fillWidth: true
                spacing: StyleGlobalConsts.getTinyLabelPixelSize()
                Repeater {
                    model: root.activeJoystick ? root.activeJoystick.totalButtonCount : 0
                    Row {
                        spacing: 4
                        Label { text: "Button " + index; width: 70; anchors.verticalCenter: parent.verticalCenter }
                        ComboBox {
                            // The activated signal's own "index" hides the row's.
                            readonly property int button: index
                            objectName: "buttonAction_" + index
                            width: 220
                            model: root.activeJoystick ? root.activeJoystick.assignableActionTitles : []
                            currentIndex: root.activeJoystick ? model.indexOf(root.activeJoystick.buttonActions[button]) : -1
                            onActivated: root.activeJoystick.setButtonAction(button, textAt(index))
                        }
                    }
                }
            }
        }
    }
}
