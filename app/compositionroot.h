#ifndef COMPOSITIONROOT_H
#define COMPOSITIONROOT_H

// The one place where the station's objects are made and handed to the folders below the shell.
// Every installed interface (the X::current() of a lower folder) and every hook of the shell in
// a lower folder is installed by installServices(), which runs by itself when the application
// object is made: the station, the NPNT station and every test get the same wiring. What joins
// the station's singletons to one another (and so creates them) waits for joinStation(), which the
// start-up calls; the joins are also callable one at a time for the tests of one of them.
namespace CompositionRoot {
void installServices();
void joinStation();

// The flight-log download signed by the NPNT endpoint; the live tracker's flight figures.
void joinLogs();
// NPNT notices in the flight log; the registration check of an NPNT build.
void joinNpnt();
// The teams' network probe and stored team.
void joinTeams();
// The camera as the stream target of the drone requests and the topic tracker; a dropped link
// deletes the tracker's topic.
void joinDroneRequests();
// The vehicle's FTP client for the cloud's terrain run.
void joinCloud();
}

#endif // COMPOSITIONROOT_H
