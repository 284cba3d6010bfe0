// The attachment tree of multi-part objects: an attached actor's x and y are relative to its
// parent's stored position; these convert between relative and absolute positions.
#pragma once

#include "runtime/types.h"

// Makes one attached actor's position absolute and copies it to drawn_x/drawn_y; a root
// is left alone.
void attachment_to_absolute(u32 actor);
// Subtracts the parent's stored position (correct while the parent is absolute).
void attachment_to_relative(u32 actor);
// The actor, its later siblings and all their descendants back to relative, children before
// their parents.
void attachment_tree_to_relative(u32 actor);
