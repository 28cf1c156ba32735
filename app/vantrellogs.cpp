#include "app/vantrellogs.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>

const QString VantrelLogs::fileName = QStringLiteral("VantrelLogs.txt");

VantrelLogs::VantrelLogs(QObject *parent)
    : QObject(parent)
{
}

VantrelLogs *VantrelLogs::getInstance()
{
    static VantrelLogs *instance = new VantrelLogs();
    return instance;
}

void VantrelLogs::addVantrelLogsIntoFile(const QString &tag, const QVariant &value)
{
    QFile file(fileName);
    // An unwritable log gets no entry; the caller carries on.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    const QString entry = QLatin1Char('\n') + now + QLatin1Char(' ') + tag + QLatin1Char(' ') + value.toString();
    file.write(entry.toLocal8Bit());
    file.close();
}

void VantrelLogs::getImageExifData()
{
    // The image would be aimed at the read-only resource tree, so nothing is ever saved.
    qDebug() << "Set Text To Image";
}
