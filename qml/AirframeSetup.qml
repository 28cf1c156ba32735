import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import AirFrameLib 1.0
import VehicleTypeManagerLib 1.0

// The vehicle's frame class and type.
SetupPage {
    id: root
    objectName: "airframeSetup"
    title: "AIRFRAME"

    readonly property alias classBox: classBox
    readonly property alias typeBox: typeBox
    readonly property alias updateButton: updateButton
    readonly property bool plane: VehicleTypeManager.getVehicleType() === "QuadPlane"
                                  || VehicleTypeManager.getVehicleType() === "Plane"

    function reload() {
        classBox.currentIndex = airframe.currentClassPosition()
        typeBox.currentIndex = airframe.currentTypePosition()
        notReported.visible = classBox.currentIndex < 0
    }
    function update() {
        if (classBox.currentIndex < 0 || (!plane && typeBox.currentIndex < 0)) {
            inform(qsTr("Please choose the frame class and type."))
            return
        }
        whenConnected(function() {
            if (airframe.applyAirframe(classBox.currentIndex, typeBox.currentIndex))
                inform(qsTr("The airframe is sent to the vehicle. Reboot the vehicle to use it."))
            else
                inform(qsTr("The airframe was not sent."))
        })
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    AirFrame { id: airframe }

    Text {
        id: notReported
        visible: false
        text: qsTr("The vehicle has not reported a frame this station knows.")
        color: StyleGlobalConsts.getTextSecondaryColor()
        font.family: root.fontFamily
        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
    }

    GridLayout {
        columns: 2
        columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: "Class"; font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize() }
        ComboBox {
            id: classBox
            objectName: "classBox"
            Layout.preferredWidth: 260
            model: airframe.airframeClassLabels()
        }
        Label {
            text: "Type"
            visible: !root.plane
            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
        }
        ComboBox {
            id: typeBox
            objectName: "typeBox"
            visible: !root.plane
            Layout.preferredWidth: 260
            model: airframe.airframeTypeLabels()
        }
    }
    VantrelButton {
        id: updateButton
        objectName: "updateButton"
        text: qsTr("Update")
        onClicked: root.update()
    }
}
