#ifndef MESSAGECAPTURE_H
#define MESSAGECAPTURE_H

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects every debug, warning and error message while it lives (one at a time), and still
// passes each on to the handler that was installed before.
class MessageCapture
{
public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture &) = delete;
    MessageCapture &operator=(const MessageCapture &) = delete;

    QStringList messages() const;
    // The first message that contains `text`, or a null text when none does.
    QString firstContaining(const QString &text) const;
};

#endif // MESSAGECAPTURE_H
