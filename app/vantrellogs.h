#ifndef VANTRELLOGS_H
#define VANTRELLOGS_H

#include <QObject>
#include <QString>
#include <QVariant>

// Persistent event log "VantrelLogs.txt" in the working directory: each entry is a line feed,
// the local time "yyyy-MM-dd hh:mm:ss", the tag and the value, separated by blanks.
class VantrelLogs : public QObject
{
    Q_OBJECT
public:
    static VantrelLogs *getInstance();

    static const QString fileName;

    Q_INVOKABLE void addVantrelLogsIntoFile(const QString &tag, const QVariant &value);
    Q_INVOKABLE void getImageExifData();

private:
    explicit VantrelLogs(QObject *parent = nullptr);
};

#endif // VANTRELLOGS_H
