// A renderer backend that presents nowhere: the game's display layer resizes and flips through
// the renderer, and tests, benchmarks and fuzz targets observe the framebuffer themselves.
#pragma once

#include <cstddef>

#include "graphics/renderer.h"

inline constexpr tov_renderer_backend kQuietRenderer = {
    [](int, char*, size_t) { return 0; },
    [](const tov_renderer_framebuffer*, char*, size_t) { return 0; },
    [](const tov_renderer_framebuffer*, char*, size_t) { return 0; },
    [](char*, size_t) { return 0; },
    [] {},
    nullptr,
    nullptr,
};
