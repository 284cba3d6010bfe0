// SHA-256 (FIPS 180-4) for the executable check and the game folder import.
#pragma once

#include "runtime/types.h"

struct tov_sha256 {
  u32 state[8];
  u64 total;  // bytes fed so far
  u8 block[64];
  u32 fill;
};

void tov_sha256_init(tov_sha256* c);
void tov_sha256_update(tov_sha256* c, const void* bytes, u64 count);
void tov_sha256_final(tov_sha256* c, u8 digest[32]);
// The block function is the processor's SHA instructions where it has them, else portable code.
// Tests: force the portable one (1) or choose again (0); whether the instructions are in use.
void tov_sha256_use_portable(int on);
int tov_sha256_uses_extensions();
// 64 lower-case hexadecimal digits and a terminating NUL.
void tov_sha256_hex(const u8 digest[32], char out[65]);
