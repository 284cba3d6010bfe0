// The front-end screens over a small world: glyph text and text actors, the HUD and the score
// awards, the title menu and password entry. The renderer, the sound layer and the host's menus
// are recording doubles (screens_fakes.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "frontend/game_links.h"
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/flow/flow.h"
#include "game/flow/hub.h"
#include "game/flow/hud.h"
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/flow/menu_text.h"
#include "game/flow/progress.h"
#include "game/flow/title.h"
#include "game/movement/movement.h"
#include "game/platform/app_words.h"
#include "game/platform/input.h"
#include "game/platform/pad.h"
#include "game/platform/ui_strings.h"
#include "game/player/player.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"
#include "screens_fakes.h"
#include "support/actor_world.h"
#include "support/game_kit.h"

namespace {

using screens_fakes::call;
using screens_fakes::g;
using screens_fakes::of;
namespace F = screens_fakes;

// One pixel in 16.16 fixed point, and so also a scale of 1.0.
constexpr i32 kPx = 0x10000;
constexpr u32 kTextList = 3;  // the type's list nibble: list 4

// Base of all the fixtures here: a fresh actor world with the few types the tests spawn, and an
// empty call log. The derived fixtures build on its SetUp, so they may spawn at once.
class Screens : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    F::reset();
    world_ = std::make_unique<tov_test::actor_world>();
    world_->type(kTextActorType, kTextList, 0, 0, menu_text_actor_address);
    world_->type(kFloatingNumberType, 8);
    // The closing 250 is what the type is worth in points; the award test sees the score go from
    // 100 to 350 by it.
    world_->type(7, 0, 0, 0, 0, 0, 0, 250);
  }
  void TearDown() override {
    // The world goes before the base fixture is torn down, the reverse of the order in SetUp.
    world_.reset();
    GameTest::TearDown();
  }
  // A still text actor (frame -1) of its own string.
  u32 text_actor(u32 id, i32 x_px, i32 y_px, const std::string& s) {
    const u32 a = actor_spawn(kTextActorType, x_px * kPx, y_px * kPx, 0);
    actor* r = actor_at(a);
    // local0 is the id that actor_find matches, and local1 the guest address of the string.
    r->local0 = static_cast<i32>(id);
    r->local1 = static_cast<i32>(text(s));
    // Frame -1 keeps the text still; tests that want it to wave set frame 0.
    r->frame = -1;
    r->scale_x = r->scale_y = kPx;
    return a;
  }
  // Only the plain draws count as glyphs, so text that goes out through the scaled or full draw is
  // absent from this list.
  static std::vector<call> glyphs() { return of("simple"); }
  std::unique_ptr<tov_test::actor_world> world_;
};

// --- glyph text

TEST_F(Screens, SpellingPlacesGlyphsAtTheirAdvance) {
  // The empty string does not matter, as menu_spell_text is handed its text; the actor lends its
  // fields for the draws.
  const u32 a = text_actor(1, 0, 0, "");
  struct row {
    u32 font, size;
    std::string text;
    std::vector<i32> x;  // 16.16 pen of each drawn glyph
    i32 scale;
  };
  // A glyph's advance is its width times the scale, plus 2 px that are not scaled. An "A" in the
  // small font is 11 px wide, so the next pen is 13 px on; at size 5 the scale is a half, giving
  // 5.5 + 2 = 7.5 px, or 0x78000. Size 0 draws at full scale, as size 10 does. The space moves the
  // pen but is not drawn.
  const std::vector<row> rows = {
      {kSmallFont, 0, "A B", {100 * kPx, 100 * kPx + 0x148000}, kPx},  // 11 + 2 + 5.5 + 2 px
      {kSmallFont, 10, "AB", {100 * kPx, 113 * kPx}, kPx},
      {kLargeFont, 0, "AB", {100 * kPx, 118 * kPx}, kPx},
      {kSmallFont, 5, "AB", {100 * kPx, 100 * kPx + 0x78000}, kPx / 2},  // 5.5 + 2 px
  };
  for (const row& r : rows) {
    F::reset();
    actor_at(a)->path_flags = r.size << kTextSizeShift;
    menu_spell_text(100 * kPx, 50 * kPx, r.font, 0, 0, -1, text(r.text), a);
    const std::vector<call> drawn = glyphs();
    ASSERT_EQ(drawn.size(), r.x.size()) << r.text;
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].args[F::kX], r.x[i]) << r.text << " size " << r.size;
      EXPECT_EQ(drawn[i].args[F::kY], 50 * kPx);
      EXPECT_EQ(drawn[i].args[F::kScaleX], r.scale);
      // A glyph's frame is its character code less 32. With at most two glyphs drawn, the first
      // and last characters are the right ones to compare, which skips the space in "A B".
      EXPECT_EQ(drawn[i].args[F::kFrame], r.text[i == 0 ? 0 : r.text.size() - 1] - 32);
    }
    // Put back as it was, apart from the host's mark.
    EXPECT_EQ(actor_at(a)->x, 0);
    // The half-size row shows that this is a real restore: its glyphs were drawn at kPx / 2.
    EXPECT_EQ(actor_at(a)->scale_x, kPx);
    EXPECT_EQ(actor_at(a)->frame, -1);
    EXPECT_NE(actor_at(a)->flags2 & kHostScaledMark, 0u);
  }
}

// A pen (or a waved line) past the top of its word wraps as the game's word does.
TEST_F(Screens, ThePenWrapsAtTheTopOfItsWord) {
  const u32 a = text_actor(1, 0, 0, "");
  // 0x7FFF0000 plus the 20.5 px advance is 0x80138000, which is negative as an i32. The expected
  // sum is formed unsigned because signed overflow is undefined in C++.
  const i32 top = 0x7FFF0000;
  menu_spell_text(top, 0, kSmallFont, 0, 0, -1, text("A B"), a);
  std::vector<call> drawn = glyphs();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[1].args[F::kX], static_cast<i32>(static_cast<u32>(top) + 0x148000));
  F::reset();
  // The largest i32, so a wave offset above zero turns the line negative. The test wants at least
  // one of the four glyphs to show that.
  const i32 line = 0x7FFFFFFF;
  // The argument before the text is the wave phase: 0 is a running wave at its start, while -1
  // turns the wave off.
  menu_spell_text(0, line, kSmallFont, 0, 0, 0, text("!!!!"), a);
  drawn = glyphs();
  ASSERT_EQ(drawn.size(), 4u);
  bool wrapped = false;
  for (const call& c : drawn) {
    wrapped = wrapped || c.args[F::kY] < 0;
    const u32 sum = static_cast<u32>(c.args[F::kX]) + static_cast<u32>(line);
    // The multiplication by 23 wraps as unsigned, and only then is the result read as signed and
    // shifted. The mask brings the step into 0 to 255 before the sine lookup.
    const i32 t = ((static_cast<i32>(23 * sum) >> 16) + 13 * 1) & 0xFF;
    EXPECT_EQ(c.args[F::kY], static_cast<i32>(static_cast<u32>(line) + static_cast<u32>(3 * sine_steps(t))));
  }
  EXPECT_TRUE(wrapped);
}

TEST_F(Screens, NullTextDrawsNothingAndLeavesTheActor) {
  const u32 a = text_actor(1, 3, 4, "X");
  // The whole actor is kept for a byte comparison. That covers kHostScaledMark too, so with null
  // text the routine may not even set the mark it leaves after a normal draw.
  const actor before = *actor_at(a);
  menu_spell_text(100 * kPx, 50 * kPx, kSmallFont, 0, 0, -1, 0, a);
  EXPECT_TRUE(g().log.empty());
  EXPECT_EQ(std::memcmp(&before, actor_at(a), sizeof before), 0);
}

TEST_F(Screens, TheHostsScaledTextDrawsScaled) {
  const u32 a = text_actor(1, 0, 0, "");
  // Must follow the reset in SetUp, which clears the answer. The text has no reduced size here, so
  // it is this answer alone that sends the glyphs to the scaled draw.
  g().scaled_text = 1;
  menu_spell_text(0, 0, kSmallFont, 0, 0, -1, text("AB"), a);
  EXPECT_EQ(of("scaled").size(), 2u);
  EXPECT_TRUE(glyphs().empty());
}

TEST_F(Screens, FlashRunsFourCallsPerColourAndEndsAtIndexTen) {
  // Gives each colour entry a value that shows its index, so 0x109 in the log means entry 9.
  for (u32 i = 0; i < 16; ++i) wr32(text_flash_colours + 4 * i, 0x100 + i);
  const u32 a = text_actor(1, 0, 0, "");
  // Starts the flash at entry 9, one short of its end, so that five calls are enough to see both
  // the change of colour and the stop.
  actor_at(a)->path_flags = kTextFlash | (9u << kTextFlashColourShift);
  std::vector<i32> colours;
  for (int call = 0; call < 5; ++call) {
    F::reset();
    // The phase of 0 would normally wave the glyphs; the check on y below shows that the flash
    // takes precedence.
    menu_spell_text(0, 0, kSmallFont, 0, 0, 0, text("AB"), a);
    const std::vector<screens_fakes::call> drawn = glyphs();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].args[F::kColour], drawn[1].args[F::kColour]);
    EXPECT_EQ(drawn[0].args[F::kY], 0);  // no wave while flashing
    colours.push_back(drawn[0].args[F::kColour]);
  }
  // Calls one to four use entry 9 and the fifth uses entry 10. That fifth call still draws in the
  // flash colour, but clears the flag on its way out.
  EXPECT_EQ(colours, (std::vector<i32>{0x109, 0x109, 0x109, 0x109, 0x10A}));
  EXPECT_EQ(actor_at(a)->path_flags & kTextFlash, 0u);
  EXPECT_EQ((actor_at(a)->path_flags >> kTextFlashColourShift) & 15, 10u);
  // The flash colour is lent to the actor for the draw only, so its own 0 is back in the field.
  EXPECT_EQ(actor_at(a)->effect_value, 0);
  F::reset();
  menu_spell_text(0, 0, kSmallFont, 0, 0, -1, text("A"), a);
  EXPECT_EQ(glyphs().at(0).args[F::kColour], 0);  // its own colour again
}

TEST_F(Screens, WaveMovesGlyphsWithThePen) {
  const u32 a = text_actor(1, 0, 0, "");
  menu_spell_text(10 * kPx, 20 * kPx, kSmallFont, 0, 0, 0x40000, text("!!"), a);
  const std::vector<call> drawn = glyphs();
  ASSERT_EQ(drawn.size(), 2u);
  for (const call& c : drawn) {
    // The wave takes the sum of pen x, line y and phase. Using the logged x of each glyph makes
    // the expected height follow the pen, so two equal characters stand at different heights.
    const u32 sum = static_cast<u32>(c.args[F::kX]) + static_cast<u32>(20 * kPx) + 0x40000;
    const i32 t = ((static_cast<i32>(23 * sum) >> 16) + 13 * 1) & 0xFF;
    EXPECT_EQ(c.args[F::kY], 20 * kPx + 3 * sine_steps(t));
  }
  EXPECT_NE(drawn[0].args[F::kY], drawn[1].args[F::kY]);
}

TEST_F(Screens, WavePhaseAdvancesOncePerWavingActor) {
  const u32 a = text_actor(1, 10, 10, "A"), b = text_actor(2, 10, 30, "B");
  text_actor(3, 10, 50, "C");
  // Frame 0 on the first two makes them wave; the third stays at -1 and must add nothing to the
  // phase.
  actor_at(a)->frame = 0;
  actor_at(b)->frame = 0;
  actor_at(b)->path_flags = 1u << kTextWaveSpeedShift;  // half speed
  g_menu_wave_phase = 0;
  actor_list_draw(actor_lists.get(kTextList + 1).head);
  // The first actor adds 0x10000 and the second, its speed shifted down by one, adds 0x8000. The
  // third adds nothing.
  EXPECT_EQ(g_menu_wave_phase, 0x18000);
  // Glyph drawing uses the frame field for characters, so the 0 that marks a waving actor has to
  // be put back.
  EXPECT_EQ(actor_at(a)->frame, 0);
  EXPECT_EQ(glyphs().size(), 3u);
  // No wave running: nothing advances.
  g_menu_wave_phase = -1;
  menu_text_actor(a);
  EXPECT_EQ(g_menu_wave_phase, -1);
  g_menu_wave_phase = 0x7FFFFFFF;
  menu_wave_advance(2);
  // 0x7FFFFFFF + 2 is 0x80000001, and losing the top bit leaves 1. A running phase thus stays
  // non-negative and cannot turn into the -1 that means no wave.
  EXPECT_EQ(g_menu_wave_phase, 1);
}

TEST_F(Screens, TextActorKindsAndHiding) {
  // The handler's switch table names five places inside it, in their code order.
  const u32 cases[6] = {0x40BD00, 0x40BD20, 0x40BD40, 0x40BD60, 0x40BD80, 0x40BD00};
  for (u32 i = 0; i < 6; ++i) wr32(text_kind_cases + 4 * i, cases[i]);
  // The string table has one word per index, while the record table has 8 bytes per index with the
  // string address first.
  wr32(text_kind_strings + 4 * 2, text("TAB"));
  wr32(text_kind_records + 8 * 3, text("REC"));
  const u32 a = text_actor(5, 0, 0, "OWN");
  struct row {
    i32 kind, index;
    u32 flags, level_bits;
    std::vector<i32> frames;
    std::string note;
  };
  // Kind 0 falls outside the switch and still draws the own string. An index equal to
  // kTextKindRecords is one past the record table and draws nothing. Kind 4 draws a single picture
  // at frame 0 although the actor's frame is -1.
  const std::vector<row> rows = {
      {0, 0, 0, 0, {'O' - 32, 'W' - 32, 'N' - 32}, "kind 0: own string"},
      {1, 0, 0, 0, {'O' - 32, 'W' - 32, 'N' - 32}, "own string"},
      {2, 2, 0, 0, {'T' - 32, 'A' - 32, 'B' - 32}, "string table"},
      {3, 3, 0, 0, {'R' - 32, 'E' - 32, 'C' - 32}, "record table"},
      {3, static_cast<i32>(kTextKindRecords), 0, 0, {}, "record past its table"},
      {4, 0, 0, 0, {0}, "own picture"},
      {6, 0, 0, 0, {'O' - 32, 'W' - 32, 'N' - 32}, "sixth entry"},
      {1, 0, kTextHidden, 0, {}, "hidden"},
      {1, 0, kTextHideOnLevelBit, 2, {}, "hidden on the level"},
      {1, 0, kTextHideOnLevelBit, 0, {'O' - 32, 'W' - 32, 'N' - 32}, "shown off the level"},
      {1, 0, kTextShowOnLevelBit, 0, {}, "shown only on the level"},
  };
  level_id = 3;
  for (const row& r : rows) {
    F::reset();
    actor* t = actor_at(a);
    t->local5 = r.kind;
    t->local6 = r.index;
    t->path_flags = r.flags;
    // The hide and show flags both look at a bit in the current level's attribute record, so
    // level_id has to name the same record that is written here. Hiding needs the bit set, showing
    // needs it set too: with 0, the first kind is drawn and the second is not.
    wr8(level_attr_record(3) + kAttrFlags2, static_cast<u8>(r.level_bits));
    menu_text_actor(a);
    std::vector<i32> frames;
    for (const call& c : glyphs()) frames.push_back(c.args[F::kFrame]);
    EXPECT_EQ(frames, r.frames) << r.note;
    EXPECT_EQ(actor_at(a)->frame, -1) << r.note;
  }
  // Kind 5 spells in the large font; a culled actor draws nothing.
  F::reset();
  actor_at(a)->local5 = 5;
  actor_at(a)->path_flags = 0;
  menu_text_actor(a);
  ASSERT_EQ(glyphs().size(), 3u);
  // In the large font the first letter takes 16 px and the 2 px gap follows.
  EXPECT_EQ(glyphs()[1].args[F::kX], 18 * kPx);
  F::reset();
  g().cull = 1;
  menu_text_actor(a);
  EXPECT_TRUE(glyphs().empty());
}

TEST_F(Screens, ActorFindAnswersTheFirstInListOrder) {
  // Spawn order and list order are set against each other: the text actor comes first but sits in
  // list 4, and the second one goes to list 1. The search must give the one in list 1.
  world_->type(124, 0);
  const u32 late = text_actor(7, 0, 0, "late");  // list 4
  const u32 early = actor_spawn(124, 0, 0, 0);   // list 1
  // Relabelled after the spawn, so the actor keeps its place in list 1 while matching the text
  // type.
  actor_at(early)->type = kTextActorType;
  actor_at(early)->local0 = 7;
  EXPECT_EQ(actor_find(kTextActorType, 7), early);
  actor_at(early)->local0 = 8;
  EXPECT_EQ(actor_find(kTextActorType, 7), late);
  // Both the type and the id have to match; with no such actor the answer is 0.
  EXPECT_EQ(actor_find(kTextActorType, 9), 0u);
  EXPECT_EQ(actor_find(99, 7), 0u);
  // The host reaches it by its guest address.
  EXPECT_EQ(hle_call_guest(actor_find_address, {kTextActorType, 8}), early);
}

// --- the HUD and the score

class Hud : public Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    hud_ = actor_spawn(kTextActorType, 0, 0, 0);
    hud_init(hud_);
    // A camera away from the origin shows that items are placed relative to the screen: the
    // renderer sees world positions, and drawn() subtracts these same 1000 and 500 px.
    camera_position_x = 1000 * kPx;
    camera_position_y = 500 * kPx;
    // -1 stands for no power-up, in the held item and in the three stored slots alike.
    player_powerup_current = -1;
    for (u32 i = 0; i < 3; ++i) player_powerup_history.set(i, -1);
    frame_counter = 2;
  }
  // Each draw as {anim, frame, x px, y px, anchor} with the screen origin taken off.
  std::vector<std::vector<i32>> drawn() {
    std::vector<std::vector<i32>> out;
    // Holds the anchor of the latest hud_begin, so a draw is reported with the anchor of the pair
    // around it. hud_end does not clear it.
    i32 anchor = 0;
    for (const call& c : g().log) {
      if (c.name == "hud_begin") anchor = c.args[1];
      if (c.name == "simple" || c.name == "full" || c.name == "scaled")
        out.push_back({c.args[F::kAnim], c.args[F::kFrame], (c.args[F::kX] >> 16) - 1000,
                       (c.args[F::kY] >> 16) - 500, anchor});
    }
    return out;
  }
  u32 hud_ = 0;
};

TEST_F(Hud, InitMovesTheActorToTheLastList) {
  EXPECT_EQ(hud_actor.get(), hud_);
  // The actor was spawned as a text actor, which belongs to list 4; hud_init has to move it to
  // list 9.
  EXPECT_EQ(actor_lists.get(9).head, hud_);
}

TEST_F(Hud, DrawsEveryItemAtItsPlace) {
  player_score = 1234567;
  player_collectibles = 42;
  player_lives = 5;
  player_health = 2;
  player_max_health = 3;
  player_powerup_current = 4;
  const u32 own_set = actor_at(hud_)->sprite_set;
  hud_draw(hud_);
  // Listed in drawing order, which the comparison also checks. Digits are animation 3 with the
  // digit as frame, 9 px apart, and lives of 5 are padded to 05. Health pips run leftwards from
  // 296 in steps of 11 px: two full ones at frame 1, then an empty one at frame 0. The held item
  // takes the next step, at 263.
  std::vector<std::vector<i32>> want;
  for (i32 i = 0; i < 7; ++i) want.push_back({3, i + 1, 28 + 9 * i, 32, 0});
  want.push_back({4, 0, 176, 31, 3});
  want.push_back({3, 4, 190, 32, 3});
  want.push_back({3, 2, 199, 32, 3});
  want.push_back({1, 0, 144, 30, 2});
  want.push_back({3, 0, 144, 32, 2});
  want.push_back({3, 5, 153, 32, 2});
  want.push_back({2, 1, 296, 32, 1});
  want.push_back({2, 1, 285, 32, 1});
  want.push_back({2, 0, 274, 32, 1});
  want.push_back({0, 4, 263, 32, 1});
  EXPECT_EQ(drawn(), want);
  EXPECT_EQ(of("full").size(), 2u);  // the turned icons
  EXPECT_EQ(of("hud_begin").size(), of("hud_end").size());
  EXPECT_EQ(actor_at(hud_)->sprite_set, own_set);
  // The host widening an item draws it scaled.
  F::reset();
  g().hud_widened = 1;
  hud_draw(hud_);
  // Of the 17 draws listed above, two are turned icons that use the full draw; the other 15 change
  // from plain to scaled.
  EXPECT_EQ(of("scaled").size(), 15u);
  EXPECT_TRUE(of("simple").empty());
}

// The stored power-ups turn by 8.0 per draw in the common set, left of the pips and before the
// held item, each stepping left as the pips do; an empty slot takes no place.
TEST_F(Hud, StoredPowerUpsTurnLeftOfThePips) {
  player_health = 3;
  player_max_health = 3;  // pips 11 px apart: 296, 285, 274
  // Slot 1 is left at -1, so the two stored items must stand next to each other at 263 and 252
  // with no gap, and the held item at 241.
  player_powerup_history.set(0, 5);
  player_powerup_history.set(2, 7);
  player_powerup_current = 4;
  // A recognisable sprite set, so the draws can be shown to use it while the HUD actor gets its
  // own set back.
  player_common_set = 0x4AE000;
  const u32 own_set = actor_at(hud_)->sprite_set;
  // The second pass proves that the angle is kept between draws: 0x80000 after the first, 0x100000
  // after the second. The held item stays at 0.
  for (i32 pass = 1; pass <= 2; ++pass) {
    SCOPED_TRACE(pass);
    F::reset();
    hud_draw(hud_);
    const std::vector<call> full = of("full");
    ASSERT_EQ(full.size(), 4u);  // the collectible icon, two stored power-ups, the held item
    struct want {
      i32 frame, x, angle;
    } wants[] = {{5, 263, pass * 0x80000}, {7, 252, pass * 0x80000}, {4, 241, 0}};
    for (u32 i = 0; i < 3; ++i) {
      // Entry 0 of the full draws is the collectible icon, so the power-ups begin at 1.
      const call& c = full[i + 1];
      EXPECT_EQ(c.args[F::kAnim], 0) << i;
      EXPECT_EQ(c.args[F::kFrame], wants[i].frame) << i;
      EXPECT_EQ((c.args[F::kX] >> 16) - 1000, wants[i].x) << i;
      EXPECT_EQ((c.args[F::kY] >> 16) - 500, 32) << i;
      EXPECT_EQ(c.args[F::kScaleX], 0x10000) << i;
      EXPECT_EQ(c.args[F::kAngle], wants[i].angle) << i;
      EXPECT_EQ(static_cast<u32>(c.args[F::kSet]), 0x4AE000u) << i;
    }
    // Each turned icon is anchored left, both axes.
    u32 left_both = 0;
    for (const call& c : of("hud_begin")) left_both += c.args[1] == 1 && c.args[2] == 1;
    EXPECT_EQ(left_both, 3u);
    EXPECT_EQ(actor_at(hud_)->sprite_set, own_set);
  }
}

TEST_F(Hud, CapsAreStoredBack) {
  struct row {
    u32 score, collectibles;
    i32 lives, health, most;
    u32 want_score, want_collectibles;
    i32 want_lives, pips;
    bool sound;
  };
  // A score over 9999999 is cut to it. 100 collectibles become 0 and one more life, with a sound;
  // at 99 lives the sound still plays but the count stays. Lives of 120 are cut to 99, health 9 of
  // 12 is shown as 8 pips, and a maximum of 0 shows none.
  const std::vector<row> rows = {
      {12345678, 0, 3, 1, 1, 9999999, 0, 3, 1, false}, {5, 100, 3, 1, 1, 5, 0, 4, 1, true},
      {5, 99, 99, 1, 1, 5, 99, 99, 1, false},          {5, 100, 99, 1, 1, 5, 0, 99, 1, true},
      {5, 0, 120, 9, 12, 5, 0, 99, 8, false},          {5, 0, 3, 0, 0, 5, 0, 3, 0, false},
  };
  for (const row& r : rows) {
    F::reset();
    player_score = r.score;
    player_collectibles = r.collectibles;
    player_lives = r.lives;
    player_health = r.health;
    player_max_health = r.most;
    hud_draw(hud_);
    EXPECT_EQ(player_score.get(), r.want_score);
    EXPECT_EQ(player_collectibles.get(), r.want_collectibles);
    EXPECT_EQ(player_lives.get(), r.want_lives);
    EXPECT_LE(player_health.get(), 8);
    i32 pips = 0;
    // Animation 2 is the health pip, full or empty, so the count follows the maximum and not the
    // current health.
    for (const auto& d : drawn()) pips += d[0] == 2;
    EXPECT_EQ(pips, r.pips) << "maximum health " << r.most;
    const std::vector<call> sfx = of("sfx");
    EXPECT_EQ(sfx.size(), r.sound ? 1u : 0u);
    if (r.sound) EXPECT_EQ(sfx[0].args, (std::vector<i32>{123, 256}));
  }
}

TEST_F(Hud, HiddenWhileTheDebugWordIsSet) {
  debug_level = 1;
  // Above the cap on purpose: the score must come through unchanged, so the early exit precedes
  // the capping as well as the drawing.
  player_score = 12345678;
  hud_draw(hud_);
  EXPECT_TRUE(g().log.empty());
  EXPECT_EQ(player_score.get(), 12345678u);
}

TEST_F(Hud, AwardsAddToScoreOrLivesWithARisingNumber) {
  const u32 victim = actor_spawn(7, 40 * kPx, 60 * kPx, 0);
  player_score = 100;
  player_lives = 3;
  score_award_type_points(victim, 0);
  EXPECT_EQ(player_score.get(), 350u);
  // The first word of an actor links to the next one in its list, which is how the test finds the
  // new number.
  const u32 number = rd32(victim);  // placed right after the victim
  ASSERT_NE(number, 0u);
  const actor* n = actor_at(number);
  EXPECT_EQ(n->type, kFloatingNumberType);
  EXPECT_EQ(n->x, 40 * kPx);
  // -2.0 in 16.16, which is upwards. The small positive acceleration of 0x400 slows the rise over
  // time.
  EXPECT_EQ(n->vy, static_cast<i32>(0xFFFE0000));
  EXPECT_EQ(n->vy_limit, 0x7FFF0000);
  EXPECT_EQ(n->ay, 0x400);
  EXPECT_NE(n->flags & kActorMoveY, 0u);
  EXPECT_EQ(n->local1, 250);
  // Negative points are lives: -2 takes the lives from 3 to 5 and leaves the score alone.
  score_award_points(victim, -2, 0, 0);
  EXPECT_EQ(player_lives.get(), 5);
  player_lives = 99;
  score_award_points(victim, -1, 0, 0);
  EXPECT_EQ(player_lives.get(), 99);
  // No free actor: the score still counts, a life award is dropped.
  while (actor_spawn(7, 0, 0, 0) != 0) {
  }
  player_lives = 3;
  score_award_points(victim, 10, 0, 0);
  score_award_points(victim, -1, 0, 0);
  EXPECT_EQ(player_score.get(), 360u);
  EXPECT_EQ(player_lives.get(), 3);
}

TEST_F(Hud, RisingNumberStepsThroughTheFontTable) {
  // The zero ends the table. The two entries before it last for four draws between them, and the
  // fifth call flags the actor for removal.
  const u32 fonts[] = {0x4A5000, 0x4A5000, 0};
  for (u32 i = 0; i < 3; ++i) wr32(hud_font_table + 4 * i, fonts[i]);
  const u32 victim = actor_spawn(7, 40 * kPx, 60 * kPx, 0);
  score_award_points(victim, -1, 0, 0);
  const u32 number = rd32(victim);
  for (int i = 0; i < 4; ++i) hud_floating_number(number);
  const std::vector<call> drawn = of("text");
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_EQ(drawn[0].args[0], (40 - 1000 - 10) * kPx);  // on screen, a quarter of its 40 px left
  EXPECT_LT(drawn[3].args[1], drawn[0].args[1]);        // rising
  EXPECT_EQ(actor_at(number)->flags & kActorRemoved, 0u);
  hud_floating_number(number);
  EXPECT_NE(actor_at(number)->flags & kActorRemoved, 0u);
}

// --- the title menu

class Title : public Screens {
 protected:
  void SetUp() override {
    Screens::SetUp();
    // Each string is "T" and its own number, so a drawn or stored text tells which UI string was
    // picked.
    for (u32 id : {kTitleStartText, kTitleOptionsText, kTitleQuitText, 20u, 21u, 22u, 23u, 24u, 25u, 26u})
      wr32(ui_string_word(id), text("T" + std::to_string(id)));
    for (u32 i = 0; i < 3; ++i) wr32(demo_level_table + 4 * i, 70 + i);
    controller_ = actor_spawn(kTextActorType, 0, 0, 0);
    // The controller has the same type as the items, so it needs an id outside 1 to 4 or
    // actor_find could return it in place of one.
    actor_at(controller_)->local0 = 99;
    // items_ is indexed by the id at placement. menu_title_init renumbers some of them, so later
    // checks either remember the change or look the actor up by its id.
    for (u32 id = 1; id <= 4; ++id) items_[id] = text_actor(id, 100, 100 + 20 * id, "");
    actor_at(items_[4])->path_flags = kTextHidden;
    frame_counter = 1000;
    menu_title_init(controller_);
    // Drops whatever the start of the title logged, so a test sees only its own calls.
    F::reset();
  }
  // Frames of the title until the items are live.
  void until_items() {
    // The current item stays 0 until the logo has landed. The limit of 80 frames keeps a title
    // that never gets there from hanging the test.
    for (int i = 0; i < 80 && current() == 0; ++i) frame();
  }
  void frame() {
    // One frame: count, step, then clear the input. A press therefore lasts for exactly one step,
    // and a held button has to be written again before each frame.
    frame_counter = frame_counter + 1;
    menu_title_step(controller_);
    guest_fill(button_bytes, 0, 80);
    menu_key = 0;
  }
  void press(u32 button) { wr8(button_bytes + kButtonPressed + button, 1); }
  u32 current() { return static_cast<u32>(actor_at(controller_)->local6); }
  u32 controller_ = 0;
  u32 items_[5] = {};
};

TEST_F(Title, InitHidesAndRelabelsTheRing) {
  EXPECT_EQ(guest_str(password_buffer.addr), std::string("AAAAAAAA"));
  EXPECT_EQ(front_menu_active.get(), 1);
  struct row {
    u32 placed, id;
    std::string text;
    u32 above, below;
  };
  // The actors placed as 2 and 3 exchange their ids. The links hold the new ids, so going down
  // from 1 leads to 3, then 2, then back to 1.
  const std::vector<row> rows = {{1, 1, "T27", 2, 3}, {2, 3, "T28", 1, 2}, {3, 2, "T29", 3, 1}};
  for (const row& r : rows) {
    const actor* t = actor_at(items_[r.placed]);
    EXPECT_EQ(static_cast<u32>(t->local0), r.id);
    EXPECT_EQ(guest_str(static_cast<u32>(t->local1)), r.text);
    EXPECT_EQ(static_cast<u32>(t->local2), r.above);
    EXPECT_EQ(static_cast<u32>(t->local3), r.below);
    EXPECT_NE(t->path_flags & kTextHidden, 0u);
  }
}

TEST_F(Title, NothingBeforeTheLogoLands) {
  for (int i = 0; i < 20; ++i) {
    // Pressed again each time because frame() clears it; none of the twenty presses may move the
    // choice or make a sound.
    press(2);
    frame();
  }
  EXPECT_EQ(current(), 0u);
  EXPECT_TRUE(of("sfx").empty());
  EXPECT_TRUE(of("simple").size() > 0);  // the logo is rising meanwhile
  until_items();
  EXPECT_EQ(current(), 1u);
  EXPECT_EQ(actor_at(items_[1])->frame, 0);
  EXPECT_EQ(actor_at(items_[1])->path_flags & kTextHidden, 0u);
  EXPECT_EQ(actor_at(items_[2])->frame, -1);
  // The phase leaves -1 for 0 when the items go live, and only the chosen item has frame 0, so it
  // alone waves.
  EXPECT_EQ(g_menu_wave_phase, 0);
}

TEST_F(Title, RingNavigation) {
  until_items();
  struct row {
    u32 from, button, to;
  };
  // Button 2 follows the link above and button 3 the one below. From item 1, button 2 gives 2 and
  // button 3 gives 3.
  const std::vector<row> rows = {{1, 2, 2}, {1, 3, 3}, {3, 2, 1}, {3, 3, 2}, {2, 2, 3}, {2, 3, 1}};
  for (const row& r : rows) {
    actor_at(controller_)->local6 = static_cast<i32>(r.from);
    F::reset();
    press(r.button);
    frame();
    EXPECT_EQ(current(), r.to) << r.from << " button " << r.button;
    // Looked up by id, since the ids no longer match the placement. The new item must start waving
    // and the one left must stop.
    EXPECT_EQ(actor_at(actor_find(kTextActorType, r.to))->frame, 0);
    EXPECT_EQ(actor_at(actor_find(kTextActorType, r.from))->frame, -1);
    ASSERT_EQ(of("sfx").size(), 1u);
    EXPECT_EQ(of("sfx")[0].args, (std::vector<i32>{69, 255}));
  }
}

TEST_F(Title, ConfirmByItem) {
  until_items();
  // Options: the host's menu, the title goes on with the same item.
  actor_at(controller_)->local6 = kItemOptions;
  press(5);
  frame();
  EXPECT_EQ(of("options").size(), 1u);
  EXPECT_EQ(current(), kItemOptions);
  // Quit by Enter.
  F::reset();
  actor_at(controller_)->local6 = kItemQuit;
  // 13 is the Enter key, which confirms as button 5 does.
  menu_key = 13;
  frame_counter = frame_counter + 1;
  menu_title_step(controller_);
  menu_key = 0;
  // The sound being last in the log shows that the close request is made before it.
  EXPECT_EQ(F::names().back(), "sfx");
  EXPECT_EQ(of("request_close").size(), 1u);
}

TEST_F(Title, StartAsTheSaveMenuAnswers) {
  until_items();
  // Answer 0 changes nothing, 1 starts a new game and 2 opens password entry. 2 has to come last,
  // because in password mode the title step no longer reacts to a confirm.
  for (int choice : {0, 1, 2}) {
    F::reset();
    g().save_choice = choice;
    actor_at(controller_)->local6 = kItemStart;
    press(5);
    frame();
    EXPECT_EQ(of("choose").size(), 1u);
    EXPECT_EQ(of("new_game").size(), choice == 1 ? 1u : 0u);
    EXPECT_EQ(g_title_password_mode, choice == 2 ? 1 : 0);
  }
  // Entry to password mode works by swapping draw routines on existing actors: one item becomes
  // the letter screen, and the hidden fourth actor becomes the help and is shown.
  EXPECT_EQ(actor_at(items_[2])->draw, routine_address::menu_password_screen);  // now id 3
  EXPECT_EQ(actor_at(items_[4])->draw, routine_address::menu_password_help);
  EXPECT_EQ(actor_at(items_[4])->path_flags & kTextHidden, 0u);
  EXPECT_NE(actor_at(items_[1])->path_flags & kTextHidden, 0u);
  // Set for as long as letters can be typed; both ways out, a valid code and going back, clear it.
  EXPECT_EQ(bindings_suspended.get(), 1u);
  EXPECT_EQ(g_password_cursor, 0u);
  EXPECT_EQ(of("sfx").back().args, (std::vector<i32>{68, 255}));
  // Password mode: the title leaves everything to the password screen.
  F::reset();
  frame();
  EXPECT_TRUE(g().log.empty());
}

TEST_F(Title, IdleFramesStartTheDemosInTurn) {
  demo_index = 0;
  // The index moves on before the table is read, so from 0 the first demo is entry 1, level 71.
  // After 72 it wraps to entry 0, level 70.
  for (u32 want : {71u, 72u, 70u}) {
    menu_title_init(controller_);
    level_id = kTitleLevel;
    // The wait for the player set gets two answers of 0 before a 1, so the loop has to poll more
    // than once.
    g().player_set_polls = 2;
    // After exactly kTitleIdleFrames frames the title is still there; one more frame starts the
    // demo.
    for (u32 i = 0; i < kTitleIdleFrames; ++i) frame();
    EXPECT_EQ(level_id.get(), kTitleLevel);
    frame();
    EXPECT_EQ(level_id.get(), want);
    EXPECT_EQ(g_demo_requested, 1u);
    EXPECT_EQ(demo_mode.get(), 1u);  // a death in the demo costs no life
    // The demo runs with buttons 5 and 6 exchanged in the map.
    EXPECT_EQ(rd8(button_map + 5), 6);
    EXPECT_EQ(rd8(button_map + 6), 5);
    // The switches the title's start saved come back; no title level started here, so the
    // music switch comes back off and the music stops.
    EXPECT_EQ(music_enabled.get(), 0u);
    EXPECT_EQ(of("music_stop").size(), 1u);
    F::reset();
  }
  menu_title_init(controller_);
  EXPECT_EQ(demo_mode.get(), 0u);  // back at the title, a game is played again
  // A held direction keeps the title waiting.
  menu_title_init(controller_);
  level_id = kTitleLevel;
  for (u32 i = 0; i < 2 * kTitleIdleFrames; ++i) {
    // Written before each step, since frame() clears the bytes. Twice the idle time passes without
    // a demo, so held input restarts the count.
    wr8(button_bytes + kButtonDirection, 3);
    frame();
  }
  EXPECT_EQ(level_id.get(), kTitleLevel);
}

TEST_F(Title, DemoWaitEndsOnAQuitRequest) {
  // Far more refusals than the test could sit through: the wait can end only by noticing the quit
  // request, and it must do so within two polls.
  g().player_set_polls = 1000000;
  game_quit_request = 1;
  for (u32 i = 0; i <= kTitleIdleFrames; ++i) frame();
  game_quit_request = 0;
  EXPECT_LE(of("poll_player_set").size(), 2u);
}

TEST_F(Title, TypedWords) {
  typed_word = kTypedOpenAll;
  frame();
  for (u32 level : kTypedOpenLevels)
    EXPECT_EQ(rd8(level_progress.addr + level) & kLevelCompleted, kLevelCompleted);
  // The word is used up at once, so the next frame does not act on it again.
  EXPECT_EQ(typed_word.get(), kNoTypedWord);
  EXPECT_EQ(play_substate.get(), static_cast<u32>(kSubstateDemo));
  EXPECT_EQ(hub_no_password.get(), 1u);
  // Cleared by hand so that the second word has to set it itself.
  hub_no_password = 0;
  level_id = kTitleLevel;
  typed_word = kTypedEnding;
  frame();
  EXPECT_EQ(typed_word.get(), kNoTypedWord);
  EXPECT_EQ(level_id.get(), 0u);
  EXPECT_EQ(play_substate.get(), static_cast<u32>(kSubstateEnding));
  EXPECT_EQ(hub_no_password.get(), 1u);
  // Then button 7 ends the game at the text screen.
  press(7);
  frame();
  EXPECT_EQ(play_substate.get(), static_cast<u32>(kSubstateText));
}

// --- password entry

class Password : public Title {
 protected:
  void SetUp() override {
    Title::SetUp();
    // Reaches the password screen by the title's own route, confirming Start with save answer 2,
    // so the tests begin from the state a player would meet.
    until_items();
    g().save_choice = 2;
    actor_at(controller_)->local6 = kItemStart;
    press(5);
    frame();
    // The actor placed as 2 is the one whose draw routine was swapped for the password screen.
    screen_ = items_[2];
    frame_counter = frame_counter + 3;
    F::reset();
  }
  // Runs the screen routine directly, without the title step. 99 means no button, and the input is
  // cleared afterwards as in frame().
  void step(u32 button = 99, u8 key = 0) {
    if (button != 99) press(button);
    menu_key = key;
    frame_counter = frame_counter + 1;
    menu_password_screen(screen_);
    guest_fill(button_bytes, 0, 80);
    menu_key = 0;
  }
  std::string code() { return guest_str(password_buffer.addr); }
  std::vector<std::string> drawn_letters() {
    std::vector<std::string> out;
    // Turns the frame back into its character by adding the 32 that spelling took off.
    for (const call& c : glyphs()) out.push_back(std::string(1, static_cast<char>(c.args[F::kFrame] + 32)));
    return out;
  }
  u32 screen_ = 0;
};

TEST_F(Password, UpAndDownRunOverAllLetters) {
  std::string seen;
  for (int i = 0; i < 26; ++i) {
    // Read before the step here and after it in the second loop, so the strings start at A and at
    // Z. Going up from Z and down from A both wrap, and after 26 steps the first letter is A
    // again.
    seen += code()[0];
    step(2);
  }
  EXPECT_EQ(seen, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(code(), "AAAAAAAA");
  seen.clear();
  for (int i = 0; i < 26; ++i) {
    step(3);
    seen += code()[0];
  }
  EXPECT_EQ(seen, "ZYXWVUTSRQPONMLKJIHGFEDCBA");
  EXPECT_EQ(of("sfx").size(), 52u);
  EXPECT_EQ(of("sfx")[0].args, (std::vector<i32>{0x45, 0xFF}));
}

TEST_F(Password, CursorAndTyping) {
  step(99, 0x25);  // left at 0: nothing
  EXPECT_EQ(g_password_cursor, 0u);
  EXPECT_TRUE(of("sfx").empty());
  // Small letters are stored as capitals, and each moves the cursor one place on. Seven of them
  // bring it to place 7, the last, where it stays.
  for (char c : std::string("bcdfghk")) step(99, static_cast<u8>(c));
  EXPECT_EQ(code(), "BCDFGHKA");
  EXPECT_EQ(g_password_cursor, 7u);
  F::reset();
  // Place 7 already holds A, so typing it changes neither letter nor cursor. The L that follows
  // changes the letter and makes the one sound counted below.
  step(99, 'a');  // the same letter at the last place: silent
  step(99, 'l');
  EXPECT_EQ(code(), "BCDFGHKL");
  EXPECT_EQ(g_password_cursor, 7u);
  EXPECT_EQ(of("sfx").size(), 1u);
  step(1);  // right at 7: nothing
  EXPECT_EQ(g_password_cursor, 7u);
  step(99, 8);  // backspace moves left
  EXPECT_EQ(g_password_cursor, 6u);
  step(0);
  EXPECT_EQ(g_password_cursor, 5u);
  step(99, 0x27);
  EXPECT_EQ(g_password_cursor, 6u);
}

TEST_F(Password, LettersAreDrawnWithTheCursorWaving) {
  step();
  EXPECT_EQ(drawn_letters(), (std::vector<std::string>(8, "A")));
  const std::vector<call> drawn = glyphs();
  for (size_t i = 0; i < drawn.size(); ++i)
    EXPECT_EQ(drawn[i].args[F::kX], (40 + 18 * static_cast<i32>(i)) * kPx);
  EXPECT_EQ(actor_at(screen_)->x, 100 * kPx);  // put back
  EXPECT_EQ(actor_at(screen_)->frame, -1);
}

TEST_F(Password, RefusalIsShownForThirtyFrames) {
  g().password_valid = 0;
  step(5);
  EXPECT_EQ(of("sfx").back().args, (std::vector<i32>{0x76, 0xFF}));
  EXPECT_EQ(g_password_error_shown, 1u);
  // For thirty steps the message takes the place of the letters and the button is ignored. On the
  // next step the same button works again and turns the first letter into B.
  for (int i = 0; i < 30; ++i) {
    F::reset();
    step(2);
    EXPECT_EQ(code(), "AAAAAAAA");
    EXPECT_EQ(drawn_letters(), (std::vector<std::string>{"T", "2", "6"}));  // UI string 26
  }
  F::reset();
  step(2);
  EXPECT_EQ(code(), "BAAAAAAA");
  EXPECT_EQ(g_password_error_shown, 0u);
  EXPECT_TRUE(of("new_game").empty());
}

// The decks get the encoder's spelling of a typed code: a level-8 field of 3 and the unused
// last bit, which the game takes, are written as the encoder writes the same progress.
TEST_F(Password, AValidCodeStartsTheGameAndReachesTheDecks) {
  const u8 table[4] = {0x5A, 0xC3, 0x96, 0x00};
  // Encoder and game must work from the same table and alphabet, so both are written to guest
  // memory and the link is pointed at that table.
  guest_copy_in(password_xor_table.addr, table, sizeof table);
  guest_copy_in(password_alphabet.addr, "BCDFGHKLPRSTVXYZ", 16);
  g_game_links.password_xor_table = password_xor_table.addr;
  auto spelled = [](u8 b2) {
    const u8 bits[kPasswordBitBytes] = {2 << 5 | 4, 3 << 4 | 5, b2};
    // The alphabet has 16 letters, 4 bits each, so 24 bits fill six places from the third on. The
    // first two are left to password_check_letters, which must run after the rest is spelled.
    password_spell(password_buffer.addr + 2, bits, 24);
    password_check_letters(password_buffer.addr);
    return guest_str(password_buffer.addr);
  };
  // The last byte as typed and as saved. 78 carries a level-8 field of 3 and is saved as 72, the
  // field cleared; 77 has the last bit set and is saved as 76. The first row is already in the
  // encoder's form and stays 74.
  struct row {
    u8 typed, saved;
  } rows[] = {
      {9 << 3 | 1 << 1, 9 << 3 | 1 << 1}, {9 << 3 | 3 << 1, 9 << 3}, {9 << 3 | 2 << 1 | 1, 9 << 3 | 2 << 1}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.typed);
    // Both spellings are written to the same buffer, so the typed one has to come last: it is what
    // the Enter below submits.
    const std::string saved = spelled(r.saved), typed = spelled(r.typed);
    F::reset();
    g().password_valid = 1;
    step(99, 13);
    const std::vector<std::string> names = F::names();
    ASSERT_GE(names.size(), 4u);
    // The order matters: the code is checked before a new game wipes the progress, and the
    // checkpoint is told before the music is updated.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"validate", "new_game", "checkpoint", "update_music"}));
    EXPECT_EQ(of("validate")[0].args[0], static_cast<i32>(password_buffer.addr));
    EXPECT_EQ(g().checkpoints, std::vector<std::string>{saved});
    // The respelled code goes to the checkpoint only; the buffer still shows what was typed.
    EXPECT_EQ(code(), typed);
    EXPECT_EQ(bindings_suspended.get(), 0u);
  }
}

TEST_F(Password, BackReturnsToTheTitle) {
  step(6);
  // Going back undoes the swap made on entry: the actor is a plain text item again, the help is
  // hidden and the first item is shown.
  EXPECT_EQ(actor_at(screen_)->draw, menu_text_actor_address);
  EXPECT_NE(actor_at(items_[4])->path_flags & kTextHidden, 0u);
  EXPECT_EQ(actor_at(items_[1])->path_flags & kTextHidden, 0u);
  EXPECT_EQ(g_password_screen_active, 0u);
  EXPECT_EQ(g_title_password_mode, 0);
  EXPECT_EQ(bindings_suspended.get(), 0u);
  EXPECT_EQ(of("sfx")[0].args, (std::vector<i32>{0x44, 0xFF}));
}

TEST_F(Password, HelpLinesInTwoColumns) {
  menu_password_help(items_[4]);
  std::vector<std::vector<i32>> at;
  std::vector<call> drawn = glyphs();
  // Six help strings of three characters, such as "T20", make 18 glyphs. Every third one therefore
  // starts a line, and its position is that of the line.
  ASSERT_EQ(drawn.size(), 18u);
  for (size_t i = 0; i < drawn.size(); i += 3)
    at.push_back({drawn[i].args[F::kX] >> 16, drawn[i].args[F::kY] >> 16});
  EXPECT_EQ(at, (std::vector<std::vector<i32>>{
                    {30, 120}, {130, 120}, {30, 145}, {130, 145}, {30, 170}, {130, 170}}));
}

}  // namespace
