#ifndef LIVETRACKERMARKER_H
#define LIVETRACKERMARKER_H

#include <QAbstractListModel>
#include <QGeoCoordinate>
#include <QList>
#include <QString>
#include <QStringList>

// One map marker row: position, index and altitude as text.
class LiveTrackerMarkerRecord
{
public:
    QString getLatitude() const { return m_latitude; }
    void setLatitude(const QString &v) { m_latitude = v; }
    QString getLongitude() const { return m_longitude; }
    void setLongitude(const QString &v) { m_longitude = v; }
    QString getIndexData() const { return m_indexData; }
    void setIndexData(const QString &v) { m_indexData = v; }
    QString getAltitude() const { return m_altitude; }
    void setAltitude(const QString &v) { m_altitude = v; }

private:
    QString m_latitude;
    QString m_longitude;
    QString m_indexData;
    QString m_altitude;
};

// Live tracking and station markers on the map (context property "LiveTrackerList").
class LiveTrackerMarker : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { LatitudeRole = Qt::UserRole + 1, LongitudeRole, AltitudeRole, IndexDataRole };

    explicit LiveTrackerMarker(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    // A marker of that name moves to the coordinate (the counter still advances); another name adds
    // a row.
    Q_INVOKABLE bool addAsset(QGeoCoordinate coord, QString altitude, QString name);
    Q_INVOKABLE int getListCount();
    Q_INVOKABLE double getLatitudeFromList(int listIndex);
    Q_INVOKABLE double getLongitudeFromList(int listIndex);
    Q_INVOKABLE double getAltitudeFromList(int listIndex);
    Q_INVOKABLE void clearDataMarkers();

private:
    double fieldAsNumber(int listIndex, QString (LiveTrackerMarkerRecord::*get)() const) const;

    QList<LiveTrackerMarkerRecord> m_rows;
    // The name each row was added under.
    QStringList m_names;
    int m_counter = 0;
};

#endif // LIVETRACKERMARKER_H
