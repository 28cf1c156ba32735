import QtQuick 2.15
import QtQuick.Window 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0

// Main window loaded after a successful cloud sign-in, into the same engine as the start-up pages.
Window {
    id: mainWindow
    objectName: "mainWindow"
    visible: true
    width: StyleGlobalConsts.windowWidth()
    height: StyleGlobalConsts.windowHeight()
    title: LocalStrings.getLocalTextValue("gcsTitle")
    color: StyleGlobalConsts.getBackgroundPrimaryColor()

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    StackView {
        id: mainStackView
        objectName: "mainStackView"
        anchors.fill: parent
        initialItem: homePage
    }

    // Navigation drawer and its menu button: they show the pages on top of the home page.
    NavBar {
        id: navBar
        objectName: "navBar"
        anchors.fill: parent
        stackView: mainStackView
    }

    // The link's notices over every page (reboot, communication lost and back, checksum failure).
    LinkNoticeBanner {
        objectName: "linkNoticeBanner"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 0.2
        z: 100
    }

    // The home page: recent projects, connectivity, weather, the station's position and the
    // feature tour.
    Component {
        id: homePage

        Dashboard {
            objectName: "homePage"
            onPageRequested: navBar.showPage(page)
        }
    }
}
