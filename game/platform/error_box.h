// The game's one routine for telling the user about a problem: a formatted text in a message
// box of three kinds; the serious kinds end the program.
#pragma once

#include <initializer_list>

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<u32> error_box_kind{0x487F74};  // not 0 while a box is up
inline constexpr u32 error_box_text = 0x487770;
inline constexpr u32 kErrorBoxTextBytes = 512;
// The caption of the error and confirmation boxes, a text of the game data.
inline constexpr u32 message_box_caption = 0x45152C;

enum : u32 { kErrorBoxWarning = 0, kErrorBoxRetry = 1, kErrorBoxFatal = 2 };

// kind, a guest format text and its 32-bit arguments (texts as guest addresses). A retry box
// returns when the user chose Retry, so the caller repeats its operation.
void app_error_box(u32 kind, u32 format, std::initializer_list<u32> args = {});

// A caller's operation that keeps failing is retried this many times after its retry box,
// then the program ends with status 1 and one line saying what failed.
inline constexpr u32 kErrorBoxRetries = 3;
// The retry box for the `attempt`-th failure (0 first) of an operation: shows the box, and
// past kErrorBoxRetries ends the program with a line naming `what` failed.
void app_error_box_retry(u32 attempt, const char* what, u32 format, std::initializer_list<u32> args = {});
