/*
 * Builds a small level in guest memory for tests and stands in for the routines that level-object
 * code calls. The constructor prepares the sprite set and random seeds; a test then adds actors,
 * cell records and map cells through methods that write the guest tables directly. Calls to the
 * neighbours land in the __wrap_ functions at the end, which append to one log, while the tile
 * lookup also walks the map and the camera shifts x. That log is shared by the whole process and
 * emptied by a reset and by each new world, so hooks must be set after construction.
 */
#include "support/objects_world.h"

#include <initializer_list>

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/collision/tile_map.h"
#include "game/flow/loader.h"
#include "graphics/game_words.h"
#include "runtime/guest_mem.h"
#include "runtime/reset.h"

namespace tov_test {

objects_log& objects_calls() {
  static objects_log log;
  return log;
}

namespace {
// Assigning a fresh log also drops the on_draw and on_cell_lookup hooks, so a lambda that captured
// a finished test's locals is not called later.
void clear_log() { objects_calls() = objects_log{}; }
TOV_ON_RESET(clear_log);

// A type counts as present once one of these four fields of its 24-byte entry is nonzero, so
// actor() keeps an entry the test filled in itself.
bool has_type(u32 type) {
  const actor_type_entry* e = actor_type_at(actor_type_table + 24 * type);
  return e->flags != 0 || e->notify != 0 || e->update != 0 || e->draw != 0;
}
}  // namespace

objects_world::objects_world(u32 w_blocks, u32 h_blocks) : tiles_(w_blocks, h_blocks) {
  objects_calls() = objects_log{};
  std::vector<std::vector<u32>> anims;
  for (u32 a = 0; a < kAnimations; ++a) {
    std::vector<u32> frames;
    for (u32 f = 0; f < kFramesPerAnimation; ++f) frames.push_back(actors().frame());
    anims.push_back(frames);
  }
  common_ = actors().sprite_set(anims, true);
  player_common_set = common_;
  actors().type(92, 7);  // list 8
  seed(0x12345678, 0x2468ACE1);
}

u32 objects_world::actor(u32 type, i32 x_px, i32 y_px) {
  if (!has_type(type)) actors().type(type, 2);
  const u32 a = actor_spawn(type, fx(x_px), fx(y_px), common_);
  EXPECT_NE(a, 0u) << "actor pool full";
  return a;
}

objects_world& objects_world::record(u16 index, u16 shape_word, u16 attribute, u16 replacement) {
  // The upper bits of index pick a group pointer and the low five a 16-byte record: index 37 is
  // record 5 of group 1, 80 bytes in. The group must already exist.
  const u32 rec = rd32(tiles_.groups() + 4 * (index >> 5)) + 16 * (index & 31u);
  tile_cell_record r{};
  r.shape = shape_word, r.attribute = attribute, r.replacement = replacement;
  guest_write(rec, r);
  return *this;
}

namespace {
// Guest address of a cell's 16-bit word, or 0 when its block pointer is null. With a width of 4
// blocks, cell (10, 3) lies in block 1 at 8 + 2 * 2 + 3 * 16 = 60 bytes.
u32 cell_word_at(u32 map, u32 cx, u32 cy) {
  const u32 width = rd32(map + 12);
  const u32 block = rd32(map + 44 + 4 * ((cy / 8) * width + cx / 8));
  return block == 0 ? 0 : block + 8 + (cx % 8) * 2 + (cy % 8) * 16;
}
}  // namespace

objects_world& objects_world::map_cell(u32 cx, u32 cy, u16 index) {
  wr16(cell_word_at(tiles_.map(), cx, cy), index);
  return *this;
}

u16 objects_world::map_cell(u32 cx, u32 cy) const { return rd16(cell_word_at(tiles_.map(), cx, cy)); }

objects_world& objects_world::attribute(u32 n, u32 flags, u32 word1) {
  wr32(tile_attribute_entry_at(n), flags);
  wr32(tile_attribute_entry_at(n) + 4, word1);
  return *this;
}

objects_world& objects_world::table(u32 va, const std::vector<i32>& words) {
  for (size_t i = 0; i < words.size(); ++i) wr32(va + 4 * static_cast<u32>(i), static_cast<u32>(words[i]));
  return *this;
}

void objects_world::seed(u32 first, u32 second) {
  random_state_first = static_cast<i32>(first);
  random_state_second = static_cast<i32>(second);
}

}  // namespace tov_test

// --- the neighbours, recorded (the objects tests link these with --wrap) ---------------------
using tov_test::objects_calls;

namespace {
void record_draw(const char* how, u32 a) {
  const actor* r = actor_at(a);
  objects_calls().draws.push_back({how, a, r->anim, r->frame, r->x, r->y, r->effect_value,
                                   static_cast<i32>(r->colour_table), r->angle, r->scale_x, r->scale_y});
  // Runs after the values were copied into the log, so a hook that changes the actor leaves this
  // entry as it was.
  if (objects_calls().on_draw) objects_calls().on_draw(a);
}
}  // namespace

extern "C" {
// The linker's --wrap matches mangled names, which encode the parameter types (j unsigned, i int);
// a neighbour whose signature changes needs a new name here.
void __wrap__Z17sprite_draw_actorj(u32 a) { record_draw("rotated", a); }
void __wrap__Z24sprite_draw_actor_simplej(u32 a) { record_draw("simple", a); }
void __wrap__Z10fade_startjjjjjjj(u32 n, u32 c0, u32 c1, u32 c2, u32 c3, u32 c4, u32 c5) {
  objects_calls().fades.push_back({n, c0, c1, c2, c3, c4, c5});
}
// The map model of the actor world: blocks of 8 x 8 cell words after an 8-byte header.
u32 __wrap__Z12tile_cell_atjii(u32 map, i32 x, i32 y) {
  // Runs before the map is read, so a change the hook makes to the map counts for this very
  // lookup.
  if (objects_calls().on_cell_lookup) objects_calls().on_cell_lookup();
  const u32 width = rd32(map + 12);
  // The top 8 bits select the block and the next 3 the cell: x = 0x012C0000 gives block 1 and,
  // from 9 & 7, cell 1.
  const u32 block = rd32(map + 44 + 4 * static_cast<u32>((y >> 24) * static_cast<i32>(width) + (x >> 24)));
  if (block == 0) return 0;
  return block + 8 + ((static_cast<u32>(x) >> 21) & 7) * 2 + ((static_cast<u32>(y) >> 21) & 7) * 16;
}
void __wrap__Z23camera_apply_projectionj(u32 a) {
  ++objects_calls().camera_motions;
  actor* r = actor_at(a);
  // Added as unsigned so that a large shift wraps instead of overflowing a signed value.
  r->x = static_cast<i32>(static_cast<u32>(r->x) + static_cast<u32>(objects_calls().camera_shift));
}
void __wrap__Z16player_take_itemj(u32 a) { objects_calls().items_taken.push_back({a, actor_at(a)->type}); }
u32 __wrap__Z22player_proximity_voicejj(u32 a, u32 group) {
  objects_calls().proximity.push_back({a, group});
  return 0;
}
u32 __wrap__Z10voice_playj(u32 clip) {
  objects_calls().voices_played.push_back(clip);
  return 0;
}
void __wrap__Z17voice_queue_groupj(u32 group) { objects_calls().voices_queued.push_back(group); }
void __wrap__Z8sfx_playji(u32 effect, i32 level) { objects_calls().sounds.push_back({effect, level}); }
void __wrap__Z23sfx_play_at_actor_fixedjj(u32 a, u32 effect) {
  objects_calls().at_actor.push_back({a, effect});
}
void __wrap__Z20collision_unregisterj(u32 a) { objects_calls().unregistered.push_back(a); }
void __wrap__Z11player_hurtv() { ++objects_calls().hurts; }
void __wrap__Z10crt_printfjSt16initializer_listIjE(u32 format, std::initializer_list<u32>) {
  objects_calls().printed.push_back(format);
}
}
