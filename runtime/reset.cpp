#include "runtime/reset.h"

#include "runtime/hle.h"

namespace {

constexpr u32 kMaxResets = 256;

struct reset_list {
  void (*fn[kMaxResets])();
  u32 n;
};

// Constant-initialised, so registrations of any translation unit find it ready.
constinit reset_list g_resets[2] = {};

}  // namespace

tov_reset_registrar::tov_reset_registrar(void (*fn)(), int last) {
  reset_list& l = g_resets[last ? 1 : 0];
  if (l.n == kMaxResets) hle_fatal("too many reset functions");
  l.fn[l.n++] = fn;
}

void tov_reset_all() {
  for (const reset_list& l : g_resets)
    for (u32 i = 0; i < l.n; ++i) l.fn[i]();
}
