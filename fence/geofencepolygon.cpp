/*
 * Holds the drawn fence as a flat list model of text rows, and checks, saves and uploads it. The
 * rows stay an open ring: saving and uploading copy them to m_workingList and repeat the first
 * vertex there to close it, and loading drops that last entry again. m_workingList is scratch
 * space shared by the checks, the saves and the upload, so it has to be filled right before it is
 * used. For lane-pattern plans, saveDGCAFence and the upload take the outline from FenceInputs and
 * not the drawn rows.
 */
#include "fence/geofencepolygon.h"

#include "base/buildfeatures.h"
#include "base/plandefaults.h"
#include "base/planhome.h"
#include "base/planrows.h"
#include "fence/fenceinputs.h"
#include "fence/planmodels.h"
#include "fence/planpath.h"

#include "base/coordinatetext.h"
#include "base/evenoddpolygon.h"
#include "base/jsonfile.h"
#include "base/plantype.h"
#include "base/textroletable.h"
#include "fence/obstaclepolygon.h"
#include "fence/rallypointmodule.h"
#include "link/mavlinkadapter.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonObject>
#include <cmath>

namespace {
// Built once, at first use, and shared by data, setData and roleNames, so a role's number, its QML
// name and its accessors are tied together in one place.
const TextRoleTable<GeofenceData> &roles()
{
    static const TextRoleTable<GeofenceData> table{
        {GeoFencePolygon::FenceLatitudeRole, "fenceLatitude", &GeofenceData::getLatitude, &GeofenceData::setLatitude},
        {GeoFencePolygon::FenceLongitudeRole, "fenceLongitude", &GeofenceData::getLongitude, &GeofenceData::setLongitude},
        {GeoFencePolygon::FenceAltitudeRole, "fenceAltitude", &GeofenceData::getAltitude, &GeofenceData::setAltitude},
        {GeoFencePolygon::FenceIndexRole, "fenceIndex", &GeofenceData::getIndex, &GeofenceData::setIndex},
        {GeoFencePolygon::FenceSpeedRole, "fenceSpeed", &GeofenceData::getSpeed, &GeofenceData::setSpeed},
    };
    return table;
}

// Survey, spraying and corridor plans are bounded by the survey controller's polygon.
bool isPatternPlan(int planType)
{
    return PlanType::isLanePattern(planType);
}

// Drawn fences and obstacle rings are both written through this, so a changed key name changes
// both file formats.
QJsonObject vertexObject(double latitude, double longitude, double altitude)
{
    return QJsonObject{{QStringLiteral("lat"), latitude}, {QStringLiteral("lon"), longitude},
                       {QStringLiteral("alt"), altitude}};
}

// Plan types whose waypoint rows are the plan itself: waypoints, vertical, KML, circular.
bool rowsAreThePlan(int planType)
{
    return planType == PlanType::Waypoints || planType == PlanType::Vertical || planType == PlanType::Kml
           || planType == PlanType::Circular;
}
} // namespace

GeoFencePolygon::GeoFencePolygon(QObject *parent)
    : QAbstractListModel(parent)
{
    // QML hands these lists from one invokable to another by their type names.
    qRegisterMetaType<GeofenceData>("GeofenceData");
    qRegisterMetaType<QList<GeofenceData>>("QList<GeofenceData>");
    qRegisterMetaType<QList<QGeoCoordinate>>("QList<QGeoCoordinate>");
}

int GeoFencePolygon::rowCount(const QModelIndex &parent) const
{
    // The model is flat: a valid parent is itself a row, and rows have no children.
    return parent.isValid() ? 0 : m_geofenceList.size();
}

QVariant GeoFencePolygon::data(const QModelIndex &index, int role) const
{
    return roles().data(this, m_geofenceList, index, role);
}

bool GeoFencePolygon::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return roles().setData(this, m_geofenceList, index, value, role, true);
}

QHash<int, QByteArray> GeoFencePolygon::roleNames() const
{
    return roles().roleNames();
}

// Guards the methods that take a row number from outside; caller only names the method in the log
// line.
bool GeoFencePolygon::inRange(int listIndex, const char *caller) const
{
    if (listIndex >= 0 && listIndex < m_geofenceList.size())
        return true;
    qDebug() << "GeoFencePolygon:" << caller << "index out of range" << listIndex;
    return false;
}

// The altitude is taken from the text argument, so an altitude carried by coord does not reach the
// row.
GeofenceData GeoFencePolygon::makeRow(const QGeoCoordinate &coord, const QString &index, const QString &altitude,
                                      const QString &speed) const
{
    GeofenceData row;
    setPositionTexts(row, coord);
    row.setIndex(index);
    row.setAltitude(altitude);
    row.setSpeed(speed);
    return row;
}

void GeoFencePolygon::appendRow(const GeofenceData &row)
{
    // The new row's number is the size before the append: with three rows present, row 3 is
    // announced. Views need the begin call before the list changes and the end call after it.
    const int at = m_geofenceList.size();
    beginInsertRows(QModelIndex(), at, at);
    m_geofenceList.append(row);
    endInsertRows();
}

// The counter is raised before it is used, so drawn vertices are numbered from "1" and "0" is left
// to the home row. Home followed by two vertices reads "0", "1", "2".
bool GeoFencePolygon::addGeoFenceAsset(QGeoCoordinate coord, QString altitude, QString speed, QString name)
{
    Q_UNUSED(name)
    ++m_fenceCounter;
    appendRow(makeRow(coord, QString::number(m_fenceCounter), altitude, speed));
    return true;
}

// Adds the row only while no vertex has been counted, and does not raise the counter itself. A
// second call before the first vertex would therefore add a second "0" row; checkFencelistIsEmpty
// avoids that by testing the list first.
bool GeoFencePolygon::addGeoFenceHomeAsset(QGeoCoordinate coord, QString altitude, QString speed, QString name)
{
    Q_UNUSED(name)
    if (m_fenceCounter == 0)
        appendRow(makeRow(coord, QStringLiteral("0"), altitude, speed));
    return true;
}

// The result is 0 whether or not a row was added, so it tells the caller nothing.
int GeoFencePolygon::checkFencelistIsEmpty(QGeoCoordinate coord, QString altitude, QString speed)
{
    if (m_geofenceList.isEmpty())
        addGeoFenceHomeAsset(coord, altitude, speed, QStringLiteral("coord"));
    return 0;
}

void GeoFencePolygon::addSurveyMidCoordPolygonAssetAtIndex(QGeoCoordinate coord, int index)
{
    // An index equal to the size is allowed and appends: with four rows, 4 is accepted, while 5
    // and -1 are logged and ignored.
    if (index < 0 || index > m_geofenceList.size()) {
        qDebug() << "GeoFencePolygon: addSurveyMidCoordPolygonAssetAtIndex index out of range" << index;
        return;
    }
    ++m_fenceCounter;
    beginInsertRows(QModelIndex(), index, index);
    m_geofenceList.insert(index, makeRow(coord, QString::number(index), QString(), QString()));
    endInsertRows();
}

// The whole row is replaced, so altitude and speed must be passed again even when only the
// position moved.
void GeoFencePolygon::refreshFenceListModel(int index, QGeoCoordinate coord, QString altitude, QString speed,
                                            QString name)
{
    Q_UNUSED(name)
    if (inRange(index, "refreshFenceListModel"))
        m_geofenceList[index] = makeRow(coord, QString::number(m_fenceCounter), altitude, speed);
    emit fenceModelDataChanged();
}

// The counter is not lowered, so a later vertex does not take a used number: after three vertices
// and one removal, the next one added is "4".
bool GeoFencePolygon::removeGeofenceAssetAtIndex(int index)
{
    if (inRange(index, "removeGeofenceAssetAtIndex")) {
        beginRemoveRows(QModelIndex(), index, index);
        m_geofenceList.removeAt(index);
        endRemoveRows();
    }
    return true;
}

// Empties the model only. The counter goes back to 0 with it, so a home row can be added again and
// the next vertex is "1".
void GeoFencePolygon::clearGeoFenceRows()
{
    m_fenceCounter = 0;
    beginResetModel();
    m_geofenceList.clear();
    endResetModel();
}

// Also asks the MAVLink adapter to clear its fence; clearGeoFenceRows is the one to call when only
// the local rows should go.
void GeoFencePolygon::clearGeoFenceData()
{
    clearGeoFenceRows();
    MavlinkAdapter::getInstance()->clearGeoFenceAll();
}

int GeoFencePolygon::getGeoFenceListCount()
{
    return m_geofenceList.size();
}

QList<GeofenceData> GeoFencePolygon::getGeoFenceListData()
{
    return m_geofenceList;
}

// A 0 from this getter or the three after it may be a bad index, an empty or unparsable text, or a
// real 0; the caller cannot tell which.
double GeoFencePolygon::getFenceLatitudeFromList(int listIndex)
{
    return inRange(listIndex, "getFenceLatitudeFromList") ? m_geofenceList.at(listIndex).getLatitude().toDouble() : 0.0;
}

double GeoFencePolygon::getFenceLongitudeFromList(int listIndex)
{
    return inRange(listIndex, "getFenceLongitudeFromList") ? m_geofenceList.at(listIndex).getLongitude().toDouble()
                                                           : 0.0;
}

double GeoFencePolygon::getFenceAltitudeFromList(int listIndex)
{
    return inRange(listIndex, "getFenceAltitudeFromList") ? m_geofenceList.at(listIndex).getAltitude().toDouble()
                                                          : 0.0;
}

float GeoFencePolygon::getFenceSpeedFromList(int listIndex)
{
    return inRange(listIndex, "getFenceSpeedFromList") ? m_geofenceList.at(listIndex).getSpeed().toFloat() : 0.0f;
}

// An empty altitude text parses as 0, so the coordinates come out with altitude 0 and not with an
// unset one.
QList<QGeoCoordinate> GeoFencePolygon::MyListItemtoQGeocordinateList(QList<GeofenceData> cordinateList)
{
    QList<QGeoCoordinate> coordinates;
    coordinates.reserve(cordinateList.size());
    for (const GeofenceData &row : cordinateList)
        coordinates.append(QGeoCoordinate(row.getLatitude().toDouble(), row.getLongitude().toDouble(),
                                          row.getAltitude().toDouble()));
    return coordinates;
}

// The stored ring is closed, so its last entry repeats the first and is left out: five entries
// come back as four rows. The rows are appended to those already in the model, and the speed text
// is not restored. A list of one entry or none adds nothing.
void GeoFencePolygon::addStoredFence(const QList<GeofenceData> &storedRing)
{
    m_loadedFence = storedRing;
    if (m_loadedFence.size() <= 1)
        return;
    for (int i = 0; i < m_loadedFence.size() - 1; ++i) {
        const GeofenceData &entry = m_loadedFence.at(i);
        addGeoFenceAsset(QGeoCoordinate(entry.getLatitude().toDouble(), entry.getLongitude().toDouble()),
                         entry.getAltitude(), QString(), QStringLiteral("geofenceCoord"));
    }
}

// Without a fence no point counts as inside. The polygon is built anew on each call, so a loop
// over many points should build it once, as firstPlanRowOutside does.
bool GeoFencePolygon::checkLatLongInsideFence(double lat, double lng)
{
    qDebug() << "called from checkLatLongInsideFence";
    m_workingList = m_geofenceList;
    if (m_workingList.isEmpty())
        return false;
    return EvenOddPolygon::fromRows(m_workingList).contains(lat, lng);
}

// Tells whether the plan lies within the fence. Only plan types whose rows are the plan are
// tested; others pass. The order of the next two tests matters: a plan without rows passes even
// with no fence, but a plan with rows and no fence fails.
bool GeoFencePolygon::pointInsidePolygon(int unused)
{
    Q_UNUSED(unused)
    if (!rowsAreThePlan(PlanDefaults::current()->getMissionPlanType()))
        return true;
    m_workingList = m_geofenceList;
    if (PlanRows::current()->count() == 0)
        return true;
    if (m_workingList.isEmpty())
        return false;
    return firstPlanRowOutside() < 0;
}

// Gives the number of the first plan row outside the fence, or -1 when there is none. If rows 0
// and 1 are inside and row 2 is not, the result is 2 and later rows are not tested. With no fence
// vertices, row 0 already counts as outside.
int GeoFencePolygon::firstPlanRowOutside() const
{
    const EvenOddPolygon fence = EvenOddPolygon::fromRows(m_geofenceList);
    PlanRows *plan = PlanRows::current();
    const int count = plan->count();
    // The edges are worked out once for every row tested.
    for (int i = 0; i < count; ++i) {
        const GeoLatLon p = plan->position(i);
        if (fence.vertexCount() == 0 || !fence.contains(p.latitude, p.longitude))
            return i;
    }
    return -1;
}

// A missing fence passes here, unlike in pointInsidePolygon: rally points are only held against a
// fence that exists.
bool GeoFencePolygon::checkRallyPointIsInsidePolygon()
{
    const QList<RallyPointData> rally = PlanModels::current()->rallyPoint().getRallyPointListData();
    if (rally.isEmpty() || m_geofenceList.isEmpty())
        return true;
    qDebug() << "called from checkRallyPointIsInsidePolygon";
    m_workingList = m_geofenceList;
    const bool inside = firstRallyPointOutside() < 0;
    qDebug().noquote() << "----check Rally is inside polygon : " + QString(inside ? "true" : "false");
    return inside;
}

// Same result form as firstPlanRowOutside, but an empty fence gives -1, meaning no rally point is
// outside.
int GeoFencePolygon::firstRallyPointOutside() const
{
    const QList<RallyPointData> rally = PlanModels::current()->rallyPoint().getRallyPointListData();
    if (m_geofenceList.isEmpty())
        return -1;
    const EvenOddPolygon fence = EvenOddPolygon::fromRows(m_geofenceList);
    for (int i = 0; i < rally.size(); ++i) {
        const RallyPointData &point = rally.at(i);
        if (!fence.contains(point.getLatitude().toDouble(), point.getLongitude().toDouble()))
            return i;
    }
    return -1;
}

void GeoFencePolygon::addGeofenceIntoAssest(const QList<GeofenceData> &vertices)
{
    addStoredFence(vertices);
}

// The points go to PlanPath and not into this model. As in addStoredFence the closing entry is
// skipped, so a triangle stored as four entries adds three points.
void GeoFencePolygon::addObsGeofenceIntoAssest(const QList<GeofenceData> &vertices)
{
    m_loadedObstacleFence = vertices;
    if (m_loadedObstacleFence.size() <= 1)
        return;
    for (int i = 0; i < m_loadedObstacleFence.size() - 1; ++i) {
        const GeofenceData &entry = m_loadedObstacleFence.at(i);
        const QGeoCoordinate vertex(entry.getLatitude().toDouble(), entry.getLongitude().toDouble());
        PlanPath::current()->addObstaclePathPoint(vertex);
    }
}

// Closes a copy, and m_geofenceList itself stays open; otherwise each save or upload would add one
// more vertex to the drawn fence. Corners A, B, C become A, B, C, A. The closing vertex takes
// position and altitude only. With no rows the working list is left empty.
void GeoFencePolygon::buildClosedDrawnFence()
{
    m_workingList = m_geofenceList;
    if (m_workingList.isEmpty())
        return;
    GeofenceData closing;
    closing.setLatitude(m_workingList.first().getLatitude());
    closing.setLongitude(m_workingList.first().getLongitude());
    closing.setAltitude(m_workingList.first().getAltitude());
    m_workingList.append(closing);
}

// Writes whatever m_workingList holds at that moment, so the caller must fill it first. The file
// uses the parsed numbers, without index or speed.
bool GeoFencePolygon::writeFenceFile(const QString &path)
{
    QJsonArray vertices;
    for (const GeofenceData &row : m_workingList)
        vertices.append(vertexObject(row.getLatitude().toDouble(), row.getLongitude().toDouble(),
                                     row.getAltitude().toDouble()));
    return writeJsonDocument(path, QJsonDocument(QJsonObject{{QStringLiteral("geofence"), vertices}}),
                             "GeoFencePolygon");
}

bool GeoFencePolygon::saveGeofenceData(QString m_FilePath)
{
    // No vertex writes an empty list, so a deleted fence does not come back on reopening.
    buildClosedDrawnFence();
    return writeFenceFile(m_FilePath);
}

bool GeoFencePolygon::saveDGCAFence(QString m_FilePath)
{
    // The pattern branch appends to this list, so vertices left by an earlier check or save would
    // otherwise end up in front of the outline.
    m_workingList.clear();
    if (isPatternPlan(PlanDefaults::current()->getMissionPlanType())) {
        // Stored as its producer left it; these vertices have no altitude.
        for (const QGeoCoordinate &c : FenceInputs::current()->patternOutline()) {
            GeofenceData row;
            setPositionTexts(row, c);
            m_workingList.append(row);
        }
    } else {
        buildClosedDrawnFence();
    }
    return writeFenceFile(m_FilePath);
}

bool GeoFencePolygon::saveObsPolygonGeofenceData(QString m_FilePath)
{
    QJsonArray polygons;
    for (const QList<QGeoCoordinate> &ring : PlanModels::current()->obstaclePolygon().obstacleList()) {
        QJsonArray vertices;
        // A coordinate without an altitude holds NaN, which JSON cannot express and Qt would write
        // as null, so 0 is stored.
        for (const QGeoCoordinate &c : ring)
            vertices.append(vertexObject(c.latitude(), c.longitude(), std::isnan(c.altitude()) ? 0.0 : c.altitude()));
        polygons.append(QJsonObject{{QStringLiteral("vertices"), vertices}});
    }
    return writeJsonDocument(m_FilePath, QJsonDocument(QJsonObject{{QStringLiteral("polygons"), polygons}}),
                             "GeoFencePolygon");
}

// Picks the return point sent with the fence: the first plan row if there is one, else the home
// position. On false the two outputs are left untouched, so the result must be checked before they
// are used.
bool GeoFencePolygon::returnPoint(double *latitude, double *longitude) const
{
    PlanRows *plan = PlanRows::current();
    if (plan->count() > 0) {
        const GeoLatLon first = plan->position(0);
        *latitude = first.latitude;
        *longitude = first.longitude;
        return true;
    }
    const double lat = PlanHome::current()->getHomeLatitude();
    const double lon = PlanHome::current()->getHomeLongitude();
    // A home of 0, 0 is what the station holds before the vehicle has reported one.
    if (!std::isfinite(lat) || !std::isfinite(lon) || (lat == 0.0 && lon == 0.0))
        return false;
    *latitude = lat;
    *longitude = lon;
    return true;
}

// Returns 1 when the adapter took the fence and 0 when the upload was refused; each refusal also
// emits showGeofenceErrorMessage. The drawn rows and the return point are checked before the plan
// type is looked at, so both conditions hold for pattern plans as well.
int GeoFencePolygon::npntUpdateGeofenceWaypointUpload()
{
    m_workingList = m_geofenceList;
    if (m_workingList.size() < 2) {
        qDebug() << "GeoFencePolygon: fence upload refused, fewer than two vertices";
        emit showGeofenceErrorMessage();
        return 0;
    }
    double rtlLat = 0, rtlLon = 0;
    if (!returnPoint(&rtlLat, &rtlLon)) {
        qDebug() << "GeoFencePolygon: fence upload refused, no plan point and no home for the return point";
        emit showGeofenceErrorMessage();
        return 0;
    }
    const bool npnt = BuildFeatures::current()->getNPNTFlagStatus() == 1;
    MavlinkAdapter *adapter = MavlinkAdapter::getInstance();

    if (isPatternPlan(PlanDefaults::current()->getMissionPlanType())) {
        const QList<QGeoCoordinate> polygon = FenceInputs::current()->patternOutline();
        // Not generated yet: reporting success would leave the vehicle without the fence it expects.
        if (polygon.isEmpty() || !adapter->writeGeoFence(polygon, rtlLat, rtlLon)) {
            qDebug() << "GeoFencePolygon: fence upload refused, the plan's polygon has" << polygon.size()
                     << "points";
            emit showGeofenceErrorMessage();
            return 0;
        }
        if (npnt)
            FenceInputs::current()->setNpntMissionWayPoints(polygon);
        return 1;
    }

    // The working list already holds the rows, but the ring has to be closed before it is
    // converted: four drawn corners are sent as five points, the last equal to the first.
    buildClosedDrawnFence();
    const QList<QGeoCoordinate> ring = MyListItemtoQGeocordinateList(m_workingList);
    if (npnt)
        FenceInputs::current()->setNpntMissionWayPoints(ring);
    if (!adapter->writeGeoFence(ring, rtlLat, rtlLon)) {
        emit showGeofenceErrorMessage();
        return 0;
    }
    return 1;
}
