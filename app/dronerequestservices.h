#ifndef DRONEREQUESTSERVICES_H
#define DRONEREQUESTSERVICES_H

// Gives the drone requests and the topic tracker the camera's live-video stream as their stream
// target, and deletes the tracker's topic whenever the vehicle link drops. Called once at start-up.
void installDroneRequestServices();

#endif // DRONEREQUESTSERVICES_H
