/*
 * Holds one flight's telemetry in memory and hands it to QML point by point. parseFile has to run
 * first; the chart getters then only look up stored figures and open no file. The ranges and
 * points carry no notify signal, so a chart has to ask for them again after a new parse. The two
 * row lists are properties and refresh through their own signals.
 */
#ifndef FLIGHTLOGSANALYSIS_H
#define FLIGHTLOGSANALYSIS_H

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

// The chosen flight's telemetry as chart series with their extremes, its summary texts, and the
// event and telemetry rows of its two record files.
class FlightLogsAnalysis : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList dataList READ dataList NOTIFY dataListPropertyChanged)
    Q_PROPERTY(QStringList logsList READ logsList NOTIFY logsListPropertyChanged)

public:
    static FlightLogsAnalysis *getInstance();

    // Reads the chosen flight's telemetry file in one pass; the header and cut-short lines are
    // not data.
    Q_INVOKABLE void parseFile();
    // Stays 0 until a file has been parsed.
    Q_INVOKABLE int getCount() const { return m_count; }
    Q_INVOKABLE void emitAltSignal();
    Q_INVOKABLE double getAltMinY() const { return m_altMin; }
    Q_INVOKABLE double getAltMaxY() const { return m_altMax; }
    Q_INVOKABLE double getSpeedMinY() const { return m_speedMin; }
    Q_INVOKABLE double getSpeedMaxY() const { return m_speedMax; }
    Q_INVOKABLE double getBatteryMinY() const { return m_batteryMin; }
    Q_INVOKABLE double getBatteryMaxY() const { return m_batteryMax; }
    // Returns the attitude range; the class keeps no separate range for roll, pitch or yaw.
    Q_INVOKABLE double getRollMinY() const { return m_attitudeMin; }
    Q_INVOKABLE double getRollMaxY() const { return m_attitudeMax; }
    // Distance has a stored maximum but no minimum, unlike the other ranges.
    Q_INVOKABLE double getDistMaxY() const { return m_distanceMax; }
    Q_INVOKABLE double getAltChartData(int index) const { return valueAt(m_altitude, index); }
    Q_INVOKABLE double getSpeedChartData(int index) const { return valueAt(m_speed, index); }
    Q_INVOKABLE double getBatteryChartData(int index) const { return valueAt(m_battery, index); }
    Q_INVOKABLE double getRollChartData(int index) const { return valueAt(m_roll, index); }
    Q_INVOKABLE double getPitchChartData(int index) const { return valueAt(m_pitch, index); }
    Q_INVOKABLE double getYawChartData(int index) const { return valueAt(m_yaw, index); }
    Q_INVOKABLE double getDistanceChartData(int index) const { return valueAt(m_distance, index); }
    Q_INVOKABLE QString getAvgAltitude() const;
    Q_INVOKABLE QString getAvgSpeed() const;
    Q_INVOKABLE QString getDuration() const;
    Q_INVOKABLE QString getDate() const;
    Q_INVOKABLE QString getTime(QString unixSeconds) const;
    Q_INVOKABLE QString getPlanTypeName(int type) const;
    Q_INVOKABLE QStringList dataList();
    Q_INVOKABLE QStringList logsList();

signals:
    // Belongs to no property, so QML has to connect to it explicitly; no binding refreshes through
    // it.
    void altDataUpdate();
    void dataListPropertyChanged();
    void logsListPropertyChanged();

private:
    // Private, so code outside the class can reach an object only through getInstance.
    explicit FlightLogsAnalysis(QObject *parent = nullptr);
    Q_DISABLE_COPY(FlightLogsAnalysis)

    static double valueAt(const QVector<double> &series, int index);
    QString average(const QVector<double> &series) const;

    int m_count = 0;
    QString m_startTime;
    // The extremes start at 0, so a chart drawn before the first parse gets an empty range instead
    // of undefined numbers.
    double m_altMin = 0, m_altMax = 0;
    double m_speedMin = 0, m_speedMax = 0;
    double m_batteryMin = 0, m_batteryMax = 0;
    double m_attitudeMin = 0, m_attitudeMax = 0;
    double m_distanceMax = 0;
    QVector<double> m_altitude, m_speed, m_battery, m_roll, m_pitch, m_yaw, m_distance;
    QStringList m_eventRows;
    QStringList m_telemetryRows;
};

#endif // FLIGHTLOGSANALYSIS_H
