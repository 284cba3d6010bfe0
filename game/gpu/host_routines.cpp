// The game routines that the host's widened drawing runs: the player's sprite and the tile
// blocks of the wider view.
#include "game/render/sprites.h"
#include "game/render/tiles.h"
#include "graphics/graphics_guest.h"

namespace {

constexpr tov_graphics_game_routines kRoutines = {sprite_draw_actor, tile_draw_block};

struct installer {
  installer() { tov_graphics_set_game_routines(&kRoutines); }
};
const installer g_install;

}  // namespace
