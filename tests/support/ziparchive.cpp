/*
 * Builds zip archives and gzip files in memory whose declared uncompressed sizes may differ from
 * the real ones. Both builders compress through one zlib helper and write their own header numbers
 * low byte first. The zip builder makes a single pass over the entries: each local header and body
 * goes to the output while the matching central directory records gather in a second buffer, which
 * is then appended and closed with the end record. The gzip builder compresses first and then
 * replaces the size trailer.
 */
#include "ziparchive.h"

#include <zlib.h>

namespace {

void le16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xff)).append(char(v >> 8));
}

void le32(QByteArray &b, quint32 v)
{
    le16(b, quint16(v & 0xffff));
    le16(b, quint16(v >> 16));
}

// zlib's deflate with the given window bits: -15 raw (zip), 31 with the gzip wrapper.
QByteArray deflated(const QByteArray &data, int windowBits)
{
    z_stream zs{};
    if (deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    // deflateBound() is sized for a single Z_FINISH call, so one deflate() has room to end the
    // stream; any other ending is returned as an empty array.
    QByteArray out(int(deflateBound(&zs, uLong(data.size()))) + 64, Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    zs.avail_out = uInt(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(int(zs.total_out));
    deflateEnd(&zs);
    return rc == Z_STREAM_END ? out : QByteArray();
}

} // namespace

QByteArray makeZipArchive(const QList<ZipEntrySpec> &entries)
{
    QByteArray out;
    QByteArray central;
    for (const ZipEntrySpec &e : entries) {
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(e.data.constData()), uInt(e.data.size())));
        const QByteArray body = e.deflated ? deflated(e.data, -15) : e.data;
        const quint16 method = e.deflated ? 8 : 0;
        const quint32 size = quint32(e.declaredSize < 0 ? e.data.size() : e.declaredSize);
        // Taken before the local header is written, because the central record must point at that
        // header's first byte; the first entry gets 0.
        const quint32 offset = quint32(out.size());
        le32(out, 0x04034b50);
        le16(out, 20); le16(out, 0); le16(out, method);
        le16(out, 0); le16(out, 0x21); // time, date (1980-01-01)
        le32(out, crc); le32(out, quint32(body.size())); le32(out, size);
        le16(out, quint16(e.name.size())); le16(out, 0);
        out += e.name;
        out += body;
        le32(central, 0x02014b50);
        le16(central, 20); le16(central, 20); le16(central, 0); le16(central, method);
        le16(central, 0); le16(central, 0x21);
        le32(central, crc); le32(central, quint32(body.size())); le32(central, size);
        le16(central, quint16(e.name.size())); le16(central, 0); le16(central, 0);
        le16(central, 0); le16(central, 0); le32(central, 0); le32(central, offset);
        central += e.name;
    }
    const quint32 centralOffset = quint32(out.size());
    out += central;
    le32(out, 0x06054b50);
    le16(out, 0); le16(out, 0);
    le16(out, quint16(entries.size())); le16(out, quint16(entries.size()));
    le32(out, quint32(central.size())); le32(out, centralOffset);
    le16(out, 0);
    return out;
}

ZipEntrySpec bombEntry(const QByteArray &name, qint64 declaredSize)
{
    ZipEntrySpec e;
    e.name = name;
    e.data = QByteArray(1024 * 1024, '\0');
    e.declaredSize = declaredSize;
    e.deflated = true;
    return e;
}

QByteArray makeGzip(const QByteArray &data, qint64 declaredSize)
{
    QByteArray out = deflated(data, 31);
    // The last four bytes of a gzip file hold the uncompressed size modulo 2^32. Only they are
    // replaced; the checksum in front of them stays.
    if (declaredSize >= 0 && out.size() >= 4) {
        out.chop(4);
        le32(out, quint32(declaredSize));
    }
    return out;
}
