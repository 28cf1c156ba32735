import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import QtQuick.Window 2.15
import QtPositioning 5.15
import Qt.labs.settings 1.0
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import SurveyPatternCreatorLib 1.0
import PlanViewPresenterLib 1.0
import TerrainSettingsLib 1.0
import MissionContinuationLib 1.0

// Plan view: the operator plans on the map. Waypoints are placed, dragged, inserted and deleted;
// a survey area is drawn corner by corner and lanes are laid over it with the parameters of the
// survey panel; rally points are set; the plan is uploaded to the vehicle. The presenter decides
// and answers; the page shows.
Item {
    id: root
    objectName: "waypointsPage"

    signal pageRequested(string page)

    property string mapPluginName: mapSettings.mapPlugin
    property var mapPluginParameters: presenter.mapPluginParameters(mapSettings.mapPluginParameters,
                                                                    mapSettings.offlineTileFolder, "Waypoints")
    // The vehicle on the link, read on a timer like the fly view's telemetry.
    property var vehicle: ({ "valid": false, "latitude": 0, "longitude": 0, "heading": 0 })

    readonly property alias presenter: presenter
    readonly property alias planMap: planMap
    readonly property alias clearDialog: clearDialog
    readonly property alias downloadDialog: downloadDialog
    readonly property alias planFiles: planFiles
    readonly property alias projectBrowser: projectBrowser
    // The survey parameters as typed (key -> text).
    property var surveyParameters: presenter.defaultSurveyParameters()
    property bool lastAnswerOk: true
    // The vehicle the plan is made for, in the log: its take-off and landing rows follow it.
    readonly property int planVehicle: presenter.vehicleType
    onPlanVehicleChanged: console.info("Waypoints: plan vehicle " + ["QuadCopter", "Plane", "QuadPlane"][planVehicle])
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    readonly property var surveyRows: [
        { key: "altitude", label: qsTr("Altitude"), unit: presenter.distanceUnit },
        { key: "speed", label: qsTr("Speed"), unit: presenter.speedUnit },
        { key: "frontOverlap", label: qsTr("Front overlap"), unit: "%" },
        { key: "sideOverlap", label: qsTr("Side overlap"), unit: "%" },
        { key: "sensorWidth", label: qsTr("Sensor width"), unit: "mm" },
        { key: "sensorHeight", label: qsTr("Sensor height"), unit: "mm" },
        { key: "focalLength", label: qsTr("Focal length"), unit: "mm" },
        { key: "imageWidth", label: qsTr("Image width"), unit: "px" },
        { key: "imageHeight", label: qsTr("Image height"), unit: "px" },
        { key: "angle", label: qsTr("Lane angle"), unit: "°" },
        { key: "turnaround", label: qsTr("Turnaround"), unit: presenter.distanceUnit }
    ]
    // The waypoint row being edited in full, -1 for none.
    property int expandedWaypoint: -1
    readonly property var waypointFields: [
        { key: "speed", label: qsTr("Speed"), unit: presenter.speedUnit, field: PlanViewPresenter.SpeedField,
          placeholder: qsTr("plan's") },
        { key: "gimbalPitch", label: qsTr("Gimbal pitch"), unit: "°", field: PlanViewPresenter.GimbalPitchField,
          placeholder: "0" },
        { key: "gimbalYaw", label: qsTr("Gimbal yaw"), unit: "°", field: PlanViewPresenter.GimbalYawField,
          placeholder: "0" },
        { key: "gimbalRoll", label: qsTr("Gimbal roll"), unit: "°", field: PlanViewPresenter.GimbalRollField,
          placeholder: "0" },
        { key: "hoverTime", label: qsTr("Hover time"), unit: "s", field: PlanViewPresenter.HoverTimeField,
          placeholder: qsTr("none") }
    ]
    readonly property var entryCorners: [
        { text: qsTr("Top left"), value: SurveyPatternCreator.TOP_LEFT },
        { text: qsTr("Bottom left"), value: SurveyPatternCreator.BOTTOM_LEFT },
        { text: qsTr("Top right"), value: SurveyPatternCreator.TOP_RIGHT },
        { text: qsTr("Bottom right"), value: SurveyPatternCreator.BOTTOM_RIGHT }
    ]
    readonly property var patterns: [
        { text: qsTr("Camera survey"), value: PlanViewPresenter.SurveyPattern },
        { text: qsTr("Spraying"), value: PlanViewPresenter.SprayingPattern },
        { text: qsTr("Corridor"), value: PlanViewPresenter.CorridorPattern }
    ]
    readonly property bool cameraSurvey: presenter.pattern === PlanViewPresenter.SurveyPattern
    readonly property var statisticRows: [
        { key: "areaText", label: qsTr("Area") },
        { key: "distanceText", label: qsTr("Distance") },
        { key: "timeText", label: qsTr("Flight time") },
        { key: "points", label: qsTr("Points") },
        { key: "images", label: qsTr("Images") },
        { key: "laneSpacingText", label: qsTr("Lane spacing") },
        { key: "triggerDistanceText", label: qsTr("Trigger distance") },
        { key: "gsdText", label: qsTr("Ground sampling") }
    ]


    function setSurveyParameter(key, value) {
        var copy = Object.assign({}, surveyParameters)
        copy[key] = value
        surveyParameters = copy
    }

    function generateSurvey() {
        presenter.generateSurvey(surveyParameters)
    }

    function centerMap() {
        if (!planMap.map)
            return
        var c = presenter.mapCenter(mapSettings.lastLatitude, mapSettings.lastLongitude)
        planMap.map.center = QtPositioning.coordinate(c.latitude, c.longitude)
    }

    onVisibleChanged: if (visible) centerMap()

    Settings {
        id: mapSettings
        category: "FlyView"
        property string mapPlugin: "osm"
        property string mapPluginParameters: ""
        property string offlineTileFolder: ""
        property real lastLatitude: 0
        property real lastLongitude: 0
    }

    PlanViewPresenter {
        id: presenter
        onAnswered: {
            root.lastAnswerOk = ok
            messageTimer.restart()
        }
        // A new display unit: the rows typed so far stand for the same height, speed and distance.
        onUnitsShownAnew: root.surveyParameters = presenter.parametersInNewUnits(root.surveyParameters,
                                                                                 ["altitude", "turnaround"], ["speed"])
        // An opened survey shows the values it was generated with; no row of it is open yet.
        onPlanOpened: {
            root.surveyParameters = presenter.surveyParametersOfPlan()
            root.expandedWaypoint = -1
            // The opened plan is in sight, wherever the map was.
            root.centerMap()
        }
        // Another page (the project home) hands over a stored plan.
        onOpenRequested: planFiles.openSelected(project, plan)
        // The stored plan's map image shows the map without the plans panel over it.
        onPlanSaved: {
            var panelShown = planFiles.visible
            planFiles.visible = false
            presenter.takePlanSnapshot(root.Window.window)
            planFiles.visible = panelShown
        }
    }

    Timer {
        id: messageTimer
        interval: 6000
    }

    Timer {
        interval: 500
        repeat: true
        running: root.visible
        triggeredOnStart: true
        onTriggered: {
            var v = presenter.vehiclePosition()
            if (v.valid !== root.vehicle.valid)
                console.info("Waypoints: vehicle " + (v.valid ? "at " + v.latitude.toFixed(6) + ", " + v.longitude.toFixed(6)
                                                              : "not on the map"))
            root.vehicle = v
        }
    }

    PlanMap {
        id: planMap
        objectName: "planMapView"
        anchors.left: parent.left
        anchors.right: sidePanel.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        pluginName: root.mapPluginName
        pluginParameters: root.mapPluginParameters
        vehicleValid: root.vehicle.valid
        vehicleLatitude: root.vehicle.latitude
        vehicleLongitude: root.vehicle.longitude
        vehicleHeading: root.vehicle.heading
        scaleSource: presenter
        waypoints: presenter.waypoints
        surveyArea: presenter.surveyArea
        rallyPoints: presenter.rallyPoints
        corridorBand: presenter.corridorBand
        corridorLanes: presenter.corridorLanes
        corridorHandles: presenter.corridorHandles
        onCorridorHandleSelected: presenter.insertCorridorPoint(leg)
        // The edge handles while the area or fence is being shaped.
        surveyHandles: (presenter.tool === PlanViewPresenter.SurveyTool && presenter.pattern !== PlanViewPresenter.CorridorPattern)
                       || presenter.tool === PlanViewPresenter.FenceTool ? presenter.surveyHandles : []
        onSurveyHandleSelected: presenter.insertSurveyVertex(edge)
        areaIsFence: presenter.areaIsFence
        missionPath: pathController.geopath.path
        outerFencePath: pathController.outerFenceLine.path
        arrowModel: SurveyMissionDirection
        shapes: presenter
        stationMarkers: LiveTrackerList
        onTapped: presenter.mapClicked(latitude, longitude)
        onWaypointDragged: presenter.moveWaypoint(index, latitude, longitude)
        onSurveyVertexDragged: presenter.moveSurveyVertex(index, latitude, longitude)
        onRallyPointSelected: presenter.removeRallyPoint(index)
        Component.onCompleted: root.centerMap()
        Connections {
            target: planMap.map
            function onCenterChanged() {
                if (planMap.map.center.isValid) {
                    mapSettings.lastLatitude = planMap.map.center.latitude
                    mapSettings.lastLongitude = planMap.map.center.longitude
                }
            }
        }
    }

    // ---- Tool bar over the map ----
    // Three groups (plan tools, plan actions, shape tools) that wrap onto further rows when the map
    // is too narrow for one, so no button ends under the side panel.
    Rectangle {
        id: toolBar
        objectName: "planToolBar"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.leftMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
        anchors.topMargin: StyleGlobalConsts.getTinyLabelPixelSize() / 2
        readonly property real maxWidth: planMap.width - anchors.leftMargin - 8
        width: toolFlow.childrenRect.width + 12
        height: toolFlow.childrenRect.height + 12
        radius: 4
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
        opacity: 0.95

        Flow {
            id: toolFlow
            x: 6
            y: 6
            width: toolBar.maxWidth - 12
            spacing: 6

            Row {
                objectName: "planToolGroup"
                spacing: 6
                Repeater {
                    model: [
                        { name: "toolWaypoints", text: qsTr("Waypoints"), tool: PlanViewPresenter.WaypointTool },
                        { name: "toolSurvey", text: qsTr("Survey"), tool: PlanViewPresenter.SurveyTool },
                        { name: "toolRally", text: qsTr("Rally points"), tool: PlanViewPresenter.RallyTool }
                    ]
                    VantrelButton {
                        objectName: modelData.name
                        text: modelData.text
                        fillColor: presenter.tool === modelData.tool ? StyleGlobalConsts.getThemeColor()
                                                                     : StyleGlobalConsts.getRectBG1()
                        labelColor: presenter.tool === modelData.tool ? StyleGlobalConsts.getSolidButtonTextColor()
                                                                      : StyleGlobalConsts.getTextPrimaryColor()
                        onClicked: presenter.tool = modelData.tool
                    }
                }
            }

            Row {
                objectName: "planActionGroup"
                spacing: 6
                // A disabled button gets no hover itself; the group tells why Upload is off.
                HoverHandler { id: actionHover }
                VantrelButton {
                    objectName: "clearPlanButton"
                    text: qsTr("Clear")
                    enabled: presenter.waypointCount > 0 || presenter.surveyVertexCount > 0
                             || presenter.rallyPoints.length > 0
                    onClicked: clearDialog.open()
                }
                VantrelButton {
                    objectName: "uploadButton"
                    text: presenter.uploading ? qsTr("Uploading…") : qsTr("Upload")
                    enabled: presenter.canUpload && !presenter.uploadAwaitsTerrain
                    // With the vehicle's terrain on, the altitude mode is asked first.
                    onClicked: {
                        if (presenter.uploadNeedsTerrainAnswer())
                            terrainQuestion.ask("", TerrainSettings.terrainQuestion())
                        else
                            presenter.uploadMission()
                    }
                    readonly property bool pointed: actionHover.hovered
                        && contains(mapFromItem(parent, actionHover.point.position.x, actionHover.point.position.y))
                    readonly property string refusal: pointed && !enabled ? presenter.uploadRefusal() : ""
                    ToolTip.visible: refusal.length > 0
                    ToolTip.text: refusal
                    // Along the button's lower edge: the row keeps its width while a transfer runs.
                    ProgressBar {
                        objectName: "uploadProgress"
                        visible: presenter.uploading || presenter.uploadProgress > 0
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 4
                        from: 0
                        to: 1
                        value: presenter.uploadProgress
                    }
                }
                VantrelButton {
                    objectName: "downloadButton"
                    text: presenter.downloading ? qsTr("Downloading…") : qsTr("Download")
                    enabled: !presenter.downloading && !presenter.uploading
                    onClicked: {
                        if (presenter.downloadReplacesPlan())
                            downloadDialog.open()
                        else
                            presenter.downloadMission()
                    }
                    ProgressBar {
                        objectName: "downloadProgress"
                        visible: presenter.downloading
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 4
                        from: 0
                        to: 1
                        value: presenter.downloadProgress
                    }
                }
                VantrelButton {
                    objectName: "planFilesButton"
                    text: qsTr("Plans")
                    fillColor: planFiles.visible ? StyleGlobalConsts.getThemeColor() : StyleGlobalConsts.getRectBG1()
                    labelColor: planFiles.visible ? StyleGlobalConsts.getSolidButtonTextColor()
                                                  : StyleGlobalConsts.getTextPrimaryColor()
                    onClicked: planFiles.visible ? planFiles.close() : planFiles.show()
                }
            }

            ShapeToolBar {
                objectName: "shapeToolBar"
                presenter: presenter
            }

            VantrelButton {
                objectName: "vehicleClearButton"
                text: qsTr("Clear on vehicle…")
                onClicked: vehicleClearMenu.popup(this, 0, height)
                Menu {
                    id: vehicleClearMenu
                    objectName: "vehicleClearMenu"
                    MenuItem {
                        objectName: "clearVehicleMissionItem"
                        text: qsTr("Mission…")
                        onTriggered: clearVehicleMissionDialog.open()
                    }
                    MenuItem {
                        objectName: "clearVehicleFenceItem"
                        text: qsTr("Fence…")
                        onTriggered: clearVehicleFenceDialog.open()
                    }
                }
            }
        }
    }

    // ---- Terrain data for the area around the map's centre ----
    TerrainPanel {
        id: terrainPanel
        objectName: "terrainPanel"
        anchors.top: toolBar.bottom
        anchors.left: toolBar.left
        anchors.topMargin: 6
        z: 10
        // The map as the operator left it (panned), else the place it opened at.
        latitude: planMap.map ? planMap.map.center.latitude : planMap.center.latitude
        longitude: planMap.map ? planMap.map.center.longitude : planMap.center.longitude
        onTransferEnded: presenter.terrainTransferEnded(onVehicle, reason)
        // Closed before any data was asked for: the upload that waited for it is given up.
        onVisibleChanged: {
            if (!visible && !downloading && presenter.uploadAwaitsTerrain)
                presenter.terrainTransferEnded(false, qsTr("the terrain panel was closed"))
        }
    }
    Connections {
        target: presenter
        function onTerrainDataNeeded() {
            terrainPanel.message = presenter.message
            terrainPanel.show()
        }
    }

    // ---- Save and open plans, KML, project browser ----
    PlanFilesPanel {
        id: planFiles
        objectName: "planFilesPanel"
        anchors.top: toolBar.bottom
        anchors.left: toolBar.left
        anchors.topMargin: 6
        presenter: presenter
        terrainTransfer: terrainPanel.transfer
        onBrowseRequested: projectBrowser.open()
        onTerrainRequested: {
            close()
            terrainPanel.show()
        }
    }

    ProjectBrowser {
        id: projectBrowser
        objectName: "projectBrowser"
        presenter: presenter
        onOpenRequested: {
            close()
            planFiles.openSelected(project, plan)
        }
    }

    // ---- The station's own position on the map ----
    VantrelButton {
        objectName: "stationPositionButton"
        anchors.right: planMap.right
        anchors.bottom: planMap.bottom
        anchors.rightMargin: 12
        anchors.bottomMargin: 28
        text: qsTr("Station position")
        fillColor: presenter.stationPositionShown ? StyleGlobalConsts.getThemeColor()
                                                  : StyleGlobalConsts.getBackgroundSecondaryColor()
        labelColor: presenter.stationPositionShown ? StyleGlobalConsts.getSolidButtonTextColor()
                                                   : StyleGlobalConsts.getTextPrimaryColor()
        onClicked: presenter.showStationPosition(!presenter.stationPositionShown)
    }

    // ---- A broken-off mission of the open plan (or of this run) to continue ----
    MissionContinuation {
        id: continuation
        offersSavedFile: true
    }
    Connections {
        target: presenter
        function onCurrentPlanChanged() { continuation.refresh() }
    }
    // At the map's foot, above the answer bar: the terrain and plan panels open below the tool bar.
    ContinuationOffer {
        objectName: "planContinuationOffer"
        continuation: continuation
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: planMap.horizontalCenter
        anchors.bottomMargin: 16 + StyleGlobalConsts.getSmallLabelPixelSize() * 3
        z: 9
    }

    // ---- Answer of the last action ----
    Rectangle {
        objectName: "planMessageBar"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: planMap.horizontalCenter
        anchors.bottomMargin: 16
        width: Math.min(planMap.width - 40, messageText.implicitWidth + 24)
        height: messageText.implicitHeight + 12
        radius: 4
        visible: messageTimer.running && presenter.message.length > 0
        color: root.lastAnswerOk ? StyleGlobalConsts.getBackgroundSecondaryColor() : "#C0392B"
        Text {
            id: messageText
            objectName: "planMessage"
            anchors.centerIn: parent
            width: parent.width - 24
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: presenter.message
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
            color: root.lastAnswerOk ? StyleGlobalConsts.getTextPrimaryColor() : "white"
        }
    }

    // ---- Side panel of the current tool ----
    Rectangle {
        id: sidePanel
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: Math.max(300, parent.width * 0.26)
        color: StyleGlobalConsts.getBackgroundPrimaryColor()

        // Scrolls when the shown panel is taller than the window; the panels take the width left
        // beside the scroll bar, so no row runs past the window's edge.
        Flickable {
            id: sideScroll
            objectName: "sidePanelScroll"
            anchors.fill: parent
            anchors.margins: 10
            anchors.rightMargin: 4
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            contentWidth: width
            contentHeight: Math.max(height, sideContent.shownHeight)
            readonly property bool scrolls: contentHeight > height + 1
            // A control reached with Tab below or above the visible part scrolls into view.
            function reveal(item) {
                var inside = item
                while (inside && inside !== sideContent)
                    inside = inside.parent
                // A panel taller than the view (focus left on it) is not a control to show.
                if (!inside || !scrolls || item.height >= height)
                    return
                var top = item.mapToItem(sideContent, 0, 0).y
                if (top < contentY)
                    contentY = Math.max(0, top)
                else if (top + item.height > contentY + height)
                    contentY = Math.min(top + item.height - height, contentHeight - height)
            }
            Connections {
                target: root.Window.window
                function onActiveFocusItemChanged() {
                    if (root.visible && root.Window.activeFocusItem)
                        sideScroll.reveal(root.Window.activeFocusItem)
                }
            }
            ScrollBar.vertical: ScrollBar {
                objectName: "sidePanelScrollBar"
                policy: sideScroll.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
            }

            Item {
                id: sideContent
                // The scroll bar's room is kept always: a width that followed it would wrap the
                // texts anew and change the height it depends on.
                width: sideScroll.width - 14
                height: sideScroll.contentHeight
                readonly property var panels: [waypointPanel, surveyPanel, rallyPanel, fencePanel,
                                               circularPanel, verticalPanel, roiPanel, obstaclePanel]
                readonly property real shownHeight: {
                    var h = 0
                    for (var i = 0; i < panels.length; ++i) {
                        if (panels[i].visible)
                            h = Math.max(h, panels[i].implicitHeight)
                    }
                    return h
                }

        // The shape tools' panels; their tools have no page of the stack below.
        CircularPanel {
            id: circularPanel
            anchors.fill: parent
            presenter: presenter
            visible: presenter.tool === PlanViewPresenter.CircularTool
        }
        VerticalPanel {
            id: verticalPanel
            anchors.fill: parent
            presenter: presenter
            visible: presenter.tool === PlanViewPresenter.VerticalTool
        }
        RoiPanel {
            id: roiPanel
            anchors.fill: parent
            presenter: presenter
            visible: presenter.tool === PlanViewPresenter.RoiTool
        }
        ObstaclePanel {
            id: obstaclePanel
            anchors.fill: parent
            presenter: presenter
            visible: presenter.tool === PlanViewPresenter.ObstacleTool
        }

        StackLayout {
            anchors.fill: parent
            currentIndex: presenter.tool

            // Waypoints
            ColumnLayout {
                id: waypointPanel
                objectName: "waypointPanel"
                spacing: 6
                Label {
                    text: qsTr("Waypoints")
                    font.bold: true
                    font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                    color: StyleGlobalConsts.getTextPrimaryColor()
                }
                Label {
                    text: presenter.hasHome ? qsTr("Tap the map to add a waypoint; drag a marker to move it.")
                                            : qsTr("Tap the map to set home.")
                    wrapMode: Text.WordWrap
                    // A fixed width: a wrapped text that also fills the layout never settles.
                    Layout.preferredWidth: sideContent.width
                    color: StyleGlobalConsts.getTextSecondaryColor()
                }
                GridLayout {
                    columns: 3
                    Label { text: qsTr("Altitude"); color: StyleGlobalConsts.getTextPrimaryColor() }
                    TextField {
                        objectName: "defaultAltitudeField"
                        text: presenter.defaultAltitude
                        Layout.fillWidth: true
                        onEditingFinished: presenter.defaultAltitude = text
                    }
                    Label { text: presenter.distanceUnit; color: StyleGlobalConsts.getTextPrimaryColor() }
                    Label { text: qsTr("Speed"); color: StyleGlobalConsts.getTextPrimaryColor() }
                    TextField {
                        objectName: "defaultSpeedField"
                        text: presenter.defaultSpeed
                        Layout.fillWidth: true
                        onEditingFinished: presenter.defaultSpeed = text
                    }
                    Label { text: presenter.speedUnit; color: StyleGlobalConsts.getTextPrimaryColor() }
                    // The plan's other mission rows (a plane's waypoint radius).
                    Repeater {
                        model: presenter.planMissionRows
                        delegate: Label {
                            Layout.row: 2 + index
                            Layout.column: 0
                            text: modelData.title
                            color: StyleGlobalConsts.getTextPrimaryColor()
                            ToolTip.visible: missionRowHover.hovered
                            ToolTip.text: modelData.range
                            HoverHandler { id: missionRowHover }
                        }
                    }
                    Repeater {
                        model: presenter.planMissionRows
                        delegate: TextField {
                            objectName: "planMissionRow_" + modelData.title.replace(/[^A-Za-z]/g, "")
                            Layout.row: 2 + index
                            Layout.column: 1
                            Layout.fillWidth: true
                            text: modelData.value
                            onEditingFinished: {
                                if (text !== modelData.value)
                                    presenter.setPlanMissionRow(modelData.title, text)
                                text = Qt.binding(function() { return modelData.value })
                            }
                        }
                    }
                    Repeater {
                        model: presenter.planMissionRows
                        delegate: Label {
                            Layout.row: 2 + index
                            Layout.column: 2
                            text: modelData.unit
                            color: StyleGlobalConsts.getTextPrimaryColor()
                        }
                    }
                }
                // The speed the vehicle flies its missions at (and a mission in flight at once).
                RowLayout {
                    objectName: "missionSpeedRow"
                    Label { text: qsTr("Vehicle speed"); color: StyleGlobalConsts.getTextPrimaryColor() }
                    TextField {
                        id: missionSpeedField
                        objectName: "missionSpeedField"
                        Layout.fillWidth: true
                        placeholderText: presenter.vehicleMissionSpeed
                        selectByMouse: true
                        onAccepted: presenter.setMissionSpeed(text)
                    }
                    Label { text: presenter.speedUnit; color: StyleGlobalConsts.getTextPrimaryColor() }
                    VantrelButton {
                        objectName: "missionSpeedButton"
                        text: qsTr("Set")
                        enabled: missionSpeedField.text.length > 0
                        onClicked: presenter.setMissionSpeed(missionSpeedField.text)
                    }
                }
                LandingRows {
                    objectName: "waypointLandingRows"
                    presenter: root.presenter
                    textWidth: sideContent.width
                    Layout.fillWidth: true
                }
                Label {
                    objectName: "planDistance"
                    text: qsTr("Distance: %1").arg(presenter.planDistanceText)
                    color: StyleGlobalConsts.getTextPrimaryColor()
                }
                ListView {
                    id: waypointList
                    objectName: "waypointList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: presenter.waypoints
                    delegate: ColumnLayout {
                        id: waypointRow
                        width: waypointList.width
                        spacing: 2
                        readonly property bool expanded: root.expandedWaypoint === index
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 4
                            Label {
                                text: modelData.home ? qsTr("Home") : qsTr("WP %1").arg(index)
                                Layout.preferredWidth: 50
                                color: StyleGlobalConsts.getTextPrimaryColor()
                            }
                            TextField {
                                objectName: "waypointAltitude_" + index
                                text: modelData.altitude
                                Layout.preferredWidth: 60
                                onEditingFinished: {
                                    if (text !== modelData.altitude)
                                        presenter.setWaypointAltitude(index, text)
                                    text = Qt.binding(function() { return modelData.altitude })
                                }
                            }
                            ToolButton {
                                objectName: "insertWaypoint_" + index
                                text: "+"
                                // Home keeps the button's room, so the rows' fields line up.
                                enabled: index > 0
                                opacity: index > 0 ? 1 : 0
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("Insert a waypoint before this one")
                                onClicked: presenter.insertWaypoint(index)
                            }
                            ToolButton {
                                objectName: "deleteWaypoint_" + index
                                text: "\u2715"
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("Delete")
                                onClicked: presenter.deleteWaypoint(index)
                            }
                            ToolButton {
                                objectName: "waypointDetails_" + index
                                text: waypointRow.expanded ? "\u25B4" : "\u25BE"
                                visible: presenter.rowValuesEditable
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("Speed, gimbal, hover time and photo of this waypoint")
                                onClicked: root.expandedWaypoint = waypointRow.expanded ? -1 : index
                            }
                        }
                        // The row's own values; the presenter checks each one.
                        GridLayout {
                            objectName: "waypointValues_" + index
                            visible: waypointRow.expanded && presenter.rowValuesEditable
                            Layout.leftMargin: 20
                            columns: 3
                            columnSpacing: 4
                            rowSpacing: 2
                            Repeater {
                                model: root.waypointFields
                                delegate: Label {
                                    Layout.row: index
                                    Layout.column: 0
                                    Layout.preferredWidth: 90
                                    text: modelData.label
                                    color: StyleGlobalConsts.getTextPrimaryColor()
                                }
                            }
                            Repeater {
                                model: root.waypointFields
                                delegate: TextField {
                                    readonly property string shown: String(waypointRow.rowData[modelData.key])
                                    objectName: "waypointValue_" + waypointRow.rowIndex + "_" + modelData.key
                                    Layout.row: index
                                    Layout.column: 1
                                    Layout.preferredWidth: 90
                                    text: shown
                                    placeholderText: modelData.placeholder
                                    onEditingFinished: {
                                        if (text !== shown)
                                            presenter.setWaypointValue(waypointRow.rowIndex, modelData.field, text)
                                        // A refused value gives way to what the row flies.
                                        text = Qt.binding(function() { return shown })
                                    }
                                }
                            }
                            Repeater {
                                model: root.waypointFields
                                delegate: Label {
                                    Layout.row: index
                                    Layout.column: 2
                                    text: modelData.unit
                                    color: StyleGlobalConsts.getTextPrimaryColor()
                                }
                            }
                            CheckBox {
                                objectName: "waypointPhoto_" + index
                                Layout.row: root.waypointFields.length
                                Layout.column: 0
                                Layout.columnSpan: 3
                                text: qsTr("Take a photo here")
                                checked: modelData.photo === true
                                onToggled: presenter.setWaypointPhoto(index, checked)
                            }
                        }
                        readonly property var rowData: modelData
                        readonly property int rowIndex: index
                    }
                }
            }

            // Survey, spraying and corridor patterns
            ColumnLayout {
                id: surveyPanel
                objectName: "surveyPanel"
                spacing: 4
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        text: qsTr("Pattern")
                        font.bold: true
                        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                        Layout.preferredWidth: 110
                        color: StyleGlobalConsts.getTextPrimaryColor()
                    }
                    ComboBox {
                        objectName: "patternChoice"
                        Layout.fillWidth: true
                        model: root.patterns
                        textRole: "text"
                        currentIndex: presenter.pattern
                        onActivated: presenter.pattern = root.patterns[index].value
                    }
                }
                // The camera survey's own rows; the other patterns bring their panels below.
                Label {
                    visible: root.cameraSurvey
                    text: presenter.canGenerateSurvey ? qsTr("Drag a corner to reshape the area.")
                                                      : qsTr("Tap the map to add the corners of the area.")
                    wrapMode: Text.WordWrap
                    // A fixed width: a wrapped text that also fills the layout never settles.
                    Layout.preferredWidth: sideContent.width
                    color: StyleGlobalConsts.getTextSecondaryColor()
                }
                Repeater {
                    model: root.surveyRows
                    delegate: RowLayout {
                        visible: root.cameraSurvey
                        Layout.fillWidth: true
                        spacing: 4
                        Label {
                            text: modelData.label
                            Layout.preferredWidth: 110
                            color: StyleGlobalConsts.getTextPrimaryColor()
                        }
                        TextField {
                            objectName: "surveyParam_" + modelData.key
                            Layout.fillWidth: true
                            text: String(root.surveyParameters[modelData.key])
                            onEditingFinished: root.setSurveyParameter(modelData.key, text)
                        }
                        Label {
                            text: modelData.unit
                            Layout.preferredWidth: 30
                            color: StyleGlobalConsts.getTextPrimaryColor()
                        }
                    }
                }
                RowLayout {
                    visible: root.cameraSurvey
                    Layout.fillWidth: true
                    Label {
                        text: qsTr("Start corner")
                        Layout.preferredWidth: 110
                        color: StyleGlobalConsts.getTextPrimaryColor()
                    }
                    ComboBox {
                        objectName: "surveyEntryCorner"
                        Layout.fillWidth: true
                        model: root.entryCorners
                        textRole: "text"
                        onActivated: root.setSurveyParameter("entry", root.entryCorners[index].value)
                    }
                }
                CrossGridPanel {
                    visible: root.cameraSurvey
                    presenter: root.presenter
                    laneAngle: String(root.surveyParameters.angle)
                    textWidth: sideContent.width
                    Layout.fillWidth: true
                }
                // Wraps: the three buttons are wider than the panel.
                Flow {
                    visible: root.cameraSurvey
                    Layout.preferredWidth: sideContent.width
                    spacing: 6
                    VantrelButton {
                        objectName: "generateSurveyButton"
                        text: qsTr("Generate")
                        enabled: presenter.canGenerateSurvey
                        onClicked: root.generateSurvey()
                    }
                    VantrelButton {
                        objectName: "uploadFenceButton"
                        text: qsTr("Upload fence")
                        enabled: presenter.canGenerateSurvey
                        onClicked: presenter.uploadFence()
                    }
                    VantrelButton {
                        objectName: "removeCornerButton"
                        text: qsTr("Remove last corner")
                        enabled: presenter.surveyVertexCount > 0
                        onClicked: presenter.removeSurveyVertex(presenter.surveyVertexCount - 1)
                    }
                }
                // The survey's vehicle and mission rows; its speed is the row above.
                MissionRowsPanel {
                    objectName: "surveyLandingRows"
                    visible: root.cameraSurvey
                    presenter: root.presenter
                    hiddenTitles: ["Speed"]
                    textWidth: sideContent.width
                    Layout.fillWidth: true
                }
                OvershootSides {
                    objectName: "surveyOvershootSides"
                    visible: root.cameraSurvey && presenter.usesOvershootSides
                    presenter: root.presenter
                    textWidth: sideContent.width
                    Layout.fillWidth: true
                }
                // A catalogue camera fills the sensor and image rows above.
                CameraChoice {
                    visible: root.cameraSurvey
                    name: "surveyCameraChoice"
                    parameters: root.surveyParameters
                    Layout.fillWidth: true
                    onPicked: root.surveyParameters = chosen
                }
                ColumnLayout {
                    objectName: "surveyStatistics"
                    visible: root.cameraSurvey && presenter.surveyGenerated
                    spacing: 2
                    Repeater {
                        model: root.statisticRows
                        delegate: RowLayout {
                            Label {
                                text: modelData.label
                                Layout.preferredWidth: 130
                                color: StyleGlobalConsts.getTextSecondaryColor()
                            }
                            Label {
                                objectName: "surveyStat_" + modelData.key
                                text: presenter.surveyStatistics[modelData.key] !== undefined
                                      ? String(presenter.surveyStatistics[modelData.key]) : "-"
                                font.bold: true
                                color: StyleGlobalConsts.getTextPrimaryColor()
                            }
                        }
                    }
                }
                SprayingPanel {
                    objectName: "sprayingView"
                    visible: presenter.pattern === PlanViewPresenter.SprayingPattern
                    presenter: root.presenter
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
                CorridorPanel {
                    objectName: "corridorView"
                    visible: presenter.pattern === PlanViewPresenter.CorridorPattern
                    presenter: root.presenter
                    onDefaultCorridorRequested: presenter.placeDefaultCorridor(planMap.map.center.latitude,
                                                                               planMap.map.center.longitude)
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
                Item {
                    visible: root.cameraSurvey
                    Layout.fillHeight: true
                }
            }

            // Rally points
            ColumnLayout {
                id: rallyPanel
                objectName: "rallyPanel"
                spacing: 6
                Label {
                    text: qsTr("Rally points")
                    font.bold: true
                    font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                    color: StyleGlobalConsts.getTextPrimaryColor()
                }
                Label {
                    text: qsTr("Tap the map to add a rally point; tap a rally point to remove it.")
                    wrapMode: Text.WordWrap
                    // A fixed width: a wrapped text that also fills the layout never settles.
                    Layout.preferredWidth: sideContent.width
                    color: StyleGlobalConsts.getTextSecondaryColor()
                }
                ListView {
                    id: rallyList
                    objectName: "rallyList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    model: presenter.rallyPoints
                    delegate: RowLayout {
                        width: rallyList.width
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("R%1  %2, %3").arg(index + 1).arg(modelData.latitude.toFixed(6))
                                                          .arg(modelData.longitude.toFixed(6))
                            color: StyleGlobalConsts.getTextPrimaryColor()
                        }
                        ToolButton {
                            objectName: "deleteRally_" + index
                            text: "\u2715"
                            onClicked: presenter.removeRallyPoint(index)
                        }
                    }
                }
            }

            // Fence of a hand-planned mission
            FencePanel {
                id: fencePanel
                presenter: root.presenter
                textWidth: sideContent.width
                onClearVehicleFenceRequested: clearVehicleFenceDialog.open()
            }
        }
            }
        }
    }

    VantrelConfirmDialog {
        id: clearDialog
        objectName: "clearPlanDialog"
        title: qsTr("Clear plan")
        message: qsTr("Remove all waypoints, the survey area, the rally points, the obstacles and the region of interest from the station? The vehicle keeps its mission.")
        onAccepted: presenter.clearPlan()
    }

    VantrelConfirmDialog {
        id: clearVehicleMissionDialog
        objectName: "clearVehicleMissionDialog"
        title: qsTr("Clear the vehicle's mission")
        message: qsTr("Erase the mission the vehicle holds? The mission on the map goes with it; the fence and the rally points stay.")
        onAccepted: presenter.clearVehicleMission()
    }

    VantrelConfirmDialog {
        id: clearVehicleFenceDialog
        objectName: "clearVehicleFenceDialog"
        title: qsTr("Clear the vehicle's fence")
        message: presenter.areaIsFence || presenter.surveyVertexCount === 0
                 ? qsTr("Erase the fence the vehicle holds? The fence on the map goes with it.")
                 : qsTr("Erase the fence the vehicle holds? The survey area on the map goes with it.")
        onAccepted: presenter.clearVehicleFence()
    }

    VantrelConfirmDialog {
        id: terrainQuestion
        objectName: "terrainQuestion"
        onAccepted: presenter.answerTerrainQuestion(true)
        onRejected: presenter.answerTerrainQuestion(false)
    }

    VantrelConfirmDialog {
        id: downloadDialog
        objectName: "downloadPlanDialog"
        title: qsTr("Download mission")
        message: qsTr("Replace the plan on the map with the mission the vehicle holds?")
        onAccepted: presenter.downloadMission()
    }
}
