/*
 * Turns the positions and camera shots of a flight into runs of points that a map can draw as
 * bands, together with the area covered. beginFlight() comes first, since it picks the kind of
 * coverage and the band width; after that, shots, spraying switches and positions add points and
 * emit changePending. The rows behind rowCount() grow only in publish(), so one update can carry
 * many points. Until then m_runs may hold more runs than m_shownRows, and m_dirtyFrom remembers
 * the first run that changed.
 */
#include "app/flightcoverage.h"

#include "app/planviewpresenter.h"
#include "base/geodesy.h"
#include "base/plantype.h"
#include "survey/surveypatterncreator.h"

#include <QLoggingCategory>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcFlyView)

namespace {

double metresBetween(const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    return Geodesy::distance(Geodesy::latLon(a), Geodesy::latLon(b));
}

double bearingBetween(const QGeoCoordinate &a, const QGeoCoordinate &b)
{
    return Geodesy::bearing(Geodesy::latLon(a), Geodesy::latLon(b));
}

bool usableLength(double metres)
{
    return std::isfinite(metres) && metres > 0;
}

} // namespace

FlightCoverage::FlightCoverage(QObject *parent) : QAbstractListModel(parent)
{
}

int FlightCoverage::kindOf(int planType)
{
    switch (planType) {
    case PlanType::Survey:
    case PlanType::Corridor:
    case PlanType::Circular:
        return CameraCoverage;
    case PlanType::Spraying:
        return SprayCoverage;
    default:
        return NoCoverage;
    }
}

bool FlightCoverage::shotContinuesRun(const QList<QGeoCoordinate> &run, const QGeoCoordinate &shot,
                                      double triggerDistanceMetres)
{
    // Without a usable trigger distance there is no scale to judge a gap by, so each shot then
    // starts a run of its own.
    if (run.isEmpty() || !usableLength(triggerDistanceMetres))
        return false;
    const QGeoCoordinate &last = run.last();
    if (metresBetween(last, shot) > kShotGapFactor * triggerDistanceMetres)
        return false;
    // One point gives no direction yet, so the distance alone decides.
    if (run.size() < 2)
        return true;
    const QGeoCoordinate &before = run.at(run.size() - 2);
    double turn = std::fabs(bearingBetween(last, shot) - bearingBetween(before, last));
    // Takes the shorter way round the compass: bearings of 350 and 10 degrees differ by 340 in
    // numbers, which becomes a turn of 20.
    if (turn > 180.0)
        turn = 360.0 - turn;
    return turn <= kShotTurnDegrees;
}

double FlightCoverage::bandPixels(double metresPerPixel) const
{
    if (!std::isfinite(metresPerPixel) || metresPerPixel <= 0 || !usableLength(m_bandWidthMetres))
        return 0;
    // A 20 m band at 0.5 m per pixel comes to 40 pixels; the lower limit keeps a band visible when
    // the map is zoomed far out.
    return qMax(kMinBandPixels, m_bandWidthMetres / metresPerPixel);
}

int FlightCoverage::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shownRows;
}

QVariant FlightCoverage::data(const QModelIndex &index, int role) const
{
    if (role != PathRole || !index.isValid() || index.row() < 0 || index.row() >= m_shownRows)
        return QVariant();
    const QList<QGeoCoordinate> &points = m_runs.at(index.row());
    QVariantList path;
    path.reserve(points.size());
    for (const QGeoCoordinate &c : points)
        path.append(QVariant::fromValue(c));
    return path;
}

QHash<int, QByteArray> FlightCoverage::roleNames() const
{
    return {{PathRole, QByteArrayLiteral("path")}};
}

QString FlightCoverage::areaText() const
{
    switch (m_kind) {
    case SprayCoverage:
        return tr("Sprayed area: %1").arg(PlanViewPresenter::areaText(m_area));
    case CameraCoverage:
        return tr("Covered area: %1").arg(PlanViewPresenter::areaText(m_area));
    default:
        return QString();
    }
}

void FlightCoverage::beginFlight(int planType)
{
    SurveyPatternCreator *creator = SurveyPatternCreator::getInstance();
    // The area is summed up in the shared creator, so its sum is cleared before the new flight
    // adds to it.
    creator->resetArea();
    beginResetModel();
    m_runs.clear();
    m_shownRows = 0;
    m_pointCount = 0;
    m_dirtyFrom = -1;
    m_runOpen = false;
    // m_spraying is left as it is, so a sprayer that is already on starts a run at the new
    // flight's first position.
    m_lastPosition = QGeoCoordinate();
    m_kind = kindOf(planType);
    m_area = creator->convertAreaAsPerUnit(0);
    if (m_kind == SprayCoverage) {
        // The figure grows by the spray line spacing for every metre sprayed; the band is as wide.
        m_bandWidthMetres = creator->getImageFootprintWidth();
        m_triggerDistanceMetres = 0;
    } else if (m_kind == CameraCoverage) {
        const SurveyPatternCreator::ShotFootprint shot = creator->shotFootprint();
        m_bandWidthMetres = shot.acrossMetres;
        m_triggerDistanceMetres = shot.alongMetres;
    } else {
        m_bandWidthMetres = 0;
        m_triggerDistanceMetres = 0;
    }
    endResetModel();
    m_figuresDirty = false;
    qCInfo(lcFlyView).nospace() << "FlightCoverage: flight begins, plan type " << planType << ", band "
                                << m_bandWidthMetres << " m";
    emit figuresChanged();
}

void FlightCoverage::addCameraShot(const QGeoCoordinate &at)
{
    if (m_kind != CameraCoverage || !at.isValid())
        return;
    m_area = SurveyPatternCreator::getInstance()->calcTotalCoveredArea(at);
    m_figuresDirty = true;
    const bool goesOn = m_runOpen && !m_runs.isEmpty()
                        && shotContinuesRun(m_runs.last(), at, m_triggerDistanceMetres);
    append(at, !goesOn);
    m_runOpen = true;
    emit changePending();
}

void FlightCoverage::setSpraying(bool on, const QGeoCoordinate &at)
{
    if (on == m_spraying)
        return;
    if (on) {
        // Set before addPosition(), which drops positions while spraying is off.
        m_spraying = true;
        m_figuresDirty = true;
        addPosition(at);
    } else {
        // The last stretch counts even when shorter than kSpacingMetres, and has to be added
        // before m_lastPosition is cleared below.
        if (m_kind == SprayCoverage && m_lastPosition.isValid() && at.isValid())
            spray(at, true);
        m_spraying = false;
        m_figuresDirty = true;
        endRun();
        // With no last position the next switch-on begins afresh, so the ground flown with the
        // sprayer off is neither drawn nor counted.
        m_lastPosition = QGeoCoordinate();
    }
    emit changePending();
}

void FlightCoverage::addPosition(const QGeoCoordinate &at)
{
    if (m_kind != SprayCoverage || !m_spraying || !at.isValid())
        return;
    if (!m_lastPosition.isValid()) {
        m_lastPosition = at;
        append(at, !m_runOpen);
        m_runOpen = true;
        emit changePending();
        return;
    }
    if (spray(at, false))
        emit changePending();
}

bool FlightCoverage::spray(const QGeoCoordinate &at, bool evenIfShort)
{
    const double metres = metresBetween(m_lastPosition, at);
    // m_lastPosition stays put on a short step, so slow movement adds up until kSpacingMetres is
    // reached instead of being lost.
    if (metres <= 0 || (metres < kSpacingMetres && !evenIfShort))
        return false;
    if (metres > kJumpMetres) {
        qCInfo(lcFlyView) << "FlightCoverage: position jumped" << int(metres) << "m, not counted as sprayed";
        endRun();
        m_lastPosition = at;
        append(at, true);
        m_runOpen = true;
        return true;
    }
    m_area = SurveyPatternCreator::getInstance()->calcFlyviewSprayingArea(m_lastPosition, at);
    m_figuresDirty = true;
    m_lastPosition = at;
    append(at, false);
    return true;
}

void FlightCoverage::endRun()
{
    m_runOpen = false;
}

void FlightCoverage::append(const QGeoCoordinate &at, bool newRun)
{
    // Built from latitude and longitude alone, so the stored point carries no altitude.
    const QGeoCoordinate point(at.latitude(), at.longitude());
    if (!newRun && !m_runs.isEmpty() && m_runs.last().size() >= kRunMaxPoints) {
        // The band goes on without a gap from where the full run ends.
        m_runs.append(QList<QGeoCoordinate>{m_runs.last().last()});
        // m_pointCount is the sum of all run sizes, so the repeated point counts as well;
        // dropOldRuns() subtracts whole runs by their size.
        ++m_pointCount;
    } else if (newRun || m_runs.isEmpty()) {
        m_runs.append(QList<QGeoCoordinate>());
    }
    m_runs.last().append(point);
    ++m_pointCount;
    markDirty(m_runs.size() - 1);
    dropOldRuns();
}

void FlightCoverage::markDirty(int row)
{
    if (m_dirtyFrom < 0 || row < m_dirtyFrom)
        m_dirtyFrom = row;
}

void FlightCoverage::dropOldRuns()
{
    // The newest run is kept whatever its size, since append() is still filling it; the area
    // figure keeps what the dropped runs added.
    while (m_pointCount > kMaxPoints && m_runs.size() > 1) {
        const bool shown = m_shownRows > 0;
        if (shown)
            beginRemoveRows(QModelIndex(), 0, 0);
        m_pointCount -= m_runs.first().size();
        m_runs.removeFirst();
        if (shown) {
            --m_shownRows;
            endRemoveRows();
        }
        // The remaining runs moved up by one, so a first changed run at 3 is now at 2.
        if (m_dirtyFrom > 0)
            --m_dirtyFrom;
    }
}

void FlightCoverage::publish()
{
    if (m_dirtyFrom >= 0) {
        // Rows the map already has and that grew, then the rows it has not seen yet.
        const int lastShown = m_shownRows - 1;
        // With three rows shown, five runs and m_dirtyFrom at 2, row 2 is reported as changed and
        // rows 3 and 4 are then inserted.
        if (m_dirtyFrom <= lastShown)
            emit dataChanged(index(m_dirtyFrom), index(lastShown), {PathRole});
        if (m_runs.size() > m_shownRows) {
            beginInsertRows(QModelIndex(), m_shownRows, m_runs.size() - 1);
            m_shownRows = m_runs.size();
            endInsertRows();
        }
        m_dirtyFrom = -1;
    }
    if (m_figuresDirty) {
        m_figuresDirty = false;
        emit figuresChanged();
    }
}
