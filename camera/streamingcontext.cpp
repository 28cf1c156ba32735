#include "camera/streamingcontext.h"

namespace {
StreamingContext *g_context = nullptr;
}

StreamingContext *StreamingContext::current()
{
    return g_context;
}

void StreamingContext::setCurrent(StreamingContext *context)
{
    g_context = context;
}
