import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CompassSensorParametersLib 1.0

// Compass settings: the magnetic declination and how strictly the vehicle judges its compass calibration.
SetupPage {
    id: root
    objectName: "compassConf"
    title: LocalStrings.getLocalTextValue("compassSett")

    readonly property alias declinationField: declinationField
    readonly property alias fitnessBox: fitnessBox
    readonly property alias updateButton: updateButton

    function reload() {
        CompassSensorParameters.getUpdatedCompassSensorParameters()
        // The vehicle holds a 32-bit float: six digits show what it holds.
        declinationField.text = parseFloat(CompassSensorParameters.getCompassDeclinationAngle().toPrecision(6))
        fitnessBox.currentIndex = CompassSensorParameters.getCompassFitnessIndex()
    }
    function update() {
        var problem = CompassSensorParameters.declinationProblem(declinationField.text)
        if (problem.length > 0) {
            inform(problem)
            return
        }
        if (fitnessBox.currentIndex < 0) {
            inform(qsTr("Please choose the compass fitness."))
            return
        }
        whenConnected(function() {
            CompassSensorParameters.setCompassDeclinationAngle(Number(declinationField.text))
            CompassSensorParameters.setCompassFitnessIndex(fitnessBox.currentIndex)
            inform(LocalStrings.getLocalTextValue("parameterMessage"))
        })
    }

    onVisibleChanged: if (visible) reload()
    Component.onCompleted: reload()

    GridLayout {
        columns: 3
        columnSpacing: StyleGlobalConsts.getSmallLabelPixelSize()
        Label { text: LocalStrings.getLocalTextValue("compassDecl") }
        TextField { id: declinationField; objectName: "declinationField"; Layout.preferredWidth: 200; selectByMouse: true }
        Label { text: qsTr("rad [Min -3.14 - Max 3.14]") }
        Label { text: LocalStrings.getLocalTextValue("compassFitness") }
        ComboBox {
            id: fitnessBox
            objectName: "fitnessBox"
            Layout.preferredWidth: 200
            model: ["Very Strict", "Strict", "Default", "Relaxed"]
        }
        Item { width: 1; height: 1 }
    }
    VantrelButton {
        id: updateButton
        objectName: "updateButton"
        text: qsTr("Update")
        onClicked: root.update()
    }
}
