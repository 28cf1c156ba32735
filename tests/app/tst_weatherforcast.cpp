/*
 * Serves canned one-call answers from a local HTTP server to the WeatherForcast singleton, then
 * checks the request it sent, the values it read and what remains after a failed reply. A test
 * sets the response, fetch() sends one request and waits for its end, and lastQuery() shows what
 * the server received. The server address and the key reach the singleton through QSettings; tests
 * that change them put them back. The settings, the temperature unit and the city chosen in
 * WeatherDB outlast a single test, so the order of tests and data rows matters.
 */
#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include "app/settingshandler.h"
#include "app/weatherdb.h"
#include "app/weatherforcast.h"
#include "localhttpserver.h"
#include "messagecapture.h"

namespace {
const QString kTestKey = QStringLiteral("0123456789abcdef0123456789abcdef");

// The organization name must match the one set in initTestCase(), so that a default-constructed
// QSettings opens the same store. QSettings can't be copied, so the object has to be built in the
// return expression itself.
QSettings store()
{
    return QSettings(QStringLiteral("zorv"), QCoreApplication::applicationName());
}

// A one-call answer: current values, then eight hourly entries an hour apart.
QByteArray answer(double temp, int humidity, double wind, const QString &main, double pop,
                  double firstHourTemp = 20.0)
{
    QJsonObject current{{"temp", temp}, {"humidity", humidity}, {"wind_speed", wind},
                        {"weather", QJsonArray{QJsonObject{{"main", main}, {"id", 800}}}}};
    // One group per hour. The getters reach only seven hours, so the eighth, Snow, must not show
    // up in any result.
    const QStringList groups = {"Clouds", "Clear", "Rain", "Thunderstorm", "Clouds", "Clear", "Rain", "Snow"};
    QJsonArray hourly;
    // 2023-11-14 22:00:00 UTC
    const qint64 start = 1700000000 - 1700000000 % 3600;
    // 1700000000 % 3600 is 800, so the start falls on a full hour. Temperatures rise by one degree
    // per entry, which gives each hour its own value, and only the first hour carries the caller's
    // pop: a reader taking it from another hour would get 0.1.
    for (int i = 0; i < 8; ++i) {
        hourly.append(QJsonObject{{"dt", double(start + i * 3600)},
                                  {"temp", firstHourTemp + i},
                                  {"pop", i == 0 ? pop : 0.1},
                                  {"weather", QJsonArray{QJsonObject{{"main", groups.at(i)}}}}});
    }
    // The position is fixed and does not follow the request, so tests of the position look at the
    // query instead.
    QJsonObject root{{"lat", 19.98}, {"lon", 73.8}, {"current", current}, {"hourly", hourly}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// General settings are saved as one set, so the arguments other than the temperature unit are
// fixed fillers. Reading them back makes the handler work with what was just stored.
void chooseTemperature(const QString &name)
{
    SettingsHandler *s = SettingsHandler::getInstance();
    s->saveGeneralSettingsData(QStringLiteral("Meters"), QStringLiteral("Square Meters"),
                               QStringLiteral("Meters/Seconds"), name, QStringLiteral("digest"),
                               QStringLiteral("Pilot"), QStringLiteral("P-1"), QStringLiteral("p@example.in"));
    s->readGeneralSettingsData();
}
} // namespace

// The server is shared by all tests: a response stays in force for later requests until the next
// setResponse(), and the list of requests keeps growing.
class TestWeatherForcast : public QObject
{
    Q_OBJECT

    LocalHttpServer m_server;

    // Runs one request to its end: true when the reply has been handled.
    bool fetch(double lat, double lon)
    {
        // The spy is set up before the request goes out, so the signal can't be missed. The
        // manager also emits finished for a failed request, so true says only that the exchange
        // ended, not that it succeeded; false means five seconds passed without an end.
        QSignalSpy finished(WeatherForcast::getInstance()->networkAccessManager(),
                            &QNetworkAccessManager::finished);
        WeatherForcast::getInstance()->getWeatherData(lat, lon);
        return finished.wait(5000);
    }

    // Needs at least one request on record, as last() must not be called on an empty list. A
    // request sent to the closed port never reaches this server and is not seen here.
    QUrlQuery lastQuery() const
    {
        const QByteArray target = m_server.requests().last().target;
        return QUrlQuery(QUrl(QString::fromLatin1(target)).query());
    }

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(QStringLiteral("zorv"));
        qRegisterMetaType<QNetworkReply *>();
        // Listening comes before the settings are written, because the base URL contains the port
        // the server got.
        QVERIFY(m_server.listen());
        QSettings s = store();
        s.setValue(QStringLiteral("WeatherForcast/baseUrl"), m_server.url(QString()).toString());
        s.setValue(QStringLiteral("WeatherForcast/apiKey"), kTestKey);
        s.sync();
        SettingsHandler::getInstance()->createDefaultGeneralSettingsData();
        chooseTemperature(QStringLiteral("Celsius"));
        // Later tests compare temperatures with the served numbers unchanged, which holds only in
        // Celsius.
        QCOMPARE(SettingsHandler::getInstance()->getTemperatureUnit(), 0);
    }

    void requestCarriesPositionUnitsAndKey()
    {
        m_server.setResponse(200, answer(25.0, 40, 3.5, "Clear", 0.2));
        const int before = m_server.requestCount();
        QVERIFY(fetch(18.52043, 73.856743));
        QCOMPARE(m_server.requestCount(), before + 1);
        const LocalHttpServer::Request req = m_server.requests().last();
        QCOMPARE(req.method, QByteArray("GET"));
        QCOMPARE(QUrl(QString::fromLatin1(req.target)).path(), QStringLiteral("/data/2.5/onecall"));
        QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));
        const QList<QPair<QString, QString>> items = lastQuery().queryItems(QUrl::FullyDecoded);
        // Coordinates are sent with six significant digits, not a fixed number of decimals:
        // 18.52043 becomes 18.5204 and 73.856743 becomes 73.8567. Comparing lists also pins the
        // order of the parameters and rules out extra ones.
        const QList<QPair<QString, QString>> expected = {
            {"lat", "18.5204"}, {"lon", "73.8567"}, {"units", "metric"},
            {"exclude", "minutely,daily"}, {"appid", kTestKey}};
        QCOMPARE(items, expected);
    }

    // With both coordinates non-zero, the given position is sent and the city name stays as it
    // was. With both zero, the chosen city supplies position and name, or Nasik if none was
    // chosen. With exactly one zero, Nasik is used even when another city is chosen.
    void positionChoice_data()
    {
        QTest::addColumn<double>("lat");
        QTest::addColumn<double>("lon");
        QTest::addColumn<QString>("chooseCity"); // empty: no choice made in this row
        QTest::addColumn<QString>("expectedLat");
        QTest::addColumn<QString>("expectedLon");
        QTest::addColumn<QString>("expectedCity");
        // Rows run in order and share the singletons: the city choice persists from its row on.
        QTest::newRow("no position, no city") << 0.0 << 0.0 << "" << "19.98" << "73.8" << "Nasik";
        QTest::newRow("vehicle position keeps the city") << 18.52 << 73.85 << "" << "18.52" << "73.85" << "Nasik";
        QTest::newRow("only longitude zero") << 18.52 << 0.0 << "" << "19.98" << "73.8" << "Nasik";
        QTest::newRow("only latitude zero") << 0.0 << 73.8 << "" << "19.98" << "73.8" << "Nasik";
        QTest::newRow("no position, chosen city") << 0.0 << 0.0 << "Pune" << "18.52" << "73.86" << "Pune";
        // The name stays Pune although the position lies elsewhere. The longitude 151.2093 loses
        // its last digit to the six-digit limit.
        QTest::newRow("vehicle position, chosen city") << -33.868 << 151.2093 << "" << "-33.868" << "151.209" << "Pune";
        QTest::newRow("one zero ignores the chosen city") << 0.0 << 10.0 << "" << "19.98" << "73.8" << "Nasik";
        // By now the current city is Nasik again through the previous row, so the name can only
        // come from the new choice.
        QTest::newRow("no position, city with negative longitude") << 0.0 << 0.0 << "Nashville" << "36.16" << "-86.78" << "Nashville";
    }

    void positionChoice()
    {
        QFETCH(double, lat);
        QFETCH(double, lon);
        QFETCH(QString, chooseCity);
        QFETCH(QString, expectedLat);
        QFETCH(QString, expectedLon);
        QFETCH(QString, expectedCity);
        WeatherForcast *weather = WeatherForcast::getInstance();
        if (!chooseCity.isEmpty()) {
            WeatherDB *cities = WeatherDB::getInstance();
            // Searching for the full name puts that city at index 0 of the displayed list, which
            // is where setData() counts.
            cities->loadSearchedCities(chooseCity);
            cities->setData(0);
            QCOMPARE(cities->getCityName(), chooseCity);
        }
        m_server.setResponse(200, answer(25.0, 40, 3.5, "Clear", 0.2));
        QVERIFY(fetch(lat, lon));
        QCOMPARE(lastQuery().queryItemValue("lat"), expectedLat);
        QCOMPARE(lastQuery().queryItemValue("lon"), expectedLon);
        QCOMPARE(weather->getCurrentCity(), expectedCity);
    }

    void answerIsRead()
    {
        WeatherForcast *weather = WeatherForcast::getInstance();
        QSignalSpy arrived(weather, &WeatherForcast::sendWeatherData);
        // These values differ from those of the earlier answers, so a value left over from a
        // previous reply can't pass.
        m_server.setResponse(200, answer(27.25, 63, 4.75, "Clouds", 0.57, 21.5));
        QVERIFY(fetch(18.52, 73.85));
        QCOMPARE(arrived.count(), 1);
        QCOMPARE(weather->getTemp(), 27.25);
        QCOMPARE(weather->getHumidity(), 63);
        QCOMPARE(weather->getWindSpeed(), 4.75);
        QCOMPARE(weather->getMain(), QStringLiteral("Clouds"));
        // It comes from the first hour's pop. As a double, 0.57 * 100 lands just below 57, so
        // cutting off the fraction gives 56; the 0.5 further down gives exactly 50.
        QCOMPARE(weather->getCloudliness(), 56); // 0.57 * 100 truncated
        const QList<double> temps = {weather->gett1(), weather->gett2(), weather->gett3(), weather->gett4(),
                                     weather->gett5(), weather->gett6(), weather->gett7()};
        QCOMPARE(temps, QList<double>({21.5, 22.5, 23.5, 24.5, 25.5, 26.5, 27.5}));
        const QStringList groups = {weather->getm1(), weather->getm2(), weather->getm3(), weather->getm4(),
                                    weather->getm5(), weather->getm6(), weather->getm7()};
        QCOMPARE(groups, QStringList({"Clouds", "Clear", "Rain", "Thunderstorm", "Clouds", "Clear", "Rain"}));
        // Local time is UTC in the test environment.
        const QStringList hours = {weather->getd1(), weather->getd2(), weather->getd3(), weather->getd4(),
                                   weather->getd5(), weather->getd6(), weather->getd7()};
        // The first entry is at 22:00 UTC, so the third crosses midnight and must read 12am, not
        // 0am.
        QCOMPARE(hours, QStringList({"10pm", "11pm", "12am", "1am", "2am", "3am", "4am"}));

        m_server.setResponse(200, answer(27.25, 63, 4.75, "Rain", 0.5));
        QVERIFY(fetch(18.52, 73.85));
        QCOMPARE(weather->getCloudliness(), 50);
        QCOMPARE(weather->getMain(), QStringLiteral("Rain"));
    }

    // An answer with a current object counts as valid however little else it holds: the signal is
    // still sent, and gaps become zero or empty rather than keeping older values. The second hour
    // has no entry at all, so its time is taken as 0, the start of the epoch.
    void missingFieldsReadAsZeroOrEmpty()
    {
        WeatherForcast *weather = WeatherForcast::getInstance();
        QSignalSpy arrived(weather, &WeatherForcast::sendWeatherData);
        m_server.setResponse(200, R"({"current":{"temp":12.5},"hourly":[{"temp":1.5}]})");
        QVERIFY(fetch(18.52, 73.85));
        QCOMPARE(arrived.count(), 1);
        QCOMPARE(weather->getTemp(), 12.5);
        QCOMPARE(weather->getHumidity(), 0);
        QCOMPARE(weather->getWindSpeed(), 0.0);
        QCOMPARE(weather->getMain(), QString());
        QCOMPARE(weather->getCloudliness(), 0);
        QCOMPARE(weather->gett1(), 1.5);
        QCOMPARE(weather->gett2(), 0.0);
        QCOMPARE(weather->getm1(), QString());
        QCOMPARE(weather->getd2(), QStringLiteral("12am")); // 1970-01-01 00:00 UTC
    }

    // The 401 row carries a complete answer with values of its own, which would show up if the
    // body were read despite the status. The last three rows succeed as HTTP and fail only on
    // content: not JSON, not an object, or an object without current. With closedPort set, status
    // and body are not used.
    void failedRequestKeepsValuesAndEmitsNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("closedPort");
        QTest::newRow("refused connection") << 200 << QByteArray() << true;
        QTest::newRow("401 with a full answer") << 401 << answer(-5, 1, 1, "Snow", 0.9) << false;
        QTest::newRow("500 empty") << 500 << QByteArray() << false;
        QTest::newRow("200 not JSON") << 200 << QByteArray("<html>busy</html>") << false;
        QTest::newRow("200 JSON array") << 200 << QByteArray("[1,2,3]") << false;
        QTest::newRow("200 without current") << 200 << QByteArray(R"({"cod":429,"message":"limit"})") << false;
    }

    void failedRequestKeepsValuesAndEmitsNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, closedPort);
        WeatherForcast *weather = WeatherForcast::getInstance();
        // A good answer first gives known values to keep; without it, unchanged values would prove
        // little.
        m_server.setResponse(200, answer(30.5, 70, 6.25, "Thunderstorm", 0.8, 18.0));
        QVERIFY(fetch(18.52, 73.85));
        QCOMPARE(weather->getTemp(), 30.5);

        // Created after the good answer, so that answer's signal is not counted.
        QSignalSpy arrived(weather, &WeatherForcast::sendWeatherData);
        // The address is changed only in the settings, so this row depends on the singleton
        // reading it anew for each request.
        if (closedPort) {
            QUrl dead(QStringLiteral("http://127.0.0.1"));
            dead.setPort(LocalHttpServer::closedPort());
            QSettings s = store();
            s.setValue(QStringLiteral("WeatherForcast/baseUrl"), dead.toString());
            s.sync();
        } else {
            m_server.setResponse(status, body);
        }
        QVERIFY(fetch(18.52, 73.85));
        // The working address goes back before the comparisons, because a failing QCOMPARE leaves
        // the function at once and later tests would then talk to the dead port.
        if (closedPort) {
            QSettings s = store();
            s.setValue(QStringLiteral("WeatherForcast/baseUrl"), m_server.url(QString()).toString());
            s.sync();
        }
        QCOMPARE(arrived.count(), 0);
        QCOMPARE(weather->getTemp(), 30.5);
        QCOMPARE(weather->getHumidity(), 70);
        QCOMPARE(weather->getWindSpeed(), 6.25);
        QCOMPARE(weather->getMain(), QStringLiteral("Thunderstorm"));
        QCOMPARE(weather->getCloudliness(), 80);
        QCOMPARE(weather->gett1(), 18.0);
        QCOMPARE(weather->getd1(), QStringLiteral("10pm"));
    }

    // The current temperature is converted when it is read, so a new unit shows at once: 100 * 9 /
    // 5 + 32 = 212. Hourly values are converted when an answer arrives and stored that way, so 0
    // and 1 stay until the next fetch makes them 32 and 33.8. Back in Celsius, the stored 32
    // likewise remains.
    void fahrenheitForCurrentAtOnceForHourlyFromTheNextAnswer()
    {
        WeatherForcast *weather = WeatherForcast::getInstance();
        m_server.setResponse(200, answer(100.0, 10, 1, "Clear", 0.0, 0.0));
        QVERIFY(fetch(18.52, 73.85));
        QCOMPARE(weather->getTemp(), 100.0);
        QCOMPARE(weather->gett1(), 0.0);

        chooseTemperature(QStringLiteral("Fahrenheit"));
        QCOMPARE(weather->getTemp(), 212.0);
        QCOMPARE(weather->gett1(), 0.0);
        QCOMPARE(weather->gett2(), 1.0);

        QVERIFY(fetch(18.52, 73.85));
        QCOMPARE(weather->getTemp(), 212.0);
        QCOMPARE(weather->gett1(), 32.0);
        QCOMPARE(weather->gett2(), 33.8);

        // Also restores the unit that the other tests expect.
        chooseTemperature(QStringLiteral("Celsius"));
        QCOMPARE(weather->getTemp(), 100.0);
        QCOMPARE(weather->gett1(), 32.0);
    }

    void repliesAreReleasedAndOneManagerServesAll()
    {
        WeatherForcast *weather = WeatherForcast::getInstance();
        QNetworkAccessManager *manager = weather->networkAccessManager();
        // Taken while each reply is still alive, during the signal.
        QList<QPointer<QNetworkReply>> replies;
        // A QPointer turns null when its object is deleted, so it can follow a reply without
        // keeping it alive.
        const auto watch = connect(manager, &QNetworkAccessManager::finished, this,
                                   [&replies](QNetworkReply *r) { replies << QPointer<QNetworkReply>(r); });
        QSignalSpy arrived(weather, &WeatherForcast::sendWeatherData);
        m_server.setResponse(200, answer(25.0, 40, 3.5, "Clear", 0.2));
        // Three requests go out without waiting in between, so they are under way together. They
        // cover a given position, the chosen city and another given position.
        weather->getWeatherData(18.52, 73.85);
        weather->getWeatherData(0, 0);
        weather->getWeatherData(1, 2);
        QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 3, 5000);
        // The lambda holds a reference to the local list, so the connection must not outlive this
        // function.
        disconnect(watch);
        QCOMPARE(arrived.count(), 3);
        // Polled, since a reply may be deleted on a later turn of the event loop than its finished
        // signal.
        QTRY_VERIFY(std::all_of(replies.cbegin(), replies.cend(), [](const auto &r) { return r.isNull(); }));
        QCOMPARE(weather->networkAccessManager(), manager);
    }

    // Covers a failed and a successful request, as each may log different text. The capture starts
    // before both.
    void keyNeverReachesTheDebugOutput()
    {
        MessageCapture capture;
        m_server.setResponse(404, "nope");
        QVERIFY(fetch(18.52, 73.85));
        m_server.setResponse(200, answer(25.0, 40, 3.5, "Clear", 0.2));
        QVERIFY(fetch(0, 0));
        // The next two checks give the last one its meaning: the key really was in use, and
        // messages really were captured. Otherwise its absence from the output would prove
        // nothing.
        QCOMPARE(lastQuery().queryItemValue("appid"), kTestKey);
        QVERIFY(!capture.messages().isEmpty());
        QVERIFY2(capture.firstContaining(kTestKey).isNull(), qPrintable(capture.firstContaining(kTestKey)));
    }

    // With the setting removed, apiKey() falls back to the default, which must have the form of 32
    // lowercase hex digits and must also be the key sent in the request.
    void defaultKeyWhenNoneIsConfigured()
    {
        QSettings s = store();
        s.remove(QStringLiteral("WeatherForcast/apiKey"));
        s.sync();
        QCOMPARE(WeatherForcast::apiKey(), WeatherForcast::defaultApiKey());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(WeatherForcast::apiKey()).hasMatch());
        QVERIFY(fetch(18.52, 73.85));
        QCOMPARE(lastQuery().queryItemValue("appid"), WeatherForcast::defaultApiKey());
        // Settings outlive the test, so the test key is put back.
        s.setValue(QStringLiteral("WeatherForcast/apiKey"), kTestKey);
        s.sync();
    }
};

// The guiless main creates a QCoreApplication, which is enough for the network and the event loop,
// so no display is needed.
QTEST_GUILESS_MAIN(TestWeatherForcast)
#include "tst_weatherforcast.moc"
