// Per-host-thread guest state that several modules share.
#include "runtime/hle.h"

constinit thread_local u32 g_last_error = 0;
