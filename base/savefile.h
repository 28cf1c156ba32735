#ifndef SAVEFILE_H
#define SAVEFILE_H

#include <QByteArray>
#include <QString>

// Replaces the file at `path` with `data` in one step. A failed write (cannot open, short write,
// disk full, size limit) leaves the previous file as it was. On failure returns false and, when
// `error` is given, says why.
bool saveFileAtomically(const QString &path, const QByteArray &data, QString *error = nullptr);

#endif // SAVEFILE_H
