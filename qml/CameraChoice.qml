import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import CameraPickerLib 1.0

// The camera of a survey or corridor: a camera of the shipped catalogue fills the sensor and image
// figures of the panel's parameters; "Custom Camera" leaves them to be typed.
RowLayout {
    id: choice

    // The panel's parameters (key -> text); `picked` hands them back with the camera's figures.
    property var parameters: ({})
    property string name: "cameraChoice"
    signal picked(var chosen)

    spacing: 4

    CameraPicker {
        id: picker
    }

    Label {
        text: LocalStrings.getLocalTextValue("cameraType")
        Layout.preferredWidth: 110
        color: StyleGlobalConsts.getTextPrimaryColor()
    }
    ComboBox {
        objectName: choice.name
        Layout.fillWidth: true
        model: picker.names
        // Follows the figures: typed ones that match no camera show the custom choice.
        currentIndex: picker.cameraOf(choice.parameters)
        onActivated: choice.picked(picker.withCamera(choice.parameters, index))
    }
}
