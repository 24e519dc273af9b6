#pragma once
// The tracing service, as the suite's components know it; it lives in the platform so the
// window system can trace too.
#include <ionwright/platform/Trace.h>
