import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import SerialPortLib 1.0
import CameraGimbleControllerLib 1.0
import "qrc:/"

// The camera, geotagging, image upload, terrain and NPNT pages' own rules: what each refuses and
// why, what the link enables, and what the backend's answers become on the page.
Item {
    id: scene
    width: 1280
    height: 800

    // Page files whose names are not type names are made from their documents.
    property var geotagComponent: Qt.createComponent("qrc:/geotagImage.qml")
    property var uploadComponent: Qt.createComponent("qrc:/ImageUpload.qml")
    Component { id: terrainComponent; TerrainPanel { visible: true } }
    Component { id: cameraComponent; CameraView { anchors.fill: parent } }
    Component { id: approvalComponent; FlightApproved { anchors.fill: parent } }
    Component { id: setupComponent; NpntSetup { anchors.fill: parent } }

    TestCase {
        name: "CameraPages"
        when: windowShown

        property bool linked: false

        function link(on) {
            if (on && !linked) {
                fakeVehicle.announceCopter()
                var port = fakeVehicle.listenTcp()
                verify(port > 0, "the fake vehicle listens")
                fakeVehicle.startHeartbeat(200)
                MySerialPort.setInterFace(1)
                MySerialPort.setHostAddr("127.0.0.1")
                MySerialPort.setHostPort(port)
                MySerialPort.openSerialPort()
                tryVerify(function() { return fakeVehicle.hasTcpClient() && MySerialPort.isSerialPortOpen() }, 5000,
                          "the station connects")
                linked = true
            } else if (!on && linked) {
                MySerialPort.closeSerialPort(0)
                fakeVehicle.stop()
                tryVerify(function() { return !MySerialPort.isSerialPortOpen() }, 5000)
                linked = false
            }
        }

        function cleanupTestCase() { link(false) }

        // ---- geotagging ----

        function test_geotag_refusals_data() {
            return [
                { tag: "no project", project: "", plan: "North", output: "/tmp/x", text: "Choose the project and the plan whose trigger log is used." },
                { tag: "no plan", project: "Farm", plan: "", output: "/tmp/x", text: "Choose the project and the plan whose trigger log is used." },
                { tag: "no output", project: "Farm", plan: "North", output: " ", text: "Choose the output folder." },
            ]
        }
        function test_geotag_refusals(data) {
            var page = createTemporaryObject(geotagComponent, scene)
            page.projectBox.editText = data.project
            page.planBox.editText = data.plan
            page.outputField.text = data.output
            mouseClick(page.startButton)
            compare(page.message, data.text)
            verify(!page.running, "nothing started")
        }

        // The backend's refusals of a start reach the page as the operator's texts.
        function test_geotag_backend_answers_data() {
            return [
                { tag: "no trigger log", input: "images", text: "Please select valid log file" },
            ]
        }
        function test_geotag_backend_answers(data) {
            var page = createTemporaryObject(geotagComponent, scene)
            page.projectBox.editText = "NoSuchProject"
            page.planBox.editText = "NoSuchPlan"
            page.inputField.text = data.input
            page.outputField.text = "geotag-out"
            mouseClick(page.startButton)
            tryCompare(page, "message", data.text)
            verify(!page.running)
            compare(page.startButton.text, "Start Geotagging")
        }

        function test_geotag_input_folder_proposes_output() {
            var page = createTemporaryObject(geotagComponent, scene)
            page.chooseInputFolder("file:///tmp/some%20photos")
            compare(page.inputField.text, "/tmp/some photos")
            compare(page.outputField.text, "/tmp/some photos/geotagged")
            compare(page.imageCount, 0)
        }

        // ---- image upload ----

        function test_upload_refusals_data() {
            return [
                { tag: "no project listed", project: false, name: "Set", folder: "/tmp", text: "Sign in to the cloud account to list its projects." },
                { tag: "no set name", project: true, name: "  ", folder: "/tmp", text: "Please enter image set names." },
                { tag: "no folder", project: true, name: "Set", folder: "", text: "Please select image folder." },
                { tag: "no images", project: true, name: "Set", folder: "/nonexistent-folder",
                  text: "The folder holds no images (*.jpg, *.jpeg, *.png)." },
            ]
        }
        function test_upload_refusals(data) {
            var page = createTemporaryObject(uploadComponent, scene)
            if (data.project) {
                page.projectBox.model = ["Farm"]
                page.planBox.model = ["North"]
            }
            page.setNameField.text = data.name
            page.folderField.text = data.folder
            mouseClick(page.uploadButton)
            compare(page.message, data.text)
            verify(!page.busy, "the inputs stay enabled")
            verify(page.uploadButton.enabled)
        }

        // ---- terrain ----

        function test_terrain_radius_data() {
            return [
                { tag: "empty", radius: "", text: "Terrain radius must be between 1 and 50 km." },
                { tag: "zero", radius: "0", text: "Terrain radius must be between 1 and 50 km." },
                { tag: "above 50", radius: "51", text: "Terrain radius must be between 1 and 50 km." },
                { tag: "lowest, no link", radius: "1", text: "Connect to the vehicle first: the data goes to its terrain folder." },
                { tag: "highest, no link", radius: "50", text: "Connect to the vehicle first: the data goes to its terrain folder." },
            ]
        }
        function test_terrain_radius(data) {
            link(false)
            var panel = createTemporaryObject(terrainComponent, scene, { latitude: 18.5, longitude: 73.8 })
            panel.radiusField.text = data.radius
            mouseClick(panel.generateButton)
            compare(panel.message, data.text)
        }

        function test_terrain_needs_a_centre() {
            var panel = createTemporaryObject(terrainComponent, scene, { latitude: NaN, longitude: 73.8 })
            panel.radiusField.text = "5"
            mouseClick(panel.generateButton)
            compare(panel.message, "The map has no valid centre.")
        }

        // ---- camera view ----

        function test_camera_view_follows_the_link() {
            link(false)
            var page = createTemporaryObject(cameraComponent, scene)
            tryCompare(page, "linkOpen", false)
            verify(!page.triggerButton.enabled, "no trigger without a vehicle")
            link(true)
            tryCompare(page, "linkOpen", true, 3000)
            verify(page.triggerButton.enabled)
            link(false)
            tryCompare(page, "linkOpen", false, 3000)
            verify(!page.triggerButton.enabled)
        }

        function test_camera_view_streaming_needs_a_camera_and_key() {
            var page = createTemporaryObject(cameraComponent, scene)
            page.cameraId = ""
            mouseClick(page.streamButton)
            compare(page.streamMessage, "Camera not selected. Please select camera in the camera settings.")
            page.cameraId = "fake-camera"
            mouseClick(page.streamButton)
            compare(page.streamMessage, "No stream key yet: start a drone request or a live session first.")
            verify(!page.streaming)
        }

        function test_camera_view_video_upload_refusals() {
            var page = createTemporaryObject(cameraComponent, scene)
            page.videoField.text = ""
            mouseClick(page.videoUploadButton)
            verify(page.videoMessage.length > 0, "a refusal says why")
            compare(page.videoPercent, -1, "nothing is uploading")
        }

        // ---- NPNT ----

        function test_artefact_status_texts_data() {
            return [
                { tag: "none", code: 0, text: "No artefact loaded." },
                { tag: "no drone id", code: 3, text: "Drone ID not loaded. Please Reconnect Drone" },
                { tag: "passed", code: 4, text: "The artefact passed verification." },
                { tag: "failed", code: 5, text: "The artefact failed verification." },
                { tag: "sending", code: 10, text: "The artefact is being sent to the vehicle." },
                { tag: "bad bundle", code: 14, text: "The artefact bundle could not be extracted." },
                { tag: "unknown", code: 99, text: "Artefact status 99." },
            ]
        }
        function test_artefact_status_texts(data) {
            var page = createTemporaryObject(approvalComponent, scene)
            compare(page.statusText(data.code), data.text)
        }

        function test_artefact_refusals() {
            link(false)
            var page = createTemporaryObject(approvalComponent, scene)
            page.fileField.text = ""
            mouseClick(page.loadButton)
            compare(page.message, "Choose a permission artefact file (*.xml) first.")
            page.fileField.text = "/tmp/pa.xml"
            mouseClick(page.loadButton)
            compare(page.message, "Connect to the vehicle first: the artefact goes to it once verified.")
            mouseClick(page.requestButton)
            compare(page.message, "Connect to the vehicle first: the request carries its drone id.")
            verify(!page.sendButton.enabled, "nothing to send without a vehicle")
        }

        function test_npnt_setup_needs_the_vehicle() {
            link(false)
            var page = createTemporaryObject(setupComponent, scene)
            mouseClick(page.startButton)
            compare(page.message, "Connect to the vehicle first: the enrolment talks to it.")
            verify(!page.started)
        }
    }
}
