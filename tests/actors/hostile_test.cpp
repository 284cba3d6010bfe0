// Level data that would make the engine read or write where it must not: each check broken
// once, answered by its line and a refusal that changes nothing else.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "actor_fixture.h"
#include "game/actors/frames.h"
#include "game/actors/tracks.h"

namespace actor_test {
namespace {

// Feeds the actor spawns, the hot-spot lookup and the removal walk one broken piece of level data
// at a time. A single test runs a table of cases against the fixture's world: it empties the actor
// lists, defines type 1 again, runs the case with stderr captured, then compares the text, the
// actor count and the length of each list. A case that should leave an actor behind expects it in
// list 2, because type 1 and the keys that use it carry list nibble 1 and the list number is the
// nibble plus one.
class Hostile : public ActorTest {};

TEST_F(Hostile, EachCheckRefusesWithItsLine) {
  struct scenario {
    const char* what;
    std::function<void(tov_test::actor_world& w)> act;
    const char* line;  // empty: no line at all
    i32 count;         // actor_count afterwards
  };
  const scenario cases[] = {
      {"type past the image", [](auto&) { EXPECT_EQ(actor_spawn(14227, 0, 0, 0), 0u); }, "actor type 14227",
       0},
      {"key type past the image",
       [](auto& w) {
         const u32 k = w.keys({{.type = 16383, .list_nibble = 1}});
         actor_spawn_placed(k, w.track(k, 1, kTrackHandler));
         // The mark must stay clear: a key marked as spawned with no actor behind it would have
         // nothing to re-arm it.
         EXPECT_EQ(rd32(k + 4) & kKeySpawned, 0u);
       },
       "its type is refused", 0},
      {"type naming list 10 or more",
       [](auto& w) {
         // Nibble 9 plus one gives list 10, one past the last list, 9.
         w.type(3, 9);
         EXPECT_EQ(actor_spawn(3, 0, 0, 0), 0u);
       },
       "names list 10", 0},
      {"key definition past the level's",
       [](auto& w) {
         w.definitions({{w.alloc(20), {}}});
         const u32 k = w.keys({{.type = 1, .list_nibble = 1, .definition = 2}});
         actor_spawn_placed(k, w.track(k, 1, kTrackHandler));
       },
       "its object definition is refused", 0},
      {"child track past the count",
       [](auto& w) {
         // The second word packs the track in its upper half and the key in its lower: 0x50000 is
         // track 5, key 0. The expected count of 0 means the parent does not stay either.
         const u32 k =
             w.keys({{.type = 1, .list_nibble = 1, .children = w.children({{0x10000000, 0x50000}})}});
         actor_spawn_placed(k, w.track(k, 1, kTrackHandler));
       },
       "child names track 5 of", 0},
      {"child key past the count",
       [](auto& w) {
         const u32 k = w.keys({{.type = 1, .list_nibble = 1, .children = w.children({{0x10000000, 0x1}})}});
         actor_spawn_placed(k, w.track(k, 1, kTrackHandler));
       },
       "child names key 1 of track 0's 1", 0},
      {"field index past the record",
       [](auto& w) {
         // Initialiser n writes the word at 104 + 4 * n, so index 103 would land at offset 516.
         // Unlike a bad child, a bad initialiser leaves its actor spawned, hence the count of 1.
         const u32 k =
             w.keys({{.type = 1, .list_nibble = 1, .children = w.children({{103, 5}, {0xFFFF, 5}})}});
         actor_spawn_placed(k, w.track(k, 1, kTrackHandler));
       },
       "field index 103", 1},
      {"initialiser list leaving guest memory",
       [](auto& w) {
         const u32 end = tov_test::actor_world::kDataBase + tov_test::actor_world::kDataSize;
         // One whole pair, index 2 and value 7, fills the last eight bytes, so the walk runs out
         // of memory while looking for the next pair. The pair before the edge must still be
         // applied, at 104 + 4 * 2 = 112.
         wr32(end - 8, 2), wr32(end - 4, 7);
         w.definitions({{w.alloc(20), {}}});
         wr32(object_definitions + 4, end - 8);
         const u32 a = actor_spawn_defined(1, 0, 0, 1);
         EXPECT_EQ(rd32(a + 112), 7u);
       },
       "leaves guest memory", 1},
      {"hot-spot table outside guest memory",
       [](auto& w) {
         const u32 f = w.frame();
         wr32(f + kFrameHotSpots, 0x7FFFFFF0);
         const u32 a = actor_spawn(1, 0, 0, w.sprite_set({{f}}, false));
         EXPECT_EQ(actor_frame_hot_spot(a, 0, 0, w.alloc(4), w.alloc(4)), 0u);
         actor_remove(a);
         actor_free_removed();
       },
       "", 0},
      {"a cycle of children",
       [](auto&) {
         const u32 a = actor_spawn(1, 0, 0, 0), b = actor_spawn(1, 0, 0, 0);
         // Each actor is the other's child, so a removal that followed first_child without noting
         // where it had been would not end.
         actor_at(a)->first_child = b, actor_at(b)->first_child = a;
         actor_remove(a);
         actor_free_removed();
       },
       "(a cycle)", 0},
  };
  for (const scenario& c : cases) {
    // Some cases leave an actor behind. Clearing before the capture starts also keeps anything
    // this call prints out of the next case's text.
    actor_remove_all();
    world().type(1, 1);
    testing::internal::CaptureStderr();
    c.act(world());
    const std::string err = testing::internal::GetCapturedStderr();
    // A search for an empty string succeeds in any text, so silence needs its own comparison.
    if (*c.line == 0)
      EXPECT_EQ(err, "") << c.what << ": read only inside guest memory, quietly";
    else
      EXPECT_NE(err.find(c.line), std::string::npos) << c.what << ": " << err;
    EXPECT_EQ(actor_count, c.count) << c.what;
    for (u32 n = 0; n < kActorLists; ++n)
      EXPECT_EQ(members(n).size(), n == 2 ? static_cast<size_t>(c.count) : 0u) << c.what;
  }
}

}  // namespace
}  // namespace actor_test
