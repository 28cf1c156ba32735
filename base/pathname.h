#ifndef PATHNAME_H
#define PATHNAME_H

#include <QString>

// A name typed by the operator (or received from outside) that becomes one folder or file name:
// refused when empty, ".", "..", absolute or holding a "/", a "\" or a control character.
bool isSafePathName(const QString &name);

// Whether `path` lies strictly inside the folder `root` once both are resolved to canonical
// paths (symbolic links followed). A path that does not exist, or `root` itself, is not inside.
bool isStrictlyInsideFolder(const QString &path, const QString &root);

// Whether the folder `path` would be made strictly inside `root`: its parent folder exists and is
// `root` or lies inside it, its own name passes isSafePathName, and no part of it is "." or ".."
// or holds a control character (the path is recorded as the plan's name).
bool canMakeFolderInside(const QString &path, const QString &root);

// Whether `path` (which need not exist) stays inside `root` once the symbolic links on its way are
// followed: the nearest of its folders that exists is `root` or lies inside it.
bool resolvesInsideFolder(const QString &path, const QString &root);

// The local path of a file dialog's answer or a typed path: a "file:" URL becomes its decoded
// local path, anything else is returned trimmed but otherwise as typed.
QString localPathFromUrlText(const QString &text);

// The "file:" URL of a local path, every character a URL would misread percent-encoded.
QString fileUrlText(const QString &path);

#endif // PATHNAME_H
