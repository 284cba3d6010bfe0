// The actor pool, its lists and the three spawns, removal of subtrees, and the two walkers as
// the frame step calls them.
#include <gtest/gtest.h>

#include "actor_fixture.h"
#include "game/actors/tracks.h"
#include "game/collision/collision.h"
#include "game/flow/flow.h"
#include "game/platform/ui_strings.h"
#include "runtime/recomp.h"

namespace actor_test {
namespace {

using tov_test::key_spec;
using tov_test::neighbour_calls;

// Checks the life of an actor record: taken from the pool, filled by a type, defined or placed
// spawn, linked into a list, walked for update and draw, marked removed and at last given back.
// Removal only marks a record and leaves it linked; a later walk or an explicit free unlinks it,
// lowers the count and makes it available again, so many tests look at the count both before and
// after that step. The fixture logs handler calls as events and records calls into neighbouring
// code, and the tests read both to check order as well as outcome.
constexpr u32 kType = 7;       // list 3, logs notify, update and draw
// The list is the nibble plus one, so this type lands in list 9, the last one.
constexpr u32 kTypeList9 = 8;  // nibble 8

class Pool : public ActorTest {
 protected:
  void SetUp() override {
    ActorTest::SetUp();
    // The flag word has its low four bits clear; the spawn puts the list number there, giving
    // 0x2350 | 3 for this type.
    world().type(kType, 2, kNotify, kUpdate, kDraw, 0x0E1000F0, 0x2000 | 0x350, 25);
    // With no handlers, actors of this type can fill the pool or stand as children without adding
    // events to the log.
    world().type(kTypeList9, 8, 0, 0, 0, 0);
  }
  u32 spawn(u32 type = kType) { return actor_spawn(type, 0x10000, 0x20000, 0); }
};

TEST_F(Pool, HandsOutRecordsLastInFirstOutAndRefusesThe101st) {
  const u32 pool = actor_pool;
  // The first record handed out is number 99, the last of the pool's hundred, so later
  // expectations count down from there.
  EXPECT_EQ(spawn(), pool + 99 * kActorBytes);
  for (u32 i = 1; i < 100; ++i) ASSERT_NE(spawn(kTypeList9), 0u) << i;
  EXPECT_EQ(actor_count, 100);
  EXPECT_EQ(spawn(), 0u);
  // The 99 actors spawned in the loop are all in list 9; number 40 is taken from the middle so
  // that its return cannot be mistaken for the next record in address order.
  EXPECT_EQ(actor_count, 100);
  // A removed record comes back at the next walk and is the next one handed out.
  const u32 some = members(9)[40];
  actor_remove(some);
  // Marking alone frees nothing. The update walk of the list that holds the record is what returns
  // it, and the count drops from 100 to 99 only here.
  actor_list_update(head(9));
  EXPECT_EQ(actor_count, 99);
  EXPECT_EQ(spawn(), some);
}

TEST_F(Pool, TypeSpawnFillsTheRecordFromTheEntry) {
  const u32 set = world().alloc(20);
  const u32 a = actor_spawn(kType, 0x123456, -0x20000, set);
  const actor* r = actor_at(a);
  EXPECT_EQ(r->type, static_cast<i32>(kType));
  EXPECT_EQ(r->sprite_set, set);
  EXPECT_EQ(r->x, 0x123456);
  EXPECT_EQ(r->prev_x, 0x123456);
  EXPECT_EQ(r->prev_y, -0x20000);
  EXPECT_EQ(r->flags, 0x2350u | 3) << "the entry's flags above bit 3, list (2 + 1)";
  EXPECT_EQ(r->pending_state, 0);
  EXPECT_EQ(r->anim, 0);
  EXPECT_EQ(r->angle, 0);
  EXPECT_EQ(r->scale_x, 0x10000);
  EXPECT_EQ(r->scale_y, 0x10000);
  EXPECT_EQ(r->ground_distance, 0x7FFFFFFF);
  // This is the default margin of a type spawn, 192 in 16.16; a placed spawn takes its track's
  // margin instead.
  EXPECT_EQ(r->cull_margin, 0xC00000);
  EXPECT_EQ(r->notify, kNotify);
  EXPECT_EQ(r->update, kUpdate);
  EXPECT_EQ(r->draw, kDraw);
  EXPECT_EQ(r->contact, 0x0E1000F0u);
  EXPECT_EQ(members(3), std::vector<u32>{a});
  const auto reg = neighbour_calls("collision_register");
  ASSERT_EQ(reg.size(), 1u);
  EXPECT_EQ(reg[0].args, (std::vector<u32>{a, 5, 3, kCollisionHitboxTestEntry}));
  // The last value is the argument given to notify: 0 for a spawn, 1 for a removal.
  EXPECT_EQ(events(), (std::vector<event>{{"notify", a, 0}}));
  EXPECT_EQ(actor_count, 1);

  EXPECT_EQ(actor_at(spawn(kTypeList9))->flags & kActorListMask, 9u);
}

TEST_F(Pool, DefinedSpawnTakesItsSetAndInitialisersBeforeNotify) {
  const u32 set = world().alloc(20);
  // A pair's low half is the field index and a first word of 0 ends the list. Index 0 is therefore
  // written as 0x10000, and the pair {5, 0x55} after {0, 1} must not be applied.
  world().definitions({{world().alloc(20), {}}, {set, {{0x10000, 77}, {3, 0xAB}, {0, 1}, {5, 0x55}}}});
  i32 seen_at_notify = 0;
  // The field is read inside the handler, because a check after the spawn could not tell whether
  // the initialisers ran before notify or after it.
  on_notify() = [&](u32 a, u32) { seen_at_notify = actor_at(a)->type_field0; };
  // 0x20002 modulo 65,536 is 2. Definitions are numbered from 1, so this picks the second one,
  // which holds the set.
  const u32 a = actor_spawn_defined(kType, 0, 0, 0x20002);  // numbers are taken modulo 65,536
  ASSERT_NE(a, 0u);
  EXPECT_EQ(actor_at(a)->sprite_set, set);
  EXPECT_EQ(seen_at_notify, 77) << "index 0 is reached with a non-zero upper half";
  EXPECT_EQ(rd32(a + 104 + 12), 0xABu);
  EXPECT_EQ(rd32(a + 104 + 20), 0u) << "the list ends at a word 0 of 0";
  // Outside 1 .. the level's count: refused, nothing taken.
  for (u32 n : {0u, 3u}) {
    EXPECT_EQ(actor_spawn_defined(kType, 0, 0, n), 0u) << n;
    EXPECT_EQ(actor_count, 1) << n;
  }
}

TEST_F(Pool, PlacedSpawnTakesTheKeyAndItsChildren) {
  world().definitions({{world().alloc(20), {{2, 9}}}});
  const u32 child_keys = world().keys(
      {{.x_px = 5, .type = kTypeList9, .list_nibble = 1}, {.x_px = 6, .type = kTypeList9, .list_nibble = 1}});
  // This track has to be made before the parent's: the children list names tracks by position, and
  // its words 0 and 1 mean keys 0 and 1 of track 0.
  world().track(child_keys, 2, kTrackHandler, 0x300000);
  // Keys are 16 bytes long and carry the spawned mark in the word at offset 4.
  wr32(child_keys + 16 + 4, rd32(child_keys + 16 + 4) | kKeySpawned);  // the second is out already
  // Child entries and initialisers share one list. A first word of 0x10000000 marks a child, while
  // {10, 0x44} writes the parent's own field at 104 + 40.
  const u32 kids = world().children({{0x10000000, 0x00000000}, {10, 0x44}, {0x10000000, 0x00000001}});
  const u32 key = world().keys({{.x_px = 300,
                                 .y_px = 40,
                                 .type = kType,
                                 .list_nibble = 4,
                                 .definition = 1,
                                 .flips = kActorFlipX | kActorFlipY,
                                 .children = kids}});
  const u32 track = world().track(key, 1, kTrackHandler, 0x500000);
  actor_spawn_placed(key, track);

  ASSERT_EQ(members(5).size(), 1u);
  const u32 a = members(5)[0];
  const actor* r = actor_at(a);
  EXPECT_EQ(r->x, 300 << 16);
  EXPECT_EQ(r->y, 40 << 16);
  EXPECT_EQ(r->prev_y, 40 << 16);
  // The top two bits are the key's flips, 0x2350 comes from the type entry, and list 5 is the
  // key's nibble 4 plus one. The key's nibble wins over the type's, which would give list 3.
  EXPECT_EQ(r->flags, 0xC0002350u | 5);
  EXPECT_EQ(r->cull_margin, 0x500000);
  EXPECT_EQ(r->spawn_key, key);
  EXPECT_EQ(r->spawn_track, track);
  EXPECT_EQ(rd32(a + 104 + 8), 9u) << "the definition's initialiser";
  EXPECT_EQ(rd32(a + 104 + 40), 0x44u) << "the children list's initialiser";
  EXPECT_NE(rd32(key + 4) & kKeySpawned, 0u);
  // The first child key spawned into list 2 with its own track's margin; the marked one not.
  ASSERT_EQ(members(2).size(), 1u);
  EXPECT_EQ(actor_at(members(2)[0])->spawn_key, child_keys);
  EXPECT_EQ(actor_at(members(2)[0])->cull_margin, 0x300000);
  EXPECT_EQ(actor_count, 2);
  EXPECT_EQ(of("notify"), (std::vector<event>{{"notify", a, 0}})) << "the child's type has no notify";

  // Nibbles 8-15: the Part's line, the record back, the key unspawned.
  debug_print_enabled = 1;
  tov_test::shim_doubles d;
  d.replace("OutputDebugStringA", 1);
  // A key is held to a tighter range than a type: nibble 8 is refused here, though a type entry
  // with nibble 8 spawns into list 9.
  for (u32 nibble = 8; nibble < 16; ++nibble) {
    const u32 bad = world().keys({{.type = kType, .list_nibble = nibble}});
    actor_spawn_placed(bad, track);
    EXPECT_EQ(rd32(bad + 4) & kKeySpawned, 0u) << nibble;
  }
  EXPECT_EQ(d.calls_of("OutputDebugStringA").size(), 8u);
  EXPECT_EQ(actor_count, 2);
  // Two actors hold records 99 and 98, so getting 97 shows that none of the eight refusals kept a
  // record.
  EXPECT_EQ(spawn(), actor_pool + 97 * kActorBytes) << "the refused records went back";
}

// A parent's notify can rely on its children being there already. The two keys use different
// nibbles, so list 1 holds the child and list 2 the parent, and the order of events can be read
// off without guessing.
TEST_F(Pool, ChildrenAreNotifiedBeforeTheirParent) {
  const u32 child_keys = world().keys({{.type = kType, .list_nibble = 0}});
  world().track(child_keys, 1, kTrackHandler);
  const u32 key =
      world().keys({{.type = kType, .list_nibble = 1, .children = world().children({{0x10000000, 0}})}});
  actor_spawn_placed(key, world().track(key, 1, kTrackHandler));
  ASSERT_EQ(of("notify").size(), 2u);
  EXPECT_EQ(of("notify")[0].actor, members(1)[0]);
  EXPECT_EQ(of("notify")[1].actor, members(2)[0]);
}

TEST_F(Pool, UpdateWalkFollowsWhatHandlersDo) {
  // Actors 0-2 in list 3 and actor 4 in list 6; the first update acts; 3 is an actor it spawns.
  struct scenario {
    const char* what;
    std::function<void(const std::vector<u32>& actors)> act;
    // These are indexes into the scenario's actors, in the order expected; pick turns them into
    // addresses.
    std::vector<u32> updated, list3, list6;
  };
  const scenario cases[] = {
      {"spawns into the walked list: updated in the same pass",
       [](const std::vector<u32>&) { actor_spawn(kType, 0, 0, 0); },
       {0, 1, 2, 3},
       {0, 1, 2, 3},
       {4}},
      {"moves itself to list 6: the walk ends with that list",
       [](const std::vector<u32>& a) { actor_move_to_list(a[0], 6); },
       {0},
       {1, 2},
       {4, 0}},
      {"removes the second: skipped and freed",
       [](const std::vector<u32>& a) { actor_remove(a[1]); },
       {0, 2},
       {0, 2},
       {4}},
  };
  for (const scenario& c : cases) {
    actor_remove_all();
    // Slot 3 stays 0 until a scenario spawns a fourth actor for list 3, which keeps the indexes
    // the same across all scenarios.
    std::vector<u32> all{spawn(), spawn(), spawn(), 0, spawn()};
    actor_move_to_list(all[4], 6);
    bool first = true;
    on_update() = [&](u32) {
      // Only the first update acts; without this guard the spawning scenario would spawn again
      // from each new actor.
      if (!first) return;
      first = false;
      c.act(all);
      if (members(3).size() == 4) all[3] = members(3).back();
    };
    events().clear();
    actor_update_walker = kActorListUpdateEntry;
    // The call goes through the walker word and the dispatch table rather than straight to the
    // function, so the registration of the entry is tested along with the walk.
    recomp_icall(actor_update_walker, {head(3)});
    // The handler refers to locals of this loop pass, so it must be dropped before they go out of
    // scope.
    on_update() = {};
    auto pick = [&](const std::vector<u32>& idx) {
      std::vector<u32> out;
      for (const u32 i : idx) out.push_back(all[i]);
      return out;
    };
    std::vector<u32> got;
    for (const event& e : of("update")) got.push_back(e.actor);
    EXPECT_EQ(got, pick(c.updated)) << c.what;
    EXPECT_EQ(members(3), pick(c.list3)) << c.what;
    EXPECT_EQ(members(6), pick(c.list6)) << c.what;
  }
}

TEST_F(Pool, SelfRemovalIsNeverDrawnAndFreedByTheDrawPass) {
  const u32 a = spawn(), b = spawn();
  // An actor that removes itself is already being visited, so the update walk has no later chance
  // to free it and the record stays linked until the draw walk.
  on_update() = [&](u32 self) {
    if (self == a) actor_remove(a);
  };
  frame_counter = 41;
  actor_list_update(head(3));
  EXPECT_EQ(actor_count, 2) << "removed during the pass: still linked";
  events().clear();
  actor_draw_walker = kActorListDrawEntry;
  recomp_icall(actor_draw_walker, {head(3)});
  EXPECT_EQ(events(), (std::vector<event>{{"draw", b, 0}}));
  EXPECT_EQ(actor_count, 1);
  EXPECT_EQ(members(3), std::vector<u32>{b});
  EXPECT_EQ(actor_at(b)->last_draw_frame, 41);
  // Empty lists: both walkers return at once.
  events().clear();
  actor_list_update(head(0));
  actor_list_draw(head(0));
  EXPECT_TRUE(events().empty());
}

TEST_F(Pool, DrawPassCopiesThePositionUnlessAsked) {
  const u32 a = spawn(), b = spawn();
  actor_at(a)->x = 0x50000, actor_at(a)->y = 0x60000;
  actor_at(b)->x = 0x70000, actor_at(b)->drawn_x = 0x1234;
  // The flag holds back only the copy of the position. The frame stamp is still written, as the
  // last check shows.
  actor_at(b)->flags2 = kActor2KeepDrawnPosition;
  frame_counter = 9;
  actor_list_draw(head(3));
  EXPECT_EQ(actor_at(a)->drawn_x, 0x50000);
  EXPECT_EQ(actor_at(a)->drawn_y, 0x60000);
  EXPECT_EQ(actor_at(b)->drawn_x, 0x1234);
  EXPECT_EQ(actor_at(b)->last_draw_frame, 9);
}

// Removing B takes B, its child D and C, the sibling after it. A, the sibling before it, and the
// parent P stay, so a caller that removes a middle child also loses those linked behind it.
TEST_F(Pool, RemovalTakesTheSubtreeAndLaterSiblings) {
  // parent P with children A, B, C; B has child D.
  const u32 p = spawn(), a = spawn(), b = spawn(), c = spawn(), d = spawn();
  actor_at(p)->first_child = a;
  actor_at(a)->next_sibling = b, actor_at(b)->next_sibling = c;
  actor_at(b)->first_child = d;
  for (u32 x : {p, a, b, c, d}) actor_at(x)->parent = x == d ? b : p;
  for (u32 x : {b, d}) actor_at(x)->flags |= kActorNotifyOnRemoval;
  for (u32 w : actor_reference_words) wr32(w, b);
  // Five words name the actor being removed and one names a survivor, so the test sees both that
  // stale references are zeroed and that others are left alone.
  wr32(actor_reference_words[2], a);
  events().clear();
  actor_remove(b);
  for (u32 x : {b, c, d}) EXPECT_NE(actor_at(x)->flags & kActorRemoved, 0u) << std::hex << x;
  for (u32 x : {p, a}) EXPECT_EQ(actor_at(x)->flags & kActorRemoved, 0u) << std::hex << x;
  EXPECT_EQ(events(), (std::vector<event>{{"notify", b, 1}, {"notify", d, 1}}))
      << "flagged only, parents first";
  for (u32 i = 0; i < 6; ++i) EXPECT_EQ(rd32(actor_reference_words[i]), i == 2 ? a : 0u) << i;
  EXPECT_EQ(neighbour_calls("collision_unregister").size(), 3u);
  EXPECT_EQ(actor_count, 5) << "removal does not free";
  // A second removal notifies again.
  events().clear();
  actor_remove(d);
  EXPECT_EQ(events(), (std::vector<event>{{"notify", d, 1}}));
}

TEST_F(Pool, DespawnRearmsItsKeyUnlessTold) {
  const u32 keys = world().keys({{.type = kType, .list_nibble = 1}, {.type = kType, .list_nibble = 1}});
  const u32 track = world().track(keys, 2, kTrackHandler);
  actor_spawn_placed(keys, track);
  actor_spawn_placed(keys + 16, track);
  const u32 a = members(2)[0], b = members(2)[1];
  actor_at(b)->flags |= kActorNoRearm;
  actor_despawn(a);
  // The type's 0x2000 flag sends this call down the despawn path, where kActorNoRearm then keeps
  // the key marked. The first actor, without that flag, gets its key cleared and ready to spawn
  // again.
  actor_remove_auto(b);  // respawnable (0x2000): despawns
  EXPECT_EQ(rd32(keys + 4) & kKeySpawned, 0u);
  EXPECT_NE(rd32(keys + 20) & kKeySpawned, 0u);
  for (u32 x : {a, b}) EXPECT_NE(actor_at(x)->flags & kActorRemoved, 0u);
  // A type spawn has no key: despawn only removes.
  const u32 c = spawn();
  actor_despawn(c);
  EXPECT_NE(actor_at(c)->flags & kActorRemoved, 0u);
}

// The spawn key and track are words a script may write: despawn re-arms only a key of a track
// of the level, and a spawn refuses a key lying over the actor records.
TEST_F(Pool, OnlyKeysOfTheLevelAreMarkedThroughAnActor) {
  const u32 keys = world().keys({{.type = kType, .list_nibble = 1}, {.type = kType, .list_nibble = 1}});
  const u32 track = world().track(keys, 2, kTrackHandler);
  const u32 unlisted = world().alloc(sizeof(activation_track));
  // A byte copy of a real track with the same key range: only its address, which is not among the
  // level's tracks, sets it apart.
  guest_write(unlisted, guest_read<activation_track>(track));
  const u32 other = spawn();
  struct row {
    const char* name;
    u32 key, track;
    // It lies four bytes past the row's key, where a key holds its spawned mark.
    u32 word;  // the word a re-arm would clear bit 15 of
  };
  const std::vector<row> rows = {
      {"a word in an actor record", other + 8, track, other + 12},
      {"a key's middle", keys + 8, track, keys + 12},
      {"past the track's keys", keys + 32, track, keys + 36},
      {"a track not of the level", keys, unlisted, keys + 4},
  };
  for (const row& r : rows) {
    const u32 a = spawn();
    // With all bits set, a cleared bit 15 would show as a changed word. The actor itself must
    // still be marked removed in each row.
    wr32(r.word, 0xFFFFFFFF);
    actor_at(a)->spawn_key = r.key;
    actor_at(a)->spawn_track = r.track;
    actor_despawn(a);
    EXPECT_EQ(rd32(r.word), 0xFFFFFFFFu) << r.name;
    EXPECT_NE(actor_at(a)->flags & kActorRemoved, 0u) << r.name;
  }
  wr32(keys + 4, kType);
  wr32(keys + 20, kType);
  // A key over the pool's records (a track the data points at the actors) spawns nothing.
  const i32 count = actor_count;
  // The removed actors of the rows above are still linked and counted, so the checks compare with
  // a snapshot instead of fixed numbers.
  const std::vector<u32> listed = members(3);
  // Offset 6 into record 10 puts the 16 bytes of the supposed key wholly inside one record; all 16
  // are compared, so a stray mark or any other write would be seen.
  const u32 over = actor_pool + 10 * kActorBytes + 6;
  const auto bytes = [](u32 at) {
    std::vector<u32> out;
    for (u32 i = 0; i < 16; ++i) out.push_back(rd8(at + i));
    return out;
  };
  const std::vector<u32> before = bytes(over);
  testing::internal::CaptureStderr();
  actor_spawn_placed(over, track);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("over the actor pool); not spawned"), std::string::npos) << err;
  EXPECT_EQ(bytes(over), before);
  EXPECT_EQ(actor_count, count);
  EXPECT_EQ(members(3), listed);
}

TEST_F(Pool, RemoveAllEmptiesEveryListAndSaysWhenTheCountWasOff) {
  spawn(), spawn(kTypeList9);
  // With this one in list 0 and the others in lists 3 and 9, both the first and the last list have
  // something to empty.
  actor_move_to_list(spawn(), 0);
  debug_print_enabled = 1;
  tov_test::shim_doubles d;
  d.replace("OutputDebugStringA", 1);
  // The text is planted at the format's address so that the debug line can be recognised below.
  world().image().str(actor_count_left_format, "count left");
  actor_remove_all();
  EXPECT_EQ(actor_count, 0);
  EXPECT_TRUE(d.calls_of("OutputDebugStringA").empty());
  for (u32 n = 0; n < kActorLists; ++n) EXPECT_TRUE(members(n).empty()) << n;
  EXPECT_EQ(neighbour_calls("collision_clear_lists").size(), 1u);
  spawn();
  // One actor is linked while the count says 5. Emptying the lists leaves a remainder, which is
  // reported once and then reset to 0.
  actor_count = 5;
  actor_remove_all();
  ASSERT_EQ(d.calls_of("OutputDebugStringA").size(), 1u);
  EXPECT_STREQ(guest_str(d.calls_of("OutputDebugStringA")[0].args[0]), "count left");
  EXPECT_EQ(actor_count, 0);
  // Every record is back: a hundred spawns succeed.
  for (u32 i = 0; i < 100; ++i) ASSERT_NE(spawn(), 0u);
}

TEST_F(Pool, FreeRemovedReturnsOnlyTheRemoved) {
  const u32 a = spawn(), b = spawn();
  actor_remove(a);
  actor_free_removed();
  EXPECT_EQ(members(3), std::vector<u32>{b});
  EXPECT_EQ(actor_count, 1);
  EXPECT_EQ(neighbour_calls("collision_purge_lists").size(), 1u);
}

TEST_F(Pool, PlacingRelinksWithoutTheListNibble) {
  const u32 a = spawn(), b = spawn(), c = actor_spawn(kTypeList9, 0, 0, 0);
  actor_place_before(c, a);
  EXPECT_EQ(members(3), (std::vector<u32>{c, a, b}));
  // Placing changes the links but not the flags: this actor now sits in list 3 while its nibble
  // still says 9, so the nibble does not prove which list an actor is in.
  EXPECT_EQ(actor_at(c)->flags & kActorListMask, 9u);
  actor_place_after(a, b);
  EXPECT_EQ(members(3), (std::vector<u32>{c, b, a}));
  // Refused: a list past the ten, no other actor.
  testing::internal::CaptureStderr();
  // Lists run from 0 to 9. A refused move returns the actor's flags unchanged.
  EXPECT_EQ(actor_move_to_list(a, 10), actor_at(a)->flags);
  actor_place_before(a, 0);
  actor_place_after(a, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[actors] actor 0x"), std::string::npos) << err;
  EXPECT_EQ(members(3), (std::vector<u32>{c, b, a}));
}

// An actor placed next to itself (a script whose parent word names the actor) would link to
// itself, and every walk of its list would loop: refused, the list left whole.
TEST_F(Pool, PlacingAnActorNextToItselfIsRefused) {
  const u32 a = spawn(), b = spawn(), c = spawn();
  for (const bool before : {true, false}) {
    testing::internal::CaptureStderr();
    before ? actor_place_before(b, b) : actor_place_after(b, b);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(before ? "placed before itself; not moved" : "placed after itself; not moved"),
              std::string::npos)
        << err;
    EXPECT_EQ(members(3), (std::vector<u32>{a, b, c}));
    // The word at offset 4 is the link to the previous actor. Checking it as well catches a
    // refusal that came after half of the relinking was done.
    EXPECT_EQ(rd32(b + 4), a);
    EXPECT_EQ(rd32(c + 4), b);
  }
  // The free walk, which follows the same links, comes to the end.
  actor_remove(b);
  actor_free_removed();
  EXPECT_EQ(members(3), (std::vector<u32>{a, c}));
}

// The walkers and handlers are reached by address through recomp_icall, so each entry needs a
// function in the lookup table. No actor world is needed for that, hence a plain TEST.
TEST(ActorDispatch, EveryListedEntryIsRegistered) {
  for (u32 va : {kActorListUpdateEntry, kActorListDrawEntry, kActorSpawnPlacedEntry})
    EXPECT_NE(recomp_lookup(va), nullptr) << std::hex << va;
  for (u32 va : kActorHandlerNopEntries) EXPECT_NE(recomp_lookup(va), nullptr) << std::hex << va;
}

}  // namespace
}  // namespace actor_test
