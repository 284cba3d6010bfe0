// The harness's logic as tables: the key script's timeline, the frame hash, and the gameplay
// record and verdict.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "frontend/autoplay.h"
#include "frontend/gameplay.h"

namespace {

// Drives the script from a start state through (now, level, level frames) samples; the keys
// it sends, as "at:key:down".
std::vector<std::string> run(tov_autoplay_state& s, const std::vector<std::array<u32, 3>>& samples) {
  std::vector<std::string> out;
  for (const auto& [now, level, frames] : samples) {
    tov_autoplay_event e{};
    if (tov_autoplay_next(&s, now, level, frames, &e))
      out.push_back(std::to_string(now) + ":" + std::to_string(e.key) + ":" + std::to_string(e.down));
  }
  return out;
}

using V = std::vector<std::string>;

TEST(Autoplay, TheScriptWaitsForItsLevelDelayAndFrames) {
  tov_autoplay_state s{};
  // Step 0 waits for the title (63), 2 s and 60 frames there.
  EXPECT_EQ(run(s, {{0, 55, 100}, {100, 63, 10}, {2099, 63, 70}, {2100, 63, 59}, {2200, 63, 60}}),
            (V{"2200:88:1"}));
  // Step 1 releases 300 ms after it began waiting, but not within the counted frame of the
  // press or the next one.
  EXPECT_EQ(run(s, {{2500, 63, 60}, {2799, 63, 62}, {2800, 63, 60}, {2850, 63, 61}, {2900, 63, 62}}),
            (V{"2900:88:0"}));
  EXPECT_EQ(s.step, 2u);
}

TEST(Autoplay, EscapeWaitsForThirtySeconds) {
  tov_autoplay_state s{};
  s.step = 16;
  EXPECT_EQ(run(s, {{10000, 3, 0}, {29999, 3, 10}, {30000, 3, 20}}), (V{"30000:27:1"}));
  EXPECT_EQ(run(s, {{30300, 3, 21}, {30600, 3, 21}, {30700, 3, 22}}), (V{"30700:27:0"}));
  tov_autoplay_event e{};
  EXPECT_EQ(tov_autoplay_next(&s, 99999, 3, 99, &e), 0);  // the script has ended
}

TEST(Autoplay, RightInTheGraveyardIsNoted) {
  tov_autoplay_state s{};
  s.step = 12;
  EXPECT_EQ(run(s, {{0, 3, 0}, {3000, 3, 90}}), (V{"3000:39:1"}));
  EXPECT_EQ(s.right_pressed, 1);
  // Waiting for a level that is not shown starts the wait again.
  tov_autoplay_state t{};
  t.step = 8;
  EXPECT_EQ(run(t, {{0, 49, 60}, {4000, 55, 0}, {5000, 49, 61}, {9999, 49, 100}, {10000, 49, 100}}),
            (V{"10000:40:1"}));
}

TEST(FrameHash, TheBasisAndKnownVectors) {
  EXPECT_EQ(tov_frame_hash(nullptr, 0, 0, 0), kFrameHashBasis);
  const u16 one[1] = {0x1234};
  EXPECT_EQ(tov_frame_hash(one, 1, 1, 2), 0x9B19BD00C5DEC585ull);
  // Only width x 2 bytes of each row count, however wide the pitch.
  const u16 rows[4] = {1, 0xFFFF, 2, 0xEEEE};
  EXPECT_EQ(tov_frame_hash(rows, 1, 2, 4), 0x9152CE983066AE50ull);
}

TEST(Gameplay, RecordAndVerdict) {
  tov_gameplay_record_state r{};
  const u32 p = 0x500000;
  // 120 frames, every second one changed, moving 16 px right and 8 px down.
  for (u32 i = 0; i < 120; ++i)
    tov_gameplay_record(&r, 3, i / 2, p, static_cast<i32>(i * 0x10000 * 16 / 119),
                        static_cast<i32>(i * 0x10000 * 8 / 119));
  EXPECT_EQ(r.frames, 120u);
  EXPECT_EQ(r.changes, 59u);
  EXPECT_EQ(tov_gameplay_passed(&r, 3, p), 0);  // 59 changes
  tov_gameplay_record(&r, 3, 999, p, 0, 0);
  EXPECT_EQ(tov_gameplay_passed(&r, 3, p), 1);
  EXPECT_EQ(tov_gameplay_passed(&r, 3, p + 4), 0);  // another player
  EXPECT_EQ(tov_gameplay_passed(&r, 4, p), 0);
  // Exactly 16 px (0x100000) is not more than 0xFFFFF.
  tov_gameplay_record_state edge = r;
  edge.x_max = edge.x_min + 0xFFFFF;
  EXPECT_EQ(tov_gameplay_passed(&edge, 3, p), 0);
  // Leaving the level resets the record.
  tov_gameplay_record(&r, 55, 1, p, 0, 0);
  EXPECT_EQ(r.frames, 0u);
  EXPECT_EQ(r.player, 0u);
}

}  // namespace
