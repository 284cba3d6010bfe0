#include "game/render/fade.h"

#include <algorithm>

#include "game/gpu/chain.h"
#include "game/render/arena.h"
#include "graphics/display_packet.h"
#include "runtime/reset.h"

namespace {

constexpr i32 kNeutralFixed = 0x800000;  // 128.0

fade_state g_fade = {{kNeutralFixed, kNeutralFixed, kNeutralFixed}, {0, 0, 0}, {0, 0, 0}};

void fade_module_reset() { g_fade = {{kNeutralFixed, kNeutralFixed, kNeutralFixed}, {0, 0, 0}, {0, 0, 0}}; }
TOV_ON_RESET(fade_module_reset);

// Tint bytes in channel order red, green, blue.
void tint_bytes(u8 out[3]) {
  out[0] = screen_tint_red;
  out[1] = screen_tint_green;
  out[2] = screen_tint_blue;
}

void set_tint(u8 red, u8 green, u8 blue) {
  screen_tint_red = red;
  screen_tint_green = green;
  screen_tint_blue = blue;
  screen_tint = red | green << 8 | blue << 16;
}

void tint_from_current() {
  set_tint(static_cast<u8>(g_fade.current[0] >> 16), static_cast<u8>(g_fade.current[1] >> 16),
           static_cast<u8>(g_fade.current[2] >> 16));
}

}  // namespace

void fade_recolour(u32 head, const u8 old[3], const u8 now[3]) {
  // b * now / old by a reciprocal: exact for every product below 2^16 and divisor below 2^8.
  // Every channel value's new value, once per call rather than once per packet.
  u32 map[3][256];
  for (u32 c = 0; c < 3; ++c) {
    const u64 reciprocal = old[c] != 0 ? ((u64{1} << 24) + old[c] - 1) / old[c] : 0;
    const u64 step = now[c] * reciprocal;  // the product b * now * reciprocal, by sums
    u64 product = 0;
    for (u32 b = 0; b < 256; ++b, product += step)
      map[c][b] = (b == old[c] ? now[c] : static_cast<u8>(product >> 24)) << (8 * c);
  }
  chain_bound bound("fade_run");
  constexpr u32 kColour = offsetof(display_packet, red);
  static_assert(offsetof(display_packet, code) == kColour + 3);
  // A link ends the chain by its low 24 bits and is otherwise followed whole: the host's packet
  // storage may lie above 16 MB.
  for (u32 p = rd32(head); !chain_link_is_end(p); p = rd32(p)) {
    if (!bound.follow_packet(p)) break;
    const u32 w = rd32(p + kColour);
    const u8 code = static_cast<u8>(w >> 24);
    if (code == 0 || code == kPacketDrawMode) continue;
    wr32(p + kColour,
         map[0][w & 0xFF] | map[1][(w >> 8) & 0xFF] | map[2][(w >> 16) & 0xFF] | (w & 0xFF000000));
  }
}

const fade_state& fade_progress() { return g_fade; }

void fade_start(u32 frames, u32 red_a, u32 red_b, u32 green_a, u32 green_b, u32 blue_a, u32 blue_b) {
  fade_active = 1;
  const u32 pairs[3][2] = {{red_a, red_b}, {green_a, green_b}, {blue_a, blue_b}};
  for (u32 c = 0; c < 3; ++c) {
    const i32 a = static_cast<i32>(pairs[c][0]), b = static_cast<i32>(pairs[c][1]);
    // The game's 32-bit sum and shift, wrapping.
    g_fade.target[c] = static_cast<i32>((pairs[c][0] + static_cast<u32>(std::max(a, b)) + 1u) << 15);
    if (frames != 0) {
      const i64 d = static_cast<i64>(
          static_cast<i32>(static_cast<u32>(g_fade.target[c]) - static_cast<u32>(g_fade.current[c])));
      g_fade.step[c] = static_cast<i32>(d / static_cast<i32>(frames));
    }
  }
  if (frames == 0) {
    for (u32 c = 0; c < 3; ++c) g_fade.current[c] = g_fade.target[c];
    tint_from_current();
  }
}

void fade_step() {
  if (fade_active == 0) return;
  bool away = false;
  for (u32 c = 0; c < 3; ++c) {
    const i32 at = g_fade.current[c], to = g_fade.target[c], step = g_fade.step[c];
    if (at == to) continue;
    away = true;
    // A step that cannot bring the channel to its target (0, or pointing away) takes it there,
    // so every fade ends.
    const i64 next = static_cast<i64>(at) + step;
    if (at < to)
      g_fade.current[c] = step <= 0 || next > to ? to : static_cast<i32>(next);
    else
      g_fade.current[c] = step >= 0 || next < to ? to : static_cast<i32>(next);
  }
  tint_from_current();
  if (!away) fade_active = 0;
}

void fade_reset() {
  set_tint(128, 128, 128);
  for (i32& c : g_fade.current) c = kNeutralFixed;
}

void fade_run() {
  u8 old[3];
  tint_bytes(old);
  if (last_drawn_chain == 0 || fade_active == 0) return;
  do {
    u8 now[3];
    tint_bytes(now);
    fade_recolour(last_drawn_chain, old, now);
    display_chain_draw(last_drawn_chain);
    tint_bytes(old);
    for (u8& c : old) c = c != 0 ? c : 1;
    fade_step();
    screen_present(1);
  } while (fade_active != 0);
}
