#ifndef NPNTFILESTORE_H
#define NPNTFILESTORE_H

#include "base/boundedextract.h"

#include <QJsonDocument>
#include <QString>
#include <QStringList>

#include <cstdint>

// The NPNT folders and the names of their files. Keys always live in "NPNT/" under the working
// directory; artefacts and raw logs follow the current NPNT folder (a plan's "NPNT" folder once
// one is set).
class NpntFileStore
{
public:
    static NpntFileStore *getInstance();

    void setNpntFolder(const QString &planFolder);
    QString getNpntFolder() const { return npntFolder; }
    // Creates `path` with its parents when missing; returns it unchanged.
    static QString ensureFolder(const QString &path);

    QString getDronePublicKeyPath() const;
    QString getDgcaPublicKeyPath() const;
    QString getPermissionArtifactPath() const;
    QString getRawLogPath() const;
    void setPermissionArtifactFileName(const QString &name) { permissionArtifactFileName = name; }
    void setRawLogFileName(const QString &stem);
    QString getPermissionArtifactFileName() const { return permissionArtifactFileName; }
    QString getRawLogFileName() const { return rawLogFileName; }

    // Writes the document in the indented form through the atomic writer; false when it failed
    // (the old file is then kept).
    static bool writeJsonFile(const QJsonDocument &document, const QString &path);

    // Archive bounds: permission artefacts are small text files (the encoder takes 48,475 bytes).
    static constexpr ExtractBounds kArtefactArchiveBounds{1024 * 1024, 8 * 1024 * 1024};

    // The zip services unpack within `bounds` (base/boundedextract.h): an entry above them, or one
    // that does not come out whole, stops the extraction with false and the reason in `error`;
    // nothing cut short is left as a file.

    // Every entry into `folder` (ending in a separator), whole and byte for byte. Entries whose
    // name would leave the folder are refused and nothing of them is written. True when the
    // archive opened, had entries, and every entry was refused by none and written whole.
    static bool extractZipToFolder(const QString &folder, const QString &archive,
                                   ExtractBounds bounds = kArtefactArchiveBounds, QString *error = nullptr);
    // Every entry into the working directory under the last piece of its name; a last piece that
    // is not a plain name (a folder entry) is skipped. With `suffixes`, only entries whose last
    // piece ends in one of them are taken (the others are skipped quietly). True when every entry
    // taken was written whole.
    static bool extractZipFlat(const QString &archive, const QStringList &suffixes, ExtractBounds bounds,
                               QString *error = nullptr);
    // Entries copied in pieces into `folder` (ending in a separator, not created here). True when
    // the archive opened and every entry was written; an empty archive is true.
    static bool extractZipWithQuaZipFile(const QString &folder, const QString &archive, ExtractBounds bounds,
                                         QString *error = nullptr);

    // Whether a zip entry name stays inside the folder it is unpacked to: not empty, relative, no
    // drive letter, no backslash, every piece a plain name (no "." or ".." piece).
    static bool isSafeEntryName(const QString &name);

private:
    NpntFileStore();
    QString npntFolder = QStringLiteral("NPNT/");
    const QString dronePublicKeyFileName = QStringLiteral("dronePubliceKey.pem");
    const QString dgcaPublicKeyFileName = QStringLiteral("dgcaPubliceKey.pem");
    QString permissionArtifactFileName = QStringLiteral("permission_artifact_3.xml");
    QString rawLogFileName = QStringLiteral("rawLog.json");
};

// The whole file in a zero-terminated buffer from malloc (released by the caller with free), or
// null. `length` is the file's size.
char *readFileToBuffer(const char *path, uint32_t *length);

// Standard Base64 (RFC 4648, "=" padding, no line breaks) in a zero-terminated buffer from malloc,
// or null when the input is above 48,475 bytes (the text length is 16-bit).
char *base64Encode(const unsigned char *bytes, uint32_t n, uint16_t *outputLength = nullptr);

// Decoded bytes in a buffer from malloc (not terminated), or null: no valid characters, a count
// of valid characters not a multiple of four, or more than two "=". Characters outside the
// alphabet (line breaks, blanks) are skipped.
unsigned char *base64Decode(const char *text, uint16_t n, uint16_t *outputLength);

#endif // NPNTFILESTORE_H
