/*
 * Builds guest-memory sprites for tests and reads back the quads drawn from them. SetUp fixes the
 * tables and view, then pieces go into a frame, frames into a set, and the set onto an actor
 * placed relative to the view. A link-time wrapper counts current-frame lookups.
 */
#include "sprite_fixture.h"

#include <cmath>

#include "game/actors/frames.h"
#include "game/flow/flow.h"
#include "game/flow/sprite_set.h"
#include "game/render/fade.h"
#include "game/render/sprite_piece.h"
#include "graphics/game_words.h"
#include "runtime/reset.h"

extern "C" u32 __real__Z27actor_current_frame_wrappedj(u32 actor);

namespace levelgfx_test {

u32& frame_calls() {
  static u32 n = 0;
  return n;
}
namespace {
void clear_calls() { frame_calls() = 0; }
// Clears the count on a runtime reset, so it does not carry over.
TOV_ON_RESET(clear_calls);
}  // namespace

void SpriteTest::SetUp() {
  LevelTest::SetUp();
  // Entries are 16.16 sines in steps of 1/256 turn: entry 32 is sin 45°, 46341.
  for (u32 i = 0; i < kQuarterWaveEntries; ++i)
    wr32(sine_quarter_wave + 4 * i,
         static_cast<u32>(static_cast<i32>(std::lround(std::sin(i * 2 * M_PI / 256) * 65536))));
  for (u32 i = 0; i < 32; ++i) wr32(brightness_table + 4 * i, 0x808080);
  screen_tint = 0x808080;
  view_origin_x = 1000u << 16;
  view_origin_y = 500u << 16;
  view_half_step_x = 0;
  view_half_step_y = 0;
  frame_counter = 50;
}

u32 SpriteTest::frame(const std::vector<piece_spec>& pieces) {
  const u32 list = scratch(4 * static_cast<u32>(pieces.size() + 1));
  for (size_t i = 0; i < pieces.size(); ++i) {
    const piece_spec& s = pieces[i];
    const u32 p = scratch(sizeof(sprite_piece_drawn));
    // Narrowing y to 16 bits keeps a negative y's sign bits out of x: (-1, 2) packs to 0xFFFF0002.
    guest_write(p, sprite_piece_drawn{static_cast<u32>(static_cast<u16>(s.x)) << 16 | static_cast<u16>(s.y),
                                      s.flags, s.picture, palette_, s.effect});
    wr32(list + 4 * static_cast<u32>(i), p);
  }
  const u32 f = scratch(sizeof(sprite_frame));
  wr32(f + offsetof(sprite_frame, pieces), list);
  return f;
}

u32 SpriteTest::set(const std::vector<u32>& frames) {
  const u32 slots = scratch(4 * static_cast<u32>(frames.size() + 1));
  for (size_t i = 0; i < frames.size(); ++i) wr32(slots + 4 * static_cast<u32>(i), frames[i]);
  const u32 anims = scratch(8);
  wr32(anims, slots);
  const u32 s = scratch(sizeof(sprite_set));
  wr32(s, anims);
  return s;
}

u32 SpriteTest::actor_at_view(u32 s, i32 x, i32 y) {
  const u32 a = scratch(kActorBytes);
  actor* r = guest_rec<actor>(a);
  r->sprite_set = s;
  // Unsigned addition lets negative offsets wrap correctly: x = -8 gives 1000 - 8 = 992 px.
  r->x = static_cast<i32>(view_origin_x.get() + (static_cast<u32>(x) << 16));
  r->y = static_cast<i32>(view_origin_y.get() + (static_cast<u32>(y) << 16));
  r->scale_x = r->scale_y = 0x10000;
  return a;
}

std::vector<quad_packet> SpriteTest::quads(bool second) const {
  std::vector<quad_packet> out;
  // The mask drops bit 1, so quads match whether or not it is set.
  for (u32 p : second ? inbetween() : current())
    if ((code(p) & 0xFD) == kPacketQuad) out.push_back(guest_read<quad_packet>(p));
  return out;
}

}  // namespace levelgfx_test

// The linker's --wrap option sends outside callers here; __real_ reaches the game's function, so
// its result is unchanged.
extern "C" u32 __wrap__Z27actor_current_frame_wrappedj(u32 actor) {
  ++levelgfx_test::frame_calls();
  return __real__Z27actor_current_frame_wrappedj(actor);
}
