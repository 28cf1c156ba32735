// Handlers of the dispatch table that are not built yet. Each owner deletes its stubs from here
// when its own file takes them over.

#include "link/myserialport.h"



void MySerialPort::handleMissionRequest(const mavlink_message_t &) {} // filled in by the mission exchange work
void MySerialPort::handleMissionCount(const mavlink_message_t &) {} // filled in by the mission exchange work
void MySerialPort::handleMissionAck(const mavlink_message_t &) {} // filled in by the mission exchange work
void MySerialPort::handleMissionItemInt(const mavlink_message_t &) {} // filled in by the mission exchange work
