#ifndef MISSIONTYPEUIWIDGET_H
#define MISSIONTYPEUIWIDGET_H

#include <QAbstractListModel>
#include <QList>
#include <QString>

// One mission parameter row: title, admissible range text, unit and value.
class MissionTypeItem
{
public:
    QString getTitle() const { return m_title; }
    void setTitle(const QString &v) { m_title = v; }
    QString getRange() const { return m_range; }
    void setRange(const QString &v) { m_range = v; }
    QString getUnit() const { return m_unit; }
    void setUnit(const QString &v) { m_unit = v; }
    QString getValue() const { return m_value; }
    void setValue(const QString &v) { m_value = v; }

private:
    QString m_title;
    QString m_range;
    QString m_unit;
    QString m_value = QStringLiteral("0");
};

// The mission-parameter form of the plan-type screen (context property "MissionTypeWidget").
class MissionTypeUiWidget : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles { TitleNameRole = Qt::UserRole + 1, MinMaxRangeRole, ParamValRole, CurrentUnitRole };

    explicit MissionTypeUiWidget(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void missionAltRange();
    void takeOffAltRange();
    void landAltRange();
    void missionSpeedRange();
    void missionMaxSpeedRange();
    void missionMinSpeedRange();
    void missionWPRadiusRange();
    void missionCircleRadiusRange();
    void missionWPCountRange();
    void missionMaxAltRange();
    void minMaxSpeedRange();

private:
    QList<MissionTypeItem> m_missionTypeItemsList;
    double m_circleRadius = 0;
    int m_waypointCount = 0;
    double m_speed = 0;
    double m_maxAltitude = 0;
    bool m_checkParam = false;
    QString m_speedUnitText;
    QString m_distanceUnitText;
};

#endif // MISSIONTYPEUIWIDGET_H
