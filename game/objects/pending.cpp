// Routines the level objects call whose subsystems are not built yet: named stand-ins.
#include "game/objects/pending.h"

#include "game/stand_in.h"

void camera_apply_motion(u32) { GAME_STAND_IN("the scripted camera's shift (camera_apply_motion)"); }
