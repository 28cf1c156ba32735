#ifndef PROJECT_KMLDOCUMENT_H
#define PROJECT_KMLDOCUMENT_H

// The class lives with the plan lists that read and write it.
#include "mission/kmldocument.h"

#endif // PROJECT_KMLDOCUMENT_H
