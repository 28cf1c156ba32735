/*
 * Holds the declination and the fitness in members between the pages and the vehicle. The getters
 * answer from these members alone, so a reload must come first or they return the initial zeros.
 * The setters update the member and then write to the vehicle. Fitness is held as its value, and
 * the pages' index is translated through kFitnessChoices on the way in and out.
 */
#include "setup/compasssensorparameters.h"

#include "base/clampedint.h"
#include "base/fieldcheck.h"
#include "setup/parameterwrite.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

const QString kDeclination = QStringLiteral("COMPASS_DEC");
const QString kFitness = QStringLiteral("COMPASS_CAL_FIT");

} // namespace

// "Very Strict", "Strict", "Default", "Relaxed".
const int CompassSensorParameters::kFitnessChoices[4] = {4, 8, 16, 32};

CompassSensorParameters::CompassSensorParameters(QObject *parent) : QObject(parent) {}

CompassSensorParameters *CompassSensorParameters::getInstance()
{
    static CompassSensorParameters *instance = new CompassSensorParameters();
    return instance;
}

void CompassSensorParameters::getUpdatedCompassSensorParameters()
{
    m_declination = m_readDatabase.readFromDatabaseSt(kDeclination).paramValue;
    m_fitness = clampedInt(m_readDatabase.readFromDatabaseSt(kFitness).paramValue);
}

void CompassSensorParameters::setCompassDeclinationAngle(double declination)
{
    m_declination = declination;
    writeVehicleParameter(m_readDatabase, kDeclination, static_cast<float>(declination));
}

// A held 16 gives index 2. A fitness outside the table, such as 20 or the initial 0, gives index 0
// as well.
int CompassSensorParameters::getCompassFitnessIndex() const
{
    for (int i = 0; i < 4; ++i) {
        if (kFitnessChoices[i] == m_fitness)
            return i;
    }
    return 0;
}

// Index 3 stores and sends 32. Index 7 with 16 held sends 16 again, while with 20 held nothing is
// sent.
void CompassSensorParameters::setCompassFitnessIndex(int index)
{
    if (index >= 0 && index < 4) {
        m_fitness = kFitnessChoices[index];
    } else if (std::find(std::begin(kFitnessChoices), std::end(kFitnessChoices), m_fitness) == std::end(kFitnessChoices)) {
        // A choice the pages do not offer repeats the fitness held, but never a fitness the vehicle
        // would reject (0 before any reload).
        qDebug() << "CompassSensorParameters: no fitness choice" << index << "and none held";
        return;
    }
    writeVehicleParameter(m_readDatabase, kFitness, static_cast<float>(m_fitness));
}

QString CompassSensorParameters::declinationProblem(const QString &declination)
{
    return fieldWithin(declination, -3.14, 3.14)
               ? QString()
               : QStringLiteral("Compass Declination Value is incorrect. Please enter the value between -3.14 to 3.14.");
}
