#ifndef SAVEFILE_H
#define SAVEFILE_H

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `data` in one step. A failed write (cannot open, short write,
// disk full, size limit) leaves the previous file as it was. On failure returns false and, when
// `error` is given, says why.
bool saveFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);

// Keeps the content of a stored file that could not be read (`bytes`, as read from `path`) as
// `path` + ".bad" before the caller writes a fresh one, so what it held is not lost with it; an
// older copy there is replaced. False, with the reason in `error`, when the copy could not be
// written: the caller then leaves the file as it is.
bool keepDamagedFileAside(const QString &path, const QByteArray &bytes, QString *error = nullptr);

#endif // SAVEFILE_H
