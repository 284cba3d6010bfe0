// Identity of the supported store release: the digest of its TOV.exe and the manifest of the
// files an imported game folder must hold. Both are compiled in (see frontend/identity.cmake).
#pragma once

#include "runtime/types.h"

struct tov_required_asset {
  const char* path;    // relative, '/' separators, as the store installs it
  u64 size;            // bytes
  const char* sha256;  // 64 lower-case hexadecimal digits
};

struct tov_release {
  const char* executable_sha256;  // "" when the build was not given one
  const tov_required_asset* assets;
  u32 asset_count;
};

// The release values of this build. Tests link a definition of their own in its place; the
// program has only the compiled-in one, so nothing at run time can change what is accepted.
const tov_release& tov_release_values();

// 0 when the file's SHA-256 is the supported one, else 1 after a "[tov]" line.
int tov_verify_executable(const char* path);
// Compares a finished digest with the supported one; 0 on a match, else 1 (no message).
int tov_verify_executable_digest(const u8 digest[32]);
