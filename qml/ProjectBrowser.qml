import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0

// Project browser of the plan view: the projects of the workspace on the left, the plans of the
// chosen project (newest first) with their type, vehicle, creation time and flight time on the
// right. A plan is opened on the map or exported as KML into its folder.
Popup {
    id: browser

    property var presenter: null
    // The plan view opens the plan (it asks before replacing the plan on the screen).
    signal openRequested(string project, string plan)

    property var projects: []
    property var plans: []
    property string project: ""
    property int planIndex: -1
    readonly property var selectedPlan: planIndex >= 0 && planIndex < plans.length ? plans[planIndex] : null
    readonly property alias searchField: searchField
    readonly property alias deleteDialog: deleteDialog

    function refresh() {
        projects = presenter.projectList()
        var names = projects.map(function(p) { return p.name })
        if (names.indexOf(project) < 0)
            project = names.length > 0 ? names[0] : ""
        choose(project)
    }
    function choose(name) {
        project = name
        plans = name.length > 0 ? presenter.planList(name, searchField.text) : []
        planIndex = plans.length > 0 ? 0 : -1
    }

    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    width: Math.min(parent ? parent.width * 0.8 : 900, 900)
    height: Math.min(parent ? parent.height * 0.75 : 560, 560)
    modal: true
    focus: true
    padding: 12
    onAboutToShow: refresh()

    background: Rectangle {
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
        border.color: StyleGlobalConsts.getThemeColor()
        radius: 6
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Label {
                text: qsTr("Projects")
                font.bold: true
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                color: StyleGlobalConsts.getTextPrimaryColor()
                Layout.fillWidth: true
            }
            TextField {
                id: searchField
                objectName: "planSearchField"
                Layout.preferredWidth: 240
                placeholderText: qsTr("Find a plan by name")
                selectByMouse: true
                onTextChanged: browser.choose(browser.project)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 10

            ListView {
                id: projectView
                objectName: "projectList"
                Layout.preferredWidth: 260
                Layout.fillHeight: true
                clip: true
                model: browser.projects
                delegate: ItemDelegate {
                    objectName: "projectEntry_" + index
                    width: projectView.width
                    highlighted: modelData.name === browser.project
                    onClicked: browser.choose(modelData.name)
                    contentItem: Column {
                        Text {
                            text: modelData.name
                            font.bold: true
                            color: StyleGlobalConsts.getTextPrimaryColor()
                        }
                        Text {
                            text: qsTr("%1 planned, %2 flown").arg(modelData.planned).arg(modelData.completed)
                                  + (modelData.client.length > 0 ? " · " + modelData.client : "")
                            color: StyleGlobalConsts.getTextSecondaryColor()
                        }
                    }
                }
                Label {
                    anchors.centerIn: parent
                    visible: browser.projects.length === 0
                    text: qsTr("No saved plans yet.")
                    color: StyleGlobalConsts.getTextSecondaryColor()
                }
            }

            ListView {
                id: planView
                objectName: "planList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: browser.plans
                delegate: ItemDelegate {
                    objectName: "planEntry_" + index
                    width: planView.width
                    highlighted: index === browser.planIndex
                    onClicked: browser.planIndex = index
                    onDoubleClicked: browser.openRequested(browser.project, modelData.name)
                    contentItem: RowLayout {
                        Text {
                            text: modelData.name
                            font.bold: true
                            Layout.preferredWidth: 150
                            elide: Text.ElideRight
                            color: StyleGlobalConsts.getTextPrimaryColor()
                        }
                        Text {
                            text: modelData.planType
                            Layout.preferredWidth: 90
                            color: StyleGlobalConsts.getTextPrimaryColor()
                        }
                        Text {
                            text: modelData.created
                            Layout.preferredWidth: 170
                            color: StyleGlobalConsts.getTextSecondaryColor()
                        }
                        Text {
                            text: modelData.duration + (modelData.resumable ? " · " + qsTr("can resume") : "")
                            Layout.fillWidth: true
                            elide: Text.ElideRight
                            color: StyleGlobalConsts.getTextSecondaryColor()
                        }
                    }
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 6
            Label {
                objectName: "browserMessage"
                Layout.fillWidth: true
                text: browser.presenter ? browser.presenter.message : ""
                elide: Text.ElideRight
                color: StyleGlobalConsts.getTextSecondaryColor()
            }
            VantrelButton {
                objectName: "browserDeleteButton"
                text: qsTr("Delete")
                // A team without the delete right on this plan is not offered it.
                visible: browser.selectedPlan === null
                         || browser.presenter.mayDeletePlan(browser.project, browser.selectedPlan.name)
                enabled: browser.selectedPlan !== null
                onClicked: deleteDialog.ask(qsTr("Delete plan"),
                                            qsTr("Delete plan \"%1\" of project \"%2\" and all its files?")
                                                .arg(browser.selectedPlan.name).arg(browser.project))
            }
            VantrelButton {
                objectName: "browserExportKmlButton"
                text: qsTr("Export KML")
                enabled: browser.selectedPlan !== null
                onClicked: browser.presenter.exportPlanKml(browser.project, browser.selectedPlan.name)
            }
            VantrelButton {
                objectName: "browserOpenButton"
                text: qsTr("Open")
                enabled: browser.selectedPlan !== null
                onClicked: browser.openRequested(browser.project, browser.selectedPlan.name)
            }
            VantrelButton {
                objectName: "browserCloseButton"
                text: qsTr("Close")
                fillColor: StyleGlobalConsts.getRectBG1()
                labelColor: StyleGlobalConsts.getTextPrimaryColor()
                onClicked: browser.close()
            }
        }
    }

    VantrelConfirmDialog {
        id: deleteDialog
        objectName: "deletePlanDialog"
        parent: Overlay.overlay
        onAccepted: {
            browser.presenter.deletePlan(browser.project, browser.selectedPlan.name)
            browser.refresh()
        }
    }
}
