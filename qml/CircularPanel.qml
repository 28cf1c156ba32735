import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import PlanTypeLib 1.0

// Circular mission: the centre is tapped on the map, the ring is generated with the rows' altitude,
// radius and speed, the direction and the start angle; the handle on the map resizes it and Reset
// brings back the first circle. The camera points at the centre.
ColumnLayout {
    id: panel
    objectName: "circularPanel"

    property var presenter: null
    readonly property var circle: presenter ? presenter.circle : ({})
    property bool clockwise: true
    property string angle: "0"
    readonly property alias rows: rows

    function generate() {
        var values = Object.assign({}, rows.values)
        values.clockwise = clockwise
        values.angle = angle
        presenter.generateCircle(values)
    }
    // After the map's handle or a reset the panel shows the circle as it now is.
    function follow() {
        if (!presenter.circle.generated)
            return
        clockwise = presenter.circle.clockwise
        angle = String(presenter.circle.angle)
        rows.reload()
    }

    spacing: 6
    onVisibleChanged: if (visible) rows.reload()

    Connections {
        target: panel.presenter
        function onAnswered(ok) { if (ok && panel.visible) panel.follow() }
    }

    Label {
        text: qsTr("Circular mission")
        font.bold: true
        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
        color: StyleGlobalConsts.getTextPrimaryColor()
    }
    Label {
        objectName: "circleHint"
        text: !panel.circle.placed ? qsTr("Tap the map where the centre of the circle goes.")
              : panel.circle.generated ? qsTr("Drag the square handle to resize the circle, the centre to move it.")
              : qsTr("Set the values and generate the circle.")
        wrapMode: Text.WordWrap
        Layout.preferredWidth: panel.width
        color: StyleGlobalConsts.getTextSecondaryColor()
    }
    ShapeParameterRows {
        id: rows
        Layout.fillWidth: true
        presenter: panel.presenter
        planType: PlanType.Circular
        namePrefix: "circleParam_"
    }
    RowLayout {
        Layout.fillWidth: true
        Label {
            text: qsTr("Direction")
            Layout.preferredWidth: 96
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        ComboBox {
            objectName: "circleDirection"
            Layout.fillWidth: true
            // The longest choice would push the box out of the panel.
            Layout.maximumWidth: panel.width - 100
            model: [qsTr("Clockwise"), qsTr("Counter-clockwise")]
            currentIndex: panel.clockwise ? 0 : 1
            onActivated: panel.clockwise = index === 0
        }
    }
    RowLayout {
        Layout.fillWidth: true
        Label {
            text: qsTr("Start angle")
            Layout.preferredWidth: 96
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        TextField {
            objectName: "circleAngle"
            Layout.fillWidth: true
            text: panel.angle
            onEditingFinished: panel.angle = text
        }
        Label {
            text: "°"
            Layout.preferredWidth: 34
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
    }
    RowLayout {
        VantrelButton {
            objectName: "generateCircleButton"
            text: panel.circle.generated ? qsTr("Generate again") : qsTr("Generate")
            enabled: panel.circle.placed === true
            onClicked: panel.generate()
        }
        VantrelButton {
            objectName: "resetCircleButton"
            text: qsTr("Reset")
            enabled: panel.circle.generated === true
            onClicked: panel.presenter.resetCircle()
        }
    }
    LandingRows {
        presenter: panel.presenter
        Layout.fillWidth: true
        textWidth: panel.width
    }
    GridLayout {
        objectName: "circleStatistics"
        visible: panel.circle.generated === true
        columns: 2
        columnSpacing: 12
        rowSpacing: 2
        Repeater {
            model: [
                { label: qsTr("Radius"), key: "radiusText" },
                { label: qsTr("Waypoints"), key: "points" },
                { label: qsTr("Distance"), key: "distanceText" },
                { label: qsTr("Flight time"), key: "timeText" }
            ]
            delegate: Label {
                Layout.row: index
                Layout.column: 0
                text: modelData.label
                color: StyleGlobalConsts.getTextSecondaryColor()
            }
        }
        Repeater {
            model: ["radiusText", "points", "distanceText", "timeText"]
            delegate: Label {
                objectName: "circleStat_" + modelData
                Layout.row: index
                Layout.column: 1
                text: panel.circle[modelData] !== undefined ? String(panel.circle[modelData]) : "-"
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
        }
    }
    Label {
        visible: panel.circle.generated === true && panel.presenter.regionOfInterest.placed === true
        text: qsTr("The camera points at the centre (region of interest).")
        wrapMode: Text.WordWrap
        Layout.preferredWidth: panel.width
        color: StyleGlobalConsts.getTextSecondaryColor()
    }
    Item { Layout.fillHeight: true }
}
