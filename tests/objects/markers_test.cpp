// Restart markers and their flash, collectibles with the exit item, the carried item, props.
#include "game/objects/markers.h"

#include <gtest/gtest.h>

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/actors/tracks.h"
#include "game/objects/pending.h"
#include "game/objects/progress.h"
#include "game/objects/static_noise.h"
#include "game/platform/ui_strings.h"
#include "objects_fixture.h"

namespace objects_test {
namespace {

// Fixture shared by the marker tests and, through Collectibles, by the item tests. The game's own
// data tables are filled by hand here, so the numbers expected below follow from these values and
// not from the game's data.
class Markers : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    // States 0 idle, 1 flash, 2 activate, 3 active, 4-9 animate in. The byte of state 0 is the
    // last label's top byte, as in the game's code.
    world().table(restart_marker_state_labels,
                  {static_cast<i32>(kMarkerLabelIdle), static_cast<i32>(kMarkerLabelFlash),
                   static_cast<i32>(kMarkerLabelActivate), static_cast<i32>(kMarkerLabelActive),
                   static_cast<i32>(kMarkerLabelAnimateIn)});
    // The byte picks the label for a state: 1 to 3 pick the label of their own number, and 4 to 9
    // share label 4. State 6, for example, reads byte 4 and so jumps to the animate-in label. The
    // loop starts at 1 because byte 0 belongs to the label word written just above.
    for (u32 s = 1; s < kMarkerStates; ++s)
      wr8(restart_marker_state_bytes + s, static_cast<u8>(s < 4 ? s : 4));
    wr32(restart_marker_period.addr, 1);
    // Both level ids name level 5, so the tests read and write the restart point and the progress
    // records at index 5.
    level_current_id = 5;
    level_restart_id = 5;
    // A free slot holds 4, not 0, so a zeroed list would count as full and the first add would be
    // dropped.
    pending_collectible_clear();
    // A start of -1 stands for a level whose start position no restart has set. The replay test
    // below overwrites it to reach the other branch.
    player_start_x = -1;
    // The word is read as bytes from its low end: kind 0 gets mask 1, kind 1 gets 2 and kind 2
    // gets 4.
    world().table(collectible_present_masks.addr, {0x00040201});
  }
  // The number in local7 is what gets compared with the recorded restart point. Positions are
  // given in whole pixels.
  u32 marker(i32 number, i32 x = 100, i32 y = 100) {
    const u32 a = world().actor(60, x, y);
    actor_at(a)->local7 = number;
    return a;
  }
  // A contact record (word 0 set) and the touched hit box with id `box`.
  u32 contact(u32 a, u32 partner, u16 box = 1) {
    const u32 rec = scratch(0x60), hb = scratch(16);
    wr32(rec, 1);
    wr16(hb, box);
    // The handler takes the hit box and the partner from the actor and only the contact flag from
    // the record, so both fields have to be in place before the record is passed on.
    actor_at(a)->contact_info = hb;
    actor_at(a)->partner = partner;
    return rec;
  }
  u32 player() {
    const u32 p = world().actor(1, 150, 100);
    // Collision class 2 goes into the bits from 8 up, hence 0x200. The touch test also creates a
    // bystander of type 1, so the type alone does not make an actor the player.
    actor_at(p)->flags = (actor_at(p)->flags & ~kActorCollisionClassBits) | 0x200;
    player_actor = p;
    return p;
  }
};

// Two markers carry the checkpoint's number 3, and the expected position is that of b, the one
// initialised last. Marker c has number 4 and comes after b without disturbing it. The entry
// position is the marker's own, while the start position is moved down to the floor: column 200 /
// 32 = 6 and row 4 hold a solid cell whose top is at 128, and 128 + 19 = 147 = 132 + 15.
TEST_F(Markers, AtLevelStartTheEntryMarkerPlacesThePlayerAndAllDespawn) {
  std::vector<u8> heights(32, 20);
  world().tiles().shape(1, heights);
  world().record(50, 1, 0, 50).map_cell(200 / 32, 4, 50);
  activation_spawning_start_keys = 1;
  checkpoint_number = 3;
  const u32 a = marker(3, 40, 30), b = marker(3, 200, 100), c = marker(4, 300, 10);
  for (const u32 m : {a, b, c}) restart_marker_init(m);
  for (const u32 m : {a, b, c}) EXPECT_NE(actor_at(m)->flags & kActorRemoved, 0u);
  EXPECT_EQ(player_entry_x.get(), fx(200));
  EXPECT_EQ(player_entry_y.get(), fx(100));
  EXPECT_EQ(player_start_x.get(), fx(200));
  EXPECT_EQ(player_start_y.get(), fx(132 + 15));  // the surface 19 px into the cell at 128 px
  EXPECT_EQ(level_start_kind.get(), 1);
  EXPECT_TRUE(objects_calls().voices_queued.empty());
}

TEST_F(Markers, SpawnedLaterTheActivePointShowsItselfActive) {
  restart_points.set(5, 3);
  const u32 a = marker(3);
  // A frame other than 0 shows that taking up the active state also restarts the animation.
  actor_at(a)->frame = 4;
  restart_marker_init(a);
  EXPECT_EQ(actor_at(a)->state, 3);
  EXPECT_EQ(actor_at(a)->anim, 2);
  EXPECT_EQ(actor_at(a)->frame, 0);
  // The start position was set by a restart: the activation is replayed.
  player_start_x = fx(10), level_start_kind = 1, level_restart_word = 1;
  const u32 b = marker(3);
  restart_marker_init(b);
  EXPECT_EQ(actor_at(b)->state, 1);
  EXPECT_EQ(actor_at(b)->anim, 0);
  const u32 c = marker(4);
  restart_marker_init(c);
  // The log covers the three markers of this test, so one entry means that neither the plainly
  // active marker nor the one with number 4 queued the voice.
  EXPECT_EQ(objects_calls().voices_queued, std::vector<u32>{74});
  EXPECT_EQ(actor_at(c)->state, 0);
}

// The first touch is of a point that is already active and must change nothing. Then come two
// refused touches, one by another actor and one with hit box 2, before the touch that counts.
TEST_F(Markers, TouchingMovesTheRestartPointAndTheOldOneDropsBack) {
  const u32 p = player();
  restart_points.set(5, 3);
  const u32 old_one = marker(3), next = marker(6, 120);
  actor_at(old_one)->state = 3;
  restart_marker_contact(old_one, contact(old_one, p));
  EXPECT_TRUE(objects_calls().voices_played.empty());
  EXPECT_EQ(actor_at(old_one)->state, 3);

  const u32 other = world().actor(1, 120, 100);  // not the player
  restart_marker_contact(next, contact(next, other));
  restart_marker_contact(next, contact(next, p, 2));
  EXPECT_EQ(restart_points.get(5), 3);

  actor_at(next)->frame = 5;
  restart_marker_contact(next, contact(next, p));
  EXPECT_EQ(restart_points.get(5), 6);
  EXPECT_EQ(objects_calls().voices_played, std::vector<u32>{74});
  EXPECT_EQ(actor_at(next)->state, 1);
  EXPECT_EQ(actor_at(next)->frame, 0);
  // Nothing tells the old marker that it lost its place. It finds out in its own update, when the
  // recorded point (now 6) no longer equals its number 3, so until then it still shows active.
  restart_marker_update(old_one);
  EXPECT_EQ(actor_at(old_one)->state, 0);
  EXPECT_EQ(actor_at(old_one)->anim, 0);
}

TEST_F(Markers, ActivationFlashesThenSettles) {
  const u32 m = marker(6);
  actor_at(m)->state = 1;
  // The counter ends the loop if the state never changes, so a broken marker fails the expectation
  // on n instead of hanging the run.
  int n = 0;
  while (actor_at(m)->state == 1 && n < 20) restart_marker_update(m), ++n;
  EXPECT_EQ(n, 4);  // two frames of two updates each
  EXPECT_EQ(actor_at(m)->state, 2);
  EXPECT_EQ(restart_flash_active(), 1u);
  const auto flashes = members(9);
  ASSERT_EQ(flashes.size(), 1u);
  EXPECT_EQ(actor_at(flashes[0])->draw, kRestartFlashDrawEntry);
  EXPECT_EQ(actor_at(flashes[0])->anim, 3);
  EXPECT_EQ(actor_at(flashes[0])->x, actor_at(m)->x);
  EXPECT_EQ(objects_calls().at_actor, (std::vector<std::pair<u32, u32>>{{m, 195}}));
  // The marker waits for the flash.
  const i32 frame = actor_at(m)->frame;
  // With the flash still running, an update must leave the marker's frame alone. The state moves
  // on only after the flash has cleared restart_flash_active.
  restart_marker_update(m);
  EXPECT_EQ(actor_at(m)->frame, frame);
  world().table(restart_flash_script, {2});
  // With local1 at 1 and a script that begins with its end word 2, a single draw call finishes the
  // flash, and the test need not play the whole script.
  actor_at(flashes[0])->local1 = 1;
  restart_flash_draw(flashes[0]);
  EXPECT_EQ(restart_flash_active(), 0u);
  actor_at(m)->frame = 0;
  for (int i = 0; i < 40 && actor_at(m)->state == 2; ++i) restart_marker_update(m);
  EXPECT_EQ(actor_at(m)->state, 3);
  EXPECT_EQ(actor_at(m)->anim, 2);
  EXPECT_EQ(objects_calls().at_actor.size(), 2u);
  // Sound 195 went with the start of the flash and 196 goes with the settling. The size of 2
  // checked before it shows that the waiting updates played nothing.
  EXPECT_EQ(objects_calls().at_actor[1].second, 196u);
}

TEST_F(Markers, StatesPastTheSwitchAndUnknownLabels) {
  const u32 m = marker(6);
  // State 10 is one past the last table state, so the update has to leave it alone rather than
  // look up a label for it. It is also the state in which the animate-in states end.
  actor_at(m)->state = 10;
  restart_marker_update(m);
  EXPECT_EQ(actor_at(m)->state, 10);
  for (u32 s = 4; s < kMarkerStates; ++s) {
    // Frame 7 with local1 at 1 puts the animation on its last step, so one update is enough to
    // finish it from any of the states 4 to 9.
    actor_at(m)->state = static_cast<i32>(s), actor_at(m)->frame = 7, actor_at(m)->local1 = 1;
    restart_marker_update(m);
    EXPECT_EQ(actor_at(m)->state, 10);
    EXPECT_EQ(actor_at(m)->anim, 1);
  }
  // Both tables are bent for one path: state 5 now reads byte 2, and label 2, at offset 8, holds
  // an address that is no marker label. The update must stop with a message rather than jump
  // there.
  wr8(restart_marker_state_bytes + 5, 2);
  wr32(restart_marker_state_labels + 8, 0x41AB00);
  actor_at(m)->state = 5;
  EXPECT_DEATH(restart_marker_update(m), "state 5 jumps to 0x0041AB00, none of the marker's labels");
}

TEST_F(Markers, FlashScript) {
  world().table(restart_flash_script, {0x18000, 0x14000, 0, 1, 2, 0, 0});
  const u32 f = world().actor(92, 50, 50);
  int frames = 0;
  while ((actor_at(f)->flags & kActorRemoved) == 0 && frames < 100) restart_flash_draw(f), ++frames;
  // The sum is 25 frames but the draws number 8, so 17 frames pass with nothing drawn. The words 0
  // and 1 start one fade apiece, while the scale words and the end word 2 start none.
  EXPECT_EQ(frames, 2 + 1 + 5 + 17);
  EXPECT_EQ(objects_calls().fades,
            (std::vector<std::vector<u32>>{{2, 255, 255, 255, 255, 255, 255}, {15, 0, 255, 0, 255, 0, 255}}));
  ASSERT_EQ(objects_calls().draws.size(), 2u + 1 + 5);
  EXPECT_EQ(objects_calls().draws[0].scale_x, 0x18000);
  EXPECT_EQ(objects_calls().draws[1].scale_y, 0x14000);

  // Without its end word the flash ends after the seventh.
  objects_calls().fades.clear();
  world().table(restart_flash_script, {0, 1, 1, 1, 1, 1, 1});
  const u32 g = world().actor(92, 50, 50);
  frames = 0;
  while ((actor_at(g)->flags & kActorRemoved) == 0 && frames < 500) restart_flash_draw(g), ++frames;
  // The seven words give 1 + 5 + 85 + 17 = 108 frames and seven fades. The flash must stop by
  // itself after the seventh word, because what lies behind the table is no part of the script.
  EXPECT_EQ(frames, 1 + 5 + 5 * 17 + 17);
  EXPECT_EQ(objects_calls().fades.size(), 7u);
}

// Reuses the Markers set-up for its level 5, cleared pending list and present masks.
class Collectibles : public Markers {
 protected:
  // The id in local0 is the target level the item stands for, and local1 is the kind, 0 to 2.
  u32 collectible(i32 id, i32 kind, i32 x = 100, i32 y = 100) {
    const u32 a = world().actor(61, x, y);
    actor_at(a)->local0 = id, actor_at(a)->local1 = kind;
    return a;
  }
};

// An item is gone if its level is recorded as collected or if it waits in the pending list. Even
// so, the kinds of the two despawned items count as present: 0x27 holds the masks 1, 2 and 4, plus
// 0x20 above them.
TEST_F(Collectibles, RecordedPendingAndNew) {
  level_progress_values.set(20, 1);
  pending_collectible_add(pending_word(0, 21, 0));
  const u32 recorded = collectible(20, 1), taken = collectible(21, 0), fresh = collectible(22, 2);
  for (const u32 c : {recorded, taken, fresh}) collectible_init(c);
  EXPECT_NE(actor_at(recorded)->flags & kActorRemoved, 0u);
  EXPECT_NE(actor_at(taken)->flags & kActorRemoved, 0u);
  EXPECT_EQ(actor_at(fresh)->flags & kActorRemoved, 0u);
  EXPECT_EQ(level_collectible_bits.get(5), 0x27);
  // After a death clears the pending list the taken one is back.
  pending_collectible_clear();
  const u32 again = collectible(21, 0);
  collectible_init(again);
  EXPECT_EQ(actor_at(again)->flags & kActorRemoved, 0u);
}

TEST_F(Collectibles, BadIdsAndKindsOnlyReport) {
  tov_test::shim_doubles doubles;
  std::vector<std::string> lines;
  doubles.replace("OutputDebugStringA", 1, [&](const std::vector<u32>& args) {
    lines.emplace_back(guest_str(args[0]));
    return 0u;
  });
  // The messages go out through the debug print, which is off unless this is set. The double then
  // catches them instead of the platform's own function.
  debug_print_enabled = 1;
  // 200 and -1 lie outside the level ids, of which there are 144, and kind 3 is one past the last
  // kind. A bad item stays alive and sets no present bit.
  for (const auto& [id, kind] : std::vector<std::pair<i32, i32>>{{200, 0}, {-1, 0}, {3, 3}}) {
    const u32 c = collectible(id, kind);
    collectible_init(c);
    EXPECT_EQ(actor_at(c)->flags & kActorRemoved, 0u);
  }
  EXPECT_EQ(level_collectible_bits.get(5), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"collectible with target level 200",
                                             "collectible with target level -1", "collectible of kind 3"}));
}

TEST_F(Collectibles, TakingOneQueuesItsWordAndTwentySparkles) {
  world().table(sparkle_frames_per_step.addr, {3, 8, 0x8000, 0x10000});  // frames, spread, speeds
  const u32 c = collectible(23, 1, 100, 100);
  actor_at(c)->local2 = 0x1AB;
  collectible_contact(c);
  // The kind 1 is in the low byte and the id 23 = 0x17 in the next. The top byte comes from
  // local2, where 0x1AB is cut to 0xAB.
  EXPECT_EQ(pending_collectibles.get(0), 0xAB001701u);
  EXPECT_EQ(sequence_timer_a.get(), 1);
  EXPECT_EQ(objects_calls().at_actor, (std::vector<std::pair<u32, u32>>{{c, 172}}));
  EXPECT_NE(actor_at(c)->flags & kActorRemoved, 0u);
  const auto list = members(actor_at(c)->flags & kActorListMask);
  const auto at = std::find(list.begin(), list.end(), c);
  // The taken item is flagged as removed but still linked, so it can serve as the landmark: itself
  // and the 20 sparkles placed behind it make 21.
  ASSERT_EQ(list.end() - at, 21);
  for (auto it = at + 1; it != list.end(); ++it) {
    const actor* s = actor_at(*it);
    EXPECT_EQ(s->type, 92);
    // Start positions are spread over 8 pixels from the item's x and from 16 pixels above its y.
    // Speeds lie between the table's value and twice that, with either sign: 0x8000 up to 0x10000
    // across and 0x10000 up to 0x20000 down or up.
    EXPECT_GE(s->x, fx(100));
    EXPECT_LT(s->x, fx(108));
    EXPECT_GE(s->y, fx(84));
    EXPECT_LT(s->y, fx(92));
    EXPECT_GE(std::abs(s->vx), 0x8000);
    EXPECT_LT(std::abs(s->vx), 0x10000);
    EXPECT_GE(std::abs(s->vy), 0x10000);
    EXPECT_LT(std::abs(s->vy), 0x20000);
    EXPECT_EQ(s->anim, 32);
    EXPECT_EQ(s->local0, 3);
    EXPECT_EQ(s->state, 48);
  }
}

TEST_F(Collectibles, TheExitItemEndsTheLevelFortyFramesOnOnce) {
  restart_points.set(5, 4);
  const u32 c = collectible(24, 0);
  // A local5 other than 0 marks the exit item, and local6 at -1 means that its countdown has not
  // started. The touch sets it to 40 and clears the contact handler, so a second touch cannot
  // start it again.
  actor_at(c)->local5 = 255, actor_at(c)->local6 = -1, actor_at(c)->local3 = 77;
  actor_at(c)->contact = 0x1234;
  collectible_contact(c);
  EXPECT_EQ(actor_at(c)->local6, 40);
  EXPECT_EQ(actor_at(c)->contact, 0u);
  for (int i = 0; i < 39; ++i) {
    collectible_update(c);
    collectible_draw(c);
  }
  // During the countdown the item still exists but is not drawn. The level ends on the fortieth
  // update, not on the thirty-ninth.
  EXPECT_TRUE(objects_calls().draws.empty());
  EXPECT_EQ(play_substate.get(), 0);
  EXPECT_EQ(actor_at(c)->flags & kActorRemoved, 0u);
  collectible_update(c);
  EXPECT_EQ(play_substate.get(), 5);
  EXPECT_EQ(level_progress.get(5) & kProgressGathered, kProgressGathered);
  EXPECT_EQ(level_change_kind.get(), 1);
  EXPECT_EQ(game_progress_flags.get() & 2, 2);
  EXPECT_EQ(level_end_value(), 77);
  // The level is finished, so its restart point 4 is dropped and a later visit begins at the
  // start.
  EXPECT_EQ(restart_points.get(5), 0);
  EXPECT_NE(actor_at(c)->flags & kActorRemoved, 0u);
}

TEST_F(Collectibles, TheExitItemHopsAndThenAppears) {
  const u32 c = collectible(24, 0);
  actor_at(c)->local5 = 1, actor_at(c)->local6 = -1;
  collectible_update(c);
  EXPECT_EQ(actor_at(c)->vy, -0x30000);
  EXPECT_EQ(actor_at(c)->scale_x, 0xA000);
  EXPECT_EQ(actor_at(c)->local5, 2);
  collectible_update(c);
  EXPECT_EQ(actor_at(c)->vy, -0x30000 + 0xA000);
  // The speed is changed before it is added, so the first move already contains the 0xA000.
  EXPECT_EQ(actor_at(c)->y, fx(100) - 0x30000 + 0xA000);
  // The squash takes a sixteenth of the old and new speed together: 0x30000 + 0x26000 = 0x56000, a
  // sixteenth of that is 0x5600, and 0xAA00 remains.
  EXPECT_EQ(actor_at(c)->scale_y, 0x10000 - ((0x30000 + 0x26000) >> 4));  // squashed while rising
  actor_at(c)->local5 = 3;
  collectible_update(c);
  EXPECT_EQ(actor_at(c)->local5, 4);
  EXPECT_EQ(actor_at(c)->draw, kStaticAppearNoiseEntry);
  collectible_draw(c);
  EXPECT_EQ(objects_calls().draws.at(0).how, "rotated");
}

// The pending list decides whether a carried item may appear. Once one is taken, the next removes
// itself at its init, and clearing the list lets the item come back.
TEST_F(Collectibles, OneCarriedItemAVisit) {
  const u32 a = world().actor(62, 10, 10);
  carried_item_init(a);
  EXPECT_EQ(actor_at(a)->flags & kActorRemoved, 0u);
  const u32 rec = scratch(8);
  carried_item_contact(a, rec);  // no real contact
  EXPECT_EQ(actor_at(a)->flags & kActorRemoved, 0u);
  wr32(rec, 1);
  carried_item_contact(a, rec);
  EXPECT_NE(actor_at(a)->flags & kActorRemoved, 0u);
  EXPECT_EQ(pending_collectibles.get(0), kPendingCarried);
  const u32 b = world().actor(62, 10, 10);
  carried_item_init(b);
  EXPECT_NE(actor_at(b)->flags & kActorRemoved, 0u);
  pending_collectible_clear();
  const u32 c = world().actor(62, 10, 10);
  carried_item_init(c);
  EXPECT_EQ(actor_at(c)->flags & kActorRemoved, 0u);
}

TEST_F(Collectibles, PropsStepTheirFrames) {
  world().table(prop_frame_period.addr, {2});
  const u32 a = world().actor(63, 10, 10);
  std::vector<i32> frames;
  for (int i = 0; i < 7; ++i) prop_frame_step(a), frames.push_back(actor_at(a)->frame);
  // A period of 2 means one step in three calls. The first call steps at once, since a new actor's
  // timer has nothing left to wait for.
  EXPECT_EQ(frames, (std::vector<i32>{1, 1, 1, 2, 2, 2, 3}));
  prop_draw_simple(a);
  EXPECT_EQ(objects_calls().draws.at(0).how, "simple");
}

}  // namespace
}  // namespace objects_test
