import QtQuick 2.15
import QtQuick.Controls 2.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import MainWindowGlobalContextLib 1.0
import ReadTeamsLib 1.0

// Navigation drawer of the main window with its menu button. Each page is created on first use
// and kept, so a page keeps its state (the fly view its markers) while another one is shown;
// the home page stays at the bottom of the stack.
Item {
    id: root

    // The window's stack view; the pages go on top of its first item.
    property var stackView: null
    // One entry per page that exists: text id of its title and its document ("" is home).
    property var entries: [
        { textId: "navbarHomeTitle", page: "" },
        { textId: "navbarSerialPortTitle", page: "qrc:/MyserilPort.qml" },
        { textId: "navbarFLyViewTitle", page: "qrc:/NewFlyView.qml" },
        { textId: "navbarVehicleSetupTitle", page: "qrc:/VehicleSetup.qml" },
        { textId: "navbarPlanViewTitle", page: "qrc:/Waypoints.qml" },
        { textId: "logdwnld", page: "qrc:/LogListBinFile.qml" },
        { textId: "flightLogs", page: "qrc:/FlightLogs.qml" },
        { textId: "navDrawerRPALogText", page: "qrc:/RPALogs.qml" },
        { textId: "joystickSettings", page: "qrc:/herelinkSettings.qml" },
        { textId: "navDrawerFirmwareUpgradeText", page: "qrc:/FirmwareManual.qml" },
        { textId: "cameraView", page: "qrc:/CameraView.qml" },
        { textId: "navbarGeotaggingTitle", page: "qrc:/geotagImage.qml" },
        { textId: "imguplod", page: "qrc:/ImageUpload.qml" },
        { textId: "npntInit", page: "qrc:/NpntSetup.qml", npnt: true },
        { textId: "pa", page: "qrc:/FlightApproved.qml", npnt: true },
        { textId: "npntLogs", page: "qrc:/NpntLogs.qml", npnt: true },
        { textId: "talvoraAccount", page: "qrc:/TalvoraCloudLogin.qml" },
        { textId: "navDrawerTeamstext", page: "qrc:/TeamsPopup.qml" },
        { textId: "navDrawerCloudSyncText", page: "qrc:/SyncComp.qml" },
        { textId: "navDrawerDroneDetailsText", page: "qrc:/DroneDetailsPage.qml" },
        { textId: "navDrawerDroneRequestText", page: "qrc:/DroneRequest.qml" },
        { textId: "navbarNotificationTitle", page: "qrc:/Notification.qml" },
        { textId: "openproj", page: "qrc:/ProjectHome.qml" }
    ]
    // The entries the drawer lists: the NPNT pages only on a station with the NPNT path on.
    property var shownEntries: []
    function updateShownEntries() {
        var npnt = MainWindowGlobalContext.npntEnabled()
        shownEntries = entries.filter(function(e) { return !e.npnt || npnt })
    }
    Component.onCompleted: updateShownEntries()
    readonly property string currentPage: d.currentPage
    readonly property alias drawer: drawer
    readonly property alias menuButton: menuButton
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    // The page object of a document, created when first needed; null when it cannot be loaded.
    function page(url) {
        var item = d.pages[url]
        if (item)
            return item
        var component = Qt.createComponent(url)
        if (component.status !== Component.Ready) {
            console.warn("NavBar: cannot load " + url + ": " + component.errorString())
            return null
        }
        item = component.createObject(root, { visible: false })
        if (!item) {
            console.warn("NavBar: cannot create " + url)
            return null
        }
        if (item.pageRequested)
            item.pageRequested.connect(root.showPage)
        d.pages[url] = item
        return item
    }

    function showPage(url) {
        drawer.close()
        if (!stackView)
            return
        if (url === "") {
            stackView.pop(null, StackView.Immediate)
            d.currentPage = ""
            console.info("NavBar: showing home")
            menuButton.forceActiveFocus()
            return
        }
        var item = page(url)
        if (!item)
            return
        if (stackView.currentItem !== item) {
            if (stackView.depth > 1)
                stackView.replace(item, {}, StackView.Immediate)
            else
                stackView.push(item, {}, StackView.Immediate)
        }
        d.currentPage = url
        console.info("NavBar: showing " + url)
        item.forceActiveFocus()
    }

    // A team selection starts the sync of the team's projects, shown on the sync page.
    Connections {
        target: ReadTeams
        function onSyncProject() {
            var sync = root.page("qrc:/SyncComp.qml")
            if (!sync)
                return
            root.showPage("qrc:/SyncComp.qml")
            sync.startSync()
        }
    }

    QtObject {
        id: d
        property var pages: ({})
        property string currentPage: ""
    }

    ToolButton {
        id: menuButton
        objectName: "navMenuButton"
        x: StyleGlobalConsts.getTinyLabelPixelSize() / 2
        y: StyleGlobalConsts.getTinyLabelPixelSize() / 2
        z: 100
        width: StyleGlobalConsts.defaultButtonHeight() * 1.2
        height: width
        focus: true
        onClicked: drawer.open()

        background: Rectangle {
            radius: 4
            color: StyleGlobalConsts.getBackgroundSecondaryColor()
            border.color: menuButton.activeFocus ? StyleGlobalConsts.getThemeColor() : StyleGlobalConsts.getRectBG1()
            border.width: menuButton.activeFocus ? 2 : 1
        }
        contentItem: Item {
            Column {
                anchors.centerIn: parent
                spacing: menuButton.height / 8
                Repeater {
                    model: 3
                    Rectangle {
                        width: menuButton.width * 0.5
                        height: Math.max(2, menuButton.height / 12)
                        radius: height / 2
                        color: StyleGlobalConsts.getTextPrimaryColor()
                    }
                }
            }
        }
    }

    Drawer {
        id: drawer
        objectName: "navDrawer"
        width: Math.max(StyleGlobalConsts.getPt_20(), 220)
        height: root.height
        edge: Qt.LeftEdge
        onAboutToShow: root.updateShownEntries()
        onOpened: {
            console.info("NavBar: menu opened")
            // The keyboard starts on the page shown, never on an entry left over from before.
            for (var i = 0; i < root.shownEntries.length; ++i) {
                if (root.shownEntries[i].page === d.currentPage)
                    entryList.currentIndex = i
            }
            entryList.forceActiveFocus()
        }

        background: Rectangle {
            color: StyleGlobalConsts.getBackgroundPrimaryColor()
        }

        Column {
            anchors.fill: parent

            Rectangle {
                id: headingBar
                width: parent.width
                height: heading.implicitHeight * 2.5
                color: StyleGlobalConsts.getThemeColor()
                Text {
                    id: heading
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.left: parent.left
                    anchors.leftMargin: StyleGlobalConsts.getSmallLabelPixelSize()
                    text: LocalStrings.getLocalTextValue("gcs_title")
                    font.family: root.fontFamily
                    font.pixelSize: StyleGlobalConsts.getNavbarHeadingPixelSize()
                    font.bold: true
                    color: StyleGlobalConsts.getSolidButtonTextColor()
                }
            }

            ListView {
                id: entryList
                objectName: "navEntryList"
                width: parent.width
                // More entries than the window is tall scroll under the heading.
                height: Math.min(contentHeight, drawer.height - headingBar.height)
                clip: true
                model: root.shownEntries
                keyNavigationEnabled: true
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                ScrollIndicator.vertical: ScrollIndicator { }

                function activate(index) {
                    if (index >= 0 && index < root.shownEntries.length)
                        root.showPage(root.shownEntries[index].page)
                }
                Keys.onReturnPressed: activate(currentIndex)
                Keys.onEnterPressed: activate(currentIndex)
                Keys.onSpacePressed: activate(currentIndex)

                delegate: ItemDelegate {
                    objectName: "navEntry_" + modelData.textId
                    width: entryList.width
                    height: StyleGlobalConsts.defaultButtonHeight() * 1.5
                    highlighted: ListView.isCurrentItem
                    onClicked: entryList.activate(index)
                    contentItem: Text {
                        text: LocalStrings.getLocalTextValue(modelData.textId)
                        font.family: root.fontFamily
                        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                        font.bold: root.currentPage === modelData.page
                        color: root.currentPage === modelData.page ? StyleGlobalConsts.getThemeColor()
                                                                     : StyleGlobalConsts.getTextPrimaryColor()
                        verticalAlignment: Text.AlignVCenter
                    }
                }
            }
        }
    }
}
