// The streaming loader, level files, the level start sequencer and sprite sets, over bundles
// written by tests/flow/make_level.py and served as the resident bundle; the routines of
// subsystems not built yet are recording fakes (flow_fakes.h).
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "flow_fakes.h"
#include "game/actors/random.h"
#include "game/flow/flow.h"
#include "game/flow/level.h"
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/flow/pending.h"
#include "game/flow/sprite_set.h"
#include "game/platform/files.h"
#include "game/platform/settings.h"
#include "game/platform/voice.h"
#include "graphics/game_words.h"
#include "runtime/memory.h"
#include "support/game_kit.h"
#include "support/process.h"

namespace {

constexpr u32 kPoolBlocks = 16;
constexpr u32 kRecord = 0x47F100;  // the level bundle's record
constexpr u32 kPlayerSource = 0x47F120;
constexpr u32 kLevel = 0x47F200;  // a level record

const std::string& bundle_dir() {
  static tov_test::temp_dir* dir = [] {
    auto* d = new tov_test::temp_dir();
    const std::string cmd = "python3 " + std::string(TOV_SOURCE_DIR) + "/tests/flow/make_level.py " + d->path;
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << "make_level.py failed";
    return d;
  }();
  return dir->path;
}

class LevelData : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameTest::SetUp();
    g_calls.clear();
    g_call_args.clear();
    g_idle_ready = 1;
    img_ = std::make_unique<tov_test::game_image>();
    img_->u32_at(pool_total_bytes.addr, kPoolBlocks * kBlockBytes)
        .u32_at(pool_first_bytes.addr, 5 * kBlockBytes);
    img_->install();
  }
  // Serves the bundle file as the resident bundle, opened into kRecord; the numbered-files
  // source word names it too, so the player set comes from it.
  void serve(const std::string& name, u32 pool = kPoolBlocks) {
    wr32(pool_total_bytes.addr, pool * kBlockBytes);
    wr32(pool_first_bytes.addr, kBlockBytes + 100);
    const std::string bytes = tov_test::read_file(bundle_dir() + "/" + name);
    const u32 image = scratch(static_cast<u32>(bytes.size()) + 16);
    guest_copy_in(image, bytes.data(), bytes.size());
    ASSERT_EQ(file_use_resident(image, static_cast<u32>(bytes.size())), 1u);
    ASSERT_EQ(file_open_bundle(0, kRecord, kResidentBundle), 1u);
    wr32(numbered_files_source.addr, kRecord);
    loader_init_pool();
  }
  u32 queue(u32 member, u32 words) {
    loader_queue(kRecord, member, words, words + 4);
    return rd32(words + 4);
  }
  std::unique_ptr<tov_test::game_image> img_;
};

// --- the loader -------------------------------------------------------------------------------

TEST_F(LevelData, PoolBlocksComeInAddressOrderAndReleaseGivesEveryBlockBack) {
  serve("large_2x2.bundle");
  EXPECT_EQ(pool_free_count.get(), kPoolBlocks);
  const u32 words = scratch(64);
  // Member 2: 8,193 bytes in 2 blocks; completion at table + 12 and a closing zero.
  ASSERT_NE(queue(2, words), 0u);
  const u32 table = rd32(words);
  EXPECT_EQ(rd32(words + 4), table + 12);
  EXPECT_EQ(rd32(table + 8), 0u);
  EXPECT_EQ(pool_free_count.get(), kPoolBlocks - 2);
  // Member 3 (3 blocks), then the map (2 blocks).
  ASSERT_NE(queue(3, words + 8), 0u);
  ASSERT_NE(queue(4, words + 16), 0u);
  EXPECT_EQ(pool_free_count.get(), kPoolBlocks - 7);
  loader_release_blocks(rd32(words + 8));
  loader_release_blocks(table);
  loader_release_blocks(rd32(words + 16));
  loader_release_blocks(0);
  EXPECT_EQ(pool_free_count.get(), kPoolBlocks);
  // The free ring holds N + 1 entries: loading and releasing round it more than once keeps
  // every block distinct.
  for (int round = 0; round < 12; ++round) {
    ASSERT_NE(queue(3, words), 0u);
    const u32 t = rd32(words);
    EXPECT_NE(rd32(t), rd32(t + 4));
    EXPECT_NE(rd32(t + 4), rd32(t + 8));
    loader_release_blocks(t);
  }
  EXPECT_EQ(pool_free_count.get(), kPoolBlocks);
}

TEST_F(LevelData, ABudgetReachingZeroLeavesTheNextRequestForTheNextQueue) {
  serve("large_2x2.bundle", 5);
  const u32 words = scratch(64);
  ASSERT_NE(queue(3, words), 0u);       // 3 blocks
  ASSERT_NE(queue(2, words + 8), 0u);   // 2 blocks: the budget is 0 now
  EXPECT_EQ(queue(1, words + 16), 0u);  // waits
  loader_release_blocks(rd32(words));
  ASSERT_NE(queue(1, words + 24), 0u);  // reads the waiting one too
  EXPECT_NE(rd32(words + 20), 0u);
}

TEST_F(LevelData, AnItemTooBigForThePoolEndsTheGame) {
  serve("large_2x2.bundle", 2);
  const u32 words = scratch(16);
  EXPECT_EXIT(queue(3, words), testing::ExitedWithCode(10),
              "\\[data\\] the resident file member 3: 3 blocks");
}

TEST_F(LevelData, PoolSizesOutsideTheirRangeAreFatal) {
  wr32(pool_total_bytes.addr, 0);
  EXPECT_EXIT(loader_init_pool(), testing::ExitedWithCode(10), "block pool");
  wr32(pool_total_bytes.addr, 2049 * kBlockBytes);
  EXPECT_EXIT(loader_init_pool(), testing::ExitedWithCode(10), "block pool");
}

TEST_F(LevelData, AFullRingOfTenRequestsIsFatalAndNeverOverwritten) {
  serve("large_2x2.bundle", 3);
  const u32 words = scratch(8 * 16);
  ASSERT_NE(queue(3, words), 0u);  // 3 blocks: nothing is left for the rest, which wait
  EXPECT_EXIT(
      {
        for (u32 i = 0; i < 11; ++i) queue(1, words + 8 + 8 * i);
        std::exit(0);
      },
      testing::ExitedWithCode(10), "\\[data\\] member 1: all 10 load requests are taken");
  // Ten waiting requests fill the ring.
  for (u32 i = 0; i < 10; ++i) EXPECT_EQ(queue(1, words + 8 + 8 * i), 0u);
  // Each released block lets one more waiting request in, in the order they came.
  loader_release_blocks(rd32(words));
  loader_pump();
  for (u32 i = 0; i < 10; ++i) EXPECT_EQ(rd32(words + 12 + 8 * i) != 0, i < 3) << i;
}

TEST_F(LevelData, ATenBlockRequestIsReadWholeAndGivenBack) {
  serve("sets.bundle");
  const u32 words = scratch(16);
  ASSERT_NE(queue(2, words), 0u);
  EXPECT_EQ(pool_free_count.get(), kPoolBlocks - 10);
  const u32 table = rd32(words);
  EXPECT_EQ(rd32(words + 4), table + 4 * 11);  // after the table and its closing zero
  for (u32 i = 0; i < 10; ++i) EXPECT_NE(rd32(table + 4 * i), 0u);
  EXPECT_EQ(rd32(table + 40), 0u);
  loader_release_blocks(table);
  EXPECT_EQ(pool_free_count.get(), kPoolBlocks);
}

// The free ring takes back only blocks of the pool, and no more than the item had: a table
// its owner overwrote is refused, naming the item, before a later item is read anywhere.
TEST_F(LevelData, ReleasingAnOverwrittenBlockTableIsRefused) {
  serve("sets.bundle");
  const u32 words = scratch(16);
  ASSERT_NE(queue(2, words), 0u);
  const u32 table = rd32(words);
  EXPECT_EXIT(
      {
        wr32(table + 12, 0x1234);
        loader_release_blocks(table);
        std::exit(0);
      },
      testing::ExitedWithCode(10),
      "\\[data\\] the resident file member 2: its block table was overwritten \\(entry 3 is 0x00001234\\)");
  EXPECT_EXIT(
      {
        wr32(table + 40, rd32(table + 4));  // the closing zero: a block of the pool, but not the item's
        loader_release_blocks(table);
        std::exit(0);
      },
      testing::ExitedWithCode(10), "member 2: its block table was overwritten \\(entry 10 ");
  loader_release_blocks(table);
  EXPECT_EQ(pool_free_count.get(), kPoolBlocks);
}

TEST_F(LevelData, AnEmptyBoxListAndAPieceWithoutPaletteAreLeftAlone) {
  serve("sets.bundle");
  const u32 words = scratch(16);
  ASSERT_NE(queue(1, words), 0u);
  const u32 set = sprite_set_build(rd32(words), rd32(rd32(words + 4)));
  const u32 frame = rd32(rd32(rd32(set)));
  const u32 boxes = rd32(frame + 20);
  EXPECT_EQ(rd32(boxes), 0xFFFFFFFFu);
  EXPECT_EQ(rd32(rd32(boxes + 4)) & 1, 1u);  // no box is read, so none is resolved
  const u32 piece = rd32(rd32(frame + 24));
  EXPECT_EQ(rd32(piece + 12), 0u);
  g_calls.clear();
  sprite_set_release(set);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"release_picture"}));
  // A set without animations has nothing to give back.
  g_calls.clear();
  sprite_set_release(scratch(sizeof(sprite_set)));
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(LevelData, ReleaseOfADamagedSetStopsWhereItsWordsNameNoMemory) {
  // Each level of the set in turn names memory that is not there; the release stops there.
  constexpr u32 kNowhere = 0x70000000;
  ASSERT_FALSE(guest_span_ok(kNowhere, 4));
  const u32 set = scratch(sizeof(sprite_set)), list = scratch(8), frames = scratch(8), frame = scratch(36);
  const u32 pieces = scratch(12), piece = scratch(16);
  wr32(set, list), wr32(list, frames), wr32(list + 4, 0);
  wr32(frames, frame), wr32(frames + 4, 0);
  wr32(frame + offsetof(sprite_frame, pieces), pieces);
  wr32(pieces, kNowhere), wr32(pieces + 4, piece), wr32(pieces + 8, 0);
  wr32(piece + offsetof(sprite_piece, picture), 0), wr32(piece + offsetof(sprite_piece, palette), 0);
  for (const u32 at : {pieces, frame + u32{offsetof(sprite_frame, pieces)}, frames, list, set}) {
    wr32(at, kNowhere);
    g_calls.clear();
    sprite_set_release(set);
    EXPECT_TRUE(g_calls.empty());
  }
  sprite_set_release(kNowhere);
}

// --- the level start and the map --------------------------------------------------------------

class LevelStart : public LevelData {
 protected:
  void SetUp() override {
    LevelData::SetUp();
    // Level 5: player set flag, music 0, voices 0, idle set 9. Level 68: the random bit.
    img_->bytes(level_attr + 8 * 5, {kAttrPlayerSet, 0, 1, 0, 0, 0, 0, 9});
    img_->bytes(level_attr + 8 * 68, {0, 0x03, 1, 0, 0, 0, 0, 0});
    img_->bytes(level_attr + 8 * 63, {0, 0, 1, 0, 0, 0, 0, 0});
  }
  // Runs the sequence to its end; the number of calls.
  int start(u32 level, const std::string& bundle) {
    serve(bundle);
    level_id = level;
    player_common_set = 1;  // built already: the set's own test builds member 5
    level_queue_chunks(kRecord, kLevel, kMemberMap);
    int calls = 0;
    while (level_start_step(kLevel) == 0 && calls < 100) ++calls;
    return calls + 1;
  }
};

TEST_F(LevelStart, ALevelRecordWordNamingNoMemoryIsRefused) {
  serve("small_1x1.bundle");
  EXPECT_EXIT(level_queue_chunks(kRecord, 0, kMemberMap), testing::ExitedWithCode(10),
              "\\[data\\] the level record at 0x00000000 is not in guest memory");
  EXPECT_EXIT(level_queue_chunks(kRecord, 0x70000000, kMemberMap), testing::ExitedWithCode(10),
              "the level record at 0x70000000");
}

TEST_F(LevelStart, SmallMembersAreSkippedAndTheSequenceEndsAfterTenCalls) {
  const i32 first = random_state_first, second = random_state_second;
  level_idle_set = 77;
  const int calls = start(5, "small_1x1.bundle");
  EXPECT_EQ(calls, 10);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"idle_set_request", "idle_set_poll"}));
  EXPECT_EQ(g_call_args[0], 9u);
  EXPECT_EQ(level_idle_set.get(), 9u);  // byte 7, for the player's idle timer
  // One step of each generator per call.
  i32 a = first, b = second;
  for (int i = 0; i < calls; ++i) {
    a = static_cast<i32>(a <= 0 ? (static_cast<u32>(a) << 1) ^ 0x1D872B41u : static_cast<u32>(a) << 1);
    for (int s = 0; s < 2; ++s)  // random_below(2) steps twice (two significant bits)
      b = static_cast<i32>(b <= 0 ? (static_cast<u32>(b) << 1) ^ 0x1D872B41u : static_cast<u32>(b) << 1);
  }
  EXPECT_EQ(random_state_first.get(), a);
  EXPECT_EQ(random_state_second.get(), b);
}

TEST_F(LevelStart, LargeMembersGoToTheirConsumersAndAWaitStillStepsTheGenerators) {
  g_idle_ready = 0;
  serve("large_2x2.bundle");
  level_id = 5;
  player_common_set = 1;
  level_queue_chunks(kRecord, kLevel, kMemberMap);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(level_start_step(kLevel), 0u);
  EXPECT_EQ(level_start_state(), 8u);  // waiting for the idle set
  const i32 before = random_state_first;
  level_start_step(kLevel);
  EXPECT_NE(random_state_first.get(), before);
  g_idle_ready = 1;
  EXPECT_EQ(level_start_step(kLevel), 0u);
  EXPECT_EQ(level_start_step(kLevel), 1u);
  std::vector<std::string> loads;
  for (const std::string& c : g_calls)
    if (c.find("_load") != std::string::npos) loads.push_back(c);
  EXPECT_EQ(loads, (std::vector<std::string>{"tile_graphics_load", "sprite_graphics_load"}));
  // Member 1 was released at once; members 2, 3 (owned by their consumers) and the map hold
  // 2 + 3 + 2 blocks.
  EXPECT_EQ(pool_free_count.get(), kPoolBlocks - 7);
}

TEST_F(LevelStart, TheTitleForcesTheRunFlagsAndLevel68LosesItsRandomBit) {
  wr32(option_effects.addr, 0);
  wr32(option_voice.addr, 0);
  wr32(option_music.addr, 0);
  effects_enabled = 0;
  voice_enabled = 1;
  music_enabled = 0;
  start(kTitleLevel, "small_1x1.bundle");
  EXPECT_EQ(effects_enabled.get(), 1u);
  EXPECT_EQ(voice_enabled.get(), 1u);
  EXPECT_EQ(music_enabled.get(), 1u);
  EXPECT_EQ(rd8(level_attr + 8 * 68 + 1), 0x01);
  // A demo started from the title takes back what the title found.
  level_start_restore_run_flags();
  EXPECT_EQ(effects_enabled.get(), 0u);
  EXPECT_EQ(voice_enabled.get(), 1u);
  EXPECT_EQ(music_enabled.get(), 0u);
  level_free_map(kLevel);
  level_release_player_set();
  loader_init_pool();
  // Another level takes the switches.
  level_id = 5;
  serve("small_1x1.bundle");
  player_common_set = 1;
  level_queue_chunks(kRecord, kLevel, kMemberMap);
  while (level_start_step(kLevel) == 0) {
  }
  EXPECT_EQ(effects_enabled.get(), 0u);
  EXPECT_EQ(voice_enabled.get(), 0u);
}

TEST_F(LevelStart, Level68PicksOneRandomVariantForItsVoicesAndItsIdleSet) {
  img_->bytes(level_attr + 8 * 68, {0, kAttrRandomVariant, kResidentBundle, 0, 0, 0, 0, 0});
  for (u32 r = 0; r < kRandomVariants; ++r) {
    wr32(random_voices_68 + 4 * r, 101 + r);
    wr32(random_idle_68 + 4 * r, 201 + r);
  }
  serve("small_1x1.bundle");
  level_id = kLevelDemo;
  player_common_set = 1;
  level_queue_chunks(kRecord, kLevel, kMemberMap);
  u32 group = 0;
  for (int i = 0; i < 100 && level_start_step(kLevel) == 0; ++i) {
    if (level_start_state() == 6 && group == 0) {
      group = voice_current_group;
      voice_loaded_group.set(0, group);  // the group's clips are in
      voice_group_lock = 0;
    }
  }
  ASSERT_GE(group, 101u);
  ASSERT_LE(group, 103u);
  ASSERT_FALSE(g_calls.empty());
  ASSERT_EQ(g_calls.front(), "idle_set_request");
  EXPECT_EQ(g_call_args.front(), group + 100);  // the same pick
  EXPECT_EQ(level_idle_set.get(), group + 100);
  EXPECT_EQ(rd8(level_attr + 8 * 68 + 1) & kAttrRandomVariant, 0);
}

TEST_F(LevelStart, ARequestedDemoReadsItsFileInPlaceOfTheVoices) {
  img_->bytes(level_attr + 8 * 5, {0, 0, kResidentBundle, 0, 0, 0, 7, 0});  // voice group 7
  for (u32 i = 0; i < kDemoFiles; ++i) wr32(demo_members + 4 * i, 3 - i);
  wr32(demo_chunk_record.addr, scratch(sizeof(chunk_read)));
  const u32 buffer = scratch(kDemoBufferBytes);
  demo_buffer = buffer;
  demo_index = 1;
  g_demo_requested = 1;
  start(5, "small_1x1.bundle");
  EXPECT_EQ(g_demo_requested, 0u);
  EXPECT_EQ(g_demo_reading, 1u);
  EXPECT_EQ(voice_current_group.get(), 0u);
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(rd8(buffer + i), (i * 7 + 3) & 0xFF) << i;  // member 2
  level_free_map(kLevel);
  demo_index = 3;
  g_demo_requested = 1;
  EXPECT_EXIT(start(5, "small_1x1.bundle"), testing::ExitedWithCode(10), "demo 3 is outside the demo table");
}

// Every word of the map that the set-up walks, as member offsets of make_level.py's layout, no
// longer holds a reference afterwards; the blocks, attribute set, tiles and objects are linked.
TEST_F(LevelStart, SetUpLeavesNoReferenceAndTeardownGivesEveryBlockBack) {
  for (const char* bundle : {"small_1x1.bundle", "large_2x2.bundle"}) {
    SCOPED_TRACE(bundle);
    start(5, bundle);
    level_setup_map(kLevel);
    const level_data r = guest_read<level_data>(kLevel);
    const level_map_header h = guest_read<level_map_header>(r.map);
    EXPECT_EQ(h.width_blocks * h.height_blocks >= 1, true);
    for (u32 off : {24u, 28u, 32u, 36u, 40u}) EXPECT_EQ(rd32(r.map + off) & 1, 0u) << off;
    const u32 cells = h.width_blocks * h.height_blocks;
    for (u32 i = 0; i < cells; ++i) {
      const u32 block = rd32(r.map + 44 + 4 * i);
      if (cells > 1 && i == cells - 1) {
        EXPECT_EQ(block, 0u);  // an empty block stays empty
        continue;
      }
      EXPECT_EQ(rd32(block), 7u);
      EXPECT_EQ(rd32(rd32(block + 4)), 0xAAu);
    }
    EXPECT_EQ(rd32(r.attribute_set), 9u);
    EXPECT_EQ(rd32(rd32(r.attribute_set + 4)), 0x55u);
    EXPECT_EQ(rd32(r.tile_timers + 4), 1u);
    EXPECT_EQ(rd32(anim_tile_table + 12 * 5 + 8), 77u);
    EXPECT_NE(anim_tile_slots.get(0), 0u);
    // The object group: its sprite set built, its placements' negative kinds resolved.
    const u32 group = object_definitions;
    ASSERT_NE(group, 0u);
    EXPECT_EQ(rd32(group) & 1, 0u);
    const u32 placements = rd32(group + 4);
    EXPECT_EQ(rd32(rd32(placements + 12)), 0x66u);
    level_free_map(kLevel);
    level_free_map(kLevel);  // once only
    level_release_player_set();
    u32 free_now = pool_free_count;
    // Members 2 and 3 of the large bundle are their consumers' to free.
    EXPECT_EQ(free_now, std::string(bundle) == "small_1x1.bundle" ? kPoolBlocks : kPoolBlocks - 5);
    loader_free_pool();
  }
}

TEST_F(LevelStart, TimerPhaseZeroAtRateOneStepsFromTheSecondFrameOn) {
  start(5, "small_1x1.bundle");
  level_setup_map(kLevel);
  const level_data r = guest_read<level_data>(kLevel);
  const u32 timer = r.tile_timers;
  const u32 entry = rd32(r.tile_pages) + 16 * 1;
  std::vector<u32> frames;
  for (int f = 0; f < 5; ++f) {
    level_step_tile_timers(kLevel);
    frames.push_back(rd32(timer + 8));
    EXPECT_EQ(rd32(timer + 12), f == 0 ? 0x10000u : 0x10000u);
  }
  EXPECT_EQ(frames, (std::vector<u32>{0, 1, 0, 1, 0}));  // two frames, then the 0xFFFF one
  EXPECT_EQ(rd16(entry), 10u);
  // The animator steps the same way into entry 5.
  level_step_anim_tiles();
  level_step_anim_tiles();
  EXPECT_EQ(rd32(anim_tile_table + 12 * 5 + 8), 2u);
}

// --- sprite sets ------------------------------------------------------------------------------

TEST_F(LevelData, SpriteSetLabelsBoxesPiecesAndReleaseOrder) {
  serve("small_1x1.bundle");
  // The player's set, requested and built as a level start does.
  wr32(numbered_files_source.addr, kRecord);
  const u32 words = scratch(16);
  ASSERT_NE(queue(5, words), 0u);
  const u32 set = sprite_set_build(rd32(words), rd32(rd32(words + 4)));
  EXPECT_EQ(g_calls, (std::vector<std::string>{"sprite_graphics_relocate"}));
  const u32 script = rd32(rd32(set + 4));
  EXPECT_EQ(rd32(script), script + 0x10);
  EXPECT_EQ(rd32(script + 4), script + 0x24);
  EXPECT_EQ(rd32(script + 8), 0u);
  const u32 frame = rd32(rd32(rd32(set)));
  const u32 boxes = rd32(frame + 20);
  EXPECT_EQ(rd32(boxes), 2u);
  for (u32 j = 0; j < 3; ++j) EXPECT_EQ(rd32(rd32(boxes + 4) + 4 * j) & 1, 0u);
  const u32 piece = rd32(rd32(frame + 24));
  const u32 picture = rd32(piece + 8), handle = rd32(piece + 12);
  EXPECT_EQ(handle & 3, 0u);
  // A second build leaves the set as it is and relocates nothing again.
  g_calls.clear();
  g_call_args.clear();
  EXPECT_EQ(sprite_set_build(rd32(words), rd32(rd32(words + 4))), set);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_EQ(rd32(script), script + 0x10);
  sprite_set_release(set);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"release_picture", "release_palette"}));
  EXPECT_EQ(g_call_args, (std::vector<u32>{picture, handle}));
}

// --- hostile files ----------------------------------------------------------------------------

// The address a reference of an item names, and the reference of an address.
u32 at_ref(u32 table, u32 ref) { return loader_resolve_ref(table, ref); }
u32 ref_to(u32 table, u32 addr) {
  for (u32 i = 0; rd32(table + 4 * i) != 0; ++i) {
    const u32 base = rd32(table + 4 * i);
    if (addr >= base && addr - base < kBlockBytes) return (i << 20) | (addr - base) | 1;
  }
  ADD_FAILURE() << "address outside the item";
  return 0;
}

// Each case breaks one bound of a map (member offsets of make_level.py's layout are found
// through the loaded words) and must be refused with a "[data]" line and exit 10.
TEST_F(LevelStart, HostileMapsAreRefused) {
  struct hostile {
    const char* name;
    void (*spoil)(u32 header, u32 table);
    const char* line;
    const char* bundle = "small_1x1.bundle";
  };
  const hostile cases[] = {
      {"block index past the item", [](u32 h, u32) { wr32(h + 44, (5u << 20) | 8 | 1); },
       "block past the item"},
      {"offset 8,192", [](u32 h, u32) { wr32(h + 44, 8192 | 1); }, "offset past its block"},
      {"w x h wrapping",
       [](u32 h, u32) {
         wr32(h + 12, 0x10000);
         wr32(h + 16, 0x10000);
       },
       "runs past"},
      {"no blocks", [](u32 h, u32) { wr32(h + 16, 0); }, "no blocks"},
      {"size past the blocks", [](u32 h, u32) { wr32(h + 4, 257u << 16); }, "size lies past"},
      {"a word that is no reference", [](u32 h, u32) { wr32(h + 24, 0x12340); }, "neither a reference"},
      {"animated-tile index 700",
       [](u32 h, u32 t) {
         const u32 set = at_ref(t, rd32(at_ref(t, rd32(h + 40))));
         wr32(set + 4, kAnimTiles);
       },
       "index of 700 or more"},
      {"a 65th animated-tile set",
       [](u32 h, u32 t) {
         // The tile page's 512 zero bytes become a list of 65 sets.
         const u32 set_ref = rd32(at_ref(t, rd32(h + 40)));
         const u32 page = at_ref(t, rd32(at_ref(t, rd32(at_ref(t, rd32(h + 24))))));
         for (u32 i = 0; i < 65; ++i) wr32(page + 4 * i, set_ref);
         wr32(page + 4 * 65, 0);
         wr32(h + 40, ref_to(t, page));
       },
       "more than 64 animated-tile sets"},
      {"a track of 0x7FFFFFFF keys",
       [](u32 h, u32 t) { wr32(at_ref(t, rd32(at_ref(t, rd32(h + 36)))), 0x7FFFFFFF); }, "runs past"},
      {"a header running into a block that is not the next in memory",
       [](u32, u32 t) {
         const u32 away = hle_alloc_guest(kBlockBytes + 4096) + 4096;
         guest_copy_in(away, guest_host(rd32(t + 4)), kBlockBytes);
         wr32(t + 4, away);
       },
       "runs past the end of its block", "large_2x2.bundle"},
  };
  for (const hostile& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          start(5, c.bundle);
          const level_data r = guest_read<level_data>(kLevel);
          const u32 header = loader_resolve_ref(r.map_blocks, rd32(r.map));
          c.spoil(header, r.map_blocks);
          level_setup_map(kLevel);
          std::exit(0);
        },
        testing::ExitedWithCode(10),
        std::string("\\[data\\] the resident file member 4 at offset [0-9]+: .*") + c.line);
  }
}

// A sprite set whose references name its item's block table is refused, naming the set: its
// fix-ups would overwrite the table the item's blocks are addressed and given back by.
TEST_F(LevelData, HostileSpriteSetsAreRefused) {
  struct hostile {
    const char* name;
    void (*spoil)(u32 first, u32 table);
  };
  const hostile cases[] = {
      {"the set is the block table", [](u32 first, u32) { wr32(first, 1); }},
      {"a script in the block table",  // its labels would be made absolute in the table
       [](u32 first, u32 t) {
         const u32 header = at_ref(t, rd32(first));
         wr32(at_ref(t, rd32(header + 4)), 6 | 1);
       }},
      {"a frame in the block table",
       [](u32 first, u32 t) {
         const u32 header = at_ref(t, rd32(first));
         wr32(at_ref(t, rd32(at_ref(t, rd32(header)))), 1);
       }},
  };
  for (const hostile& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          serve("sets.bundle");
          const u32 words = scratch(16);
          if (queue(1, words) == 0) std::exit(1);
          const u32 table = rd32(words);
          const u32 first = rd32(words + 4);
          c.spoil(first, table);
          sprite_set_build(table, rd32(first));
          std::exit(0);
        },
        testing::ExitedWithCode(10),
        "\\[data\\] the resident file member 1, sprite set 0x[0-9A-F]{8}, at offset [0-9]+: a reference "
        "names "
        "the item's block table");
  }
}

}  // namespace
