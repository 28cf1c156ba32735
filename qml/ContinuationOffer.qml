import QtQuick 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import MissionContinuationLib 1.0

// The offer to continue a broken-off mission from its resume point: Continue sends the
// continuation to the vehicle, Later puts it off, Discard (a saved one only) forgets it.
Rectangle {
    id: offer

    property MissionContinuation continuation: null

    visible: continuation !== null && (continuation.offered || continuation.uploading || answerTimer.running)
    width: Math.min(layout.implicitWidth + 24, StyleGlobalConsts.getPt_20() * 2)
    height: layout.implicitHeight + 16
    radius: 4
    color: StyleGlobalConsts.getBackgroundSecondaryColor()
    border.color: StyleGlobalConsts.getThemeColor()
    border.width: 2

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    // The last answer stays readable for a while, also after the offer is gone.
    readonly property bool showsAnswer: continuation !== null && (continuation.uploading || answerTimer.running)

    Connections {
        target: offer.continuation
        function onAnswered(ok, text) { answerTimer.restart() }
    }
    Timer {
        id: answerTimer
        interval: 6000
    }

    ColumnLayout {
        id: layout
        anchors.centerIn: parent
        width: offer.width - 24
        spacing: 6

        Text {
            objectName: "continuationText"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: offer.continuation ? (offer.showsAnswer ? offer.continuation.message : offer.continuation.text) : ""
            font.family: offer.fontFamily
            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        RowLayout {
            spacing: 6
            visible: offer.continuation && offer.continuation.offered
            VantrelButton {
                objectName: "continueMissionButton"
                text: qsTr("Continue mission")
                enabled: offer.continuation && offer.continuation.offered && !offer.continuation.uploading
                onClicked: offer.continuation.continueMission()
            }
            VantrelButton {
                objectName: "continueLaterButton"
                text: qsTr("Later")
                enabled: offer.continuation && !offer.continuation.uploading
                fillColor: StyleGlobalConsts.getRectBG1()
                labelColor: StyleGlobalConsts.getTextPrimaryColor()
                onClicked: offer.continuation.later()
            }
            VantrelButton {
                objectName: "discardContinuationButton"
                visible: offer.continuation && offer.continuation.fromFile
                text: qsTr("Discard")
                enabled: !offer.continuation.uploading
                fillColor: StyleGlobalConsts.redColor()
                onClicked: offer.continuation.discard()
            }
        }
    }
}
