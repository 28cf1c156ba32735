/*
 * Checks names and paths before they are used as folders or files, and converts between paths and
 * "file:" URLs. The three folder tests resolve both sides to canonical paths and share
 * insideCanonical(), differing in which path they resolve and whether the root itself counts.
 */
#include "base/pathname.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace {
// A newline or an escape in a folder name ends up in settings files, logs and the lists.
bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}
} // namespace

bool isSafePathName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || hasControlCharacter(name))
        return false;
    // "C:" style names are absolute on the systems the station also runs on.
    if (QDir::isAbsolutePath(name) || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return false;
    return true;
}

namespace {
bool insideCanonical(const QString &canonicalPath, const QString &canonicalRoot, bool allowRoot)
{
    // A path that does not exist has an empty canonical form; without this test two missing paths
    // would compare as equal.
    if (canonicalPath.isEmpty() || canonicalRoot.isEmpty())
        return false;
    if (canonicalPath == canonicalRoot)
        return allowRoot;
    // The closing slash keeps "/data/plans" from passing as inside "/data/plan". A root of "/"
    // already ends in one.
    const QString prefix = canonicalRoot.endsWith(QLatin1Char('/')) ? canonicalRoot : canonicalRoot + QLatin1Char('/');
    return canonicalPath.startsWith(prefix);
}
} // namespace

bool isStrictlyInsideFolder(const QString &path, const QString &root)
{
    if (path.isEmpty())
        return false;
    return insideCanonical(QFileInfo(path).canonicalFilePath(), QFileInfo(root).canonicalFilePath(), false);
}

bool canMakeFolderInside(const QString &path, const QString &root)
{
    const QString clean = QDir::fromNativeSeparators(path);
    // "P/K1" splits into parent "P" and name "K1"; a bare "K1" gets the parent ".". A trailing
    // slash leaves an empty name, which is refused below.
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    const QString name = clean.mid(slash + 1);
    const QString parent = slash < 0 ? QStringLiteral(".") : clean.left(slash);
    if (!isSafePathName(name) || slash == 0 || hasControlCharacter(clean))
        return false;
    // "P/K1/../K2" would resolve inside but be recorded as the plan "K1/../K2".
    const QStringList parts = clean.split(QLatin1Char('/'));
    for (const QString &part : parts) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    // The new folder does not exist yet, so its parent is resolved instead, and that parent may be
    // the root.
    return insideCanonical(QFileInfo(parent).canonicalFilePath(), QFileInfo(root).canonicalFilePath(), true);
}

bool resolvesInsideFolder(const QString &path, const QString &root)
{
    if (path.isEmpty())
        return false;
    QString folder = QFileInfo(path).path();
    // Climbs to the nearest existing folder: for "P/new/a.json" with only "P" present it goes from
    // "P/new" to "P". "." and "/" are their own parents, so the loop has to stop there.
    while (!QFileInfo::exists(folder) && folder != QLatin1String(".") && folder != QLatin1String("/"))
        folder = QFileInfo(folder).path();
    return insideCanonical(QFileInfo(folder).canonicalFilePath(), QFileInfo(root).canonicalFilePath(), true);
}

QString localPathFromUrlText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(t);
        // A "file:" text that is not a local file URL falls through and is returned as typed.
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return t;
}

QString fileUrlText(const QString &path)
{
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}
