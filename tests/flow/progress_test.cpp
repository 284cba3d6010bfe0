// Password codes: bit packing, the check letters, the round trip at every hub level, the
// codes refused, the fields the encoder never writes that still decode and their respelling for
// the decks, and a new game from the title's buffer.
#include "game/flow/progress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/game_links.h"
#include "frontend/save_store.h"
#include "game/flow/flow.h"
#include "graphics/game_words.h"
#include "support/game_kit.h"

namespace {

const std::vector<u8> kHubs = {55, 49, 50, 51, 53, 52, 54};
const std::vector<u8> kCourses = {3, 4, 5, 6, 7, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
const std::vector<u8> kGates = {30, 31, 32, 33};
const std::vector<u8> kBonus = {60, 61, 62, 63, 64, 65, 66, 67};

class Passwords : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    img_ = std::make_unique<tov_test::game_image>();
    img_->bytes(password_xor_table.addr, {0x5A, 0xC3, 0x96, 0x00});
    img_->bytes(hub_level_list.addr, kHubs).bytes(course_level_list.addr, kCourses);
    img_->bytes(world_gate_list.addr, kGates).bytes(bonus_level_list.addr, kBonus);
    img_->str(password_alphabet.addr, "BCDFGHKLPRSTVXYZ");
    img_->install();
    g_game_links.password_xor_table = password_xor_table.addr;
    code_ = scratch(16);
  }
  void TearDown() override {
    img_.reset();
    GameTest::TearDown();
  }
  u8 flags(u32 level) { return rd8(level_progress.addr + level); }
  void set(const std::string& s) { guest_copy_in(code_, s.c_str(), s.size() + 1); }
  std::string get() { return guest_str(code_); }
  void clear_progress() {
    guest_fill(level_progress.addr, 0, kLevelCount);
    guest_fill(level_progress_values.addr, 0, kLevelCount);
  }
  // A code of three payload bytes with correct check letters.
  std::string spelled(u8 b0, u8 b1, u8 b2) {
    const u8 bits[kPasswordBitBytes] = {b0, b1, b2};
    password_spell(code_ + 2, bits, 24);
    password_check_letters(code_);
    return get();
  }
  std::unique_ptr<tov_test::game_image> img_;
  u32 code_ = 0;
};

TEST_F(Passwords, BitPackingAcrossByteBoundaries) {
  struct row {
    u32 value, position, width;
    std::vector<u8> bytes;
  };
  // A field that does not fit: its low bits in the bits left, its high bits from bit 7 on.
  const std::vector<row> rows = {
      {5, 0, 3, {0xA0, 0, 0}},
      {0x1F, 3, 5, {0x1F, 0, 0}},
      {0x3F, 6, 6, {0x03, 0xF0, 0}},
      {0xABC, 4, 12, {0x0C, 0xAB, 0}},
      {0x1FF, 0, 4, {0xF0, 0, 0}},
      {1, 15, 1, {0, 0x01, 0}},
      {0x2D, 5, 7, {0x05, 0x50, 0}},
      {0x12345, 4, 20, {0x05, 0x34, 0x12}},
      {0xFFFFFFFFu, 0, 32, {0xFF, 0xFF, 0xFF}},
  };
  for (const row& r : rows) {
    u8 buf[kPasswordBitBytes] = {};
    password_append_bits(buf, r.value, r.position, r.width);
    EXPECT_EQ(std::vector<u8>(buf, buf + 3), r.bytes) << r.value << " at " << r.position;
    const u32 kept = r.width < 32 ? r.value & ((1u << r.width) - 1) : r.value;
    EXPECT_EQ(password_read_bits(buf, r.position, r.width), kept);
  }
}

TEST_F(Passwords, EncodeDecodeRoundTripAtEveryHub) {
  struct state {
    u32 course, bonus, gates, extra, level8;
  };
  const std::vector<state> states = {
      {0, 0, 0, 0, 0}, {18, 8, 15, 31, 1}, {5, 3, 9, 17, 2}, {1, 7, 6, 1, 0}, {12, 0, 1, 0, 1}};
  for (u32 h = 0; h < kHubs.size(); ++h) {
    for (const state& s : states) {
      clear_progress();
      level_id = kHubs[h];
      if (s.course) wr8(level_progress.addr + kCourses[s.course], kLevelOpen);
      for (u32 i = 0; i < s.bonus; ++i) wr8(level_progress.addr + kBonus[i], kLevelCompleted);
      for (u32 i = 0; i < 4; ++i) {
        if (s.gates & (8u >> i)) wr8(level_progress.addr + kGates[i], kLevelCompleted);
      }
      progress_extra_count = s.extra;
      wr8(level_progress.addr + 8, s.level8 == 1 ? kLevelCompleted : s.level8 == 2 ? kLevelOpen : 0);
      password_encode(code_);
      const std::string code = get();
      ASSERT_EQ(code.size(), 8u);
      ASSERT_EQ(password_validate(code_), 1u) << code;
      ASSERT_EQ(tov_password_valid(reinterpret_cast<const u8*>(code.c_str())), 1) << code;
      password_respell(code_);
      ASSERT_EQ(get(), code);  // already the encoder's spelling

      clear_progress();
      level_id = 0;
      progress_extra_count = 0;
      ASSERT_EQ(password_decode(code_), 1u);
      EXPECT_EQ(level_id.get(), kHubs[h]) << code;
      for (u32 i = 0; i < s.course; ++i) EXPECT_EQ(flags(kCourses[i]), 3) << i;
      EXPECT_EQ(flags(kCourses[s.course]) & kLevelOpen, kLevelOpen);
      // Encoding the decoded state gives the same code back.
      for (u32 i = 0; i < s.bonus; ++i) EXPECT_EQ(flags(kBonus[i]), 3);
      EXPECT_EQ(progress_extra_count.get(), s.extra);
      EXPECT_EQ(flags(8), s.level8 == 1 ? 3 : s.level8 == 2 ? 1 : 0);
      EXPECT_EQ(g_level_came_from, kHubs[h] == 55 ? 54u : 55u);
      EXPECT_EQ(flags(49), kLevelOpen);
      password_encode(code_);
      EXPECT_EQ(get(), code);
    }
  }
}

TEST_F(Passwords, RefusedCodesChangeNothing) {
  level_id = 55;
  password_encode(code_);
  const std::string good = get();
  std::vector<std::string> bad;
  std::string off = good;
  off[0] = off[0] == 'B' ? 'C' : 'B';  // check letter off by one
  bad.push_back(off);
  off = good;
  off[1] = off[1] == 'Z' ? 'Y' : 'Z';
  bad.push_back(off);
  std::string lower = good;
  lower[4] = static_cast<char>(lower[4] + 32);
  bad.push_back(lower);
  bad.push_back("AAAAAAAA");
  bad.push_back(good.substr(0, 7));
  bad.push_back(spelled(19, 0, 0));      // course 19
  bad.push_back(spelled(0, 9 << 4, 0));  // bonus 9
  bad.push_back(spelled(7 << 5, 0, 0));  // hub 7
  for (const std::string& s : bad) {
    clear_progress();
    level_id = 3;
    set(s);
    EXPECT_EQ(password_validate(code_), 0u) << s;
    EXPECT_EQ(password_decode(code_), 0u) << s;
    EXPECT_EQ(level_id.get(), 3u);
    for (u32 l = 0; l < kLevelCount; ++l) ASSERT_EQ(flags(l), 0) << s;
  }
}

// The level-8 field's 3 closes level 8 as 0 does, and the unused last bit changes nothing.
TEST_F(Passwords, LevelEightFieldThreeAndTheLastBitAreApplied) {
  struct row {
    u8 byte2;
    u8 level8_flags;
  } rows[] = {{0, 0},          {3 << 1, 0},     {1 << 1, 3},    {2 << 1, 1},
              {3 << 1 | 1, 0}, {1 << 1 | 1, 3}, {9 << 3 | 1, 0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.byte2);
    clear_progress();
    wr8(level_progress.addr + 8, 3);
    wr8(level_progress.addr + 9, 3);
    set(spelled(4 << 5, 0, r.byte2));
    ASSERT_EQ(password_validate(code_), 1u);
    ASSERT_EQ(password_decode(code_), 1u);
    EXPECT_EQ(level_id.get(), 53u);
    EXPECT_EQ(flags(8), r.level8_flags);
    EXPECT_EQ(flags(9), r.level8_flags ? 3 : 1);  // a closed level 8 takes level 9's completion
    EXPECT_EQ(progress_extra_count.get(), static_cast<u32>(r.byte2 >> 3));
  }
}

// A typed code the decks refuse is rewritten into the encoder's spelling: the decks take it and
// it gives the same progress.
TEST_F(Passwords, RespellingKeepsTheProgressAndSuitsTheDecks) {
  struct row {
    u8 byte2, respelled;
  } rows[] = {{3 << 1, 0}, {1, 0}, {3 << 1 | 1, 0}, {2 << 1 | 1, 2 << 1}, {31 << 3 | 3 << 1 | 1, 31 << 3}};
  auto progress = [&] {
    std::vector<u8> p(2 * kLevelCount);
    guest_copy_out(p.data(), level_progress.addr, kLevelCount);
    guest_copy_out(p.data() + kLevelCount, level_progress_values.addr, kLevelCount);
    p.push_back(static_cast<u8>(level_id.get()));
    p.push_back(static_cast<u8>(progress_extra_count.get()));
    p.push_back(static_cast<u8>(g_level_came_from));
    return p;
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.byte2);
    const std::string typed = spelled(6 << 5 | 11, 5 << 4 | 10, r.byte2);
    ASSERT_EQ(tov_password_valid(reinterpret_cast<const u8*>(typed.c_str())), 0);
    clear_progress();
    wr8(level_progress.addr + 8, 3);
    ASSERT_EQ(password_decode(code_), 1u);
    const std::vector<u8> applied = progress();
    password_respell(code_);
    const std::string respelled = get();
    EXPECT_EQ(respelled, spelled(6 << 5 | 11, 5 << 4 | 10, r.respelled));
    EXPECT_EQ(tov_password_valid(reinterpret_cast<const u8*>(respelled.c_str())), 1);
    clear_progress();
    wr8(level_progress.addr + 8, 3);
    set(respelled);
    ASSERT_EQ(password_decode(code_), 1u);
    EXPECT_EQ(progress(), applied);
  }
  // A code the game refuses is left as it is.
  for (const std::string& refused : {std::string("AAAAAAAA"), spelled(19, 0, 3 << 1)}) {
    set(refused);
    password_respell(code_);
    EXPECT_EQ(get(), refused);
  }
}

TEST_F(Passwords, BonusCountEightOpensNoNinthEntry) {
  set(spelled(0, 8 << 4, 0));
  wr8(level_progress.addr + 68, 0);
  ASSERT_EQ(password_decode(code_), 1u);
  for (u8 b : kBonus) EXPECT_EQ(flags(b), 3);
  EXPECT_EQ(flags(68), 0);
}

TEST_F(Passwords, TitleBufferStartsANewGame) {
  guest_copy_in(password_buffer.addr, "AAAAAAAA", 9);
  wr8(level_progress.addr + 20, 3);
  level_progress_values.set(20, 1);
  progress_new_game();
  EXPECT_EQ(new_game_flag.get(), 1u);
  EXPECT_EQ(level_id.get(), 55u);
  EXPECT_EQ(g_level_came_from, 49u);
  EXPECT_EQ(play_substate.get(), static_cast<u32>(kSubstateIntro));
  for (u32 l = 0; l < kLevelCount; ++l) {
    const bool open = l == 3 || l == 49 || l == 55 || l == 62;
    EXPECT_EQ(flags(l), open ? 1 : 0) << l;
    EXPECT_EQ(level_progress_values.get(l), 0) << l;
  }
}

TEST_F(Passwords, ValidCodeInTheBufferIsApplied) {
  guest_copy_in(password_buffer.addr, spelled(2 << 5 | 4, 0, 0).c_str(), 9);
  progress_new_game();
  EXPECT_EQ(new_game_flag.get(), 0u);
  EXPECT_EQ(level_id.get(), 50u);
  EXPECT_EQ(flags(55), 1);
  EXPECT_EQ(flags(kCourses[3]), 3);
  EXPECT_EQ(flags(kCourses[4]), 1);
}

// Every payload the letters can spell with right check letters: the game accepts it unless a
// field would index past its level list (hub 7, course 19-31, bonus count 9-15); the decks
// refuse besides the level-8 field's 3 and the unused last bit, which the encoder never writes.
TEST_F(Passwords, ValidateAcceptsEveryPayloadInsideTheLists) {
  u8 p[kPasswordBytes] = {};
  const char* abc = "BCDFGHKLPRSTVXYZ";
  const u8 xor_table[3] = {0x5A, 0xC3, 0x96};
  u32 game_wrong = 0, decks_wrong = 0, valid = 0, deck_valid = 0;
  for (u32 n = 0; n < (1u << 24); ++n) {
    u32 sum = 0;
    for (u32 i = 0; i < 6; ++i) {
      p[2 + i] = static_cast<u8>(abc[(n >> (4 * i)) & 15]);
      sum += p[2 + i];
    }
    p[0] = static_cast<u8>(abc[sum % 16]);
    p[1] = static_cast<u8>(abc[(sum / 16) % 16]);
    // Letter pair j spells byte j of n, low letter first, before the XOR.
    const u32 b0 = (n & 0xFF) ^ xor_table[0], b1 = ((n >> 8) & 0xFF) ^ xor_table[1];
    const u32 b2 = ((n >> 16) & 0xFF) ^ xor_table[2];
    const u32 hub = b0 >> 5, course = b0 & 31, bonus = b1 >> 4, level8 = (b2 >> 1) & 3, last = b2 & 1;
    const u32 expected = hub <= 6 && course <= 18 && bonus <= 8 ? 1 : 0;
    const u32 deck_expected = expected && level8 <= 2 && last == 0 ? 1 : 0;
    guest_copy_in(code_, p, sizeof p);
    const u32 game = password_validate(code_);
    const u32 deck = static_cast<u32>(tov_password_valid(p));
    valid += game;
    deck_valid += deck;
    game_wrong += game != expected;
    decks_wrong += deck != deck_expected;
  }
  EXPECT_EQ(game_wrong, 0u);
  EXPECT_EQ(decks_wrong, 0u);
  EXPECT_EQ(valid, 7u * 19 * 9 * 16 * 256);
  EXPECT_EQ(deck_valid, 7u * 19 * 9 * 16 * 32 * 3);
}

}  // namespace
