/*
 * Checks an installed game folder, or imports one the user picks. tov_prepare_game looks at what
 * stands at the folder: a directory is checked by its layout and the digest of its executable, and
 * an absent one leads interactive runs to the picker loop. tov_install_game copies the chosen
 * source into a staging folder beside the destination, verifies the copy and renames it into
 * place, so a partly copied game never stands under the final name. Reasons for failure travel
 * back in the caller's message buffer.
 */
#include "frontend/game_install.h"

#include <strings.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/folder_picker.h"
#include "frontend/identity.h"
#include "frontend/sha256.h"
#include "platform/filesystem.h"
#include "platform/message_box.h"
#include "platform/runtime.h"

namespace {

constexpr size_t kPathMax = 4096;  // paths are at most 4,095 bytes
// Bounds the recursion of copy_entry, where each level keeps several path buffers on the stack.
// Folders nested 32 deep are copied; one more level gives ELOOP.
constexpr int kDepthMax = 32;
constexpr u64 kPiece = 65536;

constexpr const char* kMarkers[] = {"TOV.exe",        "AVI/TOV000.AVI", "AVI/TOV001.AVI",
                                    "IDL/TOV000.IDL", "LEV/TOV001.LEV", "LEV/TOV125.LEV"};
constexpr const char* kDataDirs[] = {"AVI", "IDL", "LEV", "MUS", "SFX", "VFX"};

// Together with the process id this makes staging names differ, both between attempts and between
// running processes.
u32 g_staging_sequence = 0;

// kUnknown stands apart from kAbsent so that a path that cannot be examined is not taken for a
// free one.
enum entry_kind { kAbsent = 0, kFile = 1, kDirectory = 2, kOther = 3, kUnknown = -1 };

// A link is reported as kOther, never followed.
int kind(const char* path) {
  tov_file_status st;
  if (tov_path_lstat(path, &st) != 0) return tov_fs_error() == TOV_FS_NOT_FOUND ? kAbsent : kUnknown;
  if (st.special) return kOther;
  return st.directory ? kDirectory : kFile;
}

int fail(char* message, u64 size, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
int fail(char* message, u64 size, const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(message, size, fmt, ap);
  va_end(ap);
  return -1;
}

// "%s/%s" into out; ENAMETOOLONG when it does not fit.
int join(char* out, const char* a, const char* b) {
  // snprintf returns the length it needed, so a result of 4096 or more was cut; 4095 bytes and the
  // terminator just fit.
  const int n = std::snprintf(out, kPathMax, "%s/%s", a, b);
  if (n < 0 || static_cast<size_t>(n) >= kPathMax) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return 0;
}

// The full path of a possibly relative one, links left as they are; 0 or -1 (errno).
int absolute(const char* path, char* out) {
  if (path[0] == '/') {
    if (std::strlen(path) >= kPathMax) {
      errno = ENAMETOOLONG;
      return -1;
    }
    std::strcpy(out, path);
    return 0;
  }
  char cwd[kPathMax];
  if (!tov_fs_current_directory(cwd, sizeof cwd)) return -1;
  return join(out, cwd, path);
}

// The entry of root named by rel, letter case aside.
int kind_under(const char* root, const char* rel, char* path) {
  if (tov_fs_resolve_nocase(root, rel, path, kPathMax) != 0) return errno == ENOENT ? kAbsent : kUnknown;
  return kind(path);
}

// Looks only at names and kinds, not at contents, and stops at the first entry that is missing,
// naming it in the message.
int validate_layout(const char* root, char* message, u64 size) {
  char path[kPathMax];
  for (const char* m : kMarkers)
    if (kind_under(root, m, path) != kFile)
      return fail(message, size, "Choose the original Tov installation folder. Missing or invalid: %s", m);
  for (const char* d : kDataDirs)
    if (kind_under(root, d, path) != kDirectory)
      return fail(message, size, "The selected game folder is missing %s", d);
  return 0;
}

int verify_assets(const char* root, char* message, u64 size) {
  const tov_release& release = tov_release_values();
  // With an empty manifest the loop below would pass any folder, so the import is refused instead.
  if (release.asset_count == 0)
    return fail(
        message, size,
        "This build has no manifest of the VAK release, so no game folder can be imported. Use --data PATH "
        "with an existing installation.");
  // Static to keep 64 KiB off the stack, which means two calls must not run at the same time.
  static u8 piece[kPiece];
  for (u32 i = 0; i < release.asset_count; ++i) {
    const tov_required_asset& a = release.assets[i];
    char path[kPathMax];
    if (kind_under(root, a.path, path) != kFile)
      return fail(message, size, "Missing or invalid required game file: %s", a.path);
    const int fd = tov_file_open(path, TOV_OPEN_READ | TOV_OPEN_NOFOLLOW);
    tov_file_status st;
    if (fd < 0)
      return fail(message, size, "Cannot read required game file %s: %s", a.path, tov_fs_error_text());
    // The path may have changed since kind_under looked at it, so the opened file itself is
    // examined again.
    if (tov_file_stat(fd, &st) != 0 || st.directory || st.special) {
      tov_file_close(fd);
      return fail(message, size, "Missing or invalid required game file: %s", a.path);
    }
    tov_sha256 c;
    tov_sha256_init(&c);
    u64 total = 0;
    int read_error = 0;
    // Reading goes on when total equals the size, to notice extra bytes: with a size of 65536 and
    // a file of 65537, the second read brings total to 65537 and the size test fails. Far larger
    // files are not read to their end.
    while (total <= a.size) {
      const i64 n = tov_file_read(fd, piece, sizeof piece);
      if (n < 0 && tov_fs_error() == TOV_FS_INTERRUPTED) continue;
      // Saved at once, because closing the file may change errno before the message is built.
      if (n < 0) read_error = errno;
      if (n <= 0) break;
      tov_sha256_update(&c, piece, static_cast<u64>(n));
      total += static_cast<u64>(n);
    }
    tov_file_close(fd);
    if (read_error)
      return fail(message, size, "Cannot read required game file %s: %s", a.path, std::strerror(read_error));
    if (total != a.size)
      return fail(message, size, "Required game file has an incorrect size: %s. Reinstall the game from VAK.",
                  a.path);
    u8 digest[32];
    char hex[65];
    tov_sha256_final(&c, digest);
    tov_sha256_hex(digest, hex);
    // The comparison is exact, so the manifest's digests must use the same letter case as
    // tov_sha256_hex.
    if (std::strcmp(hex, a.sha256) != 0)
      return fail(message, size,
                  "Required game file failed integrity check: %s. Reinstall the game from VAK.", a.path);
  }
  return 0;
}

// 0, or an error number.
int copy_file(const char* from, const char* to) {
  const int in = tov_file_open(from, TOV_OPEN_READ | TOV_OPEN_NOFOLLOW);
  if (in < 0) return errno;
  tov_file_status st;
  if (tov_file_stat(in, &st) != 0 || st.directory || st.special) {
    tov_file_close(in);
    return EINVAL;
  }
  // Exclusive creation turns an entry already at the target into an error instead of overwriting
  // it.
  const int out =
      tov_file_open(to, TOV_OPEN_WRITE | TOV_OPEN_CREATE | TOV_OPEN_EXCLUSIVE | TOV_OPEN_NOFOLLOW);
  if (out < 0) {
    const int e = errno;
    tov_file_close(in);
    return e;
  }
  static u8 piece[kPiece];
  int error = 0;
  for (;;) {
    const i64 n = tov_file_read(in, piece, sizeof piece);
    if (n < 0 && tov_fs_error() == TOV_FS_INTERRUPTED) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    // A write may take only part of the piece: if 40000 of 65536 bytes go out, the next call
    // writes the other 25536 from piece + 40000. A write of 0 bytes becomes EIO, since repeating
    // it might never end.
    for (i64 done = 0; done < n && !error;) {
      const i64 w = tov_file_write(out, piece + done, static_cast<u64>(n - done));
      if (w < 0 && tov_fs_error() == TOV_FS_INTERRUPTED) continue;
      if (w <= 0) error = w < 0 ? errno : EIO;
      if (w > 0) done += w;
    }
    if (error) break;
  }
  // Closing can report a write error that came late, so its result counts, but an earlier error is
  // kept.
  if (tov_file_close(out) != 0 && !error) error = errno;
  if (tov_file_close(in) != 0 && !error) error = errno;
  return error;
}

// Following these two entries would lead the recursion back into the same folder or up into its
// parent.
bool dot_entry(const char* name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// Copies source_dir/name into destination/name; 0, or an error number.
int copy_entry(const char* source_dir, const char* name, const char* destination, int depth);

// Copies everything listed in `from` into the existing folder `to`; 0 or an errno value.
int copy_children(const char* from, const char* to, int depth) {
  tov_directory* listing = tov_directory_open(from);
  if (!listing) return errno;
  int error = 0;
  for (;;) {
    // A null entry means either the end or a failure; clearing errno before the call lets it tell
    // the two apart.
    errno = 0;
    const char* entry = tov_directory_next(listing);
    if (!entry) {
      error = errno;
      break;
    }
    if (dot_entry(entry)) continue;
    char child[kPathMax];
    // A private copy of the name, so that it does not depend on the listing while the recursion
    // runs.
    std::snprintf(child, sizeof child, "%s", entry);
    if ((error = copy_entry(from, child, to, depth)) != 0) break;
  }
  tov_directory_close(listing);
  return error;
}

int copy_entry(const char* source_dir, const char* name, const char* destination, int depth) {
  char from[kPathMax], to[kPathMax];
  if (join(from, source_dir, name) != 0 || join(to, destination, name) != 0) return ENAMETOOLONG;
  const int k = kind(from);
  if (k == kFile) return copy_file(from, to);
  if (k != kDirectory) return EINVAL;  // a link, a device or an entry that cannot be examined
  if (depth == kDepthMax) return ELOOP;
  if (tov_directory_create(to) != 0) return errno;
  return copy_children(from, to, depth + 1);
}

// Removes directory/name and everything below it, never following a link; 0 or -1 (errno).
int clean_entry(const char* directory, const char* name) {
  char path[kPathMax];
  if (join(path, directory, name) != 0) return -1;
  // A link is kOther, so the link itself is removed and its target is left alone.
  if (kind(path) != kDirectory) return tov_file_remove(path);
  tov_directory* listing = tov_directory_open(path);
  if (!listing) return -1;
  int r = 0;
  for (;;) {
    errno = 0;
    const char* entry = tov_directory_next(listing);
    if (!entry) {
      if (errno) r = -1;
      break;
    }
    if (dot_entry(entry)) continue;
    char child[kPathMax];
    std::snprintf(child, sizeof child, "%s", entry);
    if (clean_entry(path, child) != 0) {
      r = -1;
      break;
    }
  }
  // Closing the listing may overwrite errno, which remove_staging prints.
  const int saved = errno;
  tov_directory_close(listing);
  if (r != 0) {
    errno = saved;
    return -1;
  }
  return tov_directory_remove(path);
}

void remove_staging(const char* staging) {
  const char* slash = std::strrchr(staging, '/');
  char parent[kPathMax];
  std::snprintf(parent, sizeof parent, "%.*s", static_cast<int>(slash - staging), staging);
  // If the only slash is the first byte, the directory is passed as an empty string, and join puts
  // the slash back.
  if (clean_entry(slash == staging ? "" : parent, slash + 1) != 0)
    std::fprintf(stderr, "[setup] cannot remove incomplete import %s: %s\n", staging, std::strerror(errno));
}

// The parent lies inside the source: equal to it or below it.
bool inside(const char* parent, const char* source, bool ignore_case) {
  const size_t n = std::strlen(source);
  const int differs = ignore_case ? strncasecmp(parent, source, n) : std::strncmp(parent, source, n);
  if (differs) return false;
  // A matching prefix must end at a path boundary: /games/tov2 is not inside /games/tov, because
  // the next byte is 2. A source that ends in a slash already has its boundary.
  return (n > 0 && source[n - 1] == '/') || parent[n] == '\0' || parent[n] == '/';
}

// Steps after the staging folder exists; the caller removes it on failure.
int fill_staging(const char* source, const char* staging, const char* destination, char* message, u64 size) {
  const int error = copy_children(source, staging, 0);
  if (error)
    return fail(message, size, "Cannot copy the game folder: %s. Links and special files are not supported.",
                std::strerror(error));
  // The source was verified before copying; this second pass covers the bytes that really reached
  // the staging folder.
  if (verify_assets(staging, message, size) != 0) return -1;
  tov_install_before_commit(staging, destination);
  // The destination was absent at the start of the import but may have appeared during the copy;
  // this rename then fails and leaves it untouched.
  if (tov_file_rename_noreplace(staging, destination) != 0)
    return fail(message, size, "Cannot finish the import without replacing existing files: %s",
                tov_fs_error_text());
  return 0;
}

}  // namespace

// A weak, empty default: a normal definition elsewhere in the program replaces it and runs after
// verification, just before the rename.
__attribute__((weak)) void tov_install_before_commit(const char*, const char*) {}

void tov_setup_error(const char* text) { tov_message_box_error("Tov setup", text); }

int tov_default_game_folder(char* buffer, u64 size) {
  // Three letters and the terminator need four bytes.
  if (size < 4) return -1;
  std::memcpy(buffer, "Tov", 4);
  return 0;
}

// The order goes from cheap checks to costly ones, and nothing is written until the source has
// passed all of them. Once the staging folder exists, a failure in fill_staging leads to its
// removal.
int tov_install_game(const char* source, const char* destination, char* message, u64 size) {
  if (kind(destination) != kAbsent)
    return fail(message, size,
                "Cannot import into %s: the destination already exists or is inaccessible. It will not be "
                "overwritten. Use --data to select an existing installation.",
                destination);
  char src[kPathMax];
  if (absolute(source, src) != 0)
    return fail(message, size, "Cannot open the selected game folder: %s", std::strerror(errno));
  if (kind(src) != kDirectory)
    return fail(message, size,
                "The selected path is not an ordinary game directory; links are not supported");
  if (validate_layout(src, message, size) != 0) return -1;

  if (std::strlen(destination) >= kPathMax) return fail(message, size, "The destination path is too long");
  char parent_text[kPathMax];
  const char* slash = std::strrchr(destination, '/');
  // The parent of "Tov" is ".", of "/Tov" it is "/", and of "/games/Tov" it is "/games".
  if (!slash)
    std::strcpy(parent_text, ".");
  else if (slash == destination)
    std::strcpy(parent_text, "/");
  else
    std::snprintf(parent_text, sizeof parent_text, "%.*s", static_cast<int>(slash - destination),
                  destination);
  char parent[kPathMax];
  if (absolute(parent_text, parent) != 0)
    return fail(message, size, "Cannot resolve the import destination: %s", std::strerror(errno));

  // By text, and by what the paths really name, so that links cannot hide the nesting.
  bool nested = inside(parent, src, true);
  char* real_parent = tov_fs_canonical_path(parent);
  char* real_src = tov_fs_canonical_path(src);
  // The second test needs both real paths; when either cannot be resolved, the test by text
  // decides alone.
  if (real_parent && real_src) nested = nested || inside(real_parent, real_src, false);
  std::free(real_parent);
  std::free(real_src);
  if (nested)
    return fail(message, size, "The import destination must not be inside the selected game folder");

  if (verify_assets(src, message, size) != 0) return -1;
  if (std::strlen(parent) + std::strlen("/.tov-import-XXXXXX") > kPathMax - 1)
    return fail(message, size, "The import destination path is too long");

  char staging[kPathMax];
  bool made = false;
  int error = EEXIST;
  // Only a name already in use leads to another attempt, with the next sequence number; any other
  // error ends the loop and is reported.
  for (int attempt = 0; attempt < 100 && !made; ++attempt) {
    // Staging shares the destination's parent because a rename cannot move a folder across file
    // systems.
    const int n = std::snprintf(staging, sizeof staging, "%s/.tov-import-%lu-%u", parent,
                                static_cast<unsigned long>(tov_runtime_process_id()), g_staging_sequence++);
    if (n < 0 || static_cast<size_t>(n) >= sizeof staging)
      return fail(message, size, "The import staging path is too long");
    if (tov_directory_create(staging) == 0)
      made = true;
    else if ((error = errno) != EEXIST)
      break;
  }
  if (!made)
    return fail(
        message, size,
        "Cannot create an import directory: %s. Move the application to a writable folder and try again.",
        std::strerror(error));

  if (fill_staging(src, staging, destination, message, size) != 0) {
    remove_staging(staging);
    return -1;
  }
  return 0;
}

// Returns 0 when the game is ready, 1 when the user cancels and -1 on failure. An existing folder
// is never repaired or replaced, and only its executable is hashed; the full manifest is checked
// during an import.
int tov_prepare_game(const char* folder, int interactive) {
  char message[1024];
  const int k = kind(folder);
  if (k == kDirectory) {
    if (validate_layout(folder, message, sizeof message) == 0) {
      char exe[kPathMax];
      tov_fs_resolve_nocase(folder, "TOV.exe", exe, sizeof exe);
      const int fd = tov_file_open(exe, TOV_OPEN_READ);
      bool ok = false;
      if (fd < 0) {
        std::fprintf(stderr, "[setup] cannot read %s: %s\n", exe, tov_fs_error_text());
      } else {
        tov_sha256 c;
        tov_sha256_init(&c);
        u8 piece[8192];
        i64 n;
        while ((n = tov_file_read(fd, piece, sizeof piece)) != 0) {
          if (n < 0 && tov_fs_error() == TOV_FS_INTERRUPTED) continue;
          if (n < 0) break;
          tov_sha256_update(&c, piece, static_cast<u64>(n));
        }
        if (n < 0) std::fprintf(stderr, "[setup] cannot hash %s: %s\n", exe, tov_fs_error_text());
        tov_file_close(fd);
        u8 digest[32];
        tov_sha256_final(&c, digest);
        // n is 0 only when the file was read to its end, so the digest of a partial read is not
        // accepted.
        ok = n == 0 && tov_verify_executable_digest(digest) == 0;
      }
      if (ok) return 0;
      std::snprintf(message, sizeof message,
                    "The installed TOV.exe is unreadable or is not the supported VAK executable");
    }
    std::fprintf(stderr, "[setup] %s; existing files in %s will not be overwritten\n", message, folder);
    if (interactive) tov_setup_error(message);
    return -1;
  }
  // A link at this path lands here too, even one that points to a folder, because kind does not
  // follow links.
  if (k != kAbsent) {
    std::snprintf(
        message, sizeof message,
        "The game destination %s is inaccessible or is not a directory. It will not be overwritten.", folder);
    std::fprintf(stderr, "[setup] %s\n", message);
    if (interactive) tov_setup_error(message);
    return -1;
  }
  if (!interactive) {
    std::fprintf(stderr,
                 "[setup] game data not found in %s; use --data PATH or launch interactively to import it\n",
                 folder);
    return -1;
  }
  // A failed import shows its reason and opens the picker again, while cancelling or a failure of
  // the picker itself ends the loop.
  for (;;) {
    char chosen[kPathMax];
    const int picked = tov_pick_game_folder(chosen, sizeof chosen, message, sizeof message);
    if (picked == 1) {
      std::fputs("[setup] game import cancelled\n", stderr);
      return 1;
    }
    if (picked != 0) {
      std::fprintf(stderr, "[setup] %s\n", message);
      tov_setup_error(message);
      return -1;
    }
    if (tov_install_game(chosen, folder, message, sizeof message) == 0) {
      std::fprintf(stderr, "[setup] copied original game to %s\n", folder);
      return 0;
    }
    std::fprintf(stderr, "[setup] %s\n", message);
    tov_setup_error(message);
    // Once something stands at the destination, each further attempt would be refused by the first
    // check in tov_install_game.
    if (kind(folder) != kAbsent) return -1;
  }
}
