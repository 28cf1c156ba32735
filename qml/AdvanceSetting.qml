import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Dialogs 1.3
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import AdvanceSettingLib 1.0
import SerialPortLib 1.0

// Full parameter list of the vehicle with its documentation: search, change one value, upload a
// parameter file and export every parameter to a file.
FocusScope {
    id: root
    objectName: "advanceSetting"

    signal pageRequested(string page)

    readonly property var rows: AdvanceSetting.rows
    property int selectedRow: -1
    readonly property var selectedFields: selectedRow >= 0 && selectedRow < rows.count ? rows.get(selectedRow) : ({})
    readonly property bool uploading: AdvanceSetting.paramStatus === 1 && d.uploadStarted
    readonly property alias searchField: searchField
    readonly property alias paramList: paramList
    readonly property alias editButton: editButton
    readonly property alias importButton: importButton
    readonly property alias exportButton: exportButton
    readonly property alias cancelUploadButton: cancelUploadButton
    readonly property alias uploadProgress: uploadProgress
    readonly property alias messageBox: messageBox
    readonly property alias questionBox: questionBox
    readonly property alias valueDialog: valueDialog
    readonly property alias connectQuestion: connectQuestion
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    function refresh() {
        AdvanceSetting.dataList()
        search(searchField.text)
    }
    function search(text) {
        AdvanceSetting.loadParameters(text)
        selectedRow = -1
    }
    function inform(text) {
        messageBox.informOnly = true
        messageBox.ask("", text)
    }
    function editSelected() {
        if (selectedFields.name === undefined) {
            inform("Please select parameter.")
            return
        }
        // A value typed with the link closed would show in the list without reaching the vehicle.
        if (!MySerialPort.isSerialPortOpen()) {
            connectQuestion.ask("", "Device is not connected! Do you want to connect the device?")
            return
        }
        valueDialog.show(selectedFields)
    }
    // Asks before an upload of the file at `url` (a file URL or a path).
    function importFile(url) {
        d.importPath = AdvanceSetting.localFilePath(url.toString())
        questionBox.informOnly = false
        questionBox.ask("", "Do you want to start uploading parameters?")
    }
    function exportAll() {
        if (AdvanceSetting.exportParameters())
            inform("Parameter file is saved at location : " + AdvanceSetting.getSavedFilePath() + "/ParamFile.param")
        else
            inform(qsTr("The parameter file could not be saved in %1.").arg(AdvanceSetting.getSavedFilePath()))
    }

    onVisibleChanged: if (visible && !uploading) refresh()
    Component.onCompleted: refresh()

    QtObject {
        id: d
        property string importPath: ""
        property bool uploadStarted: false
    }

    Connections {
        target: AdvanceSetting
        function onParamStatusChanged() {
            if (!d.uploadStarted)
                return
            if (AdvanceSetting.paramStatus === 1)
                return
            d.uploadStarted = false
            progressTimer.stop()
            if (AdvanceSetting.paramStatus === 2) {
                uploadProgress.value = 100
                root.inform(AdvanceSetting.skippedNote.length > 0
                            ? "Parameters uploaded successfully." + " " + AdvanceSetting.skippedNote
                            : "Parameters uploaded successfully.")
                root.refresh()
            } else {
                root.inform(qsTr("Parameters were not uploaded. %1").arg(AdvanceSetting.uploadError))
            }
        }
    }

    // The editor announces no progress of its own; the bar follows it while an upload runs.
    Timer {
        id: progressTimer
        interval: 200
        repeat: true
        onTriggered: uploadProgress.value = AdvanceSetting.progress
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: StyleGlobalConsts.getSmallLabelPixelSize()
        spacing: StyleGlobalConsts.getTinyLabelPixelSize()

        RowLayout {
            Layout.fillWidth: true
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()

            TextField {
                id: searchField
                objectName: "searchField"
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.preferredWidth: 120
                focus: true
                placeholderText: "Search Parameter"
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getTextEditPixelSize()
                selectByMouse: true
                onTextChanged: root.search(text)
                // Down goes to the list, on its first row when none is chosen yet.
                Keys.onDownPressed: {
                    if (root.selectedRow < 0 && root.rows.count > 0)
                        root.selectedRow = 0
                    paramList.forceActiveFocus()
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: StyleGlobalConsts.getTinyLabelPixelSize()
            VantrelButton {
                id: editButton
                objectName: "editButton"
                text: qsTr("Edit")
                enabled: !root.uploading
                onClicked: root.editSelected()
            }
            VantrelButton {
                objectName: "refreshButton"
                text: qsTr("Refresh")
                enabled: !root.uploading
                onClicked: root.refresh()
            }
            VantrelButton {
                id: importButton
                objectName: "importButton"
                text: qsTr("Import")
                enabled: !root.uploading
                onClicked: fileDialog.open()
            }
            VantrelButton {
                id: exportButton
                objectName: "exportButton"
                text: qsTr("Export")
                enabled: !root.uploading
                onClicked: root.exportAll()
            }
            VantrelButton {
                objectName: "resetParametersButton"
                text: AdvanceSetting.resetWaiting ? qsTr("Resetting…") : qsTr("Reset all")
                enabled: !root.uploading && !AdvanceSetting.resetWaiting
                fillColor: StyleGlobalConsts.redColor()
                onClicked: resetQuestion.ask("", qsTr("Reset every parameter of the vehicle to its firmware default? "
                                                      + "Calibrations and settings are lost; the defaults hold "
                                                      + "after the vehicle reboots."))
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: root.uploading
            Text {
                text: "Please wait while uploading parameters."
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            ProgressBar {
                id: uploadProgress
                objectName: "uploadProgress"
                Layout.fillWidth: true
                from: 0
                to: 100
            }
            VantrelButton {
                id: cancelUploadButton
                objectName: "cancelUploadButton"
                text: LocalStrings.getLocalTextValue("cancel") || qsTr("Cancel")
                onClicked: {
                    AdvanceSetting.cancelParamProcess()
                    d.uploadStarted = false
                    progressTimer.stop()
                    root.inform(qsTr("The upload was cancelled after %1%.").arg(AdvanceSetting.progress))
                }
            }
        }

        // Column heads.
        Row {
            Layout.fillWidth: true
            Repeater {
                model: [{ t: qsTr("Name"), w: 0.22 }, { t: qsTr("Value"), w: 0.12 }, { t: qsTr("Range / Options"), w: 0.22 },
                        { t: qsTr("Description"), w: 0.44 }]
                Text {
                    width: paramList.width * modelData.w
                    text: modelData.t
                    font.family: root.fontFamily
                    font.bold: true
                    font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                    color: StyleGlobalConsts.getTextPrimaryColor()
                }
            }
        }

        ListView {
            id: paramList
            objectName: "paramList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.rows
            currentIndex: root.selectedRow
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            onCurrentIndexChanged: if (activeFocus) root.selectedRow = currentIndex
            Keys.onReturnPressed: root.editSelected()
            Keys.onEnterPressed: root.editSelected()

            delegate: Rectangle {
                id: rowItem
                objectName: "paramRow_" + model.name
                width: paramList.width - 12
                height: Math.max(nameText.implicitHeight, optionsText.implicitHeight, descText.implicitHeight) + 8
                color: index === root.selectedRow ? Qt.lighter(StyleGlobalConsts.getThemeColor(), 1.6)
                                                  : (index % 2 ? StyleGlobalConsts.getBackgroundPrimaryColor()
                                                               : StyleGlobalConsts.getBackgroundSecondaryColor())
                MouseArea {
                    anchors.fill: parent
                    onClicked: root.selectedRow = index
                    onDoubleClicked: { root.selectedRow = index; root.editSelected() }
                }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        id: nameText
                        width: paramList.width * 0.22
                        text: model.name
                        font.family: root.fontFamily
                        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                        color: StyleGlobalConsts.getTextPrimaryColor()
                        elide: Text.ElideRight
                    }
                    Text {
                        width: paramList.width * 0.12
                        text: model.value
                        font.family: root.fontFamily
                        font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                        color: StyleGlobalConsts.getTextPrimaryColor()
                    }
                    Text {
                        id: optionsText
                        width: paramList.width * 0.22
                        text: model.range || model.options
                        font.family: root.fontFamily
                        font.pixelSize: StyleGlobalConsts.getTinyLabelPixelSize()
                        color: StyleGlobalConsts.getTextSecondaryColor()
                        maximumLineCount: 4
                        elide: Text.ElideRight
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        id: descText
                        width: paramList.width * 0.44 - 12
                        text: model.description
                        font.family: root.fontFamily
                        font.pixelSize: StyleGlobalConsts.getTinyLabelPixelSize()
                        color: StyleGlobalConsts.getTextSecondaryColor()
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }

        Text {
            Layout.fillWidth: true
            visible: root.rows.count === 0
            text: searchField.text.length > 0 ? qsTr("No parameter matches \"%1\".").arg(searchField.text)
                                              : LocalStrings.getLocalTextValue("emptyParameters")
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
    }

    FileDialog {
        id: fileDialog
        title: "Select Param File"
        nameFilters: ["PARAM(*.param)", "TXT(*.txt)"]
        selectExisting: true
        onAccepted: root.importFile(fileUrl)
    }

    UpdateAdvanceParamPoPup {
        id: valueDialog
        objectName: "valueDialog"
        onValueWritten: root.refresh()
        onClosed: paramList.forceActiveFocus()
    }

    VantrelConfirmDialog {
        id: questionBox
        objectName: "uploadQuestion"
        onAccepted: {
            d.uploadStarted = true
            uploadProgress.value = 0
            AdvanceSetting.uploadParamToDevice(d.importPath)
            if (AdvanceSetting.paramStatus === 1)
                progressTimer.start()
        }
    }

    VantrelConfirmDialog {
        id: resetQuestion
        objectName: "resetQuestion"
        onAccepted: AdvanceSetting.resetAllParameters()
    }
    Connections {
        target: AdvanceSetting
        function onResetAnswered(ok, text) { root.inform(text) }
    }

    VantrelConfirmDialog {
        id: messageBox
        objectName: "messageBox"
        informOnly: true
        onClosed: searchField.forceActiveFocus()
    }

    VantrelConfirmDialog {
        id: connectQuestion
        objectName: "connectQuestion"
        onClosed: if (root.visible) paramList.forceActiveFocus()
        onAccepted: root.pageRequested("qrc:/MyserilPort.qml")
    }
}
