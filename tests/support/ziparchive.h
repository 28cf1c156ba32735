#ifndef ZIPARCHIVE_H
#define ZIPARCHIVE_H

#include <QByteArray>
#include <QList>

// Zip and gzip files built in memory for the extraction tests, small however much they claim.

struct ZipEntrySpec {
    QByteArray name;
    QByteArray data;
    // The uncompressed size the archive declares for the entry; -1 for the data's own size.
    qint64 declaredSize = -1;
    // Deflated (method 8) instead of stored.
    bool deflated = false;
};

// A well-formed archive of the entries, in order (no zip64: declared sizes below 4 GiB).
QByteArray makeZipArchive(const QList<ZipEntrySpec> &entries);

// The shape of a zip bomb: a few kB of deflated zeros that declare `declaredSize` bytes.
ZipEntrySpec bombEntry(const QByteArray &name, qint64 declaredSize = qint64(3) << 30);

// A gzip file of `data`; `declaredSize` (-1 for the data's own) goes into its size trailer.
QByteArray makeGzip(const QByteArray &data, qint64 declaredSize = -1);

#endif // ZIPARCHIVE_H
