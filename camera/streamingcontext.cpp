#include "camera/streamingcontext.h"

#include "base/installedinstance.h"

// Null until installed: the caller skips the request then.
StreamingContext *StreamingContext::current()
{
    return InstalledInstance<StreamingContext>::get();
}

StreamingContext *StreamingContext::setCurrent(StreamingContext *context)
{
    return InstalledInstance<StreamingContext>::set(context);
}
