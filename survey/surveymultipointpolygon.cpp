#include "survey/surveymultipointpolygon.h"

#include "base/textroletable.h"

namespace {
const TextRoleTable<GeofenceData> &roles()
{
    static const TextRoleTable<GeofenceData> table{
        {SurveyMultipointPolygon::SurveyMidLatitudeRole, "surveyMidLatitude", &GeofenceData::getLatitude, &GeofenceData::setLatitude},
        {SurveyMultipointPolygon::SurveyMidLongitudeRole, "surveyMidLongitude", &GeofenceData::getLongitude, &GeofenceData::setLongitude},
        {SurveyMultipointPolygon::SurveyMidAltitudeRole, "surveyMidAltitude", &GeofenceData::getAltitude, &GeofenceData::setAltitude},
        {SurveyMultipointPolygon::SurveyMidIndexRole, "surveyMidIndex", &GeofenceData::getIndex, &GeofenceData::setIndex},
    };
    return table;
}
} // namespace

SurveyMultipointPolygon::SurveyMultipointPolygon(QObject *parent)
    : QAbstractListModel(parent)
{
}

int SurveyMultipointPolygon::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_surveyList.size();
}

QVariant SurveyMultipointPolygon::data(const QModelIndex &index, int role) const
{
    return roles().data(this, m_surveyList, index, role);
}

bool SurveyMultipointPolygon::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return roles().setData(this, m_surveyList, index, value, role, true);
}

QHash<int, QByteArray> SurveyMultipointPolygon::roleNames() const
{
    return roles().roleNames();
}
