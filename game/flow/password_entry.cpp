// Password entry: the title's Options item becomes the editor of password_buffer, its help item
// the key legend. Letters are edited in place; a code is only taken when it validates.
#include <cctype>

#include "frontend/save_menu.h"
#include "game/actors/actor.h"
#include "game/actors/sfx.h"
#include "game/flow/cycle.h"
#include "game/flow/flow.h"
#include "game/flow/menu_text.h"
#include "game/flow/progress.h"
#include "game/flow/title.h"
#include "game/platform/input.h"
#include "game/platform/pad.h"
#include "game/platform/ui_strings.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

// Index of the letter being edited, 0 to 7. Neither a refused code nor leaving the editor sets it
// back.
u32 g_password_cursor = 0;
// Input is taken only while frame_counter is greater than this. A refusal at frame 100 stores 130,
// so buttons and keys work again from frame 131.
i32 g_password_input_frame = 0;
// Non-zero while the refusal text stands in for the letters. take_input clears it on entry, so the
// message goes by itself once the wait is over, without a press.
u32 g_password_error_shown = 0;
u32 g_password_screen_active = 0;

namespace {

void password_entry_reset() {
  g_password_cursor = 0;
  g_password_input_frame = 0;
  g_password_error_shown = 0;
  g_password_screen_active = 0;
}
TOV_ON_RESET(password_entry_reset);

constexpr i32 kPixel = 0x10000;
constexpr u32 kLetters = 8;
constexpr u32 kEffectRefused = 0x76, kEffectOpen = 0x44, kEffectMove = 0x45, kEffectLevel = 0xFF;
constexpr i32 kRefusalFrames = 30;
constexpr u32 kRefusalText = 26;
constexpr i32 kLettersX = 40, kLettersY = 80, kLetterStep = 18;
// Buttons of the identity map and the keys of menu_key.
constexpr u32 kButtonLeft = 0, kButtonRight = 1, kButtonUp = 2, kButtonDown = 3, kButtonConfirm = 5,
              kButtonBack = 6;
constexpr u8 kKeyBackspace = 8, kKeyEnter = 13, kKeyEscape = 27, kKeyLeft = 0x25, kKeyUp = 0x26,
             kKeyRight = 0x27, kKeyDown = 0x28;

bool pressed(u32 button) { return rd8(button_bytes + kButtonPressed + button) != 0; }

void effect(u32 e) { sfx_play(e, kEffectLevel); }

// A `draw` of 0 keeps the item's present handler and changes only the hidden bit; the other flag
// bits survive either way. An item that has no actor is skipped.
void set_item(u32 id, u32 draw, bool hidden) {
  const u32 a = actor_find(kTextActorType, id);
  if (a == 0) return;
  actor* r = actor_at(a);
  if (draw != 0) r->draw = draw;
  r->path_flags = hidden ? r->path_flags | kTextHidden : r->path_flags & ~kTextHidden;
}

// Validation comes first because progress_new_game does not report a bad code: it would start a
// fresh game instead.
void take_code() {
  if (password_validate(password_buffer.addr) == 0) {
    effect(kEffectRefused);
    g_password_error_shown = 1;
    g_password_input_frame = frame_counter + kRefusalFrames;
    return;
  }
  progress_new_game();
  // A typed code may hold what the encoder never writes (the level-8 field's 3, the unused last
  // bit), which the decks refuse: they get the encoder's spelling of the same progress.
  const u32 mark = hle_scratch_mark();
  // The respelling works on a scratch copy, so password_buffer keeps the letters as typed. The
  // copy has to last until the checkpoint is saved, hence the release after it.
  u8 typed[password_buffer.size()];
  guest_copy_out(typed, password_buffer.addr, sizeof typed);
  const u32 code = hle_scratch_copy(typed, sizeof typed);
  password_respell(code);
  tov_save_checkpoint(code);
  hle_scratch_release(mark);
  level_update_music(1);
  front_menu_active = 1;
  menu_buttons_restore();
  bindings_suspended = 0;
}

// The help item is hidden again, while start and quit are shown with whatever handler they have.
// The letters and the cursor stay as they are.
void leave(u32 a) {
  actor_at(a)->draw = menu_text_actor_address;
  set_item(kItemHelp, menu_text_actor_address, true);
  set_item(kItemStart, 0, false);
  set_item(kItemQuit, 0, false);
  g_password_screen_active = 0;
  g_title_password_mode = 0;
  effect(kEffectOpen);
  bindings_suspended = 0;
}

// Letters step through the whole alphabet, so codes with letters outside the code's own
// sixteen can be entered (and are refused).
char next_letter(char c) { return c < 'A' || c >= 'Z' ? 'A' : static_cast<char>(c + 1); }
// A character outside A to Z steps to Z here and to A in next_letter, so one press brings any slot
// into the alphabet.
char previous_letter(char c) { return c <= 'A' || c > 'Z' ? 'Z' : static_cast<char>(c - 1); }

// Performs one action per call, the first match in this order, so confirm wins over a move or a
// letter that arrives in the same frame.
void take_input(u32 a) {
  g_password_error_shown = 0;
  const u8 key = menu_key;
  const u32 at = g_password_cursor;
  const char letter = password_buffer.get(at);
  if (pressed(kButtonConfirm) || key == kKeyEnter) {
    take_code();
  } else if (pressed(kButtonBack) || key == kKeyEscape) {
    leave(a);
  } else if (pressed(kButtonUp) || key == kKeyUp) {
    password_buffer.set(at, next_letter(letter));
    effect(kEffectMove);
  } else if (pressed(kButtonDown) || key == kKeyDown) {
    password_buffer.set(at, previous_letter(letter));
    effect(kEffectMove);
  } else if (pressed(kButtonLeft) || key == kKeyLeft || key == kKeyBackspace) {
    // Backspace shares this branch: it moves left and erases nothing. At letter 0 there is no move
    // and no sound.
    if (at > 0) {
      g_password_cursor = at - 1;
      effect(kEffectMove);
    }
  } else if (pressed(kButtonRight) || key == kKeyRight) {
    if (at < kLetters - 1) {
      g_password_cursor = at + 1;
      effect(kEffectMove);
    }
  } else if (std::isalpha(key)) {
    const char typed = static_cast<char>(std::toupper(key));
    password_buffer.set(at, typed);
    // On the last letter the cursor stays put, so the sound plays there only if the letter
    // changed.
    if (at < kLetters - 1 || typed != letter) effect(kEffectMove);
    if (at < kLetters - 1) g_password_cursor = at + 1;
  }
}

// Draws `text` with the actor's own text routine at a screen point, then puts the actor back.
void draw_text_at(u32 a, u32 text, i32 x, i32 y, i32 frame) {
  actor* r = actor_at(a);
  const i32 at_x = r->x, at_y = r->y, own_text = r->local1, own_frame = r->frame;
  r->x = x * kPixel;
  r->y = y * kPixel;
  r->local1 = static_cast<i32>(text);
  r->frame = frame;
  menu_text_actor(a);
  r = actor_at(a);
  r->x = at_x;
  r->y = at_y;
  r->local1 = own_text;
  r->frame = own_frame;
}

}  // namespace

void menu_password_screen(u32 a) {
  // Even when take_input leaves the editor or starts the game, the letters are drawn once more in
  // this call.
  if (frame_counter > g_password_input_frame) take_input(a);
  menu_password_letters(a);
}
RECOMP_CDECL(routine_address::menu_password_screen, menu_password_screen);

void menu_password_letters(u32 a) {
  if (g_password_error_shown != 0) {
    draw_text_at(a, rd32(ui_string_word(kRefusalText)), kLettersX, kLettersY, actor_at(a)->frame);
    return;
  }
  const u32 mark = hle_scratch_mark();
  // One two-byte string serves all eight letters, since each is drawn before the next overwrites
  // it.
  const u32 one = hle_scratch(2);
  wr8(one + 1, 0);
  for (u32 i = 0; i < kLetters; ++i) {
    wr8(one, static_cast<u8>(password_buffer.get(i)));
    // Letter 0 stands at x 40 and letter 7 at 40 + 18 * 7 = 166. Frame 0 sets the cursor's letter
    // apart from the others, which get -1.
    draw_text_at(a, one, kLettersX + kLetterStep * static_cast<i32>(i), kLettersY,
                 i == g_password_cursor ? 0 : -1);
  }
  hle_scratch_release(mark);
}
RECOMP_CDECL(routine_address::menu_password_letters, menu_password_letters);

void menu_password_help(u32 a) {
  struct line {
    u32 text;
    i32 x, y;
  };
  constexpr line kLines[] = {{20, 30, 120},  {21, 130, 120}, {22, 30, 145},
                             {23, 130, 145}, {24, 30, 170},  {25, 130, 170}};
  for (const line& l : kLines) draw_text_at(a, rd32(ui_string_word(l.text)), l.x, l.y, actor_at(a)->frame);
}
RECOMP_CDECL(routine_address::menu_password_help, menu_password_help);
