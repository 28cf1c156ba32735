import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import ProjectHomePresenterLib 1.0

// Project home: the four figures, the recent projects with their map images, every project (or
// those a search finds) in the chosen order, and the plans of the project picked, all of them or
// only the open or only the flown ones. A plan opens in the plan view. The presenter decides.
Item {
    id: root
    objectName: "projectHome"

    // The host shows the page named (the plan view when a plan is opened).
    signal pageRequested(string page)

    readonly property alias presenter: presenter
    readonly property alias deleteDialog: deleteDialog
    readonly property alias conversionDialog: conversionDialog
    readonly property alias noticeDialog: noticeDialog
    readonly property alias searchField: searchField
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    property bool lastAnswerOk: true

    readonly property var figures: [
        { name: "figureFlown", title: qsTr("Completed flights"), value: presenter.flownPlans },
        { name: "figureProjects", title: qsTr("Projects"), value: presenter.projectCount },
        { name: "figureFlightTime", title: qsTr("Flight time (h:min)"), value: presenter.flightTime },
        { name: "figureWarnings", title: qsTr("Warnings"), value: presenter.warnings }
    ]
    readonly property var sortMethods: [
        { text: qsTr("Newest first"), value: ProjectHomePresenter.NewestFirst },
        { text: qsTr("Oldest first"), value: ProjectHomePresenter.OldestFirst },
        { text: qsTr("As stored"), value: ProjectHomePresenter.AsStored }
    ]
    readonly property var planFilters: [
        { name: "planFilterAll", text: qsTr("All plans"), value: ProjectHomePresenter.AllPlans },
        { name: "planFilterOpen", text: qsTr("Open"), value: ProjectHomePresenter.OpenPlans },
        { name: "planFilterFlown", text: qsTr("Flown"), value: ProjectHomePresenter.FlownPlans }
    ]

    function openProject(name) {
        if (presenter.openProject(name) === ProjectHomePresenter.ConversionNeeded) {
            conversionDialog.project = name
            conversionDialog.ask(qsTr("Older project"), presenter.conversionQuestionText())
        }
    }
    function openPlan(name) {
        if (presenter.openPlan(name))
            root.pageRequested("qrc:/Waypoints.qml")
    }
    function askDelete(name) {
        deleteDialog.project = name
        deleteDialog.ask(LocalStrings.getLocalTextValue("delproj"),
                         LocalStrings.getLocalTextValue("deletProjectMessage") + "\n\"" + name + "\"")
    }

    onVisibleChanged: if (visible) presenter.refresh()
    Component.onCompleted: presenter.refresh()

    ProjectHomePresenter {
        id: presenter
        onAnswered: {
            root.lastAnswerOk = ok
            messageTimer.restart()
        }
    }
    Timer {
        id: messageTimer
        interval: 6000
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    ColumnLayout {
        anchors.fill: parent
        // Room for the drawer's menu button in the top left corner.
        anchors.leftMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
        anchors.rightMargin: 16
        anchors.topMargin: 10
        anchors.bottomMargin: 10
        spacing: 10

        // ---- Figures ----
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: root.figures
                Rectangle {
                    objectName: modelData.name
                    Layout.fillWidth: true
                    Layout.preferredHeight: figureColumn.implicitHeight + 16
                    radius: 6
                    color: StyleGlobalConsts.getBackgroundSecondaryColor()
                    border.color: StyleGlobalConsts.getRectBG1()
                    readonly property string valueText: String(modelData.value)
                    Column {
                        id: figureColumn
                        anchors.centerIn: parent
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.value
                            font.family: root.fontFamily
                            font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
                            font.bold: true
                            color: StyleGlobalConsts.getThemeColor()
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: modelData.title
                            font.family: root.fontFamily
                            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                            color: StyleGlobalConsts.getTextSecondaryColor()
                        }
                    }
                }
            }
        }

        // ---- Search and order ----
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Label {
                text: qsTr("Recent projects")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
                Layout.fillWidth: true
            }
            TextField {
                id: searchField
                objectName: "projectSearchField"
                Layout.preferredWidth: 280
                placeholderText: qsTr("Find a project by name or client")
                selectByMouse: true
                onTextChanged: presenter.searchText = text
            }
            ComboBox {
                id: sortBox
                objectName: "projectSortBox"
                Layout.preferredWidth: 170
                model: root.sortMethods
                textRole: "text"
                currentIndex: root.sortMethods.findIndex(function(m) { return m.value === presenter.sortMethod })
                onActivated: presenter.sortMethod = root.sortMethods[index].value
            }
        }

        // ---- Recent projects ----
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Repeater {
                model: presenter.recentProjects
                Rectangle {
                    objectName: "recentProject_" + index
                    readonly property string projectName: modelData.name
                    Layout.preferredWidth: Math.min(220, (root.width - 140) / 5)
                    Layout.preferredHeight: tileColumn.implicitHeight + 12
                    radius: 6
                    color: StyleGlobalConsts.getBackgroundSecondaryColor()
                    border.color: presenter.project === modelData.name ? StyleGlobalConsts.getThemeColor()
                                                                       : StyleGlobalConsts.getRectBG1()
                    border.width: presenter.project === modelData.name ? 2 : 1
                    Column {
                        id: tileColumn
                        x: 6
                        y: 6
                        width: parent.width - 12
                        spacing: 3
                        Rectangle {
                            width: parent.width
                            height: width * 0.6
                            color: StyleGlobalConsts.getRectBG1()
                            clip: true
                            Image {
                                anchors.fill: parent
                                source: modelData.icon
                                visible: modelData.icon.length > 0
                                fillMode: Image.PreserveAspectCrop
                                // The picture is replaced in place when the plan is saved again.
                                cache: false
                                asynchronous: true
                            }
                            Text {
                                anchors.centerIn: parent
                                visible: modelData.icon.length === 0
                                text: qsTr("No map image yet")
                                color: StyleGlobalConsts.getTextSecondaryColor()
                                font.family: root.fontFamily
                            }
                        }
                        Text {
                            width: parent.width
                            text: modelData.name
                            elide: Text.ElideRight
                            font.family: root.fontFamily
                            font.bold: true
                            color: StyleGlobalConsts.getTextPrimaryColor()
                        }
                        Text {
                            width: parent.width
                            text: modelData.client.length > 0 ? modelData.client : modelData.created
                            elide: Text.ElideRight
                            font.family: root.fontFamily
                            color: StyleGlobalConsts.getTextSecondaryColor()
                        }
                        Text {
                            width: parent.width
                            text: qsTr("%1 open · %2 flown").arg(modelData.openPlans).arg(modelData.flownPlans)
                            font.family: root.fontFamily
                            color: StyleGlobalConsts.getTextSecondaryColor()
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.openProject(modelData.name)
                    }
                }
            }
            Item { Layout.fillWidth: true }
        }

        // ---- Every project, and the plans of the one picked ----
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 10

            Rectangle {
                Layout.preferredWidth: Math.max(320, root.width * 0.4)
                Layout.fillHeight: true
                radius: 6
                color: StyleGlobalConsts.getBackgroundSecondaryColor()
                border.color: StyleGlobalConsts.getRectBG1()
                ListView {
                    id: projectView
                    objectName: "projectListView"
                    anchors.fill: parent
                    anchors.margins: 6
                    clip: true
                    model: presenter.projects
                    ScrollIndicator.vertical: ScrollIndicator { }
                    delegate: ItemDelegate {
                        objectName: "projectRow_" + index
                        width: projectView.width
                        highlighted: presenter.project === modelData.name
                        onClicked: root.openProject(modelData.name)
                        contentItem: RowLayout {
                            Column {
                                Layout.fillWidth: true
                                Text {
                                    text: modelData.name + (modelData.client.length > 0 ? "  ·  " + modelData.client : "")
                                    font.family: root.fontFamily
                                    font.bold: true
                                    color: StyleGlobalConsts.getTextPrimaryColor()
                                }
                                Text {
                                    text: (modelData.onStation ? "" : qsTr("Not on this station yet · "))
                                          + modelData.created + "  ·  "
                                          + qsTr("%1 open, %2 flown").arg(modelData.openPlans).arg(modelData.flownPlans)
                                    font.family: root.fontFamily
                                    color: StyleGlobalConsts.getTextSecondaryColor()
                                }
                                Text {
                                    visible: modelData.older
                                    text: qsTr("Saved by an older station: converted when opened")
                                    font.family: root.fontFamily
                                    color: StyleGlobalConsts.getThemeColor()
                                }
                            }
                            VantrelButton {
                                objectName: "deleteProject_" + index
                                text: LocalStrings.getLocalTextValue("delproj")
                                fillColor: StyleGlobalConsts.getRectBG1()
                                labelColor: StyleGlobalConsts.getTextPrimaryColor()
                                // A team without the delete right on the project's plans is not offered it.
                                visible: presenter.mayDeleteProject(modelData.name)
                                onClicked: root.askDelete(modelData.name)
                            }
                        }
                    }
                    Label {
                        objectName: "projectListEmpty"
                        anchors.centerIn: parent
                        width: parent.width - 20
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        visible: projectView.count === 0
                        text: presenter.workspaceEmpty
                              ? qsTr("No project yet: plans saved in the plan view appear here.")
                              : qsTr("No project matches \"%1\".").arg(presenter.searchText)
                        color: StyleGlobalConsts.getTextSecondaryColor()
                    }
                }
            }

            Rectangle {
                objectName: "projectPlansPane"
                Layout.fillWidth: true
                Layout.fillHeight: true
                radius: 6
                color: StyleGlobalConsts.getBackgroundSecondaryColor()
                border.color: StyleGlobalConsts.getRectBG1()

                Label {
                    anchors.centerIn: parent
                    visible: presenter.project.length === 0
                    text: qsTr("Pick a project to see its plans.")
                    color: StyleGlobalConsts.getTextSecondaryColor()
                }

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 8
                    visible: presenter.project.length > 0
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            objectName: "openProjectTitle"
                            text: presenter.project
                            font.family: root.fontFamily
                            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                            font.bold: true
                            color: StyleGlobalConsts.getTextPrimaryColor()
                        }
                        Label {
                            objectName: "planCounts"
                            Layout.fillWidth: true
                            text: qsTr("%1 open, %2 flown").arg(presenter.openPlanCount).arg(presenter.flownPlanCount)
                            color: StyleGlobalConsts.getTextSecondaryColor()
                        }
                        Repeater {
                            model: root.planFilters
                            VantrelButton {
                                objectName: modelData.name
                                text: modelData.text
                                readonly property bool chosen: presenter.planFilter === modelData.value
                                fillColor: chosen ? StyleGlobalConsts.getThemeColor() : StyleGlobalConsts.getRectBG1()
                                labelColor: chosen ? StyleGlobalConsts.getSolidButtonTextColor()
                                                   : StyleGlobalConsts.getTextPrimaryColor()
                                onClicked: presenter.planFilter = modelData.value
                            }
                        }
                        VantrelButton {
                            objectName: "closeProjectButton"
                            text: "\u2715"
                            fillColor: StyleGlobalConsts.getRectBG1()
                            labelColor: StyleGlobalConsts.getTextPrimaryColor()
                            onClicked: presenter.closeProject()
                        }
                    }
                    ListView {
                        id: planView
                        objectName: "homePlanList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        model: presenter.plans
                        ScrollIndicator.vertical: ScrollIndicator { }
                        delegate: ItemDelegate {
                            objectName: "homePlan_" + index
                            width: planView.width
                            onDoubleClicked: root.openPlan(modelData.name)
                            contentItem: RowLayout {
                                Column {
                                    Layout.fillWidth: true
                                    Text {
                                        width: parent.width
                                        text: modelData.name + "  ·  " + modelData.planType + "  ·  " + modelData.vehicleType
                                        elide: Text.ElideRight
                                        font.family: root.fontFamily
                                        font.bold: true
                                        color: StyleGlobalConsts.getTextPrimaryColor()
                                    }
                                    Text {
                                        width: parent.width
                                        text: (modelData.flown ? qsTr("Flown") : qsTr("Open")) + "  ·  " + modelData.created
                                              + "  ·  " + modelData.duration
                                              + (modelData.resumable ? "  ·  " + qsTr("can resume") : "")
                                        elide: Text.ElideRight
                                        font.family: root.fontFamily
                                        color: modelData.flown ? StyleGlobalConsts.getThemeColor()
                                                               : StyleGlobalConsts.getTextSecondaryColor()
                                    }
                                }
                                VantrelButton {
                                    objectName: "openPlan_" + index
                                    text: LocalStrings.getLocalTextValue("open")
                                    onClicked: root.openPlan(modelData.name)
                                }
                            }
                        }
                        Label {
                            anchors.centerIn: parent
                            visible: planView.count === 0
                            text: presenter.planFilter === ProjectHomePresenter.FlownPlans ? qsTr("No plan of this project has flown.")
                                : presenter.planFilter === ProjectHomePresenter.OpenPlans ? qsTr("Every plan of this project has flown.")
                                : qsTr("This project holds no saved plan.")
                            color: StyleGlobalConsts.getTextSecondaryColor()
                        }
                    }
                }
            }
        }

        // ---- Answer of the last action ----
        Label {
            objectName: "homeMessage"
            Layout.fillWidth: true
            text: messageTimer.running ? presenter.message : ""
            elide: Text.ElideRight
            color: root.lastAnswerOk ? StyleGlobalConsts.getTextSecondaryColor() : "#E74C3C"
        }
    }

    VantrelConfirmDialog {
        id: deleteDialog
        objectName: "deleteProjectDialog"
        property string project: ""
        onAccepted: presenter.deleteProject(project)
    }

    VantrelConfirmDialog {
        id: conversionDialog
        objectName: "convertProjectDialog"
        property string project: ""
        onAccepted: {
            presenter.convertProject(project)
            noticeDialog.ask(qsTr("Older project"), presenter.message)
        }
        onRejected: {
            presenter.conversionDeclined(project)
            noticeDialog.ask(qsTr("Older project"), presenter.message)
        }
    }

    VantrelConfirmDialog {
        id: noticeDialog
        objectName: "projectNoticeDialog"
        informOnly: true
    }
}
