// Internal to the rasterizer (raster.cpp and raster_packet.cpp; its tests reach in): span
// emission and submission to a packet-GPU device, and bringing a GPU-owned target back to the CPU.
#pragma once

#include "graphics/raster.h"
#include "runtime/types.h"

void raster_gpu_span_emit(tov_raster_target* target, const tov_raster_state* state, int x, int y, int count,
                          int mode, double u, double v, double du);
void raster_gpu_span(tov_raster_target* target, const tov_raster_state* state, int x, int y, int count,
                     int mode, double u, double v, double du);
int raster_gpu_rectangle(tov_raster_target* target, const tov_raster_state* state, int x, int y, int width,
                         int height, int mode, double u, double v, double du, double row_step);
void raster_gpu_submit(tov_raster_target* target);
void raster_materialize(tov_raster_target* target);
[[noreturn]] void raster_gpu_fail(const char* text);
