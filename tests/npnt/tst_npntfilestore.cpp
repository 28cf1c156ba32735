// The NPNT file store, the plan's artefact list and the shared NPNT values, on files the test makes.

#include "cloudfake.h"
#include "npnt/npnt_data_helper.h"
#include "npnt/npntfilestore.h"
#include "npnt/planstructure.h"
#include "testfiles.h"
#include "ziparchive.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <cstdlib>
#include <memory>

// Checks Base64 coding, zip extraction, whole-file reads, folder paths, the plan's artefact list
// and the shared values against files written by the tests themselves. A slot ending in _data
// fills the rows for the slot of the same name, and Qt Test runs the slots in the order they are
// declared. The tests use relative paths and so depend on the current folder; the two flat
// extraction tests enter a folder of their own and step back out. The store, the plan structure
// and the data helper are singletons, so what one slot sets is still there in the next.
// Registering ZipEntrySpec as a metatype lets a zip entry travel through a test column.
Q_DECLARE_METATYPE(ZipEntrySpec)

namespace {

// Buffers from the Base64 and file-reading functions are released with free(); the default deleter
// of unique_ptr would call delete on them, which must not be mixed with C allocation.
struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};
template <typename T>
using CBuffer = std::unique_ptr<T, FreeDeleter>;

// Every file below `dir`, relative to it.
QStringList filesBelow(const QString &dir)
{
    // Only files and links reach the result. An empty folder leaves no trace in it, which is why
    // an empty output folder compares equal to an empty list.
    QStringList out;
    QDir root(dir);
    // QDir::System also lists links whose target is gone, so a stray broken link would show up in
    // a comparison.
    const QFileInfoList entries = root.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::System);
    for (const QFileInfo &fi : entries) {
        // A link to a folder is listed as a single name and not entered. Otherwise the files
        // behind box/target/link would be counted twice, and a link pointing upwards could recurse
        // without end.
        if (fi.isDir() && !fi.isSymLink()) {
            for (const QString &f : filesBelow(fi.filePath()))
                out << fi.fileName() + QLatin1Char('/') + f;
        } else {
            out << fi.fileName();
        }
    }
    // Sorting makes two listings comparable whatever order the file system gives.
    out.sort();
    return out;
}

QByteArray binaryWithZeros()
{
    QByteArray b;
    // 7 is odd, so i * 7 runs through all 256 byte values before it repeats. 5000 bytes therefore
    // hold every value many times, zeros included, the first at index 0.
    for (int i = 0; i < 5000; ++i)
        b.append(char((i * 7) & 0xff));
    // Index 10 would hold 70; a zero near the start makes code that treats the data as a C string
    // stop early and fail the comparison.
    b[10] = '\0';
    return b;
}

// Roomy bounds for the extractors whose callers give their own.
const ExtractBounds kBounds{1024 * 1024, 8 * 1024 * 1024};

tm brokenDown(int year, int month, int day, int h, int m, int s)
{
    // Zeroing first leaves the fields not set here, such as the weekday and the daylight flag, at
    // a defined value.
    tm t{};
    // struct tm counts years from 1900 and months from 0, so 2024 and March are stored as 124 and
    // 2.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = h;
    t.tm_min = m;
    t.tm_sec = s;
    return t;
}

} // namespace

class TestNpntFileStore : public QObject
{
    Q_OBJECT
private slots:
    void base64Encode_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("three bytes") << QByteArray("abc") << QByteArray("YWJj");
        // 0xff splits into the six-bit groups 111111 and 110000, which are '/' and 'w'; two pads
        // fill up the group of four.
        QTest::newRow("one byte") << QByteArray("\xff") << QByteArray("/w==");
        QTest::newRow("two bytes") << QByteArray("ab") << QByteArray("YWI=");
        // The explicit length 3 is needed because the constructor would otherwise stop at the
        // first zero byte and give an empty input.
        QTest::newRow("zero bytes inside") << QByteArray("\x00\x00\x01", 3) << QByteArray("AAAB");
        QTest::newRow("empty") << QByteArray() << QByteArray();
    }
    void base64Encode()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, expected);
        // A start value no row expects shows that the function writes the length, including 0 for
        // the empty input.
        uint16_t length = 999;
        CBuffer<char> text(::base64Encode(reinterpret_cast<const unsigned char *>(input.constData()), uint32_t(input.size()), &length));
        // Empty input still gives a buffer holding an empty string, so null is left to mean
        // failure.
        QVERIFY(text);
        // This constructor reads up to the terminating zero, so the comparison also proves that
        // the text is terminated.
        QCOMPARE(QByteArray(text.get()), expected);
        QCOMPARE(int(length), expected.size());
    }

    void base64EncodeSizeLimit()
    {
        // 48475 bytes need 16159 groups of three, the last one padded, and 16159 * 4 = 64636
        // characters, which still fits the 16-bit length.
        const QByteArray largest(48475, 'q');
        uint16_t length = 0;
        CBuffer<char> ok(::base64Encode(reinterpret_cast<const unsigned char *>(largest.constData()), 48475, &length));
        QVERIFY(ok);
        QCOMPARE(int(length), 64636);
        QCOMPARE(QByteArray::fromBase64(QByteArray(ok.get())), largest);
        // 48476 bytes would need the same 16159 groups, so the refusal depends on the input size
        // and not on the length of the text. The length argument is left out here, as the function
        // allows.
        const QByteArray tooLarge(48476, 'q');
        QVERIFY(!CBuffer<char>(::base64Encode(reinterpret_cast<const unsigned char *>(tooLarge.constData()), 48476)));
    }

    void base64Decode_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("blank inside") << QByteArray("YW Jj") << true << QByteArray("abc");
        QTest::newRow("two pads") << QByteArray("YQ==") << true << QByteArray("a");
        QTest::newRow("one pad") << QByteArray("YWI=") << true << QByteArray("ab");
        QTest::newRow("line breaks") << QByteArray("YWJj\r\nYWJj\n") << true << QByteArray("abcabc");
        // Three characters do not make a whole group of four, and the decoder refuses them instead
        // of returning a partial result.
        QTest::newRow("count 3") << QByteArray("YWJ") << false << QByteArray();
        // One character carries only six bits, less than a byte, so a group with three pads is
        // refused.
        QTest::newRow("three pads") << QByteArray("Y===") << false << QByteArray();
        // Characters outside the alphabet are skipped; when nothing remains the result is null,
        // just as for empty text. The encoder differs here, since it accepts empty input.
        QTest::newRow("nothing valid") << QByteArray("\n\n !") << false << QByteArray();
        QTest::newRow("empty") << QByteArray() << false << QByteArray();
        // The first padded group ends the decoding: "YQ==" gives "a" and the "YWJj" after it is
        // ignored without an error.
        QTest::newRow("stops at padding") << QByteArray("YQ==YWJj") << true << QByteArray("a");
    }
    void base64Decode()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, ok);
        QFETCH(QByteArray, expected);
        uint16_t length = 999;
        CBuffer<unsigned char> bytes(::base64Decode(text.constData(), uint16_t(text.size()), &length));
        QCOMPARE(bool(bytes), ok);
        // After a failure only the null result is checked; the row promises nothing about the
        // length.
        if (ok)
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(bytes.get()), length), expected);
    }

    void base64RoundTripOfBinary()
    {
        const QByteArray data = binaryWithZeros();
        uint16_t textLength = 0;
        CBuffer<char> text(::base64Encode(reinterpret_cast<const unsigned char *>(data.constData()), uint32_t(data.size()), &textLength));
        QVERIFY(text);
        // Qt's own encoder serves as an independent reference, so an error made alike in both
        // directions of the round trip would still be seen.
        QCOMPARE(QByteArray(text.get()), data.toBase64());
        uint16_t back = 0;
        CBuffer<unsigned char> bytes(::base64Decode(text.get(), textLength, &back));
        QVERIFY(bytes);
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(bytes.get()), back), data);
    }

    void folderAndPathGetters()
    {
        // This slot relies on the NPNT folder being created under the current folder when the
        // singleton is first fetched.
        NpntFileStore *store = NpntFileStore::getInstance();
        QVERIFY(QFileInfo(QStringLiteral("NPNT")).isDir()); // made by the first use
        // With the folder gone, the check after the two key getters shows that asking for a path
        // does not create it again.
        QVERIFY(QDir(QStringLiteral("NPNT")).removeRecursively());
        QCOMPARE(store->getDronePublicKeyPath(), QStringLiteral("NPNT/dronePubliceKey.pem"));
        QCOMPARE(store->getDgcaPublicKeyPath(), QStringLiteral("NPNT/dgcaPubliceKey.pem"));
        QVERIFY(!QFileInfo::exists(QStringLiteral("NPNT")));

        // The plan folder moves the artefact path below it, and plans/p1/NPNT exists once that
        // path has been asked for. The key paths ignore the plan folder and stay under the top
        // NPNT folder, as the check after these shows.
        store->setNpntFolder(QStringLiteral("plans/p1"));
        store->setPermissionArtifactFileName(QStringLiteral("permission_artifact_3.xml"));
        QCOMPARE(store->getPermissionArtifactPath(), QStringLiteral("plans/p1/NPNT/permission_artifact_3.xml"));
        QVERIFY(QFileInfo(QStringLiteral("plans/p1/NPNT")).isDir());
        QCOMPARE(store->getDgcaPublicKeyPath(), QStringLiteral("NPNT/dgcaPubliceKey.pem"));
        // A trailing slash is kept as given, so the joined path has a double slash, which file
        // systems read as one.
        store->setNpntFolder(QStringLiteral("plans/p2/"));
        QCOMPARE(store->getRawLogPath(), QStringLiteral("plans/p2//NPNT/") + store->getRawLogFileName());
        store->setRawLogFileName(QStringLiteral("T42"));
        // The given text becomes a prefix: two, two and four digits, then three pairs of two, are
        // added with underscores before ".json". Callers must read the name back instead of
        // assuming it equals what they set.
        QVERIFY(QRegularExpression(QStringLiteral("^T42_\\d\\d_\\d\\d_\\d{4}_\\d\\d_\\d\\d_\\d\\d\\.json$"))
                    .match(store->getRawLogFileName()).hasMatch());
        // The store outlives this slot, so it is pointed back at the current folder for the slots
        // that follow.
        store->setNpntFolder(QStringLiteral("."));
    }

    void readFileToBufferWholeFile()
    {
        QVERIFY(writeFileBytes(QStringLiteral("empty.txt"), QByteArray()));
        // 7 is a marker: an empty file must overwrite it with 0 and still return a buffer, holding
        // just the terminator.
        uint32_t length = 7;
        CBuffer<char> empty(readFileToBuffer("empty.txt", &length));
        QVERIFY(empty);
        QCOMPARE(length, 0u);
        QCOMPARE(empty.get()[0], '\0');

        const QByteArray data = binaryWithZeros();
        QVERIFY(writeFileBytes(QStringLiteral("bin.dat"), data));
        CBuffer<char> bin(readFileToBuffer("bin.dat", &length));
        // The length is passed explicitly because the data starts with a zero byte and would look
        // empty as a C string.
        QCOMPARE(QByteArray(bin.get(), int(length)), data);
        // The terminator lies one past the reported length, so the buffer is one byte larger than
        // the file and text callers can use it directly.
        QCOMPARE(bin.get()[length], '\0');

        length = 5;
        // The expected debug message must be announced before the call; if it does not arrive, Qt
        // Test fails the slot.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Unable to open file")));
        QVERIFY(!CBuffer<char>(readFileToBuffer("missing.txt", &length)));
        // On failure the length is left untouched, so a caller has to test the pointer and not the
        // length.
        QCOMPARE(length, 5u);
    }

    void extractionWritesEntriesWhole()
    {
        const QByteArray binary = binaryWithZeros();
        QVERIFY(writeFileBytes(QStringLiteral("good.zip"),
                          CloudFake::makeZip({{"permission_artifact_1.xml", "<UAPermission/>"}, {"terr1.DAT", binary}})));
        QDir().mkpath(QStringLiteral("out1"));
        // Folder arguments are passed with their trailing slash throughout, and the folder is
        // created by the caller beforehand.
        QVERIFY(NpntFileStore::extractZipToFolder(QStringLiteral("out1/"), QStringLiteral("good.zip")));
        QCOMPARE(readFileBytes(QStringLiteral("out1/terr1.DAT")), binary);
        QCOMPARE(readFileBytes(QStringLiteral("out1/permission_artifact_1.xml")), QByteArray("<UAPermission/>"));

        QDir().mkpath(QStringLiteral("out2"));
        // The same archive goes through the second extractor, whose bounds the caller must supply,
        // to show that both write binary entries byte for byte.
        QVERIFY(NpntFileStore::extractZipWithQuaZipFile(QStringLiteral("out2/"), QStringLiteral("good.zip"), kBounds));
        QCOMPARE(readFileBytes(QStringLiteral("out2/terr1.DAT")), binary);

        QVERIFY(writeFileBytes(QStringLiteral("empty.zip"), CloudFake::makeZip({})));
        QDir().mkpath(QStringLiteral("out3"));
        // The two extractors disagree on an archive without entries: this one reports failure, the
        // next one success. Neither writes anything.
        QVERIFY(!NpntFileStore::extractZipToFolder(QStringLiteral("out3/"), QStringLiteral("empty.zip")));
        QVERIFY(NpntFileStore::extractZipWithQuaZipFile(QStringLiteral("out3/"), QStringLiteral("empty.zip"), kBounds));
        QCOMPARE(filesBelow(QStringLiteral("out3")), QStringList());
        QVERIFY(!NpntFileStore::extractZipWithQuaZipFile(QStringLiteral("out3/"), QStringLiteral("missing.zip"), kBounds));
        QVERIFY(!NpntFileStore::extractZipToFolder(QStringLiteral("out3/"), QStringLiteral("missing.zip")));
    }

    void folderExtractionStopsAtTheBound_data()
    {
        QTest::addColumn<ZipEntrySpec>("entry");
        QTest::addColumn<QString>("reason");
        QTest::newRow("declares 3 GiB") << bombEntry("permission_artifact_2.xml") << "above the";
        // One byte over the entry bound is enough to be refused, which pins the limit closer than
        // the 3 GiB row does.
        QTest::newRow("declares just above the bound")
            << bombEntry("permission_artifact_2.xml", NpntFileStore::kArtefactArchiveBounds.entryBytes + 1) << "above the";
        // The entry holds 4000 bytes but declares 1000, so the declared size passes the bound and
        // the mismatch only shows while the data is read.
        ZipEntrySpec cut{"permission_artifact_2.xml", QByteArray(4000, 'x')};
        cut.declaredSize = 1000;
        QTest::newRow("declares less than it holds") << cut << "does not come out whole";
        // The reverse case: 1000 bytes are there where 4000 are declared, so the data ends early
        // and the reason names that instead.
        ZipEntrySpec shortData{"permission_artifact_2.xml", QByteArray(1000, 'x')};
        shortData.declaredSize = 4000;
        QTest::newRow("declares more than it holds") << shortData << "cut short";
    }
    // The NPNT folder extractor: the first artefact is written, the second stops the extraction
    // with its reason, and nothing of it (nor of an older file of its name) is cut.
    void folderExtractionStopsAtTheBound()
    {
        QFETCH(ZipEntrySpec, entry);
        QFETCH(QString, reason);
        // The rows share this folder. Without the removal, the first artefact from the previous
        // row could make the check for it pass even if nothing was written now.
        QDir(QStringLiteral("bound")).removeRecursively();
        QVERIFY(QDir().mkpath(QStringLiteral("bound")));
        // An older file under the name of the entry that fails shows whether the extractor touches
        // the destination before the new content is complete.
        QVERIFY(writeFileBytes(QStringLiteral("bound/permission_artifact_2.xml"), "older"));
        // The good entry comes first, so it is already written when the second one stops the
        // extraction; earlier results are kept and not rolled back.
        QVERIFY(writeFileBytes(QStringLiteral("bomb.zip"), makeZipArchive({{"permission_artifact_1.xml", "<UAPermission/>"}, entry})));
        QString error;
        QVERIFY(!NpntFileStore::extractZipToFolder(QStringLiteral("bound/"), QStringLiteral("bomb.zip"),
                                                   NpntFileStore::kArtefactArchiveBounds, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QVERIFY2(error.contains(QLatin1String("permission_artifact_2.xml")), qPrintable(error));
        QCOMPARE(readFileBytes(QStringLiteral("bound/permission_artifact_1.xml")), QByteArray("<UAPermission/>"));
        QCOMPARE(readFileBytes(QStringLiteral("bound/permission_artifact_2.xml")), QByteArray("older"));
        // The exact listing also rules out a temporary or partial file left behind by the stopped
        // entry.
        QCOMPARE(filesBelow(QStringLiteral("bound")),
                 (QStringList{"permission_artifact_1.xml", "permission_artifact_2.xml"}));
    }

    void hostileEntryNamesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("entry");
        // Seen from box/target this name would land in box, which the listing before and after
        // covers.
        QTest::newRow("parent") << QByteArray("../escaped.txt");
        QTest::newRow("deep parent") << QByteArray("a/../../escaped.txt");
        // An absolute name built from the current folder points into box as well, so a file
        // written there would appear in the listing.
        QTest::newRow("absolute") << (QDir::currentPath().toUtf8() + "/box/elsewhere/escaped.txt");
        QTest::newRow("drive letter") << QByteArray("C:escaped.txt");
        QTest::newRow("backslash") << QByteArray("..\\escaped.txt");
        // An entry with an empty name has no file to go to and has to make the extraction fail
        // too.
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("dot piece") << QByteArray("./../escaped.txt");
        // The name itself has no ".." in it; it leaves the target folder only because "link" in
        // that folder points elsewhere.
        QTest::newRow("through a link") << QByteArray("link/escaped.txt");
    }
    void hostileEntryNamesAreRefused()
    {
        QFETCH(QByteArray, entry);
        QDir().mkpath(QStringLiteral("box/target"));
        QDir().mkpath(QStringLiteral("box/elsewhere"));
        // The link target is absolute because a relative one would be resolved from the folder
        // holding the link.
        QFile::link(QDir(QStringLiteral("box/elsewhere")).absolutePath(), QStringLiteral("box/target/link"));
        QVERIFY(writeFileBytes(QStringLiteral("box/hostile.zip"), CloudFake::makeZip({{entry, "x"}, {"fine.txt", "ok"}})));
        // Taken after the archive and the link exist, so that only what the extractors add can
        // differ.
        const QStringList before = filesBelow(QStringLiteral("box"));

        QVERIFY(!NpntFileStore::extractZipToFolder(QStringLiteral("box/target/"), QStringLiteral("box/hostile.zip")));
        QVERIFY(!NpntFileStore::extractZipWithQuaZipFile(QStringLiteral("box/target/"), QStringLiteral("box/hostile.zip"), kBounds));
        QStringList after = filesBelow(QStringLiteral("box"));
        // Whether the good entry beside the refused one is still written is left open: it is
        // dropped from the listing if it is there.
        after.removeAll(QStringLiteral("target/fine.txt"));
        QCOMPARE(after, before);
        QVERIFY(!QFileInfo::exists(QStringLiteral("escaped.txt")));
        // Each row needs a fresh box, since a link cannot be created over an existing one. The
        // removal deletes the link itself and does not follow it.
        QVERIFY(QDir(QStringLiteral("box")).removeRecursively());
    }

    void flatExtractionTakesPlainNames()
    {
        QDir().mkpath(QStringLiteral("flat"));
        // Flat extraction takes no target folder and writes into the current one, so the test has
        // to move there first.
        QVERIFY(QDir::setCurrent(QStringLiteral("flat")));
        const QByteArray binary = binaryWithZeros();
        // The folder entry "build/" and the name ".." have no usable last piece. They are passed
        // over, and the call still succeeds.
        QVERIFY(writeFileBytes(QStringLiteral("fw.zip"),
                          CloudFake::makeZip({{"build/bin/arducopter.apj", binary}, {"build/", ""}, {"../up.apj", "u"},
                                              {"..", "x"}})));
        // An empty suffix list means no filter.
        QVERIFY(NpntFileStore::extractZipFlat(QStringLiteral("fw.zip"), {}, kBounds));
        QCOMPARE(readFileBytes(QStringLiteral("arducopter.apj")), binary);
        QCOMPARE(readFileBytes(QStringLiteral("up.apj")), QByteArray("u")); // flat: only the last piece counts
        QStringList files = QDir().entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        files.sort();
        QCOMPARE(files, (QStringList{QStringLiteral("arducopter.apj"), QStringLiteral("fw.zip"), QStringLiteral("up.apj")}));
        QVERIFY(!QFileInfo::exists(QStringLiteral("../up.apj")));
        // Later slots use paths relative to the original folder, so the test must step back out.
        QVERIFY(QDir::setCurrent(QStringLiteral("..")));
    }

    void flatExtractionWithSuffixesTakesOnlyThem()
    {
        QDir().mkpath(QStringLiteral("flatfw"));
        QVERIFY(QDir::setCurrent(QStringLiteral("flatfw")));
        const QByteArray binary = binaryWithZeros();
        // This file has the name of an archive entry whose suffix is not wanted; it must keep its
        // content.
        QVERIFY(writeFileBytes(QStringLiteral("keep.json"), "mine"));
        // The entries cover the filter's edges: "a.apj/" is a folder, "x.apj.txt" has the suffix
        // in the middle, and "ARDU.APJ" differs in case. None of these is extracted, so the match
        // is case-sensitive and at the end of the name.
        QVERIFY(writeFileBytes(QStringLiteral("fw.zip"),
                          CloudFake::makeZip({{"build/bin/arducopter.apj", binary}, {"keep.json", "theirs"},
                                              {"notes/readme.txt", "r"}, {"px4/fmu.px4", "p"}, {"a.apj/", ""},
                                              {"../up.bin", "b"}, {"boot.ihx", "i"}, {"x.apj.txt", "t"},
                                              {"ARDU.APJ", "u"}})));
        QVERIFY(NpntFileStore::extractZipFlat(QStringLiteral("fw.zip"),
                                              {QStringLiteral(".apj"), QStringLiteral(".px4"), QStringLiteral(".ihx"),
                                               QStringLiteral(".bin")},
                                              kBounds));
        QCOMPARE(readFileBytes(QStringLiteral("arducopter.apj")), binary);
        QCOMPARE(readFileBytes(QStringLiteral("keep.json")), QByteArray("mine"));
        QStringList files = QDir().entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
        files.sort();
        QCOMPARE(files, (QStringList{"arducopter.apj", "boot.ihx", "fmu.px4", "fw.zip", "keep.json", "up.bin"}));
        QVERIFY(QDir::setCurrent(QStringLiteral("..")));
    }

    void planArtefactList_data()
    {
        QTest::addColumn<QByteArray>("before"); // "missing" for no file
        QTest::addColumn<int>("elements");
        QTest::addColumn<bool>("keptAside"); // the earlier content is kept as ".bad"
        const QByteArray one = R"([{"PermissionArtifactsData":{"PAId":"T1","PA Time":"000000","PA Date":"20240101"}}])";
        QTest::newRow("missing file") << QByteArray("missing") << 1 << false;
        // An empty file counts as an empty list: there is nothing to save, so no ".bad" copy is
        // made.
        QTest::newRow("empty file") << QByteArray() << 1 << false;
        QTest::newRow("array") << one << 2 << false;
        // Valid JSON that is not an array is handled like damage: it is kept aside and a new list
        // with one element is started.
        QTest::newRow("object") << QByteArray(R"({"a":1})") << 1 << true;
        // Dropping the last three characters removes both closing braces and the bracket, so the
        // text no longer parses.
        QTest::newRow("cut short") << one.left(one.size() - 3) << 1 << true;
        QTest::newRow("not json") << QByteArray("PAId=T1") << 1 << true;
    }
    void planArtefactList()
    {
        QFETCH(QByteArray, before);
        QFETCH(int, elements);
        QFETCH(bool, keptAside);
        const QString plan = QStringLiteral("ws/P/plan1");
        // Clearing the plan folder also removes a ".bad" file from the row before, which would
        // upset the check for it.
        QDir(plan).removeRecursively();
        QDir().mkpath(plan);
        if (before != "missing")
            QVERIFY(writeFileBytes(Planstructure::getPAListFilePath(plan), before));
        QVERIFY(Planstructure::getInstance()->addPAToPlan(plan, QStringLiteral("T42"), brokenDown(2024, 3, 5, 9, 7, 3)));
        const QString bad = Planstructure::getPAListFilePath(plan) + QStringLiteral(".bad");
        QCOMPARE(QFileInfo::exists(bad), keptAside);
        if (keptAside)
            QCOMPARE(readFileBytes(bad), before);
        // The file name is spelled out here instead of taken from the getter, so a change of the
        // name on disk is noticed.
        const QJsonArray list = QJsonDocument::fromJson(readFileBytes(plan + QStringLiteral("/PermissionArtifactList.json"))).array();
        QCOMPARE(list.size(), elements);
        const QJsonObject added = list.last().toObject().value(QStringLiteral("PermissionArtifactsData")).toObject();
        QCOMPARE(added.value(QStringLiteral("PAId")).toString(), QStringLiteral("T42"));
        // Hour 9, minute 7 and second 3 become "090703": each part is padded to two digits, and no
        // separators are used.
        QCOMPARE(added.value(QStringLiteral("PA Time")).toString(), QStringLiteral("090703"));
        QCOMPARE(added.value(QStringLiteral("PA Date")).toString(), QStringLiteral("20240305"));
        // Exactly three keys are stored, so an added field shows up here as a change of the file
        // format.
        QCOMPARE(added.size(), 3);
        // The same id again is a second element.
        QVERIFY(Planstructure::getInstance()->addPAToPlan(plan, QStringLiteral("T42"), brokenDown(2024, 12, 31, 23, 59, 59)));
        QCOMPARE(QJsonDocument::fromJson(readFileBytes(plan + QStringLiteral("/PermissionArtifactList.json"))).array().size(), elements + 1);
    }

    // Where the damaged list cannot be kept aside, it is left as it is and nothing is added.
    void damagedPlanArtefactListLeftWhenCopyFails()
    {
        const QString plan = QStringLiteral("ws/P/plan2");
        QDir(plan).removeRecursively();
        const QString list = Planstructure::getPAListFilePath(plan);
        // A folder occupying the ".bad" name makes it impossible to put the copy there. Creating
        // it also creates the plan folder above it, which the next line needs.
        QVERIFY(QDir().mkpath(list + QStringLiteral(".bad")));
        QVERIFY(writeFileBytes(list, "{damaged"));
        QVERIFY(!Planstructure::getInstance()->addPAToPlan(plan, QStringLiteral("T7"), brokenDown(2024, 1, 1, 0, 0, 0)));
        QCOMPARE(readFileBytes(list), QByteArray("{damaged"));
    }

    void planArtefactListInAMissingFolder()
    {
        // Adding fails when the plan folder is missing, and the folder is not created on the way.
        QVERIFY(!Planstructure::getInstance()->addPAToPlan(QStringLiteral("no/such/plan"), QStringLiteral("T1"), brokenDown(2024, 1, 1, 0, 0, 0)));
        QVERIFY(!QFileInfo::exists(QStringLiteral("no")));
    }

    void sharedValues()
    {
        NPNT_Data_helper *npnt = NPNT_Data_helper::getInstance();
        // "NA" is the value before anything sets the id. It holds because no earlier slot in this
        // program touches it.
        QCOMPARE(npnt->getDroneIdProperty(), QStringLiteral("NA"));
        QSignalSpy changed(npnt, &NPNT_Data_helper::droneIdPropertyChanged);
        npnt->setDroneIdProperty(QStringLiteral("D1"));
        npnt->setDroneIdProperty(QStringLiteral("D1"));
        // Setting the same id twice signals twice: the setter does not compare with the old value,
        // so listeners must cope with repeats.
        QCOMPARE(changed.count(), 2);
        // The text puts longitude before latitude, the reverse of the QGeoCoordinate constructor,
        // with 15 decimals: (28.5, 77.25) is written with 77.25 first.
        QCOMPARE(NPNT_Data_helper::getCoordinateListText({QGeoCoordinate(28.5, 77.25)}),
                 QStringLiteral("[[77.250000000000000,28.500000000000000]]"));
        QCOMPARE(NPNT_Data_helper::getCoordinateListText({}), QStringLiteral("[]"));
        QCOMPARE(NPNT_Data_helper::getCoordinateListText({QGeoCoordinate(1, 2), QGeoCoordinate(-3.5, -4)}),
                 QStringLiteral("[[2.000000000000000,1.000000000000000],[-4.000000000000000,-3.500000000000000]]"));
        npnt->setMissionWayPointsList({QGeoCoordinate(1, 2), QGeoCoordinate(3, 4)});
        QCOMPARE(npnt->getMissionWayPointsCount(), 2);
        // Nothing in this program sets an address, so the getter must supply a non-empty value of
        // its own.
        QVERIFY(!npnt->getUserEmail().isEmpty());
    }
};

// The macro writes a main() with a QCoreApplication, so the program runs without a display. The
// moc file has to be included because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestNpntFileStore)
#include "tst_npntfilestore.moc"
