/*
 * Runs a storm's objects frame by frame: flashes with delayed thunder, a pulsing screen tint,
 * falling rain and a few small actor handlers. State sits in guest words shared by every actor of
 * a kind, while an actor's local fields hold its settings or its own flags. Lightning and pulses
 * share one screen fade, and each waits until no fade is active before starting another. For rain,
 * the init must run before the update, which moves and starts drops that the draw then shows
 * through the actor's own record.
 */
#include "game/objects/weather.h"

#include "game/actors/actor.h"
#include "game/actors/sfx.h"
#include "game/collision/camera.h"
#include "game/collision/fixed.h"
#include "game/objects/countdown.h"  // kNeverCulled
#include "game/objects/diag.h"
#include "game/objects/reference.h"
#include "game/platform/crt.h"
#include "game/platform/voice.h"
#include "game/player/player.h"  // warp_active
#include "game/render/fade.h"
#include "game/render/sprites.h"
#include "graphics/game_words.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

namespace {

// Positions are 16.16 fixed point, so these are 320 and 240 pixels: 0x1400000 is 0x140 shifted
// left by 16.
constexpr i32 kViewWidth = 0x1400000, kViewHeight = 0xF00000;

// The tint fades: back to normal, and the pulse's swing to level x.
void fade_to_normal(u32 frames) { fade_start(frames, 0, 255, 0, 255, 0, 255); }

// A singleton word names its actor only while that record is live and of the same type.
bool live_singleton(u32 s, i32 type) { return object_live(s, type); }

// A live holder of the same type keeps the word, so a later arrival does not displace it; a dead
// or reused record is replaced. Only a new holder gets the no-cull margin. local1 is cleared in
// both cases, which for a pulse means not yet counted as in view.
void take_singleton(u32 a, guest_word<u32> word) {
  actor* r = actor_at(a);
  if (!live_singleton(word, r->type)) {
    r->cull_margin = kNeverCulled;
    word = a;
  }
  actor_at(a)->local1 = 0;
}

}  // namespace

// --- lightning

void lightning_init(u32) {
  // The counter restarts at 0 and is raised before the slots are compared, so the first comparison
  // uses 1 and a cleared slot does not sound.
  lightning_frame = 0;
  lightning_next_slot = 0;
  for (u32 i = 0; i < kThunderSlots; ++i) thunder_frames.set(i, 0);
}
RECOMP_CDECL(0x43ACD0, lightning_init);

void lightning_update(u32 a) {
  lightning_frame = wadd(lightning_frame, 1);
  const i32 now = lightning_frame;
  // Thunder is checked ahead of the fade test below, so a clap that falls due during a fade still
  // sounds. A slot need not be cleared afterwards because the counter has moved past its frame.
  for (u32 i = 0; i < kThunderSlots; ++i) {
    if (thunder_frames.get(i) == now) {
      sfx_play(kSoundThunder, 255);
      break;
    }
  }
  if (fade_active != 0) return;
  // r is 0 to 899, so a local0 of 0 strikes on roughly one idle frame in 900, 899 on each one, and
  // a negative value never. The number is drawn even when a flash is about to end, which keeps the
  // random sequence advancing.
  const i32 r = crt_rand() % kLightningChanceRange;
  if (lightning_flash_on != 0) {
    fade_to_normal(4);
    lightning_flash_on = 0;
  } else if (actor_at(a)->local0 >= r) {
    sfx_play(kSoundStrike, 255);
    // A slot word the game's own steps never leave 0-3 starts over at 0.
    const u32 slot =
        static_cast<u32>(lightning_next_slot.get()) < kThunderSlots ? lightning_next_slot.get() : 0;
    // A strike on frame 100 books its clap for frame 130. The four slots are used in rotation, so
    // several claps can be pending at once.
    thunder_frames.set(slot, wadd(now, kThunderDelay));
    lightning_next_slot = slot + 1 > 3 ? 0 : static_cast<i32>(slot + 1);
    // The level pairs are the reverse of the normal ones. The flag makes the next call that finds
    // no fade active return the screen to normal over 4 frames.
    fade_start(1, 255, 0, 255, 0, 255, 0);
    lightning_flash_on = 1;
  }
}
RECOMP_CDECL(0x43AD00, lightning_update);

// --- pulses

void pulse_singleton_notify(u32 a, u32 code) {
  if (code == 0) {
    take_singleton(a, pulse_second_singleton);
    return;
  }
  // Only the holder may clear the words; another actor's notice leaves them alone.
  if (pulse_second_singleton == a) {
    pulse_second_singleton = 0;
    pulse_second_word = 0;
  }
}
RECOMP_CDECL(0x43AE20, pulse_singleton_notify);

void pulse_notify(u32 a, u32 code) {
  if (code == 0) {
    take_singleton(a, pulse_singleton);
    return;
  }
  // The holder's end takes the tint back to normal. The word still names the actor, and
  // take_singleton's live check decides whether a newcomer may replace it.
  if (pulse_singleton == a) {
    fade_to_normal(3);
    pulse_in_view_count = 0;
  }
}
RECOMP_CDECL(0x43AE90, pulse_notify);

void pulse_update(u32 a) {
  actor* r = actor_at(a);
  const i32 cx = camera_position_x, cy = camera_position_y;
  const bool in_view =
      cx <= r->x && r->x <= wadd(cx, kViewWidth) && cy <= r->y && r->y <= wadd(cy, kViewHeight);
  // local1 remembers whether this actor is in the shared count, so the count changes only when it
  // crosses the view's edge, not on each frame it stays inside.
  if (in_view && r->local1 == 0) {
    pulse_in_view_count = wadd(pulse_in_view_count, 1);
    r->local1 = 1;
  } else if (!in_view && r->local1 != 0) {
    pulse_in_view_count = wsub(pulse_in_view_count, 1);
    r->local1 = 0;
  }
  // Every pulse keeps the count up to date, but only the holder drives the fade; otherwise several
  // actors would flip the phase.
  if (pulse_singleton != a || fade_active != 0 || warp_active != 0) return;
  const i32 n = pulse_in_view_count;
  // One pulse in view gives level 128, two or more give 255. With none the swing has the same
  // arguments as the fade to normal, so nothing shows while the phase keeps alternating.
  const u32 level = n <= 0 ? 0 : n == 1 ? 128 : 255;
  if (pulse_phase != 0) {
    fade_to_normal(kPulseFrames);
    pulse_phase = 0;
  } else {
    fade_start(kPulseFrames, level, 255, 0, 255, 0, 255);
    pulse_phase = 1;
  }
}
RECOMP_CDECL(0x43AF00, pulse_update);

// --- rain

void rain_init(u32 a) {
  // Clearing the active flags is enough, since a starting drop writes its other entries first. The
  // density is copied once here, so later changes to local0 do not reach the update.
  for (u32 k = 0; k < kRainDrops; ++k) rain_active.set(k, 0);
  actor* r = actor_at(a);
  r->anim = 2, r->frame = 0;
  rain_density = r->local0;
}
RECOMP_CDECL(0x43B090, rain_init);

void rain_update(u32) {
  const i32 density = rain_density;
  const i32 h = crt_rand() % 100;
  // With density 50, a draw of 10 allows 40 / 8 + 1 = 6 new drops, a draw of 50 allows one and a
  // draw of 51 none.
  i32 budget = h <= density ? wsub(density, h) / 8 + 1 : 0;
  const i32 cx = camera_position_x, cy = camera_position_y;
  for (u32 k = 0; k < kRainDrops; ++k) {
    if (rain_active.get(k) != 0) {
      const i32 x = wadd(rain_x.get(k), rain_speed_x.get(k)), y = wadd(rain_y.get(k), rain_speed_y.get(k));
      rain_x.set(k, x), rain_y.set(k, y);
      // Drops fall to the left, so they are dropped only 10 pixels past the left edge or 250 below
      // the view's top. The freed entry can be reused from the next update on.
      if (x < wsub(cx, 0xA0000) || y > wadd(cy, 0xFA0000)) rain_active.set(k, 0);
    } else if (budget > 0) {
      --budget;
      const i32 r1 = crt_rand(), r2 = crt_rand();
      // The 560 start points are the 320 pixels of the top edge followed by the 240 of the right
      // edge: 100 starts at the top, 100 pixels in, and 400 at the right edge, 80 pixels down.
      const i32 p = r2 % 560;
      if (p <= 319) {
        rain_x.set(k, wadd(cx, px(p))), rain_y.set(k, cy);
      } else {
        rain_x.set(k, wadd(cx, px(320))), rain_y.set(k, wadd(cy, px(p - 320)));
      }
      // Both speeds share one size, 16 pixels plus less than half a pixel, so each drop moves at
      // 45 degrees down and left.
      rain_speed_x.set(k, wneg(wadd(0x100000, r1)));
      rain_speed_y.set(k, wadd(0x100000, r1));
      rain_variant.set(k, r1 >> 17);
      rain_active.set(k, 1);
    }
  }
}
RECOMP_CDECL(0x43B0C0, rain_update);

void rain_draw(u32 a) {
  for (u32 k = 0; k < kRainDrops; ++k) {
    // A drop never started would show at the level's origin.
    if (rain_active.get(k) == 0) continue;
    actor* r = actor_at(a);
    r->x = rain_x.get(k), r->y = rain_y.get(k);
    // The drawn position is set one step behind, where a drop that has already moved was on the
    // frame before.
    r->drawn_x = wsub(r->x, rain_speed_x.get(k));
    r->drawn_y = wsub(r->y, rain_speed_y.get(k));
    r->anim = 0, r->frame = rain_variant.get(k);
    sprite_draw_actor_simple(a);
  }
  // Drawing borrowed the actor's record, so the animation rain_init chose is put back; the
  // position stays that of the last drop drawn.
  actor* r = actor_at(a);
  r->anim = 2, r->frame = 0;
}
RECOMP_CDECL(0x43B210, rain_draw);

namespace {
// The loop steps of the rain's update, reached only by its own jumps.
[[noreturn]] void rain_update_interior(u32 entry) {
  hle_fatal("rain_update: interior entry 0x%08X entered from outside its routine", entry);
}
}  // namespace
RECOMP_ENTRY(0x43B0F7, rain_update_interior);
RECOMP_ENTRY(0x43B1A8, rain_update_interior);
RECOMP_ENTRY(0x43B1CF, rain_update_interior);
RECOMP_ENTRY(0x43B1F1, rain_update_interior);

// --- small handlers

void turn_flag_apply(u32 a) {
  actor* r = actor_at(a);
  const u32 odd = static_cast<u32>(r->local1) & 1;
  r->anim = static_cast<i32>(1 - odd);
  // An odd local1 selects the table's upper half: local1 3 with local2 2 gives animation 0 and
  // index 6. The valid range of local2 therefore depends on that bit, 0 to 7 when even and -4 to 3
  // when odd.
  const i32 index = wadd(r->local2, odd != 0 ? 4 : 0);
  if (index < 0 || index >= static_cast<i32>(kTurnAngles))
    objects_refuse("turn_flag_apply: type %d, angle index %d outside the table of %u", r->type, index,
                   kTurnAngles);
  r->angle = turn_angle_table.get(static_cast<u32>(index));
  voice_queue_group(kTurnVoiceGroup);
}
RECOMP_CDECL(0x43B280, turn_flag_apply);

void cull_only_update(u32 a) { camera_cull_actor(a); }
RECOMP_CDECL(0x43B2D0, cull_only_update);

// Under cdecl the caller removes the arguments, so one body without parameters can stand at all
// these addresses.
void weather_empty_handler() {}
RECOMP_CDECL(0x43AE10, weather_empty_handler);
RECOMP_CDECL(0x43AE70, weather_empty_handler);
RECOMP_CDECL(0x43AE80, weather_empty_handler);
RECOMP_CDECL(0x43B050, weather_empty_handler);
RECOMP_CDECL(0x43B060, weather_empty_handler);
RECOMP_CDECL(0x43B070, weather_empty_handler);
RECOMP_CDECL(0x43B080, weather_empty_handler);
