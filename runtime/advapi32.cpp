// The emulated registry: key tree, the advapi32 functions over it, and settings.reg.
#include "runtime/advapi32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/file_io.h"
#include "platform/filesystem.h"
#include "runtime/guest_mem.h"
#include "runtime/guest_string.h"
#include "runtime/handles.h"
#include "runtime/hle.h"
#include "runtime/reset.h"
#include "runtime/win32_errors.h"

const char* const g_root_names[kRegRootCount] = {"HKEY_CLASSES_ROOT",     "HKEY_CURRENT_USER",
                                                 "HKEY_LOCAL_MACHINE",    "HKEY_USERS",
                                                 "HKEY_PERFORMANCE_DATA", "HKEY_CURRENT_CONFIG"};
tov_reg_key g_roots[kRegRootCount] = {{"HKEY_CLASSES_ROOT"},     {"HKEY_CURRENT_USER"},
                                      {"HKEY_LOCAL_MACHINE"},    {"HKEY_USERS"},
                                      {"HKEY_PERFORMANCE_DATA"}, {"HKEY_CURRENT_CONFIG"}};
const char* g_reg_file = nullptr;

namespace {

constexpr u32 kCreatedNewKey = 1;
constexpr u32 kOpenedExistingKey = 2;

constexpr size_t kNameMax = 127;
// A value is only accepted (set or loaded) when the line the writer makes of it is shorter than
// kLineMax, so whatever the functions store is written and read back. The reader takes lines a
// little longer: a hand-written line may name its root short (HKCU) or a dword in few digits,
// and the writer spells both out.
constexpr size_t kLineMax = 65536;
constexpr size_t kReadLineMax = kLineMax + 32;
constexpr size_t kHexDigitsMax = kLineMax;

bool is_root(const tov_reg_key* k) { return k >= g_roots && k < g_roots + kRegRootCount; }

void copy_name(char (&dst)[128], const char* src, size_t n) {
  if (n > kNameMax) n = kNameMax;
  std::memcpy(dst, src, n);
  dst[n] = '\0';
}

// Children and values by (owner, name folded to lower case), so a lookup does not walk a level:
// loading a file with many names at one level takes time in proportion to its size.
struct name_key {
  const void* owner;
  std::string folded;
  bool operator==(const name_key&) const = default;
};
struct name_hash {
  size_t operator()(const name_key& k) const {
    return std::hash<std::string>()(k.folded) ^ (std::hash<const void*>()(k.owner) * 31);
  }
};
std::unordered_map<name_key, tov_reg_key*, name_hash> g_child_index;
std::unordered_map<name_key, tov_reg_value*, name_hash> g_value_index;

// The first kNameMax characters, ASCII letters folded as the name compare folds them.
name_key index_key(const void* owner, const char* name) {
  name_key k{owner, std::string(name, strnlen(name, kNameMax))};
  for (char& c : k.folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c | 0x20);
  return k;
}

template <class T>
T* alloc_node() {
  T* p = static_cast<T*>(std::calloc(1, sizeof(T)));
  if (!p) hle_fatal("cannot allocate registry node");
  return p;
}

tov_reg_key* find_child(tov_reg_key* key, const char* name) {
  const auto it = g_child_index.find(index_key(key, name));
  return it == g_child_index.end() ? nullptr : it->second;
}

// Walks `path` below `key`; runs of '\' count as one and a component longer than a name
// becomes several levels of at most 127 characters.
tov_reg_key* subkey(tov_reg_key* key, const char* path, bool create) {
  if (!key) return nullptr;
  if (!path) return key;
  const char* p = path;
  while (*p) {
    if (*p == '\\') {
      ++p;
      continue;
    }
    size_t n = std::strcspn(p, "\\");
    if (n > kNameMax) n = kNameMax;
    char comp[128];
    copy_name(comp, p, n);
    p += n;
    tov_reg_key* c = find_child(key, comp);
    if (!c) {
      if (!create) return nullptr;
      c = alloc_node<tov_reg_key>();
      std::memcpy(c->name, comp, sizeof comp);
      c->parent = key;
      c->next_sibling = key->first_child;
      key->first_child = c;
      g_child_index.emplace(index_key(key, c->name), c);
    }
    key = c;
  }
  return key;
}

tov_reg_value* find_value(tov_reg_key* key, const char* name) {
  const auto it = g_value_index.find(index_key(key, name ? name : ""));
  return it == g_value_index.end() ? nullptr : it->second;
}

const char* value_line(const std::string& path, const tov_reg_value* v, std::string* line);

// The path the settings file names a key by: the root's long name, then the key names.
std::string key_path(const tov_reg_key* key) {
  std::vector<const tov_reg_key*> chain;
  for (; key && !is_root(key); key = key->parent) chain.push_back(key);
  std::string path = key ? g_root_names[key - g_roots] : "";
  for (size_t i = chain.size(); i-- > 0;) {
    path.push_back('\\');
    path.append(chain[i]->name);
  }
  return path;
}

u32 set_value(tov_reg_key* key, const char* name, int type, const void* data, u64 length) {
  if (length > 0xFFFFFFFFull) return kErrorInvalidParameter;
  if (!name) name = "";
  u8* copy = static_cast<u8*>(std::malloc(static_cast<size_t>(length) + 2));
  if (!copy) return kErrorOutOfMemory;
  if (length) std::memcpy(copy, data, static_cast<size_t>(length));
  copy[length] = 0;
  copy[length + 1] = 0;
  // A value the settings file could not hold is refused now rather than left out at the flush.
  // Keys cut off the tree by RegDeleteKeyA are never written, so they take anything.
  tov_reg_value probe{};
  copy_name(probe.name, name, std::strlen(name));
  probe.type = type;
  probe.length = static_cast<u32>(length);
  probe.data = copy;
  std::string line;
  const std::string path = key_path(key);
  if (!path.empty() && value_line(path, &probe, &line) != nullptr) {
    std::free(copy);
    return kErrorInvalidParameter;
  }
  tov_reg_value* v = find_value(key, name);
  if (v) {
    std::free(v->data);
  } else {
    v = alloc_node<tov_reg_value>();
    copy_name(v->name, name, std::strlen(name));
    v->next = key->first_value;
    key->first_value = v;
    g_value_index.emplace(index_key(key, v->name), v);
  }
  v->type = type;
  v->length = static_cast<u32>(length);
  v->data = copy;
  return kErrorSuccess;
}

bool trace_on() { return std::getenv("HLE_REGTRACE") != nullptr; }

void trace_key(const char* word, const char* path) {
  if (trace_on()) std::fprintf(stderr, "[reg] %s key \"%s\"\n", word, path ? path : "(null)");
}

// A new key handle into *result (when given). A full handle table is a failure, not a handle 0.
u32 hand_out(tov_reg_key* key, u32 result) {
  if (!result) return kErrorSuccess;
  const u32 h = hle_handle_alloc(TOV_HANDLE_REGKEY, key);
  wr32(result, h);
  return h ? kErrorSuccess : kErrorTooManyOpenFiles;
}

u32 open_key(u32 key, u32 path, u32 result) {
  const char* p = guest_str(path);
  trace_key("open", p);
  tov_reg_key* k = hle_reg_key(key);
  if (!k) return kErrorInvalidHandle;
  tov_reg_key* found = subkey(k, p, false);
  if (!found) {
    if (result) wr32(result, 0);
    return kErrorFileNotFound;
  }
  return hand_out(found, result);
}

u32 create_key(u32 key, u32 path, u32 result, u32 disposition) {
  const char* p = guest_str(path);
  tov_reg_key* k = hle_reg_key(key);
  const bool existed = subkey(k, p, false) != nullptr;
  trace_key("create", p);
  if (disposition) wr32(disposition, existed ? kOpenedExistingKey : kCreatedNewKey);
  if (!k) return kErrorInvalidHandle;
  return hand_out(subkey(k, p, true), result);
}

tov_reg_key* nth_child(tov_reg_key* key, u32 index) {
  tov_reg_key* c = key->first_child;
  for (; c && index; --index) c = c->next_sibling;
  return c;
}

}  // namespace

tov_reg_key* hle_reg_key(u32 handle) {
  if (handle >= kRegRootBase && handle < kRegRootBase + kRegRootCount) return &g_roots[handle - kRegRootBase];
  return static_cast<tov_reg_key*>(hle_handle_obj(handle, TOV_HANDLE_REGKEY));
}

// --- emulated functions ----------------------------------------------------------------------
u32 r_RegOpenKeyA(u32 key, u32 path, u32 result) { return open_key(key, path, result); }

u32 r_RegOpenKeyExA(u32 key, u32 path, u32 /*options*/, u32 /*access*/, u32 result) {
  return open_key(key, path, result);
}

u32 r_RegCreateKeyA(u32 key, u32 path, u32 result) { return create_key(key, path, result, 0); }

u32 r_RegCreateKeyExA(u32 key, u32 path, u32 /*reserved*/, u32 /*cls*/, u32 /*options*/, u32 /*access*/,
                      u32 /*security*/, u32 result, u32 disposition) {
  return create_key(key, path, result, disposition);
}

u32 r_RegCloseKey(u32 key) {
  // Only key handles: a stray value must not close another kind's object.
  if (hle_handle_obj(key, TOV_HANDLE_REGKEY)) hle_handle_close(key);
  return kErrorSuccess;
}

u32 r_RegQueryValueExA(u32 key, u32 name, u32 /*reserved*/, u32 type, u32 data, u32 size) {
  const char* n = guest_str(name);
  tov_reg_key* k = hle_reg_key(key);
  tov_reg_value* v = k ? find_value(k, n) : nullptr;
  if (trace_on())
    std::fprintf(stderr, "[reg] query \"%s\" -> %s\n", n ? n : "(default)", v ? "found" : "MISSING");
  if (!v) return kErrorFileNotFound;
  if (type) wr32(type, static_cast<u32>(v->type));
  const u32 capacity = size ? rd32(size) : 0;
  if (size) wr32(size, v->length);
  if (!data) return kErrorSuccess;
  if (capacity < v->length) return kErrorMoreData;
  if (!guest_span_ok(data, v->length)) return kErrorNoAccess;
  guest_copy_in(data, v->data, v->length);
  // A string stored without its terminator still reads back as one when the buffer has room.
  const bool text = v->type == kRegSz || v->type == kRegExpandSz;
  if (text && capacity > v->length && (v->length == 0 || v->data[v->length - 1] != 0) &&
      guest_span_ok(data + v->length, 1))
    wr8(data + v->length, 0);
  return kErrorSuccess;
}

u32 r_RegSetValueExA(u32 key, u32 name, u32 /*reserved*/, u32 type, u32 data, u32 size) {
  tov_reg_key* k = hle_reg_key(key);
  if (!k) return kErrorInvalidHandle;
  // Data that is not there to copy is refused instead of read from guest address 0.
  if (size && (!data || !guest_span_ok(data, size))) return kErrorNoAccess;
  const u32 r =
      set_value(k, guest_str(name), static_cast<int>(type), data ? guest_host(data) : nullptr, size);
  if (r != kErrorSuccess) return r;
  return static_cast<u32>(hle_reg_flush());
}

u32 r_RegDeleteValueA(u32 key, u32 name) {
  tov_reg_key* k = hle_reg_key(key);
  if (!k) return kErrorFileNotFound;
  tov_reg_value* v = find_value(k, guest_str(name));
  if (!v) return kErrorFileNotFound;
  for (tov_reg_value** at = &k->first_value; *at; at = &(*at)->next) {
    if (*at == v) {
      *at = v->next;
      break;
    }
  }
  g_value_index.erase(index_key(k, v->name));
  std::free(v->data);
  std::free(v);
  return static_cast<u32>(hle_reg_flush());
}

u32 r_RegDeleteKeyA(u32 key, u32 path) {
  tov_reg_key* k = hle_reg_key(key);
  if (!k) return kErrorFileNotFound;
  const char* p = guest_str(path);
  tov_reg_key* target = (p && *p) ? subkey(k, p, false) : k;
  // A detached key has no parent any more, so deleting it again fails like a missing key.
  if (!target || target->first_child || is_root(target) || !target->parent) return kErrorFileNotFound;
  for (tov_reg_key** at = &target->parent->first_child; *at; at = &(*at)->next_sibling) {
    if (*at == target) {
      *at = target->next_sibling;
      break;
    }
  }
  g_child_index.erase(index_key(target->parent, target->name));
  target->parent = nullptr;
  target->next_sibling = nullptr;
  return static_cast<u32>(hle_reg_flush());
}

u32 r_RegEnumKeyA(u32 key, u32 index, u32 name, u32 size) {
  tov_reg_key* k = hle_reg_key(key);
  if (!k) return kErrorNoMoreItems;
  tov_reg_key* c = nth_child(k, index);
  if (!c) return kErrorNoMoreItems;
  if (size == 0) return kErrorSuccess;
  if (!name || !guest_span_ok(name, size)) return kErrorNoAccess;
  size_t n = std::strlen(c->name);
  if (n > size - 1) n = size - 1;
  guest_copy_in(name, c->name, n);
  wr8(name + static_cast<u32>(n), 0);
  return kErrorSuccess;
}

u32 r_RegEnumKeyExA(u32 key, u32 index, u32 name, u32 size, u32 /*reserved*/, u32 /*cls*/, u32 /*cls_size*/,
                    u32 /*time*/) {
  tov_reg_key* k = hle_reg_key(key);
  if (!k) return kErrorNoMoreItems;
  tov_reg_key* c = nth_child(k, index);
  if (!c) return kErrorNoMoreItems;
  if (!size) return kErrorInvalidParameter;
  const u32 n = static_cast<u32>(std::strlen(c->name));
  if (n >= rd32(size)) return kErrorMoreData;
  if (!name || !guest_span_ok(name, n + 1)) return kErrorNoAccess;
  guest_copy_in(name, c->name, n + 1);
  wr32(size, n);
  return kErrorSuccess;
}

u32 r_RegQueryInfoKeyA(u32 key, u32 /*cls*/, u32 cls_size, u32 /*reserved*/, u32 subkeys, u32 longest_subkey,
                       u32 longest_class, u32 values, u32 longest_value_name, u32 longest_value,
                       u32 security_size, u32 time) {
  tov_reg_key* k = hle_reg_key(key);
  if (!k) return kErrorInvalidHandle;
  u32 nkeys = 0, key_len = 0, nvalues = 0, name_len = 0, data_len = 0;
  for (tov_reg_key* c = k->first_child; c; c = c->next_sibling) {
    ++nkeys;
    const u32 n = static_cast<u32>(std::strlen(c->name));
    if (n > key_len) key_len = n;
  }
  for (tov_reg_value* v = k->first_value; v; v = v->next) {
    ++nvalues;
    const u32 n = static_cast<u32>(std::strlen(v->name));
    if (n > name_len) name_len = n;
    if (v->length > data_len) data_len = v->length;
  }
  if (cls_size) wr32(cls_size, 0);
  if (subkeys) wr32(subkeys, nkeys);
  if (longest_subkey) wr32(longest_subkey, key_len);
  if (longest_class) wr32(longest_class, 0);
  if (values) wr32(values, nvalues);
  if (longest_value_name) wr32(longest_value_name, name_len);
  if (longest_value) wr32(longest_value, data_len);
  if (security_size) wr32(security_size, 0);
  if (time) {
    wr32(time, 0);
    wr32(time + 4, 0);
  }
  return kErrorSuccess;
}

// --- host side -------------------------------------------------------------------------------
void hle_reg_set_dword(u32 key, const char* path, const char* name, u32 value) {
  tov_reg_key* k = subkey(hle_reg_key(key), path, true);
  if (k) set_value(k, name, kRegDword, &value, sizeof value);
}

void hle_reg_set_string(u32 key, const char* path, const char* name, const char* text) {
  tov_reg_key* k = subkey(hle_reg_key(key), path, true);
  if (k && text) set_value(k, name, kRegSz, text, std::strlen(text) + 1);
}

// --- the settings file -----------------------------------------------------------------------
namespace {

// A REG_SZ whose text holds a line end is written as its bytes in hex under this type name.
constexpr std::string_view kHexSzType = "hexsz";
// Any other value that neither "sz", "dword" nor "hex" holds as it was set (another type, a
// dword of another length, a string with inner or missing zeros) is written whole as
// "hex(TYPE):BYTES", its type in hex digits.
constexpr std::string_view kTypedHexOpen = "hex(";

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool decode_hex(std::string_view s, std::string* out) {
  if (s.size() % 2 || s.size() > kHexDigitsMax) return false;
  out->clear();
  for (size_t i = 0; i < s.size(); i += 2) {
    const int hi = hex_digit(s[i]), lo = hex_digit(s[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<char>(hi << 4 | lo));
  }
  return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The C library's unsigned conversion with base 0, whole text, at most 32 bits of magnitude; a
// minus sign negates modulo 2^32.
bool parse_dword(std::string_view s, u32* out) {
  size_t i = 0;
  while (i < s.size() && is_space(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  int base = 10;
  if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X') && i + 2 < s.size() &&
      hex_digit(s[i + 2]) >= 0) {
    base = 16;
    i += 2;
  } else if (i < s.size() && s[i] == '0') {
    base = 8;
  }
  u64 v = 0;
  size_t digits = 0;
  for (; i < s.size(); ++i, ++digits) {
    const int d = hex_digit(s[i]);
    if (d < 0 || d >= base) break;
    v = v * static_cast<u64>(base) + static_cast<u64>(d);
    if (v > 0xFFFFFFFFull) return false;
  }
  if (digits == 0 || i != s.size()) return false;
  *out = negative ? static_cast<u32>(0 - v) : static_cast<u32>(v);
  return true;
}

int root_index(std::string_view root) {
  const std::string r(root);
  for (u32 i = 0; i < kRegRootCount; ++i) {
    if (tov_string_compare_case(r.c_str(), g_root_names[i]) == 0) return static_cast<int>(i);
  }
  if (tov_string_compare_case(r.c_str(), "HKLM") == 0) return 2;
  if (tov_string_compare_case(r.c_str(), "HKCU") == 0) return 1;
  return -1;
}

// One line without its line end: ROOT\KEY PATH\NAME=TYPE:DATA.
bool apply_line(std::string_view line) {
  if (line.find('\0') != std::string_view::npos) return false;
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  const size_t colon = line.find(':', eq + 1);
  if (colon == std::string_view::npos) return false;
  const std::string_view vpath = line.substr(0, eq);
  const size_t first = vpath.find('\\');
  if (first == std::string_view::npos) return false;
  const size_t last = vpath.rfind('\\');
  const int root = root_index(vpath.substr(0, first));
  if (root < 0) return false;
  const std::string key_path(first == last ? std::string_view{} : vpath.substr(first + 1, last - first - 1));
  const std::string name(vpath.substr(last + 1));
  const std::string_view type = line.substr(eq + 1, colon - eq - 1);
  const std::string_view data = line.substr(colon + 1);

  std::string bytes;
  int t;
  if (type == "sz") {
    t = kRegSz;
    bytes.assign(data);
    bytes.push_back('\0');
  } else if (type == "dword") {
    u32 v;
    if (!parse_dword(data, &v)) return false;
    t = kRegDword;
    bytes.assign(reinterpret_cast<const char*>(&v), sizeof v);
  } else if (type == "hex") {
    if (!decode_hex(data, &bytes)) return false;
    t = kRegBinary;
  } else if (type == kHexSzType) {
    if (!decode_hex(data, &bytes) || bytes.find('\0') != std::string::npos) return false;
    t = kRegSz;
    bytes.push_back('\0');
  } else if (type.starts_with(kTypedHexOpen) && type.ends_with(')')) {
    const std::string_view digits = type.substr(kTypedHexOpen.size(), type.size() - kTypedHexOpen.size() - 1);
    if (digits.empty() || digits.size() > 8) return false;
    u32 v = 0;
    for (const char c : digits) {
      const int d = hex_digit(c);
      if (d < 0) return false;
      v = v << 4 | static_cast<u32>(d);
    }
    if (!decode_hex(data, &bytes)) return false;
    t = static_cast<int>(v);
  } else {
    return false;
  }
  tov_reg_key* k = subkey(&g_roots[root], key_path.c_str(), true);
  return set_value(k, name.c_str(), t, bytes.data(), bytes.size()) == kErrorSuccess;
}

// Splits text into lines; stops at the first line it refuses.
class settings_reader {
 public:
  explicit settings_reader(const char* name) : name_(name) {}

  // A line ends at LF, CR LF or a lone CR (the writer writes only LF).
  bool feed(const char* data, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const bool after_cr = after_cr_;
      after_cr_ = data[i] == '\r';
      if (data[i] == '\n' && after_cr) continue;
      if (data[i] == '\n' || data[i] == '\r') {
        if (!end_line()) return false;
      } else if (line_.size() + 1 >= kReadLineMax) {
        ++line_no_;
        return invalid();
      } else {
        line_.push_back(data[i]);
      }
    }
    return true;
  }

  // The last line may lack its line end.
  bool finish() { return line_.empty() || end_line(); }

 private:
  bool end_line() {
    ++line_no_;
    const std::string_view l(line_);
    const bool ok = l.empty() || l[0] == '#' || apply_line(l);
    line_.clear();
    return ok || invalid();
  }

  bool invalid() {
    std::fprintf(stderr, "[reg] invalid settings in %s at line %u\n", name_, line_no_);
    return false;
  }

  const char* name_;
  std::string line_;
  u32 line_no_ = 0;
  bool after_cr_ = false;
};

void append_hex(std::string* out, const u8* data, size_t n) {
  static const char kDigits[] = "0123456789abcdef";
  for (size_t i = 0; i < n; ++i) {
    out->push_back(kDigits[data[i] >> 4]);
    out->push_back(kDigits[data[i] & 15]);
  }
}

// The line for one value, or null with the reason it cannot be written so that it reads back.
const char* value_line(const std::string& path, const tov_reg_value* v, std::string* line) {
  if (std::strpbrk(v->name, "\\=\r\n")) return "the value name holds '\\', '=' or a line end";
  if (path.find_first_of("=\r\n") != std::string::npos) return "a key name holds '=' or a line end";
  *line = path;
  line->push_back('\\');
  line->append(v->name);
  line->push_back('=');
  const char* text = reinterpret_cast<const char*>(v->data);
  // A string reads back as its text and one zero: only one of that shape is written as text.
  const bool plain_text = v->type == kRegSz && v->length > 0 && std::strlen(text) + 1 == v->length;
  if (plain_text) {
    const size_t n = v->length - 1;
    if (std::strpbrk(text, "\r\n")) {
      if (2 * n > kHexDigitsMax) return "the text is too long to store with its line ends";
      line->append(kHexSzType);
      line->push_back(':');
      append_hex(line, v->data, n);
    } else {
      line->append("sz:");
      line->append(text, n);
    }
  } else if (v->type == kRegDword && v->length == 4) {
    u32 value;
    std::memcpy(&value, v->data, sizeof value);
    char buf[24];
    std::snprintf(buf, sizeof buf, "dword:0x%X", value);
    line->append(buf);
  } else {
    if (2 * static_cast<u64>(v->length) > kHexDigitsMax) return "the data is too long";
    if (v->type == kRegBinary) {
      line->append("hex:");
    } else {
      char buf[24];
      std::snprintf(buf, sizeof buf, "hex(%x):", static_cast<u32>(v->type));
      line->append(buf);
    }
    append_hex(line, v->data, v->length);
  }
  if (line->size() >= kLineMax) return "the line is too long";
  line->push_back('\n');
  return nullptr;
}

// Control characters would split the diagnostic line.
std::string printable(const std::string& s) {
  std::string out(s);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return out;
}

// Values of each key in list order, then its children in list order, depth first. A value the
// file cannot hold is left out and reported on its own line.
void save_tree(std::FILE* f, tov_reg_key* root, const char* root_name) {
  struct frame {
    tov_reg_key* key;
    size_t parent_len;
  };
  std::vector<frame> stack{{root, 0}};
  std::string path;
  std::string line;
  std::vector<tov_reg_key*> children;
  while (!stack.empty()) {
    const frame fr = stack.back();
    stack.pop_back();
    if (fr.key == root) {
      path = root_name;
    } else {
      path.resize(fr.parent_len);
      path.push_back('\\');
      path.append(fr.key->name);
    }
    for (const tov_reg_value* v = fr.key->first_value; v; v = v->next) {
      if (const char* why = value_line(path, v, &line)) {
        std::fprintf(stderr, "[reg] %s\\%s left out of %s: %s\n", printable(path).c_str(),
                     printable(v->name).c_str(), g_reg_file, why);
        continue;
      }
      std::fwrite(line.data(), 1, line.size(), f);
    }
    children.clear();
    for (tov_reg_key* c = fr.key->first_child; c; c = c->next_sibling) children.push_back(c);
    for (size_t i = children.size(); i-- > 0;) stack.push_back({children[i], path.size()});
  }
}

}  // namespace

int hle_reg_parse(const char* name, const char* text, u64 size) {
  settings_reader r(name);
  return r.feed(text, static_cast<size_t>(size)) && r.finish() ? 0 : 1;
}

int hle_reg_load(const char* path) {
  g_reg_file = nullptr;
  // Without blocking: a FIFO in its place must not hang start-up in the open.
  const int fd = tov_file_open(path, TOV_OPEN_READ | TOV_OPEN_NONBLOCK);
  if (fd < 0) {
    if (tov_fs_error() == TOV_FS_NOT_FOUND) {
      g_reg_file = path;
      return 0;
    }
    std::fprintf(stderr, "[reg] cannot read %s: %s\n", path, tov_fs_error_text());
    return 1;
  }
  tov_file_status st{};
  if (tov_file_stat(fd, &st) != 0 || st.directory || st.special) {
    std::fprintf(stderr, "[reg] cannot read %s: not a regular file\n", path);
    tov_file_close(fd);
    return 1;
  }
  settings_reader r(path);
  char buf[16384];
  for (;;) {
    const auto n = tov_file_read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (tov_fs_error() == TOV_FS_INTERRUPTED) continue;
      std::fprintf(stderr, "[reg] error reading %s: %s\n", path, tov_fs_error_text());
      tov_file_close(fd);
      return 1;
    }
    if (!r.feed(buf, static_cast<size_t>(n))) {
      tov_file_close(fd);
      return 1;
    }
  }
  if (!r.finish()) {
    tov_file_close(fd);
    return 1;
  }
  if (tov_file_close(fd) != 0) {
    std::fprintf(stderr, "[reg] error closing %s: %s\n", path, tov_fs_error_text());
    return 1;
  }
  g_reg_file = path;
  return 0;
}

int hle_reg_flush() {
  if (!g_reg_file) return 0;
  char* temporary = nullptr;
  std::FILE* f = tov_fs_replace_begin(g_reg_file, &temporary);
  if (!f) {
    std::fprintf(stderr, "[reg] cannot create settings file for %s: %s\n", g_reg_file, tov_fs_error_text());
    return static_cast<int>(kErrorAccessDenied);
  }
  for (u32 i = 0; i < kRegRootCount; ++i) save_tree(f, &g_roots[i], g_root_names[i]);
  const int r = tov_fs_replace_commit(f, temporary, g_reg_file);
  std::free(temporary);
  if (r != 0) {
    std::fprintf(stderr, "[reg] cannot save settings to %s: %s\n", g_reg_file, tov_fs_error_text());
    return static_cast<int>(kErrorAccessDenied);
  }
  return 0;
}

void hle_reg_clear() {
  std::vector<tov_reg_key*> keys;
  for (tov_reg_key& r : g_roots) {
    for (tov_reg_key* c = r.first_child; c; c = c->next_sibling) {
      keys.push_back(c);
      g_child_index.erase(index_key(&r, c->name));
    }
    for (tov_reg_value* v = r.first_value; v;) {
      tov_reg_value* next = v->next;
      g_value_index.erase(index_key(&r, v->name));
      std::free(v->data);
      std::free(v);
      v = next;
    }
    r.first_child = nullptr;
    r.first_value = nullptr;
  }
  while (!keys.empty()) {
    tov_reg_key* k = keys.back();
    keys.pop_back();
    for (tov_reg_key* c = k->first_child; c; c = c->next_sibling) {
      keys.push_back(c);
      g_child_index.erase(index_key(k, c->name));
    }
    for (tov_reg_value* v = k->first_value; v;) {
      tov_reg_value* next = v->next;
      g_value_index.erase(index_key(k, v->name));
      std::free(v->data);
      std::free(v);
      v = next;
    }
    std::free(k);
  }
  g_reg_file = nullptr;
}
TOV_ON_RESET(hle_reg_clear);
