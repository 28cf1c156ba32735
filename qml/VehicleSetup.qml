import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import ParameterWriterLib 1.0

// Vehicle setup: a list of the setup pages on the left, the chosen one on the right. A page is
// created when first chosen and kept, so a calibration log survives a look at another page.
FocusScope {
    id: root
    objectName: "vehicleSetup"

    signal pageRequested(string page)

    // One entry per setup page: its title and its document.
    property var entries: [
        { title: qsTr("Sensors"), page: "qrc:/sensors.qml" },
        { title: qsTr("Compass"), page: "qrc:/compassConf.qml" },
        { title: qsTr("Airframe"), page: "qrc:/AirframeSetup.qml" },
        { title: qsTr("Arming Checks"), page: "qrc:/armingChecks.qml" },
        { title: qsTr("Return To Launch"), page: "qrc:/returnToLaunch.qml" },
        { title: qsTr("Motor Test"), page: "qrc:/motorTestFile.qml" },
        { title: qsTr("Parachute"), page: "qrc:/ParachuteSettings.qml" },
        { title: qsTr("Terrain"), page: "qrc:/terrainSettings.qml" },
        { title: qsTr("Parameters"), page: "qrc:/AdvanceSetting.qml" },
        { title: qsTr("Flight Modes"), page: "qrc:/FlightModesSetup.qml" },
        { title: qsTr("Spraying"), page: "qrc:/SprayingSetup.qml" },
        { title: qsTr("Camera and Gimbal"), page: "qrc:/CameraSettings.qml" },
        { title: qsTr("Serial Ports"), page: "qrc:/serialParameters.qml" },
        { title: qsTr("Optical Flow"), page: "qrc:/opticalFlow.qml" },
        { title: qsTr("Landing"), page: "qrc:/landingSettings.qml" },
        { title: qsTr("Fence"), page: "qrc:/fenceSettings.qml" },
        { title: qsTr("RC Calibration"), page: "qrc:/RcCalibration.qml" },
        { title: qsTr("Power"), page: "qrc:/PowerSetup.qml" },
        { title: qsTr("ESC Calibration"), page: "qrc:/EscCalibration.qml" },
        { title: qsTr("Safety"), page: "qrc:/safety.qml" },
        { title: qsTr("Mission Altitude"), page: "qrc:/missionAltitude.qml" }
    ]
    readonly property alias entryList: entryList
    readonly property string currentPage: d.currentPage
    readonly property var currentItem: d.currentItem
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    // With takeFocus the chosen page gets the keyboard (as after a choice from the list).
    function showEntry(index, takeFocus) {
        if (index < 0 || index >= entries.length)
            return
        var url = entries[index].page
        var item = d.pages[url]
        if (!item) {
            var component = Qt.createComponent(url)
            if (component.status !== Component.Ready) {
                console.warn("VehicleSetup: cannot load " + url + ": " + component.errorString())
                return
            }
            item = component.createObject(pageArea, { visible: false })
            if (!item) {
                console.warn("VehicleSetup: cannot create " + url)
                return
            }
            item.anchors.fill = pageArea
            if (item.pageRequested)
                item.pageRequested.connect(root.pageRequested)
            d.pages[url] = item
        }
        if (d.currentItem && d.currentItem !== item)
            d.currentItem.visible = false
        item.visible = true
        d.currentItem = item
        d.currentPage = url
        entryList.currentIndex = index
        entryList.positionViewAtIndex(index, ListView.Contain)
        if (takeFocus)
            item.forceActiveFocus()
        console.info("VehicleSetup: showing " + url)
    }

    Component.onCompleted: showEntry(0, false)

    QtObject {
        id: d
        property var pages: ({})
        property string currentPage: ""
        property var currentItem: null
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
    }

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
        spacing: 0

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 200
            color: StyleGlobalConsts.getBackgroundPrimaryColor()

            ListView {
                id: entryList
                objectName: "setupEntryList"
                anchors.fill: parent
                model: root.entries
                focus: true
                keyNavigationEnabled: true
                clip: true
                Keys.onReturnPressed: root.showEntry(currentIndex, true)
                Keys.onEnterPressed: root.showEntry(currentIndex, true)
                Keys.onSpacePressed: root.showEntry(currentIndex, true)
                Keys.onPressed: {
                    if (event.key === Qt.Key_Home) {
                        currentIndex = 0
                        event.accepted = true
                    } else if (event.key === Qt.Key_End) {
                        currentIndex = count - 1
                        event.accepted = true
                    }
                }
                // More pages than fit a short window: the bar shows there are more below.
                ScrollBar.vertical: ScrollBar {
                    objectName: "setupEntryScrollBar"
                    policy: entryList.contentHeight > entryList.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
                }

                delegate: ItemDelegate {
                    objectName: "setupEntry_" + index
                    width: entryList.width
                    height: StyleGlobalConsts.defaultButtonHeight() * 1.3
                    highlighted: ListView.isCurrentItem
                    onClicked: root.showEntry(index, false)
                    contentItem: Text {
                        text: modelData.title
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

        Item {
            id: pageArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            // Escape inside a page goes back to the list of pages.
            Keys.onEscapePressed: entryList.forceActiveFocus()
        }
    }
    // Every page's parameter writes: pending until the vehicle echoes them, or why one failed.
    Rectangle {
        objectName: "parameterWriteStatus"
        visible: ParameterWriter.statusText.length > 0
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: StyleGlobalConsts.getTinyLabelPixelSize()
        z: 2
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
        border.color: ParameterWriter.lastFailed && ParameterWriter.pendingCount === 0
                      ? StyleGlobalConsts.redColor() : StyleGlobalConsts.getThemeColor()
        radius: 4
        width: Math.min(writeStatusLabel.implicitWidth + 24, root.width - 2 * anchors.margins)
        height: writeStatusLabel.implicitHeight + 10
        Text {
            id: writeStatusLabel
            objectName: "parameterWriteStatusText"
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            text: ParameterWriter.statusText
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
    }
}
