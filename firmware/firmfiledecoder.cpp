/*
 * Turns a firmware file into something that can be flashed: the path of a raw binary file, or a
 * list of addressed blocks. load() picks the reader by file suffix; .bin files are used where they
 * lie, .px4 and .apj files are JSON whose compressed image is unpacked into a new binary file, and
 * .ihx text is parsed into m_hexBlocks. checkFile() runs the same readers on a temporary decoder
 * without writing files. Failures are reported through statusMessage, and the result of load()
 * must be true before the image is used.
 */
#include "firmware/firmfiledecoder.h"

#include "firmware/jsonkeychecks.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

#include <zlib.h>

namespace {

// Inflates a zlib stream, stopping once more than `limit` bytes came out so that a stream that
// claims a small size but expands without end cannot exhaust memory. Empty on any stream error.
QByteArray inflateLimited(const QByteArray &compressed, quint32 expected, quint32 limit)
{
    QByteArray out;
    // The spare byte lets a stream of exactly the expected size finish without filling the buffer.
    // It also makes room for one byte past the limit, which is how an oversized stream is noticed.
    out.resize(int(qMin(expected, limit)) + 1);
    // Zeroed fields make zlib use its own default allocator.
    z_stream zs{};
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData()));
    zs.avail_in = uInt(compressed.size());
    if (inflateInit(&zs) != Z_OK)
        return QByteArray();
    int rc = Z_OK;
    while (true) {
        // Worked out again on each pass, because resize() may have moved the buffer. The bytes
        // produced so far give the place to continue.
        zs.next_out = reinterpret_cast<Bytef *>(out.data()) + zs.total_out;
        zs.avail_out = uInt(out.size()) - uInt(zs.total_out);
        rc = inflate(&zs, Z_NO_FLUSH);
        // A truncated stream ends here as well: once the input is used up, inflate() can make no
        // progress and returns an error code.
        if (rc == Z_STREAM_END || rc != Z_OK)
            break;
        if (zs.avail_out == 0) {
            if (zs.total_out > limit)
                break;
            // Doubles the buffer up to limit + 1, so 1001 bytes grow to 2002. When the largest
            // size is full, total_out exceeds the limit and the loop ends above.
            out.resize(int(qMin<quint64>(quint64(out.size()) * 2, quint64(limit) + 1)));
        }
    }
    const uLong produced = zs.total_out;
    inflateEnd(&zs);
    // An oversized stream is returned cut at the limit rather than as empty, and the caller's
    // comparison with the expected size then refuses it.
    if (rc == Z_STREAM_END || produced > limit) {
        out.resize(int(produced));
        return out;
    }
    return QByteArray();
}

// Reads a fixed number of hex digits and moves pos past them, so calls can be chained; on ":10"
// with pos 1 and two digits it gives 16 and pos 3. Too little text or a wrong character returns
// false with pos unchanged.
bool readHex(const QByteArray &text, int &pos, int digits, quint32 &value)
{
    if (pos + digits > text.size())
        return false;
    bool ok = false;
    const QByteArray field = text.mid(pos, digits);
    // Each character is tested because toUInt() also accepts forms such as a leading plus sign,
    // which do not belong in a fixed-width field.
    for (char c : field) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    }
    value = field.toUInt(&ok, 16);
    pos += digits;
    return ok;
}

} // namespace

FirmFileDecoder::FirmFileDecoder(QObject *parent)
    : QObject(parent)
{
}

// Suffixes are compared with case, so "x.BIN" is unsupported. The board id matters only to
// _jsonLoad(), as the other two formats carry none. The image type is set before reading, because
// program() in the flashing code chooses its path by it.
bool FirmFileDecoder::load(const QString &fileName, quint32 boardId)
{
    m_boardId = boardId;
    m_imageSize = 0;
    if (fileName.endsWith(QLatin1String(".bin"))) {
        m_binaryImage = true;
        return _binLoad(fileName);
    }
    if (fileName.endsWith(QLatin1String(".px4")) || fileName.endsWith(QLatin1String(".apj"))) {
        m_binaryImage = true;
        return _jsonLoad(fileName);
    }
    if (fileName.endsWith(QLatin1String(".ihx"))) {
        m_binaryImage = false;
        return _ihxLoad(fileName);
    }
    emit statusMessage(tr("Unsupported file format"));
    return false;
}

// Capped because a plain cast would turn 65536 blocks into 0. hexBlock() checks its index against
// this same count.
quint16 FirmFileDecoder::hexBlockCount() const
{
    return quint16(qMin(m_hexBlocks.size(), 0xFFFF));
}

bool FirmFileDecoder::hexBlock(quint16 index, quint16 &address, QByteArray &bytes) const
{
    // Cleared first, so a bad index leaves address 0 and no bytes instead of values from an
    // earlier call.
    address = 0;
    bytes.clear();
    if (index >= hexBlockCount())
        return false;
    address = m_hexBlocks.at(index).address;
    bytes = m_hexBlocks.at(index).bytes;
    return true;
}

// Opens the file only to prove that it is readable and to learn its size. The content is read
// later, at flashing time, so the file must stay in place until then.
bool FirmFileDecoder::_binLoad(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        emit statusMessage(tr("Unabled to open firmware file %1, %2").arg(fileName, file.errorString()));
        return false;
    }
    m_imageSize = quint32(qMin<qint64>(file.size(), 0xFFFFFFFFll));
    file.close();
    m_binaryFileName = fileName;
    return true;
}

namespace {
const QString boardIdKey = QStringLiteral("board_id");
const QString paramXmlSizeKey = QStringLiteral("parameter_xml_size");
const QString paramXmlKey = QStringLiteral("parameter_xml");
const QString airframeXmlSizeKey = QStringLiteral("airframe_xml_size");
const QString airframeXmlKey = QStringLiteral("airframe_xml");
const QString imageSizeKey = QStringLiteral("image_size");
const QString imageKey = QStringLiteral("image");
} // namespace

// Returns an empty string for a usable file and otherwise the reason. A .bin file gets an extra
// test for zero length, which load() does not make.
QString FirmFileDecoder::checkFile(const QString &fileName)
{
    FirmFileDecoder decoder;
    QString last;
    // The decoder lives in this thread, so the lambda runs directly during each emit and the text
    // is there when the readers return.
    connect(&decoder, &FirmFileDecoder::statusMessage, &decoder, [&last](const QString &text) { last = text; });
    bool good = false;
    if (fileName.endsWith(QLatin1String(".bin"))) {
        good = decoder._binLoad(fileName);
        if (good && decoder.m_imageSize == 0) {
            good = false;
            last = tr("Firmware file %1 is empty").arg(fileName);
        }
    } else if (fileName.endsWith(QLatin1String(".px4")) || fileName.endsWith(QLatin1String(".apj"))) {
        QByteArray raw;
        QJsonObject object;
        QByteArray image;
        // The same checks as a flash, the board aside, and nothing written.
        good = decoder._jsonRead(fileName, raw, object)
               && decoder._extractCompressedField(object, raw, imageSizeKey, imageKey, image);
    } else if (fileName.endsWith(QLatin1String(".ihx"))) {
        good = decoder._ihxLoad(fileName);
    } else {
        last = tr("Unsupported file format");
    }
    // The flag decides, not the text, because a successful extraction also emits a message.
    if (good)
        return QString();
    return last.isEmpty() ? tr("Unable to read firmware file %1").arg(fileName) : last;
}

// Hands back the raw bytes along with the parsed object, since _extractCompressedField() takes
// sizes from the object but the encoded data from the raw text.
bool FirmFileDecoder::_jsonRead(const QString &fileName, QByteArray &raw, QJsonObject &object)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        emit statusMessage(tr("Unable to open firmware file %1, error: %2").arg(fileName, file.errorString()));
        return false;
    }
    raw = file.readAll();
    file.close();

    const QJsonDocument doc = QJsonDocument::fromJson(raw);
    if (doc.isNull()) {
        emit statusMessage(tr("Supplied file is not a valid JSON document"));
        return false;
    }
    // A document that is an array gives an empty object here and so has none of the required keys.
    object = doc.object();

    QString errorString;
    if (!checkRequiredKeys(object, {boardIdKey, imageKey, imageSizeKey}, errorString)) {
        emit statusMessage(tr("Firmware file missing required key: %1").arg(errorString));
        return false;
    }
    // This list and the one below are matched by position, so a key added here needs its type at
    // the same place there.
    const QStringList typedKeys{boardIdKey,         paramXmlSizeKey, paramXmlKey, airframeXmlSizeKey,
                                airframeXmlKey,     imageSizeKey,    imageKey,    QStringLiteral("mav_autopilot")};
    const QList<QJsonValue::Type> types{QJsonValue::Double, QJsonValue::Double, QJsonValue::String,
                                        QJsonValue::Double, QJsonValue::String, QJsonValue::Double,
                                        QJsonValue::String, QJsonValue::Double};
    if (!checkKeyTypes(object, typedKeys, types, errorString)) {
        emit statusMessage(tr("Firmware file has invalid key: %1").arg(errorString));
        return false;
    }
    return true;
}

// Checks the board before anything is written, then stores the optional metadata, then unpacks the
// image. Only the image decides the result; a metadata failure is reported but does not stop the
// load.
bool FirmFileDecoder::_jsonLoad(const QString &fileName)
{
    m_imageSize = 0;
    qDebug() << "Firmware file imageFilename: " << fileName;

    QByteArray raw;
    QJsonObject object;
    if (!_jsonRead(fileName, raw, object))
        return false;


    const quint32 fileBoardId = quint32(object.value(boardIdKey).toInt());
    // Id 9 images also run on the boards that report 33 or 255 (the same hardware family).
    const bool fits = fileBoardId == m_boardId || (fileBoardId == 9 && (m_boardId == 33 || m_boardId == 255));
    if (!fits) {
        emit statusMessage(tr("Downloaded firmware board id does not match hardware board id: %1 != %2")
                               .arg(fileBoardId)
                               .arg(m_boardId));
        return false;
    }

    _writeMetaData(object, raw, paramXmlSizeKey, paramXmlKey, QStringLiteral("ParameterFactMetaData.xml"),
                   tr("Unable to open parameter meta data file %1 for writing, error: %2"),
                   tr("Write failed for parameter meta data file, error: %1"));
    _writeMetaData(object, raw, airframeXmlSizeKey, airframeXmlKey, QStringLiteral("PX4AirframeFactMetaData.xml"),
                   tr("Unable to open airframe meta data file %1 for writing, error: %2"),
                   tr("Write failed for airframe meta data file, error: %1"));

    // A negative size is raised to 0, as the cast would otherwise make it a huge number; the
    // extraction below then refuses it.
    m_imageSize = quint32(qMax(0, object.value(imageSizeKey).toInt()));

    QByteArray image;
    if (!_extractCompressedField(object, raw, imageSizeKey, imageKey, image))
        return false;
    // Fills the image up to a multiple of 4 with 0xFF, the value of erased flash; 1002 bytes
    // become 1004.
    while (image.size() % 4 != 0)
        image.append(char(0xFF));

    // The unpacked image goes next to the firmware file, whereas the metadata files have relative
    // names and land in the working directory.
    const QString outputPath = QFileInfo(fileName).absoluteDir().filePath(QStringLiteral("PX4FlashUpgrade.bin"));
    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        emit statusMessage(
            tr("Unable to open decompressed file %1 for writing, error: %2").arg(outputPath, output.errorString()));
        return false;
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves a previous file
    // intact. The path is published after that, which keeps a half-written image from being
    // flashed.
    if (output.write(image) != image.size() || !output.commit()) {
        emit statusMessage(tr("Write failed for decompressed image file, error: %1").arg(output.errorString()));
        return false;
    }
    m_binaryFileName = outputPath;
    return true;
}

// Does its work or gives up without a result, because metadata is optional. The caller supplies
// the failure texts with their placeholders still open, to be filled in here.
void FirmFileDecoder::_writeMetaData(const QJsonObject &object, const QByteArray &rawFile, const QString &sizeKey,
                                     const QString &bytesKey, const QString &fileName, const QString &openFailure,
                                     const QString &writeFailure)
{
    QByteArray bytes;
    if (!_extractCompressedField(object, rawFile, sizeKey, bytesKey, bytes))
        return;
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        emit statusMessage(openFailure.arg(fileName, file.errorString()));
        return;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        emit statusMessage(writeFailure.arg(file.errorString()));
        file.cancelWriting();
    }
}

// Finds the base64 text of one field, decodes and inflates it, and accepts it only if its length
// equals the stored size.
bool FirmFileDecoder::_extractCompressedField(const QJsonObject &object, const QByteArray &rawFile,
                                              const QString &sizeKey, const QString &bytesKey, QByteArray &output)
{
    // An absent size key returns without a message, so files without metadata cause no noise.
    if (!object.contains(sizeKey))
        return false;
    // toInt() gives 0 for a number that is not whole or does not fit, and the test below refuses
    // 0.
    const int expected = object.value(sizeKey).toInt();
    if (expected <= 0 || quint32(expected) > kMaxImageSize) {
        emit statusMessage(tr("Firmware file has invalid decompressed size for %1").arg(sizeKey));
        return false;
    }

    // The encoded text is taken from the file itself; only the last "key": " occurrence counts.
    const int nul = rawFile.indexOf('\0');
    // Only the text before the first zero byte is searched.
    const QByteArray text = nul >= 0 ? rawFile.left(nul) : rawFile;
    // The marker expects exactly one space after the colon. The quotes around the key keep "image"
    // from matching "image_size".
    const QByteArray marker = QByteArray("\"") + bytesKey.toUtf8() + QByteArray("\": \"");
    const int at = text.lastIndexOf(marker);
    if (at < 0) {
        emit statusMessage(tr("Could not find compressed bytes for %1 in Firmware file").arg(bytesKey));
        return false;
    }
    const int start = at + marker.size();
    // Base64 contains no quotation mark, so the next one closes the value.
    const int end = text.indexOf('"', start);
    if (end < 0) {
        emit statusMessage(tr("Incorrectly formed compressed bytes section for %1 in Firmware file").arg(bytesKey));
        return false;
    }
    // Decoding skips characters outside the base64 alphabet without reporting them; damage shows
    // up when inflating or in the length check.
    const QByteArray compressed = QByteArray::fromBase64(text.mid(start, end - start));

    output = inflateLimited(compressed, quint32(expected), kMaxImageSize);
    if (output.isEmpty()) {
        emit statusMessage(tr("Firmware Image has 0 length %1").arg(bytesKey));
        return false;
    }
    if (output.size() != expected) {
        emit statusMessage(tr("Extracted image size %1 does not match with stored size: Expected(%1) Actual(%2)")
                               .arg(expected)
                               .arg(output.size()));
        return false;
    }
    emit statusMessage(tr("Image extraction completed"));
    return true;
}

// Reads one record per line, verifies it and joins adjacent records into blocks. Success requires
// an end record: text that runs out without one fails the test for the colon.
bool FirmFileDecoder::_ihxLoad(const QString &fileName)
{
    m_hexBlocks.clear();
    m_imageSize = 0;
    qDebug() << "Firmware file ihxFilename : " << fileName;

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        emit statusMessage(tr("Unable to open firmware file %1, error: %2").arg(fileName, file.errorString()));
        return false;
    }
    const QByteArray text = file.readAll();
    file.close();

    int pos = 0;
    while (true) {
        if (pos >= text.size() || text.at(pos) != ':') {
            emit statusMessage(tr("Incorrectly formatted .ihx file, line does not begin with :"));
            return false;
        }
        ++pos;
        quint32 count = 0, address = 0, type = 0, checksum = 0;
        QByteArray data;
        // The fixed fields are a byte count of 2 digits, an address of 4 and a type of 2, followed
        // by the data and a checksum of 2. The chain stops at the first field that does not parse.
        bool ok = readHex(text, pos, 2, count) && readHex(text, pos, 4, address) && readHex(text, pos, 2, type);
        for (quint32 i = 0; ok && i < count; ++i) {
            quint32 byte = 0;
            ok = readHex(text, pos, 2, byte);
            data.append(char(byte));
        }
        ok = ok && readHex(text, pos, 2, checksum);
        if (!ok) {
            emit statusMessage(tr("Incorrectly formatted line in .ihx file, line too short"));
            return false;
        }
        // The record's bytes and its checksum add up to 0 modulo 256.
        quint32 sum = count + (address >> 8) + (address & 0xFF) + type + checksum;
        for (char c : qAsConst(data))
            sum += quint8(c);
        if ((sum & 0xFF) != 0) {
            emit statusMessage(tr("Incorrectly formatted line in .ihx file, checksum mismatch"));
            return false;
        }

        // Reached only after the checksum has passed; whatever follows the end record is ignored.
        if (type == 1) {
            qDebug() << "_ihxLoad - EOF";
            return true;
        }
        // Extended address records are refused too, so block addresses always fit in 16 bits.
        if (type != 0) {
            emit statusMessage(tr("Unsupported record type in file: %1").arg(type));
            return false;
        }
        // A record joins the last block only if it starts right where that block ends: after 16
        // bytes at 0x0100, one at 0x0110 is appended and one at 0x0120 opens a new block. The sum
        // is made in 32 bits, so a block that ends at 0x10000 is not mistaken for a neighbour of
        // address 0.
        if (!m_hexBlocks.isEmpty()
            && quint32(m_hexBlocks.last().address) + quint32(m_hexBlocks.last().bytes.size()) == address) {
            m_hexBlocks.last().bytes.append(data);
        } else {
            HexBlock block;
            block.address = quint16(address);
            block.bytes = data;
            m_hexBlocks.append(block);
            qDebug() << QStringLiteral("_ihxLoad - new block - address:%1 size:%2 block:%3")
                            .arg(address)
                            .arg(count)
                            .arg(m_hexBlocks.size());
        }
        // Adds data bytes only, so gaps between blocks do not count towards the size.
        m_imageSize += count;

        // Anything left on the line after the checksum is skipped. Without a further newline, pos
        // moves to the end of the text and the next pass fails.
        const int eol = text.indexOf('\n', pos);
        pos = eol < 0 ? text.size() : eol + 1;
    }
}
