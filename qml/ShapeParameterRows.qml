import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import PlanTypeLib 1.0

// The parameter rows of a generated plan for the current vehicle type, as the presenter gives them:
// title, value, unit and admissible range. `values` holds the texts as typed (title -> text).
ColumnLayout {
    id: root

    property var presenter: null
    property int planType: PlanType.Circular
    property string namePrefix: "shapeParam_"
    property var rows: []
    property var values: ({})
    // Rows the panel's landing rows stand for: not shown here, and taken from the landing.
    readonly property var hiddenTitles: presenter ? presenter.landingRowTitles : []

    function reload() {
        rows = presenter ? presenter.shapeParameterRows(planType) : []
        var typed = {}
        for (var i = 0; i < rows.length; ++i) {
            if (hiddenTitles.indexOf(rows[i].title) < 0)
                typed[rows[i].title] = rows[i].value
        }
        values = typed
    }
    function setValue(title, text) {
        var copy = Object.assign({}, values)
        copy[title] = text
        values = copy
    }
    function fieldName(title) {
        return namePrefix + title.replace(/[^A-Za-z]/g, "")
    }

    spacing: 4
    onHiddenTitlesChanged: reload()

    // Another vehicle brings other rows.
    Connections {
        target: root.presenter
        function onPatternChanged() { root.reload() }
    }

    Repeater {
        model: root.rows
        delegate: RowLayout {
            visible: root.hiddenTitles.indexOf(modelData.title) < 0
            Layout.fillWidth: true
            spacing: 4
            Label {
                text: modelData.title
                Layout.preferredWidth: 96
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            TextField {
                objectName: root.fieldName(modelData.title)
                Layout.fillWidth: true
                text: root.values[modelData.title] !== undefined ? String(root.values[modelData.title]) : ""
                onEditingFinished: root.setValue(modelData.title, text)
            }
            Label {
                text: modelData.unit
                Layout.preferredWidth: 34
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            Label {
                text: modelData.range
                Layout.preferredWidth: 70
                font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                color: StyleGlobalConsts.getTextSecondaryColor()
            }
        }
    }
}
