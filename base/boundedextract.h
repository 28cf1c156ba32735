#ifndef BOUNDEDEXTRACT_H
#define BOUNDEDEXTRACT_H

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QuaZip;

// Archives from outside (downloads, chosen files) are unpacked within bounds: an entry whose
// declared size is above the bound is refused before a byte of it is read, entries are read in
// pieces and reading stops at the bound, and an entry that does not come out whole (cut short,
// damaged, a wrong checksum) is a failure, never a shorter file.
struct ExtractBounds {
    qint64 entryBytes; // one entry
    qint64 totalBytes; // every entry of one archive together
};

// Walks the entries of a zip archive and hands out each one within the bounds.
class BoundedZipReader
{
public:
    BoundedZipReader(const QString &archive, ExtractBounds bounds);
    ~BoundedZipReader();
    BoundedZipReader(const BoundedZipReader &) = delete;
    BoundedZipReader &operator=(const BoundedZipReader &) = delete;

    // False when the file is not a readable zip archive; a well-formed archive without entries
    // opens and has none.
    bool open();
    // Moves to the first (next) entry; false when there is none.
    bool first();
    bool next();
    // Makes the entry of exactly this name the current one; false when there is none.
    bool select(const QString &name);
    QString name() const;
    // The current entry's uncompressed size as the archive declares it; -1 when unreadable.
    qint64 declaredSize() const;

    // The current entry whole into `data`; false (and `data` empty) when it is above a bound or
    // does not come out whole.
    bool read(QByteArray *data);
    // The current entry into the file at `path`, whole or not at all: when this fails, an older
    // file at `path` is kept as it was.
    bool extractTo(const QString &path);
    // Why the last open, read or extraction failed.
    QString errorString() const { return m_error; }

private:
    bool pump(const std::function<bool(const char *, qint64)> &sink);
    bool fail(const QString &why);

    QString m_archive;
    ExtractBounds m_bounds;
    std::unique_ptr<QuaZip> m_zip;
    bool m_empty = false;
    qint64 m_taken = 0;
    QString m_error;
};

// Why a gzip file was not unpacked.
enum class GunzipFailure { None, OpenInput, OpenOutput, Init, Inflate, Write, TooLarge, CutShort };

// Unpacks the gzip file `input` into `output`, whole or not at all (an older output file is kept
// when this fails). A declared size (the gzip trailer) above `maxBytes` is refused before
// inflating; inflating stops once more than `maxBytes` came out; an input that ends before its
// stream does is a failure. `detail` says why.
GunzipFailure gunzipBounded(const QString &input, const QString &output, qint64 maxBytes, QString *detail = nullptr);

#endif // BOUNDEDEXTRACT_H
