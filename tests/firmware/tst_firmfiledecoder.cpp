// Firmware image files: the suffix rule, JSON images (keys, board id, extraction, padding and the
// files written) and Intel HEX blocks.

#include "firmware/firmfiledecoder.h"
#include "firmware/jsonkeychecks.h"
#include "testfiles.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The factor 7 is odd, so the sequence (3, 10, 17 and so on) repeats only after 256 bytes, and
// lost, repeated or moved bytes show up in a comparison.
QByteArray pattern(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 3) & 0xFF);
    return bytes;
}

// The base64 zlib stream a JSON image carries (qCompress without its 4-byte length prefix).
QString encoded(const QByteArray &bytes)
{
    return QString::fromLatin1(qCompress(bytes).mid(4).toBase64());
}

// Builds a JSON image that loads for the given board. image_size is the length before compression
// and before padding. The three keys up to image are required by the loader; mav_autopilot is
// optional and is there so that a row can give it a wrong type.
QJsonObject apjObject(int boardId, const QByteArray &image)
{
    QJsonObject o;
    o.insert(QStringLiteral("board_id"), boardId);
    o.insert(QStringLiteral("image_size"), image.size());
    o.insert(QStringLiteral("image"), encoded(image));
    o.insert(QStringLiteral("mav_autopilot"), 12);
    return o;
}

// The indented form puts a blank after each colon. The loader depends on it: the same object in
// compact form is refused by a row in jsonRefusals_data().
QByteArray indented(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

// Writes one record as hex text after a colon. The count takes one byte, so data may hold at most
// 255 bytes. For type 4 with the data 08 00 the bytes are 02 00 00 04 08 00; they add up to 0x0E,
// which gives the checksum 0xF2.
QByteArray ihxRecord(int type, int address, const QByteArray &data)
{
    QByteArray record;
    record.append(char(data.size()));
    record.append(char((address >> 8) & 0xFF));
    record.append(char(address & 0xFF));
    record.append(char(type));
    record.append(data);
    int sum = 0;
    for (char c : qAsConst(record))
        sum += quint8(c);
    // Chosen so that all bytes of the record, checksum included, add up to 0 modulo 256. The outer
    // mask turns 0x100 into 0 when the sum already ends in 00.
    record.append(char((0x100 - (sum & 0xFF)) & 0xFF));
    return ":" + record.toHex().toUpper() + "\n";
}

// The end-of-file record: no data, address 0 and type 1, so the checksum is 0x100 - 1 = 0xFF.
const QByteArray kEof = ":00000001FF\n";

// Outcome of one load: its return value and the status messages in the order they were emitted.
struct LoadResult
{
    bool ok;
    QStringList messages;
};

// Loads a file and gathers what the decoder reported. An errorMessage signal adds a marker that no
// expected list contains, so a load that emits one fails every test that compares the messages.
LoadResult loadFile(FirmFileDecoder &decoder, const QString &name, quint32 boardId)
{
    // Both spies must exist before load() runs two lines below, since a spy records just the
    // signals emitted after its creation.
    QSignalSpy status(&decoder, &FirmFileDecoder::statusMessage);
    QSignalSpy errors(&decoder, &FirmFileDecoder::errorMessage);
    LoadResult r{decoder.load(name, boardId), {}};
    for (const QList<QVariant> &args : qAsConst(status))
        r.messages.append(args.at(0).toString());
    if (errors.count() != 0)
        r.messages.append(QStringLiteral("<errorMessage emitted>"));
    return r;
}

} // namespace

class TestFirmFileDecoder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void suffixDecidesTheLoader_data();
    void suffixDecidesTheLoader();
    void rawBinaryImage();
    void jsonBoardIdRule_data();
    void jsonBoardIdRule();
    void jsonRefusals_data();
    void jsonRefusals();
    void jsonImagePaddedAndWrittenBesideTheFile();
    void jsonMetaDataWrittenToWorkingFolder();
    void brokenMetaDataDoesNotFailTheLoad_data();
    void brokenMetaDataDoesNotFailTheLoad();
    void ihxBlocks_data();
    void ihxBlocks();
    void ihxRefusals_data();
    void ihxRefusals();
    void hexBlockIndexIsBounded();
    void keyChecks_data();
    void keyChecks();

private:
    // Absolute, because the decoder's file name is compared with paths built from it.
    QString m_dir;
};

void TestFirmFileDecoder::init()
{
    m_dir = QDir::current().absoluteFilePath(QStringLiteral("fw"));
    QDir(m_dir).removeRecursively();
    QVERIFY(QDir().mkpath(m_dir));
    // The two metadata files land in the working folder, outside m_dir, so removing that folder
    // does not reach them.
    QFile::remove(QStringLiteral("ParameterFactMetaData.xml"));
    QFile::remove(QStringLiteral("PX4AirframeFactMetaData.xml"));
}

// The suffix is matched with its case: .bin loads while .BIN does not. A raw or HEX image loads
// without a message, a JSON image reports its extraction, and a refused name gives one message.
// The binary column is read for accepted files only.
void TestFirmFileDecoder::suffixDecidesTheLoader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("binary");
    QTest::addColumn<QString>("message");
    QTest::newRow(".bin") << "image.bin" << true << true << QString();
    QTest::newRow(".BIN refused") << "image.BIN" << false << true << "Unsupported file format";
    QTest::newRow(".Apj refused") << "image.Apj" << false << true << "Unsupported file format";
    QTest::newRow(".hex refused") << "image.hex" << false << true << "Unsupported file format";
    QTest::newRow("no suffix") << "image" << false << true << "Unsupported file format";
    QTest::newRow(".apj") << "image.apj" << true << true << "Image extraction completed";
    QTest::newRow(".px4") << "image.px4" << true << true << "Image extraction completed";
    QTest::newRow(".ihx") << "image.ihx" << true << false << QString();
}

void TestFirmFileDecoder::suffixDecidesTheLoader()
{
    QFETCH(QString, name);
    QFETCH(bool, ok);
    QFETCH(bool, binary);
    QFETCH(QString, message);
    const QString path = m_dir + "/" + name;
    const QByteArray image = pattern(100);
    QByteArray content = image;
    // Gives accepted names content that fits their loader. The .BIN file gets a valid JSON image,
    // so its refusal comes from the name alone.
    if (name.endsWith(".apj") || name.endsWith(".px4") || name.endsWith(".BIN"))
        content = indented(apjObject(9, image));
    if (name.endsWith(".ihx"))
        content = ihxRecord(0, 0, image) + kEof;
    QVERIFY(writeFileBytes(path, content));

    FirmFileDecoder decoder;
    const LoadResult r = loadFile(decoder, path, 9);
    QCOMPARE(r.ok, ok);
    // An empty message column stands for no message at all, not for one empty message.
    QCOMPARE(r.messages, message.isEmpty() ? QStringList() : QStringList{message});
    if (ok) {
        QCOMPARE(decoder.isBinaryImage(), binary);
        // All three formats carry the same 100 bytes and must report the same size.
        QCOMPARE(decoder.imageSize(), quint32(100));
    }
}

void TestFirmFileDecoder::rawBinaryImage()
{
    const QString path = m_dir + "/raw.bin";
    QVERIFY(writeFileBytes(path, pattern(130)));
    FirmFileDecoder decoder;
    LoadResult r = loadFile(decoder, path, 0);
    QVERIFY(r.ok);
    QCOMPARE(decoder.imageSize(), quint32(130));
    // A raw image is used where it lies: the name is the given path, no copy is made, and the size
    // stays 130 although that is not a multiple of 4.
    QCOMPARE(decoder.binaryFileName(), path);

    const QString missing = m_dir + "/missing.bin";
    // A fresh decoder, so that the empty file name checked below cannot be confused with the state
    // of the earlier load.
    FirmFileDecoder other;
    r = loadFile(other, missing, 0);
    QVERIFY(!r.ok);
    QCOMPARE(r.messages.size(), 1);
    // Compared as a prefix, because the rest is the system's own error text.
    QVERIFY2(r.messages.first().startsWith("Unabled to open firmware file " + missing + ", "),
             qPrintable(r.messages.first()));
    QCOMPARE(other.binaryFileName(), QString());
}

// The ids must be equal, with one exception: a file for board 9 is also accepted on hardware 33
// and 255. The exception works in that direction only, so files for 33 or 255 are refused on 9.
void TestFirmFileDecoder::jsonBoardIdRule_data()
{
    QTest::addColumn<int>("fileId");
    QTest::addColumn<quint32>("hardwareId");
    QTest::addColumn<bool>("ok");
    QTest::newRow("same id") << 50 << quint32(50) << true;
    QTest::newRow("9 on 33") << 9 << quint32(33) << true;
    QTest::newRow("9 on 255") << 9 << quint32(255) << true;
    QTest::newRow("9 on 9") << 9 << quint32(9) << true;
    QTest::newRow("50 on 9") << 50 << quint32(9) << false;
    QTest::newRow("33 on 9") << 33 << quint32(9) << false;
    QTest::newRow("255 on 9") << 255 << quint32(9) << false;
    QTest::newRow("9 on 34") << 9 << quint32(34) << false;
}

void TestFirmFileDecoder::jsonBoardIdRule()
{
    QFETCH(int, fileId);
    QFETCH(quint32, hardwareId);
    QFETCH(bool, ok);
    const QString path = m_dir + "/board.apj";
    // 64 bytes are a multiple of 4, so the written image has no padding and can be compared with
    // the pattern directly.
    QVERIFY(writeFileBytes(path, indented(apjObject(fileId, pattern(64)))));
    FirmFileDecoder decoder;
    const LoadResult r = loadFile(decoder, path, hardwareId);
    QCOMPARE(r.ok, ok);
    if (ok) {
        QCOMPARE(r.messages, QStringList{"Image extraction completed"});
        QCOMPARE(readFileBytes(decoder.binaryFileName()), pattern(64));
    } else {
        // The message names the id from the file first and the hardware id second.
        QCOMPARE(r.messages, QStringList{QStringLiteral("Downloaded firmware board id does not match hardware board "
                                                        "id: %1 != %2")
                                             .arg(fileId)
                                             .arg(hardwareId)});
        // The ids are compared before anything is extracted, so a refused file leaves no image
        // behind.
        QVERIFY(!QFile::exists(m_dir + "/PX4FlashUpgrade.bin"));
    }
}

// Most rows start from one good object with a 200-byte image and change a single thing, so the
// expected message can be traced to that change. The good object names board 9, the id the test
// loads for, which rules out a board mismatch.
void TestFirmFileDecoder::jsonRefusals_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("messages");
    const QByteArray image = pattern(200);
    const QJsonObject good = apjObject(9, image);
    // Works on a copy, so the rows do not affect each other.
    auto without = [&](std::initializer_list<const char *> keys) {
        QJsonObject o = good;
        for (const char *k : keys)
            o.remove(QString::fromLatin1(k));
        return indented(o);
    };
    // insert() replaces a key that exists and adds one that does not; parameter_xml, for example,
    // is new to the good object.
    auto with = [&](const char *key, const QJsonValue &value) {
        QJsonObject o = good;
        o.insert(QString::fromLatin1(key), value);
        return indented(o);
    };

    QTest::newRow("not JSON") << QByteArray("{ not json") << QStringList{"Supplied file is not a valid JSON document"};
    QTest::newRow("empty file") << QByteArray() << QStringList{"Supplied file is not a valid JSON document"};
    // Missing keys are gathered into one message instead of stopping at the first.
    QTest::newRow("no image, no size")
        << without({"image", "image_size"})
        << QStringList{"Firmware file missing required key: The following required keys are missing: image, "
                       "image_size"};
    QTest::newRow("all three missing")
        << QByteArray("{}")
        << QStringList{"Firmware file missing required key: The following required keys are missing: board_id, "
                       "image, image_size"};
    // The message gives the key, the type found and the type expected, in that order.
    QTest::newRow("board_id as string")
        << with("board_id", QStringLiteral("9"))
        << QStringList{"Firmware file has invalid key: Incorrect value type - key:type:expected "
                       "board_id:String:Double"};
    QTest::newRow("image as number")
        << with("image", 5)
        << QStringList{"Firmware file has invalid key: Incorrect value type - key:type:expected image:Double:String"};
    // An optional key may be absent, but when present it must have the right type.
    QTest::newRow("mav_autopilot as bool")
        << with("mav_autopilot", true)
        << QStringList{"Firmware file has invalid key: Incorrect value type - key:type:expected "
                       "mav_autopilot:Bool:Double"};
    QTest::newRow("parameter_xml as array")
        << with("parameter_xml", QJsonArray{1})
        << QStringList{"Firmware file has invalid key: Incorrect value type - key:type:expected "
                       "parameter_xml:Array:String"};
    // The size must be a whole number from 1 up to the bound of 16 MiB. These rows try zero, a
    // negative value, a fraction and one byte too many.
    QTest::newRow("image_size 0") << with("image_size", 0)
                                  << QStringList{"Firmware file has invalid decompressed size for image_size"};
    QTest::newRow("image_size negative") << with("image_size", -4)
                                         << QStringList{"Firmware file has invalid decompressed size for image_size"};
    QTest::newRow("image_size fractional")
        << with("image_size", 200.5) << QStringList{"Firmware file has invalid decompressed size for image_size"};
    QTest::newRow("image_size beyond any flash")
        << with("image_size", 16 * 1024 * 1024 + 1)
        << QStringList{"Firmware file has invalid decompressed size for image_size"};
    // A null passes the type check for numbers, as keyChecks_data() shows, so it has to be caught
    // here by the check of the size itself.
    QTest::newRow("image_size null") << with("image_size", QJsonValue::Null)
                                     << QStringList{"Firmware file has invalid decompressed size for image_size"};
    // The object is valid JSON and has all its keys, but the loader looks for the image in the
    // text of the file and expects a blank after the colon.
    QTest::newRow("no blank after the colon")
        << QJsonDocument(good).toJson(QJsonDocument::Compact)
        << QStringList{"Could not find compressed bytes for image in Firmware file"};
    // Put together by hand, because QJsonDocument cannot produce a text with an unclosed string.
    QByteArray unterminated = "{\"board_id\": 9, \"image_size\": 200, \"image\": \"";
    unterminated += encoded(image).toLatin1();
    QTest::newRow("image text never closed (not JSON)")
        << unterminated << QStringList{"Supplied file is not a valid JSON document"};
    QTest::newRow("image not zlib") << with("image", QStringLiteral("bm90IHpsaWI="))
                                    << QStringList{"Firmware Image has 0 length image"};
    // 20 base64 characters hold 15 bytes, the mere beginning of the stream. A stream that cannot
    // be inflated is reported as an image of length 0.
    QTest::newRow("image truncated") << with("image", encoded(image).left(20))
                                     << QStringList{"Firmware Image has 0 length image"};
    // A wrong size is refused in both directions. The stated size fills the first two places of
    // the message and the inflated size the last.
    QTest::newRow("size says more")
        << with("image_size", 201)
        << QStringList{"Extracted image size 201 does not match with stored size: Expected(201) Actual(200)"};
    QTest::newRow("size says less")
        << with("image_size", 150)
        << QStringList{"Extracted image size 150 does not match with stored size: Expected(150) Actual(200)"};
    // A small stream that inflates far beyond every flash stops at the bound instead of filling memory.
    QTest::newRow("expands beyond the bound")
        << with("image", encoded(QByteArray(20 * 1024 * 1024, 'x')))
        << QStringList{QStringLiteral("Extracted image size 200 does not match with stored size: Expected(200) "
                                      "Actual(%1)")
                           .arg(16 * 1024 * 1024 + 1)};
}

// Each row must fail with exactly the listed messages, leave the decoder without a file name and
// write no image file.
void TestFirmFileDecoder::jsonRefusals()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, messages);
    const QString path = m_dir + "/bad.px4";
    QVERIFY(writeFileBytes(path, content));
    FirmFileDecoder decoder;
    const LoadResult r = loadFile(decoder, path, 9);
    QVERIFY(!r.ok);
    QCOMPARE(r.messages, messages);
    QCOMPARE(decoder.binaryFileName(), QString());
    QVERIFY(!QFile::exists(m_dir + "/PX4FlashUpgrade.bin"));
}

void TestFirmFileDecoder::jsonImagePaddedAndWrittenBesideTheFile()
{
    const QByteArray image = pattern(1001);
    const QString path = m_dir + "/copter.apj";
    QVERIFY(writeFileBytes(path, indented(apjObject(9, image))));
    // A stale image of an earlier flash is replaced.
    QVERIFY(writeFileBytes(m_dir + "/PX4FlashUpgrade.bin", QByteArray(5000, 'z')));

    FirmFileDecoder decoder;
    const LoadResult r = loadFile(decoder, path, 9);
    QVERIFY(r.ok);
    QCOMPARE(r.messages, QStringList{"Image extraction completed"});
    // imageSize() stays at the size stated in the file; the padding appears in the written file
    // alone.
    QCOMPARE(decoder.imageSize(), quint32(1001));
    QVERIFY(decoder.isBinaryImage());
    QCOMPARE(decoder.binaryFileName(), m_dir + "/PX4FlashUpgrade.bin");
    const QByteArray written = readFileBytes(decoder.binaryFileName());
    // 1001 rounded up to a multiple of 4. The stale file had 5000 bytes, so the length also shows
    // that it was truncated and not just overwritten from the start.
    QCOMPARE(written.size(), 1004);
    QCOMPARE(written.left(1001), image);
    // The padding is 0xFF.
    QCOMPARE(written.mid(1001), QByteArray(3, char(0xFF)));
    // Without metadata fields nothing else is written.
    QVERIFY(!QFile::exists("ParameterFactMetaData.xml"));
    QVERIFY(!QFile::exists("PX4AirframeFactMetaData.xml"));

    // A length already a multiple of 4 is not padded.
    QVERIFY(writeFileBytes(path, indented(apjObject(9, pattern(1000)))));
    FirmFileDecoder again;
    QVERIFY(loadFile(again, path, 9).ok);
    // The second load writes to the same file name, which shrinks from 1004 to 1000 bytes.
    QCOMPARE(readFileBytes(again.binaryFileName()), pattern(1000));
}

// A file with both metadata pairs gives three files: the image in the folder of the firmware file
// and two XML files in the working folder.
void TestFirmFileDecoder::jsonMetaDataWrittenToWorkingFolder()
{
    const QByteArray params = "<parameters><parameter name=\"A\"/></parameters>";
    const QByteArray airframes = "<airframes><airframe id=\"4001\"/></airframes>";
    QJsonObject o = apjObject(50, pattern(64));
    // As with image_size, this is the length before compression.
    o.insert("parameter_xml_size", params.size());
    o.insert("parameter_xml", encoded(params));
    o.insert("airframe_xml_size", airframes.size());
    o.insert("airframe_xml", encoded(airframes));
    const QString path = m_dir + "/fmu.px4";
    QVERIFY(writeFileBytes(path, indented(o)));

    FirmFileDecoder decoder;
    const LoadResult r = loadFile(decoder, path, 50);
    QVERIFY(r.ok);
    // One message for each of the three extractions.
    QCOMPARE(r.messages, QStringList({"Image extraction completed", "Image extraction completed",
                                      "Image extraction completed"}));
    // The 46 bytes are written as they are: the padding to a multiple of 4 applies to the image,
    // not to the metadata.
    QCOMPARE(readFileBytes("ParameterFactMetaData.xml"), params);
    QCOMPARE(readFileBytes("PX4AirframeFactMetaData.xml"), airframes);
    QCOMPARE(readFileBytes(decoder.binaryFileName()), pattern(64));
}

// Each row adds a faulty metadata pair to a good image. The metadata message comes before the
// image's own, so metadata is handled first and its failure does not stop the image.
void TestFirmFileDecoder::brokenMetaDataDoesNotFailTheLoad_data()
{
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<QStringList>("messages");
    const QString done = QStringLiteral("Image extraction completed");
    QTest::newRow("parameter size null")
        << QJsonObject{{"parameter_xml_size", QJsonValue::Null}, {"parameter_xml", encoded("abc")}}
        << QStringList{"Firmware file has invalid decompressed size for parameter_xml_size", done};
    // The size key is what starts an extraction, so a size without its text is reported.
    QTest::newRow("parameter text missing")
        << QJsonObject{{"parameter_xml_size", 3}}
        << QStringList{"Could not find compressed bytes for parameter_xml in Firmware file", done};
    QTest::newRow("parameter text broken")
        << QJsonObject{{"parameter_xml_size", 3}, {"parameter_xml", QStringLiteral("!!!!")}}
        << QStringList{"Firmware Image has 0 length parameter_xml", done};
    // The text inflates to 3 bytes while 4 are stated; the size check is the one used for the
    // image.
    QTest::newRow("airframe size wrong")
        << QJsonObject{{"airframe_xml_size", 4}, {"airframe_xml", encoded("abc")}}
        << QStringList{"Extracted image size 4 does not match with stored size: Expected(4) Actual(3)", done};
    // The reverse of a size without text: with no size key the text is passed over without a
    // message.
    QTest::newRow("text without size is skipped")
        << QJsonObject{{"parameter_xml", encoded("abc")}} << QStringList{done};
}

void TestFirmFileDecoder::brokenMetaDataDoesNotFailTheLoad()
{
    QFETCH(QJsonObject, extra);
    QFETCH(QStringList, messages);
    QJsonObject o = apjObject(9, pattern(40));
    // Merges the row's keys into the good object; keys with the same name would be replaced.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    const QString path = m_dir + "/meta.apj";
    QVERIFY(writeFileBytes(path, indented(o)));
    FirmFileDecoder decoder;
    const LoadResult r = loadFile(decoder, path, 9);
    QVERIFY(r.ok);
    QCOMPARE(r.messages, messages);
    // After a failed metadata extraction no file may appear, not even a partial one.
    QVERIFY(!QFile::exists("ParameterFactMetaData.xml"));
    QVERIFY(!QFile::exists("PX4AirframeFactMetaData.xml"));
    QCOMPARE(readFileBytes(decoder.binaryFileName()), pattern(40));
}

using Blocks = QList<QPair<int, QByteArray>>;
// Lets the table column and QFETCH carry a list of address and data pairs inside a QVariant. It
// stands at global scope as the macro requires, ahead of its first use below.
Q_DECLARE_METATYPE(Blocks)

void TestFirmFileDecoder::ihxBlocks_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Blocks>("blocks");
    // Upper-casing changes just the last two of the 16 bytes, 101 and 108, which are lower-case
    // letters in ASCII. That makes a and b differ, so the merged blocks also prove their order.
    const QByteArray a = pattern(16), b = pattern(16).toUpper(), c = pattern(10);
    // A record joins the current block when its address is where that block ends: 0x0000 + 16 =
    // 0x0010 does, while 0x0100 is not 0x0020 and opens a new block.
    QTest::newRow("contiguous records merge")
        << ihxRecord(0, 0x0000, a) + ihxRecord(0, 0x0010, b) + ihxRecord(0, 0x0100, c) + kEof
        << Blocks{{0x0000, a + b}, {0x0100, c}};
    // 32 + 32 + 36 bytes join into one block of 100; the record at 0x1000 stands apart.
    QTest::newRow("two blocks as the SiK radio sends")
        << ihxRecord(0, 0x0000, pattern(32)) + ihxRecord(0, 0x0020, pattern(32)) + ihxRecord(0, 0x0040, pattern(36))
               + ihxRecord(0, 0x1000, pattern(10)) + kEof
        << Blocks{{0x0000, pattern(32) + pattern(32) + pattern(36)}, {0x1000, pattern(10)}};
    // The first block ends at 0x0210, so 0x0100 opens another. Blocks keep the order of the file
    // and are not sorted by address.
    QTest::newRow("a gap starts a new block even backwards")
        << ihxRecord(0, 0x0200, a) + ihxRecord(0, 0x0100, b) + kEof << Blocks{{0x0200, a}, {0x0100, b}};
    // 0xFFF0 + 16 is 0x10000. Cut to 16 bits it would be 0 and the second record would be joined
    // by mistake, so the end address must be kept wider.
    QTest::newRow("no wrap at 64 KiB")
        << ihxRecord(0, 0xFFF0, a) + ihxRecord(0, 0x0000, b) + kEof << Blocks{{0xFFF0, a}, {0x0000, b}};
    QTest::newRow("lower-case digits and CRLF")
        << (ihxRecord(0, 0x0040, a).toLower().replace("\n", "\r\n") + kEof) << Blocks{{0x0040, a}};
    // The type 4 record would be refused if it were read, so reading must stop at the end-of-file
    // record.
    QTest::newRow("nothing after EOF is read")
        << ihxRecord(0, 0, a) + kEof + "garbage\n" + ihxRecord(4, 0, QByteArray(2, 0)) << Blocks{{0, a}};
    // A file without data records is valid and gives no blocks and a size of 0.
    QTest::newRow("only EOF") << kEof << Blocks{};
}

void TestFirmFileDecoder::ihxBlocks()
{
    QFETCH(QByteArray, content);
    QFETCH(Blocks, blocks);
    const QString path = m_dir + "/radio.ihx";
    QVERIFY(writeFileBytes(path, content));
    FirmFileDecoder decoder;
    const LoadResult r = loadFile(decoder, path, 0);
    QVERIFY2(r.ok, qPrintable(r.messages.join("; ")));
    QCOMPARE(r.messages, QStringList());
    QVERIFY(!decoder.isBinaryImage());
    QCOMPARE(int(decoder.hexBlockCount()), blocks.size());
    quint32 total = 0;
    for (int i = 0; i < blocks.size(); ++i) {
        // A value that no row uses as an address, so a match shows that hexBlock() wrote it.
        quint16 address = 0xAAAA;
        QByteArray bytes;
        QVERIFY(decoder.hexBlock(quint16(i), address, bytes));
        QCOMPARE(int(address), blocks.at(i).first);
        QCOMPARE(bytes, blocks.at(i).second);
        total += quint32(bytes.size());
    }
    // For HEX files the size is the sum of the data bytes; gaps between blocks do not count.
    QCOMPARE(decoder.imageSize(), total);
    // HEX data is handed out through hexBlock(), so there is no file name to offer.
    QCOMPARE(decoder.binaryFileName(), QString());
}

void TestFirmFileDecoder::ihxRefusals_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    const QByteArray good = ihxRecord(0, 0, pattern(16));
    QByteArray badSum = good;
    // Index size - 2 is the last checksum digit, just before the line break. The choice between 0
    // and 1 guarantees that the digit really changes.
    badSum[badSum.size() - 2] = badSum.at(badSum.size() - 2) == '0' ? '1' : '0';
    QByteArray badData = good;
    // Data digits start at index 9, after the colon, count, address and type. Index 12 is the
    // second digit of the second data byte: 0A becomes 0B while the checksum stays the same.
    badData[12] = badData.at(12) == 'A' ? 'B' : 'A';
    // The good record in front does not help: one unsupported type fails the whole load.
    QTest::newRow("type 4") << good + ihxRecord(4, 0, QByteArray::fromHex("0800")) + kEof
                            << "Unsupported record type in file: 4";
    QTest::newRow("type 2") << ihxRecord(2, 0, QByteArray::fromHex("1000")) + kEof
                            << "Unsupported record type in file: 2";
    // With no end-of-file record the reader runs past the last line and finds no colon there, so a
    // blank line, an empty file and a missing end all share this message.
    QTest::newRow("no EOF record") << good << "Incorrectly formatted .ihx file, line does not begin with :";
    QTest::newRow("blank line") << good + "\n" + kEof << "Incorrectly formatted .ihx file, line does not begin with :";
    QTest::newRow("empty file") << QByteArray() << "Incorrectly formatted .ihx file, line does not begin with :";
    QTest::newRow("checksum byte wrong") << badSum + kEof << "Incorrectly formatted line in .ihx file, checksum mismatch";
    QTest::newRow("data byte changed") << badData + kEof << "Incorrectly formatted line in .ihx file, checksum mismatch";
    // Cuts the two checksum digits and the line break, then puts the line break back.
    QTest::newRow("checksum missing") << good.left(good.size() - 3) + "\n" + kEof
                                      << "Incorrectly formatted line in .ihx file, line too short";
    // The count announces 0x10 = 16 data bytes, but the line holds two.
    QTest::newRow("data short") << QByteArray(":10000000AABB\n") + kEof
                                << "Incorrectly formatted line in .ihx file, line too short";
    QTest::newRow("not hexadecimal") << QByteArray(":0G000000FF\n") + kEof
                                     << "Incorrectly formatted line in .ihx file, line too short";
    QTest::newRow("end of file inside a record") << QByteArray(":1000") << "Incorrectly formatted line in .ihx file, line too short";
}

// Each file must fail with exactly one message, so reading stops at the first bad line.
void TestFirmFileDecoder::ihxRefusals()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString path = m_dir + "/bad.ihx";
    QVERIFY(writeFileBytes(path, content));
    FirmFileDecoder decoder;
    const LoadResult r = loadFile(decoder, path, 0);
    QVERIFY(!r.ok);
    QCOMPARE(r.messages, QStringList{message});
}

// A caller can ask for any 16-bit index. One that is out of range returns false and clears both
// out values, so old data cannot pass for a block.
void TestFirmFileDecoder::hexBlockIndexIsBounded()
{
    const QString path = m_dir + "/one.ihx";
    QVERIFY(writeFileBytes(path, ihxRecord(0, 0x0300, pattern(8)) + kEof));
    FirmFileDecoder decoder;
    QVERIFY(decoder.load(path, 0));
    QCOMPARE(int(decoder.hexBlockCount()), 1);
    quint16 address = 77;
    QByteArray bytes = "stale";
    // Index 1 equals the number of blocks and is the first invalid one. 0xFFFF, tried below, is
    // the largest the type can hold.
    QVERIFY(!decoder.hexBlock(1, address, bytes));
    QCOMPARE(int(address), 0);
    QVERIFY(bytes.isEmpty());
    QVERIFY(!decoder.hexBlock(0xFFFF, address, bytes));
    // A refused index does not disturb the decoder; the valid block is still there.
    QVERIFY(decoder.hexBlock(0, address, bytes));
    QCOMPARE(int(address), 0x0300);

    // A second load replaces the blocks and the size.
    QVERIFY(writeFileBytes(path, ihxRecord(0, 0x0000, pattern(3)) + ihxRecord(0, 0x0800, pattern(5)) + kEof));
    QVERIFY(decoder.load(path, 0));
    QCOMPARE(int(decoder.hexBlockCount()), 2);
    // 3 + 5 bytes. Had the first load's block been kept, there would be 3 blocks and 16 bytes.
    QCOMPARE(decoder.imageSize(), quint32(8));
}

// The rows are checked against the four keys listed in keyChecks(): n is a required number, while
// s, a and o are an optional string, array and object.
void TestFirmFileDecoder::keyChecks_data()
{
    QTest::addColumn<QJsonObject>("object");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("error");
    const QString prefix = QStringLiteral("Incorrect value type - key:type:expected ");
    QTest::newRow("all present") << QJsonObject{{"n", 1}, {"s", "x"}, {"a", QJsonArray()}, {"o", QJsonObject()}}
                                 << true << QString();
    QTest::newRow("optional absent") << QJsonObject{{"n", 1}} << true << QString();
    // Null is accepted where a number is expected and refused for a string. Code that reads a
    // number after this check must therefore still handle null.
    QTest::newRow("null for a number") << QJsonObject{{"n", QJsonValue::Null}} << true << QString();
    QTest::newRow("required missing") << QJsonObject{{"s", "x"}} << false
                                      << "The following required keys are missing: n";
    QTest::newRow("null for a string") << QJsonObject{{"n", 1}, {"s", QJsonValue::Null}} << false
                                       << prefix + "s:NULL:String";
    QTest::newRow("bool for an array") << QJsonObject{{"n", 1}, {"a", true}} << false << prefix + "a:Bool:Array";
    QTest::newRow("string for an object") << QJsonObject{{"n", 1}, {"o", "x"}} << false << prefix + "o:String:Object";
    QTest::newRow("object for a number") << QJsonObject{{"n", QJsonObject()}} << false << prefix + "n:Object:Double";
    // Both n and s have a wrong type, yet just one of them is reported.
    QTest::newRow("first mismatch wins") << QJsonObject{{"n", "1"}, {"s", 1}} << false << prefix + "n:String:Double";
}

void TestFirmFileDecoder::keyChecks()
{
    QFETCH(QJsonObject, object);
    QFETCH(bool, ok);
    QFETCH(QString, error);
    // Each entry gives the key, its expected type and whether it is required.
    const QList<KeyCheckInfo> keys{{"n", QJsonValue::Double, true},
                                   {"s", QJsonValue::String, false},
                                   {"a", QJsonValue::Array, false},
                                   {"o", QJsonValue::Object, false}};
    // A start value that shows whether the text was touched: on success checkKeys() must leave it
    // as it is.
    QString text = QStringLiteral("untouched");
    QCOMPARE(checkKeys(object, keys, text), ok);
    QCOMPARE(text, ok ? QStringLiteral("untouched") : error);
}

// The macro defines main(), so this test and the bootloader test have to be built as separate
// programs.
QTEST_GUILESS_MAIN(TestFirmFileDecoder)
#include "tst_firmfiledecoder.moc"
