import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import AdvanceSettingLib 1.0
import SerialPortLib 1.0

// Value dialog of one parameter: its documentation, the new value, and a question before a value
// outside the documented range or options is written.
Popup {
    id: popup

    // The row's fields (AdvanceSetting.rowFields).
    property var fields: ({})
    readonly property alias valueField: valueField
    readonly property alias saveButton: saveButton
    readonly property alias rangeQuestion: rangeQuestion
    readonly property string problem: d.problem
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    signal valueWritten(string name, string value)

    function show(rowFields) {
        fields = rowFields
        valueField.text = rowFields.value
        d.problem = ""
        open()
    }
    function save() {
        var text = valueField.text.trim()
        if (!AdvanceSetting.isValueText(text)) {
            d.problem = qsTr("Type a number.")
            return
        }
        if (!MySerialPort.isSerialPortOpen()) {
            d.problem = qsTr("The vehicle is not connected.")
            return
        }
        if (AdvanceSetting.validateParamValue(fields.name, text)) {
            write(text)
            return
        }
        d.pending = text
        rangeQuestion.ask("", "<b>" + fields.name + " value is out of range.</b>" + "<br>Do you want to continue?")
    }
    function write(text) {
        AdvanceSetting.updateValue(fields.index, text)
        console.info("UpdateAdvanceParamPoPup: " + fields.name + " set to " + text)
        close()
        valueWritten(fields.name, text)
    }

    QtObject {
        id: d
        property string problem: ""
        property string pending: ""
    }

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    anchors.centerIn: Overlay.overlay
    width: Math.min(560, parent ? parent.width * 0.9 : 560)
    padding: StyleGlobalConsts.getButtonPixelSize()
    onOpened: { valueField.forceActiveFocus(); valueField.selectAll() }

    background: Rectangle {
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
        border.color: StyleGlobalConsts.getThemeColor()
        radius: 6
    }

    ColumnLayout {
        width: parent.width
        spacing: StyleGlobalConsts.getTinyLabelPixelSize()

        Text {
            text: "Change Value"
            font.family: popup.fontFamily
            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        Text {
            objectName: "paramName"
            text: popup.fields.name || ""
            font.family: popup.fontFamily
            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
            font.bold: true
            color: StyleGlobalConsts.getThemeColor()
        }
        Text {
            Layout.fillWidth: true
            visible: text.length > 0
            text: popup.fields.description || ""
            wrapMode: Text.WordWrap
            font.family: popup.fontFamily
            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        Text {
            Layout.fillWidth: true
            visible: text.length > 0
            text: popup.fields.range || popup.fields.options || ""
            wrapMode: Text.WordWrap
            font.family: popup.fontFamily
            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        TextField {
            id: valueField
            objectName: "valueField"
            Layout.fillWidth: true
            selectByMouse: true
            font.family: popup.fontFamily
            font.pixelSize: StyleGlobalConsts.getTextEditPixelSize()
            onTextChanged: d.problem = ""
            Keys.onReturnPressed: popup.save()
            Keys.onEnterPressed: popup.save()
        }
        Text {
            objectName: "valueProblem"
            visible: text.length > 0
            text: d.problem
            font.family: popup.fontFamily
            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            color: "#d32f2f"
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: StyleGlobalConsts.getSmallLabelPixelSize()
            VantrelButton {
                objectName: "cancelValueButton"
                text: LocalStrings.getLocalTextValue("cancel")
                fillColor: StyleGlobalConsts.getTextSecondaryColor()
                onClicked: popup.close()
            }
            VantrelButton {
                id: saveButton
                objectName: "saveValueButton"
                text: LocalStrings.getLocalTextValue("save")
                onClicked: popup.save()
            }
        }
    }

    VantrelConfirmDialog {
        id: rangeQuestion
        objectName: "rangeQuestion"
        onAccepted: popup.write(d.pending)
    }
}
