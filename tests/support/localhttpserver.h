#ifndef LOCALHTTPSERVER_H
#define LOCALHTTPSERVER_H

// The tests' one HTTP fake is CloudFake; this older name stays for the tests that only need a
// scripted default reply.
#include "cloudfake.h"

using LocalHttpServer = CloudFake;

#endif // LOCALHTTPSERVER_H
