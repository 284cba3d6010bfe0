/*
 * Chooses the operations table that packet drawing goes through. Each select call sets its own
 * flag and clears the other, so the last call wins; a reset clears both and the headless setting,
 * which brings back the platform's table.
 */
#include <cstdio>

#include "graphics/packet_gpu.h"
#include "graphics/packet_gpu_gldc.h"
#include "runtime/reset.h"

namespace {
int g_use_bgfx = 0;
int g_use_gldc = 0;
}  // namespace

int tov_packet_gpu_select_bgfx() {
  g_use_bgfx = 1;
  g_use_gldc = 0;
  return 0;
}

int tov_packet_gpu_select_gldc(int headless) {
  tov_gl_set_headless(headless);
  g_use_gldc = 1;
  g_use_bgfx = 0;
  return 0;
}

int tov_packet_gpu_headless() { return tov_gl_headless(); }

const tov_packet_gpu_ops* tov_packet_gpu_get() {
  // After this choice the caller gets null, not the platform's table.
  if (g_use_bgfx) return tov_packet_gpu_bgfx();
  if (g_use_gldc) return tov_packet_gpu_gldc();
  return tov_packet_gpu_platform_get();
}

// bgfx is not part of this build.
const tov_packet_gpu_ops* tov_packet_gpu_bgfx() { return nullptr; }

void tov_packet_gpu_reset() {
  g_use_bgfx = 0;
  g_use_gldc = 0;
  tov_gl_set_headless(0);
}
TOV_ON_RESET(tov_packet_gpu_reset);
