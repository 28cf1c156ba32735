#ifndef LOCALTEXT_H
#define LOCALTEXT_H

#include <QString>

// The operator's interface texts by text id, for folders below the shell that owns the text
// table. The composition root installs the shell's lookup when the application object is made;
// until then every id reads as an empty text, as a missing id does in the table.
namespace LocalText {

using Lookup = QString (*)(const QString &textId);

QString value(const QString &textId);
// Null puts the empty-text default back.
void setLookup(Lookup lookup);

} // namespace LocalText

#endif // LOCALTEXT_H
