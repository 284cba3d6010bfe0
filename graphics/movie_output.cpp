/*
 * Supplies movie playback with one constant table of functions, whose small adapters convert
 * between the table's types and the renderer's.
 */
#include "graphics/movie_output.h"

#include "graphics/graphics_guest.h"
#include "graphics/renderer.h"

namespace {

bool gpu_owned() { return tov_graphics_gpu_owned() != 0; }

void gpu_movie(const u16* pixels, u32 width, u32 height, u32 pitch) {
  tov_graphics_movie(pixels, static_cast<int>(width), static_cast<int>(height), static_cast<int>(pitch));
}

int frame(tov_movie_frame* out) {
  tov_renderer_framebuffer fb{};
  // On failure out is left unwritten; on success it carries the renderer's own pixel pointer, with
  // no copy made here.
  if (tov_renderer_frame(&fb) != 0) return -1;
  *out = {fb.pixels, fb.width, fb.height, fb.pitch};
  return 0;
}

void fit(u32 out[4], u32 target_width, u32 target_height, u32 width, u32 height) {
  tov_renderer_rect r{};
  tov_renderer_fit(&r, target_width, target_height, width, height);
  out[0] = static_cast<u32>(r.x);
  out[1] = static_cast<u32>(r.y);
  out[2] = static_cast<u32>(r.width);
  out[3] = static_cast<u32>(r.height);
}

constexpr tov_movie_output kOutput = {gpu_owned, gpu_movie,           frame,
                                      fit,       tov_renderer_commit, tov_renderer_error};

}  // namespace

// The table has static lifetime, so the pointer stays valid and the caller must not free it.
const tov_movie_output* tov_graphics_movie_output() { return &kOutput; }
