/*
 * Links a numbered camera choice to the five camera figures in a panel's parameters, in both
 * directions. withCamera() stores the choice in the settings and copies the figures in; cameraOf()
 * compares the figures with the catalogue to find the choice again. Both count from 1 into
 * m_cameras, with 0 for typed figures.
 */
#include "app/camerapicker.h"

#include "app/localstrings.h"
#include "app/settingshandler.h"

#include <QDebug>
#include <QJsonObject>

#include <cmath>

namespace {

// Parameter key and the catalogue's key for the same figure.
const struct {
    const char *parameter;
    const char *catalogue;
} kFigures[] = {
    {"sensorWidth", "sensor_width"}, {"sensorHeight", "sensor_height"}, {"focalLength", "focal_length"},
    {"imageWidth", "image_width"},   {"imageHeight", "image_height"},
};

// Compares as numbers, so "23.50" equals "23.5". Text that is no number, an empty one included,
// matches nothing.
bool sameFigure(const QVariant &typed, const QString &catalogue)
{
    bool typedOk = false, catalogueOk = false;
    const double a = typed.toString().trimmed().toDouble(&typedOk);
    const double b = catalogue.toDouble(&catalogueOk);
    return typedOk && catalogueOk && std::fabs(a - b) < 1e-9;
}

} // namespace

CameraPicker::CameraPicker(QObject *parent) : QObject(parent)
{
    // Kept: the catalogue is read anew at every call of the reader, and a panel asks often.
    m_cameras = SettingsHandler::getInstance()->readCameraConfigData();
}

// Positions equal choices: the custom camera at 0 shifts catalogue entry i - 1 to i. A nameless
// entry still takes its place.
QStringList CameraPicker::names() const
{
    QStringList list{LocalStrings::getInstance()->getLocalTextValue(QStringLiteral("customCamera"))};
    for (const QJsonValue &camera : m_cameras)
        list << camera.toObject().value(QStringLiteral("name")).toString();
    return list;
}

QVariantMap CameraPicker::withCamera(const QVariantMap &parameters, int choice) const
{
    // The size itself is a valid choice, as the entries count from 1.
    if (choice < 0 || choice > m_cameras.size()) {
        qDebug() << "CameraPicker: no camera" << choice;
        return parameters;
    }
    SettingsHandler::getInstance()->setSurveyCameraType(choice);
    if (choice == 0)
        return parameters;
    const QJsonObject camera = m_cameras.at(choice - 1).toObject();
    QVariantMap chosen = parameters;
    // toString() yields an empty string for a JSON number, so the catalogue has to hold its
    // figures as strings.
    for (const auto &figure : kFigures)
        chosen.insert(QLatin1String(figure.parameter), camera.value(QLatin1String(figure.catalogue)).toString());
    return chosen;
}

bool CameraPicker::holds(const QVariantMap &parameters, int choice) const
{
    if (choice < 1 || choice > m_cameras.size())
        return false;
    const QJsonObject camera = m_cameras.at(choice - 1).toObject();
    for (const auto &figure : kFigures) {
        if (!sameFigure(parameters.value(QLatin1String(figure.parameter)),
                        camera.value(QLatin1String(figure.catalogue)).toString()))
            return false;
    }
    return true;
}

int CameraPicker::cameraOf(const QVariantMap &parameters) const
{
    // Cameras of the same figures (the RedEdge models) stay the one chosen.
    const int chosen = SettingsHandler::getInstance()->getSurveyCameraType();
    // holds() refuses 0 and choices beyond the catalogue, so a stale stored value falls through to
    // the search.
    if (holds(parameters, chosen))
        return chosen;
    for (int i = 1; i <= m_cameras.size(); ++i) {
        if (holds(parameters, i))
            return i;
    }
    return 0;
}
