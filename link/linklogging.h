#ifndef LINKLOGGING_H
#define LINKLOGGING_H

#include <QLoggingCategory>

// Debug output of the vehicle link ("vantrel.link") and the receive path ("vantrel.receive"); the
// station keeps them quiet unless QT_LOGGING_RULES switches them on.
Q_DECLARE_LOGGING_CATEGORY(lcLink)
Q_DECLARE_LOGGING_CATEGORY(lcReceive)

#endif // LINKLOGGING_H
