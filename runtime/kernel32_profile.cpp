// A profile file is lines of "[section]" headers and "key=value" pairs; no comments, quoting
// or trimming. Lines are taken as a 512-byte line buffer reads them: a longer line arrives in
// pieces of at most 511 characters, each of which counts as a line.
#include "runtime/kernel32_profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_io.h"
#include "platform/filesystem.h"
#include "runtime/guest_mem.h"
#include "runtime/guest_string.h"
#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/kernel32_file.h"
#include "runtime/win32_errors.h"

namespace {

constexpr size_t kLineBuffer = 512;
constexpr size_t kHeaderMax = 255;

// The whole host file; false when it cannot be opened or read.
bool read_file(const char* host, std::string* out) {
  const int fd = tov_file_open(host, TOV_OPEN_READ);
  if (fd < 0) return false;
  char buf[4096];
  bool ok = true;
  for (;;) {
    const i64 r = tov_file_read(fd, buf, sizeof buf);
    if (r > 0) {
      out->append(buf, static_cast<size_t>(r));
    } else if (r < 0 && tov_fs_error() == TOV_FS_INTERRUPTED) {
      continue;
    } else {
      ok = r == 0;
      break;
    }
  }
  tov_file_close(fd);
  return ok;
}

// One piece of the text: [begin, end) with end just past a '\n' or at most 511 characters on.
struct piece {
  size_t begin, end;
};

bool next_piece(const std::string& text, size_t* pos, piece* p) {
  if (*pos >= text.size()) return false;
  size_t e = *pos;
  const size_t limit = std::min(text.size(), *pos + (kLineBuffer - 1));
  while (e < limit) {
    if (text[e++] == '\n') break;
  }
  *p = {*pos, e};
  *pos = e;
  return true;
}

// Compares the first n characters of a piece case-insensitively with s (which has n characters).
bool starts_with_case(const std::string& text, const piece& p, const char* s, size_t n) {
  if (p.end - p.begin < n) return false;
  const std::string head = text.substr(p.begin, n);
  return tov_string_compare_case_n(head.c_str(), s, n) == 0;
}

bool is_header(const std::string& text, const piece& p) { return p.end > p.begin && text[p.begin] == '['; }

bool is_blank(const std::string& text, const piece& p) {
  for (size_t i = p.begin; i < p.end; ++i)
    if (text[i] != '\r' && text[i] != '\n') return false;
  return true;
}

// Where a section and key were found: the header piece, the key's value range (or none), and
// the end of the block's last line that is not blank.
struct lookup {
  bool section = false;
  bool key = false;
  size_t value_begin = 0, value_end = 0;
  size_t block_last = 0;
};

lookup find(const std::string& text, const char* section, const char* key) {
  lookup r;
  char header[kHeaderMax + 1];
  std::snprintf(header, sizeof header, "[%s]", section);
  const size_t header_len = std::strlen(header);
  const size_t key_len = std::strlen(key);
  size_t pos = 0;
  piece p;
  while (next_piece(text, &pos, &p)) {
    if (is_header(text, p) && starts_with_case(text, p, header, header_len)) {
      r.section = true;
      r.block_last = p.end;
      break;
    }
  }
  if (!r.section) return r;
  // Only the first block with this header is ever looked at.
  while (next_piece(text, &pos, &p)) {
    if (is_header(text, p)) break;
    if (!is_blank(text, p)) r.block_last = p.end;
    if (!r.key && starts_with_case(text, p, key, key_len) && p.begin + key_len < p.end &&
        text[p.begin + key_len] == '=') {
      r.key = true;
      r.value_begin = p.begin + key_len + 1;
      r.value_end = r.value_begin;
      while (r.value_end < p.end && text[r.value_end] != '\r' && text[r.value_end] != '\n') ++r.value_end;
    }
  }
  return r;
}

// The value of section/key in the guest-named file; false for a missing file, section or key.
bool read_value(const char* section, const char* key, const char* file, std::string* value) {
  if (!file || !section || !key) return false;
  char host[kHlePathMax];
  hle_host_path(file, host, sizeof host);
  std::string text;
  if (!read_file(host, &text)) return false;
  const lookup l = find(text, section, key);
  if (!l.key) return false;
  // A value never exceeds one 511-character piece, so the process-wide 512-byte buffer of
  // the original holds it whole.
  value->assign(text, l.value_begin, l.value_end - l.value_begin);
  return true;
}

// atoi: blanks, an optional sign, decimal digits; wraps modulo 2^32.
i32 to_int(const char* s) {
  while (*s == ' ' || (*s >= '\t' && *s <= '\r')) ++s;
  const bool negative = *s == '-';
  if (*s == '-' || *s == '+') ++s;
  u32 v = 0;
  while (*s >= '0' && *s <= '9') v = v * 10 + static_cast<u32>(*s++ - '0');
  return static_cast<i32>(negative ? 0u - v : v);
}

int write_file(const char* host, const std::string& text) {
  char* temporary = nullptr;
  std::FILE* stream = tov_fs_replace_begin(host, &temporary);
  if (!stream) return -1;
  std::fwrite(text.data(), 1, text.size(), stream);
  const int r = tov_fs_replace_commit(stream, temporary, host);
  std::free(temporary);
  return r;
}

}  // namespace

u32 k_GetPrivateProfileStringA(u32 section, u32 key, u32 default_value, u32 buffer, u32 size, u32 file) {
  std::string value;
  if (!read_value(guest_str(section), guest_str(key), guest_str(file), &value)) {
    const char* d = guest_str(default_value);
    value = d ? d : "";
  }
  // Without room for even the terminator nothing is written and nothing is reported.
  if (!buffer || size == 0) return 0;
  const u32 n = static_cast<u32>(std::min<size_t>(value.size(), size - 1));
  guest_copy_in(buffer, value.data(), n);
  wr8(buffer + n, 0);
  return n;
}

u32 k_GetPrivateProfileIntA(u32 section, u32 key, i32 default_value, u32 file) {
  std::string value;
  if (!read_value(guest_str(section), guest_str(key), guest_str(file), &value))
    return static_cast<u32>(default_value);
  value.resize(std::min<size_t>(value.size(), 63));
  return static_cast<u32>(to_int(value.c_str()));
}

// Updates the first block of the section in place (the block reads search), so the value
// written is the value read back and repeated writes do not grow the file.
u32 k_WritePrivateProfileStringA(u32 section, u32 key, u32 value, u32 file) {
  const char* s = guest_str(section);
  const char* k = guest_str(key);
  const char* f = guest_str(file);
  if (!s || !k || !f) return 1;
  const char* v = guest_str(value);
  if (!v) v = "";

  char host[kHlePathMax];
  const int exists = hle_host_path_for_write(f, host, sizeof host, 1);
  tov_file_status st{};
  if (exists && tov_path_stat(host, &st) == 0 && st.directory) {
    hle_set_last_error(kErrorAccessDenied);  // a folder, as Windows answers
    return 0;
  }
  std::string text;
  if (exists && !read_file(host, &text)) {
    hle_set_last_error(hle_file_error_code());
    return 0;
  }
  const char* eol = text.find("\r\n") != std::string::npos ? "\r\n" : "\n";
  const auto line_start = [&](size_t at) {
    // New lines go after a line break, never into the middle of a line.
    return at > 0 && text[at - 1] != '\n' ? std::string(eol) : std::string();
  };
  const lookup l = find(text, s, k);
  if (l.key) {
    // The whole old value goes, also the part of a long line beyond the first piece.
    size_t end = l.value_end;
    while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
    text.replace(l.value_begin, end - l.value_begin, v);
  } else if (l.section) {
    text.insert(l.block_last, line_start(l.block_last) + k + "=" + v + eol);
  } else {
    text += line_start(text.size()) + "[" + s + "]" + eol + k + "=" + v + eol;
  }
  if (write_file(host, text) != 0) {
    hle_set_last_error(hle_file_error_code());
    return 0;
  }
  hle_path_changed();
  return 1;
}
