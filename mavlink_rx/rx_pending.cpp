// Handlers of the dispatch table that are not built yet. Each owner deletes its stubs from here
// when its own file takes them over.

#include "link/myserialport.h"
