#ifndef CAMERASERVICES_H
#define CAMERASERVICES_H

// Hands the camera classes what they read from the shell and the flight figures, which they cannot
// include themselves. Called once at start-up.
void installCameraServices();

#endif // CAMERASERVICES_H
