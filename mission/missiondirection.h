#ifndef MISSIONDIRECTION_H
#define MISSIONDIRECTION_H

#include <QAbstractListModel>
#include <QGeoCoordinate>
#include <QList>
#include <QString>

// One direction arrow: the midpoint of a mission leg and the leg's bearing.
class MissionDirectionRecord
{
public:
    QString getLatitude() const { return m_latitude; }
    void setLatitude(const QString &v) { m_latitude = v; }
    QString getLongitude() const { return m_longitude; }
    void setLongitude(const QString &v) { m_longitude = v; }
    QString getAngle() const { return m_angle; }
    void setAngle(const QString &v) { m_angle = v; }

private:
    QString m_latitude;
    QString m_longitude;
    QString m_angle;
};

// Direction arrows of the mission legs (context property "SurveyMissionDirection").
class MissionDirection : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        DirectionMidLatitudeRole = Qt::UserRole + 1,
        DirectionMidLongitudeRole,
        DirectionMidAngleRole,
        DirectionMidCoordRole
    };

    explicit MissionDirection(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    // Appends one arrow per leg of `list` (n points give n - 1 arrows); does not empty the model.
    Q_INVOKABLE void calcMidCoordinates(QList<QGeoCoordinate> list);
    Q_INVOKABLE bool addSurveyMidCoordAsset(QGeoCoordinate coord, QString angle);
    Q_INVOKABLE void clearSurveyMidCoord();

    // Appends the arrow of the single leg from -> to.
    void addLeg(const QGeoCoordinate &from, const QGeoCoordinate &to);

    // Raised by every change of the rows, so that a caller that built the arrows can tell
    // whether anyone touched them since.
    quint64 revision() const { return m_revision; }

private:
    static MissionDirectionRecord legRecord(const QGeoCoordinate &from, const QGeoCoordinate &to);

    QList<MissionDirectionRecord> m_rows;
    quint64 m_revision = 0;
};

#endif // MISSIONDIRECTION_H
