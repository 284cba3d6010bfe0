#include "frontend/sha256.h"

#include <cstring>

namespace {

constexpr u32 kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr u32 rotr(u32 x, int n) { return (x >> n) | (x << (32 - n)); }

void compress(u32 s[8], const u8* p) {
  u32 w[64];
  for (int i = 0; i < 16; ++i)
    w[i] = static_cast<u32>(p[4 * i]) << 24 | static_cast<u32>(p[4 * i + 1]) << 16 |
           static_cast<u32>(p[4 * i + 2]) << 8 | p[4 * i + 3];
  for (int i = 16; i < 64; ++i) {
    const u32 s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const u32 s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  u32 a = s[0], b = s[1], c = s[2], d = s[3], e = s[4], f = s[5], g = s[6], h = s[7];
  for (int i = 0; i < 64; ++i) {
    const u32 t1 = h + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
    const u32 t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  s[0] += a;
  s[1] += b;
  s[2] += c;
  s[3] += d;
  s[4] += e;
  s[5] += f;
  s[6] += g;
  s[7] += h;
}

}  // namespace

void tov_sha256_init(tov_sha256* c) {
  static constexpr u32 kInitial[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::memcpy(c->state, kInitial, sizeof kInitial);
  c->total = 0;
  c->fill = 0;
}

void tov_sha256_update(tov_sha256* c, const void* bytes, u64 count) {
  const u8* p = static_cast<const u8*>(bytes);
  c->total += count;
  if (c->fill) {
    const u64 take = count < 64 - c->fill ? count : 64 - c->fill;
    std::memcpy(c->block + c->fill, p, take);
    c->fill += static_cast<u32>(take);
    p += take;
    count -= take;
    if (c->fill < 64) return;
    compress(c->state, c->block);
    c->fill = 0;
  }
  for (; count >= 64; p += 64, count -= 64) compress(c->state, p);
  if (count) {
    std::memcpy(c->block, p, count);
    c->fill = static_cast<u32>(count);
  }
}

void tov_sha256_final(tov_sha256* c, u8 digest[32]) {
  const u64 bits = c->total * 8;
  c->block[c->fill++] = 0x80;
  if (c->fill > 56) {
    std::memset(c->block + c->fill, 0, 64 - c->fill);
    compress(c->state, c->block);
    c->fill = 0;
  }
  std::memset(c->block + c->fill, 0, 56 - c->fill);
  for (int i = 0; i < 8; ++i) c->block[56 + i] = static_cast<u8>(bits >> (56 - 8 * i));
  compress(c->state, c->block);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<u8>(c->state[i] >> (24 - 8 * j));
  c->fill = 0;
}

void tov_sha256_hex(const u8 digest[32], char out[65]) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (int i = 0; i < 32; ++i) {
    out[2 * i] = kHex[digest[i] >> 4];
    out[2 * i + 1] = kHex[digest[i] & 15];
  }
  out[64] = '\0';
}
