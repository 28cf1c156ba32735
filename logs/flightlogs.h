#ifndef FLIGHTLOGS_H
#define FLIGHTLOGS_H

#include <QObject>
#include <QString>
#include <QStringList>

// The recorded flights of the current plan: one entry per telemetry file in its "Flight_Log"
// folder that holds a closing block ("drone id,flight id,start,end,file path"), and the choice the
// operator made among them. The files are only read.
class FlightLogs : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList logsList READ logsList NOTIFY logsListPropertyChanged)

public:
    static FlightLogs *getInstance();

    Q_INVOKABLE QStringList logsList();
    Q_INVOKABLE QString getLogsList();
    Q_INVOKABLE void setFileIndex(int index);
    Q_INVOKABLE QString getFolderPath();
    Q_INVOKABLE QString getDateTime(QString unixSeconds);
    Q_INVOKABLE QString getTime(QString displayDateTime);
    Q_INVOKABLE QString getFileCount();
    // The fields of the entry at `row` of the last scan; empty for a row that is not there.
    Q_INVOKABLE int selectedIndex() const { return m_selectedIndex; }
    Q_INVOKABLE QString flightIdAt(int row) const;
    Q_INVOKABLE QString startTimeAt(int row) const;
    Q_INVOKABLE QString endTimeAt(int row) const;
    int entryCount() const { return m_entries.size(); }

    // Unix seconds as Qt's text date in local time, split at blanks ("Wed", "May", "20",
    // "03:40:13", "1998"); a text that is not a number is 0.
    static QStringList textDateTokens(const QString &unixSeconds);
    // "3:40:13 AM" from "03:40:13": hours above 12 lose 12, hour 0 stays 0.
    static QString clockText(const QString &hhmmss);
    // The same clock text for Unix seconds in local time (the text date's time of day).
    static QString clockOfUnixSeconds(qint64 seconds);
    // A line split at every "," with the empty fields dropped.
    static QStringList splitFields(const QString &line);
    // The folder's plain files, hidden ones included, symbolic links left out, newest first.
    static QStringList filesNewestFirst(const QString &folder);

signals:
    void logsListPropertyChanged();

private:
    explicit FlightLogs(QObject *parent = nullptr);
    Q_DISABLE_COPY(FlightLogs)

    QString flightEntry(const QString &filePath, const QString &entryPath);
    QString entryField(int row, int field) const;

    QString m_folderPath;
    QStringList m_entries;
    int m_selectedIndex = 0;
    int m_flightCount = 0;
};

#endif // FLIGHTLOGS_H
