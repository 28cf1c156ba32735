import QtQuick 2.15
import QtQuick.Controls 2.15
import QtTest 1.15
import FlightLogsLib 1.0 as Records
import SelectPlanBackendLib 1.0
import "qrc:/"
import "testhelpers.js" as TestHelpers

// The flight-log page over a plan's "Flight_Log" folder: the finished flights newest first with
// their count, the analysis (summary, charts, events) and details (attitude, distance, telemetry
// rows) of the one picked, and the export of its two files with the saved message.
Item {
    id: scene
    width: 1280
    height: 800

    readonly property string plan: "VantrelWorkspace/ProjA/PlanA"
    readonly property string folder: plan + "/Flight_Log/"
    readonly property string header: "alt,bat,dir,lat,lon,mod,pit,rol,sat,vel,yaw,coveredDist,timestamp\n"

    function closing(drone, flight, start, end) {
        return "DroneId:," + drone + "\nFlightId:," + flight + "\nStartTime:," + start + "\nEndTime:," + end + "\n"
    }
    // Flight 9137: three value lines (altitudes 10, 20, 30; speeds 100, 200, 300).
    readonly property string teleA: header
        + "10,90,0,12.97,77.59,4,-7,5,10,100,40,1.005,1700000000\n"
        + "\"20\",80,0,12.97,77.59,4,2,3,10,200,-30,2.5,1700000001\n"
        + "30,70,0,12.97,77.59,4,1,1,10,300,10,3,1700000002\n"
        + closing("D1", "9137", "1700000000", "1700000063")
    readonly property string eventsA: "time,type,message\n"
        + "1700000005,Mode,Loiter entered\n"
        + "1700000010,Battery,Low, 20 percent\n"
        + "1700000011,Empty\n"

    Component {
        id: pageComponent
        FlightLogs { anchors.fill: parent }
    }

    TestCase {
        name: "FlightLogs"
        when: windowShown

        property var page: null

        function rowItem(table, name) {
            var found = null
            tryVerify(function() { found = TestHelpers.findChild(table.list, name); return found !== null }, 3000, name + " is drawn")
            return found
        }
        function cells(table, i) {
            return table.rows[i]
        }

        function initTestCase() {
            verify(workFiles.write(folder + "teledata_9137.csv", teleA, 100))
            verify(workFiles.write(folder + "flightdata_9137.csv", eventsA, 100))
            verify(workFiles.write(folder + "offline_teledata_4620.csv",
                                   header + "5,60,0,1,1,4,0,0,9,50,0,0,1700001000\n"
                                   + closing("D2", "4620", "1700001000", "1700001100"), 10))
            verify(workFiles.write(folder + "offline_flightdata_4620.csv", "time,type,message\n", 10))
            // Still flying (no closing block) and an upper-case suffix: neither is a flight.
            verify(workFiles.write(folder + "teledata_5512.csv", header + "1,1,1,1,1,1,1,1,1,1,1,1,1700002000\n", 5))
            verify(workFiles.write(folder + "teledata_7781.CSV", teleA, 5))
        }

        function init() {
            SelectPlanBackend.setPlanName(plan)
            page = createTemporaryObject(pageComponent, scene)
            verify(page !== null)
        }

        function test_without_plan_nothing_is_listed() {
            SelectPlanBackend.setPlanName("")
            mouseClick(page.refreshButton)
            compare(page.table.list.count, 0)
            compare(page.countText, "Total Flights: 0")
            compare(TestHelpers.findChild(page, "flightLogsMessage").text, "Open a plan to see its recorded flights.")
            verify(!page.analyseButton.enabled)
            verify(!page.exportButton.enabled)
        }

        function test_finished_flights_newest_first() {
            compare(page.table.list.count, 2)
            compare(TestHelpers.findChild(page, "flightCountText").text, "Total Flights: 2")
            compare(TestHelpers.findChild(page, "flightPlanText").text, "Plan: " + plan)
            compare(cells(page.table, 0), ["D2", "4620", Records.FlightLogs.getDateTime("1700001000"),
                                           Records.FlightLogs.getDateTime("1700001100")])
            compare(cells(page.table, 1)[1], "9137")
            verify(!page.analyseButton.enabled, "nothing to analyse before a flight is picked")
            verify(!page.exportButton.enabled)
            mouseClick(rowItem(page.table, "flightRow_1"))
            compare(page.table.currentIndex, 1)
            verify(page.analyseButton.enabled)
            verify(page.exportButton.enabled)
        }

        function test_analysis_and_details_of_the_picked_flight() {
            mouseClick(rowItem(page.table, "flightRow_1"))
            mouseClick(page.analyseButton)
            var analysis = page.stack.currentItem
            compare(analysis.objectName, "flightLogsAnalysis")
            var summary = {}
            for (var i = 0; i < analysis.summary.length; ++i)
                summary[analysis.summary[i].name] = analysis.summary[i].value
            compare(summary["Plan"], plan)
            // Three value lines: the header and the closing block are not data.
            compare(summary["Duration"], "0 min,3 sec")
            compare(summary["Average altitude"], "20 m")
            compare(summary["Average speed"], "200 cm/sec")
            compare(summary["Start"], Records.FlightLogs.getTime(Records.FlightLogs.getDateTime("1700000000")))
            compare(summary["End"], Records.FlightLogs.getTime(Records.FlightLogs.getDateTime("1700000063")))
            compare(TestHelpers.findChild(analysis, "summaryValue_Duration").text, "0 min,3 sec")

            tryVerify(function() { return analysis.chartsFilled }, 5000, "the charts are drawn")
            compare(analysis.altitudeChart.pointCount, 3)
            // The quoted altitude reads as its number.
            compare(analysis.altitudeChart.series(0).at(1).y, 20)
            verify(analysis.altitudeChart.yAxis.min <= 10 && analysis.altitudeChart.yAxis.max >= 30)
            compare(analysis.speedChart.series(0).at(2).y, 300)
            compare(analysis.batteryChart.series(0).at(0).y, 90)

            // An event message is cut at its first comma; a line without one adds no row.
            compare(analysis.eventTable.list.count, 2)
            compare(analysis.eventTable.rows[0].slice(1), ["Mode", "Loiter entered"])
            compare(analysis.eventTable.rows[1].slice(1), ["Battery", "Low"])
            verify(analysis.eventTable.rows[0][0].length > 0)

            mouseClick(TestHelpers.findChild(analysis, "viewDetailsButton"))
            var details = page.stack.currentItem
            compare(details.objectName, "flightStatusLogs")
            tryVerify(function() { return details.chartsFilled }, 5000, "the detail charts are drawn")
            compare(details.attitudeChart.count, 3)
            compare(details.attitudeChart.series(0).count, 3)
            compare(details.attitudeChart.series(1).at(0).y, -7)
            compare(details.attitudeChart.series(2).at(0).y, 40)
            verify(details.attitudeChart.yAxis.min <= -30 && details.attitudeChart.yAxis.max >= 40)
            compare(details.distanceChart.series(0).at(1).y, 2.5)
            compare(details.distanceChart.series(1).at(2).y, 70)
            verify(details.distanceChart.yRightAxis.min <= 70 && details.distanceChart.yRightAxis.max >= 90)
            compare(details.telemetryTable.list.count, 3)
            compare(details.telemetryTable.rows[0].slice(0, 12),
                    ["10", "90", "0", "12.97", "77.59", "4", "-7", "5", "10", "100", "40", "1.005"])

            mouseClick(TestHelpers.findChild(details, "statusBackButton"))
            compare(page.stack.currentItem, analysis)
            mouseClick(TestHelpers.findChild(analysis, "analysisBackButton"))
            compare(page.stack.depth, 1)
            compare(page.table.list.count, 2)
        }

        function test_export_copies_both_files_data() {
            return [
                { tag: "folder exists", make: true, saved: true },
                { tag: "no such folder", make: false, saved: false }
            ]
        }
        function test_export_copies_both_files(data) {
            var target = "exports-" + data.tag.replace(/ /g, "-")
            workFiles.removeFolder(target)
            if (data.make)
                verify(workFiles.write(target + "/teledata_9137.csv", "an older copy\n"))
            mouseClick(rowItem(page.table, "flightRow_1"))
            page.exportFolder.text = workFiles.absolute(target)
            mouseClick(page.exportButton)
            if (data.saved) {
                tryCompare(page.savedDialog, "opened", true)
                compare(page.savedDialog.message, "File downloaded successfully.")
                compare(workFiles.read(target + "/teledata_9137.csv"), teleA)
                compare(workFiles.read(target + "/flightdata_9137.csv"), eventsA)
                compare(TestHelpers.findChild(page, "flightLogsMessage").text, "")
                mouseClick(TestHelpers.findChild(page.savedDialog.contentItem, "okButton"))
                tryCompare(page.savedDialog, "visible", false)
            } else {
                verify(!page.savedDialog.opened)
                compare(page.message, "The flight's files could not be exported to " + workFiles.absolute(target) + ".")
                verify(!workFiles.exists(target))
            }
        }
    }
}
