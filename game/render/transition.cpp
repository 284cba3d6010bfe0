/*
 * Takes the game from one level to the next, with positions and sizes in 16.16 pixels.
 * transition_run unloads and loads first, then moves the level start on through start_step: in a
 * loop over static until it reports the end when no lives are left, otherwise once before, between
 * and after the two wipes. Each wipe draws static, covers part of it with filled rectangles, and
 * widens the covered part every frame until a limit or a held button ends it.
 */
#include "game/render/transition.h"

#include <climits>

#include "game/actors/actor.h"
#include "game/flow/cycle.h"  // level_load, level_unload, player_lives
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/platform/display.h"
#include "game/platform/pad.h"
#include "game/render/arena.h"
#include "game/render/fade.h"
#include "game/render/screen.h"
#include "game/render/sprite_piece.h"
#include "game/render/sprites.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "runtime/memory.h"

namespace {

constexpr i32 kPixel = 0x10000;

// The game's signed division: 0 for a zero divisor, and the one quotient that does not fit
// wraps instead of trapping.
i32 quotient(i32 a, i32 b) {
  if (b == 0) return 0;
  if (a == INT_MIN && b == -1) return INT_MIN;
  return a / b;
}
// Added as unsigned, where overflow wraps; signed overflow would be undefined in C++.
i32 wadd(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
i32 wsub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }

void fill(i32 x, i32 y, i32 w, i32 h, u32 colour) {
  packet_fill_rect(0, static_cast<u32>(x), static_cast<u32>(y), static_cast<u32>(w), static_cast<u32>(h),
                   colour, kWipeEffect);
}

void show_frame() {
  screen_present(1);
  display_chain_flush(1);
}

// One step of the level start; the record is read again each time, since loading replaces it.
u32 start_step() {
  const u32 record = level_record;
  return record != 0 ? level_start_step(record) : 1;  // nothing loading
}

u8 held(u32 n) { return rd8(button_bytes + n); }

}  // namespace

void transition_run() {
  tov_graphics_transition_begin();
  if (player_lives == 0) {
    level_id = 'B';
    level_unload();
    level_load();
    // The first step runs before a frame is drawn, so a start that finishes at once shows no
    // static.
    for (u32 done = start_step(); done == 0; done = start_step()) {
      timer_get_ticks();
      backdrop_make_static();
      backdrop_draw(0);
      show_frame();
    }
  } else {
    // The results of the three steps below are not looked at: with lives left, the start moves on
    // once at each of these points, however early a wipe is cut short.
    level_unload();
    level_load();
    start_step();
    transition_wipe_close();
    start_step();
    transition_wipe_line();
    start_step();
    fade_start(6, 0, 0, 0, 0, 0, 0);
    fade_run();
    backdrop_draw(1);
  }
  tov_graphics_transition_end();
}

// Closes black bars, or whatever colour the game data gives, from the top and bottom towards the
// middle; h is the height of the upper bar.
void transition_wipe_close() {
  i32 h = kPixel;
  for (;;) {
    display_pace_frame();
    timer_get_ticks();
    backdrop_make_static();
    backdrop_draw(0);
    pad_update();
    const u32 colour = wipe_close_colour;
    fill(0, 0, 160 * kPixel, h, colour);
    fill(160 * kPixel, 0, 160 * kPixel, h, colour);
    fill(0, wsub(240 * kPixel, h), 160 * kPixel, wadd(h, kPixel), colour);
    fill(160 * kPixel, wsub(240 * kPixel, h), 160 * kPixel, wadd(h, kPixel), colour);
    const i32 d = wipe_close_divisor;
    // Each frame covers a fixed fraction of what is left, so the bars slow down as they meet: with
    // a divisor of 8, h goes from 1 to 15.875 to about 28.9 pixels.
    if (d != 0) h = wadd(h, quotient(wsub(120 * kPixel, h), d));
    // The steps shrink near 120, so the wipe counts as closed from 119 pixels on. Returning here
    // leaves the frame just drawn unpresented.
    if (h > 0x76FFFF) return;
    show_frame();
    if (held(4) != 0) return;
  }
}

void transition_wipe_line() {
  const u32 mark = hle_scratch_mark();
  const u32 sprite = hle_scratch(kActorBytes);
  guest_fill(sprite, 0, kActorBytes);
  actor* a = guest_rec<actor>(sprite);
  a->sprite_set = player_common_set;
  a->anim = kWipeSpriteAnim;
  a->x = 160 * kPixel;
  a->y = 120 * kPixel;
  a->angle = 0xE00000;
  a->scale_x = a->scale_y = 1;
  // With camera and view offsets at zero, the actor's 160, 120 is not shifted by the level's last
  // view.
  camera_position_x = 0;
  camera_position_y = 0;
  view_origin_x = 0;
  view_origin_y = 0;
  view_half_step_x = 0;
  view_half_step_y = 0;
  i32 w = kPixel, s = wipe_line_size_start;
  u32 n = 0;
  bool sprite_phase = false, done = false;
  while (!done) {
    display_pace_frame();
    n += 1;
    timer_get_ticks();
    pad_update();
    if (!sprite_phase) backdrop_make_static();
    backdrop_draw(0);
    const u32 colour = wipe_line_colour;
    // These four cover everything but row 119; the next two shorten that row from both ends,
    // leaving a gap between w and 321 - w.
    fill(0, 0, 160 * kPixel, 119 * kPixel, colour);
    fill(160 * kPixel, 0, 160 * kPixel, 119 * kPixel, colour);
    fill(0, 120 * kPixel, 160 * kPixel, 120 * kPixel, colour);
    fill(160 * kPixel, 120 * kPixel, 160 * kPixel, 120 * kPixel, colour);
    fill(0, 119 * kPixel, w, kPixel, colour);
    fill(wsub(321 * kPixel, w), 119 * kPixel, w, kPixel, colour);
    if (!sprite_phase) {
      const i32 d = wipe_line_divisor;
      if (d != 0) w = wadd(w, quotient(wsub(160 * kPixel, w), d));
      // 159 pixels, or 71 frames if the divisor makes w grow too slowly. n restarts so that the
      // sprite gets its own frame limit.
      if (w > 0x9EFFFF || n > 70) {
        sprite_phase = true;
        n = 0;
      }
    } else {
      sprite_draw_actor(sprite);
      a = guest_rec<actor>(sprite);
      a->angle = wadd(a->angle, wipe_line_angle_step) & 0xFF0000;
      // s shrinks each frame, so the quotient grows for a positive numerator. The sprite was drawn
      // above, so new values show from the next frame.
      a->scale_x = a->scale_y = quotient(wipe_line_scale_numerator, s);
      if (s <= wipe_line_size_end || n > 72) done = true;
      s = wsub(s, wipe_line_size_step);
    }
    show_frame();
    // Leaves by break, not return, so that the scratch memory is still released below.
    if (!done && held(5) != 0) break;
  }
  hle_scratch_release(mark);
}
