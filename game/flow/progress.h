// Level progress and the eight-letter password code that carries it: two check letters, then
// three scrambled bytes spelled two letters each.
#pragma once

#include "game/flow/level_start.h"  // kLevelCount
#include "game/objects/progress.h"  // level_progress, level_progress_values, level_collectible_bits
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// level_progress (game/flow/flow.h) holds the flag bytes; these bits are the ones a code uses.
inline constexpr u8 kLevelOpen = 1, kLevelCompleted = 2;
// One value byte per level id; non-zero: the level was visited (the hub lists it).
// The level whose entrance the hub puts the player at.
extern u32 g_level_came_from;

inline constexpr guest_word<u32> new_game_flag{0x4A0210};  // 1: started without a code
inline constexpr guest_word<u32> progress_extra_count{0x458C8C};
// Lists of level ids of the game data, and the code's letters.
inline constexpr guest_array<u8, 7> hub_level_list{0x45ABAC};
inline constexpr guest_array<u8, 19> course_level_list{0x45ABB8};
inline constexpr guest_array<u8, 4> world_gate_list{0x45ABCC};
inline constexpr guest_array<u8, 8> bonus_level_list{0x45ABD0};
inline constexpr guest_array<char, 16> password_alphabet{0x45ABD8};

inline constexpr u32 kPasswordBitBytes = 10;
inline constexpr u32 kPasswordBits = 23;

// Bits are numbered from bit 7 of byte 0 downward; the buffer is zero where a field goes.
void password_append_bits(u8* buffer, u32 value, u32 position, u32 width);
u32 password_read_bits(const u8* buffer, u32 position, u32 width);
// Letters out of the bytes covering `bits` bits (and a terminator); the bit count back.
void password_spell(u32 letters, const u8* buffer, i32 bits);
u32 password_unspell(u8* buffer, u32 letters);
void password_check_letters(u32 code);
// 1 when the nine bytes at `code` are a code the decoder can apply.
u32 password_validate(u32 code);
void password_encode(u32 code);
// Rewrites a valid code in place as the encoder spells the progress it gives: the level-8
// field's 3 becomes 0 and the unused last bit is cleared, the rest stays. An invalid code is
// left as it is.
void password_respell(u32 code);
// 1 when the code was applied to the progress, 0 when it was refused (nothing changed).
u32 password_decode(u32 code);
// Starts a game from password_buffer, or a new one when it holds no valid code.
void progress_new_game();
