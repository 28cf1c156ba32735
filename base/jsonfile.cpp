/*
 * Loads and saves whole JSON documents. Reading goes through parseJsonDocument(), so both entry
 * points share one failure report, and writing hands the text to saveFileAtomically().
 */
#include "base/jsonfile.h"

#include "base/savefile.h"

#include <QDebug>
#include <QFile>
#include <QJsonParseError>

QJsonDocument readJsonDocument(const QString &path)
{
    // Stays empty when the file does not open. Empty text does not parse, so the caller still gets
    // the warning and a null document.
    QByteArray text;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        text = file.readAll();
        file.close();
    }
    return parseJsonDocument(text);
}

QJsonDocument parseJsonDocument(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (document.isNull())
        qWarning().noquote() << "Error loading JSON:" << error.errorString() << "@" << error.offset;
    return document;
}

bool writeJsonDocument(const QString &path, const QJsonDocument &document, const char *owner)
{
    QString error;
    if (saveFileAtomically(path, document.toJson(QJsonDocument::Indented), &error))
        return true;
    qWarning().noquote() << owner << ": cannot write" << path << ":" << error;
    return false;
}
