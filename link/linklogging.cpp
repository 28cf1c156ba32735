/*
 * Defines the link's logging categories once for the files that declare them.
 */
#include "link/linklogging.h"

Q_LOGGING_CATEGORY(lcLink, "vantrel.link")
Q_LOGGING_CATEGORY(lcReceive, "vantrel.receive")
