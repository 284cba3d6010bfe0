// The title menu: the controller's phases (wait, logo, logo and picture), the ring of three
// text actors, the typed words, the idle demo and the host's start and Options menus.
#include "game/flow/title.h"

#include "frontend/options_menu.h"
#include "frontend/save_menu.h"
#include "game/actors/actor.h"
#include "game/actors/random.h"
#include "game/actors/sfx.h"
#include "game/flow/cycle.h"
#include "game/flow/flow.h"
#include "game/flow/hub.h"  // hub_no_password
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/flow/menu_text.h"
#include "game/flow/progress.h"
#include "game/platform/app_words.h"
#include "game/platform/input.h"
#include "game/platform/pad.h"
#include "game/platform/sound.h"
#include "game/platform/ui_strings.h"
#include "game/platform/voice.h"
#include "game/player/player.h"
#include "game/render/sprites.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

u32 g_title_idle_frames = 0;
// Latch set when the logo lands, so that the items are shown and the start item selected once, not
// on every later frame.
u8 g_title_items_shown = 0;
// While non-zero, menu_title_step returns at once and the password screen's draw handlers take
// over.
u8 g_title_password_mode = 0;
i32 g_title_glint_timer = 0;
u32 g_title_code_flag = 0;

namespace {

// Puts the title's words back to their starting values on a runtime reset. g_title_code_flag is
// cleared here but not in menu_title_init, so it outlives a return to the title.
void title_reset() {
  g_title_idle_frames = 0;
  g_title_items_shown = g_title_password_mode = 0;
  g_title_glint_timer = 0;
  g_title_code_flag = 0;
}
TOV_ON_RESET(title_reset);

// One pixel in 16.16 fixed point.
constexpr i32 kPixel = 0x10000;
constexpr u32 kEffectOpen = 68, kEffectMove = 69, kEffectLevel = 255;
// Buttons of the identity map.
constexpr u32 kButtonUp = 2, kButtonDown = 3, kButtonConfirm = 5, kButtonBack = 6, kButtonEndGame = 7;
constexpr u32 kKeyEnter = 13;
constexpr i32 kLogoX = 125, kLogoRest = 85, kLogoRise = 8;
constexpr i32 kLogoFrame = 4, kPictureFrame = 3, kGlintFrame = 6;
constexpr u32 kPhaseWait = 0, kPhaseLogo = 1, kPhasePicture = 2;
constexpr u32 kLogoDelay = 15, kPictureDelay = 45;
constexpr i32 kGlintStart = 10 * kPixel, kGlintShown = 2 * kPixel, kGlintStep = kPixel / 2;

// Apply flags.
enum : u32 { kShow = 1, kWave = 2, kStill = 4, kPhaseRestart = 8, kAbove = 0x10, kBelow = 0x20 };

// The controller's fields.
struct title_fields {
  static i32& logo_y(actor* c) { return c->local1; }
  static i32& picture_y(actor* c) { return c->local2; }
  static i32& picture_x(actor* c) { return c->local4; }
  // Distance the picture still has to travel, in 16.16; 0 once it is in place.
  static i32& slide(actor* c) { return c->vy; }
  // Id of the selected item. It stays 0 until the logo lands, and with 0 neither a move nor a
  // confirm does anything.
  static i32& current(actor* c) { return c->local6; }
  static i32& start_frame(actor* c) { return c->local7; }
};
using F = title_fields;

bool pressed(u32 button) { return rd8(button_bytes + kButtonPressed + button) != 0; }

// A frame of the controller at a screen point; the controller is left as it was.
void draw_at(u32 c, i32 frame, i32 x, i32 y) {
  actor* r = actor_at(c);
  // The draw takes its frame and position from the actor itself, so these fields are lent to it
  // and put back afterwards, including the drawn position.
  const i32 at_x = r->x, at_y = r->y, own = r->frame, drawn_x = r->drawn_x, drawn_y = r->drawn_y;
  r->frame = frame;
  r->x = x;
  r->y = y;
  sprite_draw_actor_simple(c);
  r = actor_at(c);
  r->x = at_x;
  r->y = at_y;
  r->frame = own;
  r->drawn_x = drawn_x;
  r->drawn_y = drawn_y;
}

void set_hidden(u32 id, bool hidden) {
  const u32 a = actor_find(kTextActorType, id);
  if (a == 0) return;
  actor* r = actor_at(a);
  r->path_flags = hidden ? r->path_flags | kTextHidden : r->path_flags & ~kTextHidden;
}

void set_draw(u32 id, u32 handler) {
  if (const u32 a = actor_find(kTextActorType, id)) actor_at(a)->draw = handler;
}

void draw_logo(u32 c) {
  actor* r = actor_at(c);
  draw_at(c, kLogoFrame, kLogoX * kPixel, F::logo_y(r));
  r = actor_at(c);
  // Starting from 300, the logo passes 92 and stops at 84, the first step not above 85, after 27
  // draws.
  if (F::logo_y(r) > kLogoRest * kPixel) F::logo_y(r) -= kLogoRise * kPixel;
  if (F::logo_y(r) <= kLogoRest * kPixel && g_title_items_shown == 0) {
    g_title_items_shown = 1;
    menu_item_apply(kItemStart, kShow | kWave | kPhaseRestart);
    menu_item_apply(kItemQuit, kShow | kStill);
    menu_item_apply(kItemOptions, kShow | kStill);
    F::current(actor_at(c)) = kItemStart;
  }
}

void draw_picture(u32 c) {
  actor* r = actor_at(c);
  draw_at(c, kPictureFrame, F::picture_x(r) + F::slide(r), F::picture_y(r));
  r = actor_at(c);
  if (F::slide(r) > 0) {
    // The slide eases out: 201 pixels, then 50.25, then about 12.6. Integer division brings it to
    // exactly 0, and until then the glint timer does not run.
    F::slide(r) /= 4;
    return;
  }
  // From 10.0 in steps of 0.5, the timer takes 16 frames to reach 2.0, where the glint appears. It
  // then runs down to 0 and stays there, so the glint remains.
  if (g_title_glint_timer > 0)
    g_title_glint_timer = g_title_glint_timer > kGlintStep ? g_title_glint_timer - kGlintStep : 0;
  if (g_title_glint_timer <= kGlintShown)
    draw_at(c, kGlintFrame, F::picture_x(r) - 12 * kPixel, F::picture_y(r) - 148 * kPixel);
}

void start_demo() {
  // The index moves on before it is used and wraps after the last level: 0, 1, 2, then 0 again.
  demo_index = demo_index + 1;
  if (demo_index > kDemoLevels - 1) demo_index = 0;
  // Confirm and back trade places in the button map for the demo.
  wr8(button_map + kButtonConfirm, kButtonBack);
  wr8(button_map + kButtonBack, kButtonConfirm);
  level_id = rd32(demo_level_table + 4 * demo_index);
  g_demo_requested = 1;
  demo_mode = 1;  // a death in the demo costs no life
  front_menu_active = 1;
  // Waits until the player set is ready. If flow_wait answers false, the start is abandoned before
  // the run flags are restored.
  while (level_poll_player_set() == 0) {
    if (!flow_wait()) return;
  }
  // The title forced the effects, voice and music switches on; the demo plays with the
  // player's own, and without music when that is off.
  level_start_restore_run_flags();
  if (music_enabled == 0) music_stop();
}

void open_password_entry() {
  set_hidden(kItemStart, true);
  set_hidden(kItemQuit, true);
  // The Options and help text actors stay visible but get new draw handlers, so they carry the
  // password screen and its help lines.
  set_draw(kItemOptions, routine_address::menu_password_screen);
  set_hidden(kItemHelp, false);
  set_draw(kItemHelp, routine_address::menu_password_help);
  // Opened on frame 100, the entry takes input from frame 103 on, which keeps the press that
  // opened it from counting as password input.
  g_password_input_frame = frame_counter + 2;
  g_title_password_mode = 1;
  g_password_cursor = 0;
  g_password_screen_active = 1;
  bindings_suspended = 1;
  sfx_play(kEffectOpen, kEffectLevel);
}

void confirm(u32 item) {
  if (item == kItemOptions) {
    tov_save_options();
  } else if (item == kItemStart) {
    // 1 begins a new game and 2 opens the password entry; any other answer leaves the title as it
    // was.
    const int choice = tov_save_choose();
    if (choice == 1) {
      progress_new_game();
      level_update_music(1);
      front_menu_active = 1;
      // Undoes the identity map that menu_title_init set, so play uses the player's own buttons.
      menu_buttons_restore();
    } else if (choice == 2) {
      open_password_entry();
    }
  } else if (item == kItemQuit) {
    app_request_close();
    sfx_play(kEffectOpen, kEffectLevel);
  }
}

void typed_words() {
  const u8 word = typed_word;
  if (word == kTypedOpenAll) {
    // The completed bit is added with OR, so the other progress bits of each level are kept.
    for (u32 level : kTypedOpenLevels)
      wr8(level_progress.addr + level, rd8(level_progress.addr + level) | kLevelCompleted);
    // Clearing the word makes it count once; otherwise the next step would handle it again.
    typed_word = kNoTypedWord;
    play_substate = kSubstateDemo;
    hub_no_password = 1;
  } else if (word == kTypedEnding) {
    typed_word = kNoTypedWord;
    level_id = 0;
    play_substate = kSubstateEnding;
    g_title_code_flag = 1;
    hub_no_password = 1;
  }
}

}  // namespace

// Flags are handled in order, so one call can change an item and answer its neighbour. If both
// directions are given, the one above wins; a missing actor answers 0.
u32 menu_item_apply(u32 id, u32 flags) {
  const u32 a = actor_find(kTextActorType, id);
  if (a == 0) return 0;
  actor* r = actor_at(a);
  if ((flags & kShow) != 0) r->path_flags &= ~kTextHidden;
  // The frame field serves as the wave switch: 0 lets the text wave, -1 holds it still.
  if ((flags & kWave) != 0) r->frame = 0;
  if ((flags & kStill) != 0) r->frame = -1;
  if ((flags & kPhaseRestart) != 0) g_menu_wave_phase = 0;
  if ((flags & kAbove) != 0) return static_cast<u32>(r->local2);
  if ((flags & kBelow) != 0) return static_cast<u32>(r->local3);
  return 0;
}

void title_stir_random() {
  // Both results are dropped; the calls only advance the generator, so its state depends on how
  // long the title has been running.
  random_bit();
  random_below(100);
}

void menu_title_init(u32 c) {
  front_menu_active = 1;
  demo_mode = 0;  // a game begun from here is played, not shown
  g_title_idle_frames = 0;
  hub_no_password = 0;
  g_title_items_shown = 0;
  g_title_password_mode = 0;
  // The password starts as eight letters A with a closing zero at index 8.
  for (u32 i = 0; i < 8; ++i) password_buffer.set(i, 'A');
  password_buffer.set(8, 0);
  player_reset_new_game();
  actor* r = actor_at(c);
  r->x = -10 * kPixel;
  r->y = 480 * kPixel;
  F::start_frame(r) = frame_counter;
  g_title_glint_timer = kGlintStart;
  F::current(r) = 0;
  voice_queue_group(1);
  // With the identity map in place, the button constants above can be tested directly, whatever
  // the player has bound.
  menu_buttons_identity();
  // The placed items 2 and 3 swap ids: the ring reads start, Options, quit from the top.
  struct item {
    u32 placed, id, text, above, below;
  };
  const item items[] = {{kItemStart, kItemStart, kTitleStartText, kItemQuit, kItemOptions},
                        {kItemQuit, kItemOptions, kTitleOptionsText, kItemStart, kItemQuit},
                        {kItemOptions, kItemQuit, kTitleQuitText, kItemOptions, kItemStart}};
  u32 found[3];
  // All three actors are found before any id changes. Once placed item 2 had become 3, a search
  // for 3 could return the wrong one.
  for (u32 i = 0; i < 3; ++i) found[i] = actor_find(kTextActorType, items[i].placed);
  for (u32 i = 0; i < 3; ++i) {
    if (found[i] == 0) continue;
    actor* t = actor_at(found[i]);
    // The items stay hidden until draw_logo shows them.
    t->path_flags |= kTextHidden;
    t->local0 = static_cast<i32>(items[i].id);
    t->local1 = static_cast<i32>(rd32(ui_string_word(items[i].text)));
    t->local2 = static_cast<i32>(items[i].above);
    t->local3 = static_cast<i32>(items[i].below);
  }
  tov_options_title_init();
}
RECOMP_CDECL(routine_address::menu_title_init, menu_title_init);

void menu_title_step(u32 c) {
  if (g_title_password_mode != 0) return;
  title_stir_random();
  actor* r = actor_at(c);
  const u32 phase = static_cast<u32>(r->state);
  const i32 now = frame_counter;
  if (phase == kPhaseWait) {
    // Both delays count from the set-up frame, not from the previous phase: set up at frame 1000,
    // the logo phase begins at 1015 and the picture phase at 1045.
    if (now >= F::start_frame(r) + static_cast<i32>(kLogoDelay)) {
      F::logo_y(r) = 300 * kPixel;
      F::picture_y(r) = 240 * kPixel;
      F::picture_x(r) = 254 * kPixel;
      // The picture starts 201 pixels to the right of its resting x of 254, at 455.
      F::slide(r) = 201 * kPixel;
      r->ay = 0;
      r->vx = kPixel;
      r->state = kPhaseLogo;
    }
  } else if (phase == kPhaseLogo) {
    draw_logo(c);
    r = actor_at(c);
    if (now >= F::start_frame(r) + static_cast<i32>(kPictureDelay)) r->state = kPhasePicture;
  } else {
    draw_logo(c);
    draw_picture(c);
  }

  if (g_title_code_flag != 0 && pressed(kButtonEndGame)) play_substate = kSubstateText;

  u32 flags = 0;
  if (pressed(kButtonUp)) {
    flags = kAbove;
  } else if (pressed(kButtonDown)) {
    flags = kBelow;
  }
  r = actor_at(c);
  if (flags != 0 && F::current(r) != 0) {
    // One call stops the old item's wave and fetches its neighbour. Down from start (1) gives
    // Options (3), then quit (2), then start again.
    const u32 next = menu_item_apply(static_cast<u32>(F::current(r)), flags | kStill);
    F::current(actor_at(c)) = static_cast<i32>(next);
    menu_item_apply(next, kWave | kPhaseRestart);
    sfx_play(kEffectMove, kEffectLevel);
  }

  typed_words();

  if (!pressed(kButtonConfirm) && menu_key != kKeyEnter) {
    // A held direction restarts the idle count. The demo begins on the 901st idle step in a row,
    // as the count must exceed 900.
    if (rd8(button_bytes + kButtonDirection) != 0) {
      g_title_idle_frames = 0;
    } else if (++g_title_idle_frames > kTitleIdleFrames) {
      start_demo();
    }
    return;
  }
  confirm(static_cast<u32>(F::current(actor_at(c))));
}
RECOMP_CDECL(routine_address::menu_title_step, menu_title_step);
