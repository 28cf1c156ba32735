/*
 * Holds one shared set of permission values, created on the first getInstance() call, with an
 * operator e-mail seeded from the settings and a formatter that turns coordinates into text.
 */
#include "npnt/npnt_data_helper.h"

#include <QCoreApplication>
#include <QSettings>

NPNT_Data_helper::NPNT_Data_helper(QObject *parent)
    : QObject(parent)
{
    // The placeholder is a setting, so a test scheme can name its own operator before sign-in.
    QSettings settings(QStringLiteral("zorv"), QCoreApplication::applicationName());
    m_userEmail = settings.value(QStringLiteral("NPNT/userEmailPlaceholder"), QStringLiteral("operator@example.com")).toString();
}

NPNT_Data_helper *NPNT_Data_helper::getInstance()
{
    static NPNT_Data_helper *instance = new NPNT_Data_helper();
    return instance;
}

void NPNT_Data_helper::setDroneIdProperty(QString droneId)
{
    m_droneId = droneId;
    emit droneIdPropertyChanged(m_droneId);
}

QString NPNT_Data_helper::getCoordinateListText(const QList<QGeoCoordinate> &list)
{
    QString text = QStringLiteral("[");
    for (int i = 0; i < list.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        // Format 'f' keeps small values out of exponent notation. One point at latitude 12.5 and
        // longitude 77.25 gives [[77.250000000000000,12.500000000000000]]; an empty list gives [].
        text += QLatin1Char('[') + QString::number(list.at(i).longitude(), 'f', 15) + QLatin1Char(',')
            + QString::number(list.at(i).latitude(), 'f', 15) + QLatin1Char(']');
    }
    return text + QLatin1Char(']');
}
