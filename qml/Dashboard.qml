import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import DashboardPresenterLib 1.0

// The main window's home page: the recent projects with their figures, search, sort and filter,
// whether the internet can be reached, today's weather at the vehicle or the chosen city, the
// station's own position, and the feature tour of a first start.
FocusScope {
    id: root
    objectName: "dashboard"

    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")
    readonly property alias presenter: presenter
    property int tourStep: 0
    // Another page asked for by the projects part (the plan view, a plan to open).
    signal pageRequested(string page)

    DashboardPresenter {
        id: presenter
    }

    Component.onCompleted: presenter.refreshWeather()
    Connections {
        target: presenter
        function onTourChanged() { root.tourStep = 0 }
    }
    // The station's position is only followed while the page is shown.
    onVisibleChanged: if (!visible) presenter.stopStationLocation()

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
    }

    // Connectivity indicator, top right.
    Row {
        objectName: "networkIndicator"
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: StyleGlobalConsts.getTinyLabelPixelSize()
        spacing: 8
        Rectangle {
            objectName: "networkDot"
            width: 14
            height: 14
            radius: 7
            anchors.verticalCenter: parent.verticalCenter
            color: presenter.networkAvailable ? StyleGlobalConsts.greenColor() : StyleGlobalConsts.redColor()
        }
        Text {
            objectName: "networkText"
            anchors.verticalCenter: parent.verticalCenter
            text: presenter.networkText
            font.family: root.fontFamily
            font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
            color: StyleGlobalConsts.getTextPrimaryColor()
        }
        VantrelButton {
            objectName: "networkRefreshButton"
            text: LocalStrings.getLocalTextValue("refresh")
            onClicked: presenter.checkNetwork()
        }
    }

    // The recent projects fill the page; the tour, weather and position stand beside them.
    ProjectHome {
        objectName: "dashboardProjects"
        anchors.left: parent.left
        anchors.right: scroll.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        onPageRequested: root.pageRequested(page)
    }

    ScrollView {
        id: scroll
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: Math.min(520, parent.width / 2)
        anchors.topMargin: StyleGlobalConsts.defaultButtonHeight() * 1.6
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            width: scroll.availableWidth - 20
            spacing: 12

            Text {
                text: LocalStrings.getLocalTextValue("vanillaGCS")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
            }

            // The feature tour of a first start, one step after the other; finishing or skipping it
            // keeps it away from now on. It sits on the page: the menu stays usable meanwhile.
            Rectangle {
                id: tour
                objectName: "featureTour"
                visible: presenter.tourPending
                Layout.fillWidth: true
                implicitHeight: tourColumn.implicitHeight + 24
                radius: 6
                color: StyleGlobalConsts.getBackgroundPrimaryColor()
                border.color: StyleGlobalConsts.getThemeColor()
                border.width: 2
                readonly property var step: presenter.tourSteps[root.tourStep]

                ColumnLayout {
                    id: tourColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 8
                    Text {
                        text: qsTr("Feature tour") + "  " + (root.tourStep + 1) + " / " + presenter.tourSteps.length
                        color: StyleGlobalConsts.getTextSecondaryColor()
                    }
                    Text {
                        objectName: "tourTitle"
                        text: tour.step ? tour.step.title : ""
                        font.bold: true
                        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                        color: StyleGlobalConsts.getThemeColor()
                    }
                    Text {
                        objectName: "tourText"
                        text: tour.step ? tour.step.text : ""
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                        color: StyleGlobalConsts.getTextPrimaryColor()
                    }
                    RowLayout {
                        VantrelButton {
                            objectName: "tourSkip"
                            text: LocalStrings.getLocalTextValue("skip")
                            fillColor: StyleGlobalConsts.getRectBG1()
                            labelColor: StyleGlobalConsts.getTextPrimaryColor()
                            onClicked: presenter.finishTour()
                        }
                        VantrelButton {
                            objectName: "tourBack"
                            text: LocalStrings.getLocalTextValue("back")
                            enabled: root.tourStep > 0
                            onClicked: root.tourStep -= 1
                        }
                        VantrelButton {
                            objectName: "tourNext"
                            readonly property bool last: root.tourStep >= presenter.tourSteps.length - 1
                            text: last ? LocalStrings.getLocalTextValue("finish") : LocalStrings.getLocalTextValue("next")
                            onClicked: {
                                if (last)
                                    presenter.finishTour()
                                else
                                    root.tourStep += 1
                            }
                        }
                    }
                }
            }

            // ---- Weather ----
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: weatherColumn.implicitHeight + 24
                radius: 6
                color: StyleGlobalConsts.getBackgroundPrimaryColor()
                border.color: StyleGlobalConsts.getRectBG1()

                ColumnLayout {
                    id: weatherColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 6

                    RowLayout {
                        Layout.fillWidth: true
                        Text {
                            objectName: "weatherTitle"
                            text: presenter.weatherTitle
                            font.family: root.fontFamily
                            font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                            font.bold: true
                            color: StyleGlobalConsts.getTextPrimaryColor()
                            Layout.fillWidth: true
                        }
                        VantrelButton {
                            objectName: "weatherRefreshButton"
                            text: LocalStrings.getLocalTextValue("refresh")
                            onClicked: presenter.refreshWeather()
                        }
                    }
                    Text {
                        objectName: "weatherMessage"
                        visible: text.length > 0
                        text: presenter.weatherMessage
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                        color: presenter.weatherState === DashboardPresenter.WeatherFailed ? StyleGlobalConsts.redColor()
                                                                                            : StyleGlobalConsts.getTextSecondaryColor()
                    }
                    GridLayout {
                        visible: presenter.hasWeather
                        columns: 4
                        columnSpacing: 18
                        Text { text: qsTr("Temperature"); color: StyleGlobalConsts.getTextSecondaryColor() }
                        Text { text: qsTr("Humidity"); color: StyleGlobalConsts.getTextSecondaryColor() }
                        Text { text: qsTr("Wind"); color: StyleGlobalConsts.getTextSecondaryColor() }
                        Text { text: qsTr("Rain"); color: StyleGlobalConsts.getTextSecondaryColor() }
                        Text { objectName: "weatherTemperature"; text: presenter.temperatureText; font.bold: true; font.pixelSize: StyleGlobalConsts.getButtonPixelSize(); color: StyleGlobalConsts.getTextPrimaryColor() }
                        Text { objectName: "weatherHumidity"; text: presenter.humidityText; font.bold: true; color: StyleGlobalConsts.getTextPrimaryColor() }
                        Text { objectName: "weatherWind"; text: presenter.windText; font.bold: true; color: StyleGlobalConsts.getTextPrimaryColor() }
                        Text { objectName: "weatherRain"; text: presenter.rainText; font.bold: true; color: StyleGlobalConsts.getTextPrimaryColor() }
                    }
                    Text {
                        objectName: "weatherGroup"
                        visible: presenter.hasWeather
                        text: presenter.weatherGroup
                        color: StyleGlobalConsts.getThemeColor()
                    }
                    Row {
                        visible: presenter.hasWeather
                        spacing: 14
                        Repeater {
                            model: presenter.hourly
                            delegate: Column {
                                spacing: 2
                                Text { text: modelData.time; color: StyleGlobalConsts.getTextSecondaryColor() }
                                Text { text: modelData.temperature; color: StyleGlobalConsts.getTextPrimaryColor() }
                                Text { text: modelData.group; color: StyleGlobalConsts.getTextSecondaryColor() }
                            }
                        }
                    }
                    // The city used while no vehicle position is known.
                    RowLayout {
                        Layout.fillWidth: true
                        Text { text: LocalStrings.getLocalTextValue("selectcity"); color: StyleGlobalConsts.getTextPrimaryColor() }
                        TextField {
                            id: citySearch
                            objectName: "citySearchField"
                            Layout.preferredWidth: 140
                            Layout.fillWidth: true
                            placeholderText: qsTr("Search")
                            selectByMouse: true
                            onTextEdited: presenter.searchCities(text)
                        }
                        ComboBox {
                            id: cityBox
                            objectName: "cityBox"
                            Layout.preferredWidth: 180
                            Layout.fillWidth: true
                            model: presenter.cities
                            // The chosen city, not the first of the list.
                            displayText: presenter.chosenCity.length > 0 ? presenter.chosenCity : qsTr("No city chosen")
                            onActivated: presenter.chooseCity(index)
                        }
                    }
                }
            }

            // ---- Station position ----
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: locationColumn.implicitHeight + 24
                radius: 6
                color: StyleGlobalConsts.getBackgroundPrimaryColor()
                border.color: StyleGlobalConsts.getRectBG1()

                ColumnLayout {
                    id: locationColumn
                    anchors.fill: parent
                    anchors.margins: 12
                    spacing: 6
                    Text {
                        text: LocalStrings.getLocalTextValue("devLoc")
                        font.family: root.fontFamily
                        font.pixelSize: StyleGlobalConsts.getButtonPixelSize()
                        font.bold: true
                        color: StyleGlobalConsts.getTextPrimaryColor()
                    }
                    Text {
                        objectName: "stationLocationText"
                        visible: text.length > 0
                        text: presenter.locationText
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                        color: presenter.locationState === DashboardPresenter.LocationLost
                               || presenter.locationState === DashboardPresenter.LocationUnavailable
                               ? StyleGlobalConsts.redColor() : StyleGlobalConsts.getTextPrimaryColor()
                    }
                    RowLayout {
                        VantrelButton {
                            objectName: "stationLocationButton"
                            text: LocalStrings.getLocalTextValue("curLoc")
                            onClicked: presenter.findStationLocation()
                        }
                        VantrelButton {
                            objectName: "useStationLocationButton"
                            text: qsTr("Open plans here")
                            enabled: presenter.locationState === DashboardPresenter.LocationFound
                            onClicked: presenter.useStationLocationForPlans()
                        }
                        Text {
                            visible: presenter.stationLocationForPlans
                            text: qsTr("The plan view opens over the station.")
                            color: StyleGlobalConsts.getTextSecondaryColor()
                        }
                    }
                }
            }

            VantrelButton {
                objectName: "tourButton"
                visible: !presenter.tourPending
                text: qsTr("Feature tour")
                onClicked: presenter.showTourAgain()
            }
        }
    }

}
