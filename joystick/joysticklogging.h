/*
 * Declares the logging category shared by the joystick code's debug and warning messages.
 */
#ifndef JOYSTICKLOGGING_H
#define JOYSTICKLOGGING_H

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcJoystick)

#endif // JOYSTICKLOGGING_H
