// Animated props, path platforms and hazards, and the start marker.
#include "game/objects/movers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/tracks.h"
#include "game/flow/cycle.h"
#include "game/flow/flow.h"
#include "game/flow/sprite_set.h"
#include "game/objects/pending.h"
#include "game/player/player.h"
#include "graphics/game_words.h"
#include "movers_fixture.h"

namespace movers_test {
namespace {

using handler = void (*)(u32);

// Builds the sprite sets and actors that the movers tests share. Nothing here calls an init, so
// each test picks its own and may change fields before it.
class Movers : public MoversTest {
 protected:
  // A sprite set of one animation of four frames whose script table's first record is
  // {main, second}.
  u32 scripted_set(u32 main, u32 second) {
    std::vector<u32> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(actors().frame());
    const u32 set = actors().sprite_set({frames}, false);
    const u32 rec = actors().words({main, second});
    wr32(set + offsetof(sprite_set, scripts), actors().words({rec, 0}));
    return set;
  }
  // A set whose first frame carries the path `path` when `bit` is set.
  u32 frame_path_set(u32 path, bool bit) {
    const u32 f = actors().frame();
    // The first word of the frame holds the path bit. The path itself is written even without the
    // bit, so a test can show that the bit decides.
    wr32(f, bit ? 1u : 0u);
    wr32(f + offsetof(sprite_frame, link_a), path);
    return actors().sprite_set({{f, actors().frame()}}, false);
  }
  u32 object(u32 set, i32 speed = 0) {
    const u32 a = spawn(70);
    actor_at(a)->sprite_set = set;
    // A speed of 0 lets the init choose: the tests expect 0x4000, or 0 for a scripted set.
    actor_at(a)->local0 = speed;
    return a;
  }
};

// Which neighbours one update calls, in order, and when the frame moves.
TEST_F(Movers, UpdatesRunTheirStepsInOrderAndAQuarterFramePerUpdate) {
  struct row {
    const char* name;
    handler init, update;
    bool scripts;
    u32 path;
    std::vector<std::string> order;  // of one update
    i32 glide_frame_at_4;            // frame number the 4th update's glide sees, -1 none
  };
  // The platform glides before its frame steps and before its scripts, the hazard after both. That
  // is why the 4th glide sees frame 0 for the platform and frame 1 for the unscripted hazard. A
  // platform without a path does not glide, while the hazard does even with path 0.
  const row rows[] = {
      {"prop", prop_anim_init, prop_anim_update, false, 0, {"cull"}, -1},
      {"prop scripted", prop_anim_init, prop_anim_update, true, 0, {"cull"}, -1},
      {"platform", path_object_init, path_platform_update, false, 0x5000, {"cull", "glide"}, 0},
      {"platform no path", path_object_init, path_platform_update, false, 0, {"cull"}, -1},
      {"platform scripted",
       path_object_init,
       path_platform_update,
       true,
       0x5000,
       {"cull", "glide", "script", "script"},
       0},
      {"hazard", path_object_init, path_hazard_update, false, 0, {"cull", "glide"}, 1},
      {"hazard scripted",
       path_object_init,
       path_hazard_update,
       true,
       0x5000,
       {"cull", "script", "script", "glide"},
       0},
      {"frame platform",
       frame_path_platform_init,
       frame_path_platform_update,
       false,
       0x5000,
       {"cull", "glide"},
       0},
  };
  for (const row& r : rows) {
    fakes().log.clear();
    const u32 a = object(r.scripts ? scripted_set(0x7000, 0x7100) : world().common_set());
    actor_at(a)->path_start = r.path;
    r.init(a);
    EXPECT_EQ(actor_at(a)->local0, r.scripts ? 0 : 0x4000) << r.name;
    if (r.scripts) {
      EXPECT_EQ(actor_at(a)->script_main.pc, 0x7000u) << r.name;
      EXPECT_EQ(actor_at(a)->script_second.pc, 0x7100u) << r.name;
    }
    fakes().log.clear();
    std::vector<i32> frames;
    i32 glide_frame = -1;
    for (int n = 1; n <= 8; ++n) {
      const size_t from = fakes().log.size();
      r.update(a);
      frames.push_back(actor_at(a)->frame);
      std::vector<std::string> seen;
      for (size_t i = from; i < fakes().log.size(); ++i) {
        seen.push_back(fakes().log[i].name);
        if (n == 4 && fakes().log[i].name == "glide") glide_frame = static_cast<i32>(fakes().log[i].args[1]);
      }
      if (n == 1) {
        EXPECT_EQ(seen, r.order) << r.name;
      }
    }
    // 0x4000 is a quarter of a frame in 16.16, so the 4th update reaches 0x10000 and shows frame
    // 1, and the 8th shows frame 2. Scripted objects have speed 0 and stay on frame 0.
    const std::vector<i32> want =
        r.scripts ? std::vector<i32>(8, 0) : std::vector<i32>{0, 0, 0, 1, 1, 1, 1, 2};
    EXPECT_EQ(frames, want) << r.name;
    EXPECT_EQ(glide_frame, r.glide_frame_at_4) << r.name;
    if (std::count(r.order.begin(), r.order.end(), "script") != 0) {
      // Each thread runs from the pc its last step gave.
      const auto s = calls("script");
      // Two threads over 8 updates give 16 calls, main before second in each update. s[2] and s[3]
      // belong to the second update, and their pcs are one past 0x7000 and 0x7100 because the fake
      // advances by 1.
      ASSERT_EQ(s.size(), 16u) << r.name;
      EXPECT_EQ(s[2].args, (std::vector<u32>{a, 16, 0x7001})) << r.name;
      EXPECT_EQ(s[3].args, (std::vector<u32>{a, 48, 0x7101})) << r.name;
    }
  }
}

TEST_F(Movers, APlacementsFrameSpeedAndEndedThreadsHold) {
  const u32 a = object(world().common_set(), 0x8000);
  path_object_init(a);
  // The init keeps a speed that is already set instead of putting in its default. 0x8000 is half a
  // frame, so two updates reach frame 1.
  EXPECT_EQ(actor_at(a)->local0, 0x8000);
  path_platform_update(a);
  path_platform_update(a);
  EXPECT_EQ(actor_at(a)->frame, 1);
  // A thread whose step ended it is not run again.
  const u32 b = object(scripted_set(0x7000, 0));
  path_object_init(b);
  EXPECT_EQ(actor_at(b)->script_second.pc, 0u);
  // The fake now returns 0, which the update stores as the new pc. The second update finds both
  // pcs at 0 and runs nothing, so one call is logged in all.
  fakes().script_advance = 0;
  fakes().log.clear();
  path_hazard_update(b);
  path_hazard_update(b);
  EXPECT_EQ(calls("script").size(), 1u);
  EXPECT_EQ(actor_at(b)->script_main.pc, 0u);
}

TEST_F(Movers, ACulledMoverRunsOnlyTheSupportWordStep) {
  for (const handler update : {prop_anim_update, path_platform_update, path_hazard_update,
                               frame_path_platform_update, oscillator_update}) {
    // Speed, path, amplitude and scripts are all set, so an update that went on after the cull
    // would show up as a new frame, a new position or an extra call.
    const u32 a = object(scripted_set(0x7000, 0x7100), 0x10000);
    actor_at(a)->vx = 0x10000;
    actor_at(a)->local6 = 10;
    actor_at(a)->path_start = 0x5000;
    actor_at(a)->script_main.pc = 0x7000;
    // The two values show both outcomes: 0x1234 is cleared to 0, while -1 stays.
    actor_at(a)->support = 0x1234, actor_at(a)->support2 = -1;
    actor_at(a)->x = fx(7);
    fakes().culled.insert(a);
    fakes().log.clear();
    update(a);
    EXPECT_EQ(names(), (std::vector<std::string>{"cull"}));
    EXPECT_EQ(actor_at(a)->frame, 0);
    EXPECT_EQ(actor_at(a)->x, fx(7));
    EXPECT_EQ(actor_at(a)->prev_x, fx(7));  // the snapshot ran
    EXPECT_EQ(actor_at(a)->support, 0u);
    EXPECT_EQ(actor_at(a)->support2, -1);
  }
}

TEST_F(Movers, ThePropCyclesItsPaletteOnlyWhenAsked) {
  const u32 a = object(world().common_set());
  prop_anim_draw(a);
  actor_at(a)->flags2 |= 0x40000;
  prop_anim_draw(a);
  // The palette moves on before the sprite is drawn, not after it.
  EXPECT_EQ(names(), (std::vector<std::string>{"draw", "palette_cycle", "draw"}));
  fakes().log.clear();
  // The palette flag is still set on this actor, yet this draw must log no palette call.
  path_object_draw(a);
  EXPECT_EQ(names(), (std::vector<std::string>{"draw"}));
}

TEST_F(Movers, FramePathsComeFromFramesWithThePathBit) {
  struct row {
    const char* name;
    handler init;
    bool bit;
    u32 want;
  };
  for (const row& r : {row{"platform", frame_path_platform_init, true, 0x6000},
                       row{"platform no bit", frame_path_platform_init, false, 0},
                       row{"hazard", frame_path_hazard_init, true, 0x6000},
                       row{"hazard no bit", frame_path_hazard_init, false, 0}}) {
    const u32 a = object(frame_path_set(0x6000, r.bit));
    fakes().log.clear();
    r.init(a);
    EXPECT_EQ(actor_at(a)->path_start, r.want) << r.name;
    EXPECT_EQ(actor_at(a)->local0, 0x4000) << r.name;
    // Both inits restart the path even when the frame gives none.
    EXPECT_EQ(names(), (std::vector<std::string>{"path_restart"})) << r.name;
  }
  // The hazard takes the path of its current frame.
  const u32 a = object(frame_path_set(0x6000, true));
  // Frame 1 is the plain second frame of the set, so the path is 0 although frame 0 carries
  // 0x6000.
  actor_at(a)->frame = 1;
  frame_path_hazard_init(a);
  EXPECT_EQ(actor_at(a)->path_start, 0u);
}

TEST_F(Movers, HazardsHurtThePlayerByTheKindsOfBothRectangles) {
  const u32 player = spawn(1, 120, 100);
  player_actor = player;
  const u32 own = scratch(16), theirs = scratch(16), block = scratch(64);
  wr32(block, 1);
  struct row {
    u16 k, p;
    bool hurt;
  };
  // Own kinds 1 and 7 hurt against each partner kind listed with them. Own kinds 0 and 8 hurt
  // against 0 and 8, but 0 does not against 2, nor 8 against 1. Own kinds 2, 3, 9 and 0xFFFF do
  // not hurt in these rows.
  const row rows[] = {{1, 0, true},  {1, 2, true},  {1, 5, true},  {7, 9, true},      {0, 0, true},
                      {0, 8, true},  {0, 2, false}, {8, 0, true},  {8, 8, true},      {8, 1, false},
                      {2, 0, false}, {3, 8, false}, {9, 0, false}, {0xFFFF, 0, false}};
  const u32 a = object(world().common_set());
  for (const row& r : rows) {
    // The high halves hold unrelated bits. The kind is the low 16 bits, and a comparison of the
    // full word 0xABCD0001 would miss kind 1.
    wr32(own, 0xABCD0000u | r.k);
    wr32(theirs, 0x12340000u | r.p);
    actor_at(a)->contact_kind = own, actor_at(a)->contact_info = theirs;
    actor_at(a)->partner = player;
    const u32 before = objects_calls().hurts;
    path_hazard_contact(a, block);
    EXPECT_EQ(objects_calls().hurts - before, r.hurt ? 1u : 0u) << r.k << " against " << r.p;
  }
  // Another partner, or no real contact, does nothing.
  wr32(own, 1);
  // Own kind 1 would hurt the player, so what stops the hurt here is the partner in the first call
  // and the empty block in the second.
  const u32 before = objects_calls().hurts;
  fakes().log.clear();
  actor_at(a)->partner = spawn(5);
  path_hazard_contact(a, block);
  actor_at(a)->partner = player;
  wr32(block, 0);
  path_hazard_contact(a, block);
  EXPECT_EQ(objects_calls().hurts, before);
  EXPECT_TRUE(fakes().log.empty());
}

TEST_F(Movers, PlatformsAreSolidOncePerRealContact) {
  const u32 a = object(world().common_set()), block = scratch(64);
  path_platform_contact(a, block);
  // Only the call after this line may reach the solid step. The value 2 counts as a contact just
  // as 1 does in the hazard test.
  wr32(block, 2);
  path_platform_contact(a, block);
  const auto s = calls("solid");
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].args, (std::vector<u32>{a, block}));
}

// --- the start marker

class StartMarker : public MoversTest {
 protected:
  void SetUp() override {
    MoversTest::SetUp();
    level_record = 0x1230000;
    checkpoint_number = 2;
    level_start_kind = 1;
  }
  u32 marker(i32 number, i32 x, i32 y) {
    const u32 a = spawn(61, x, y);
    actor_at(a)->local7 = number;
    return a;
  }
};

TEST_F(StartMarker, TheCheckpointsMarkerPlacesThePlayerSnappedWithin90Px) {
  activation_spawning_start_keys = 1;
  struct row {
    i32 d, start_y;
  };
  // 90 px is 0x5A0000 in 16.16. The start lies 32 px below the marker, so 100 becomes 132, and the
  // ground distance is added only when it is under 90 px either way. At exactly 90 px it is
  // ignored. The entry position keeps the marker's own y.
  for (const row& r : {row{0x59FFFF, fx(132) + 0x59FFFF}, row{-0x59FFFF, fx(132) - 0x59FFFF},
                       row{0x5A0000, fx(132)}, row{-0x5A0000, fx(132)}, row{0, fx(132)}}) {
    fakes().ground_distance = r.d;
    fakes().log.clear();
    const u32 a = marker(2, 50, 100);
    start_marker_init(a);
    EXPECT_EQ(player_entry_x.get(), fx(50));
    EXPECT_EQ(player_entry_y.get(), fx(100));
    EXPECT_EQ(player_start_x.get(), fx(50));
    EXPECT_EQ(player_start_y.get(), r.start_y) << r.d;
    EXPECT_EQ(level_start_kind.get(), 0);
    EXPECT_EQ(names(), (std::vector<std::string>{"ground_distance", "despawn"}));
    EXPECT_EQ(calls("ground_distance")[0].args, (std::vector<u32>{0x1230000, a}));
  }
}

TEST_F(StartMarker, OfTwoCheckpointMarkersTheLastWinsAndEveryMarkerDespawns) {
  activation_spawning_start_keys = 1;
  const u32 a = marker(2, 10, 20), b = marker(3, 500, 600), c = marker(2, 30, 40);
  const u32 key = scratch(16);
  // The spawned bit is set as if the track had just spawned b. The real despawn clears it, which
  // leaves the start bit and type 61.
  wr32(key + 4, kKeySpawned | kKeyStart | 61);
  actor_at(b)->spawn_key = key;
  actor_at(b)->spawn_track = world().actors().track(key, 1, 0);
  level_start_kind = 7;
  for (const u32 m : {a, b, c}) start_marker_init(m);
  // The track can spawn the marker again when the camera reaches it.
  EXPECT_EQ(rd32(key + 4), kKeyStart | 61u);
  for (const u32 m : {a, b, c}) EXPECT_NE(actor_at(m)->flags & kActorRemoved, 0u);
  EXPECT_EQ(player_start_x.get(), fx(30));
  // Marker c lies at y 40, and 32 px are added; the ground distance is 0 here.
  EXPECT_EQ(player_start_y.get(), fx(72));
  const auto d = calls("despawn");
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[1].args[0], b);
  // Only a and c carry the checkpoint number 2 from SetUp, so the ground is measured twice though
  // three markers despawn.
  EXPECT_EQ(calls("ground_distance").size(), 2u);
  EXPECT_TRUE(calls("script_start").empty());
}

TEST_F(StartMarker, DuringPlayTheArrivalMarkerIsFlaggedOnceAndScriptsStart) {
  // With 0 here the markers stay in the world, leave the player's start alone and start their
  // scripts.
  activation_spawning_start_keys = 0;
  arrival_marker_number = 4;
  player_start_x = fx(9);
  const u32 a = marker(3, 10, 10), b = marker(4, 20, 20), c = marker(4, 30, 30);
  for (const u32 m : {a, b, c}) start_marker_init(m);
  EXPECT_EQ(actor_at(a)->local4, 0);
  EXPECT_EQ(actor_at(b)->local4, 1);
  EXPECT_EQ(actor_at(c)->local4, 0);
  // The first match overwrites the number with 0xFFFFFFFE, so c, which also has number 4, no
  // longer matches and stays unflagged.
  EXPECT_EQ(arrival_marker_number.get(), 0xFFFFFFFEu);
  EXPECT_EQ(player_start_x.get(), fx(9));
  const auto s = calls("script_start");
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[2].args, (std::vector<u32>{c, 0}));
  EXPECT_TRUE(calls("despawn").empty());
}

}  // namespace
}  // namespace movers_test

namespace movers_test {
namespace {

// Sprite sets the level data left without animations, frames or scripts: the no-path and
// no-script branches, never a read through 0.
TEST_F(Movers, HollowSpriteSetsTakeTheNoPathNoScriptBranches) {
  const u32 no_anims = actors().alloc(sizeof(sprite_set));
  const u32 empty_anims = actors().alloc(sizeof(sprite_set));
  wr32(empty_anims, actors().words({0}));
  const u32 empty_frames = actors().sprite_set({{}}, false);
  const u32 empty_scripts = actors().sprite_set({{actors().frame()}}, false);
  wr32(empty_scripts + offsetof(sprite_set, scripts), actors().words({0}));
  const u32 zero_record = actors().sprite_set({{actors().frame()}}, false);
  // The record has a second pc but a main pc of 0. It then counts as empty: the second pc must
  // stay 0 too and not become 0x7100.
  wr32(zero_record + offsetof(sprite_set, scripts), actors().words({actors().words({0, 0x7100})}));
  const u32 wild = actors().alloc(sizeof(sprite_set));
  // An address this close to the top is not 0, so a plain null check lets it through, and adding
  // 16 to 0xFFFFFFF0 wraps round to 0.
  wr32(wild, 0xFFFFFFF0u);
  wr32(wild + offsetof(sprite_set, scripts), 0xFFFFFFF8u);
  for (const u32 set : {0u, no_anims, empty_anims, empty_frames, empty_scripts, zero_record, wild}) {
    for (const handler init :
         {prop_anim_init, path_object_init, frame_path_platform_init, frame_path_hazard_init}) {
      const u32 a = object(set);
      init(a);
      EXPECT_EQ(actor_at(a)->path_start, 0u) << set;
      EXPECT_EQ(actor_at(a)->script_main.pc, 0u) << set;
      EXPECT_EQ(actor_at(a)->script_second.pc, 0u) << set;
      EXPECT_EQ(actor_at(a)->local0, 0x4000) << set;
      // Five updates go past the 4th, where the speed 0x4000 would first move to another frame.
      for (int n = 0; n < 5; ++n) path_hazard_update(a);
    }
  }
}

}  // namespace
}  // namespace movers_test
