#ifndef SURVEYMULTIPOINTPOLYGON_H
#define SURVEYMULTIPOINTPOLYGON_H

#include "fence/geofencedata.h"

#include <QAbstractListModel>
#include <QGeoCoordinate>
#include <QList>

// Mid-point handles of the survey fence's edges or the corridor centre line (context property
// "SurveyPolygon"); choosing one inserts a vertex there. Each generator run refills it.
class SurveyMultipointPolygon : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles {
        SurveyMidLatitudeRole = Qt::UserRole + 1,
        SurveyMidLongitudeRole,
        SurveyMidAltitudeRole,
        SurveyMidIndexRole
    };

    explicit SurveyMultipointPolygon(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    // `name` tags the caller ("Midcoord"); it never selects a row.
    Q_INVOKABLE bool addSurveyMidCoordPolygonAsset(QGeoCoordinate coord, QString altitude, QString name);
    Q_INVOKABLE int getSurveyListCount();
    Q_INVOKABLE void clearSurveyMidCoordPolygonModel();
    Q_INVOKABLE double getSurveyMidLatitudeFromList(int listIndex);
    Q_INVOKABLE double getSurveyMidLongitudeFromList(int listIndex);

    QList<GeofenceData> rows() const { return m_surveyList; }

private:
    bool inRange(int listIndex) const;

    QList<GeofenceData> m_surveyList;
    int m_handleCounter = 0;
};

#endif // SURVEYMULTIPOINTPOLYGON_H
