// The collision registry and the per-frame pass, with recording test handlers.
#include <gtest/gtest.h>

#include <vector>

#include "collision_fixture.h"
#include "game/actors/actor.h"
#include "game/collision/collision.h"

namespace collision_test {
namespace {

class Registry : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    frame_ = world().frame({0, 0, 8, 8});
  }
  // A new actor filed under `cls` with handler `test`.
  u32 filed(u32 cls, u32 test) {
    // The actors filed here share one place and one box, so position does not tell them apart. The
    // 0 passed next is the actor's own mask; which classes meet is set per class with mask().
    const u32 a = world().actor(0, 0, {frame_});
    collision_register(a, 0, cls, test);
    return a;
  }
  u32 frame_ = 0;
};

TEST_F(Registry, ClassMeetsItselfOncePerPairByTheEarlierNode) {
  // Bit n in a class's mask lets that class be tested against class n. Here class 3 names itself,
  // and three actors give 3 * 2 / 2 = 3 calls, with no pair repeated the other way round.
  mask(3, 1u << 3);
  const u32 a = filed(3, kTestA), b = filed(3, kTestA), c = filed(3, kTestA);
  collision_pass();
  // Filed in reverse order of registration (c, b, a); hB(B, A) for each later node B.
  const std::vector<pair_call> want{{'A', b, c}, {'A', a, c}, {'A', a, b}};
  EXPECT_EQ(calls().pairs, want);
  EXPECT_EQ(collision_node_count, 3);

  calls().pairs.clear();
  // The nodes stay filed; without the bit the same lists produce no calls.
  mask(3, 0);
  collision_pass();
  EXPECT_TRUE(calls().pairs.empty());
}

TEST_F(Registry, LowerClassStartsTheTestOfAHigherOne) {
  const u32 low = filed(2, kTestA), high = filed(5, kCollisionHitboxTestEntry);
  // Bit 5 is among these, yet nothing is called, because a pair of different classes is governed
  // by the mask of the higher class alone.
  mask(2, 0xFFF);  // a class list is never tested against lower classes
  collision_pass();
  EXPECT_TRUE(calls().pairs.empty());
  // Now class 5 names class 2. The higher actor carries the hitbox test entry, so the lower
  // actor's handler runs and gets its own actor first.
  mask(5, 1u << 2);
  collision_pass();
  const std::vector<pair_call> want{{'A', low, high}};
  EXPECT_EQ(calls().pairs, want);
}

TEST_F(Registry, TheHandlerThePairChooses) {
  struct row {
    u32 ha, hb;
    std::vector<char> handler;  // which ran
    bool partner_first;         // hB(B, A) rather than hA(A, B)
  };
  // The partner's handler hB has priority and is called with the partner first. If hB is the
  // hitbox test entry, hA runs instead with A first, provided hA is not 0. If hB is 0 nothing
  // runs, even when hA is set.
  const row rows[] = {
      {kTestA, kTestB, {'B'}, true},
      {0, kTestB, {'B'}, true},
      {kTestA, kCollisionHitboxTestEntry, {'A'}, false},
      {0, kCollisionHitboxTestEntry, {}, false},
      {kTestA, 0, {}, false},
  };
  mask(2, 1u << 1);
  for (const row& r : rows) {
    calls().pairs.clear();
    // Nodes of the previous row would add pairs of their own. The class mask set before the loop
    // survives the clearing.
    collision_clear_lists();
    const u32 a = filed(1, r.ha), b = filed(2, r.hb);
    collision_pass();
    // This must stop the test on a mismatch, since the checks below index the first call.
    ASSERT_EQ(calls().pairs.size(), r.handler.size()) << r.ha << " " << r.hb;
    if (r.handler.empty()) continue;
    EXPECT_EQ(calls().pairs[0].handler, r.handler[0]);
    EXPECT_EQ(calls().pairs[0].first, r.partner_first ? b : a);
    EXPECT_EQ(calls().pairs[0].second, r.partner_first ? a : b);
  }
}

TEST_F(Registry, PoolOfOneHundred) {
  const u32 a = world().actor(0, 0, {frame_});
  // Registering the same actor again takes a new node each time, so one actor is enough to use up
  // the pool.
  for (int i = 0; i < 100; ++i) collision_register(a, 0, 1, kTestA);
  EXPECT_EQ(collision_node_count, 100);
  const u32 b = world().actor(0, 0, {frame_});
  // The pool is empty, so the registration is dropped without an error and the actor keeps neither
  // a node nor class bits.
  collision_register(b, 0, 1, kTestA);
  EXPECT_EQ(collision_node_count, 100);
  EXPECT_EQ(actor_at(b)->collision_node, 0u);
  EXPECT_EQ(actor_at(b)->flags & kActorCollisionClassBits, 0u);

  collision_clear_lists();
  EXPECT_EQ(collision_node_count, 0);
  // The refused actor can register once nodes are back, which shows that the refusal left nothing
  // behind on it.
  collision_register(b, 0, 1, kTestA);
  EXPECT_EQ(collision_node_count, 1);
}

TEST_F(Registry, RegistrationFields) {
  const u32 a = world().actor(0, 0, {frame_}, 0x12245000u);
  // The class occupies bits 8 to 11 of the flags; the remaining bits are kept aside to show that
  // registration leaves them alone.
  const u32 others = actor_at(a)->flags & ~kActorCollisionClassBits;
  collision_register(a, 6, 9, kTestB);
  const actor* r = actor_at(a);
  EXPECT_EQ(r->collision_mask, 6u);
  EXPECT_EQ(r->collision_handler, kTestB);
  EXPECT_EQ((r->flags >> 8) & 15, 9u);
  EXPECT_EQ(r->flags & ~kActorCollisionClassBits, others);
  ASSERT_NE(r->collision_node, 0u);
  // The node refers back to its actor through the word at offset 8.
  EXPECT_EQ(rd32(r->collision_node + 8), a);

  // Re-registration keeps the nibble and handler; the old node waits to be freed.
  collision_reregister(a, 4);
  // Only the class nibble changes, from 9 to 4. The actor moves on to a second node, so two are in
  // use until the pass finds the old one abandoned and frees it.
  EXPECT_EQ((actor_at(a)->flags >> 8) & 15, 4u);
  EXPECT_EQ(actor_at(a)->collision_handler, kTestB);
  EXPECT_EQ(collision_node_count, 2);
  collision_pass();
  EXPECT_EQ(collision_node_count, 1);

  // Removed actors and class 0 are refused.
  const u32 gone = world().actor(0, 0, {frame_}, kActorRemoved);
  // Both refusals come before a node is taken, so the count stays at the one live node.
  collision_register(gone, 0, 1, kTestA);
  collision_register(world().actor(0, 0, {frame_}), 0, 0, kTestA);
  EXPECT_EQ(collision_node_count, 1);
  EXPECT_EQ(actor_at(gone)->collision_node, 0u);
}

TEST_F(Registry, UnregisteredInAHandlerIsNeverTestedAgain) {
  mask(1, 1u << 1);
  const u32 a = filed(1, kTestA), b = filed(1, kTestA), c = filed(1, kTestA);
  // List order c, b, a: the first call is hB(b, c); b leaves then.
  calls().on_pair = [&](const pair_call& p) {
    // Unregistering in mid-pass only detaches the actor. Its node stays linked, so the walk can
    // step over it to a, and is freed when the walk reaches it.
    if (p.first == b) collision_unregister(b);
  };
  collision_pass();
  // The first call is skipped because it is the one that names b properly, before b left.
  for (size_t i = 1; i < calls().pairs.size(); ++i) {
    EXPECT_NE(calls().pairs[i].first, b);
    EXPECT_NE(calls().pairs[i].second, b);
  }
  // The pair (a, c) comes after b in the walk and must still be tested.
  EXPECT_EQ(calls().pairs.back(), (pair_call{'A', a, c}));
  EXPECT_EQ(collision_node_count, 2) << "freed by the walk of its class list";
  calls().pairs.clear();
  collision_pass();
  const std::vector<pair_call> want{{'A', a, c}};
  EXPECT_EQ(calls().pairs, want);
}

TEST_F(Registry, RegisteredInThePassWaitsForTheNextFrameInReverseOrder) {
  mask(1, 1u << 1);
  const u32 a = filed(1, kTestA), b = filed(1, kTestA);
  const u32 d = world().actor(0, 0, {frame_}), e = world().actor(0, 0, {frame_});
  calls().on_pair = [&](const pair_call&) {
    // The handler can run more than once, so d's node field serves as the sign that both actors
    // are already registered.
    if (actor_at(d)->collision_node == 0)
      collision_register(d, 0, 1, kTestA), collision_register(e, 0, 1, kTestA);
  };
  collision_pass();
  // The new actors are not met in the pass that registered them, although their class is being
  // walked at that moment.
  const std::vector<pair_call> first{{'A', a, b}};
  EXPECT_EQ(calls().pairs, first);
  calls().pairs.clear();
  calls().on_pair = nullptr;
  collision_pass();
  // Class list now b, a, e, d.
  const std::vector<pair_call> next{{'A', a, b}, {'A', e, b}, {'A', d, b},
                                    {'A', e, a}, {'A', d, a}, {'A', d, e}};
  // Four nodes give 4 * 3 / 2 = 6 calls. The two older nodes keep their places at the front, and
  // the newcomers follow in reverse order of registration, e before d.
  EXPECT_EQ(calls().pairs, next);
}

TEST_F(Registry, PurgeAndClearReturnNodes) {
  const u32 a = filed(1, kTestA), b = filed(2, kTestA);
  collision_pass();
  // This clears the actor's node field but does not return the node; the count drops only with the
  // purge below, which leaves b's node alone.
  collision_unregister(a);
  EXPECT_EQ(actor_at(a)->collision_node, 0u);
  collision_purge_lists();
  EXPECT_EQ(collision_node_count, 1);
  collision_clear_lists();
  EXPECT_EQ(collision_node_count, 0);
  // After a clear, a node field that is not 0 does not mean the actor is still filed.
  EXPECT_NE(actor_at(b)->collision_node, 0u) << "clearing leaves the actors' node fields";
}

TEST_F(Registry, HandlersThatEmptyTheListsStopTheWalks) {
  mask(1, 1u << 1);
  for (int i = 0; i < 4; ++i) filed(1, kTestA);
  // Four actors would give six calls. The first one empties the lists, so the walk has to notice
  // that before it steps on, and no second call is made.
  calls().on_pair = [](const pair_call&) { collision_clear_lists(); };
  collision_pass();
  EXPECT_EQ(calls().pairs.size(), 1u);
  EXPECT_EQ(collision_node_count, 0);

  // An orphan freed by a purge inside a handler is not followed into the free list.
  calls() = log{};
  // The fresh log has also dropped the handler that cleared the lists, so the pass below just
  // files the three actors.
  const u32 a = filed(1, kTestA), b = filed(1, kTestA), c = filed(1, kTestA);
  collision_pass();  // list c, b, a
  calls().pairs.clear();
  calls().on_pair = [&](const pair_call& p) {
    // At this call the walk stands on b with a next in line. The purge frees a's node at once, so
    // a next pointer saved before the call would lead into the free list.
    if (p.first == b && p.second == c) collision_unregister(a), collision_purge_lists();
  };
  collision_pass();
  const std::vector<pair_call> want{{'A', b, c}};
  EXPECT_EQ(calls().pairs, want);
  EXPECT_EQ(collision_node_count, 2);
  calls().pairs.clear();
  calls().on_pair = nullptr;
  collision_pass();
  // The lists are still sound after the purge: b and c meet as before, and a is gone.
  EXPECT_EQ(calls().pairs, want);
}

}  // namespace
}  // namespace collision_test
