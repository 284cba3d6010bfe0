// Switching the calling thread between an SDL GL context and the one that was current,
// straight through GLX. SDL waits for a round trip to the X server before every switch
// (tens of microseconds under a busy server), which a direct context does not need.
//
// It applies only where what SDL holds current is proven to be what GLX holds current: the
// context when the switch is made, and the caller's context at every entry. Wherever that
// is not so (another video driver, EGL, a context SDL does not know) or GLX refuses, nothing
// changes and the caller goes through SDL instead.
#pragma once

#include "platform/types.h"

struct tov_gl_direct;

// For the SDL context current on this thread (null: direct switching does not apply here).
tov_gl_direct* tov_gl_direct_open(void* context);
void tov_gl_direct_close(tov_gl_direct* direct);

// Makes the direct context current after remembering what is, when GLX holds current
// exactly what SDL does (sdl_context: SDL's current context, null for none). 0, or -1 with
// nothing changed.
int tov_gl_direct_enter(tov_gl_direct* direct, void* sdl_context);
// Makes current again what enter found, or releases the context when there was none. 0, or
// -1 with the direct context still current.
int tov_gl_direct_leave(tov_gl_direct* direct);
