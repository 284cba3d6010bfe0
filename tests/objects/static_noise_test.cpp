// The static appear and vanish phases, the noise table, parts of a tree, the burst voice.
#include "game/objects/static_noise.h"

#include <gtest/gtest.h>

#include <cstring>

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "objects_fixture.h"
#include "runtime/recomp.h"

namespace objects_test {
namespace {

// The table maps step t to 100+t for steps 0 to 9 and to 0 from step 10 on, so an effect value in
// a logged draw tells which table entry was read. Type 40 gets kTypeDraw as its draw, and the
// tests wait for that word to see a phase chain finish.
class Static : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    // Entries 0-9 non-zero, entry 10 zero, as the game's table has them.
    for (u32 t = 0; t < kStaticSteps; ++t)
      static_intensity_table.set(t, t < 10 ? static_cast<i32>(100 + t) : 0);
    world().actors().type(40, 2, 0, 0, kTypeDraw);
  }
  // One frame's draw of the actor through its draw word.
  static void frame(u32 a) {
    // The counter must move first: the noise is refreshed once per counter value, so an unchanged
    // counter would reuse the old table.
    frame_counter = frame_counter + 1;
    // The draw word is read afresh on each call because a phase hands over to the next by
    // replacing it.
    recomp_icall(actor_at(a)->draw, {a});
  }
  // Turns the logged draws into pairs of effect value and whether the noise table supplied the
  // colours. The log grows until cleared, so the order covers all frames so far.
  static std::vector<std::pair<i32, bool>> passes() {
    std::vector<std::pair<i32, bool>> out;
    for (const auto& d : objects_calls().draws)
      out.push_back({d.effect, static_cast<u32>(d.colours) == static_noise_table.addr});
    return out;
  }
};

TEST_F(Static, AppearChangesOnlyItsFourWordsAndEndsAtTheTypesDraw) {
  const u32 a = world().actor(40, 60, 70);
  actor_at(a)->draw = kTypeDraw;
  std::vector<u8> before(kActorBytes);
  guest_copy_out(before.data(), a, kActorBytes);
  actor_start_static_draw(a);
  EXPECT_EQ(actor_at(a)->draw, kStaticAppearNoiseEntry);
  // The limit of 40 makes a phase that never ends fail the frame count below instead of hanging.
  int frames = 0;
  while (actor_at(a)->draw != kTypeDraw && frames < 40) frame(a), ++frames;
  std::vector<std::pair<i32, bool>> want;
  for (i32 t = 0; t < 10; ++t) want.push_back({100 + t, true});
  // The actor's own colours read entry t while the noise reads entry 10-t. Step 3 gives 103 then
  // 107; step 0 reads entry 10, hence the 0.
  for (i32 t = 0; t < 10; ++t) want.push_back({100 + t, false}), want.push_back({t == 0 ? 0 : 110 - t, true});
  EXPECT_EQ(passes(), want);
  EXPECT_EQ(frames, 21);  // 10 noise, 10 blended, then the type's own draw in the same frame
  EXPECT_EQ(type_draws(), std::vector<u32>{a});
  std::vector<u8> after(kActorBytes);
  guest_copy_out(after.data(), a, kActorBytes);
  for (u32 i = 0; i < kActorBytes; ++i) {
    // Skips 4 + 12 bytes, the four words the phases may write. Every other byte must match the
    // snapshot taken before the start.
    if ((i >= 96 && i < 100) || (i >= 184 && i < 196)) continue;
    EXPECT_EQ(before[i], after[i]) << "byte +" << i;
  }
  EXPECT_EQ(actor_at(a)->timer, 0);
  EXPECT_EQ(actor_at(a)->effect_value, 0);
  EXPECT_EQ(actor_at(a)->colour_table, 0u);
}

TEST_F(Static, VanishFadesThenTheStaticAloneOverElevenFrames) {
  for (const bool proof : {false, true}) {
    // The second round would otherwise see the first round's draws as well.
    objects_calls().draws.clear();
    const u32 a = world().actor(40, 60, 70);
    if (proof) actor_at(a)->flags2 |= kActor2StaticProof;
    actor_start_static_vanish(a);
    int frames = 0;
    while (actor_at(a)->draw != kTypeDraw && frames < 40) frame(a), ++frames;
    std::vector<std::pair<i32, bool>> want;
    for (i32 t = 0; t < 10; ++t)
      want.push_back({t == 0 ? 0 : 110 - t, false}), want.push_back({100 + t, true});
    // The static alone runs the table backwards from entry 10 to entry 0: 0, 109, 108, down to
    // 100.
    for (i32 t = 0; t <= 10; ++t) want.push_back({t == 0 ? 0 : 110 - t, true});
    EXPECT_EQ(passes(), want);
    EXPECT_EQ(frames, 22);  // 10 blended, 11 static, one that draws nothing and ends it
    // Both kinds of actor draw the same passes; the proof flag only keeps the actor from being
    // marked removed at the end.
    EXPECT_EQ((actor_at(a)->flags & kActorRemoved) != 0, !proof);
  }
}

TEST_F(Static, AStepPastTheTableEndsThePhase) {
  const u32 a = world().actor(40, 60, 70);
  actor_start_static_draw(a);
  // A step beyond the table counts as finished. The noise phase draws nothing and the blend draws
  // its step 0 in the same frame, which leaves the timer at 1.
  actor_at(a)->timer = 40;
  frame(a);
  EXPECT_EQ(actor_at(a)->draw, kStaticAppearBlendEntry);
  EXPECT_EQ(actor_at(a)->timer, 1);
  EXPECT_EQ(passes(), (std::vector<std::pair<i32, bool>>{{100, false}, {0, true}}));
}

TEST_F(Static, NoiseRefreshesOncePerFrameBy255RandomSteps) {
  const i32 start = random_state_first;
  frame_counter = 5;
  static_noise_refresh();
  const i32 after_one = random_state_first;
  // Rewinds the generator so that 255 plain steps can be compared with the refresh: one step for
  // each entry from 1 to 255, while entry 0 stays 0.
  random_state_first = start;
  for (int i = 0; i < 255; ++i) random_bit();
  EXPECT_EQ(random_state_first.get(), after_one);
  EXPECT_EQ(static_noise_header.get(), kStaticNoiseHeader);
  EXPECT_EQ(static_noise_table.get(0), 0);
  int white = 0;
  for (u32 i = 1; i < 256; ++i) {
    const u16 c = static_noise_table.get(i);
    EXPECT_TRUE(c == 0 || c == kStaticWhite);
    white += c == kStaticWhite;
  }
  // An even split of 255 entries would be about 127, so these bounds are loose and only catch a
  // badly lopsided table.
  EXPECT_GT(white, 60);
  EXPECT_LT(white, 195);

  // Two static actors in one frame: one refresh.
  const u32 a = world().actor(40, 10, 10), b = world().actor(40, 20, 10);
  actor_start_static_draw(a);
  actor_start_static_draw(b);
  // Frame 5 has already had its refresh, so a new number is needed. The draws are called directly
  // because frame() would advance the counter between them; a second refresh would move the state
  // past after_one.
  frame_counter = 6;
  random_state_first = start;
  recomp_icall(actor_at(a)->draw, {a});
  recomp_icall(actor_at(b)->draw, {b});
  EXPECT_EQ(random_state_first.get(), after_one);
}

TEST_F(Static, AChildIsDrawnAbsoluteAndLeftRelative) {
  const u32 parent = world().actor(40, 100, 50);
  const u32 child = world().actor(40, 10, 5);
  actor_at(child)->parent = parent;
  actor_start_static_vanish(child);
  frame(child);
  ASSERT_EQ(objects_calls().draws.size(), 2u);
  // The parent's position is added for both passes: 100+10 across and 50+5 down. The actor's own
  // words must hold the relative position again afterwards.
  EXPECT_EQ(objects_calls().draws[0].x, fx(110));
  EXPECT_EQ(objects_calls().draws[1].y, fx(55));
  EXPECT_EQ(actor_at(child)->x, fx(10));
  EXPECT_EQ(actor_at(child)->y, fx(5));
}

TEST_F(Static, APartWithATransformIsMovedForThePassesOnly) {
  const u32 a = world().actor(40, 30, 30);
  actor_at(a)->flags2 |= kActor2Transform;
  objects_calls().camera_shift = fx(3);
  actor_start_static_draw(a);
  frame(a);
  // The shift of 3 moves the pass from 30 to 33, and x is back at 30 once the draw returns.
  EXPECT_EQ(objects_calls().draws.at(0).x, fx(33));
  EXPECT_EQ(objects_calls().draws.at(0).how, "rotated");
  EXPECT_EQ(actor_at(a)->x, fx(30));
}

TEST_F(Static, TreeVanishVisitsSiblingsAndChildren) {
  const u32 root = world().actor(40, 0, 0), kid = world().actor(40, 1, 0), sib = world().actor(40, 2, 0),
            proof = world().actor(40, 3, 0);
  actor_at(root)->first_child = kid;
  actor_at(kid)->next_sibling = sib;
  actor_at(sib)->next_sibling = proof;
  actor_at(proof)->flags2 |= kActor2StaticProof;
  // Recognisable non-zero values show which actors have these words cleared and which keep them.
  for (const u32 a : {root, kid, sib, proof}) actor_at(a)->update = 0x1234, actor_at(a)->contact = 0x5678;
  objects_calls().unregistered.clear();
  actor_tree_static_vanish(root);
  // The linked actors are handled before the actor that points to them, so the order is the
  // reverse of the links. The proof actor is not unregistered and keeps its update and contact,
  // yet it still gets the vanish draw.
  EXPECT_EQ(objects_calls().unregistered, (std::vector<u32>{sib, kid, root}));
  for (const u32 a : {root, kid, sib, proof}) EXPECT_EQ(actor_at(a)->draw, kStaticVanishBlendEntry);
  EXPECT_EQ(actor_at(root)->update, 0u);
  EXPECT_EQ(actor_at(proof)->update, 0x1234u);
  EXPECT_EQ(actor_at(proof)->contact, 0x5678u);
}

TEST_F(Static, BurstVoiceOnTheThirdVanishWithinFifteenFrames) {
  const u32 a = world().actor(40, 0, 0);
  struct row {
    i32 frame;
    bool voice;
  };
  const auto run = [&](std::initializer_list<row> rows) {
    for (const row& r : rows) {
      objects_calls().voices_played.clear();
      frame_counter = r.frame;
      actor_tree_static_vanish(a);
      EXPECT_EQ(objects_calls().voices_played, r.voice ? std::vector<u32>{21} : std::vector<u32>{})
          << r.frame;
    }
  };
  player_actor = a;
  // What counts is the gap to the previous vanish, and 15 still qualifies. 100, 110, 125 has gaps
  // of 10 and 15, so the third plays; 126 continues the run. 142 comes 16 later and starts over,
  // making 165 the third again.
  run({{100, false}, {110, false}, {125, true}, {126, true}, {142, false}, {150, false}, {165, true}});
  // Frame 170 is only 5 after 165 and would extend the run, but no voice plays while player_actor
  // is zero.
  player_actor = 0;
  run({{170, false}, {171, false}, {172, false}});
}

TEST_F(Static, AParentCycleIsRefused) {
  const u32 a = world().actor(40, 0, 0), b = world().actor(40, 0, 0);
  actor_at(a)->parent = b;
  actor_at(b)->parent = a;
  actor_start_static_draw(a);
  // EXPECT_EXIT runs the statement in a child process, so the exit with code 10 does not end the
  // test run.
  EXPECT_EXIT(frame(a), testing::ExitedWithCode(10),
              "\\[objects\\] static draw: the parent chain .* is a cycle");
  // An actor that is its own sibling is the shortest loop the tree walk can meet.
  actor_at(a)->next_sibling = a;
  EXPECT_EXIT(actor_tree_static_vanish(a), testing::ExitedWithCode(10), "is a cycle");
}

}  // namespace
}  // namespace objects_test
