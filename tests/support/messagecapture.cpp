/*
 * Qt's handler is a plain function with no object behind it, so the captured lines sit in
 * file-level state that the constructor resets and the handler fills.
 */
#include "messagecapture.h"

namespace {
QStringList s_messages;
QtMessageHandler s_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    s_messages << text;
    if (s_previous)
        s_previous(type, context, text);
}
} // namespace

MessageCapture::MessageCapture()
{
    s_messages.clear();
    s_previous = qInstallMessageHandler(collect);
}

MessageCapture::~MessageCapture()
{
    // The list survives this; the next constructor empties it.
    qInstallMessageHandler(s_previous);
    s_previous = nullptr;
}

QStringList MessageCapture::messages() const
{
    return s_messages;
}

QString MessageCapture::firstContaining(const QString &text) const
{
    for (const QString &line : s_messages) {
        if (line.contains(text))
            return line;
    }
    return QString();
}
