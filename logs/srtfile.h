#ifndef SRTFILE_H
#define SRTFILE_H

#include <QObject>
#include <QString>
#include <QTime>

class QTimer;

// Writes one subtitle entry a second (number, time range, home and vehicle position) into the
// current plan's "<flight id>.srt" between generateFile and stopTimer.
class SrtFile : public QObject
{
    Q_OBJECT
public:
    static SrtFile *getInstance();

    Q_INVOKABLE void generateFile();
    Q_INVOKABLE void stopTimer();

public slots:
    void MyTimerSlot();

private:
    explicit SrtFile(QObject *parent = nullptr);
    Q_DISABLE_COPY(SrtFile)

    int m_entryIndex = 1;
    int m_elapsedSeconds = 0;
    QString m_srtFilePath;
    QTimer *m_srtTimer = nullptr;
    QTime m_startTime = QTime(0, 0);
};

#endif // SRTFILE_H
