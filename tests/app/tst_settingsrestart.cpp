// The display units after a restart: chosen as the settings page saves them, then a new process
// (the station's second start) shows them on its first refresh of the fly view and the plan view
// and converts what the operator types with them, in every unit setting.

#include "app/flyviewpresenter.h"
#include "app/planviewpresenter.h"
#include "app/settingshandler.h"

#include <QApplication>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

namespace {

// Makes this same executable play the restarted station. It is looked for in main() and passed on
// by the test below.
const char kSecondStart[] = "--second-start";

// The second start: nothing but the pages' first look at the settings, printed as one JSON line.
int secondStart(int argc, char **argv)
{
    // Created here because main() branches off before making an application object, and a process
    // may hold only one.
    QApplication app(argc, argv);
    FlyViewPresenter fly;
    fly.refresh();
    PlanViewPresenter plan;
    SettingsHandler *settings = SettingsHandler::getInstance();
    // Labels come from both presenters, area and temperature from the handler, and the two typed
    // values show that conversion uses the same units as the labels.
    const QJsonObject shown{
        {"altitudeText", fly.altitudeText()},
        {"groundSpeedText", fly.groundSpeedText()},
        {"flyDistanceUnit", fly.distanceUnitLabel()},
        {"planDistanceUnit", plan.distanceUnit()},
        {"planSpeedUnit", plan.speedUnit()},
        {"areaUnit", settings->getUnitArea()},
        {"temperatureUnit", settings->getUnitTemperature()},
        {"typed60InMeters", settings->distanceInMeters(60)},
        {"typed9InMps", settings->speedInMetersPerSecond(9)},
    };
    // Standard output is the channel to the parent process, which parses all of it as one JSON
    // document. Further output there would break the parsing.
    fputs(QJsonDocument(shown).toJson(QJsonDocument::Compact).constData(), stdout);
    fputc('\n', stdout);
    return 0;
}

} // namespace

class TestSettingsRestart : public QObject
{
    Q_OBJECT
private slots:
    void unitsShowAfterARestart_data();
    void unitsShowAfterARestart();
};

void TestSettingsRestart::unitsShowAfterARestart_data()
{
    // The columns come in three groups: four names as stored, the four labels expected for them,
    // and the factors to metres and to metres per second.
    QTest::addColumn<QString>("distance");
    QTest::addColumn<QString>("area");
    QTest::addColumn<QString>("speed");
    QTest::addColumn<QString>("temperature");
    QTest::addColumn<QString>("distanceLabel");
    QTest::addColumn<QString>("areaLabel");
    QTest::addColumn<QString>("speedLabel");
    QTest::addColumn<QString>("temperatureLabel");
    QTest::addColumn<double>("toMeters");
    QTest::addColumn<double>("toMps");

    // Every value of every unit setting appears in some row.
    QTest::newRow("metres, m/s") << "Meters" << "Square Meters" << "Meters/Seconds" << "Celsius"
                                 << "m" << "Sq. m" << "m/s" << "C" << 1.0 << 1.0;
    QTest::newRow("feet, ft/s") << "Feets" << "Square Feet" << "Feet/Seconds" << "Fahrenheit"
                                << "fts" << "Sq. fts" << "ft/s" << "F" << 0.3048 << 0.3048;
    QTest::newRow("metres, mph") << "Meters" << "Square Kilometers" << "Miles/Hour" << "Fahrenheit"
                                 << "m" << "Sq. Km." << "mph" << "F" << 1.0 << 0.44704;
    // Distance and speed units are independent: this row pairs feet with km/h. A typed 60 becomes
    // 60 × 0.3048 = 18.288 m, and a typed 9 becomes 9 × 0.277778 = 2.500002 m/s.
    QTest::newRow("feet, km/h") << "Feets" << "Hecteres" << "Kilometers/Hour" << "Celsius"
                                << "fts" << "Hect." << "km/h" << "C" << 0.3048 << 0.277778;
    QTest::newRow("feet, knots") << "Feets" << "Acres" << "Knots" << "Celsius"
                                 << "fts" << "Acres" << "kn" << "C" << 0.3048 << 0.514444;
    QTest::newRow("metres, knots") << "Meters" << "Square Miles" << "Knots" << "Fahrenheit"
                                   << "m" << "Sq. Miles" << "kn" << "F" << 1.0 << 0.514444;
}

void TestSettingsRestart::unitsShowAfterARestart()
{
    QFETCH(QString, distance);
    QFETCH(QString, area);
    QFETCH(QString, speed);
    QFETCH(QString, temperature);
    QFETCH(QString, distanceLabel);
    QFETCH(QString, areaLabel);
    QFETCH(QString, speedLabel);
    QFETCH(QString, temperatureLabel);
    QFETCH(double, toMeters);
    QFETCH(double, toMps);

    // The first start: the settings page stores the operator's choice.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/restart-XXXXXX"));
    // A fresh folder for each row, so no settings file from an earlier row can supply the units.
    QVERIFY(dir.isValid());
    const QString before = QDir::currentPath();
    // The settings file has a relative name, so the working directory decides where it is saved.
    // The previous one is restored once saving is done.
    QVERIFY(QDir::setCurrent(dir.path()));
    SettingsHandler *settings = SettingsHandler::getInstance();
    // The save replaces the entry at position 0 of an existing array, so a complete document has
    // to be written first.
    settings->createDefaultGeneralSettingsData();
    settings->saveGeneralSettingsData(distance, area, speed, temperature, QString(), QString(), QString(), QString());
    QVERIFY(QDir::setCurrent(before));

    // The second start, in a process of its own.
    QProcess second;
    // This is the only link between the two starts: the child finds the saved file because it runs
    // in that folder.
    second.setWorkingDirectory(dir.path());
    // Warnings of the child go straight to the test's error output, which keeps them out of the
    // captured JSON while still showing them.
    second.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    second.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(kSecondStart)});
    // False after 30 seconds without an end, and also when the process could not be started.
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0);
    // Text that does not parse gives an empty object, which the next check turns into a clear
    // failure.
    const QJsonObject shown = QJsonDocument::fromJson(second.readAllStandardOutput().trimmed()).object();
    QVERIFY2(!shown.isEmpty(), "the second start printed what it shows");

    QCOMPARE(shown.value("flyDistanceUnit").toString(), distanceLabel);
    // No flight data has arrived in the new process, so the number is zero and the unit is what
    // varies between rows.
    QCOMPARE(shown.value("altitudeText").toString(), QStringLiteral("0.0 ") + distanceLabel);
    QCOMPARE(shown.value("groundSpeedText").toString(), QStringLiteral("0.0 ") + speedLabel);
    QCOMPARE(shown.value("planDistanceUnit").toString(), distanceLabel);
    QCOMPARE(shown.value("planSpeedUnit").toString(), speedLabel);
    QCOMPARE(shown.value("areaUnit").toString(), areaLabel);
    QCOMPARE(shown.value("temperatureUnit").toString(), temperatureLabel);
    // What the operator types is taken in the unit on show.
    QVERIFY2(qAbs(shown.value("typed60InMeters").toDouble() - 60 * toMeters) < 1e-6,
             qPrintable(QString::number(shown.value("typed60InMeters").toDouble())));
    // The tolerance is wider than for distance because the speed factors are rounded to six
    // digits: 9 km/h is 2.5 m/s exactly but 2.500002 with 0.277778.
    QVERIFY2(qAbs(shown.value("typed9InMps").toDouble() - 9 * toMps) < 1e-5,
             qPrintable(QString::number(shown.value("typed9InMps").toDouble())));
}

int main(int argc, char **argv)
{
    // Decided before a QApplication exists, since secondStart() creates its own. A ready-made Qt
    // Test main leaves no room for this branch.
    if (argc > 1 && std::strcmp(argv[1], kSecondStart) == 0)
        return secondStart(argc, argv);
    QApplication app(argc, argv);
    TestSettingsRestart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settingsrestart.moc"
