#ifndef JSONFILE_H
#define JSONFILE_H

#include <QJsonDocument>
#include <QString>

// Plan and data files are whole JSON documents.

// Reads and parses the file at `path`. A missing or unreadable file reads as empty text. When the
// text does not parse, logs the warning "Error loading JSON:" with the parser's error, "@" and the
// offset, and returns a null document.
QJsonDocument readJsonDocument(const QString &path);

// Parses `text` the same way, with the same warning when it does not parse.
QJsonDocument parseJsonDocument(const QByteArray &text);

// Writes `document` in the indented form (keys sorted) through the atomic writer, so a failed
// write keeps the old file; the failure is logged with `owner` and returned as false.
bool writeJsonDocument(const QString &path, const QJsonDocument &document, const char *owner);

#endif // JSONFILE_H
