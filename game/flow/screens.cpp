/*
 * Runs two screens: a text page with a continue-or-leave choice, and the pause screen with its
 * moving trail of player images. text_screen_run blocks: it loads its sprite, loops over frames
 * until a confirm, an abort or a quit, and then leaves the result in level_id and play_substate.
 * pause_screen_step does one step per call and keeps its state between calls in the idle and leave
 * flags and in g_trail. The trail is drawn through the player's own actor record, which is why the
 * step saves and restores it.
 */
#include "game/flow/screens.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>

#include "game/actors/random.h"
#include "game/collision/camera.h"
#include "game/flow/cycle.h"
#include "game/flow/flow.h"
#include "game/flow/frame.h"
#include "game/flow/loader.h"
#include "game/flow/pending.h"
#include "game/flow/sprite_set.h"
#include "game/platform/crt.h"
#include "game/platform/display.h"
#include "game/platform/files.h"
#include "game/platform/pad.h"
#include "game/platform/sound.h"
#include "game/render/arena.h"
#include "game/render/fade.h"
#include "game/render/font.h"
#include "game/render/screen.h"
#include "game/render/sprite_piece.h"
#include "game/render/sprites.h"
#include "game/render/vram_cache.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "runtime/memory.h"
#include "runtime/reset.h"

// text_screen_run does not set this on entry, so the choice stands until up or down is pressed.
u32 g_text_screen_choice = 0;
// Non-zero means the next pause step opens the screen afresh: it stops the music and restarts the
// trail. Leaving sets it again.
u32 g_pause_screen_idle = 1;
// A request that the pause step consumes. The pause button is honoured in the same call, a menu
// command in the next one.
u32 g_pause_screen_leave = 0;

namespace {

constexpr i32 kPixel = 0x10000;
constexpr u32 kButtonUp = 2, kButtonDown = 3, kButtonConfirm = 5;
constexpr u32 kChoiceContinue = 0, kChoiceLeave = 1;

#pragma pack(push, 1)
// The text screen's guest records: its bundle, its item's words and the local actor.
struct text_screen_work {
  bundle_record bundle;
  u32 table;
  // Zero until the loader finishes, then the address of a word that sprite_set_build needs. It
  // also tells whether there are blocks to release.
  u32 completion;
  u8 actor[kActorBytes];
};
#pragma pack(pop)
// The loader and the sprite code get guest addresses built from these offsets, so the packed
// layout must hold: 12 bytes of bundle and two words before the actor.
static_assert(offsetof(text_screen_work, actor) == 20);

// Guest address of the work record, 0 until first use. It is allocated once and reused by later
// runs; a reset forgets it, so the next use allocates anew.
u32 g_text_work = 0;

// Position is in world coordinates, 16.16, with the view origin already added. heading is the
// angle the image is drawn at, and flags are the player's when the image was taken.
struct trail_entry {
  i32 x, y;
  u32 heading;
  u32 flags;
};
struct pause_trail {
  i32 timer;
  i32 x, y;     // 16.16 screen point
  u32 heading;  // 256 steps per turn in bits 16-23
  u32 side;     // the quarter turn the image is drawn at: one side, then the other
  std::array<trail_entry, kPauseTrailImages> ring;
  // The slot the next image goes to; once the ring is full that is the oldest image.
  u32 write;
  u32 count;
};
pause_trail g_trail{};

void screens_reset() {
  g_text_screen_choice = 0;
  g_pause_screen_idle = 1;
  g_pause_screen_leave = 0;
  g_text_work = 0;
  g_trail = {};
}
TOV_ON_RESET(screens_reset);

text_screen_work* text_work() {
  if (g_text_work == 0) g_text_work = hle_alloc_guest(sizeof(text_screen_work));
  return guest_rec<text_screen_work>(g_text_work);
}
// The comma calls text_work() first, so the record exists before its address is read.
u32 text_field(size_t offset) { return (text_work(), g_text_work) + static_cast<u32>(offset); }

bool pressed(u32 button) { return rd8(button_bytes + kButtonPressed + button) != 0; }

// The page: a prompt text, then line texts up to a zero word.
void draw_page(u32 page, u32 frame) {
  // Lines run from y 24 in steps of 8 and the last that fits is at 208, so a page shows at most 24
  // lines even without a zero word.
  constexpr i32 kFirstLine = 24, kLastLine = 211, kLineStep = 8;
  const u32 prompt = rd32(page);
  i32 y = kFirstLine;
  for (u32 at = page + 4; y <= kLastLine; at += 4, y += kLineStep) {
    const u32 line = rd32(at);
    if (line == 0) break;
    text_print(static_cast<u32>(32 * kPixel), static_cast<u32>(y * kPixel), line);
  }
  // The prompt blinks: it shows in frames 0 to 4 of every eight and is off in 5 to 7.
  if ((frame & 7) < 5 && prompt != 0) {
    text_print(static_cast<u32>(32 * kPixel), static_cast<u32>(90 * kPixel), prompt);
    text_print(static_cast<u32>(40 * kPixel), static_cast<u32>(90 * kPixel), prompt);
  }
}

}  // namespace

void text_screen_run() {
  // Kept in a local because the global is set back to 0 at the end. The range test must precede
  // the table reads below.
  const u32 number = g_text_screen_number;
  if (number >= kTextScreenPages) {
    std::fprintf(stderr, "[data] text screen %u is outside the page tables (0..1)\n", number);
    crt_exit(kLoaderExitCode);
  }
  const u32 page = rd32(text_screen_pages + 4 * number);
  const u32 next_level = rd32(text_screen_levels + 4 * number);
  camera_position_x = 0;
  camera_position_y = 0;
  view_origin_x = 0;
  view_origin_y = 0;
  level_update_music(0);
  text_screen_work* w = text_work();
  // The record is reused, so a sprite set from an earlier run has to go: the frame loop draws the
  // sprite whenever that word is non-zero.
  guest_fill(text_field(offsetof(text_screen_work, actor)), 0, kActorBytes);

  vram_cache_reset(1);
  level_request_player_set();
  // If the wait is broken off here the function returns at once, with level_id and play_substate
  // untouched.
  while (level_poll_player_set() == 0)
    if (!flow_wait()) return;

  const u32 bundle = text_field(offsetof(text_screen_work, bundle));
  const u32 sprite = text_field(offsetof(text_screen_work, actor));
  // Must be zero before the load is queued, because the wait below ends as soon as it is not.
  w->completion = 0;
  // Without its bundle (the "[data]" line says why) the page shows without the sprite.
  const bool opened = file_open_bundle(0, bundle, kTextScreenBundle) != 0;
  if (opened) {
    loader_queue(bundle, 1, text_field(offsetof(text_screen_work, table)),
                 text_field(offsetof(text_screen_work, completion)));
    while (text_work()->completion == 0)
      if (!flow_wait()) break;
  }
  w = text_work();
  if (w->completion != 0)
    wr32(sprite + offsetof(actor, sprite_set), sprite_set_build(w->table, rd32(w->completion)));
  fade_reset();

  u32 frame = 0;
  bool confirmed = false;
  while (!confirmed && game_abort_request == 0 && game_quit_request == 0) {
    pad_update();
    display_clear_frame();
    backdrop_draw(0);
    if (rd32(sprite + offsetof(actor, sprite_set)) != 0) sprite_draw_actor_simple(sprite);
    packet_fill_rect(0, 24 * kPixel, 16 * kPixel, 171 * kPixel, 208 * kPixel, 0, 0);
    if (page != 0) draw_page(page, frame);
    // A pause request (state 1) makes this non-zero, so a frame is drawn even when pacing would
    // skip it. Its picture is saved before the state becomes 2, which is what lets
    // game_pause_point park the thread.
    const u32 draw = display_pace_frame() | pause_state;
    display_chain_flush(draw);
    if (pause_state == 1) {
      display_save_pause_picture();
      pause_state = 2;
    }
    screen_present(draw);
    game_pause_point();
    // Read again after the pause point, since the thread may have been parked there for a long
    // time and the presses tested below should be current.
    pad_update();
    if (pressed(kButtonUp)) g_text_screen_choice = kChoiceContinue;
    if (pressed(kButtonDown)) g_text_screen_choice = kChoiceLeave;
    confirmed = pressed(kButtonConfirm);
    ++frame;
  }

  fade_start(2, 0, 0, 0, 0, 0, 0);
  fade_run();
  w = text_work();
  // Blocks exist only if the load completed, and they go before the bundle is closed. The closing
  // depends on `opened` alone, as the load may have been broken off.
  if (w->completion != 0) loader_release_blocks(w->table);
  w->completion = 0;
  if (opened) file_close_bundle(bundle);
  // Only a confirmed "continue" goes on; an abort or a close leaves the game.
  const bool go_on = confirmed && g_text_screen_choice == kChoiceContinue;
  player_health = 3;
  player_max_health = 3;
  // Set for either choice; play_substate alone tells going on from leaving.
  level_id = next_level;
  play_substate = go_on ? kSubstateIntro : kSubstateLeave;
  game_abort_request = 0;
  g_game_over_flag = 0;
  g_text_screen_number = 0;
}

void pause_screen_restart_trail() {
  // Two random bits: the low ones of one step of the first word.
  const u32 edge = random_bit() & 3;
  i32 x = 0, y = 0;
  u32 heading = 0;
  switch (edge) {
    case 0:  // left edge
      y = static_cast<i32>(random_below(240));
      // Each edge aims inward within 48 steps of its straight direction: here 16 to 111 around 64,
      // which is right.
      heading = 16 + random_below(96);
      break;
    case 1:  // right edge
      x = 319;
      y = static_cast<i32>(random_below(240));
      heading = 144 + random_below(96);
      break;
    case 2:  // top edge
      x = static_cast<i32>(random_below(320));
      // The range -48 to 47 is centred on straight down, and the mask wraps the negative part, so
      // -48 becomes 208.
      heading = (random_below(96) - 48) & 0xFF;
      break;
    default:  // bottom edge
      x = static_cast<i32>(random_below(320));
      y = 239;
      heading = 80 + random_below(96);
      break;
  }
  g_trail.x = x * kPixel;
  g_trail.y = y * kPixel;
  g_trail.heading = (heading & 0xFF) << 16;
  // Lets a trail that has just restarted move in the same call. The opening code sets its longer
  // delay after this function for that reason.
  g_trail.timer = 0;
}

namespace {

void step_trail(u32 player) {
  constexpr double kStep = 6.283185307179586 / 256;
  const u32 heading = (g_trail.heading >> 16) & 0xFF;
  const double speed = pause_trail_speed.get();
  // Heading 0 points down the screen, 64 right, 128 up and 192 left.
  g_trail.x += static_cast<i32>(std::lround(speed * std::sin(heading * kStep)));
  g_trail.y += static_cast<i32>(std::lround(speed * std::cos(heading * kStep)));
  // Turns the image a quarter to one side or the other on alternate steps: heading 64 is drawn at
  // 0 with side 0 and at 128 with side 1.
  const u32 drawn = (heading + (g_trail.side != 0 ? 64 : 192)) & 0xFF;
  g_trail.side ^= 1;
  g_trail.timer = pause_trail_interval;
  // Without a sprite set the point still travels, but no image is recorded or drawn.
  if (rd32(player + offsetof(actor, sprite_set)) == 0) return;
  trail_entry& e = g_trail.ring[g_trail.write];
  e = {g_trail.x + static_cast<i32>(view_origin_x.get()), g_trail.y + static_cast<i32>(view_origin_y.get()),
       drawn, rd32(player + offsetof(actor, flags))};
  g_trail.write = (g_trail.write + 1) % kPauseTrailImages;
  if (g_trail.count < kPauseTrailImages) ++g_trail.count;
  for (u32 k = 0; k < g_trail.count; ++k) {
    // Goes from the newest image back to the oldest. write already points past the newest, and
    // adding the ring size keeps the unsigned difference from wrapping: with write 0 and k 0 the
    // slot is the last one.
    const u32 slot = (g_trail.write + kPauseTrailImages - 1 - k) % kPauseTrailImages;
    const trail_entry& t = g_trail.ring[slot];
    wr32(player + offsetof(actor, anim), 2);
    wr32(player + offsetof(actor, frame), 1);
    wr32(player + offsetof(actor, x), static_cast<u32>(t.x));
    wr32(player + offsetof(actor, y), static_cast<u32>(t.y));
    wr32(player + offsetof(actor, angle), t.heading << 16);
    wr32(player + offsetof(actor, flags), t.flags);
    wr32(player + offsetof(actor, scale_x), static_cast<u32>(pause_trail_scale.get()));
    wr32(player + offsetof(actor, scale_y), static_cast<u32>(pause_trail_scale.get()));
    // The value goes by age, not by slot: entry 0 is for the newest image, so each image moves
    // along the table as others are added.
    wr32(player + offsetof(actor, effect_value), rd32(pause_trail_values + 4 * k));
    sprite_draw_actor(player);
  }
}

void pause_screen_body(u32 player) {
  if (g_pause_screen_idle != 0) {
    g_pause_screen_idle = 0;
    music_stop();
    pause_screen_restart_trail();
    g_trail.write = g_trail.count = 0;
    g_trail.timer = kPauseTrailDelay;
  }
  const u32 pause_button = button_bytes + kButtonPressed + kPauseButton;
  if (rd8(pause_button) != 0) {
    // The press is used up here, so the same one cannot close the screen and then be read again.
    wr8(pause_button, 0);
    g_pause_screen_leave = 1;
  }
  if (g_pause_screen_leave != 0) {
    g_pause_screen_leave = 0;
    pause_screen_active = 0;
    g_pause_screen_idle = 1;
    // Takes back one level of freezing and stops at 0, so other holders of the count keep the game
    // frozen.
    if (game_frozen != 0) game_frozen = game_frozen - 1;
    music_play_looped();
    return;
  }
  if (g_trail.x < 0 || g_trail.x >= 320 * kPixel || g_trail.y < 0 || g_trail.y >= 240 * kPixel)
    pause_screen_restart_trail();
  if (g_trail.timer > 0)
    --g_trail.timer;
  else if (player != 0)
    step_trail(player);
  // Half the caption's width is taken from x 160, the middle of the 320-pixel screen.
  text_print(static_cast<u32>(160 * kPixel) - text_width(pause_caption) / 2, static_cast<u32>(110 * kPixel),
             pause_caption);
  const u8 command = g_pause_command;
  if (command >= 2 && command <= 8) {
    // Marked done before it is applied, so the next step does not run the command again. The
    // screen itself closes on that next step.
    g_pause_command = kPauseCommandDone;
    pause_command_apply(pause_command_action(command));
    g_pause_screen_leave = 1;
  }
}

}  // namespace

void pause_screen_step(u32 player) {
  // The trail draws the player's own record; it is put back as it was.
  std::array<u8, kActorBytes> saved{};
  if (player != 0) guest_copy_out(saved.data(), player, kActorBytes);
  pause_screen_body(player);
  if (player != 0) guest_copy_in(player, saved.data(), kActorBytes);
}
