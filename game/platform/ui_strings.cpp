/*
 * Fills one guest memory pool with string-table texts, packed one behind the other, and stores
 * each text's address in its pointer word. The cursor and the remaining room live in guest words
 * that every load advances, so app_load_ui_strings must set them before the first load. The debug
 * print lays its arguments and its text out in scratch memory and goes through the bounded
 * formatter, which cuts overlong output.
 */
#include "game/platform/ui_strings.h"

#include <cstring>

#include "game/platform/app_words.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"

namespace {

// The pool's texts in load order with the pointer word each one's address goes to.
struct pool_text {
  u32 id;
  u32 pointer_word;
};
constexpr pool_text kPoolTexts[] = {
    {20, 0x487FF0}, {21, 0x488000},          {22, 0x48A010},
    {23, 0x48A018}, {24, 0x48A01C},          {25, 0x487FFC},
    {26, 0x487FE4}, {27, 0x487FE0},          {28, 0x487FD0},
    {29, 0x487FEC}, {30, 0x488008},          {31, 0x48A02C},
    {32, 0x487FF4}, {33, 0x48A020},          {34, 0x48A028},
    {35, 0x48A024}, {41, ui_text_quit.addr}, {42, ui_text_restart.addr},
};

// What the formatter can write at most (its own bound) plus the terminator.
constexpr u32 kFormatterBytes = 1025;
constexpr u32 kDebugTextBytes = 260;

}  // namespace

// Returns 0 for an id outside the table; id 36, for example, falls in the gap between 35 and 41.
u32 ui_string_word(u32 id) {
  for (const pool_text& t : kPoolTexts) {
    if (t.id == id) return t.pointer_word;
  }
  return 0;
}

// Loads at the cursor and moves it past the terminator. With 8192 bytes of room, a four-character
// text takes 5 and leaves 8187. The measured length never exceeds the room, so the subtraction
// cannot wrap; once the room is 0, the unchanged cursor is returned and nothing is loaded.
u32 app_load_pool_string(u32 id) {
  const u32 at = ui_pool_cursor;
  const u32 room = ui_pool_room;
  if (room == 0) return at;
  win32_call<"LoadStringA">(app_instance.get(), id, at, room);
  // Measured in the pool, not taken from LoadStringA's answer.
  const u32 length = static_cast<u32>(strnlen(guest_str(at), room - 1)) + 1;
  ui_pool_cursor = at + length;
  ui_pool_room = room - length;
  return at;
}

void app_load_ui_strings() {
  ui_pool_cursor = ui_string_pool;
  ui_pool_room = kUiStringPoolBytes;
  for (const pool_text& t : kPoolTexts) wr32(t.pointer_word, app_load_pool_string(t.id));
}

// Formats into a scratch buffer of the formatter's full size first, then copies what fits. With a
// capacity of 260, a 300-character result keeps 259 and the terminator goes to out + 259. A
// capacity of 0 writes nothing, not even a terminator.
u32 app_format_bounded(u32 out, u32 capacity, u32 format, u32 args) {
  if (capacity == 0) return 0;
  const u32 mark = hle_scratch_mark();
  const u32 wide = hle_scratch(kFormatterBytes);
  win32_call<"wvsprintfA">(wide, format, args);
  const u32 kept = static_cast<u32>(strnlen(guest_str(wide), capacity - 1));
  guest_copy_in(out, guest_str(wide), kept);
  wr8(out + kept, 0);
  hle_scratch_release(mark);
  return kept;
}

u32 app_scratch_words(std::initializer_list<u32> args) {
  const u32 words = hle_scratch(static_cast<u32>(4 * args.size() + 4));
  u32 at = words;
  for (const u32 a : args) wr32(at, a), at += 4;
  return words;
}

void app_debug_printf(u32 format, std::initializer_list<u32> args) {
  if (debug_print_enabled == 0) return;
  // The mark is taken before the argument words and the text buffer, so the single release at the
  // end gives both back.
  const u32 mark = hle_scratch_mark();
  const u32 words = app_scratch_words(args);
  const u32 text = hle_scratch(kDebugTextBytes);
  app_format_bounded(text, kDebugTextBytes, format, words);
  win32_call<"OutputDebugStringA">(text);
  hle_scratch_release(mark);
}
