import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0

// A corridor survey: the centre line is tapped on the map point by point, its points dragged to
// move them; the mission rows, the camera, the corridor's width and turnaround decide the lanes
// along it. The figures of the generated corridor follow.
ScrollView {
    id: panel

    property var presenter: null
    // The corridor parameters as typed (key -> text).
    property var parameters: presenter ? presenter.defaultCorridorParameters() : ({})

    // The operator asks for a straight default corridor where the map is centred.
    signal defaultCorridorRequested()

    readonly property var parameterRows: [
        { key: "width", label: qsTr("Corridor width"), unit: "m" },
        { key: "turnaround", label: qsTr("Turnaround"), unit: "m" },
        { key: "frontOverlap", label: qsTr("Front overlap"), unit: "%" },
        { key: "sideOverlap", label: qsTr("Side overlap"), unit: "%" },
        { key: "sensorWidth", label: qsTr("Sensor width"), unit: "mm" },
        { key: "sensorHeight", label: qsTr("Sensor height"), unit: "mm" },
        { key: "focalLength", label: qsTr("Focal length"), unit: "mm" },
        { key: "imageWidth", label: qsTr("Image width"), unit: "px" },
        { key: "imageHeight", label: qsTr("Image height"), unit: "px" }
    ]
    readonly property var statisticRows: [
        { key: "areaText", label: qsTr("Area") },
        { key: "distanceText", label: qsTr("Distance") },
        { key: "timeText", label: qsTr("Flight time") },
        { key: "lanes", label: qsTr("Lanes") },
        { key: "images", label: qsTr("Images") },
        { key: "points", label: qsTr("Points") },
        { key: "laneSpacingText", label: qsTr("Lane spacing") },
        { key: "triggerDistanceText", label: qsTr("Trigger distance") }
    ]

    function setParameter(key, value) {
        var copy = Object.assign({}, parameters)
        copy[key] = value
        parameters = copy
    }
    function generate() {
        presenter.generateCorridor(parameters)
    }

    Connections {
        target: panel.presenter
        function onPlanOpened() { panel.parameters = panel.presenter.corridorParametersOfPlan() }
    }

    clip: true
    // The panel takes the width its layout gives it; the rows follow that width.
    implicitWidth: 300
    contentWidth: availableWidth

    ColumnLayout {
        objectName: "corridorPanel"
        width: panel.availableWidth
        spacing: 4

        Label {
            text: panel.presenter && panel.presenter.canGenerateCorridor
                  ? qsTr("Tap to extend the centre line, + on a leg to insert a point; drag a point to move it.")
                  : qsTr("Tap the map to place the points of the corridor's centre line.")
            wrapMode: Text.WordWrap
            Layout.preferredWidth: panel.availableWidth
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        MissionRowsPanel {
            presenter: panel.presenter
            Layout.fillWidth: true
        }
        ParameterRows {
            rows: panel.parameterRows
            values: panel.parameters
            namePrefix: "corridorParam_"
            Layout.fillWidth: true
            onEdited: panel.setParameter(key, value)
        }
        Flow {
            Layout.preferredWidth: panel.availableWidth
            spacing: 6
            VantrelButton {
                objectName: "generateCorridorButton"
                text: qsTr("Generate")
                enabled: panel.presenter && panel.presenter.canGenerateCorridor
                onClicked: panel.generate()
            }
            VantrelButton {
                objectName: "uploadCorridorFenceButton"
                text: qsTr("Upload fence")
                enabled: panel.presenter && panel.presenter.corridorGenerated
                onClicked: panel.presenter.uploadFence()
            }
            VantrelButton {
                objectName: "defaultCorridorButton"
                text: qsTr("Default corridor")
                enabled: panel.presenter && panel.presenter.corridorPointCount === 0
                onClicked: panel.defaultCorridorRequested()
            }
            VantrelButton {
                objectName: "removeCorridorPointButton"
                text: qsTr("Remove last point")
                enabled: panel.presenter && panel.presenter.corridorPointCount > 0
                onClicked: panel.presenter.removeLastCorridorPoint()
            }
        }
        // A catalogue camera fills the sensor and image rows above.
        CameraChoice {
            name: "corridorCameraChoice"
            parameters: panel.parameters
            Layout.fillWidth: true
            onPicked: panel.parameters = chosen
        }
        PatternStatistics {
            objectName: "corridorStatistics"
            visible: panel.presenter && panel.presenter.corridorGenerated
            rows: panel.statisticRows
            values: panel.presenter ? panel.presenter.corridorStatistics : ({})
            namePrefix: "corridorStat_"
        }
    }
}
