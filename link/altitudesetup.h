#ifndef ALTITUDESETUP_H
#define ALTITUDESETUP_H

#include <QObject>
#include <QSqlDatabase>

// The mission altitude store: SQLite "readOstrel.db" in the working directory, table MissionAltitude, to
// which altitudes are appended and from which the most recent one is read back.
class AltitudeSetup : public QObject
{
    Q_OBJECT
public:
    explicit AltitudeSetup(QObject *parent = nullptr);

    Q_INVOKABLE void connectToDatabase();
    void createMissionAltitudeTable();
    Q_INVOKABLE void readMissionAltitudeFromDatabase();
    Q_INVOKABLE int getMissionAltitude() const { return m_missionAltitude; }
    Q_INVOKABLE void insertMissionAltitude(int altitude);
    Q_INVOKABLE int getstatusOfAltitude();
    Q_INVOKABLE void dissConnectDatabase();

    // Whether a read found a stored altitude (getMissionAltitude is meaningful).
    Q_INVOKABLE bool hasMissionAltitude() const { return m_hasMissionAltitude; }
    // The stored altitude, metres, in the operator's distance unit.
    Q_INVOKABLE double missionAltitudeInDisplayUnit() const;
    // The mission altitude page's Store: the altitude typed in the operator's distance unit, kept
    // as whole metres after the table is made sure of and read back. Answers why nothing was
    // stored, empty when it was.
    Q_INVOKABLE QString storeMissionAltitude(const QString &typed);

    // Every instance shares this connection of "readOstrel.db", so other SQLite users never change the file
    // its statements run on.
    static const QString connectionName;

private:
    bool insertRow(int altitude);

    // 0 until a read finds a row: the pages read it after a read of an empty table.
    int m_missionAltitude = 0;
    bool m_hasMissionAltitude = false;
    QSqlDatabase m_db;
};

#endif // ALTITUDESETUP_H
