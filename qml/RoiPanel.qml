import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0

// Region of interest: the point the camera keeps pointing at during the mission.
ColumnLayout {
    id: panel
    objectName: "roiPanel"

    property var presenter: null
    readonly property var roi: presenter ? presenter.regionOfInterest : ({})

    spacing: 6
    Label {
        text: qsTr("Region of interest")
        font.bold: true
        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        color: StyleGlobalConsts.getTextPrimaryColor()
    }
    Label {
        text: panel.roi.placed ? qsTr("Tap the map or drag the marker to move it.")
                               : qsTr("Tap the map where the camera should point.")
        wrapMode: Text.WordWrap
        Layout.preferredWidth: panel.width
        color: StyleGlobalConsts.getTextSecondaryColor()
    }
    Label {
        objectName: "roiPosition"
        text: panel.roi.placed ? qsTr("%1, %2").arg(Number(panel.roi.latitude).toFixed(6))
                                              .arg(Number(panel.roi.longitude).toFixed(6))
                               : qsTr("None placed")
        color: StyleGlobalConsts.getTextPrimaryColor()
    }
    VantrelButton {
        objectName: "removeRoiButton"
        text: qsTr("Remove")
        enabled: panel.roi.placed === true
        onClicked: panel.presenter.removeRegionOfInterest()
    }
    Item { Layout.fillHeight: true }
}
