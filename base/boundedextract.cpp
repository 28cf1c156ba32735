/*
 * Unpacks zip entries and gzip files piece by piece, so memory grows with the data only when a
 * caller asks for an entry as bytes. A zip reader has to be opened and moved to an entry before
 * anything can be taken from it. Reading into memory and extracting to a file both run through
 * pump, which does the size checks, and differ only in the sink they pass. The reader carries its
 * running total and last error from call to call, while the gzip function keeps nothing between
 * calls.
 */
#include "base/boundedextract.h"

#include <QFile>
#include <QSaveFile>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>
#include <zlib.h>

#include <limits>

namespace {

// Sizes buffers on the stack; gunzipBounded holds two at once, 32 KiB.
constexpr qint64 kPieceBytes = 16 * 1024;

// QuaZip refuses to open a well-formed archive without entries (only its 22-byte end record);
// that is an empty archive, not a broken one.
bool isEmptyZipArchive(const QString &archive)
{
    QFile f(archive);
    if (!f.open(QIODevice::ReadOnly) || f.size() != 22)
        return false;
    const QByteArray end = f.readAll();
    // Bytes 10 and 11 of the end record are the total entry count, so both must be zero.
    return end.startsWith("PK\x05\x06") && end.at(10) == 0 && end.at(11) == 0;
}

QString mib(qint64 bytes)
{
    // One decimal place: 1572864 bytes give "1.5 MiB".
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MiB");
}

} // namespace

BoundedZipReader::BoundedZipReader(const QString &archive, ExtractBounds bounds)
    : m_archive(archive), m_bounds(bounds), m_zip(new QuaZip(archive))
{
}

BoundedZipReader::~BoundedZipReader()
{
    if (m_zip->isOpen())
        m_zip->close();
}

// Returns false in every case, so a caller can record the reason and leave in one statement.
bool BoundedZipReader::fail(const QString &why)
{
    m_error = why;
    return false;
}

bool BoundedZipReader::open()
{
    m_error.clear();
    // Opening starts the total for the archive afresh.
    m_taken = 0;
    m_empty = false;
    if (m_zip->open(QuaZip::mdUnzip))
        return true;
    if (isEmptyZipArchive(m_archive)) {
        // The zip handle stays closed here; this flag makes open succeed while moving to or
        // selecting an entry still gives false.
        m_empty = true;
        return true;
    }
    return fail(QStringLiteral("%1 is not a readable zip archive (error %2)").arg(m_archive).arg(m_zip->getZipError()));
}

bool BoundedZipReader::first()
{
    return !m_empty && m_zip->isOpen() && m_zip->goToFirstFile();
}

bool BoundedZipReader::next()
{
    return !m_empty && m_zip->isOpen() && m_zip->goToNextFile();
}

bool BoundedZipReader::select(const QString &name)
{
    return !m_empty && m_zip->isOpen() && m_zip->setCurrentFile(name, QuaZip::csSensitive);
}

QString BoundedZipReader::name() const
{
    return m_zip->isOpen() ? m_zip->getCurrentFileName() : QString();
}

qint64 BoundedZipReader::declaredSize() const
{
    QuaZipFileInfo64 info;
    // The size is unsigned 64-bit; one above the signed maximum would turn negative in the cast,
    // so it counts as unreadable.
    if (!m_zip->isOpen() || !m_zip->getCurrentFileInfo(&info)
        || info.uncompressedSize > quint64(std::numeric_limits<qint64>::max()))
        return -1;
    return qint64(info.uncompressedSize);
}

bool BoundedZipReader::pump(const std::function<bool(const char *, qint64)> &sink)
{
    m_error.clear();
    const QString entryName = name();
    const qint64 declared = declaredSize();
    if (declared < 0)
        return fail(QStringLiteral("%1: entry unreadable").arg(entryName));
    if (declared > m_bounds.entryBytes)
        return fail(QStringLiteral("%1: declares %2 bytes, above the %3 an entry may hold")
                        .arg(entryName).arg(declared).arg(mib(m_bounds.entryBytes)));
    // Compares with what is left instead of adding, which could overflow. With a total of 100 and
    // 70 taken, an entry declaring 40 is refused because 40 > 30.
    if (declared > m_bounds.totalBytes - m_taken)
        return fail(QStringLiteral("%1: the archive holds more than the %2 allowed")
                        .arg(entryName, mib(m_bounds.totalBytes)));
    QuaZipFile entry(m_zip.get());
    if (!entry.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: cannot be opened (error %2)").arg(entryName).arg(entry.getZipError()));
    char piece[kPieceBytes];
    qint64 got = 0;
    while (true) {
        const qint64 n = entry.read(piece, sizeof piece);
        if (n < 0) {
            entry.close();
            return fail(QStringLiteral("%1: damaged after %2 bytes").arg(entryName).arg(got));
        }
        if (n == 0)
            break;
        got += n;
        // The reader keeps to the declared size; this guards the bound whatever it does.
        if (got > declared) {
            entry.close();
            return fail(QStringLiteral("%1: more than the %2 bytes it declares").arg(entryName).arg(declared));
        }
        // No message is set here, so a sink that refuses a piece has to call fail itself, as the
        // one in extractTo does.
        if (!sink(piece, n)) {
            entry.close();
            return false;
        }
    }
    entry.close();
    // Closing checks the entry's CRC: data that stopped at a declared size too small fails here.
    if (entry.getZipError() != UNZ_OK)
        return fail(QStringLiteral("%1: does not come out whole (error %2)").arg(entryName).arg(entry.getZipError()));
    if (got != declared)
        return fail(QStringLiteral("%1: cut short, %2 of %3 bytes").arg(entryName).arg(got).arg(declared));
    // Only entries that came out whole count, and one read twice counts twice.
    m_taken += got;
    return true;
}

bool BoundedZipReader::read(QByteArray *data)
{
    data->clear();
    const qint64 declared = declaredSize();
    // Reserves only for a size pump could accept, so a huge declared size allocates nothing before
    // it is refused. The int limit comes from the argument of reserve.
    if (declared > 0 && declared <= m_bounds.entryBytes && declared <= std::numeric_limits<int>::max())
        data->reserve(int(declared));
    const bool ok = pump([data](const char *piece, qint64 n) {
        data->append(piece, int(n));
        return true;
    });
    if (!ok)
        data->clear();
    return ok;
}

bool BoundedZipReader::extractTo(const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, which keeps an
    // older file intact until then.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("%1: %2").arg(path, out.errorString()));
    const bool ok = pump([this, &out, &path](const char *piece, qint64 n) {
        if (out.write(piece, n) == n)
            return true;
        return fail(QStringLiteral("%1: %2").arg(path, out.errorString()));
    });
    if (!ok) {
        out.cancelWriting();
        return false;
    }
    // Buffered data may meet a full disk only now, so success of the writes alone is not enough.
    if (!out.flush() || !out.commit())
        return fail(QStringLiteral("%1: %2").arg(path, out.errorString()));
    return true;
}

GunzipFailure gunzipBounded(const QString &inputPath, const QString &outputPath, qint64 maxBytes, QString *detail)
{
    // Fills in the detail only if the caller passed a pointer, and hands the reason back for the
    // return statement. On success the detail is left untouched.
    auto failed = [detail](GunzipFailure why, const QString &text) {
        if (detail)
            *detail = text;
        return why;
    };
    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly))
        return failed(GunzipFailure::OpenInput, inputPath + QLatin1Char(' ') + input.errorString());
    // Peeking leaves the read position alone; a file shorter than two bytes fails here too.
    if (!input.peek(2).startsWith("\x1f\x8b"))
        return failed(GunzipFailure::Inflate, inputPath + QStringLiteral(" is not a gzip file"));
    // The trailer's last four bytes are the size of the data (modulo 2^32).
    if (input.size() >= 18 && input.seek(input.size() - 4)) {
        const QByteArray trailer = input.read(4);
        // The size is stored low byte first: bytes 00 00 10 00 give 0x00100000, or 1048576. As it
        // wraps, 5 GiB of data declares only 1 GiB, so the count in the loop below is still
        // needed.
        const quint32 declared = quint32(quint8(trailer.at(0))) | quint32(quint8(trailer.at(1))) << 8
            | quint32(quint8(trailer.at(2))) << 16 | quint32(quint8(trailer.at(3))) << 24;
        if (qint64(declared) > maxBytes)
            return failed(GunzipFailure::TooLarge,
                          QStringLiteral("%1 declares %2 bytes, above the %3 allowed").arg(inputPath).arg(declared).arg(mib(maxBytes)));
    }
    // Reading the trailer moved the position to the end, and inflating has to begin at the header.
    if (!input.seek(0))
        return failed(GunzipFailure::OpenInput, inputPath + QLatin1Char(' ') + input.errorString());
    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly))
        return failed(GunzipFailure::OpenOutput, outputPath + QLatin1Char(' ') + output.errorString());
    z_stream zs{};
    // 31 is 15 window bits plus 16, which makes zlib expect a gzip header and check the trailer.
    int rc = inflateInit2(&zs, 31); // gzip wrapper
    if (rc != Z_OK) {
        output.cancelWriting();
        return failed(GunzipFailure::Init, QString::number(rc));
    }
    GunzipFailure result = GunzipFailure::None;
    QString text;
    char in[kPieceBytes];
    char out[kPieceBytes];
    qint64 produced = 0;
    bool ended = false;
    while (result == GunzipFailure::None && !ended) {
        const qint64 got = input.read(in, sizeof in);
        // End of input and a read error both leave here with the stream not ended, and are
        // reported as CutShort.
        if (got <= 0)
            break;
        zs.next_in = reinterpret_cast<Bytef *>(in);
        zs.avail_in = uInt(got);
        do {
            zs.next_out = reinterpret_cast<Bytef *>(out);
            zs.avail_out = uInt(sizeof out);
            rc = inflate(&zs, Z_NO_FLUSH);
            // No progress without more input: the output block happened to end with the input.
            if (rc == Z_BUF_ERROR && zs.avail_in == 0)
                break;
            if (rc != Z_OK && rc != Z_STREAM_END) {
                result = GunzipFailure::Inflate;
                text = QString::number(rc);
                break;
            }
            const qint64 n = qint64(sizeof out) - qint64(zs.avail_out);
            produced += n;
            // Checked before writing, so the piece that crosses the limit never reaches the
            // output.
            if (produced > maxBytes) {
                result = GunzipFailure::TooLarge;
                text = QStringLiteral("%1 holds more than the %2 allowed").arg(inputPath, mib(maxBytes));
                break;
            }
            if (output.write(out, n) != n) {
                result = GunzipFailure::Write;
                text = outputPath + QLatin1Char(' ') + output.errorString();
                break;
            }
            // A full output buffer may mean more is waiting, so inflate runs again on the same
            // input. A piece that inflates to 40 KiB takes rounds of 16, 16 and 8 KiB, and the
            // part-filled last one leads on to the next read.
            ended = rc == Z_STREAM_END;
        } while (zs.avail_out == 0 && !ended);
    }
    // Every way out of the loop passes here, which frees the inflater before any result is
    // returned.
    inflateEnd(&zs);
    if (result == GunzipFailure::None && !ended) {
        result = GunzipFailure::CutShort;
        text = QStringLiteral("%1 ends before its data, after %2 bytes").arg(inputPath).arg(produced);
    }
    if (result != GunzipFailure::None) {
        output.cancelWriting();
        return failed(result, text);
    }
    if (!output.flush() || !output.commit())
        return failed(GunzipFailure::Write, outputPath + QLatin1Char(' ') + output.errorString());
    return GunzipFailure::None;
}
