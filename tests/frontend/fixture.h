// Front-end tests: a fake game image holding the words the front end touches (the game's
// key-binding records and the password table), the record that links them, and the registry.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>

#include "frontend/game_links.h"
#include "frontend/save_store.h"
#include "game/flow/flow.h"
#include "game/platform/settings.h"
#include "runtime/advapi32.h"
#include "support/game_kit.h"

namespace frontend_test {

// The fixture's password table: any three bytes serve; the check must follow them.
inline constexpr u8 kXorTable[4] = {0x5A, 0xC3, 0x96, 0x00};
// Registry value names of the game's key records 6, 5, 4 and 7.
inline const char* const kGameKeyNames[4] = {"Key Lash", "Key Whip", "Key Jump", "Key Run"};

// The front end's game words as start-up links them.
inline void link_game_words() {
  tov_game_links& g = g_game_links;
  g = {};
  g.option_switch[0] = option_effects.addr;
  g.option_switch[1] = option_voice.addr;
  g.option_switch[2] = option_music.addr;
  g.option_level[0] = effects_volume.addr;
  g.option_level[1] = voice_volume.addr;
  g.option_level[2] = music_volume.addr;
  const u32 records[4] = {6, 5, 4, 7};
  for (int i = 0; i < 4; ++i) g.key_word[i] = key_binding_at(records[i]) + offsetof(key_binding, code);
  g.password_xor_table = password_xor_table.addr;
  g.password_buffer = password_buffer.addr;
}

// Clicks on the deck menu's hit rectangles, at menu points, with the menu's result and the
// active deck after it (decks a and b written, the third empty).
struct deck_click {
  int x, y;
  int result, active;
};
inline constexpr deck_click kDeckClicks[] = {
    {190, 100, 1, 1},  // deck 2, use
    {180, 140, 1, 2},  // deck 3, use
    {250, 176, 0, 2},  // Cancel: the active deck stays
};

class FrontendTest : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    img_ = std::make_unique<tov_test::game_image>();
    img_->bytes(password_xor_table.addr, {kXorTable[0], kXorTable[1], kXorTable[2], kXorTable[3]});
    const u32 records[4] = {6, 5, 4, 7};
    for (int i = 0; i < 4; ++i)
      img_->str(key_binding_at(records[i]) + offsetof(key_binding, value_name), kGameKeyNames[i]);
    img_->install();
    link_game_words();
  }
  // Settings-file lines into the registry.
  void settings(const std::string& text) { ASSERT_EQ(hle_reg_parse("test", text.data(), text.size()), 0); }
  std::unique_ptr<tov_test::game_image> img_;
};

// A password the game's encoder spells from three bytes (before the XOR), with its check letters.
inline std::string spell_password(u8 b0, u8 b1, u8 b2) {
  const u8 bytes[3] = {b0, b1, b2};
  std::string p(8, '?');
  for (int j = 0; j < 3; ++j) {
    const u8 x = bytes[j] ^ kXorTable[j];
    p[2 + 2 * j] = kPasswordAlphabet[x & 15];
    p[3 + 2 * j] = kPasswordAlphabet[x >> 4];
  }
  u32 sum = 0;
  for (int i = 2; i < 8; ++i) sum += static_cast<u8>(p[i]);
  p[0] = kPasswordAlphabet[sum % 16];
  p[1] = kPasswordAlphabet[(sum / 16) % 16];
  return p;
}

// The encoder's bytes for its fields.
inline std::string encode_password(u32 hub, u32 course, u32 bonus, u32 gates, u32 extra, u32 level8) {
  return spell_password(static_cast<u8>(hub << 5 | course), static_cast<u8>(bonus << 4 | gates),
                        static_cast<u8>(extra << 3 | level8 << 1));
}

}  // namespace frontend_test
