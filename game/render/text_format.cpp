#include "game/render/text_format.h"

#include <cstring>

#include "game/render/guest_text.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

namespace {

// Longest number text: a sign and 32 binary digits.
constexpr u32 kNumberBytes = 34;

// The digits of value into out (terminated); their count.
u32 number_text(char* out, u32 value, u32 radix) {
  if (value == 0) {
    // The game's zero text; two bytes, the second its terminator.
    out[0] = static_cast<char>(rd8(number_zero_text));
    out[1] = static_cast<char>(rd8(number_zero_text + 1));
    out[2] = 0;
    return static_cast<u32>(std::strlen(out));
  }
  if (radix < 2 || radix > 36) radix = 10;
  u32 n = 0;
  u32 magnitude = value;
  if (radix == 10 && static_cast<i32>(value) < 0) {
    out[n++] = '-';
    magnitude = 0u - value;
  }
  char digits[32];
  u32 count = 0;
  do {
    const u32 d = magnitude % radix;
    digits[count++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
    magnitude /= radix;
  } while (magnitude != 0);
  while (count) out[n++] = digits[--count];
  out[n] = 0;
  return n;
}

bool size_prefix(u8 c) { return c == 'h' || c == 'l' || c == 'F' || c == 'N' || c == 'L'; }

// The output line, cut at its last character.
struct line {
  char text[kTextLineBytes];
  u32 n = 0;
  void put(char c) {
    if (n < kTextLineBytes - 1) text[n++] = c;
  }
  void pad(char c, i32 count) {
    for (i32 i = 0; i < count; ++i) put(c);
  }
};

// Jump targets inside the formatter's loops, reached only by its own jumps.
[[noreturn]] void format_interior(u32 entry) {
  hle_fatal("text_format: interior entry 0x%08X entered from outside its routine", entry);
}
RECOMP_ENTRY(0x44494E, format_interior);
RECOMP_ENTRY(0x4449BB, format_interior);
RECOMP_ENTRY(0x444A2A, format_interior);
RECOMP_ENTRY(0x444A3D, format_interior);
RECOMP_ENTRY(0x444BC3, format_interior);
RECOMP_ENTRY(0x444BC7, format_interior);

}  // namespace

u32 text_format(u32 buffer, u32 format, u32 arguments) {
  guest_reader fmt, args, strings;
  line out;
  u32 i = format, slot = arguments;
  while (fmt.byte(i) != 0) {
    const u8 c = fmt.byte(i++);
    if (c != '%') {
      out.put(static_cast<char>(c));
      continue;
    }
    bool left = false, zero = false;
    if (fmt.byte(i) == '-') {
      left = true;
      ++i;
    }
    if (fmt.byte(i) == '0') {
      zero = true;
      ++i;
    }
    i8 width = 0;  // the game's 8-bit width: further digits wrap
    for (u8 d = fmt.byte(i); d >= '0' && d <= '9'; d = fmt.byte(++i))
      width = static_cast<i8>(width * 10 + (d - '0'));
    while (size_prefix(fmt.byte(i))) ++i;
    const u8 t = fmt.byte(i);
    if (t == 0) break;  // the format ends inside the conversion
    ++i;
    const u32 value = args.word(slot);
    slot += 4;
    char work[kNumberBytes];
    const char* text = work;
    u32 len = 0;
    u32 from = 0;  // a string's guest address
    if (t == 'c') {
      work[0] = static_cast<char>(value & 0xFF);
      work[1] = 0;
      len = work[0] != 0 ? 1 : 0;
    } else if (t == 's') {
      from = value;
      // Only what can still reach the line is measured.
      while (len < kTextLineBytes && strings.byte(from + len) != 0) ++len;
      text = nullptr;
    } else {
      len = number_text(work, value, t == 'x' ? 16 : 10);
    }
    const i32 pad = width > 0 && width > static_cast<i32>(len) ? width - static_cast<i32>(len) : 0;
    const char fill = zero ? '0' : ' ';
    if (!left) out.pad(fill, pad);
    for (u32 k = 0; k < len; ++k) out.put(text ? text[k] : static_cast<char>(strings.byte(from + k)));
    if (left) out.pad(fill, pad);
  }
  out.text[out.n] = 0;
  guest_copy_in(buffer, out.text, out.n + 1);
  return buffer;
}

u32 text_format_number(u32 buffer, u32 value, u32 radix) {
  char work[kNumberBytes];
  const u32 n = number_text(work, value, radix);
  guest_copy_in(buffer, work, n + 1);
  return buffer;
}
