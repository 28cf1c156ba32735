import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import SurveyPatternCreatorLib 1.0

// Spray lines over the area drawn with the survey tool: the mission rows, the line spacing and
// trigger distance, the lane angle, turnaround and start corner, the pump rate and spraying speed
// (sent to the vehicle's sprayer when the pattern is generated), the heading lock, continuous or
// optimised spraying and the cross-grid pass; then the figures of the generated pattern.
ScrollView {
    id: panel

    property var presenter: null
    // The spraying parameters as typed (key -> text or flag).
    property var parameters: presenter ? presenter.defaultSprayingParameters() : ({})

    readonly property var parameterRows: [
        { key: "spacing", label: qsTr("Line spacing"), unit: "m" },
        { key: "trigger", label: qsTr("Spray trigger"), unit: "m" },
        { key: "angle", label: qsTr("Lane angle"), unit: "°" },
        { key: "turnaround", label: qsTr("Turnaround"), unit: presenter ? presenter.distanceUnit : "m" },
        { key: "pumpRate", label: "Pump Rate", unit: "%" },
        { key: "sprayingSpeed", label: "Spraying Speed", unit: "cm/s" }
    ]
    readonly property var entryCorners: [
        { text: qsTr("Top left"), value: SurveyPatternCreator.TOP_LEFT },
        { text: qsTr("Bottom left"), value: SurveyPatternCreator.BOTTOM_LEFT },
        { text: qsTr("Top right"), value: SurveyPatternCreator.TOP_RIGHT },
        { text: qsTr("Bottom right"), value: SurveyPatternCreator.BOTTOM_RIGHT }
    ]
    readonly property var statisticRows: [
        { key: "sprayedAreaText", label: qsTr("Sprayed area") },
        { key: "fieldAreaText", label: qsTr("Field area") },
        { key: "spraySpots", label: qsTr("Spray lines") },
        { key: "distanceText", label: qsTr("Distance") },
        { key: "timeText", label: qsTr("Flight time") },
        { key: "points", label: qsTr("Points") },
        { key: "lineSpacingText", label: qsTr("Line spacing") },
        { key: "triggerDistanceText", label: qsTr("Spray trigger") },
        { key: "headingText", label: qsTr("Heading") },
        { key: "optimisationText", label: qsTr("Optimised spraying") }
    ]

    function setParameter(key, value) {
        var copy = Object.assign({}, parameters)
        copy[key] = value
        parameters = copy
    }
    function generate() {
        presenter.generateSpraying(parameters)
    }

    Connections {
        target: panel.presenter
        function onPlanOpened() { panel.parameters = panel.presenter.sprayingParametersOfPlan() }
        // The turnaround is typed in the display unit.
        function onUnitsShownAnew() { panel.parameters = panel.presenter.parametersInNewUnits(panel.parameters, ["turnaround"], []) }
    }

    clip: true
    // The panel takes the width its layout gives it; the rows follow that width.
    implicitWidth: 300
    contentWidth: availableWidth

    ColumnLayout {
        objectName: "sprayingPanel"
        width: panel.availableWidth
        spacing: 4

        Label {
            text: panel.presenter && panel.presenter.canGenerateSurvey ? qsTr("Drag a corner to reshape the field.")
                                                                      : qsTr("Tap the map to add the corners of the field.")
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
            namePrefix: "sprayingParam_"
            unitWidth: 36
            Layout.fillWidth: true
            onEdited: panel.setParameter(key, value)
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                text: qsTr("Start corner")
                Layout.preferredWidth: 110
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            ComboBox {
                objectName: "sprayingEntryCorner"
                Layout.fillWidth: true
                model: panel.entryCorners
                currentIndex: panel.parameters.entry !== undefined ? Number(panel.parameters.entry) : 0
                textRole: "text"
                onActivated: panel.setParameter("entry", panel.entryCorners[index].value)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Switch {
                objectName: "headingLockSwitch"
                text: qsTr("Lock heading")
                checked: panel.parameters.headingLock === true
                onToggled: panel.setParameter("headingLock", checked)
            }
            TextField {
                objectName: "sprayingParam_heading"
                enabled: panel.parameters.headingLock === true
                Layout.fillWidth: true
                text: panel.parameters.heading !== undefined ? String(panel.parameters.heading) : ""
                onEditingFinished: panel.setParameter("heading", text)
            }
            Label {
                text: "°"
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
        }
        // Exactly one of the two is ticked.
        RowLayout {
            Layout.fillWidth: true
            CheckBox {
                objectName: "continuousSprayingBox"
                text: "Continuous\nSpraying"
                // The ticks follow the choice: a click chooses, it never clears both.
                checkable: false
                checked: panel.parameters.optimise !== true
                onClicked: panel.setParameter("optimise", false)
            }
            CheckBox {
                objectName: "optimizeSprayingBox"
                text: "Optimize\nSpraying"
                checkable: false
                checked: panel.parameters.optimise === true
                onClicked: panel.setParameter("optimise", true)
            }
        }
        CrossGridPanel {
            presenter: panel.presenter
            laneAngle: panel.parameters.angle !== undefined ? String(panel.parameters.angle) : "0"
            textWidth: panel.availableWidth
            Layout.fillWidth: true
        }
        Flow {
            Layout.preferredWidth: panel.availableWidth
            spacing: 6
            VantrelButton {
                objectName: "generateSprayingButton"
                text: qsTr("Generate")
                enabled: panel.presenter && panel.presenter.canGenerateSurvey
                onClicked: panel.generate()
            }
            VantrelButton {
                objectName: "uploadSprayingFenceButton"
                text: qsTr("Upload fence")
                enabled: panel.presenter && panel.presenter.sprayingGenerated
                onClicked: panel.presenter.uploadFence()
            }
            VantrelButton {
                objectName: "removeSprayingCornerButton"
                text: qsTr("Remove last corner")
                enabled: panel.presenter && panel.presenter.surveyVertexCount > 0
                onClicked: panel.presenter.removeSurveyVertex(panel.presenter.surveyVertexCount - 1)
            }
        }
        // Applied at the next generation, like the rows above.
        OvershootSides {
            presenter: panel.presenter
            textWidth: panel.availableWidth
            Layout.fillWidth: true
        }
        PatternStatistics {
            objectName: "sprayingStatistics"
            visible: panel.presenter && panel.presenter.sprayingGenerated
            rows: panel.statisticRows
            values: panel.presenter ? panel.presenter.sprayingStatistics : ({})
            namePrefix: "sprayingStat_"
        }
    }
}
