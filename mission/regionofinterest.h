#ifndef REGIONOFINTEREST_H
#define REGIONOFINTEREST_H

#include <QObject>

// The plan's one region of interest: the point the camera keeps pointing at, and whether one is
// placed. Clearing the flag keeps the point.
class RegionOfInterest : public QObject
{
    Q_OBJECT
public:
    static RegionOfInterest *getInstance();

    Q_INVOKABLE void setROILatitude(double roiLatitude) { m_latitude = roiLatitude; }
    Q_INVOKABLE void setROILongitude(double roiLongitude) { m_longitude = roiLongitude; }
    Q_INVOKABLE void setIsROIAdded(bool isAdded) { m_added = isAdded; }
    Q_INVOKABLE double getROILongitude() { return m_longitude; }
    Q_INVOKABLE double getROILatitude() { return m_latitude; }
    Q_INVOKABLE bool isRoiAdded() { return m_added; }

private:
    explicit RegionOfInterest(QObject *parent = nullptr);
    Q_DISABLE_COPY(RegionOfInterest)

    double m_latitude = 0;
    double m_longitude = 0;
    bool m_added = false;
};

#endif // REGIONOFINTEREST_H
