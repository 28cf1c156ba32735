import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0

// The vehicle a plan is made for and, for a plane or quad-plane, the rows of its take-off and
// landing: the take-off and approach altitudes in the display unit, the approach and landing
// points (also dragged on the map as markers A and L). The presenter checks and applies what is
// typed and says what is missing.
ColumnLayout {
    id: rows

    property var presenter: null
    // The pattern panels show the vehicle with their mission rows already.
    property bool showVehicle: true
    property real textWidth: 260
    readonly property var vehicles: [qsTr("QuadCopter"), qsTr("Plane"), qsTr("QuadPlane")]
    readonly property var landingRows: presenter ? presenter.landingRows : []
    readonly property var landing: presenter ? presenter.landing : ({})

    spacing: 2
    // Nothing to show for a copter's plan where the panel has its vehicle choice already.
    visible: showVehicle || landingRows.length > 0

    RowLayout {
        visible: rows.showVehicle
        Layout.fillWidth: true
        Label {
            text: qsTr("Vehicle")
            Layout.preferredWidth: 110
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        ComboBox {
            objectName: "planVehicle"
            Layout.fillWidth: true
            model: rows.vehicles
            currentIndex: rows.presenter ? rows.presenter.vehicleType : 0
            onActivated: rows.presenter.vehicleType = index
        }
    }

    Label {
        visible: rows.landingRows.length > 0
        text: qsTr("Take-off and landing")
        font.bold: true
        color: StyleGlobalConsts.getTextPrimaryColor()
    }

    Repeater {
        model: rows.landingRows
        // An altitude is one row: title, value, unit. A point takes the width below its title, so
        // its latitude and longitude can be read whole.
        delegate: ColumnLayout {
            readonly property bool isPoint: modelData.unit === "°"
            Layout.fillWidth: true
            spacing: 1
            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                Label {
                    text: modelData.title
                    Layout.preferredWidth: 118
                    Layout.fillWidth: isPoint
                    color: StyleGlobalConsts.getTextPrimaryColor()
                }
                TextField {
                    objectName: visible ? "landingRow_" + modelData.key : ""
                    visible: !isPoint
                    Layout.fillWidth: true
                    text: modelData.value
                    placeholderText: isPoint ? qsTr("latitude, longitude") : ""
                    selectByMouse: true
                    // A point's text is read from its start.
                    onTextChanged: if (!activeFocus) cursorPosition = 0
                    onEditingFinished: if (text !== modelData.value) rows.presenter.setLandingRow(modelData.key, text)
                }
                Label {
                    visible: !isPoint
                    text: modelData.unit
                    Layout.preferredWidth: 30
                    color: StyleGlobalConsts.getTextPrimaryColor()
                }
                // Proposed (it follows the plan) or placed by the operator.
                Label {
                    visible: isPoint
                    text: modelData.hint
                    font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                    color: StyleGlobalConsts.getTextSecondaryColor()
                }
            }
            TextField {
                objectName: visible ? "landingRow_" + modelData.key : ""
                visible: isPoint
                Layout.fillWidth: true
                text: modelData.value
                placeholderText: isPoint ? qsTr("latitude, longitude") : ""
                selectByMouse: true
                // A point's text is read from its start.
                onTextChanged: if (!activeFocus) cursorPosition = 0
                onEditingFinished: if (text !== modelData.value) rows.presenter.setLandingRow(modelData.key, text)
            }
        }
    }

    Label {
        objectName: "landingRefusal"
        visible: rows.landingRows.length > 0 && rows.landing.refusal !== undefined && rows.landing.refusal.length > 0
        text: rows.landing.refusal !== undefined ? rows.landing.refusal : ""
        wrapMode: Text.WordWrap
        Layout.preferredWidth: rows.textWidth
        color: "#C0392B"
    }

    VantrelButton {
        objectName: "proposeLandingButton"
        visible: rows.landingRows.length > 0
        text: qsTr("Propose landing again")
        enabled: rows.landing.shown === true && (rows.landing.landPlaced === true || rows.landing.approachPlaced === true)
        onClicked: rows.presenter.proposeLanding()
    }
}
