import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Dialogs 1.3
import StyleGlobalConstsLib 1.0
import TerrainTransferLib 1.0

// Plans panel of the plan view: the plan is stored as a plan of a project and opened again, the
// project browser is reached from here, KML files come in and go out, and a plan file from
// anywhere on disk is opened. The presenter checks and answers; an action that would replace the
// plan on the screen asks first.
Rectangle {
    id: panel

    property var presenter: null
    // The terrain panel's run (a TerrainTransfer), whose stage this panel repeats.
    property var terrainTransfer: null
    // Shows the project browser (the plan view owns it).
    signal browseRequested()
    // Shows the terrain panel (the plan view owns it).
    signal terrainRequested()

    readonly property alias projectBox: projectBox
    readonly property alias planBox: planBox
    readonly property alias kmlFileField: kmlFileField
    readonly property alias planFileDialog: planFileDialog
    readonly property alias replaceDialog: replaceDialog
    readonly property alias conversionDialog: conversionDialog
    // The stored plans of the project named in the box.
    property var planList: []
    readonly property string nameRefusal: presenter ? presenter.checkPlanNames(projectBox.editText, planBox.editText) : ""

    width: filesColumn.implicitWidth + 20
    height: filesColumn.implicitHeight + 20
    radius: 4
    visible: false
    color: StyleGlobalConsts.getBackgroundSecondaryColor()
    opacity: 0.97

    function listPlans(project) {
        var plan = planBox.editText
        planList = presenter.planNames(project)
        planBox.model = planList
        planBox.editText = plan
    }
    function show() {
        var project = projectBox.editText
        if (project.length === 0)
            project = presenter.currentProject
        projectBox.model = presenter.projectNames()
        projectBox.editText = project
        listPlans(project)
        if (planBox.editText.length === 0)
            planBox.editText = presenter.currentPlan
        if (kmlFileField.text.length === 0)
            kmlFileField.text = presenter.suggestedKmlFile()
        visible = true
    }
    function close() { visible = false }
    // Runs `action` at once on an empty plan, after the operator agreed otherwise.
    function replacePlan(text, action) {
        if (!presenter.downloadReplacesPlan()) {
            action()
            return
        }
        replaceDialog.pending = action
        replaceDialog.ask(qsTr("Replace the plan"), text)
    }
    // The file the open dialog chose (a file URL or a path).
    function openFile(file) {
        replacePlan(qsTr("Open the plan file in place of the plan on the map?"), function() {
            presenter.openPlanFile(file)
            panel.show()
        })
    }
    function openSelected(project, plan) {
        projectBox.editText = project
        planBox.editText = plan
        // A project of an older station opens only once it is converted, when the operator agrees.
        if (presenter.projectNeedsConversion(project)) {
            conversionDialog.project = project
            conversionDialog.plan = plan
            conversionDialog.ask(qsTr("Older project"), presenter.conversionQuestion())
            return
        }
        replacePlan(qsTr("Open plan \"%1\" in place of the plan on the map?").arg(plan), function() {
            presenter.openPlan(project, plan)
        })
    }

    GridLayout {
        id: filesColumn
        anchors.centerIn: parent
        columns: 2
        columnSpacing: 8
        rowSpacing: 6
        Label { text: qsTr("Project"); color: StyleGlobalConsts.getTextPrimaryColor() }
        ComboBox {
            id: projectBox
            objectName: "projectBox"
            editable: true
            Layout.preferredWidth: 260
            onEditTextChanged: panel.listPlans(editText)
        }
        Label { text: qsTr("Plan"); color: StyleGlobalConsts.getTextPrimaryColor() }
        ComboBox {
            id: planBox
            objectName: "planBox"
            editable: true
            Layout.preferredWidth: 260
        }
        Label {
            objectName: "planNameRefusal"
            Layout.columnSpan: 2
            Layout.preferredWidth: 330
            visible: projectBox.editText.length > 0 && planBox.editText.length > 0 && panel.nameRefusal.length > 0
            text: panel.nameRefusal
            wrapMode: Text.WordWrap
            color: "#E74C3C"
        }
        RowLayout {
            Layout.columnSpan: 2
            Layout.alignment: Qt.AlignRight
            spacing: 6
            VantrelButton {
                objectName: "browseProjectsButton"
                text: qsTr("Projects…")
                onClicked: panel.browseRequested()
            }
            VantrelButton {
                objectName: "savePlanButton"
                text: qsTr("Save")
                enabled: presenter.waypointCount > 0 && panel.nameRefusal.length === 0
                onClicked: {
                    var project = projectBox.editText
                    var plan = planBox.editText
                    var save = function() {
                        presenter.savePlan(project, plan)
                        panel.show()
                    }
                    if (!presenter.saveReplacesStoredPlan(project, plan)) {
                        save()
                        return
                    }
                    replaceDialog.pending = save
                    replaceDialog.ask(qsTr("Replace the stored plan"),
                                      qsTr("Plan \"%1\" of project \"%2\" is stored already. Replace it with the plan on the map?")
                                          .arg(plan.trim()).arg(project.trim()))
                }
            }
            VantrelButton {
                objectName: "openPlanButton"
                text: qsTr("Open")
                enabled: panel.planList.indexOf(planBox.editText.trim()) >= 0
                onClicked: panel.openSelected(projectBox.editText.trim(), planBox.editText.trim())
            }
            // A plan file from anywhere on disk: one outside the workspace is copied in as a new plan.
            VantrelButton {
                objectName: "openPlanFileButton"
                text: qsTr("Open file…")
                onClicked: {
                    planFileDialog.folder = presenter.suggestedPlanFolder()
                    console.info("PlanFilesPanel: choosing a plan file in " + planFileDialog.folder)
                    planFileDialog.open()
                }
            }
        }

        Rectangle {
            Layout.columnSpan: 2
            Layout.fillWidth: true
            height: 1
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
        Label { text: qsTr("KML file"); color: StyleGlobalConsts.getTextPrimaryColor() }
        RowLayout {
            spacing: 4
            TextField {
                id: kmlFileField
                objectName: "kmlFileField"
                Layout.preferredWidth: 220
                selectByMouse: true
                placeholderText: qsTr("path of a .kml file")
            }
            VantrelButton {
                objectName: "kmlBrowseButton"
                text: "…"
                onClicked: kmlDialog.open()
            }
        }
        RowLayout {
            Layout.columnSpan: 2
            Layout.alignment: Qt.AlignRight
            spacing: 6
            VantrelButton {
                objectName: "importKmlPathButton"
                text: qsTr("Import path")
                enabled: kmlFileField.text.trim().length > 0
                onClicked: panel.replacePlan(qsTr("Fly the path of the KML file in place of the plan on the map?"),
                                             function() { presenter.importKml(kmlFileField.text, false) })
            }
            VantrelButton {
                objectName: "importKmlAreaButton"
                text: qsTr("Import area")
                enabled: kmlFileField.text.trim().length > 0
                onClicked: panel.replacePlan(qsTr("Survey the polygon of the KML file in place of the plan on the map?"),
                                             function() { presenter.importKml(kmlFileField.text, true) })
            }
            VantrelButton {
                objectName: "exportKmlButton"
                text: qsTr("Export")
                enabled: presenter.waypointCount > 0 && kmlFileField.text.trim().length > 0
                onClicked: presenter.exportKml(kmlFileField.text)
            }
        }
        Label { text: qsTr("Terrain"); color: StyleGlobalConsts.getTextPrimaryColor() }
        VantrelButton {
            objectName: "terrainButton"
            Layout.alignment: Qt.AlignRight
            text: qsTr("Terrain data…")
            onClicked: panel.terrainRequested()
        }
        // The terrain run's stage, its progress or why it failed, while the terrain panel is closed.
        Text {
            objectName: "terrainStatus"
            Layout.columnSpan: 2
            Layout.maximumWidth: 360
            wrapMode: Text.WordWrap
            visible: panel.terrainTransfer !== null && panel.terrainTransfer.stage !== TerrainTransfer.Idle
            text: visible ? panel.terrainTransfer.message : ""
            color: StyleGlobalConsts.getTextSecondaryColor()
        }
    }

    FileDialog {
        id: planFileDialog
        title: qsTr("Plan file")
        selectExisting: true
        nameFilters: [qsTr("Plan files (*.json)"), qsTr("All files (*)")]
        onAccepted: panel.openFile(fileUrl.toString())
    }

    FileDialog {
        id: kmlDialog
        title: qsTr("KML file")
        selectExisting: false
        nameFilters: [qsTr("KML files (*.kml)"), qsTr("All files (*)")]
        onAccepted: kmlFileField.text = fileUrl.toString()
    }

    VantrelConfirmDialog {
        id: conversionDialog
        objectName: "convertProjectDialog"
        parent: Overlay.overlay
        property string project: ""
        property string plan: ""
        onAccepted: {
            if (presenter.convertProject(project))
                panel.openSelected(project, plan)
        }
        onRejected: presenter.conversionDeclined()
    }

    VantrelConfirmDialog {
        id: replaceDialog
        objectName: "replacePlanDialog"
        parent: Overlay.overlay
        property var pending: null
        onAccepted: {
            var action = pending
            pending = null
            if (action)
                action()
        }
        onRejected: pending = null
    }
}
