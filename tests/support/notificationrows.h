#ifndef NOTIFICATIONROWS_H
#define NOTIFICATIONROWS_H

#include "sync/flightnotificationlist.h"

#include <QStringList>

// The texts the flight-notice list shows, top row first.
inline QStringList notificationRowTexts()
{
    FlightNotificationList *list = FlightNotificationList::getInstance();
    QStringList out;
    for (int r = 0; r < list->rowCount(); ++r)
        out << list->data(list->index(r), FlightNotificationList::LogTextRole).toString();
    return out;
}

#endif // NOTIFICATIONROWS_H
