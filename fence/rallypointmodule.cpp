/*
 * Holds an ordered list of rally points as a Qt list model, keeps their fields as text, and moves
 * them to and from JSON. The table in roles() ties each role to its getter and setter, so data(),
 * setData() and roleNames() cannot disagree about a role. New rows, from QML or from a plan file,
 * enter through addRallyPointAsset(). Inserting, removing and clearing happen between the model's
 * begin and end calls, because attached views would otherwise lose track of the rows.
 */
#include "fence/rallypointmodule.h"

#include "base/coordinatetext.h"
#include "base/jsonfile.h"
#include "base/textroletable.h"
#include "fence/fenceinputs.h"

#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>

namespace {
// Built once on first use and shared by all instances; a new role needs an entry here as well as
// in the Roles enum.
const TextRoleTable<RallyPointData> &roles()
{
    static const TextRoleTable<RallyPointData> table{
        {RallyPointModule::RallyLatitudeRole, "rallyLatitude", &RallyPointData::getLatitude, &RallyPointData::setLatitude},
        {RallyPointModule::RallyLongitudeRole, "rallyLongitude", &RallyPointData::getLongitude, &RallyPointData::setLongitude},
        {RallyPointModule::RallyAltitudeRole, "rallyAltitude", &RallyPointData::getAltitude, &RallyPointData::setAltitude},
        {RallyPointModule::RallyIndexRole, "rallyIndex", &RallyPointData::getIndex, &RallyPointData::setIndex},
        {RallyPointModule::RallySpeedRole, "rallySpeed", &RallyPointData::getSpeed, &RallyPointData::setSpeed},
    };
    return table;
}

RallyPointData makeRow(const QGeoCoordinate &coord, const QString &altitude, const QString &index,
                       const QString &speed)
{
    RallyPointData row;
    setPositionTexts(row, coord);
    row.setIndex(index);
    row.setAltitude(altitude);
    row.setSpeed(speed);
    return row;
}
} // namespace

RallyPointModule::RallyPointModule(QObject *parent)
    : QAbstractListModel(parent)
{
    // QML hands these lists from one invokable to another by their type names.
    qRegisterMetaType<RallyPointData>("RallyPointData");
    qRegisterMetaType<QList<RallyPointData>>("QList<RallyPointData>");
}

int RallyPointModule::rowCount(const QModelIndex &parent) const
{
    // A flat list has no child rows, so a valid parent gives 0.
    return parent.isValid() ? 0 : m_rallyList.size();
}

QVariant RallyPointModule::data(const QModelIndex &index, int role) const
{
    return roles().data(this, m_rallyList, index, role);
}

bool RallyPointModule::setData(const QModelIndex &index, const QVariant &value, int role)
{
    return roles().setData(this, m_rallyList, index, value, role, true);
}

QHash<int, QByteArray> RallyPointModule::roleNames() const
{
    return roles().roleNames();
}

bool RallyPointModule::addRallyPointAsset(QGeoCoordinate coord, QString altitude, QString speed, QString name)
{
    Q_UNUSED(name)
    qDebug() << "Add RallyPoint Asset" << coord << "index" << m_rallyCounter;
    // Raised before the row is built, so the first point after a clear sits at row 0 but carries
    // the index text "1".
    ++m_rallyCounter;
    qDebug() << "Add RallyPoint Asset" << coord;
    // The row that the append will create, which beginInsertRows() must be told before the list
    // changes; with 3 rows it is 3.
    const int at = m_rallyList.size();
    beginInsertRows(QModelIndex(), at, at);
    m_rallyList.append(makeRow(coord, altitude, QString::number(m_rallyCounter), speed));
    endInsertRows();
    return true;
}

QList<RallyPointData> RallyPointModule::getRallyPointListData()
{
    return m_rallyList;
}

void RallyPointModule::clearRallyPoint()
{
    // Numbering starts again at "1" with the next addition.
    m_rallyCounter = 0;
    beginResetModel();
    m_rallyList.clear();
    endResetModel();
}

void RallyPointModule::removeRallyPointAtIndex(int index)
{
    // The range is tested first because beginRemoveRows() must be given only rows that exist.
    if (index >= 0 && index < m_rallyList.size()) {
        beginRemoveRows(QModelIndex(), index, index);
        m_rallyList.removeAt(index);
        endRemoveRows();
    } else {
        qDebug() << "RallyPointModule: removeRallyPointAtIndex index out of range" << index;
    }
    --m_rallyCounter;
}

void RallyPointModule::refreshRallyPointModule(QGeoCoordinate coord, QString altitude, int index, QString name)
{
    Q_UNUSED(name)
    if (index < 0 || index >= m_rallyList.size()) {
        // A bad index leaves the list as it was and emits no signal.
        qDebug() << "RallyPointModule: refreshRallyPointModule index out of range" << index;
        return;
    }
    m_rallyList[index] = makeRow(coord, altitude, QString::number(index), QString());
    emit rallyPointModelDataChanged();
}

int RallyPointModule::getRallyCount()
{
    return m_rallyList.size();
}

bool RallyPointModule::saveRallyPoint(QString m_filePath)
{
    QJsonArray points;
    for (const RallyPointData &row : m_rallyList) {
        // Texts become JSON numbers here, and one that does not parse, such as an empty altitude,
        // is stored as 0. Index and speed are not written.
        points.append(QJsonObject{{QStringLiteral("rallyLat"), row.getLatitude().toDouble()},
                                  {QStringLiteral("rallyLon"), row.getLongitude().toDouble()},
                                  {QStringLiteral("rallyAlt"), row.getAltitude().toDouble()}});
    }
    return writeJsonDocument(m_filePath, QJsonDocument(QJsonObject{{QStringLiteral("rallyPoint"), points}}),
                             "RallyPointModule");
}

void RallyPointModule::readRallyPointJsonFile(QString m_filePath)
{
    if (!QFile::exists(m_filePath))
        return;
    qDebug().noquote() << "file name is : " + m_filePath;
    // The file is parsed before anything is cleared, so a missing or unreadable one leaves the
    // current points in place.
    const QJsonDocument document = readJsonDocument(m_filePath);
    if (document.isNull())
        return;
    clearRallyPoint();
    // A plan is being opened: the previous plan's bounding polygon must not outlive it.
    FenceInputs::current()->clearPatternOutline();
    // A missing or non-array "rallyPoint" reads as an empty array, which leaves the list empty.
    const QJsonArray points = document.object().value(QStringLiteral("rallyPoint")).toArray();
    for (const QJsonValue &value : points) {
        const QJsonObject point = value.toObject();
        const QGeoCoordinate coord(point.value(QStringLiteral("rallyLat")).toDouble(),
                                   point.value(QStringLiteral("rallyLon")).toDouble());
        // Six significant digits are kept, so 1234.5678 comes back as "1234.57". The speed stays
        // empty because the file holds none.
        addRallyPointAsset(coord, QString::number(point.value(QStringLiteral("rallyAlt")).toDouble(), 'g', 6),
                           QString(), QStringLiteral("RPCoord"));
    }
}
