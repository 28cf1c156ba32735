#ifndef CAMERAPICKER_H
#define CAMERAPICKER_H

#include <QJsonArray>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The camera choice of the survey and corridor panels: the shipped camera catalogue, whose entry
// fills the sensor size, focal length and image size of the panel's parameters. Choice 0 is a
// camera whose figures the operator types; choice i is the catalogue's entry i - 1. The choice is
// the settings' survey camera type, which the plan's statistics keep.
class CameraPicker : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList names READ names CONSTANT)
public:
    explicit CameraPicker(QObject *parent = nullptr);

    QStringList names() const;
    // `parameters` with the chosen camera's figures (keys "sensorWidth", "sensorHeight",
    // "focalLength", "imageWidth", "imageHeight"); choice 0 leaves them as typed. The choice becomes
    // the survey camera type. An unknown choice changes nothing.
    Q_INVOKABLE QVariantMap withCamera(const QVariantMap &parameters, int choice) const;
    // The catalogue camera whose figures the parameters hold, else 0.
    Q_INVOKABLE int cameraOf(const QVariantMap &parameters) const;

private:
    bool holds(const QVariantMap &parameters, int choice) const;

    QJsonArray m_cameras;
};

#endif // CAMERAPICKER_H
