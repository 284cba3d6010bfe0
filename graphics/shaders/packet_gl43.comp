#version 430
// Packet shading of coverage spans: one invocation per covered pixel, one work group row per
// span. Bit-exact with the CPU coverage device: doubles, no contraction, the same wraps.
layout(local_size_x = 64) in;

struct Span {
  int x, y, count, mode;
  double u, v, du, dv;
  int scale, phase, reserved0, reserved1;
};

layout(std430, binding = 0) buffer Picture { uint pixels[]; };
layout(std430, binding = 1) readonly buffer Atlas { uint atlas[]; };
layout(std430, binding = 2) readonly buffer Table { uint table[]; };
layout(std430, binding = 3) readonly buffer Coverage { Span spans[]; };

uniform int width;
uniform uint page;
uniform uint clut;
uniform uint opcode;
uniform uint rgb;

uint byteAt(uint a) {
  a &= 1048575u;
  return (atlas[a >> 2] >> ((a & 3u) * 8u)) & 255u;
}

uint wordAt(uint a) {
  a &= 1048574u;
  return byteAt(a) | (byteAt(a + 1u) << 8);
}

uint modulate(uint c, bool keep) {
  uint result = keep ? (c & 0x8000u) : 0u;
  for (uint i = 0u; i < 3u; ++i) {
    uint n = (((rgb >> (8u * i)) & 255u) >> 3) * 32u + ((c >> (5u * i)) & 31u);
    result |= ((table[n >> 2] >> ((n & 3u) * 8u)) & 255u) << (5u * i);
  }
  return result;
}

// The low 8 bits of floor(t / 65536) (fixed) or trunc(t); 0 for values that are not finite.
// Reducing modulo 256 in doubles is exact and matches a 64-bit integer's low byte.
uint coord(double t, bool fixed_point) {
  if (isnan(t) || isinf(t)) return 0u;
  precise double c = fixed_point ? floor(t / 65536.0LF) : trunc(t);
  precise double m = c - 256.0LF * floor(c / 256.0LF);
  return uint(m) & 255u;
}

void main() {
  Span s = spans[gl_WorkGroupID.y];
  int j = int(gl_GlobalInvocationID.x);
  if (j >= s.count) return;
  int k = (j + s.phase) / s.scale;
  precise double u = s.u + double(k) * s.du;
  precise double v = s.v + double(k) * s.dv;
  uint iu = coord(u, s.mode == 1);
  uint iv = coord(v, s.mode == 1);
  uint dst = uint(s.y * width + s.x + j);

  uint code = opcode & 0xFDu;
  bool semi = (opcode & 2u) != 0u;
  bool textured = code == 0x2Cu || code == 0x64u;
  uint colour;
  if (textured) {
    uint depth = (page >> 7) & 3u;
    uint row = (page & 15u) * 128u + ((page & 16u) != 0u ? 0x80000u : 0u) + iv * 2048u;
    if (depth <= 1u) {
      uint index = byteAt(row + (depth == 0u ? iu / 2u : iu));
      if (depth == 0u) index = (iu & 1u) != 0u ? index >> 4 : index & 15u;
      colour = modulate(wordAt(clut * 32u + index * 2u), true);
    } else {
      colour = wordAt(row + 2u * iu);
    }
    if (colour == 0u) return;
    if (code == 0x64u && !semi && depth == 2u && (rgb & 255u) != 128u && ((rgb >> 8) & 255u) != 128u &&
        ((rgb >> 16) & 255u) != 128u)
      colour = modulate(colour, false);
  } else {
    colour = ((rgb & 255u) >> 3) | (((rgb >> 8) & 255u) >> 3) << 5 | (((rgb >> 16) & 255u) >> 3) << 10;
  }
  if (semi && (!textured || (colour & 0x8000u) != 0u))
    colour = ((colour >> 1) & 0x3DEFu) + ((pixels[dst] >> 1) & 0x3DEFu);
  pixels[dst] = colour;
}
