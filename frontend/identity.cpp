/*
 * Decides whether an executable is the supported release by comparing its SHA-256 with the digest
 * compiled into the build. The file is read in pieces through the hash, and the finished digest
 * goes to the comparison, which takes the expected text from the release record. Read errors, a
 * mismatch and a build without a digest all give 1.
 */
#include "frontend/identity.h"

#include <cstdio>
#include <cstring>

#include "frontend/release_values.h"
#include "frontend/sha256.h"
#include "platform/filesystem.h"

namespace {

constexpr const char kNotConfigured[] = "(no supported digest was configured for this build; see README.md)";

}  // namespace

// Being weak, this definition gives way at link time to an ordinary one.
__attribute__((weak)) const tov_release& tov_release_values() {
  // The last element of kReleaseAssets is left out of the count: an array of 5 gives 4.
  static const tov_release r{kReleaseExecutableSha256, kReleaseAssets,
                             static_cast<u32>(sizeof kReleaseAssets / sizeof kReleaseAssets[0] - 1)};
  return r;
}

int tov_verify_executable_digest(const u8 digest[32]) {
  const char* expected = tov_release_values().executable_sha256;
  char found[65];
  tov_sha256_hex(digest, found);
  // A build without a digest accepts nothing.
  return expected && std::strlen(expected) == 64 && std::strcmp(found, expected) == 0 ? 0 : 1;
}

int tov_verify_executable(const char* path) {
  const int fd = tov_file_open(path, TOV_OPEN_READ);
  if (fd < 0) {
    std::fprintf(stderr, "[tov] cannot read executable %s\n", path);
    return 1;
  }
  tov_sha256 c;
  tov_sha256_init(&c);
  u8 piece[8192];
  bool failed = false;
  for (;;) {
    const i64 n = tov_file_read(fd, piece, sizeof piece);
    // An interrupted read has delivered nothing, so it is repeated and the hash stays intact.
    if (n < 0 && tov_fs_error() == TOV_FS_INTERRUPTED) continue;
    if (n < 0) failed = true;
    if (n <= 0) break;
    tov_sha256_update(&c, piece, static_cast<u64>(n));
  }
  if (tov_file_close(fd) != 0) failed = true;
  if (failed) {
    std::fprintf(stderr, "[tov] cannot hash executable %s\n", path);
    return 1;
  }
  u8 digest[32];
  tov_sha256_final(&c, digest);
  if (tov_verify_executable_digest(digest) == 0) return 0;
  char found[65];
  tov_sha256_hex(digest, found);
  const char* expected = tov_release_values().executable_sha256;
  std::fprintf(stderr, "[tov] unsupported executable SHA-256 %s; expected %s\n", found,
               expected && *expected ? expected : kNotConfigured);
  return 1;
}
