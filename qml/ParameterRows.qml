import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0

// Editable parameter rows ({key, label, unit}) over a map of texts; an edit is handed to `edited`.
ColumnLayout {
    id: parameterRows

    property var rows: []
    property var values: ({})
    // Prefix of the fields' object names.
    property string namePrefix: "param_"
    // Width of the unit column, wide enough for the longest unit of the rows.
    property int unitWidth: 30

    signal edited(string key, string value)

    spacing: 2

    Repeater {
        model: parameterRows.rows
        delegate: RowLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                text: modelData.label
                Layout.preferredWidth: 110
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            TextField {
                objectName: parameterRows.namePrefix + modelData.key
                Layout.fillWidth: true
                text: parameterRows.values[modelData.key] !== undefined ? String(parameterRows.values[modelData.key]) : ""
                onEditingFinished: parameterRows.edited(modelData.key, text)
            }
            Label {
                text: modelData.unit
                Layout.preferredWidth: parameterRows.unitWidth
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
        }
    }
}
