/*
 * Collects plan entries, publishes them to the pages through the dataList property, and remembers
 * which plan and project are in use. Entries are first gathered with addPlanIntoList and then
 * published, sorted, by addNewPlan, while search hits are published as each one arrives. Each
 * change of the published list emits its signal first and calls releaseUnlisted last, so views are
 * told of the new list before old entries are given up.
 */
#include "mission/selectplanbackend.h"

#include "base/jsonfile.h"
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>

SelectPlanBackend::SelectPlanBackend(QObject *parent) : QObject(parent) {}

SelectPlanBackend *SelectPlanBackend::getInstance()
{
    static SelectPlanBackend *instance = new SelectPlanBackend();
    return instance;
}

void SelectPlanBackend::releaseUnlisted()
{
    // All three lists are passed because an entry may be in only one of them: the copies made by
    // addNewPlan, for example, are never in m_planList.
    m_entries.releaseUnlisted(m_published, m_searchedList, m_planList);
}

QList<QObject *> SelectPlanBackend::dataList()
{
    qDebug() << "planlist count:" << m_published.size();
    return m_published;
}

void SelectPlanBackend::addPlanIntoList(QString name, QString updateTime, QString duration, QString vehicleType,
                                        QString filePath, QString planType, QString remarkStatus)
{
    // This only collects; the published list and its signal wait for addNewPlan.
    m_planList.append(
        m_entries.make<SelectPlanModel>(name, updateTime, duration, vehicleType, filePath, planType, remarkStatus));
    qDebug() << "From addPlanIntoList : " << name << m_planList.size();
}

void SelectPlanBackend::addNewPlan(QString, QString, QString, QString, QString, QString, QString)
{
    // Plans carry their creation time as "MMM dd, yyyy  h:mm ap", whose text order is not the
    // order in time: the list is ordered by the parsed time, newest first, unreadable times last.
    const QLocale c = QLocale::c();
    auto when = [&c](const SelectPlanModel *p) {
        // The C locale reads English month names whatever the system language. Compared as text,
        // an April plan would come before a January plan of the same year.
        return c.toDateTime(p->getUpdateTime(), QStringLiteral("MMM dd, yyyy  h:mm ap"));
    };
    std::stable_sort(m_planList.begin(), m_planList.end(), [&](const SelectPlanModel *a, const SelectPlanModel *b) {
        const QDateTime ta = when(a);
        const QDateTime tb = when(b);
        // If only one time can be read, that entry goes first. Two unreadable times compare as
        // equal, so the stable sort leaves them in the order they were added.
        if (ta.isValid() != tb.isValid())
            return ta.isValid();
        return ta.isValid() && ta > tb;
    });
    for (int i = 0; i < m_planList.size(); ++i) {
        const SelectPlanModel *p = m_planList.at(i);
        qDebug() << "projPlanModPtr.Name: " << i << p->getName() << p->getUpdateTime() << p->getDuration()
                 << p->getVehicleType();
        // Copies are appended to what is already published, so a caller that wants a fresh list
        // calls clearPlanList before collecting.
        m_published.append(m_entries.make<SelectPlanModel>(p->getName(), p->getUpdateTime(), p->getDuration(),
                                                           p->getVehicleType(), p->getFilePath(), p->getPlanType(),
                                                           p->getRemarkStatus()));
    }
    emit dataListPropertyChanged();
    releaseUnlisted();
}

void SelectPlanBackend::addSearchedPlanIntoList(QString name, QString updateTime, QString duration,
                                                QString vehicleType, QString filePath, QString planType,
                                                QString remarkStatus)
{
    m_searchedList.append(
        m_entries.make<SelectPlanModel>(name, updateTime, duration, vehicleType, filePath, planType, remarkStatus));
    // The published list now holds the same objects as the searched list, not copies.
    m_published = m_searchedList;
    emit dataListPropertyChanged();
    releaseUnlisted();
}

void SelectPlanBackend::clearPlanList()
{
    m_planList.clear();
    m_published.clear();
    emit dataListPropertyChanged();
    releaseUnlisted();
}

void SelectPlanBackend::setPlanName(QString planName)
{
    m_planName = planName;
}

QString SelectPlanBackend::getPlanName()
{
    qDebug() << "m_planName" << m_planName;
    return m_planName;
}

QString SelectPlanBackend::getCurrentProjectPlanName()
{
    QString name = m_planName;
    // "VantrelWorkspace/Farm/North" gives "Farm/North"; m_planName itself keeps the full path.
    name.remove(QStringLiteral("VantrelWorkspace/"));
    qDebug() << "called from getCurrentProjectPlanName" << name;
    return name;
}

void SelectPlanBackend::setPlan(QString plan)
{
    m_plan = plan;
}

void SelectPlanBackend::setProjectName(QString projectName)
{
    const QStringList parts = projectName.split(QLatin1Char('/'), Qt::KeepEmptyParts);
    // Keeps at most two path parts: "VantrelWorkspace/Farm/North" gives "VantrelWorkspace/Farm",
    // and a name without a slash stays whole.
    m_projectName = parts.size() >= 2 ? parts.at(0) + QLatin1Char('/') + parts.at(1) : parts.value(0);
}

QString SelectPlanBackend::getClientName()
{
    QFile file(m_projectName + QStringLiteral("/GeneralProjectSettings.json"));
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text))
        bytes = file.readAll();
    const QJsonDocument doc = parseJsonDocument(bytes);
    // A missing or wrongly typed level gives an empty object or text, so the result is then an
    // empty name.
    return doc.object().value(QStringLiteral("projectDetails")).toObject().value(QStringLiteral("clientName")).toString();
}
