#ifndef SURVEYMULTIPOINTPOLYGON_H
#define SURVEYMULTIPOINTPOLYGON_H

#include "fence/geofencedata.h"

#include <QAbstractListModel>
#include <QList>

// Survey polygon handles (context property "SurveyPolygon").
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

    QList<GeofenceData> rows() const { return m_surveyList; }

private:
    QList<GeofenceData> m_surveyList;
    int m_handleCounter = 0;
};

#endif // SURVEYMULTIPOINTPOLYGON_H
