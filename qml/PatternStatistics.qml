import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0

// The figures of a generated pattern: one label and value per row of `rows` ({key, label}),
// the values taken from `values` by key.
ColumnLayout {
    id: statistics

    property var rows: []
    property var values: ({})
    // Prefix of the value labels' object names.
    property string namePrefix: "patternStat_"

    spacing: 2

    Repeater {
        model: statistics.rows
        delegate: RowLayout {
            Label {
                text: modelData.label
                Layout.preferredWidth: 130
                color: StyleGlobalConsts.getTextSecondaryColor()
            }
            Label {
                objectName: statistics.namePrefix + modelData.key
                text: statistics.values[modelData.key] !== undefined ? String(statistics.values[modelData.key]) : "-"
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
        }
    }
}
