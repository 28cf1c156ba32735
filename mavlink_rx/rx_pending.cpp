// Handlers of the dispatch table whose messages the station receives but does not act on: the
// vehicle's mission transfer replies are ignored, as no mission exchange runs over this link.

#include "link/myserialport.h"



void MySerialPort::handleMissionRequest(const mavlink_message_t &) {}
void MySerialPort::handleMissionCount(const mavlink_message_t &) {}
void MySerialPort::handleMissionAck(const mavlink_message_t &) {}
void MySerialPort::handleMissionItemInt(const mavlink_message_t &) {}
