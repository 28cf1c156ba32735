#ifndef MISSIONSTATISTICS_H
#define MISSIONSTATISTICS_H

#include <QObject>

// Parameters and statistics of the plan being edited, saved with it and restored from it.
class MissionStatistics : public QObject
{
    Q_OBJECT
public:
    static MissionStatistics *getInstance();

    Q_INVOKABLE void setSurvayCoordCount(int count) { m_surveyCoordCount = count; }
    Q_INVOKABLE int getSurvayCoordCount() { return m_surveyCoordCount; }
    Q_INVOKABLE void setSurveyCamTriggDist(double distance) { m_surveyCamTriggDist = distance; }
    Q_INVOKABLE double getSurveyCamTriggDist() { return m_surveyCamTriggDist; }
    Q_INVOKABLE void setSurveyImageCount(double count) { m_surveyImageCount = count; }
    Q_INVOKABLE double getSurveyImageCount() { return m_surveyImageCount; }
    Q_INVOKABLE double getImageFootprintHeight() { return m_imageFootprintHeight; }
    Q_INVOKABLE double getImageFootprintWidth() { return m_imageFootprintWidth; }
    // Set from a saved plan's statistics when it is read back.
    void setImageFootprint(double height, double width)
    {
        m_imageFootprintHeight = height;
        m_imageFootprintWidth = width;
    }

private:
    explicit MissionStatistics(QObject *parent = nullptr);

    int m_surveyCoordCount = 0;
    double m_surveyCamTriggDist = 0;
    double m_surveyImageCount = 0;
    double m_imageFootprintHeight = 0;
    double m_imageFootprintWidth = 0;
};

#endif // MISSIONSTATISTICS_H
