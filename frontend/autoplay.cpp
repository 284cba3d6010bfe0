// The harness: monitor, frame observer, key script, deck-menu confirmation and verdict.
#include "frontend/autoplay.h"

#include <cstdio>
#include <cstdlib>

#include "frontend/game_links.h"
#include "frontend/gamepad.h"
#include "frontend/gameplay.h"
#include "frontend/save_menu.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "hle/shims/platform_shims.h"
#include "hle/user32/user32.h"
#include "hle/winmm/movie.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/reset.h"
#include "runtime/services.h"

// Columns follow tov_autoplay_step. The first row waits on level 63 for 2000 ms and at least 60
// frames of that level, then presses key 88; the second releases it 300 ms later on whatever level
// is current.
const tov_autoplay_step kAutoplayScript[kAutoplaySteps] = {
    {63, 2000, 88, 45, 1, 60, 0}, {-1, 300, 88, 45, 0, 0, 0},   {55, 3000, 88, 45, 1, 60, 0},
    {-1, 300, 88, 45, 0, 0, 0},   {55, 3000, 39, 77, 1, 0, 30}, {55, 1000, 39, 77, 0, 0, 30},
    {55, 0, 88, 45, 1, 0, 30},    {-1, 300, 88, 45, 0, 0, 0},   {49, 5000, 40, 80, 1, 60, 0},
    {49, 300, 40, 80, 0, 0, 9},   {49, 1700, 88, 45, 1, 0, 30}, {-1, 300, 88, 45, 0, 0, 0},
    {3, 3000, 39, 77, 1, 0, 0},   {3, 1000, 88, 45, 1, 0, 0},   {-1, 300, 88, 45, 0, 0, 0},
    {-1, 2700, 39, 77, 0, 0, 0},  {-1, 5000, 27, 1, 1, 0, 0},   {-1, 300, 27, 1, 0, 0, 0},
};

namespace {

constexpr u32 kMenuLevels = 48;  // levels above this are menus and the title
// Counted from the start of the run, not from the script step.
constexpr u32 kEscapeAfterMs = 30000;
constexpr u32 kRightKey = 39, kEscapeKey = 27;
constexpr u32 kDeckReleaseMs = 100, kDeckConfirmMs = 300;

struct harness_state {
  tov_harness_settings settings;
  u32 frames, changes;
  u64 last_hash;
  // Signed and wider than a level, so that -1 equals no level and the first frame opens a new
  // scene.
  i64 frame_level;
  u32 scene_frames;
  tov_autoplay_state script;
  tov_gameplay_record_state record;
  int deck_state;  // 0 idle, 1 menu seen, 2 confirmation sent
  u32 deck_seen_ms;
};
harness_state g_harness;

// Zeroing alone would leave frame_level at 0, which a level could match, and screenshot null, so
// both are set afterwards.
void harness_forget() {
  g_harness = {};
  g_harness.frame_level = -1;
  g_harness.settings.screenshot = "";
}
TOV_ON_RESET(harness_forget);

// Ties the hold to a scope, so the early returns in monitor and observe_frame also leave the
// machine.
struct machine_held {
  machine_held() { mach_enter(); }
  ~machine_held() { mach_leave(); }
  machine_held(const machine_held&) = delete;
  machine_held& operator=(const machine_held&) = delete;
};

// 0 when the link to the player word is not set, or when the word itself holds 0.
u32 player_pointer() { return g_game_links.player_actor ? rd32(g_game_links.player_actor) : 0; }

// Prints the verdict and ends the process with 0 for a pass or 3 for a failure. std::_Exit runs no
// destructors or atexit handlers, so the caller's machine_held is not released and the streams are
// flushed by hand first.
[[noreturn]] void report(u32 elapsed) {
  (void)elapsed;
  tov_renderer_framebuffer fb{};
  if (tov_renderer_frame(&fb) != 0) hle_fatal("no framebuffer at smoke deadline");
  const char* shot = g_harness.settings.screenshot;
  // A requested screenshot is mandatory: a frame without pixels is as fatal as a failed write.
  if (shot && shot[0] &&
      (!fb.pixels || tov_host_screenshot(shot, fb.pixels, static_cast<int>(fb.width),
                                         static_cast<int>(fb.height), static_cast<int>(fb.pitch)) != 0))
    hle_fatal("screenshot capture failed");
  const bool gpu = tov_graphics_gpu_owned() != 0;
  if (gpu)
    std::fprintf(stderr, "[smoke] gpu-presentations=%u; readbacks forbidden; pixel checks unavailable\n",
                 g_harness.frames);
  else
    std::fprintf(stderr, "[smoke] frames=%u changes=%u checksum=%016llX\n", g_harness.frames,
                 g_harness.changes, static_cast<unsigned long long>(g_harness.last_hash));
  // observe_frame does not hash frames without pixels, so changes cannot be asked of a GPU run;
  // there, one presented frame is enough.
  bool ok = g_harness.frames > 0 && (gpu || g_harness.changes > 0);
  if (g_harness.settings.verify_gameplay) {
    const tov_gameplay_record_state& r = g_harness.record;
    const bool passed = tov_gameplay_passed(&r, level_id, player_pointer()) != 0;
    std::fprintf(stderr, "[smoke] first-graveyard=%s level-index=%u frames=%u changes=%u\n",
                 passed ? "PASS" : "FAIL", level_id.get(), r.frames, r.changes);
    std::fprintf(stderr, "[smoke] player=0x%08X x=[%d,%d] y=[%d,%d]\n", r.player, r.x_min, r.x_max, r.y_min,
                 r.y_max);
    ok = ok && passed;
  }
  std::fflush(nullptr);
  std::_Exit(ok ? 0 : 3);
}

// Confirms the Video Deck menu the script opened: X released after 100 ms, pressed after 300.
// 1 when a release went to an open menu in this call.
bool deck_autoplay(u32 now) {
  const bool open = g_harness.settings.autoplay && tov_save_menu_open();
  if (!open) {
    // The confirming press may still be held when the menu closes, so X is released once, and the
    // state goes back to idle for the next menu.
    if (g_harness.deck_state != 0) {
      tov_save_key(0, 88, 45);
      g_harness.deck_state = 0;
    }
    return false;
  }
  if (g_harness.deck_state == 0) {
    g_harness.deck_seen_ms = now;
    g_harness.deck_state = 1;
  }
  bool released = false;
  // With the menu first seen at 5000, calls from 5100 on send a release, and calls from 5300 on
  // send a release followed by a press, repeated until the menu closes.
  if (now - g_harness.deck_seen_ms >= kDeckReleaseMs) {
    tov_save_key(0, 88, 45);
    released = true;
  }
  if (now - g_harness.deck_seen_ms >= kDeckConfirmMs) {
    tov_save_key(1, 88, 45);
    g_harness.deck_state = 2;
  }
  return released;
}

}  // namespace

// Sends at most one event per call and moves to the next row only when it does. Rows run strictly
// in order, so one that is not yet due holds back the rest.
int tov_autoplay_next(tov_autoplay_state* s, u32 now, u32 level, u32 level_frames,
                      tov_autoplay_event* event) {
  if (s->step >= kAutoplaySteps) return 0;
  const tov_autoplay_step& row = kAutoplayScript[s->step];
  // Leaving the row's level cancels the wait; the full delay starts again when the level returns.
  if (row.level != -1 && static_cast<u32>(row.level) != level) {
    s->waiting = 0;
    return 0;
  }
  if (!s->waiting) {
    s->wait_start_ms = now;
    s->wait_start_frames = level_frames;
    s->waiting = 1;
  }
  // The delay and min_wait_frames count from the start of the wait, min_level_frames from the
  // start of the level. A row with 3000 and 30 in the first two is due only when both have passed.
  // The unsigned subtraction of times stays right when the millisecond counter wraps.
  if (now - s->wait_start_ms < static_cast<u32>(row.delay_ms) ||
      level_frames - s->wait_start_frames < static_cast<u32>(row.min_wait_frames) ||
      level_frames < static_cast<u32>(row.min_level_frames))
    return 0;
  // An early Escape is postponed, not skipped: the step stays where it is until 30 seconds have
  // passed.
  if (static_cast<u32>(row.key) == kEscapeKey && now < kEscapeAfterMs) return 0;
  if (row.down) {
    *event = {static_cast<u32>(row.key), static_cast<u32>(row.scan), 1};
    s->last_level = level;
    s->last_level_frames = level_frames;
    s->last_key = row.key;
  } else {
    // The game sees a press for at least two counted frames.
    if (row.key == s->last_key && level == s->last_level &&
        (level_frames == s->last_level_frames || level_frames == s->last_level_frames + 1))
      return 0;
    *event = {static_cast<u32>(row.key), static_cast<u32>(row.scan), 0};
  }
  // observe_frame starts to read the player's position only after this mark, so frames before the
  // script's first move to the right carry no player.
  if (row.level == static_cast<i32>(kGameplayLevel) && event->down && event->key == kRightKey)
    s->right_pressed = 1;
  s->waiting = 0;
  ++s->step;
  return 1;
}

// Only the screenshot pointer is kept, so its text must stay alive until report has used it.
void tov_harness_configure(const tov_harness_settings& settings) {
  g_harness.settings = settings;
  if (!g_harness.settings.screenshot) g_harness.settings.screenshot = "";
}

// The host services are pumped before the machine is held. The deck menu comes next, because its
// result decides whether the script may act, and the verdict comes last, so that a key due in this
// call is still sent.
void monitor() {
  tov_platform_pump();
  tov_movie_pump();
  if (tov_renderer_pump() != 0) hle_fatal("renderer event pump failed: %s", tov_renderer_error());
  tov_gamepad_pump();

  machine_held hold;
  const tov_harness_settings& st = g_harness.settings;
  const u32 now = tov_host_ticks_ms();
  const u32 elapsed = now - st.started;
  const bool released = deck_autoplay(elapsed);
  // The press in deck_autoplay can close the menu at once; released keeps the script from adding a
  // key of its own in that same call.
  if (st.autoplay && !tov_save_menu_open() && !released) {
    const u32 level = level_id;
    // The frame count belongs to the last observed level. Just after a level change it is taken as
    // 0 until a frame of the new level has been seen.
    const u32 frames = static_cast<i64>(level) == g_harness.frame_level ? g_harness.scene_frames : 0;
    tov_autoplay_event e{};
    if (tov_autoplay_next(&g_harness.script, elapsed, level, frames, &e)) {
      // A verified run never sends Escape: the verdict below decides instead.
      if (!st.verify_gameplay || e.key != kEscapeKey) {
        // The save menu is offered the key first; the game's input gets it only when the menu does
        // not take it.
        if (!tov_save_key(e.down, e.key, e.scan)) hle_input_key(e.down, e.key, e.scan);
        std::fprintf(stderr, "[smoke] %u ms level=%u key 0x%X %s\n", elapsed, level, e.key,
                     e.down ? "down" : "up");
      }
    }
  }
  if (st.verify_gameplay) {
    // A verified run ends as soon as the gameplay test passes. Otherwise it goes on to the
    // deadline, where report applies the test again.
    if (tov_gameplay_passed(&g_harness.record, level_id, player_pointer())) report(elapsed);
    if (st.smoke_seconds == 0) return;
  }
  if (st.smoke_seconds != 0 && elapsed >= 1000 * st.smoke_seconds) report(elapsed);
}

void observe_frame(const tov_renderer_framebuffer* fb) {
  machine_held hold;
  const u32 elapsed = tov_host_ticks_ms() - g_harness.settings.started;
  const u32 level = level_id;
  // Without pixels there is nothing to hash, so this path keeps only the frame and scene counts
  // and skips the gameplay record.
  if (!fb->pixels) {
    ++g_harness.frames;
    if (static_cast<i64>(level) == g_harness.frame_level) {
      ++g_harness.scene_frames;
    } else {
      std::fprintf(stderr, "[smoke] scene=%u elapsed-ms=%u presentations=%u\n", level, elapsed,
                   g_harness.frames);
      g_harness.frame_level = level;
      g_harness.scene_frames = 1;
    }
    return;
  }
  const u64 hash = tov_frame_hash(fb->pixels, fb->width, fb->height, fb->pitch);
  // The first frame has no predecessor and is not a change. Hashes A, A, B, A make four frames and
  // two changes.
  if (g_harness.frames > 0 && hash != g_harness.last_hash) ++g_harness.changes;
  g_harness.last_hash = hash;
  ++g_harness.frames;
  if (static_cast<i64>(level) == g_harness.frame_level) {
    ++g_harness.scene_frames;
  } else {
    std::fprintf(stderr, "[smoke] scene=%u elapsed-ms=%u\n", level, elapsed);
    g_harness.frame_level = level;
    g_harness.scene_frames = 1;
  }
  if (g_harness.settings.verify_gameplay) {
    u32 player = 0;
    i32 x = 0, y = 0;
    if (level == kGameplayLevel && g_harness.script.right_pressed) {
      player = player_pointer();
      if (player) {
        x = static_cast<i32>(rd32(player + g_game_links.text_item.x));
        y = static_cast<i32>(rd32(player + g_game_links.text_item.y));
      }
    }
    tov_gameplay_record(&g_harness.record, level, hash, player, x, y);
  }
}

// A guest that exits before the verdict has failed even with status 0, which therefore becomes 3;
// other statuses are passed on.
void early_gameplay_exit(u32 status) {
  std::fprintf(stderr, "[smoke] first-graveyard=FAIL guest exited (%d) before the verification deadline\n",
               static_cast<int>(status));
  std::fflush(nullptr);
  std::_Exit(status == 0 ? 3 : static_cast<int>(status));
}

int menu_input() { return tov_save_modal_open() || level_id > kMenuLevels || pause_state != 0; }
