#include "base/savefile.h"

#include <QSaveFile>

bool saveFileAtomically(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // commit() does not notice a short write of its buffer (disk full, size limit), so the
    // write and the flush are checked first.
    if (file.write(data) != data.size() || !file.flush()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool keepDamagedFileAside(const QString &path, const QByteArray &bytes, QString *error)
{
    return saveFileAtomically(path + QStringLiteral(".bad"), bytes, error);
}
