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

    // The row titles; the pages that fill the rows find them by these.
    static inline const QString kMissionAlt = QStringLiteral("Mission Alt");
    static inline const QString kTakeOffAlt = QStringLiteral("TakeOff Alt");
    static inline const QString kLandAlt = QStringLiteral("Land Alt");
    static inline const QString kSpeed = QStringLiteral("Speed");
    static inline const QString kWPRadius = QStringLiteral("WP Radius");
    static inline const QString kCircleRadius = QStringLiteral("Circle Radius");
    static inline const QString kMaxAltitude = QStringLiteral("Max Altitude");
    static inline const QString kWPCount = QStringLiteral("No. of WP");

    explicit MissionTypeUiWidget(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    // Rebuilds the form for plan type `index` with the display units of the settings.
    Q_INVOKABLE void loadMissionTypeModel(int index);
    Q_INVOKABLE void loadWaypointParameters(QString altUnit, QString speedUnit);
    Q_INVOKABLE void loadSurveyParameters(QString altUnit, QString speedUnit);
    Q_INVOKABLE void loadSprayingParameters(QString altUnit, QString speedUnit);
    Q_INVOKABLE void loadVerticalParameters(QString altUnit, QString speedUnit);
    Q_INVOKABLE void loadKMLParameters(QString altUnit, QString speedUnit);
    Q_INVOKABLE void loadCorridorParameters(QString altUnit, QString speedUnit);
    Q_INVOKABLE void loadCircularParameters(QString altUnit, QString speedUnit);
    // A mission read from the vehicle has no parameters to edit.
    Q_INVOKABLE void loadReadFromDeviceParameters(QString altUnit, QString speedUnit);
    // Appends the row unless one with this title exists (that row keeps range, unit and value).
    Q_INVOKABLE bool addMissionTypeItems(QString title, QString minmaxrange, QString unit, QString value);
    Q_INVOKABLE void resetMissionTypeModel();
    Q_INVOKABLE void refreshMissionTypeItemsModel(int index, QString value);
    // Checks the rows in display order, applying each accepted value at once; the first rejected
    // row emits its signal and ends the check with false.
    Q_INVOKABLE bool checkParametersRange(int missionTypeIndex, int vehicleTypeIndex);
    // The range check, then the default plan of the vertical and circular types at the home position.
    Q_INVOKABLE bool loadDefaultMissionFromParam(int index, int vehicleTypeIndex);

    double circleRadius() const { return m_circleRadius; }
    int waypointCount() const { return m_waypointCount; }
    double speed() const { return m_speed; }
    double maxAltitude() const { return m_maxAltitude; }
    // A distance of the form in metres: only "fts" is converted.
    double inMeters(double value) const;
    // The rows the form builds for a plan type and vehicle type text, with these unit texts (value
    // "0"); none for another vehicle type or plan type.
    static QList<MissionTypeItem> rowsOfPlanType(int planType, const QString &vehicle, const QString &altUnit,
                                                 const QString &speedUnit);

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
    enum class RowSet { Waypoint, Survey, Kml, Vertical, Circular };
    static QList<MissionTypeItem> rowsFor(RowSet set, const QString &vehicle, const QString &altUnit,
                                          const QString &speedUnit);
    void appendRows(RowSet set, const QString &altUnit, const QString &speedUnit);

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
