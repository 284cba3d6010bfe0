#include "runtime/guest_string.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/runtime.h"
#include "runtime/guest_mem.h"
#include "runtime/memory.h"

namespace {

constexpr u32 kSpecMax = 32;
constexpr u32 kSpecPrefixMax = 28;  // flags, width and precision with the '%'
constexpr u32 kFlagsMax = 19;
constexpr u32 kConvBuffer = 512;

// The '%', flags, width and precision of one conversion; text past 28 characters is dropped.
struct spec_text {
  char s[kSpecMax] = {'%'};
  u32 len = 1;
  void add(char c) {
    if (len < kSpecPrefixMax) s[len++] = c;
  }
  void add_number(i32 v) {
    char num[16];
    std::snprintf(num, sizeof num, "%d", v);
    for (const char* p = num; *p; ++p) add(*p);
  }
  // The host format directive: the prefix, an optional size and the conversion character.
  const char* host(const char* size, char conv) {
    u32 n = len;
    for (const char* p = size; *p; ++p) s[n++] = *p;
    s[n++] = conv;
    s[n] = '\0';
    return s;
  }
};

bool is_flag(char c) { return c == '-' || c == '+' || c == ' ' || c == '#' || c == '0'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

u32 next_word(u32* args) {
  const u32 v = rd32(*args);
  *args += 4;
  return v;
}

u64 next_pair(u32* args) {
  const u64 lo = next_word(args);
  const u64 hi = next_word(args);
  return lo | (hi << 32);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
template <class T>
int host_format(char* buf, const char* spec, T value) {
  return std::snprintf(buf, kConvBuffer, spec, value);
}
#pragma GCC diagnostic pop

}  // namespace

u32 hle_guest_format(char* out, u64 capacity, const char* format, u32 args) {
  if (capacity == 0) return 0;
  out[0] = '\0';
  if (!format) return 0;
  u64 n = 0;
  // False once the buffer is full: the text is cut there.
  auto put = [&](char c) {
    if (n + 1 >= capacity) return false;
    out[n++] = c;
    return true;
  };
  auto put_text = [&](const char* t, int len) {
    for (int i = 0; i < len; ++i) {
      if (!put(t[i])) return false;
    }
    return true;
  };

  const char* f = format;
  bool room = true;
  while (room && *f) {
    if (*f != '%') {
      room = put(*f++);
      continue;
    }
    ++f;
    if (*f == '%') {
      room = put('%');
      ++f;
      continue;
    }
    spec_text spec;
    for (u32 flags = 0; is_flag(*f) && flags < kFlagsMax; ++flags) spec.add(*f++);
    if (*f == '*') {
      ++f;
      spec.add_number(static_cast<i32>(next_word(&args)));
    } else {
      while (is_digit(*f)) spec.add(*f++);
    }
    if (*f == '.') {
      ++f;
      if (*f == '*') {
        ++f;
        // A negative precision counts as none, as in C; "%.-3d" would be no valid host format.
        const i32 prec = static_cast<i32>(next_word(&args));
        if (prec >= 0) {
          spec.add('.');
          spec.add_number(prec);
        }
      } else {
        spec.add('.');
        while (is_digit(*f)) spec.add(*f++);
      }
    }
    bool wide = false;
    char conv = 0;
    for (;;) {
      if (f[0] == 'l' && f[1] == 'l') {
        wide = true;
        f += 2;
      } else if (*f == 'h' || *f == 'l' || *f == 'L') {
        ++f;
      } else if (f[0] == 'I' && f[1] == '6' && f[2] == '4') {
        wide = true;
        f += 3;
      } else if (f[0] == 'I' && f[1] == '3' && f[2] == '2') {
        f += 3;
      } else if (*f == 'I') {
        conv = 'I';
        ++f;
        break;
      } else {
        conv = *f;
        if (conv) ++f;
        break;
      }
    }
    if (!conv) break;  // the format ended inside the conversion

    char buf[kConvBuffer];
    int len = 0;
    switch (conv) {
      case 'd':
      case 'i':
        len = wide ? host_format(buf, spec.host("ll", conv), static_cast<long long>(next_pair(&args)))
                   : host_format(buf, spec.host("", conv), static_cast<int>(next_word(&args)));
        break;
      case 'o':
      case 'u':
      case 'x':
      case 'X':
        len = wide
                  ? host_format(buf, spec.host("ll", conv), static_cast<unsigned long long>(next_pair(&args)))
                  : host_format(buf, spec.host("", conv), static_cast<unsigned>(next_word(&args)));
        break;
      case 'c': {
        // "%llc" is no valid host format: the character is the low word either way.
        const u32 v = wide ? static_cast<u32>(next_pair(&args)) : next_word(&args);
        len = host_format(buf, spec.host("", 'c'), static_cast<int>(v));
        break;
      }
      case 'e':
      case 'E':
      case 'f':
      case 'F':
      case 'g':
      case 'G': {
        const u64 bits = next_pair(&args);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        len = host_format(buf, spec.host("", conv), d);
        break;
      }
      case 's':
      case 'S': {
        const u32 a = next_word(&args);
        len = host_format(buf, spec.host("", 's'), a ? guest_str(a) : "(null)");
        break;
      }
      case 'p':
        len = std::snprintf(buf, sizeof buf, "%08X", next_word(&args));
        break;
      default:
        // Not a conversion: the collected text and the character, literally.
        len = static_cast<int>(std::strlen(spec.host("", conv)));
        std::memcpy(buf, spec.s, static_cast<size_t>(len) + 1);
        break;
    }
    if (len > 0) room = put_text(buf, len < static_cast<int>(kConvBuffer) ? len : kConvBuffer - 1);
  }
  out[n] = '\0';
  return static_cast<u32>(n);
}

u32 hle_guest_str_or_atom(const char* s) {
  const uintptr_t v = reinterpret_cast<uintptr_t>(s);
  if (v < 0x10000) return static_cast<u32>(v);
  const uintptr_t base = reinterpret_cast<uintptr_t>(g_mem_base);
  if (g_mem_base && v >= base && v - base <= 0xFFFFFFFFu) return static_cast<u32>(v - base);
  return hle_scratch_copy(s, static_cast<u32>(std::strlen(s) + 1));
}

u32 hle_guest_strdup(const char* s) {
  if (!s) return 0;
  const size_t n = std::strlen(s) + 1;
  if (n > 0xFFFFFFFFu) return 0;
  void* p = hle_heap_alloc(static_cast<u32>(n), 0);
  if (!p) return 0;
  std::memcpy(p, s, n);
  return guest_addr(p);
}

char* tov_string_duplicate(const char* s) {
  if (!s) return nullptr;
  const size_t n = std::strlen(s) + 1;
  char* p = static_cast<char*>(std::malloc(n));
  if (p) std::memcpy(p, s, n);
  return p;
}

namespace {

// A-Z to a-z; every other byte to itself.
struct fold_table {
  u8 to[256];
  constexpr fold_table() : to() {
    for (int c = 0; c < 256; ++c) to[c] = static_cast<u8>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
  }
};
constexpr fold_table kFold;

// Sixteen bytes from p stay inside p's page, so they are readable when p is: the compares read
// whole blocks past the end of a string only there.
inline bool block_fits(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 4095) <= 4096 - 16; }

#if defined(__SSE2__)
// A-Z to a-z in each byte (bytes above 0x7F are negative as signed bytes and stay).
inline __m128i fold_block(__m128i v) {
  const __m128i upper =
      _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8('A' - 1)), _mm_cmplt_epi8(v, _mm_set1_epi8('Z' + 1)));
  return _mm_or_si128(v, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
}
#endif

// At most n bytes, sixteen at a time where both blocks lie in their pages. A block read may
// pass the string's NUL inside the page, which the address checker cannot tell from an
// overrun; the bytes past the NUL never decide a result.
template <bool Fold>
__attribute__((no_sanitize("address"))) int compare_strings(const u8* a, const u8* b, u64 n) {
  for (;;) {
    if (n == 0) return 0;
#if defined(__SSE2__)
    if (block_fits(a) && block_fits(b)) {
      __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
      __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
      if (Fold) x = fold_block(x), y = fold_block(y);  // a fold keeps 0 as 0
      // The first byte that differs or ends the first string decides.
      const __m128i zero = _mm_setzero_si128();
      const unsigned same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
      const unsigned nul = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, zero)));
      const unsigned stop = (~same & 0xFFFF) | nul;
      if (stop == 0) {
        if (n <= 16) return 0;
        a += 16, b += 16, n -= 16;
        continue;
      }
      const unsigned k = static_cast<unsigned>(__builtin_ctz(stop));
      if (k >= n) return 0;
      return Fold ? kFold.to[a[k]] - kFold.to[b[k]] : a[k] - b[k];
    }
#endif
    const int ca = Fold ? kFold.to[*a] : *a;
    const int cb = Fold ? kFold.to[*b] : *b;
    if (ca != cb) return ca - cb;
    if (ca == 0) return 0;
    ++a, ++b, --n;
  }
}

const u8* bytes_of(const char* s) { return reinterpret_cast<const u8*>(s); }

}  // namespace

int tov_string_compare_case_n(const char* a, const char* b, u64 n) {
  return compare_strings<true>(bytes_of(a), bytes_of(b), n);
}

int tov_string_compare_case(const char* a, const char* b) {
  return compare_strings<true>(bytes_of(a), bytes_of(b), ~0ull);
}

int tov_string_compare(const char* a, const char* b) {
  return compare_strings<false>(bytes_of(a), bytes_of(b), ~0ull);
}
