/*
 * Builds in guest memory what a simulated frame needs before each test. SetUp empties the
 * recording fakes before adding its own behaviour, then ends with matching level and substate
 * words, because a mismatch makes the frame report the level's end.
 */
#include "flow_world.h"

#include "game/flow/cycle.h"
#include "game/flow/flow.h"
#include "game/flow/frame.h"
#include "game/flow/level.h"
#include "game/flow/level_start.h"
#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/pad.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"

namespace flow_world {

u32 g_pad_word = 0;
bool g_player_handler_cleared = true;

namespace {
u32 g_player = 0;

u32 pad_reader(u32) { return g_pad_word; }
// "player?" marks an update called for some other actor.
void player_update(u32 actor) {
  if (!flow_fakes::g().quiet) flow_fakes::g().trace.emplace_back(actor == g_player ? "player" : "player?");
}
}  // namespace
RECOMP_CDECL(kPlayerUpdate, player_update);
RECOMP_CDECL(kPadReader, pad_reader);

void FlowTest::SetUp() {
  GameTest::SetUp();
  flow_fakes::reset();
  g_calls.clear();
  g_call_args.clear();
  g_idle_ready = 1;
  g_pad_word = 0;
  g_player_handler_cleared = true;
  img_ = std::make_unique<tov_test::game_image>();
  img_->string(kDemoCaptionFirst, "DEMO").string(kDemoCaptionSecond, "PRESS A KEY");
  img_->u32_at(pad_reader_table, kPadReader);
  for (u32 i = 0; i < 15; ++i) wr8(button_map + i, static_cast<u8>(i));
  img_->install();
  app_instance = img_->base();
  doubles_ = std::make_unique<tov_test::shim_doubles>();
  clock_ = std::make_unique<tov_test::virtual_clock>(*doubles_);
  pad_init_slots();

  map_ = scratch(sizeof(level_map_header));
  record_ = scratch(sizeof(level_data));
  level_data r{};
  r.map = map_;
  r.tile_pages = 0x1234;
  r.anim_tiles = 0x5678;
  guest_write(record_, r);
  wr32(level_record.addr, record_);
  map_size(1000, 600);
  // Distinct heads let the trace show which list was walked.
  for (u32 n = 0; n < kActorLists; ++n) wr32(actor_list_header(n), kListHead + n);

  player_ = scratch(kActorBytes);
  g_player = player_;
  wr32(player_ + offsetof(actor, update), kPlayerUpdate);
  player_actor = player_;
  // Lists 0 to 8 must be walked with the player's handler at 0, as the player is updated
  // separately after them. One breach leaves the flag false for the rest of the test.
  flow_fakes::g().on["update"] = [this](u32 head) {
    if (head < kListHead + 9 && rd32(player_ + offsetof(actor, update)) != 0)
      g_player_handler_cleared = false;
  };
  // The two track words serve only as recognisable arguments for the fakes.
  tracks_ = scratch(8);
  wr32(tracks_, 0x4E0000);
  wr32(tracks_ + 4, 0x4E0100);
  level_tracks = tracks_;
  level_track_count = 2;

  video_ = scratch(kPauseCopyOffset + kFrameRows * kVideoRowBytes);
  video_memory_base = video_;
  draw_actors = 1;
  level_id = 3;
  current_level = 3;
  play_substate = kSubstateLevel;
  g_substate_at_level_start = kSubstateLevel;
}

void FlowTest::TearDown() {
  // The clock was built on the doubles, so it goes first.
  clock_.reset();
  doubles_.reset();
  GameTest::TearDown();
}

// Rewrites the whole header, zeroing its other fields; sizes are stored as 16.16, so 1000 becomes
// 1000 << 16.
void FlowTest::map_size(u32 width, u32 height) {
  level_map_header h{};
  h.width = width << 16;
  h.height = height << 16;
  guest_write(map_, h);
}

void FlowTest::attr(u32 level, std::vector<u8> bytes) {
  img_->bytes(level_attr + kLevelAttrBytes * level, bytes);
}

}  // namespace flow_world
