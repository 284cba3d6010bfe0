// The voice-clip scheduler over the game's own random generator: the ring of recent clips,
// draws that avoid loaded clips, the group lock and the pause between loads.
#include "game/platform/voice.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "game/actors/random.h"
#include "game/flow/flow.h"
#include "game/platform/sound.h"
#include "support/game_kit.h"

namespace {

constexpr u32 kLists = 0x45B000;  // group lists inside the fake image

class Voice : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    image_ = std::make_unique<tov_test::game_image>();
    level_second_bundle_open = 1;
    voice_enabled = 1;
  }
  // Group g's list of clip numbers (a 0 is added at its end).
  void group(u32 g, const std::vector<u16>& clips) {
    const u32 at = kLists + 0x100 * g;
    for (size_t i = 0; i < clips.size(); ++i) wr16(at + 2 * static_cast<u32>(i), clips[i]);
    wr16(at + 2 * static_cast<u32>(clips.size()), 0);
    voice_group_table.set(g, at);
  }
  std::unique_ptr<tov_test::game_image> image_;
};

TEST_F(Voice, RandomBelowStepsOncePerSignificantBit) {
  struct row {
    u32 seed, n, word, result;
  };
  const row rows[] = {{0, 7, 0x761CAD04, 2},
                      {0x12345678, 0x10000, 0x12345678, 22136},
                      {0x80000000, 32, 0x966C15E3, 3},
                      {5, 0, 5, 0}};
  for (const row& r : rows) {
    random_state_second = static_cast<i32>(r.seed);
    EXPECT_EQ(random_below(r.n), r.result) << r.n;
    EXPECT_EQ(static_cast<u32>(random_state_second.get()), r.word) << r.n;
  }
}

TEST_F(Voice, RingKeepsTheLast32AndDrawsReachOnlyCountedEntries) {
  for (u32 i = 0; i < 33; ++i) voice_ring_push(100 + i, 1);
  EXPECT_EQ(voice_ring_count, 32u);
  EXPECT_EQ(voice_ring_head, 1u);
  EXPECT_EQ(voice_ring_clips.get(0), 132u) << "the 33rd push overwrote the oldest";

  struct scenario {
    const char* what;
    u32 pushes;           // after a reset
    std::set<u32> reach;  // clips the draws must cover exactly
  };
  const scenario cases[] = {{"a full ring", 0, {}}, {"three pushes after a reset", 3, {200, 201, 202}}};
  for (const scenario& c : cases) {
    if (c.pushes != 0) {
      voice_reset();
      for (u32 i = 0; i < c.pushes; ++i) voice_ring_push(200 + i, 2);
    }
    std::set<u32> drawn;
    for (u32 seed = 1; seed <= 400; ++seed) {
      random_state_second = static_cast<i32>(seed * 0x9E3779B9u);
      voice_loaded_clip.set(0, 0), voice_loaded_clip.set(1, 0);
      voice_load_channel = 0;
      voice_pick();
      drawn.insert(voice_loaded_clip.get(0));
    }
    std::set<u32> want = c.reach;
    if (want.empty())
      for (u32 i = 101; i <= 132; ++i) want.insert(i);
    EXPECT_EQ(drawn, want) << c.what;
  }
}

TEST_F(Voice, DrawsAvoidLoadedClipsUntil32TriesFail) {
  struct scenario {
    const char* what;
    std::vector<u16> ring;
    u32 loaded0, loaded1;
    u32 draws;  // random_below calls the pick must make
    bool reloads;
  };
  const scenario cases[] = {
      {"both channels hold the ring's two clips", {60, 61, 60, 61}, 60, 61, 32, true},
      {"one clip free", {60, 61, 62}, 60, 61, 0, false},
  };
  for (const scenario& c : cases) {
    voice_reset();
    for (const u16 clip : c.ring) voice_ring_push(clip, 3);
    for (u32 seed : {7u, 1234u, 0xDEADBEEFu}) {
      voice_loaded_clip.set(0, c.loaded0), voice_loaded_clip.set(1, c.loaded1);
      voice_load_channel = 0;
      random_state_second = static_cast<i32>(seed);
      voice_pick();
      const u32 clip = voice_loaded_clip.get(0);
      if (c.reloads) {
        // Exactly 32 draws: the generator stands where 32 calls from the seed leave it.
        const i32 after = random_state_second;
        random_state_second = static_cast<i32>(seed);
        for (u32 i = 0; i < c.draws; ++i) random_below(static_cast<u32>(c.ring.size()));
        EXPECT_EQ(after, random_state_second.get()) << c.what;
        EXPECT_TRUE(clip == 60 || clip == 61) << c.what;
      } else {
        EXPECT_EQ(clip, 62u) << c.what << " seed " << seed;
      }
      EXPECT_EQ(voice_loading, 1u);
      EXPECT_EQ(voice_channel_clips.get(0), clip) << "the stream side records the load";
    }
  }
  // No second bundle open: nothing loads even with a full ring.
  level_second_bundle_open = 0;
  voice_loading = 0;
  voice_loaded_clip.set(0, 0);
  voice_pick();
  EXPECT_EQ(voice_loading, 0u);
  EXPECT_EQ(voice_loaded_clip.get(0), 0u);
}

TEST_F(Voice, QueueSkipsBadClipsAndGroups) {
  group(5, {47, 48, 515, 516, 300});
  voice_queue_group(5);
  EXPECT_EQ(voice_ring_count, 3u);
  EXPECT_EQ(voice_ring_clips.get(0), 48u);
  EXPECT_EQ(voice_ring_clips.get(2), 300u);
  voice_queue_group(0);
  voice_queue_group(119);
  voice_queue_group(6);  // an empty group entry
  EXPECT_EQ(voice_ring_count, 3u);
  voice_forced_group = 5;  // lists come from the forced group, pairs keep the requested one
  voice_queue_group(9);
  EXPECT_EQ(voice_ring_count, 6u);
  EXPECT_EQ(voice_ring_groups.get(5), 9u);
}

TEST_F(Voice, GroupLockLoadsTheCurrentGroupThenReleases) {
  group(1, {100, 101});
  group(2, {200});
  voice_queue_group(1);
  voice_set_group(2);
  EXPECT_EQ(voice_group_lock, 1u);
  voice_queue_group(1);  // held to group 2: adds nothing
  EXPECT_EQ(voice_ring_count, 2u);
  voice_service();  // empties the ring, queues group 2, loads into channel 0
  EXPECT_EQ(voice_ring_count, 1u);
  EXPECT_EQ(voice_loaded_clip.get(0), 200u);
  EXPECT_EQ(voice_group_loaded(), 0u) << "not recorded before the next step";
  voice_load_gap.set(4);
  voice_service();  // records the load, clears the lock, starts the delay
  EXPECT_EQ(voice_group_loaded(), 1u);
  EXPECT_EQ(voice_group_lock, 0u);
  EXPECT_EQ(voice_load_delay, 4);
  EXPECT_EQ(voice_load_channel, 1u);
  for (int i = 0; i < 3; ++i) voice_service();
  EXPECT_EQ(voice_load_delay, 4) << "the delay holds while a current group is set";

  // The clip plays; another play waits for it, both channels keep their clips.
  EXPECT_EQ(voice_play(2), 1u);
  EXPECT_EQ(voice_clip_request, 200u);
  EXPECT_EQ(voice_loaded_group.get(0), 0u);
  EXPECT_EQ(voice_load_delay, 0);
  EXPECT_EQ(voice_play(2), 0u);
  voice_clip_request = 0;  // the stream thread took it and it ended
  EXPECT_EQ(voice_poll_playing(), 1u);

  // A group only a loading channel has is not playable yet.
  voice_clear_group();
  voice_service();
  EXPECT_EQ(voice_loading, 1u);
  EXPECT_EQ(voice_play(2), 0u);
}

TEST_F(Voice, TriggerHandlerActsOnItsFourWords) {
  group(3, {400, 401});
  const u32 actor = hle_alloc_guest(516);
  wr32(actor + 152, 3);
  wr32(actor + 156, 3);
  voice_trigger_handler(actor);
  EXPECT_EQ(voice_ring_count, 2u);
  EXPECT_EQ(voice_current_group, 3u);
  EXPECT_EQ(voice_group_lock, 1u);
  const u32 second = hle_alloc_guest(516);
  wr32(second + 160, 1);
  wr32(second + 164, 1);
  voice_trigger_handler(second);
  EXPECT_EQ(voice_ring_count, 0u);
  EXPECT_EQ(voice_current_group, 0u);
  EXPECT_EQ(voice_group_lock, 0u);
}

}  // namespace
