#ifndef NPNTSERVICES_H
#define NPNTSERVICES_H

// Wires the NPNT endpoint to the services above it (the flight notifications).
void installNpntServices();

#endif // NPNTSERVICES_H
