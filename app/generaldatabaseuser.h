/*
 * Declares the object through which QML saves and reads the stored texts; a read reports success
 * by its bool, and the texts are then fetched with the update getters.
 */
#ifndef GENERALDATABASEUSER_H
#define GENERALDATABASEUSER_H

#include <QObject>
#include <QString>

// Keeps a file path and the four unit choices of the pilot in "login.sqlite".
class GeneraldatabaseUser : public QObject
{
    Q_OBJECT
public:
    explicit GeneraldatabaseUser(QObject *parent = nullptr);
    ~GeneraldatabaseUser() override;

    Q_INVOKABLE void connectToDatabase();
    Q_INVOKABLE bool saveDatafilepath(QString filepath);
    // The argument is ignored; the path read is returned by updateFilepath().
    Q_INVOKABLE bool readDatafilepath(QString filepath);
    Q_INVOKABLE QString updateFilepath();
    Q_INVOKABLE bool saveDataCombo(QString distance, QString area, QString speed, QString temperature);
    Q_INVOKABLE bool readDataCombo(QString distance, QString area, QString speed, QString temperature);
    // This and the next three are plain getters: empty until readDataCombo has succeeded.
    Q_INVOKABLE QString updateArea();
    Q_INVOKABLE QString updateSpeed();
    Q_INVOKABLE QString updateDistance();
    Q_INVOKABLE QString updateTemperature();

    QString connectionName() const { return m_connectionName; }

private:
    bool openDatabase();

    // Set once in the constructor; the methods look the connection up by it instead of holding a
    // handle.
    QString m_connectionName;
    QString m_filePath;
    QString m_distance;
    QString m_area;
    QString m_speed;
    QString m_temperature;
    // A relative name, so SQLite resolves it against the working directory of the process.
    QString m_databaseFileName = QStringLiteral("login.sqlite");
};

#endif // GENERALDATABASEUSER_H
