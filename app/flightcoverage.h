#ifndef FLIGHTCOVERAGE_H
#define FLIGHTCOVERAGE_H

#include <QAbstractListModel>
#include <QGeoCoordinate>
#include <QList>
#include <QString>
#include <QVector>

// The ground covered in the current flight, as the fly map draws it and the fly view states it:
// for a spraying plan the bands flown with the sprayer on, a lane spacing wide; for a camera plan
// the bands along the camera shots, one footprint wide. Each band is a run of positions (a row of
// this model, drawn as one wide line). The figure is the survey generator's in-flight area, grown
// by each shot or each sprayed stretch and reset when a flight starts.
// The vehicle may report far more often than the map is redrawn: positions and shots are taken in
// as they come (a distance to the last point, nothing more), while a run that grew is handed to
// the map only by publish(), which the view calls on its display tick.
class FlightCoverage : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int kind READ kind NOTIFY figuresChanged)
    Q_PROPERTY(double bandWidthMetres READ bandWidthMetres NOTIFY figuresChanged)
    Q_PROPERTY(double area READ area NOTIFY figuresChanged)
    Q_PROPERTY(QString areaText READ areaText NOTIFY figuresChanged)

public:
    enum Kind { NoCoverage, CameraCoverage, SprayCoverage };
    Q_ENUM(Kind)
    enum Role { PathRole = Qt::UserRole + 1 };

    // A sprayed band keeps a point per this many metres flown.
    static constexpr double kSpacingMetres = 1.0;
    // A position this far from the last one is a replay or another vehicle, not a stretch flown.
    static constexpr double kJumpMetres = 2000.0;
    // A run is handed on whole each time it grows, so it is kept short: a full run ends and the
    // next one starts at its last point. Beyond the total the oldest runs are no longer drawn
    // (the figure still counts them).
    static constexpr int kRunMaxPoints = 400;
    static constexpr int kMaxPoints = 20000;
    // A shot continues the camera band when it follows the last one within this many trigger
    // distances and turns by at most this many degrees; otherwise (a turn to the next lane, a
    // pause) it starts a new band.
    static constexpr double kShotGapFactor = 1.5;
    static constexpr double kShotTurnDegrees = 30.0;
    // A band drawn narrower than this would not be seen at a far zoom.
    static constexpr double kMinBandPixels = 2.0;

    explicit FlightCoverage(QObject *parent = nullptr);

    // What a plan of that type covers: camera shots for the plans whose camera markers the fly
    // view shows (survey, corridor, circular), the sprayer for spraying plans, nothing otherwise.
    Q_INVOKABLE static int kindOf(int planType);
    // Whether a shot at `shot` goes on with the camera band `run` (its shots in order).
    static bool shotContinuesRun(const QList<QGeoCoordinate> &run, const QGeoCoordinate &shot,
                                 double triggerDistanceMetres);
    // The band's width on a map of that scale; 0 while the scale or the width is unknown.
    Q_INVOKABLE double bandPixels(double metresPerPixel) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    // The positions of a run, oldest first, published or not.
    QList<QGeoCoordinate> run(int row) const { return m_runs.value(row); }
    int runCount() const { return m_runs.size(); }
    int pointCount() const { return m_pointCount; }

    int kind() const { return m_kind; }
    double bandWidthMetres() const { return m_bandWidthMetres; }
    // In the operator's area unit, as the generator gives it.
    double area() const { return m_area; }
    // "Sprayed area: 0.12 ha", "Covered area: …"; empty for a plan that covers nothing.
    QString areaText() const;

    // A flight starts: the covered area and the bands start afresh for the plan being flown.
    void beginFlight(int planType);
    void addCameraShot(const QGeoCoordinate &at);
    // The sprayer's state with the vehicle's position then (invalid when unknown): the stretch
    // flown since the last point counts up to where the sprayer stopped.
    void setSpraying(bool on, const QGeoCoordinate &at);
    // A position of the vehicle (valid, from the vehicle now on the link).
    void addPosition(const QGeoCoordinate &at);
    // Hands the runs that grew since the last call to the map.
    void publish();
    bool pending() const { return m_dirtyFrom >= 0 || m_figuresDirty; }

signals:
    void figuresChanged();
    // Something waits for publish().
    void changePending();

private:
    void append(const QGeoCoordinate &at, bool newRun);
    void endRun();
    // Counts and draws the stretch from the last sprayed point to `at`; false when `at` is too
    // close to count yet.
    bool spray(const QGeoCoordinate &at, bool evenIfShort);
    void markDirty(int row);
    void dropOldRuns();

    int m_kind = NoCoverage;
    double m_bandWidthMetres = 0;
    double m_triggerDistanceMetres = 0;
    double m_area = 0;
    bool m_spraying = false;
    // The last position while spraying: the start of the next sprayed stretch.
    QGeoCoordinate m_lastPosition;
    // The current run ended (sprayer off, a new lane); the next point starts another.
    bool m_runOpen = false;
    QVector<QList<QGeoCoordinate>> m_runs;
    // Rows the map has been told of (the runs after them wait for publish()).
    int m_shownRows = 0;
    int m_pointCount = 0;
    // First row whose points the map has not been told of; -1: none.
    int m_dirtyFrom = -1;
    bool m_figuresDirty = false;
};

#endif // FLIGHTCOVERAGE_H
