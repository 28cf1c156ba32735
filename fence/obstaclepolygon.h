/*
 * Gives QML one object both for drawing an obstacle and for the obstacles already finished. The
 * first group of invokables edits text rows and derives outlines from them; addObsList() carries
 * the rows over into the ring list, from which the second group fills the four path properties.
 * The ring list is the source and the paths are its picture, so a path changed directly lasts
 * until the next rebuild.
 */
#ifndef OBSTACLEPOLYGON_H
#define OBSTACLEPOLYGON_H

#include "fence/obstaclepolygonhelper.h"

#include <QAbstractListModel>
#include <QGeoCoordinate>
#include <QGeoPath>
#include <QList>

// Obstacle polygons being drawn and the finished obstacles (context property "ObstaclePolygon").
// The rows are the vertices of the obstacle being drawn; the finished obstacles are closed rings,
// the first four of which are drawn as map paths.
class ObstaclePolygon : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QGeoPath firstObsgeopath READ firstObstaclePath WRITE setFirstObstaclePath NOTIFY firstObsgeopathChanged)
    Q_PROPERTY(QGeoPath secondObsgeopath READ secondObstaclePath WRITE setSecondObstaclePath NOTIFY secondObsgeopathChanged)
    Q_PROPERTY(QGeoPath thirdObsgeopath READ thirdObstaclePath WRITE setThirdObstaclePath NOTIFY thirdObsgeopathChanged)
    Q_PROPERTY(QGeoPath fourthObsgeopath READ fourthObstaclePath WRITE setFourthObstaclePath NOTIFY fourthObsgeopathChanged)
public:
    // The order fixes the numbers: Qt::UserRole is 256, so these run from 257 for latitude to 261
    // for radius. Inserting a role in the middle shifts those after it.
    enum Roles {
        PolygonLatitudeRole = Qt::UserRole + 1,
        PolygonLongitudeRole,
        PolygonAltitudeRole,
        PolygonIndexRole,
        PolygonRadiusRole
    };

    // At most this many obstacles are added from the planning screen.
    static constexpr int kMaxObstacles = 5;

    explicit ObstaclePolygon(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    // Returns a copy; changing it leaves the model as it is.
    QList<ObstaclePolygonHelper> rows() const { return m_polygonList; }

    // ---- vertex rows ----
    Q_INVOKABLE bool addPolygonAsset(QGeoCoordinate coord, QString altitude, QString radius, QString name);
    Q_INVOKABLE bool addPolygonHomeAsset(QGeoCoordinate coord, QString altitude, QString radius, QString name);
    Q_INVOKABLE void refreshPolygonListModel(int index, QGeoCoordinate coord, QString altitude, QString radius,
                                             QString name);
    Q_INVOKABLE bool removePolygonAssetAtIndex(int index);
    Q_INVOKABLE void clearPolygonData();
    Q_INVOKABLE int getPolygonListCount();
    Q_INVOKABLE double getOBSLatitude(int index);
    Q_INVOKABLE double getOBSLongitude(int index);
    Q_INVOKABLE QList<QGeoCoordinate> ListItemtoQGeocordinateList(QList<ObstaclePolygonHelper> cordinateList);
    Q_INVOKABLE QGeoCoordinate calcCentroidOfSurveyPolygon();
    // Returns nothing; the result is read through densifiedOutline() and is empty for fewer than
    // three vertices.
    Q_INVOKABLE void calcObstaclePolygonCoordinates(QList<ObstaclePolygonHelper> m_polygonList);
    // The result is read through offsetOutline(). The call renews the densified outline as well.
    Q_INVOKABLE void getObstaclePolygonWithOffset(QList<ObstaclePolygonHelper> m_polygonList);

    // ---- obstacles and their paths ----
    Q_INVOKABLE void addObsList();
    Q_INVOKABLE int getObstacleCount();
    // Expects the newest ring to be both in the ring list and in m_currentRing, as addObsList()
    // leaves them.
    Q_INVOKABLE void setObstaclePath();
    // Refills the four paths from the ring list, discarding what they held.
    Q_INVOKABLE void arrangeObstaclePath();
    Q_INVOKABLE void deleteObstacleAssets(int index);
    Q_INVOKABLE void clearObstacleData();
    Q_INVOKABLE void setFirstObstaclePath(QGeoPath obsPath);
    Q_INVOKABLE void setSecondObstaclePath(QGeoPath obsPath);
    Q_INVOKABLE void setThirdObstaclePath(QGeoPath obsPath);
    Q_INVOKABLE void setFourthObstaclePath(QGeoPath obsPath);
    Q_INVOKABLE void addFirstObstacleCoordinate(QList<QGeoCoordinate> list);
    Q_INVOKABLE void addSecondObstacleCoordinate(QList<QGeoCoordinate> list);
    Q_INVOKABLE void addThirdObstacleCoordinate(QList<QGeoCoordinate> list);
    Q_INVOKABLE void addFourthObstacleCoordinate(QList<QGeoCoordinate> list);
    // These getters count rings from 0: this one reads ring 0, getFirstObstacleCoord() ring 1, and
    // so on to getFourthObstacleCoord() with ring 4.
    Q_INVOKABLE QGeoCoordinate getObstacleCoord();
    Q_INVOKABLE QGeoCoordinate getFirstObstacleCoord();
    Q_INVOKABLE QGeoCoordinate getSecondObstacleCoord();
    Q_INVOKABLE QGeoCoordinate getThirdObstacleCoord();
    Q_INVOKABLE QGeoCoordinate getFourthObstacleCoord();

    QGeoPath firstObstaclePath() const { return m_firstObsgeopath; }
    QGeoPath secondObstaclePath() const { return m_secondObsgeopath; }
    QGeoPath thirdObstaclePath() const { return m_thirdObsgeopath; }
    QGeoPath fourthObstaclePath() const { return m_fourthObsgeopath; }

    // The finished obstacles, each a closed ring. The plan-file reader replaces them.
    QList<QList<QGeoCoordinate>> obstacleList() const { return m_obstacleList; }
    // Takes the rings as given, without closing them or applying kMaxObstacles; the map paths
    // change at the next arrangeObstaclePath().
    void setObstacleList(const QList<QList<QGeoCoordinate>> &list) { m_obstacleList = list; }
    QList<QGeoCoordinate> offsetOutline() const { return m_offsetOutline; }
    QList<QGeoCoordinate> densifiedOutline() const { return m_densifiedOutline; }
    // The ring last built by addObsList(); deleting or clearing obstacles does not change it.
    QList<QGeoCoordinate> currentRing() const { return m_currentRing; }

signals:
    void polygonModelDataChanged();
    void firstObsgeopathChanged();
    void secondObsgeopathChanged();
    void thirdObsgeopathChanged();
    void fourthObsgeopathChanged();
    void obstaclepathChanged();

private:
    // Null for a number outside 1 to 4.
    QGeoPath *pathAt(int number);
    void insertIntoPath(QGeoPath &path, const QList<QGeoCoordinate> &list);
    QGeoCoordinate firstVertexOfRing(int ring) const;
    QGeoCoordinate centroidOf(const QList<QGeoCoordinate> &vertices) const;
    QList<QGeoCoordinate> toCoordinates(const QList<ObstaclePolygonHelper> &rows) const;

    // Number of the last vertex added, which may exceed the row count after removals; a home
    // vertex is accepted while it is 0.
    int m_vertexCounter = 0;
    QList<ObstaclePolygonHelper> m_polygonList;
    QGeoPath m_firstObsgeopath;
    QGeoPath m_secondObsgeopath;
    QGeoPath m_thirdObsgeopath;
    QGeoPath m_fourthObsgeopath;
    // Empty when the source list was empty or the centroid was invalid.
    QList<QGeoCoordinate> m_offsetOutline;
    // Not closed: the last point lies four fifths along the edge back to the first vertex.
    QList<QGeoCoordinate> m_densifiedOutline;
    QList<QGeoCoordinate> m_currentRing;
    QList<QGeoCoordinate> m_convertedList;
    // Position decides the drawing: rings 0 to 3 appear in paths 1 to 4.
    QList<QList<QGeoCoordinate>> m_obstacleList;
};

#endif // OBSTACLEPOLYGON_H
