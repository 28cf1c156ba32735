import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import "qrc:/"

// The navigation drawer on a stack view like the main window's.
Item {
    id: scene
    width: 1280
    height: 800

    Component {
        id: sceneComponent
        Item {
            anchors.fill: parent
            property alias stack: stack
            property alias nav: nav
            StackView {
                id: stack
                anchors.fill: parent
                initialItem: Rectangle { objectName: "homePage"; color: "white" }
            }
            NavBar {
                id: nav
                anchors.fill: parent
                stackView: stack
            }
        }
    }

    TestCase {
        name: "NavBar"
        when: windowShown

        property var window: null

        function init() {
            window = createTemporaryObject(sceneComponent, scene)
            verify(window !== null)
        }

        function openDrawer() {
            // A drawer still sliding shut takes no click.
            tryCompare(window.nav.drawer, "visible", false)
            mouseClick(window.nav.menuButton)
            tryCompare(window.nav.drawer, "opened", true)
        }

        function entry(textId) {
            var list = findChild(window.nav.drawer.contentItem, "navEntryList")
            for (var i = 0; i < list.count; ++i) {
                var item = list.itemAtIndex(i)
                if (item && item.objectName === "navEntry_" + textId)
                    return item
            }
            return null
        }

        function test_entries_of_existing_pages() {
            var entries = window.nav.entries
            compare(entries.length, 23)
            compare(entries[0].textId, "navbarHomeTitle")
            compare(entries[1].page, "qrc:/MyserilPort.qml")
            compare(entries[2].page, "qrc:/NewFlyView.qml")
            compare(entries[3].page, "qrc:/VehicleSetup.qml")
            compare(entries[4].page, "qrc:/Waypoints.qml")
            compare(entries[5].page, "qrc:/LogListBinFile.qml")
            compare(entries[6].page, "qrc:/FlightLogs.qml")
            compare(entries[7].page, "qrc:/RPALogs.qml")
            compare(entries[8].page, "qrc:/herelinkSettings.qml")
            compare(entries[9].page, "qrc:/FirmwareManual.qml")
            compare(entries[10].page, "qrc:/CameraView.qml")
            compare(entries[11].page, "qrc:/geotagImage.qml")
            compare(entries[12].page, "qrc:/ImageUpload.qml")
            compare(entries[13].page, "qrc:/NpntSetup.qml")
            compare(entries[14].page, "qrc:/FlightApproved.qml")
            compare(entries[15].page, "qrc:/NpntLogs.qml")
            compare(entries[16].page, "qrc:/TalvoraCloudLogin.qml")
            compare(entries[17].page, "qrc:/TeamsPopup.qml")
            compare(entries[18].page, "qrc:/SyncComp.qml")
            compare(entries[19].page, "qrc:/DroneDetailsPage.qml")
            compare(entries[20].page, "qrc:/DroneRequest.qml")
            compare(entries[21].page, "qrc:/Notification.qml")
            compare(entries[22].page, "qrc:/ProjectHome.qml")
            openDrawer()
            compare(entry("navbarSerialPortTitle").contentItem.text, "Serial Port")
            compare(entry("navbarFLyViewTitle").contentItem.text, "Fly View")
            compare(entry("navbarHomeTitle").contentItem.text, "Home")
            compare(entry("navbarVehicleSetupTitle").contentItem.text, "Vehicle Setup")
            compare(entry("logdwnld").contentItem.text, "Download Logs")
            compare(entry("flightLogs").contentItem.text, "Flight Logs")
            compare(entry("navDrawerRPALogText").contentItem.text, "RPA Logs")
            compare(entry("talvoraAccount").contentItem.text, "Talvora Account")
            compare(entry("navDrawerTeamstext").contentItem.text, "Teams")
            compare(entry("navDrawerCloudSyncText").contentItem.text, "Cloud Sync")
            compare(entry("navDrawerDroneDetailsText").contentItem.text, "Drone Details")
            compare(entry("navDrawerDroneRequestText").contentItem.text, "Drone Requests")
            compare(entry("navbarNotificationTitle").contentItem.text, "Notifications")
        }

        // The NPNT pages are listed only on a station with the NPNT path on; the others always.
        function test_npnt_entries_follow_the_flag_data() {
            return [{ tag: "off", npnt: false }, { tag: "on", npnt: true }]
        }
        function test_npnt_entries_follow_the_flag(data) {
            stationFlags.setNpnt(data.npnt)
            openDrawer()
            for (var id of ["npntInit", "pa", "npntLogs"])
                compare(entry(id) !== null, data.npnt, id)
            for (var other of ["cameraView", "navbarGeotaggingTitle", "imguplod", "navbarHomeTitle"])
                verify(entry(other) !== null, other)
            if (data.npnt) {
                mouseClick(entry("pa"))
                tryCompare(window.nav.drawer, "position", 0.0)
                compare(window.stack.currentItem.objectName, "flightApprovedPage")
            }
            stationFlags.setNpnt(false)
        }

        function test_entry_shows_its_page_and_keeps_it() {
            openDrawer()
            mouseClick(entry("navbarSerialPortTitle"))
            tryCompare(window.nav.drawer, "position", 0.0)
            compare(window.stack.depth, 2)
            var connection = window.stack.currentItem
            compare(connection.objectName, "myserilPort")
            compare(window.nav.currentPage, "qrc:/MyserilPort.qml")

            openDrawer()
            mouseClick(entry("navbarFLyViewTitle"))
            compare(window.stack.depth, 2, "pages replace each other above home")
            compare(window.stack.currentItem.objectName, "newFlyView")
            compare(window.stack.currentItem.flyMap.plugin.name, "itemsoverlay", "the run's configured map plugin")

            openDrawer()
            mouseClick(entry("navbarSerialPortTitle"))
            verify(window.stack.currentItem === connection, "the page keeps its state")

            openDrawer()
            mouseClick(entry("navbarHomeTitle"))
            compare(window.stack.depth, 1)
            compare(window.stack.currentItem.objectName, "homePage")
            compare(window.nav.currentPage, "")
        }

        function test_keyboard_reaches_a_page() {
            window.nav.menuButton.forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryCompare(window.nav.drawer, "opened", true)
            var list = findChild(window.nav.drawer.contentItem, "navEntryList")
            tryVerify(function() { return list.activeFocus })
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            compare(window.stack.currentItem.objectName, "myserilPort")
            verify(window.stack.currentItem.activeFocus, "the page takes the keyboard")
        }

        // Keys pressed on a page after the drawer closed belong to the page, never to the drawer's
        // entries (a Return or Space there would jump to another page).
        function test_keys_after_the_drawer_stay_on_the_page() {
            window.nav.showPage("qrc:/NewFlyView.qml")
            window.nav.menuButton.forceActiveFocus()
            keyClick(Qt.Key_Space)
            tryCompare(window.nav.drawer, "opened", true)
            var list = findChild(window.nav.drawer.contentItem, "navEntryList")
            tryVerify(function() { return list.activeFocus })
            while (list.currentIndex > 1)
                keyClick(Qt.Key_Up)
            while (list.currentIndex < 1)
                keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryCompare(window.nav.drawer, "visible", false)
            compare(window.stack.currentItem.objectName, "myserilPort")
            verify(!list.activeFocus, "the entries let go of the keyboard")
            verify(window.stack.currentItem.activeFocus, "the page has the keyboard")
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Space)
            compare(window.stack.currentItem.objectName, "myserilPort")
            compare(window.nav.currentPage, "qrc:/MyserilPort.qml")
        }

        function test_page_can_ask_for_another_page() {
            window.nav.showPage("qrc:/MyserilPort.qml")
            window.stack.currentItem.pageRequested("qrc:/NewFlyView.qml")
            compare(window.stack.currentItem.objectName, "newFlyView")
            window.stack.currentItem.pageRequested("")
            compare(window.stack.depth, 1)
        }

        function test_page_that_does_not_load_changes_nothing() {
            window.nav.showPage("qrc:/NewFlyView.qml")
            var before = window.stack.currentItem
            ignoreWarning(/NavBar: cannot load qrc:\/NoSuchPage.qml/)
            window.nav.showPage("qrc:/NoSuchPage.qml")
            verify(window.stack.currentItem === before)
            compare(window.nav.currentPage, "qrc:/NewFlyView.qml")
        }
    }
}
