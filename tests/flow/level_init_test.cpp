// The per-level reset: every word it sets is first filled with another value, then checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flow_world.h"
#include "game/flow/cycle.h"
#include "game/flow/flow.h"
#include "game/flow/frame.h"
#include "game/player/player.h"
#include "graphics/game_words.h"

namespace {

using flow_world::FlowTest;

struct word_row {
  const char* name;
  u32 addr;
  u32 expected;
};

class LevelInit : public FlowTest {
 protected:
  void SetUp() override {
    FlowTest::SetUp();
    attr(3, {0, 0, 1, 0, 0, 0, 0, 0});
    level_tracks = 0;
    level_track_count = 0;
  }
  // Each row's word holds `fill` before the reset and its expected value after it.
  void check(const std::vector<word_row>& rows, u32 fill) {
    for (const word_row& r : rows) wr32(r.addr, fill);
    level_init_state(record_);
    for (const word_row& r : rows) EXPECT_EQ(rd32(r.addr), r.expected) << r.name;
  }
};

TEST_F(LevelInit, NoExitIsPendingWhenALevelStarts) {
  const std::vector<word_row> rows = {
      {"exit_request_level", exit_request_level.addr, 0xFFFFFFFFu},
      {"exit_request_checkpoint", exit_request_checkpoint.addr, 0xFFFFFFFFu},
      {"exit_request_case", exit_request_case.addr, 0xFFFFFFFFu},
      {"exit_level", exit_level.addr, 0xFFFFFFFFu},
      {"exit_case", exit_case.addr, 0xFFFFFFFFu},
  };
  check(rows, 0);  // as an executable's data may hold them
  check(rows, 7);
}

}  // namespace
