// One reset for tests: every module with mutable state registers a function that returns it to
// its start state, beside that state:
//     void lz_reset() { ... }
//     TOV_ON_RESET(lz_reset);
// tov_reset_all() runs them all (the test-support fixture calls it before and after each test).
// Module resets run in registration order and must not depend on one another; they only
// forget their own state. The guest address space itself is reset last (TOV_ON_RESET_LAST,
// kept for guest memory), so a module reset may still free guest blocks it owns.
#pragma once

#include "runtime/types.h"

void tov_reset_all();

struct tov_reset_registrar {
  tov_reset_registrar(void (*fn)(), int last);
};

#define TOV_ON_RESET(fn) \
  static const tov_reset_registrar TOV_CAT(tov_reset_at_, __LINE__) { fn, 0 }
#define TOV_ON_RESET_LAST(fn) \
  static const tov_reset_registrar TOV_CAT(tov_reset_at_, __LINE__) { fn, 1 }
