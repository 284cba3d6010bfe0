// The typed-word detector: a word is recognised the moment its last character is typed,
// whatever came before it. Words are stored last character first.
#include "game/app/app.h"
#include "game/platform/crt.h"

namespace {
constexpr u32 kHistory = 64;
constexpr u32 kWords = 11;
}  // namespace

void typed_word_feed(u32 character) {
  for (u32 i = kHistory - 1; i > 0; --i) wr8(typed_history + i, rd8(typed_history + i - 1));
  wr8(typed_history, static_cast<u8>(crt_tolower(static_cast<i8>(character & 0xFF))));
  typed_word = kNoTypedWord;
  for (u32 w = 0; w < kWords; ++w) {
    const u32 word = rd32(typed_word_table + 4 * w);
    if (word == 0) continue;
    u32 n = 0;
    while (n < kHistory && rd8(word + n) != 0 && rd8(word + n) == rd8(typed_history + n)) ++n;
    if (rd8(word + n) == 0) typed_word = static_cast<u8>(w);  // the whole word matched
  }
}
