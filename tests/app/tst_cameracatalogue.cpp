/*
 * Checks how SettingsHandler reads camera catalogues. One part reads the shipped catalogue through
 * readCameraConfigData() and pins its size, its keys and some entries, so a change to that data
 * needs a change here. The other part writes small faulty files to the working directory and
 * expects readCameraConfigFile() to return an empty array, with the log message that fits the
 * case.
 */
#include "app/settingshandler.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

class TestCameraCatalogue : public QObject
{
    Q_OBJECT

private slots:
    void shippedCatalogue();
    void entryValues_data();
    void entryValues();
    void missingOrBrokenCatalogue_data();
    void missingOrBrokenCatalogue();
};

void TestCameraCatalogue::shippedCatalogue()
{
    // The test fails if this message does not arrive, so its wording is pinned too.
    QTest::ignoreMessage(QtDebugMsg, "Cameraconfig File exists.");
    const QJsonArray cameras = SettingsHandler::getInstance()->readCameraConfigData();
    QCOMPARE(cameras.size(), 11);
    QCOMPARE(cameras.first().toObject().value("name").toString(), QStringLiteral("Sony A6000"));
    QCOMPARE(cameras.last().toObject().value("name").toString(), QStringLiteral("RedEdge M"));
    // QJsonObject::keys() comes back sorted, so this list must stay in alphabetical order.
    const QStringList keys = {"focal_length", "image_height", "image_width", "name",
                              "sensor_height", "sensor_width"};
    for (const QJsonValue &camera : cameras) {
        const QJsonObject object = camera.toObject();
        QCOMPARE(object.keys(), keys);
        // Numbers are stored as text too, for example "15.60".
        for (const QString &key : keys)
            QVERIFY2(object.value(key).isString(), qPrintable(key));
    }
}

void TestCameraCatalogue::entryValues_data()
{
    // Zero-based position in the catalogue, so a camera inserted earlier shifts the rows after it.
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("values");

    // name, sensor height, sensor width, focal length, image height, image width
    QTest::newRow("Sony A6000") << 0 << QStringList{"Sony A6000", "15.60", "23.50", "16.0", "4000", "6000"};
    QTest::newRow("GO Pro Hero 4") << 2 << QStringList{"GO Pro Hero 4", "4.55", "6.17", "3", "3000", "4000"};
    QTest::newRow("Micasense Altum") << 7 << QStringList{"Micasense Altum", "5.35", "7.16", "8", "1544", "2064"};
    QTest::newRow("RedEdge P") << 9 << QStringList{"RedEdge P", "3.6", "4.8", "5.4", "1088", "1456"};
}

void TestCameraCatalogue::entryValues()
{
    QFETCH(int, index);
    QFETCH(QStringList, values);
    const QJsonObject camera = SettingsHandler::getInstance()->readCameraConfigData().at(index).toObject();
    const QStringList actual = {camera.value("name").toString(), camera.value("sensor_height").toString(),
                                camera.value("sensor_width").toString(), camera.value("focal_length").toString(),
                                camera.value("image_height").toString(), camera.value("image_width").toString()};
    QCOMPARE(actual, values);
}

void TestCameraCatalogue::missingOrBrokenCatalogue_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("message");

    // Empty content means that no file is written at all.
    QTest::newRow("missing") << QByteArray() << QByteArray("Cameraconfig File not exists.");
    QTest::newRow("not json") << QByteArray("{\"cameras\": [") << QByteArray("Error loading JSON:");
    // From here on the JSON is valid but has the wrong shape, which must give an empty result; no
    // message is expected.
    QTest::newRow("no cameras key") << QByteArray("{\"lenses\": []}") << QByteArray();
    QTest::newRow("cameras not an array") << QByteArray("{\"cameras\": {}}") << QByteArray();
    QTest::newRow("top level array") << QByteArray("[{\"cameras\": []}]") << QByteArray();
}

void TestCameraCatalogue::missingOrBrokenCatalogue()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, message);
    const QString path = QStringLiteral("cameras.json");
    // An earlier row may have left its file behind, and the "missing" row needs it gone.
    QFile::remove(path);
    if (!content.isEmpty()) {
        // The inner scope closes the file, which flushes the content before it is read back.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // The middle of the message varies with the parse error, so only the frame around it is
    // matched, with a number after the @.
    if (message.startsWith("Error"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error loading JSON: .* @ \\d+$"));
    else if (!message.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, message.constData());
    QVERIFY(SettingsHandler::getInstance()->readCameraConfigFile(path).isEmpty());
}

QTEST_GUILESS_MAIN(TestCameraCatalogue)
#include "tst_cameracatalogue.moc"
