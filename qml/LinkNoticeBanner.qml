import QtQuick 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import LinkNoticesLib 1.0

// The main window's notice about the link, over whatever page is shown: a reboot under way, the
// communication lost or back, a firmware checksum failure. Lasting notices stay until closed.
Rectangle {
    id: banner

    readonly property alias notices: notices
    readonly property bool warning: notices.kind === LinkNotices.CommunicationLost
                                    || notices.kind === LinkNotices.ChecksumFailed

    visible: notices.kind !== LinkNotices.None
    width: Math.min(row.implicitWidth + 24, parent ? parent.width - 40 : 600)
    height: row.implicitHeight + 12
    radius: 4
    color: warning ? StyleGlobalConsts.redColor() : StyleGlobalConsts.getBackgroundSecondaryColor()
    border.color: StyleGlobalConsts.getThemeColor()

    LinkNotices {
        id: notices
        onChanged: if (kind !== LinkNotices.None && !lasting) hideTimer.restart()
    }
    Timer {
        id: hideTimer
        interval: 5000
        onTriggered: if (!notices.lasting) notices.dismiss()
    }

    RowLayout {
        id: row
        anchors.centerIn: parent
        width: banner.width - 24
        spacing: 8
        Text {
            objectName: "linkNoticeText"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: notices.text
            font.family: LocalStrings.getLocalTextValue("vantrelFont")
            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            color: banner.warning ? StyleGlobalConsts.whiteColor() : StyleGlobalConsts.getTextPrimaryColor()
        }
        VantrelButton {
            objectName: "linkNoticeClose"
            visible: notices.lasting
            text: "\u2715"
            onClicked: notices.dismiss()
        }
    }
}
