#ifndef TEAMSSERVICES_H
#define TEAMSSERVICES_H

// Gives the cloud teams the network probe and the stored default team of the settings.
void installTeamsServices();

#endif // TEAMSSERVICES_H
