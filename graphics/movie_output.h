// Where the movie player shows its frames: the renderer's framebuffer.
#pragma once

#include "hle/winmm/movie.h"

const tov_movie_output* tov_graphics_movie_output();
