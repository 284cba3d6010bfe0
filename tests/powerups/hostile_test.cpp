// Data the drawing and the attack do not control: frames without a palette, palette headers of
// both sizes, every kind through the sequence, angles of several turns. Each has a decided
// answer and none reads outside what it checked.
#include "game/actors/pool.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/movement/powerups.h"
#include "game/player/player.h"
#include "powerups_fixture.h"

namespace powerups_test {
namespace {

using Hostile = PowerupTest;

TEST_F(Hostile, TintsOfFramesWithoutAPaletteDrawPlain) {
  const u32 p = player(0);
  // All the colours needed are in entry 1 of the record, at 4 + 2 * 1 = 6 bytes.
  wr32(shot_palette_table, 0x47F000);
  wr16(0x47F006, 0x7FFF);
  player_shot_powerup = 1;
  player_shot_mode = 0;
  // Small values are marks and not addresses: 0 or 1 cuts the chain at that link, and 2 in colours
  // stands for an address that cannot be read.
  struct row {
    const char* what;
    u32 ref, record, colours;
  };
  const u32 good = frame_with_palette({0, 1}, 1);
  // This is the path the tint follows: frame + 24 to a reference, the reference to a record,
  // record + 12 to the colours. Each row below rebuilds it with one link broken, and the last row
  // keeps it whole.
  const u32 ref = rd32(good + 24), record = rd32(ref), colours = rd32(record + 12);
  // The third value is no known tint, so even the row with a good palette has to be drawn plain.
  for (u32 tint : {kTintBlend, kTintStripe, 0x1234u}) {
    wr32(shot_tint_case_table, tint);
    for (const row& r : {row{"no frame", 0, 0, 0}, row{"no reference", 1, 0, 0}, row{"no record", ref, 1, 0},
                         row{"no colours", ref, record, 1}, row{"unreadable colours", ref, record, 2},
                         row{"a palette", ref, record, colours}}) {
      SCOPED_TRACE(r.what);
      const u32 f = world().alloc(36), rf = world().alloc(4), rec = world().alloc(16);
      wr32(f + 24, r.ref == 1 ? 0 : r.ref == 0 ? 0 : rf);
      wr32(rf, r.record == 1 ? 0 : rec);
      wr32(rec + 12, r.colours == 1 ? 0 : r.colours == 2 ? 0xFFFFFFF0u : colours);
      scripted().frame = r.ref == 0 && r.record == 0 && r.colours == 0 ? 0 : f;
      sprites().clear();
      const i32 index = shot_colour_index;
      // The messages are caught and dropped. Each capture has to be closed before the next one
      // starts, since googletest allows one at a time.
      testing::internal::CaptureStderr();
      player_draw(p);
      testing::internal::GetCapturedStderr();
      ASSERT_EQ(sprites().size(), 1u);
      const bool tinted = r.colours == colours && tint != 0x1234u;
      EXPECT_EQ(sprites()[0].a.colour_table, tinted ? player_recolour_colours : 0u);
      // The colour index moves on with every draw of the power-up, whether or not a tint could be
      // made.
      EXPECT_EQ(shot_colour_index, index + 1);
      EXPECT_EQ(at(p)->colour_table, 0u);
    }
  }
}

TEST_F(Hostile, EveryKindEndsItsSequence) {
  const u32 p = player(0);
  // Rows are 8 bytes long and -1 in the first word ends the table, so the sequence is one row and
  // the end.
  wr32(powerup_sequence_table, 0);
  wr32(powerup_sequence_table + 8, static_cast<u32>(-1));
  // Case bytes 0..255 over every table: most point past the words.
  for (u32 k = 0; k < 178; ++k) {
    wr8(powerup_collect_bytes + k, static_cast<u8>(k * 7));
    wr8(powerup_grant_bytes + k, static_cast<u8>(k * 5));
    wr8(powerup_end_bytes + k, static_cast<u8>(k * 3));
  }
  const u32 collect[] = {kCollectHealth,
                         kCollectLife,
                         kCollectVoice75,
                         kCollectVoice93,
                         kCollectMaxHealth,
                         kCollectFullHealth,
                         kCollectStepSound,
                         kCollectNothing,
                         0x41FFFF,
                         0,
                         0,
                         0};
  for (u32 i = 0; i < 12; ++i) wr32(powerup_collect_words + 4 * i, collect[i]);
  testing::internal::CaptureStderr();
  // The tables were filled for 178 kinds, so the kinds from 178 up also go past the case bytes.
  // Lives and health are not reset between kinds, so the limits below must hold against everything
  // collected so far.
  for (i32 kind = 0; kind < 256; ++kind) {
    player_powerup_pending_kind = kind;
    player_powerup_pending = 1;
    player_start_powerup(0);
    // The bound of five draws turns a sequence that never ends into a failed check instead of a
    // hang.
    for (int n = 0; n < 5 && player_powerup_sequence != 0; ++n) player_draw(p);
    EXPECT_EQ(player_powerup_sequence, 0u) << kind;
    EXPECT_EQ(game_frozen, 0u) << kind;
    EXPECT_LE(player_lives, 99);
    EXPECT_LE(player_max_health, 6);
  }
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("past its case words"), std::string::npos);
}

TEST_F(Hostile, LaunchesAtAnyAngleTakeRowsOfTheirTables) {
  const u32 p = player(22);
  // Byte 2 answers for state 22 and leads to word 3, the octant case; byte 3, set below, sends
  // state 23 to word 2, the quadrant case.
  wr8(launch_case_table + 2, 3);
  wr32(launch_case_words + 12, kLaunchOctant);
  wr32(launch_case_words + 8, kLaunchQuadrant);
  wr8(launch_case_table + 3, 2);
  for (u32 r = 0; r < 16; ++r) wr32(launch_octant_table + 12 * r, 0x100 * (r + 1));
  for (u32 r = 0; r < 4; ++r) wr32(launch_quadrant_table + 8 * r, 0x100 * (r + 1));
  wr32(shot_speed_table, 0x100);
  player_shot_mode = 0;
  // A full turn is 8 * 0x200000, so this covers two turns each way. The 0x10000 added to the angle
  // keeps it just past the edge of its eighth.
  for (i32 turns8 = -16; turns8 <= 16; ++turns8) {
    for (i32 state : {22, 23}) {
      const i32 angle = turns8 * 0x200000 + 0x10000;
      SCOPED_TRACE(testing::Message() << angle << " " << state);
      at(p)->state = state;
      at(p)->angle = angle;
      const u32 o = item(400);
      player_launch_object(p, o);
      // The mask wraps negative turns as well: -3 becomes 5, so state 22 expects 0x100 * 6 =
      // 0x600, and state 23 takes quadrant 5 >> 1 = 2 and expects 0x300.
      const u32 eighth = static_cast<u32>(turns8) & 7;
      if (state == 22)
        EXPECT_EQ(at(o)->vx, static_cast<i32>(0x100 * (eighth + 1))) << "octant rows";
      else
        EXPECT_EQ(at(o)->vx, static_cast<i32>(0x100 * ((eighth >> 1) + 1))) << "quadrant rows";
      // Removing only marks the actor and the second call frees it, so the 66 items of the loop do
      // not pile up.
      actor_remove(o);
      actor_free_removed();
    }
  }
}

TEST_F(Hostile, WordsOnlyThisCodeWritesAreFatalWhenBroken) {
  const u32 p = player(20);
  scripted().hot_spots[{3, 0}] = {0, 0};
  player_shot_powerup = 1;
  player_shot_mode = 4;
  EXPECT_DEATH(player_attack(p), "shot mode 4 is outside 0..3");
  player_shot_mode = -1;
  EXPECT_DEATH(player_draw(p), "shot mode -1 is outside 0..3");
  // A death test runs its statement in a child process, so this process keeps the bad mode and has
  // to repair it before the next case.
  player_shot_mode = 0;
  player_shot_powerup = 0;
  // A sequence without its end row runs off the image.
  game_frozen = 1;
  player_powerup_sequence = 1;
  player_powerup_pending_kind = 5;
  // Step 0x20000 at 8 bytes a row lies 0x100000 bytes past the start of the table, which is the
  // address in the expected message.
  player_powerup_step = 0x20000;
  EXPECT_DEATH(player_draw(p), "power-up sequence row: 0x005589D0 lies outside the game's image");
  // So does a shot colour list without its end word.
  game_frozen = 0;
  player_powerup_sequence = 0;
  player_shot_powerup = 1;
  // The record sits at the end of the image: entry 3 is at 0x4AFFF8 + 4 + 2 * 3 = 0x4B0002, the
  // address the message names.
  wr32(shot_palette_table, 0x4AFFF8);
  wr32(shot_tint_case_table, kTintBlend);
  scripted().frame = frame_with_palette({0, 1}, 1);
  shot_colour_index = 3;
  EXPECT_DEATH(player_draw(p), "shot colour list: 0x004B0002 lies outside");
}

}  // namespace
}  // namespace powerups_test
