import QtQuick 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import SettingsHandlerLib 1.0

// Instrument panel of the fly view: attitude, heights, speeds, battery, GPS, RC signal, mode and
// arming state. The page feeds the values in metres and metres per second with the operator's
// units; the panel converts and formats them.
Rectangle {
    id: panel

    property real roll: 0
    property real pitch: 0
    property real heading: 0
    property real altitude: 0
    property real groundSpeed: 0
    property real airSpeed: 0
    property real climb: 0
    property real batteryVoltage: 0
    // Percent; a negative value or one above 100 means the vehicle does not know it.
    property int batteryRemaining: -1
    property int satellites: 0
    property real hdop: 0
    // GPS_RAW_INT fix_type.
    property int gpsFixType: 0
    // Percent; -1 until the first RC_CHANNELS.
    property int rssi: -1
    property string flightMode: ""
    property string armedText: ""
    property bool armed: false
    // Short labels of the chosen units, and the index of the speed unit in the settings' table.
    property string distanceUnitLabel: "m"
    property string speedUnitLabel: "m/s"
    property int speedUnitIndex: 0

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    readonly property string notAvailable: LocalStrings.getLocalTextValue("na")

    function distanceInUnit(meters) {
        return SettingsHandler.convertMetersIntoFeets(distanceUnitLabel, meters)
    }
    // The settings' integer conversions would round a climb of 1.5 m/s; these keep the decimal.
    function speedInUnit(metersPerSecond) {
        switch (speedUnitIndex) {
        case 1: return SettingsHandler.meterPerSecondToFeetPerSecond(metersPerSecond)
        case 2: return SettingsHandler.metersPerSecondToMilesPerHour(metersPerSecond)
        case 3: return SettingsHandler.metersPerSecondToKilometersPerHour(metersPerSecond)
        case 4: return SettingsHandler.metersPerSecondToKnots(metersPerSecond)
        default: return metersPerSecond
        }
    }
    // Indexed by GPS_FIX_TYPE: no GPS, no fix, 2D, 3D, DGPS, RTK float, RTK fixed, static, PPP.
    readonly property var fixTextIds: ["none", "none", "fix2D", "fix3D", "fixDGPS", "fixRtkFloat",
                                       "fixRtkFixed", "fixStatic", "fixPPP"]

    // Display texts, also read by the tests. Ground, air and vertical speed have no text ids of
    // their own and are labelled with the usual abbreviations after the speed text.
    readonly property string attitudeText: LocalStrings.getLocalTextValue("roll") + " " + roll.toFixed(1) + "°  "
                                           + LocalStrings.getLocalTextValue("pitch") + " " + pitch.toFixed(1) + "°"
    readonly property string headingText: Math.round(heading) + "°"
    readonly property string altitudeText: distanceInUnit(altitude).toFixed(1) + " " + distanceUnitLabel
    readonly property string groundSpeedText: speedInUnit(groundSpeed).toFixed(1) + " " + speedUnitLabel
    readonly property string airSpeedText: speedInUnit(airSpeed).toFixed(1) + " " + speedUnitLabel
    readonly property string climbText: speedInUnit(climb).toFixed(1) + " " + speedUnitLabel
    readonly property string batteryVoltageText: batteryVoltage.toFixed(2) + " V"
    readonly property string batteryRemainingText: batteryRemaining >= 0 && batteryRemaining <= 100
                                                   ? batteryRemaining + LocalStrings.getLocalTextValue("percentUnit")
                                                   : notAvailable
    readonly property string gpsText: satellites + " / " + hdop.toFixed(1)
    readonly property string gpsFixText: gpsFixType >= 0 && gpsFixType < fixTextIds.length
                                         ? LocalStrings.getLocalTextValue(fixTextIds[gpsFixType]) : notAvailable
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
        color: StyleGlobalConsts.getTextPrimaryColor()
        Layout.alignment: Qt.AlignRight
    }

    ColumnLayout {
        id: layout
        anchors.fill: parent
        anchors.margins: StyleGlobalConsts.getTinyLabelPixelSize()
        spacing: StyleGlobalConsts.getTinyLabelPixelSize() / 2

        RowLayout {
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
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

            Label { text: LocalStrings.getLocalTextValue("alt") }
            Value { objectName: "altitudeValue"; text: panel.altitudeText }
            Label { text: LocalStrings.getLocalTextValue("speed") + " GS" }
            Value { objectName: "groundSpeedValue"; text: panel.groundSpeedText }
            Label { text: LocalStrings.getLocalTextValue("speed") + " AS" }
            Value { objectName: "airSpeedValue"; text: panel.airSpeedText }
            Label { text: LocalStrings.getLocalTextValue("speed") + " VS" }
            Value { objectName: "climbValue"; text: panel.climbText }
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
        }
    }
}
