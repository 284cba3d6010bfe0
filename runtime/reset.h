// One reset of every module's mutable state, for tests: each module registers its reset
// beside its state with TOV_ON_RESET(fn); tov_reset_all() runs them all.
// (Local stand-in until the shared reset lands.)
#pragma once

#include <vector>

#include "runtime/types.h"

using tov_reset_fn = void (*)();

inline std::vector<tov_reset_fn>& tov_reset_registry() {
  static auto* r = new std::vector<tov_reset_fn>;
  return *r;
}

inline void tov_reset_all() {
  for (tov_reset_fn fn : tov_reset_registry()) fn();
}

struct tov_reset_registrar {
  explicit tov_reset_registrar(tov_reset_fn fn) { tov_reset_registry().push_back(fn); }
};

#define TOV_ON_RESET(fn) \
  static const tov_reset_registrar TOV_CAT(tov_reset_reg_, __LINE__) { fn }
