import QtQuick 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0

// The logs page: the station's text logs on a stack of its own, each opened in a log window.
FocusScope {
    id: root
    objectName: "rpaLogs"

    signal pageRequested(string page)

    readonly property alias stack: stack

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    StackView {
        id: stack
        objectName: "rpaLogsStack"
        anchors.fill: parent
        initialItem: "qrc:/logUI.qml"
    }
}
