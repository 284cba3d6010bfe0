// Routines of other subsystems that the player calls and that no header declares yet.
#pragma once

#include "runtime/types.h"

// Runs the actor's script threads one step (the script-driven actors).
void actor_script_step(u32 actor);
