import QtQuick 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import FlyViewPresenterLib 1.0

// Instrument panel of the fly view: attitude, heights, speeds, battery, GPS, position, RC signal,
// mode and arming state. The page hands over the texts its presenter formatted (units, unknown
// values); while the link is silent the values stay, greyed, with how long nothing came.
Rectangle {
    id: panel

    property real roll: 0
    property real pitch: 0
    property real heading: 0
    property string altitudeText: ""
    property string groundSpeedText: ""
    property string airSpeedText: ""
    property string climbText: ""
    // Flown since the vehicle armed.
    property string coveredDistanceText: ""
    property string batteryVoltageText: ""
    property string batteryRemainingText: ""
    property string gpsFixText: ""
    property string positionText: ""
    property int satellites: 0
    property real hdop: 0
    // Percent; -1 until the first RC_CHANNELS.
    property int rssi: -1
    property string flightMode: ""
    property string armedText: ""
    property bool armed: false
    property bool stale: false
    property string staleText: ""
    property string loadText: ""
    property string sensorHealthText: ""
    property bool sensorsHealthy: true
    property string vibrationText: ""
    // A FlyViewPresenter.VibrationLevel.
    property int vibrationLevel: FlyViewPresenter.VibrationUnknown
    property string batteryAdvice: ""
    property bool batteryReturnAdvised: false

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    readonly property string notAvailable: LocalStrings.getLocalTextValue("na")

    // Display texts, also read by the tests. Ground, air and vertical speed have no text ids of
    // their own and are labelled with the usual abbreviations after the speed text.
    readonly property string attitudeText: LocalStrings.getLocalTextValue("roll") + " " + roll.toFixed(1) + "°  "
                                           + LocalStrings.getLocalTextValue("pitch") + " " + pitch.toFixed(1) + "°"
    readonly property string headingText: Math.round(heading) + "°"
    readonly property string gpsText: satellites + " / " + hdop.toFixed(1)
    readonly property string rssiText: rssi >= 0 ? rssi + LocalStrings.getLocalTextValue("percentUnit") : notAvailable
    readonly property string flightModeText: flightMode.length > 0 ? flightMode : notAvailable
    readonly property string armedStateText: armedText.length > 0 ? armedText : notAvailable

    color: StyleGlobalConsts.getBackgroundSecondaryColor()
    opacity: 0.92
    radius: 6
    implicitWidth: layout.implicitWidth + 2 * layout.anchors.margins
    implicitHeight: layout.implicitHeight + 2 * layout.anchors.margins

    component Label: Text {
        font.family: panel.fontFamily
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
        color: StyleGlobalConsts.getTextSecondaryColor()
    }
    component Value: Text {
        font.family: panel.fontFamily
        font.pixelSize: StyleGlobalConsts.getTextEditPixelSize()
        font.bold: true
        color: panel.stale ? StyleGlobalConsts.getTextSecondaryColor() : StyleGlobalConsts.getTextPrimaryColor()
        opacity: panel.stale ? 0.55 : 1
        Layout.alignment: Qt.AlignRight
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: StyleGlobalConsts.getTinyLabelPixelSize()
        spacing: StyleGlobalConsts.getTinyLabelPixelSize() / 2

        Rectangle {
            objectName: "staleBanner"
            visible: panel.stale
            Layout.fillWidth: true
            implicitHeight: staleLabel.implicitHeight + 8
            color: StyleGlobalConsts.redColor()
            radius: 4
            Text {
                id: staleLabel
                objectName: "staleText"
                anchors.centerIn: parent
                text: panel.staleText
                font.family: panel.fontFamily
                font.pixelSize: StyleGlobalConsts.getTextEditPixelSize()
                font.bold: true
                color: StyleGlobalConsts.whiteColor()
            }
        }

        RowLayout {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            opacity: panel.stale ? 0.55 : 1
            Text {
                objectName: "flightModeValue"
                text: panel.flightModeText
                font.family: panel.fontFamily
                font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
                font.bold: true
                color: StyleGlobalConsts.getThemeColor()
            }
            Rectangle {
                objectName: "armedBadge"
                color: panel.armed ? StyleGlobalConsts.redColor() : StyleGlobalConsts.greenColor()
                radius: 4
                implicitWidth: armedLabel.implicitWidth + 12
                implicitHeight: armedLabel.implicitHeight + 6
                Text {
                    id: armedLabel
                    objectName: "armedValue"
                    anchors.centerIn: parent
                    text: panel.armedStateText
                    font.family: panel.fontFamily
                    font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                    font.bold: true
                    color: StyleGlobalConsts.whiteColor()
                }
            }
        }

        RowLayout {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            AttitudeIndicator {
                objectName: "attitudeIndicator"
                roll: panel.roll
                pitch: panel.pitch
                Layout.preferredWidth: StyleGlobalConsts.getPt_7()
                Layout.preferredHeight: StyleGlobalConsts.getPt_7()
            }
            ColumnLayout {
                spacing: 0
                Label { text: LocalStrings.getLocalTextValue("attitude") }
                Value { objectName: "attitudeValue"; text: panel.attitudeText; Layout.alignment: Qt.AlignLeft }
                Label { text: LocalStrings.getLocalTextValue("yaw") }
                Value { objectName: "headingValue"; text: panel.headingText; Layout.alignment: Qt.AlignLeft }
            }
        }

        GridLayout {
            columns: 2
            columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
            rowSpacing: 2

            // Height above home, not above sea level.
            Label { objectName: "altitudeLabel"; text: LocalStrings.getLocalTextValue("alt") + " " + qsTr("(rel)") }
            Value { objectName: "altitudeValue"; text: panel.altitudeText }
            Label { text: LocalStrings.getLocalTextValue("speed") + " GS" }
            Value { objectName: "groundSpeedValue"; text: panel.groundSpeedText }
            Label { text: LocalStrings.getLocalTextValue("speed") + " AS" }
            Value { objectName: "airSpeedValue"; text: panel.airSpeedText }
            Label { text: LocalStrings.getLocalTextValue("speed") + " VS" }
            Value { objectName: "climbValue"; text: panel.climbText }
            Label { text: LocalStrings.getLocalTextValue("distanceTextLabel") }
            Value { objectName: "coveredDistanceValue"; text: panel.coveredDistanceText }
            Label { text: LocalStrings.getLocalTextValue("batteryv") }
            Value { objectName: "batteryVoltageValue"; text: panel.batteryVoltageText }
            Label { text: LocalStrings.getLocalTextValue("batt") }
            Value { objectName: "batteryRemainingValue"; text: panel.batteryRemainingText }
            Label { text: LocalStrings.getLocalTextValue("gpsFix") }
            Value { objectName: "gpsFixValue"; text: panel.gpsFixText }
            Label { text: LocalStrings.getLocalTextValue("gpssat") + " / HDOP" }
            Value { objectName: "gpsValue"; text: panel.gpsText }
            Label { text: LocalStrings.getLocalTextValue("rssi") }
            Value { objectName: "rssiValue"; text: panel.rssiText }
            Label { text: LocalStrings.getLocalTextValue("position") }
            Value { objectName: "positionValue"; text: panel.positionText }
            Label { text: qsTr("Load") }
            Value { objectName: "loadValue"; text: panel.loadText }
            Label { text: LocalStrings.getLocalTextValue("sensor") }
            Value {
                objectName: "sensorHealthValue"
                text: panel.sensorHealthText
                color: panel.sensorsHealthy || panel.stale ? StyleGlobalConsts.getTextPrimaryColor()
                                                           : StyleGlobalConsts.redColor()
                wrapMode: Text.WordWrap
                Layout.maximumWidth: StyleGlobalConsts.getPt_20()
            }
            Label { text: qsTr("Vibration") }
            Value {
                objectName: "vibrationValue"
                text: panel.vibrationText
                color: panel.stale || panel.vibrationLevel <= FlyViewPresenter.VibrationGood
                       ? StyleGlobalConsts.getTextPrimaryColor()
                       : (panel.vibrationLevel === FlyViewPresenter.VibrationSevere ? StyleGlobalConsts.redColor()
                                                                                    : "#E67E22")
            }
        }
        // In flight: whether the battery holds the way home.
        Text {
            objectName: "batteryAdviceValue"
            visible: text.length > 0
            // As wide as the rows above, never wider.
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            wrapMode: Text.WordWrap
            text: panel.batteryAdvice
            font.family: panel.fontFamily
            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            font.bold: panel.batteryReturnAdvised
            color: panel.batteryReturnAdvised ? StyleGlobalConsts.redColor() : StyleGlobalConsts.getTextSecondaryColor()
        }
    }
}
