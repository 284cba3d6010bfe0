#include "support/actor_neighbours.h"

#include "game/actors/actor.h"
#include "game/render/sprite_piece.h"
#include "game/render/sprites.h"
#include "game/render/tiles.h"
#include "runtime/guest_mem.h"
#include "runtime/reset.h"

namespace tov_test {

std::vector<neighbour_call>& neighbour_log() {
  static std::vector<neighbour_call> log;
  return log;
}

std::vector<neighbour_call> neighbour_calls(const std::string& name) {
  std::vector<neighbour_call> out;
  for (const neighbour_call& c : neighbour_log())
    if (c.name == name) out.push_back(c);
  return out;
}

namespace {
void record(const char* name, std::vector<u32> args) { neighbour_log().push_back({name, std::move(args)}); }
void clear_log() { neighbour_log().clear(); }
TOV_ON_RESET(clear_log);
}  // namespace

}  // namespace tov_test

using tov_test::record;

// Weak, so that a world of its own (the objects world) may record the same calls its own way.

// The collision registry, recorded in the programs that link with --wrap for it.
extern "C" [[gnu::weak]] void __wrap__Z18collision_registerjjjj(u32 a, u32 mask, u32 cls, u32 test) {
  record("collision_register", {a, mask, cls, test});
}
extern "C" [[gnu::weak]] void __wrap__Z20collision_unregisterj(u32 a) { record("collision_unregister", {a}); }
extern "C" [[gnu::weak]] void __wrap__Z21collision_purge_listsv() { record("collision_purge_lists", {}); }
extern "C" [[gnu::weak]] void __wrap__Z21collision_clear_listsv() { record("collision_clear_lists", {}); }

// The actor tests record the renderer's calls (--wrap) in place of drawing.
extern "C" [[gnu::weak]] void __wrap__Z17sprite_draw_actorj(u32 a) {
  const actor* r = actor_at(a);
  record("sprite_draw_actor", {a, static_cast<u32>(r->anim), static_cast<u32>(r->frame),
                               static_cast<u32>(r->x), static_cast<u32>(r->y), r->flags});
}

// The actor tests link with --wrap for the packet writer, so its fills are recorded, not drawn.
extern "C" [[gnu::weak]] void __wrap__Z16packet_fill_rectjjjjjjj(u32 rect, u32 x, u32 y, u32 w, u32 h,
                                                                 u32 colour, u32 effect) {
  record("packet_fill_rect", {rect, x, y, w, h, colour, effect});
}

// The actor tests read the map through a plain probe of their own (--wrap), so that a map
// test stands apart from the tile renderer's checks.
extern "C" [[gnu::weak]] u32 __wrap__Z17tile_attribute_atjjii(u32 map, u32 groups, i32 x, i32 y) {
  const u32 width = rd32(map + 12);
  const u32 block = rd32(map + 44 + 4 * static_cast<u32>((y >> 24) * static_cast<i32>(width) + (x >> 24)));
  if (block == 0) return rd32(groups);
  const u32 cell = rd16(block + 8 + ((x >> 21) & 7) * 2 + ((y >> 21) & 7) * 16);
  return rd32(groups + 4 * (cell >> 5)) + (cell & 31) * 16;
}
