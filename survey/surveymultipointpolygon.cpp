/*
 * Holds the mid-point handles as a flat list model whose rows keep position, altitude and index as
 * text. One role table serves reading, writing and naming the roles, so these cannot drift apart.
 * Rows are added at the end and removed all together, and the handle counter follows the same
 * cycle. Lookups by row number go through inRange, which guards the list access.
 */
#include "survey/surveymultipointpolygon.h"

#include "base/coordinatetext.h"
#include "base/textroletable.h"

#include <QDebug>

namespace {
// Built on the first call and shared by every instance of the model.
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
    // A list has no children, so a valid parent has no rows.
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

bool SurveyMultipointPolygon::inRange(int listIndex) const
{
    if (listIndex >= 0 && listIndex < m_surveyList.size())
        return true;
    qDebug() << "SurveyMultipointPolygon: index out of range" << listIndex;
    return false;
}

// Appends a handle numbered by the counter: the first one after a clear gets index "1" at row 0.
bool SurveyMultipointPolygon::addSurveyMidCoordPolygonAsset(QGeoCoordinate coord, QString altitude, QString name)
{
    Q_UNUSED(name)
    ++m_handleCounter;
    GeofenceData row;
    setPositionTexts(row, coord);
    row.setAltitude(altitude);
    row.setIndex(QString::number(m_handleCounter));
    const int at = m_surveyList.size();
    // Views must be told the new row's number before the list grows, so the append stands between
    // the begin and end calls.
    beginInsertRows(QModelIndex(), at, at);
    m_surveyList.append(row);
    endInsertRows();
    return true;
}

int SurveyMultipointPolygon::getSurveyListCount()
{
    return m_surveyList.size();
}

void SurveyMultipointPolygon::clearSurveyMidCoordPolygonModel()
{
    // Numbering starts again with the emptied list, so indexes stay one above their row.
    m_handleCounter = 0;
    beginResetModel();
    m_surveyList.clear();
    endResetModel();
}

// A row out of range gives 0.0, which cannot be told from a handle on the equator.
double SurveyMultipointPolygon::getSurveyMidLatitudeFromList(int listIndex)
{
    return inRange(listIndex) ? m_surveyList.at(listIndex).getLatitude().toDouble() : 0.0;
}

double SurveyMultipointPolygon::getSurveyMidLongitudeFromList(int listIndex)
{
    return inRange(listIndex) ? m_surveyList.at(listIndex).getLongitude().toDouble() : 0.0;
}
