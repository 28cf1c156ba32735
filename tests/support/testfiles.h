#ifndef TESTFILES_H
#define TESTFILES_H

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtTest>

// Whole-file reads and writes for tests: a file that cannot be read reads as empty; a write
// reports whether every byte reached the file.
inline QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A write the running test depends on: a failed one fails it, naming the file.
inline void writeFileOrFail(const QString &path, const QByteArray &bytes)
{
    QVERIFY2(writeFileBytes(path, bytes), qPrintable(path));
}

#endif // TESTFILES_H
