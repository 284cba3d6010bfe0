/*
 * Packs the level flags, the hub position and a counter into a short letter code, and rebuilds
 * them from one. Encoding collects the fields, packs them as bits, spells the bytes as letters and
 * adds the check letters last, because those are summed over the spelled text. Decoding validates
 * first, then runs the same steps backwards and writes the level tables in guest memory. It merges
 * most flags into what is there, so progress_new_game clears the tables before it decodes.
 */
#include "game/flow/progress.h"

#include <cstring>
#include <initializer_list>

#include "frontend/save_store.h"
#include "game/flow/flow.h"
#include "game/objects/objects.h"
#include "game/platform/pad.h"
#include "game/platform/voice.h"
#include "graphics/game_words.h"
#include "runtime/reset.h"

u32 g_level_came_from = 0;

namespace {

constexpr u32 kHubLevel = 55, kFirstLevel = 49, kLevel8 = 8, kLevel9 = 9, kNoValueGateLevel = 52;
constexpr u32 kButtonRight = 1;

void progress_reset() { g_level_came_from = 0; }
TOV_ON_RESET(progress_reset);

u32 flags_at(u32 level) { return level_progress.addr + level; }
u8 flags(u32 level) { return rd8(flags_at(level)); }
void set_flags(u32 level, u8 bits) { wr8(flags_at(level), static_cast<u8>(flags(level) | bits)); }
void clear_flags(u32 level, u8 bits) { wr8(flags_at(level), static_cast<u8>(flags(level) & ~bits)); }

// Gives -1 for a character outside the alphabet. password_unspell does not test for that, so its
// callers here run password_validate first.
int letter_index(char c) {
  for (u32 i = 0; i < password_alphabet.size(); ++i) {
    if (password_alphabet.get(i) == c) return static_cast<int>(i);
  }
  return -1;
}

// hub indexes hub_level_list, course is the furthest entry reached in its list, and bonus counts
// completed entries from the start of its list. level8 is 0 closed, 1 completed, 2 open only.
struct fields {
  u32 hub, course, bonus, gates[4], extra, level8;
};

// Positions and widths must match write_fields. No field crosses a byte in this layout: hub 2 and
// course 5 share byte 0 as 0x45.
fields read_fields(const u8* bits) {
  fields f{};
  f.hub = password_read_bits(bits, 0, 3);
  f.course = password_read_bits(bits, 3, 5);
  f.bonus = password_read_bits(bits, 8, 4);
  for (u32 i = 0; i < 4; ++i) f.gates[i] = password_read_bits(bits, 12 + i, 1);
  f.extra = password_read_bits(bits, 16, 5);
  f.level8 = password_read_bits(bits, 21, 2);
  return f;
}

// The code's letters for the fields; bit 23 stays clear.
void write_fields(u32 code, const fields& f) {
  u8 bits[kPasswordBitBytes] = {};
  password_append_bits(bits, f.hub, 0, 3);
  password_append_bits(bits, f.course, 3, 5);
  password_append_bits(bits, f.bonus, 8, 4);
  for (u32 i = 0; i < 4; ++i) password_append_bits(bits, f.gates[i], 12 + i, 1);
  password_append_bits(bits, f.extra, 16, 5);
  password_append_bits(bits, f.level8, 21, 2);
  // 23 bits round up to three bytes, so six letters go to code + 2 and the terminator to code + 8.
  // The check letters need that terminator to know where to stop.
  password_spell(code + 2, bits, kPasswordBits);
  password_check_letters(code);
}

}  // namespace

// Bits are only ORed in, so the target must be zero beforehand. For value 22 (10110) at position
// 6, width 5, the low bits 10 end byte 0 and the high bits 101 start byte 1 as 0xA0.
void password_append_bits(u8* buffer, u32 value, u32 position, u32 width) {
  // The test avoids a shift by 32, which is undefined for a 32-bit value.
  if (width < 32) value &= (1u << width) - 1;
  // A field fills its byte from the running position down; one that does not fit puts its low
  // bits in the bits left there and goes on with its high bits from bit 7 of the next byte.
  while (width > 0) {
    const u32 left = 8 - position % 8;
    u8& byte = buffer[position / 8];
    if (width <= left) {
      byte = static_cast<u8>(byte | value << (left - width));
      return;
    }
    byte = static_cast<u8>(byte | (value & ((1u << left) - 1)));
    value >>= left;
    position += left;
    width -= left;
  }
}

// Mirrors password_append_bits, low part first: in its example byte 0 yields 2, byte 1 yields 5
// shifted up by two, together 22.
u32 password_read_bits(const u8* buffer, u32 position, u32 width) {
  u32 value = 0, shift = 0;
  while (width > 0) {
    const u32 left = 8 - position % 8;
    const u32 byte = buffer[position / 8];
    if (width <= left) return value | ((byte >> (left - width)) & ((1u << width) - 1)) << shift;
    value |= (byte & ((1u << left) - 1)) << shift;
    shift += left;
    position += left;
    width -= left;
  }
  return value;
}

// The letter of the low four bits comes first. `letters` needs room for two letters per byte and
// the terminator; a bit count of zero or less writes just the terminator.
void password_spell(u32 letters, const u8* buffer, i32 bits) {
  const i32 bytes = bits > 0 ? (bits + 7) / 8 : 0;
  for (i32 j = 0; j < bytes; ++j) {
    const u8 b = static_cast<u8>(buffer[j] ^ password_xor_table.get(static_cast<u32>(j) % 4));
    wr8(letters + 2 * j, static_cast<u8>(password_alphabet.get(b & 15)));
    wr8(letters + 2 * j + 1, static_cast<u8>(password_alphabet.get(b >> 4)));
  }
  wr8(letters + 2 * bytes, 0);
}

// Stops at a terminator in either half of a pair, so an odd last letter is dropped. The result
// counts whole bytes: a 23-bit code gives 24. The buffer needs one byte per pair.
u32 password_unspell(u8* buffer, u32 letters) {
  u32 j = 0;
  while (rd8(letters + 2 * j) != 0 && rd8(letters + 2 * j + 1) != 0) {
    const int lo = letter_index(static_cast<char>(rd8(letters + 2 * j)));
    const int hi = letter_index(static_cast<char>(rd8(letters + 2 * j + 1)));
    buffer[j] = static_cast<u8>((lo + 16 * hi) ^ password_xor_table.get(j % 4));
    ++j;
  }
  return 8 * j;
}

// Sums the character codes after the two check slots. A sum of 423 gives alphabet entries 423 % 16
// = 7 and 26 % 16 = 10.
void password_check_letters(u32 code) {
  u32 sum = 0;
  for (u32 a = code + 2; rd8(a) != 0; ++a) sum += rd8(a);
  wr8(code, static_cast<u8>(password_alphabet.get(sum % 16)));
  wr8(code + 1, static_cast<u8>(password_alphabet.get((sum / 16) % 16)));
}

// Letters, check letters, and fields that keep the decoder inside its level lists: wider than
// the decks' rule, which takes only what the encoder writes.
u32 password_validate(u32 code) {
  u8 bytes[kPasswordBytes];
  guest_copy_out(bytes, code, sizeof bytes);
  return tov_password_decodable(bytes) ? 1 : 0;
}

void password_encode(u32 code) {
  fields f{};
  // A level outside the list writes hub 0: the layout stays the one the decoder reads.
  for (u32 i = 0; i < hub_level_list.size(); ++i) {
    if (hub_level_list.get(i) == level_id) {
      f.hub = i;
      break;
    }
  }
  // The last reached entry wins and gaps before it are not recorded: with entries 0, 1 and 4 open,
  // course is 4, and decoding marks 0 to 3 completed and 4 open.
  for (u32 i = 0; i < course_level_list.size(); ++i) {
    const u32 l = course_level_list.get(i);
    if ((flags(l) & kLevelOpen) || level_progress_values.get(l)) f.course = i;
  }
  // Stops at the first bonus level not completed; a full list gives 8, which still fits the four
  // bits.
  while (f.bonus < bonus_level_list.size() && (flags(bonus_level_list.get(f.bonus)) & kLevelCompleted))
    ++f.bonus;
  // Gate i belongs to hub entry i + 1, as the first hub has no gate bit. A visited hub counts as a
  // passed gate.
  for (u32 i = 0; i < 4; ++i) {
    const bool gate = (flags(world_gate_list.get(i)) & kLevelCompleted) ||
                      level_progress_values.get(hub_level_list.get(i + 1));
    f.gates[i] = gate ? 1 : 0;
  }
  f.extra = progress_extra_count;
  if (flags(kLevel8) & kLevelCompleted) {
    f.level8 = 1;
  } else if (level_progress_values.get(kLevel8) || (flags(kLevel8) & kLevelOpen)) {
    f.level8 = 2;
  }
  write_fields(code, f);
}

void password_respell(u32 code) {
  if (!password_validate(code)) return;
  u8 bits[kPasswordBitBytes] = {};
  password_unspell(bits, code + 2);
  fields f = read_fields(bits);
  if (f.level8 == 3) f.level8 = 0;  // both leave level 8 closed
  write_fields(code, f);
}

u32 password_decode(u32 code) {
  if (!password_validate(code)) return 0;
  u8 bits[kPasswordBitBytes] = {};
  password_unspell(bits, code + 2);
  const fields f = read_fields(bits);
  level_id = hub_level_list.get(f.hub);
  for (u32 i = 0; i < f.course; ++i) set_flags(course_level_list.get(i), kLevelOpen | kLevelCompleted);
  // When the count equals the list size, every entry is already completed and there is no next one
  // to open.
  if (f.course < course_level_list.size()) set_flags(course_level_list.get(f.course), kLevelOpen);
  for (u32 i = 0; i < f.bonus; ++i) set_flags(bonus_level_list.get(i), kLevelOpen | kLevelCompleted);
  if (f.bonus < bonus_level_list.size()) set_flags(bonus_level_list.get(f.bonus), kLevelOpen);
  // Runs after the course and bonus loops, so a clear gate bit overrides a completed mark they may
  // have set.
  for (u32 i = 0; i < 4; ++i) {
    const u32 hub = hub_level_list.get(i + 1);
    if (f.gates[i]) {
      set_flags(hub, kLevelOpen);
      if (hub != kNoValueGateLevel) level_progress_values.set(hub, 2);
    } else {
      clear_flags(world_gate_list.get(i), kLevelCompleted);
    }
  }
  progress_extra_count = f.extra;
  // Written whole rather than merged, so the field alone decides level 8. With it closed, level 9
  // also loses its completed mark.
  wr8(flags_at(kLevel8), f.level8 == 1 ? kLevelOpen | kLevelCompleted : f.level8 == 2 ? kLevelOpen : 0);
  if ((flags(kLevel8) & (kLevelOpen | kLevelCompleted)) == 0) clear_flags(kLevel9, kLevelCompleted);
  wr8(flags_at(kFirstLevel), kLevelOpen);
  g_level_came_from = level_id == kHubLevel ? 54 : kHubLevel;
  return 1;
}

void progress_new_game() {
  voice_play(1);
  front_menu_active = 1;
  menu_buttons_restore();
  play_substate = kSubstateIntro;
  // These three tables must be empty before password_decode, which would otherwise add the code's
  // flags to those of the previous game.
  guest_fill(level_collectible_bits.addr, 0, kLevelCount);
  guest_fill(level_progress_values.addr, 0, kLevelCount);
  guest_fill(level_progress.addr, 0, kLevelCount);
  pending_collectible_clear();
  if (password_decode(password_buffer.addr)) {
    new_game_flag = 0;
    wr8(flags_at(kHubLevel), kLevelOpen);
    // Drops the pending press of this button, so code that reads the byte next does not act on it.
    wr8(button_bytes + kButtonPressed + kButtonRight, 0);
    return;
  }
  // Without a valid code the game starts in the hub with these levels and the hub itself open.
  for (u32 l : {kFirstLevel, 3u, 62u}) wr8(flags_at(l), kLevelOpen);
  new_game_flag = 1;
  level_id = kHubLevel;
  g_level_came_from = kFirstLevel;
  progress_extra_count = 0;
  wr8(flags_at(kHubLevel), kLevelOpen);
}
