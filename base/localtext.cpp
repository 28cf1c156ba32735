/*
 * Keeps one process-wide function pointer that setLookup() replaces and value() calls, answering
 * an empty text while it is null.
 */
#include "base/localtext.h"

namespace {

LocalText::Lookup &installed()
{
    static LocalText::Lookup lookup = nullptr;
    return lookup;
}

} // namespace

QString LocalText::value(const QString &textId)
{
    const Lookup lookup = installed();
    return lookup ? lookup(textId) : QString(QLatin1String(""));
}

void LocalText::setLookup(Lookup lookup)
{
    installed() = lookup;
}
