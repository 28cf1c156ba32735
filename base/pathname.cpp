#include "base/pathname.h"

#include <QDir>
#include <QFileInfo>

bool isSafePathName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return false;
    // "C:" style names are absolute on the systems the station also runs on.
    if (QDir::isAbsolutePath(name) || (name.size() >= 2 && name.at(1) == QLatin1Char(':')))
        return false;
    return true;
}

namespace {
bool insideCanonical(const QString &canonicalPath, const QString &canonicalRoot, bool allowRoot)
{
    if (canonicalPath.isEmpty() || canonicalRoot.isEmpty())
        return false;
    if (canonicalPath == canonicalRoot)
        return allowRoot;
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
    const int slash = clean.lastIndexOf(QLatin1Char('/'));
    const QString name = clean.mid(slash + 1);
    const QString parent = slash < 0 ? QStringLiteral(".") : clean.left(slash);
    if (!isSafePathName(name) || slash == 0)
        return false;
    return insideCanonical(QFileInfo(parent).canonicalFilePath(), QFileInfo(root).canonicalFilePath(), true);
}
