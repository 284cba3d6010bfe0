// The OpenGL 4.3 compute packet backend (tov_packet_gpu_platform_get): one storage buffer of
// 32-bit words per target, composited by one compute shader, with video memory mirrored on the
// CPU so that only what a textured packet can read and that changed is uploaded.
#pragma once

#include "graphics/packet_gpu.h"

struct tov_gl43_target {
  u32 width, height;
  u32 storage;  // GL buffer: width x height words, BGR555 in the low 16 bits
  u32* staging;
};

// Bytes of video memory and modulation table compared with and sent to the device since the
// device opened; for tests and benchmarks.
struct tov_gl43_traffic {
  u64 compared, uploaded;
};
tov_gl43_traffic tov_gl43_traffic_get();

// Replaces the shader source of the next opening (null: the built-in one); for tests.
void tov_gl43_shader_source(const char* text);
