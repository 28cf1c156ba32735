#ifndef LOGSSERVICES_H
#define LOGSSERVICES_H

// Hands the flight-log classes what they read from the shell and from the NPNT endpoint, which
// they cannot include themselves. Called once at start-up.
void installLogsServices();

#endif // LOGSSERVICES_H
