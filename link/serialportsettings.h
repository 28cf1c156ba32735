#ifndef SERIALPORTSETTINGS_H
#define SERIALPORTSETTINGS_H

#include <QObject>
#include <QSqlDatabase>
#include <QString>

// Records chosen serial parameters as rows of the table "Settings" in "gcs31.db". Every object
// works on the one connection named "gcs31.db".
class SerialPortSettings : public QObject
{
    Q_OBJECT
public:
    static const QString connectionName;

    explicit SerialPortSettings(QObject *parent = nullptr);

public slots:
    // Inserts one row; nothing happens while the database is closed.
    void readSettings(QString comPortName, int baudRate, QString dataBits, QString parity,
                      QString stopBits, QString flowControl);

private:
    QSqlDatabase m_db;
};

#endif // SERIALPORTSETTINGS_H
