/*
 * Computes SHA-256 digests of byte streams and writes digests as hexadecimal text. A caller runs
 * tov_sha256_init, then tov_sha256_update as often as needed, then tov_sha256_final; between calls
 * the context holds the chaining state, the byte total and a partial block whose fill stays below
 * 64. Full blocks go through the shared pointer g_sha256_blocks, either to the x86 SHA
 * instructions or to the portable loop. Both take and leave the state as the same eight words, so
 * the pointer may change between calls, even in mid-message.
 */
#include "frontend/sha256.h"

#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
// Left undefined on other processors, where the #if tests below read it as 0.
#define TOV_SHA256_X86 1
#endif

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

// n must be 1 to 31; with 0 the left shift would be by 32, which is undefined for a 32-bit value.
constexpr u32 rotr(u32 x, int n) { return (x >> n) | (x << (32 - n)); }

void compress(u32 s[8], const u8* p) {
  u32 w[64];
  // Message words are big-endian; building them from bytes works on any host byte order and with p
  // unaligned.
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
    // Shift from h upward so that each variable takes its neighbour's old value; e must use d
    // before d is replaced.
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

void compress_portable(u32 s[8], const u8* p, u64 blocks) {
  for (; blocks != 0; --blocks, p += 64) compress(s, p);
}

#if TOV_SHA256_X86
// The processor's SHA-256 rounds: the state lives as ABEF and CDGH, four rounds per group of
// message words, the schedule kept in four vectors.
__attribute__((target("sha,sse4.1,ssse3"))) void compress_sha_ni(u32 s[8], const u8* p, u64 blocks) {
  // Reverses the bytes within each 32-bit word, as the message is big-endian and the vector lanes
  // are little-endian.
  const __m128i swap = _mm_set_epi64x(0x0c0d0e0f08090a0bll, 0x0405060700010203ll);
  __m128i t = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&s[0])), 0xB1);     // CDAB
  __m128i cdgh = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&s[4])), 0x1B);  // EFGH
  __m128i abef = _mm_alignr_epi8(t, cdgh, 8);
  cdgh = _mm_blend_epi16(cdgh, t, 0xF0);
  for (; blocks != 0; --blocks, p += 64) {
    const __m128i abef_in = abef, cdgh_in = cdgh;
    __m128i m[4];
#pragma GCC unroll 16
    for (int g = 0; g < 16; ++g) {
      if (g < 4) m[g] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * g)), swap);
      __m128i k = _mm_add_epi32(m[g % 4], _mm_loadu_si128(reinterpret_cast<const __m128i*>(&kRound[4 * g])));
      // Each call does two rounds, and its result is the new ABEF while the old ABEF becomes CDGH.
      // After the second call, which takes the upper two words of k, both names are right again.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, k);
      // Group g finishes the words of group g + 1: g = 3 makes w[16..19] and g = 14 makes
      // w[60..63], the last ones.
      if (g >= 3 && g <= 14) {
        __m128i& next = m[(g + 1) % 4];
        // Adds the w[i - 7] terms, which straddle two vectors. This needs m[(g + 3) % 4] as it
        // was, so it must come before the msg1 step below overwrites that vector.
        next = _mm_add_epi32(next, _mm_alignr_epi8(m[g % 4], m[(g + 3) % 4], 4));
        next = _mm_sha256msg2_epu32(next, m[g % 4]);
      }
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(k, 0x0E));
      // Starts the words that group g + 2 completes, adding the s0 terms to the oldest vector.
      if (g >= 1 && g <= 12) m[(g + 3) % 4] = _mm_sha256msg1_epu32(m[(g + 3) % 4], m[g % 4]);
    }
    abef = _mm_add_epi32(abef, abef_in);
    cdgh = _mm_add_epi32(cdgh, cdgh_in);
  }
  t = _mm_shuffle_epi32(abef, 0x1B);                                                    // FEBA
  cdgh = _mm_shuffle_epi32(cdgh, 0xB1);                                                 // DCHG
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&s[0]), _mm_blend_epi16(t, cdgh, 0xF0));  // DCBA
  _mm_storeu_si128(reinterpret_cast<__m128i*>(&s[4]), _mm_alignr_epi8(cdgh, t, 8));     // HGFE
}

bool has_sha_ni() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
  // Read these bits now, because the leaf 7 query overwrites c.
  const bool ssse3 = c & (1u << 9), sse41 = c & (1u << 19);
  if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
  return ssse3 && sse41 && (b & (1u << 29));
}
#endif

using blocks_fn = void (*)(u32[8], const u8*, u64);

// Chosen once, by what the processor offers.
blocks_fn pick_blocks() {
#if TOV_SHA256_X86
  if (has_sha_ni()) return &compress_sha_ni;
#endif
  return &compress_portable;
}

blocks_fn g_sha256_blocks = pick_blocks();

}  // namespace

void tov_sha256_use_portable(int on) { g_sha256_blocks = on ? &compress_portable : pick_blocks(); }

int tov_sha256_uses_extensions() {
#if TOV_SHA256_X86
  return g_sha256_blocks == &compress_sha_ni;
#else
  return 0;
#endif
}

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
    // With fill 60 and count 200, 4 bytes complete the block, 192 go straight from the caller's
    // memory as three blocks, and 4 are kept.
    const u64 take = count < 64 - c->fill ? count : 64 - c->fill;
    std::memcpy(c->block + c->fill, p, take);
    c->fill += static_cast<u32>(take);
    p += take;
    count -= take;
    if (c->fill < 64) return;
    g_sha256_blocks(c->state, c->block, 1);
    c->fill = 0;
  }
  if (count >= 64) {
    g_sha256_blocks(c->state, p, count / 64);
    // Uses the full count, so it must precede the masking.
    p += count & ~u64{63};
    count &= 63;
  }
  if (count) {
    std::memcpy(c->block, p, count);
    c->fill = static_cast<u32>(count);
  }
}

void tov_sha256_final(tov_sha256* c, u8 digest[32]) {
  const u64 bits = c->total * 8;
  c->block[c->fill++] = 0x80;
  // The length needs the last 8 bytes. A 55-byte message gives fill 56 and fits in one block; a
  // 56-byte one gives 57, so the length goes into a second block.
  if (c->fill > 56) {
    std::memset(c->block + c->fill, 0, 64 - c->fill);
    g_sha256_blocks(c->state, c->block, 1);
    c->fill = 0;
  }
  std::memset(c->block + c->fill, 0, 56 - c->fill);
  for (int i = 0; i < 8; ++i) c->block[56 + i] = static_cast<u8>(bits >> (56 - 8 * i));
  g_sha256_blocks(c->state, c->block, 1);
  for (int i = 0; i < 8; ++i)
    for (int j = 0; j < 4; ++j) digest[4 * i + j] = static_cast<u8>(c->state[i] >> (24 - 8 * j));
  // Only fill is reset; state and total keep their old values, so a new message needs
  // tov_sha256_init first.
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
