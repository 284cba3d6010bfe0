// Routines the scripts, paths and sequences call whose subsystems are not built yet: named
// stand-ins. They are weak so that a test program can put recording fakes in their place.
#include "game/actors/pending_scripts.h"

#include "game/stand_in.h"

