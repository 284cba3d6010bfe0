/*
 * Prints the movement code's messages to standard error, and reads game data only after checking
 * that the whole read lies in the executable's image, ending in a fatal error if it does not.
 */
#include "game/movement/diag.h"

#include <cstdarg>
#include <cstdio>
#include <set>
#include <utility>

#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/pe_loader.h"
#include "runtime/reset.h"

namespace {

std::set<std::pair<u32, u32>> g_said;
void said_reset() { g_said.clear(); }
TOV_ON_RESET(said_reset);

void vline(const char* fmt, va_list ap) {
  // Longer messages are cut to 255 characters.
  char text[256];
  std::vsnprintf(text, sizeof text, fmt, ap);
  std::fprintf(stderr, "[movement] %s\n", text);
}

void check(u32 at, u32 bytes, const char* what) {
  if (!movement_in_image(at, bytes)) hle_fatal("%s: 0x%08X lies outside the game's image", what, at);
}

}  // namespace

void movement_line(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vline(fmt, ap);
  va_end(ap);
}

void movement_line_once(u32 site, u32 value, const char* fmt, ...) {
  // The insert fails for a pair already held. The text is not part of the key, so another message
  // with the same pair stays silent.
  if (!g_said.insert({site, value}).second) return;
  va_list ap;
  va_start(ap, fmt);
  vline(fmt, ap);
  va_end(ap);
}

bool movement_in_image(u32 at, u32 bytes) { return pe_image_holds(at, bytes); }

u32 movement_image_word(u32 at, const char* what) {
  check(at, 4, what);
  return rd32(at);
}

u16 movement_image_u16(u32 at, const char* what) {
  check(at, 2, what);
  return rd16(at);
}
