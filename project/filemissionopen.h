#ifndef PROJECT_FILEMISSIONOPEN_H
#define PROJECT_FILEMISSIONOPEN_H

// The class lives with the plan lists that read and write it.
#include "mission/filemissionopen.h"

#endif // PROJECT_FILEMISSIONOPEN_H
