#ifndef DRAGANDUPDATEPLAN_H
#define DRAGANDUPDATEPLAN_H

#include <QGeoCoordinate>
#include <QList>
#include <QObject>

// Moves a generated plan (survey, spraying, corridor, circular) and its fence as a whole while the
// operator drags its handle: every point travels the same distance along the same initial bearing
// from its own unmoved position. On release the waypoint list and the fence are rebuilt from the
// moved points.
class DragAndUpdatePlan : public QObject
{
    Q_OBJECT
public:
    static DragAndUpdatePlan *getInstance();

    Q_INVOKABLE void updateMissionCoordList();
    Q_INVOKABLE void updateFenceCoordList();
    // The drag runs from `coord1`, where it began, to `coord2`, where the handle is now.
    Q_INVOKABLE void getUpdatedCoordList(QGeoCoordinate coord1, QGeoCoordinate coord2);
    Q_INVOKABLE void updateListModel();
    Q_INVOKABLE void clearDraggedListCoord();
    Q_INVOKABLE QGeoCoordinate updatedCoord() { return m_updatedCoord; }

    QList<QGeoCoordinate> movedFence() const { return m_movedFence; }
    QList<QGeoCoordinate> movedMission() const { return m_movedMission; }
    double dragBearing() const { return m_dragBearing; }
    double dragDistance() const { return m_dragDistance; }

private:
    explicit DragAndUpdatePlan(QObject *parent = nullptr);

    QGeoCoordinate move(const QGeoCoordinate &point) const;

    QList<QGeoCoordinate> m_movedFence;
    QList<QGeoCoordinate> m_movedMission;
    double m_dragBearing = 0;
    double m_dragDistance = 0;
    QGeoCoordinate m_updatedCoord;
};

#endif // DRAGANDUPDATEPLAN_H
