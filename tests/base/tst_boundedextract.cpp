// Bounded extraction of zip and gzip files built in the test: what is whole comes out byte for
// byte, what is above a bound or does not come out whole is refused with its reason and leaves
// no cut file (an older file of the same name is kept).

#include "base/boundedextract.h"
#include "testfiles.h"
#include "ziparchive.h"

#include <QtTest>

Q_DECLARE_METATYPE(ZipEntrySpec)
Q_DECLARE_METATYPE(QList<ZipEntrySpec>)
Q_DECLARE_METATYPE(GunzipFailure)

namespace {

// Bytes that do not repeat, so a shifted or cut copy shows.
QByteArray pattern(int n)
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 131 + 7) & 0xff);
    return b;
}

ZipEntrySpec declaring(const QByteArray &name, const QByteArray &data, qint64 declared, bool deflated = false)
{
    ZipEntrySpec e{name, data, declared, deflated};
    return e;
}

} // namespace

class TestBoundedExtract : public QObject
{
    Q_OBJECT
private slots:
    void zipEntries_data();
    void zipEntries();
    void gzipFiles_data();
    void gzipFiles();
};

void TestBoundedExtract::zipEntries_data()
{
    QTest::addColumn<QList<ZipEntrySpec>>("entries");
    QTest::addColumn<int>("whole");     // how many entries come out before the walk stops
    QTest::addColumn<QString>("reason"); // in the error of the entry that stops it; empty when none

    QTest::newRow("stored and deflated, within the bounds")
        << QList<ZipEntrySpec>{{"a.bin", pattern(4000)}, {"b.bin", pattern(3000), -1, true}} << 2 << QString();
    QTest::newRow("exactly at the entry bound") << QList<ZipEntrySpec>{{"a.bin", QByteArray(4000, '\0'), -1, true}}
                                                << 1 << QString();
    QTest::newRow("declares one byte above the entry bound")
        << QList<ZipEntrySpec>{{"a.bin", pattern(10)}, bombEntry("bomb.bin", 4001)} << 1 << "above the";
    QTest::newRow("declares 3 GiB") << QList<ZipEntrySpec>{bombEntry("bomb.bin")} << 0 << "above the";
    QTest::newRow("the archive together above its bound")
        << QList<ZipEntrySpec>{{"a.bin", pattern(4000)}, {"b.bin", pattern(4000)}, {"c.bin", pattern(2001)}} << 2
        << "more than the";
    QTest::newRow("deflated, declares less than it holds")
        << QList<ZipEntrySpec>{declaring("lie.bin", QByteArray(200000, '\0'), 3000, true)} << 0
        << "does not come out whole";
    QTest::newRow("stored, declares less than it holds")
        << QList<ZipEntrySpec>{declaring("lie.bin", pattern(3500), 3000)} << 0 << "does not come out whole";
    QTest::newRow("stored, declares more than it holds")
        << QList<ZipEntrySpec>{declaring("short.bin", pattern(1000), 3000)} << 0 << "cut short";
}

// Each entry through both ways out (into memory and into a file), as far as the walk goes.
void TestBoundedExtract::zipEntries()
{
    QFETCH(QList<ZipEntrySpec>, entries);
    QFETCH(int, whole);
    QFETCH(QString, reason);
    const ExtractBounds bounds{4000, 10000};
    QVERIFY(writeFileBytes(QStringLiteral("a.zip"), makeZipArchive(entries)));

    for (bool toFile : {false, true}) {
        BoundedZipReader zip(QStringLiteral("a.zip"), bounds);
        QVERIFY(zip.open());
        QVERIFY(zip.first());
        int taken = 0;
        bool stopped = false;
        do {
            const ZipEntrySpec &e = entries.at(taken);
            QCOMPARE(zip.name(), QString::fromLatin1(e.name));
            QCOMPARE(zip.declaredSize(), e.declaredSize < 0 ? qint64(e.data.size()) : e.declaredSize);
            const QString path = QStringLiteral("out-") + QString::fromLatin1(e.name);
            QVERIFY(writeFileBytes(path, "older"));
            QByteArray data("stale");
            const bool ok = toFile ? zip.extractTo(path) : zip.read(&data);
            if (!ok) {
                stopped = true;
                QVERIFY2(!reason.isEmpty() && zip.errorString().contains(reason), qPrintable(zip.errorString()));
                QVERIFY(zip.errorString().contains(QString::fromLatin1(e.name)));
                QCOMPARE(readFileBytes(path), QByteArray("older"));
                QVERIFY(data.isEmpty() || toFile);
                break;
            }
            QCOMPARE(toFile ? readFileBytes(path) : data, e.data);
            ++taken;
        } while (zip.next());
        QCOMPARE(taken, whole);
        QCOMPARE(stopped, !reason.isEmpty());
    }
}

void TestBoundedExtract::gzipFiles_data()
{
    QTest::addColumn<QByteArray>("gz");
    QTest::addColumn<QByteArray>("data"); // what comes out when it succeeds
    QTest::addColumn<GunzipFailure>("failure");

    const QByteArray text = pattern(3000);
    const QByteArray good = makeGzip(text);
    QTest::newRow("whole") << good << text << GunzipFailure::None;
    QTest::newRow("exactly at the bound") << makeGzip(QByteArray(4000, '\0')) << QByteArray(4000, '\0')
                                          << GunzipFailure::None;
    QTest::newRow("declares 3 GiB") << makeGzip(text, qint64(3) << 30) << QByteArray() << GunzipFailure::TooLarge;
    // Its trailer says little; the data runs on and inflating stops at the bound.
    QTest::newRow("runs on past the bound") << makeGzip(QByteArray(500000, '\0'), 100) << QByteArray()
                                            << GunzipFailure::TooLarge;
    // Too short to carry a trailer; a longer cut one has its last bytes read as the size.
    QTest::newRow("cut short") << good.left(14) << QByteArray() << GunzipFailure::CutShort;
    QTest::newRow("cut in half") << good.left(good.size() / 2) << QByteArray() << GunzipFailure::TooLarge;
    QTest::newRow("not gzip") << QByteArray("<html>not here</html>") << QByteArray() << GunzipFailure::Inflate;
}

void TestBoundedExtract::gzipFiles()
{
    QFETCH(QByteArray, gz);
    QFETCH(QByteArray, data);
    QFETCH(GunzipFailure, failure);
    QVERIFY(writeFileBytes(QStringLiteral("in.gz"), gz));
    QVERIFY(writeFileBytes(QStringLiteral("out.json"), "older"));
    QString detail;
    QCOMPARE(gunzipBounded(QStringLiteral("in.gz"), QStringLiteral("out.json"), 4000, &detail), failure);
    QCOMPARE(readFileBytes(QStringLiteral("out.json")), failure == GunzipFailure::None ? data : QByteArray("older"));
    QCOMPARE(detail.isEmpty(), failure == GunzipFailure::None);
    QCOMPARE(gunzipBounded(QStringLiteral("missing.gz"), QStringLiteral("out2.json"), 4000), GunzipFailure::OpenInput);
    QVERIFY(!QFileInfo::exists(QStringLiteral("out2.json")));
}

QTEST_GUILESS_MAIN(TestBoundedExtract)
#include "tst_boundedextract.moc"
