// Actors for the sprite renderers: the game's quarter wave and brightness table in the fake
// image, sprite sets of frames of pieces, and actor records in guest memory.
#pragma once

#include <vector>

#include "game/actors/actor.h"
#include "game/render/sprites.h"
#include "level_fixture.h"

namespace levelgfx_test {

// Calls of actor_current_frame_wrapped (recorded through --wrap, then made).
u32& frame_calls();

struct piece_spec {
  i16 x, y;  // offset in pixels
  u32 flags;
  u32 picture;
  u32 effect = 0;
};

class SpriteTest : public LevelTest {
 protected:
  void SetUp() override;
  // A frame record whose piece list holds the pieces (each with the fixture's palette).
  u32 frame(const std::vector<piece_spec>& pieces);
  // A sprite set of one animation of the frames.
  u32 set(const std::vector<u32>& frames);
  // An actor at (x, y) pixels relative to the view, showing frame 0 of the set.
  u32 actor_at_view(u32 set, i32 x, i32 y);
  // The packets of a display chain so far.
  std::vector<u32> current() const { return chain(current_chain_head(0)); }
  std::vector<u32> inbetween() const { return chain(inbetween_chain_head(0)); }
  static u8 code(u32 p) { return rd8(p + 7); }
  std::vector<quad_packet> quads(bool second = false) const;
};

}  // namespace levelgfx_test
