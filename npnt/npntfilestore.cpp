/*
 * Supplies the paths of permission files, writes JSON, unpacks archives and converts bytes to and
 * from base64 text. The three extraction methods share one walk, extractEach, and pass it a
 * callback that turns an entry name into a target path, a skip or a refusal; they differ in where
 * files go and in what makes the result false. setNpntFolder() redirects the artefact and log
 * paths asked for after it, and those getters create the folder on demand. The buffers returned by
 * the free functions at the end come from malloc or calloc, so the caller releases them with
 * free().
 */
#include "npnt/npntfilestore.h"

#include "base/pathname.h"
#include "base/savefile.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <functional>
#include <cstdlib>
#include <cstring>

namespace {

// A character's position is its 6-bit value. The encoder indexes this string and the decoder
// inverts it into a table, so both follow from the one definition.
const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The text length is 16-bit: 48,475 bytes are the most whose text (64,636 characters) and its
// line allowance still fit.
const uint32_t kBase64EncodeMaxInput = 48475;

// Whether `target` (a file about to be written) would leave `folder` through a link on the way;
// a parent folder that does not exist leaves nothing (the write simply fails).
bool leavesFolder(const QString &target, const QString &folder)
{
    const QString parent = QFileInfo(target).absolutePath();
    if (!QFileInfo::exists(parent))
        return false;
    // canonicalFilePath() resolves links and is empty for a path that does not exist; a folder
    // that cannot be resolved therefore counts as left.
    const QString root = QFileInfo(folder).canonicalFilePath();
    const QString canonicalParent = QFileInfo(parent).canonicalFilePath();
    if (root.isEmpty() || canonicalParent.isEmpty())
        return true;
    // The added slash keeps siblings out: with root /plan/NPNT, the folder /plan/NPNT2 shares the
    // prefix but lies outside.
    return !(canonicalParent == root || canonicalParent.startsWith(root + QLatin1Char('/')));
}

// An extraction that stops says why, in the log and to the caller.
bool failExtraction(const QString &why, QString *error)
{
    qWarning() << "NpntFileStore: archive not extracted:" << why;
    if (error)
        *error = why;
    return false;
}

// Every entry of the archive within `bounds` into the file `targetOf` names for it: an empty name
// skips the entry, and `targetOf` sets its flag for a name it refuses (no entry is written for
// it). False when the archive does not open or an entry does not come out whole, which stops the
// walk. `entries` counts the entries seen, `refused` whether any was refused.
bool extractEach(const QString &archive, ExtractBounds bounds, QString *error, int *entries, bool *refused,
                 const std::function<QString(const QString &name, bool *refuse)> &targetOf)
{
    BoundedZipReader zip(archive, bounds);
    if (!zip.open())
        return failExtraction(zip.errorString(), error);
    // Without a first entry the walk counts as whole and entries stays 0; extractZipToFolder()
    // turns that into a failure, the other two callers do not.
    if (!zip.first())
        return true;
    do {
        ++*entries;
        bool refuse = false;
        const QString target = targetOf(zip.name(), &refuse);
        if (refuse) {
            qWarning() << "NpntFileStore: refused archive entry" << zip.name();
            *refused = true;
            // In a do-while loop, continue goes to the condition, so zip.next() still moves on to
            // the following entry.
            continue;
        }
        // Stopping here does not undo the walk: files extracted from earlier entries are left in
        // place.
        if (!target.isEmpty() && !zip.extractTo(target))
            return failExtraction(zip.errorString(), error);
    } while (zip.next());
    return true;
}

} // namespace

NpntFileStore::NpntFileStore()
{
    ensureFolder(npntFolder);
}

NpntFileStore *NpntFileStore::getInstance()
{
    static NpntFileStore *instance = new NpntFileStore();
    return instance;
}

void NpntFileStore::setNpntFolder(const QString &planFolder)
{
    // The trailing slash is needed because file names are appended directly. The folder itself is
    // created later, by the getters that call ensureFolder().
    npntFolder = planFolder + QStringLiteral("/NPNT/");
}

QString NpntFileStore::ensureFolder(const QString &path)
{
    QDir dir(path);
    // mkpath(".") also creates missing parents. Its result is not reported, so the path comes back
    // even when creation failed and the caller notices on opening the file.
    if (!dir.exists())
        dir.mkpath(QStringLiteral("."));
    return path;
}

QString NpntFileStore::getDronePublicKeyPath() const
{
    // A relative path that does not follow setNpntFolder(), unlike the artefact and log paths.
    return QStringLiteral("NPNT/") + dronePublicKeyFileName;
}

QString NpntFileStore::getDgcaPublicKeyPath() const
{
    return QStringLiteral("NPNT/") + dgcaPublicKeyFileName;
}

QString NpntFileStore::getPermissionArtifactPath() const
{
    return ensureFolder(npntFolder) + permissionArtifactFileName;
}

QString NpntFileStore::getRawLogPath() const
{
    return ensureFolder(npntFolder) + rawLogFileName;
}

void NpntFileStore::setRawLogFileName(const QString &stem)
{
    // The time is taken once, here, so getRawLogPath() keeps naming the same file until the next
    // call. Two calls with the same stem within one second give the same name.
    rawLogFileName = stem + QLatin1Char('_')
        + QDateTime::currentDateTime().toString(QStringLiteral("dd_MM_yyyy_hh_mm_ss")) + QStringLiteral(".json");
}

bool NpntFileStore::writeJsonFile(const QJsonDocument &document, const QString &path)
{
    QString error;
    if (!saveFileAtomically(path, document.toJson(QJsonDocument::Indented), &error)) {
        qWarning() << "NpntFileStore: could not write" << path << error;
        return false;
    }
    return true;
}

bool NpntFileStore::isSafeEntryName(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('\\')) || QDir::isAbsolutePath(name))
        return false;
    // A drive prefix such as C: is not an absolute path on platforms without drive letters, so it
    // is tested separately.
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return false;
    QString rest = name;
    // Without the chop, "logs/" would split into "logs" and an empty last piece, and the empty
    // piece would be checked as a name.
    if (rest.endsWith(QLatin1Char('/'))) // a folder entry
        rest.chop(1);
    const QStringList pieces = rest.split(QLatin1Char('/'));
    for (const QString &piece : pieces) {
        if (!isSafePathName(piece))
            return false;
    }
    return true;
}

// The result is false after a refusal even though the accepted entries have been written; error is
// then left untouched. An entry skipped for its missing sub-folder does not affect the result.
bool NpntFileStore::extractZipToFolder(const QString &folder, const QString &archive, ExtractBounds bounds,
                                       QString *error)
{
    int entries = 0;
    bool refused = false;
    const bool whole = extractEach(archive, bounds, error, &entries, &refused, [&folder](const QString &name, bool *no) {
        if (!isSafeEntryName(name)) {
            *no = true;
            return QString();
        }
        if (name.endsWith(QLatin1Char('/')))
            return QString(); // folders are not created
        // The folder has to exist before leavesFolder() can resolve it and compare real paths.
        ensureFolder(folder);
        // Joined without a separator, so folder must end in a slash.
        const QString target = folder + name;
        if (leavesFolder(target, folder)) {
            *no = true;
            return QString();
        }
        // Sub-folders of an entry name are not created: such an entry is skipped.
        return QFileInfo(QFileInfo(target).absolutePath()).isDir() ? target : QString();
    });
    // Testing whole first keeps the reason already stored when the archive did not open, a case
    // that also leaves entries at 0.
    if (whole && entries == 0)
        return failExtraction(archive + QStringLiteral(" holds no entry"), error);
    return whole && !refused;
}

// Folders in entry names are dropped: logs/a.json is written as a.json, relative to the working
// directory, and x/a.json maps to that same target. Refused entries are logged but leave the
// result true.
bool NpntFileStore::extractZipFlat(const QString &archive, const QStringList &suffixes, ExtractBounds bounds,
                                   QString *error)
{
    int entries = 0;
    bool refused = false;
    return extractEach(archive, bounds, error, &entries, &refused, [&suffixes](const QString &name, bool *no) {
        const QString last = name.split(QLatin1Char('/')).last();
        // A folder entry has no last piece: it is skipped, not refused.
        if (!isSafePathName(last)) {
            *no = !name.endsWith(QLatin1Char('/'));
            return QString();
        }
        // An empty suffix list accepts every file. The comparison is case-sensitive, so a.XML does
        // not match .xml.
        if (!suffixes.isEmpty()
            && std::none_of(suffixes.cbegin(), suffixes.cend(), [&last](const QString &s) { return last.endsWith(s); }))
            return QString();
        return last;
    });
}

bool NpntFileStore::extractZipWithQuaZipFile(const QString &folder, const QString &archive, ExtractBounds bounds,
                                             QString *error)
{
    int entries = 0;
    bool refused = false;
    const bool whole = extractEach(archive, bounds, error, &entries, &refused, [&folder](const QString &name, bool *no) {
        const QString target = folder + name;
        // An entry whose sub-folder is missing is passed on to extractTo() rather than skipped as
        // in extractZipToFolder(), so a failed write stops the walk.
        if (!isSafeEntryName(name) || leavesFolder(target, folder)) {
            *no = true;
            return QString();
        }
        return name.endsWith(QLatin1Char('/')) ? QString() : target;
    });
    // A walk that stopped has already given its reason, so the refusal text is set only after a
    // complete one.
    if (whole && refused && error)
        *error = archive + QStringLiteral(": entries refused");
    return whole && !refused;
}

char *readFileToBuffer(const char *path, uint32_t *length)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        qDebug() << "Unable to open file" << path;
        return nullptr;
    }
    const qint64 size = file.size();
    // The upper bound keeps size + 1 below from wrapping to 0 where size_t has 32 bits.
    if (size < 0 || size > qint64(UINT32_MAX - 1)) {
        qDebug() << "Unable to open file" << path;
        return nullptr;
    }
    *length = uint32_t(size);
    // The extra zero byte lets text be used as a C string and is not counted in *length. An empty
    // file gives a one-byte buffer, not null.
    char *buffer = static_cast<char *>(std::calloc(size_t(size) + 1, 1));
    if (!buffer)
        return nullptr;
    file.read(buffer, size);
    file.close();
    return buffer;
}

char *base64Encode(const unsigned char *bytes, uint32_t n, uint16_t *outputLength)
{
    // Zero bytes are valid input, even with a null pointer, and give an empty string; null means
    // too much input, missing bytes or no memory.
    if (n > kBase64EncodeMaxInput || (n > 0 && !bytes))
        return nullptr;
    // Rounds up to whole groups: 4 bytes make (4 + 2) / 3 = 2 groups, so 8 characters.
    const size_t chars = size_t((n + 2) / 3) * 4;
    char *out = static_cast<char *>(std::malloc(chars + 1));
    if (!out)
        return nullptr;
    size_t o = 0;
    uint32_t i = 0;
    for (; i + 3 <= n; i += 3) {
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8) | bytes[i + 2];
        out[o++] = kBase64Alphabet[(v >> 18) & 63];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = kBase64Alphabet[(v >> 6) & 63];
        out[o++] = kBase64Alphabet[v & 63];
    }
    // One byte left fills two characters: 0x41 becomes 16 and 16, written as QQ==.
    if (n - i == 1) {
        const uint32_t v = uint32_t(bytes[i]) << 16;
        out[o++] = kBase64Alphabet[(v >> 18) & 63];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = '=';
        out[o++] = '=';
    } else if (n - i == 2) {
        // Two bytes left fill three characters: 0x41 0x42 become 16, 20 and 8, written as QUI=.
        const uint32_t v = (uint32_t(bytes[i]) << 16) | (uint32_t(bytes[i + 1]) << 8);
        out[o++] = kBase64Alphabet[(v >> 18) & 63];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = kBase64Alphabet[(v >> 6) & 63];
        out[o++] = '=';
    }
    out[o] = '\0';
    if (outputLength)
        *outputLength = uint16_t(o);
    return out;
}

unsigned char *base64Decode(const char *text, uint16_t n, uint16_t *outputLength)
{
    if (n == 0 || !text)
        return nullptr;
    unsigned char table[256];
    // 0x80 lies outside the values 0 to 63 and marks characters to ignore, so line breaks within
    // the text do no harm.
    std::memset(table, 0x80, sizeof table);
    for (int k = 0; k < 64; ++k)
        table[static_cast<unsigned char>(kBase64Alphabet[k])] = static_cast<unsigned char>(k);
    // Padding counts as a valid character with value 0, so it completes a group without adding
    // bits.
    table[static_cast<unsigned char>('=')] = 0;

    size_t valid = 0;
    for (uint16_t k = 0; k < n; ++k) {
        if (table[static_cast<unsigned char>(text[k])] != 0x80)
            ++valid;
    }
    // Only counted characters must form whole groups: QQ== followed by a line break has 4 and is
    // accepted.
    if (valid == 0 || valid % 4 != 0)
        return nullptr;
    // Sized for unpadded groups, so padding only makes the result shorter. No terminator is added;
    // the length comes through outputLength.
    unsigned char *out = static_cast<unsigned char *>(std::malloc(valid / 4 * 3));
    if (!out)
        return nullptr;

    unsigned char group[4];
    int filled = 0;
    int pad = 0;
    size_t o = 0;
    for (uint16_t k = 0; k < n; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        const unsigned char v = table[c];
        if (v == 0x80)
            continue;
        if (c == '=')
            ++pad;
        group[filled++] = v;
        if (filled < 4)
            continue;
        filled = 0;
        // For QQ== the group is 16, 16, 0, 0: the first byte is 64 | 1 = 0x41, and the two pad
        // marks then take o from 3 back to 1.
        out[o++] = static_cast<unsigned char>((group[0] << 2) | (group[1] >> 4));
        out[o++] = static_cast<unsigned char>((group[1] << 4) | (group[2] >> 2));
        out[o++] = static_cast<unsigned char>((group[2] << 6) | group[3]);
        if (pad == 0)
            continue;
        if (pad == 1) {
            o -= 1;
        } else if (pad == 2) {
            o -= 2;
        } else {
            // Three or four pad marks leave less than one whole byte in the group, so the entire
            // text is rejected.
            std::free(out);
            return nullptr;
        }
        // The first padded group ends the data; later characters were counted in valid but are not
        // decoded.
        break;
    }
    if (outputLength)
        *outputLength = uint16_t(o);
    return out;
}
