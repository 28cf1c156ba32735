import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import StyleGlobalConstsLib 1.0
import LocalStringsLib 1.0
import SerialPortLib 1.0
import CommLinkSettingsLib 1.0
import SerialPortSettingsLib 1.0
import BluetoothLinkLib 1.0
import BluetoothConfiguration 1.0
import SettingsHandlerLib 1.0
import AudioModuleLib 1.0
import ConnectionPresenterLib 1.0
import DroneDetailsHelperLib 1.0
import TalvoraAccountHandlerLib 1.0

// Vehicle connection page: the transport (serial port, TCP, UDP or Bluetooth) and its details,
// connect and disconnect, and the link's state and errors as the link reports them.
FocusScope {
    id: root
    objectName: "myserilPort"

    // Navigation request to the window; after a successful open the page asks for the fly view.
    signal pageRequested(string page)
    property bool openFlyViewOnConnect: true
    property string flyViewPage: "qrc:/NewFlyView.qml"

    // Transports in the order of the link's interface numbers.
    readonly property var transportTextIds: ["serial", "tcp", "udp", "blueth"]
    readonly property var baudRateTextIds: ["baud1200", "baud2400", "baud4800", "baud9600", "baud19200",
        "baud38400", "baud57600", "baud111100", "baud115200", "baud460800", "baud500000", "baud921600", "baud1500000"]
    // Serial choices as text id and the serial port library's value.
    readonly property var dataBitsChoices: [{ textId: "five", value: 5 }, { textId: "six", value: 6 },
        { textId: "seven", value: 7 }, { textId: "eight", value: 8 }]
    readonly property var parityChoices: [{ textId: "none", value: 0 }, { textId: "even", value: 2 },
        { textId: "odd", value: 3 }, { textId: "space", value: 4 }, { textId: "mark", value: 5 }]
    readonly property var stopBitsChoices: [{ textId: "one", value: 1 }, { textId: "two", value: 2 }]
    readonly property var flowControlChoices: [{ textId: "none", value: 0 }, { textId: "rtsORcts", value: 1 },
        { textId: "xonORxoff", value: 2 }]

    // ---- Link state as shown (the presenter's) ----
    readonly property bool linkOpen: presenter.linkOpen
    readonly property string linkStatus: presenter.stateText
    readonly property string lastMessage: presenter.message
    readonly property bool bluetoothConnecting: presenter.connecting && transport === ConnectionPresenter.Bluetooth
    property real parameterProgress: 0
    property var serialPorts: []

    readonly property alias transportBox: transportBox
    readonly property alias portBox: portBox
    readonly property alias baudBox: baudBox
    readonly property alias dataBitsBox: dataBitsBox
    readonly property alias parityBox: parityBox
    readonly property alias stopBitsBox: stopBitsBox
    readonly property alias flowControlBox: flowControlBox
    readonly property alias hostField: hostField
    readonly property alias tcpPortField: tcpPortField
    readonly property alias udpPortField: udpPortField
    readonly property alias connectButton: connectButton
    readonly property alias disconnectButton: disconnectButton
    readonly property alias messageBox: messageBox
    readonly property alias disconnectDialog: disconnectDialog
    readonly property alias presenter: presenter
    readonly property string fontFamily: LocalStrings.getLocalTextValue("vantrelFont")

    readonly property int transport: transportBox.currentIndex
    readonly property string portEntry: portBox.currentIndex >= 0 && portBox.currentIndex < serialPorts.length
                                        ? serialPorts[portBox.currentIndex] : ""
    readonly property bool inputValid: presenter.inputValid(transport, portEntry, hostField.text, tcpPortField.text,
                                                            udpPortField.text, bluetoothDevice)
    readonly property string bluetoothDevice: BluetoothConfiguration.devName
    readonly property bool canConnect: !linkOpen && !presenter.connecting && inputValid
    readonly property bool canDisconnect: linkOpen || presenter.connecting || presenter.reconnecting

    function text(id) {
        return LocalStrings.getLocalTextValue(id)
    }
    // Labels whose ids the text table does not hold yet fall back to their English text.
    function textOr(id, fallback) {
        var value = LocalStrings.getLocalTextValue(id)
        return value.length > 0 ? value : fallback
    }
    function textsOf(choices) {
        var texts = []
        for (var i = 0; i < choices.length; ++i)
            texts.push(text(choices[i].textId !== undefined ? choices[i].textId : choices[i]))
        return texts
    }
    function indexOfValue(choices, value) {
        for (var i = 0; i < choices.length; ++i) {
            if (choices[i].value === value)
                return i
        }
        return 0
    }
    function choiceAt(choices, box) {
        return choices[Math.max(0, box.currentIndex)]
    }

    function refreshSerialPorts() {
        var previous = presenter.portNameOf(portEntry)
        serialPorts = CommLinkSettings.getSerialPort()
        var keep = presenter.indexOfPort(serialPorts, previous)
        portBox.currentIndex = keep >= 0 ? keep : (serialPorts.length > 0 ? 0 : -1)
    }

    function refreshState() {
        presenter.refresh()
        parameterProgress = Math.max(0, Math.min(1, MySerialPort.updateProgressBarValue()))
    }

    function report(message) {
        console.info("MyserilPort: " + message)
        if (root.visible)
            messageBox.ask(text("droneCon"), message)
    }

    function connectLink() {
        if (!canConnect)
            return
        switch (transport) {
        case ConnectionPresenter.Serial: {
            var parity = choiceAt(parityChoices, parityBox)
            var flow = choiceAt(flowControlChoices, flowControlBox)
            presenter.openSerial(portEntry, parseInt(text(baudRateTextIds[Math.max(0, baudBox.currentIndex)]), 10),
                                 choiceAt(dataBitsChoices, dataBitsBox).value, parity.value,
                                 choiceAt(stopBitsChoices, stopBitsBox).value, flow.value, dtrBox.checked,
                                 text(parity.textId), text(flow.textId))
            break
        }
        case ConnectionPresenter.Tcp:
            presenter.openTcp(hostField.text, tcpPortField.text)
            break
        case ConnectionPresenter.Udp:
            presenter.openUdp(udpPortField.text)
            break
        case ConnectionPresenter.Bluetooth:
            presenter.openBluetooth()
            break
        }
        refreshState()
    }

    function requestDisconnect() {
        if (canDisconnect)
            disconnectDialog.ask(text("disconnect"), text("disconnectConfirmation"))
    }
    function disconnectLink() {
        presenter.disconnectLink()
        refreshState()
    }

    Component.onCompleted: {
        transportBox.currentIndex = Math.max(ConnectionPresenter.Serial,
                                             Math.min(ConnectionPresenter.Bluetooth, MySerialPort.getInterFace()))
        hostField.text = MySerialPort.getHostAddr()
        tcpPortField.text = String(MySerialPort.getHostPort())
        udpPortField.text = String(MySerialPort.getHostPort())
        dtrBox.checked = CommLinkSettings.getDTRBitValue() !== 0
        refreshSerialPorts()
        refreshState()
    }
    onVisibleChanged: if (visible) refreshState()

    ConnectionPresenter {
        id: presenter
        onConnected: {
            AudioModule.speak("Drone Connected")
            DroneDetailsHelper.getCurrentDroneRegisteredStatus()
            if (TalvoraAccountHandler.getTalvoraLoginStatus())
                DroneDetailsHelper.callGetDroneRegStatus()
            if (root.openFlyViewOnConnect && root.visible)
                root.pageRequested(root.flyViewPage)
        }
        onFailed: root.report(reason)
        onLinkDropped: AudioModule.speak("Drone Disconnected")
    }

    // The open flag also changes on heartbeats and time-outs, which signal nothing.
    Timer {
        interval: 500
        repeat: true
        running: root.visible
        onTriggered: root.refreshState()
    }

    Connections {
        target: MySerialPort
        function onShowMessageBoxSerialPortAlreadyConnected() {
            root.report(root.text("portAlreadyConnected"))
        }
        function onShowMessageBoxSerialPortDisconnected() {
            root.report(root.text("portDisconnected"))
        }
        function onCommLinkError() {
            root.report(root.text("emptyParameters"))
        }
        function onParamDownloadFailed(message) {
            root.report(message)
        }
    }

    // A connected drone the account does not list yet is checked for registration.
    Connections {
        target: DroneDetailsHelper
        function onGetDroneStatus() {
            if (root.visible && root.linkOpen && !DroneDetailsHelper.getDroneIDStatus())
                DroneDetailsHelper.registerdrone()
        }
    }

    Connections {
        target: BluetoothLink
        function onCommunicationError(title, error) {
            console.info("MyserilPort: " + title + ": " + error)
            if (root.visible)
                messageBox.ask(title, error)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: StyleGlobalConsts.getBackgroundPrimaryColor()
    }

    component FieldLabel: Text {
        font.family: root.fontFamily
        font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
        color: StyleGlobalConsts.getTextPrimaryColor()
        Layout.alignment: Qt.AlignVCenter
    }
    component Choice: ComboBox {
        font.family: root.fontFamily
        font.pixelSize: StyleGlobalConsts.getTextEditPixelSize()
        Layout.preferredWidth: StyleGlobalConsts.rpaSettingsTextEditWidth() * 0.8
        Layout.preferredHeight: StyleGlobalConsts.defaultButtonHeight()
    }
    component Field: TextField {
        font.family: root.fontFamily
        font.pixelSize: StyleGlobalConsts.getTextEditPixelSize()
        selectByMouse: true
        Layout.preferredWidth: StyleGlobalConsts.rpaSettingsTextEditWidth() * 0.8
        Layout.preferredHeight: StyleGlobalConsts.defaultButtonHeight()
        color: acceptableInput ? StyleGlobalConsts.getTextPrimaryColor() : StyleGlobalConsts.redColor()
    }

    Rectangle {
        id: card
        anchors.centerIn: parent
        width: Math.min(parent.width * 0.9, Math.max(StyleGlobalConsts.getRectWidth(), form.implicitWidth + 48))
        height: Math.min(parent.height * 0.92, form.implicitHeight + 48)
        color: StyleGlobalConsts.getBackgroundSecondaryColor()
        border.color: StyleGlobalConsts.getDropshadowColor()
        radius: 8

        ColumnLayout {
            id: form
            anchors.fill: parent
            anchors.margins: 24
            spacing: StyleGlobalConsts.getSmallLabelPixelSize()

            Text {
                text: root.text("droneCon")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getScreenHeaderPixelSize()
                font.bold: true
                color: StyleGlobalConsts.getTextPrimaryColor()
            }
            Text {
                text: root.text("commlinkMessage")
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                color: StyleGlobalConsts.getTextSecondaryColor()
            }

            GridLayout {
                columns: 2
                columnSpacing: StyleGlobalConsts.getButtonPixelSize()
                rowSpacing: StyleGlobalConsts.getTinyLabelPixelSize()

                FieldLabel { text: root.text("setuplink") }
                Choice {
                    id: transportBox
                    objectName: "transportBox"
                    focus: true
                    model: root.textsOf(root.transportTextIds)
                    enabled: !root.linkOpen && !root.bluetoothConnecting
                }
            }

            StackLayout {
                id: sections
                currentIndex: transportBox.currentIndex
                Layout.fillWidth: true

                // Serial port
                GridLayout {
                    objectName: "serialSection"
                    columns: 3
                    columnSpacing: StyleGlobalConsts.getButtonPixelSize()
                    rowSpacing: StyleGlobalConsts.getTinyLabelPixelSize()
                    enabled: !root.linkOpen

                    FieldLabel { text: root.text("serialPort") }
                    Choice {
                        id: portBox
                        objectName: "portBox"
                        model: root.serialPorts
                    }
                    VantrelButton {
                        objectName: "refreshPortsButton"
                        text: root.text("refresh")
                        onClicked: root.refreshSerialPorts()
                    }

                    FieldLabel { text: root.text("baudrate") }
                    Choice {
                        id: baudBox
                        objectName: "baudBox"
                        model: root.textsOf(root.baudRateTextIds)
                        currentIndex: root.baudRateTextIds.indexOf("baud57600")
                        Layout.columnSpan: 2
                    }

                    FieldLabel { text: root.text("dataBits") }
                    Choice {
                        id: dataBitsBox
                        objectName: "dataBitsBox"
                        model: root.textsOf(root.dataBitsChoices)
                        currentIndex: root.indexOfValue(root.dataBitsChoices, 8)
                        Layout.columnSpan: 2
                    }

                    FieldLabel { text: root.text("parity") }
                    Choice {
                        id: parityBox
                        objectName: "parityBox"
                        model: root.textsOf(root.parityChoices)
                        Layout.columnSpan: 2
                    }

                    FieldLabel { text: root.textOr("stopBits", "Stop Bits") }
                    Choice {
                        id: stopBitsBox
                        objectName: "stopBitsBox"
                        model: root.textsOf(root.stopBitsChoices)
                        Layout.columnSpan: 2
                    }

                    FieldLabel { text: root.textOr("flowControl", "Flow Control") }
                    Choice {
                        id: flowControlBox
                        objectName: "flowControlBox"
                        model: root.textsOf(root.flowControlChoices)
                        Layout.columnSpan: 2
                    }

                    CheckBox {
                        id: dtrBox
                        objectName: "dtrBox"
                        text: root.text("connectResetLabel")
                        font.family: root.fontFamily
                        font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
                        Layout.columnSpan: 3
                    }
                }

                // TCP
                GridLayout {
                    objectName: "tcpSection"
                    columns: 2
                    columnSpacing: StyleGlobalConsts.getButtonPixelSize()
                    rowSpacing: StyleGlobalConsts.getTinyLabelPixelSize()
                    enabled: !root.linkOpen

                    FieldLabel { text: root.text("tcphostaddr") }
                    Field {
                        id: hostField
                        objectName: "hostField"
                        validator: RegularExpressionValidator { regularExpression: /[0-9A-Za-z.:\-]{1,253}/ }
                    }
                    FieldLabel { text: root.text("hostport") }
                    Field {
                        id: tcpPortField
                        objectName: "tcpPortField"
                        validator: IntValidator { bottom: 1; top: 65535 }
                        inputMethodHints: Qt.ImhDigitsOnly
                    }
                }

                // UDP
                GridLayout {
                    objectName: "udpSection"
                    columns: 2
                    columnSpacing: StyleGlobalConsts.getButtonPixelSize()
                    rowSpacing: StyleGlobalConsts.getTinyLabelPixelSize()
                    enabled: !root.linkOpen

                    FieldLabel { text: root.text("listeningPort") }
                    Field {
                        id: udpPortField
                        objectName: "udpPortField"
                        validator: IntValidator { bottom: 1; top: 65535 }
                        inputMethodHints: Qt.ImhDigitsOnly
                    }
                }

                // Bluetooth
                ColumnLayout {
                    objectName: "bluetoothSection"
                    spacing: StyleGlobalConsts.getTinyLabelPixelSize()
                    enabled: !root.linkOpen && !root.bluetoothConnecting

                    RowLayout {
                        spacing: StyleGlobalConsts.getButtonPixelSize()
                        FieldLabel {
                            objectName: "bluetoothStatusText"
                            text: root.text("bluetoothStatus") + ": "
                                  + (BluetoothConfiguration.scanning ? root.text("scan") + "…"
                                     : (root.bluetoothDevice.length > 0 ? root.bluetoothDevice : root.text("na")))
                        }
                        VantrelButton {
                            id: scanButton
                            objectName: "scanButton"
                            text: BluetoothConfiguration.scanning ? root.text("stop") : root.text("scan")
                            onClicked: BluetoothConfiguration.scanning ? BluetoothConfiguration.stopScan()
                                                                       : BluetoothConfiguration.startScan()
                        }
                    }
                    ListView {
                        id: deviceList
                        objectName: "bluetoothDeviceList"
                        Layout.fillWidth: true
                        Layout.preferredHeight: StyleGlobalConsts.defaultButtonHeight() * 4
                        clip: true
                        model: BluetoothConfiguration.nameList
                        keyNavigationEnabled: true
                        activeFocusOnTab: count > 0
                        Keys.onReturnPressed: BluetoothConfiguration.setDevName(currentIndex)
                        Keys.onSpacePressed: BluetoothConfiguration.setDevName(currentIndex)
                        delegate: ItemDelegate {
                            width: deviceList.width
                            height: StyleGlobalConsts.defaultButtonHeight()
                            highlighted: modelData === root.bluetoothDevice
                            text: modelData
                            font.family: root.fontFamily
                            font.pixelSize: StyleGlobalConsts.getTextEditPixelSize()
                            onClicked: {
                                deviceList.currentIndex = index
                                BluetoothConfiguration.setDevName(index)
                            }
                        }
                    }
                }
            }

            RowLayout {
                spacing: StyleGlobalConsts.getButtonPixelSize()

                VantrelButton {
                    id: connectButton
                    objectName: "connectButton"
                    text: root.text("connect")
                    enabled: root.canConnect
                    onClicked: root.connectLink()
                }
                VantrelButton {
                    id: disconnectButton
                    objectName: "disconnectButton"
                    text: root.text("disconnect")
                    enabled: root.canDisconnect
                    fillColor: StyleGlobalConsts.redColor()
                    onClicked: root.requestDisconnect()
                }
                VantrelButton {
                    objectName: "flyViewButton"
                    text: root.text("navbarFLyViewTitle")
                    visible: root.linkOpen
                    onClicked: root.pageRequested(root.flyViewPage)
                }
            }

            RowLayout {
                spacing: StyleGlobalConsts.getButtonPixelSize()
                Rectangle {
                    width: 12
                    height: 12
                    radius: 6
                    color: root.linkOpen ? StyleGlobalConsts.greenColor() : StyleGlobalConsts.redColor()
                }
                Text {
                    objectName: "linkStatusText"
                    text: root.linkStatus
                    font.family: root.fontFamily
                    font.pixelSize: StyleGlobalConsts.getTextEditLabelPixelSize()
                    font.bold: true
                    color: StyleGlobalConsts.getTextPrimaryColor()
                }
                Text {
                    objectName: "firmwareText"
                    visible: root.linkOpen
                    text: MySerialPort.fmuvProperty
                    font.family: root.fontFamily
                    font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                    color: StyleGlobalConsts.getTextSecondaryColor()
                }
            }

            RowLayout {
                visible: root.linkOpen
                spacing: StyleGlobalConsts.getButtonPixelSize()
                FieldLabel { text: root.text("paramDownload") }
                ProgressBar {
                    objectName: "parameterProgress"
                    from: 0
                    to: 1
                    value: root.parameterProgress
                    Layout.preferredWidth: StyleGlobalConsts.rpaSettingsTextEditWidth() * 0.8
                }
            }

            Text {
                objectName: "lastMessageText"
                visible: text.length > 0
                text: root.lastMessage
                font.family: root.fontFamily
                font.pixelSize: StyleGlobalConsts.getSmallLabelPixelSize()
                color: StyleGlobalConsts.getTextSecondaryColor()
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
            }

            Item { Layout.fillHeight: true }
        }
    }

    VantrelConfirmDialog {
        id: messageBox
        objectName: "linkMessageBox"
        informOnly: true
    }

    VantrelConfirmDialog {
        id: disconnectDialog
        objectName: "disconnectDialog"
        onAccepted: root.disconnectLink()
    }
}
