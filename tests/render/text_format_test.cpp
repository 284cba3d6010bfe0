// The game's formatter: the common subset against snprintf, its own quirks, the cut at 99
// characters and formats that end inside a conversion.
#include "game/render/text_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "render_fixture.h"

namespace {

class TextFormat : public render_test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    wr8(number_zero_text, '0');
    wr8(number_zero_text + 1, 0);
  }
  // Formats with the argument slots; the line written.
  std::string format(const std::string& f, const std::vector<u32>& args = {}) {
    const u32 out = scratch(kTextLineBytes + 16);
    guest_fill(out, 0x55, kTextLineBytes + 16);
    const u32 slots = scratch(4 * static_cast<u32>(args.size()) + 4);
    for (size_t i = 0; i < args.size(); ++i) wr32(slots + 4 * static_cast<u32>(i), args[i]);
    EXPECT_EQ(text_format(out, text(f), slots), out);
    return guest_str(out);
  }
};

TEST_F(TextFormat, CommonSubsetAgreesWithSnprintf) {
  struct row {
    const char *game, *c;
    i32 value;
  };
  const row rows[] = {
      {"%d", "%d", 42},        {"%d", "%d", -7},     {"%d", "%d", 0},         {"%5d", "%5d", 42},
      {"%05d", "%05d", 42},    {"%-5d", "%-5d", 42}, {"%2d", "%2d", 12345},   {"%x", "%x", 0xBEEF},
      {"%x", "%x", -1},        {"%ld", "%ld", 99},   {"%hd", "%d", 99},       {"%Ld", "%d", -99},
      {"%i", "%i", 123456789}, {"%u", "%d", -3},     {"%d", "%d", INT32_MIN}, {"a%db", "a%db", 5},
      {"%3x", "%3x", 10},      {"%c", "%c", 'Q'},    {"%5c", "%5c", 'Q'},     {"%-3c|", "%-3c|", 'Q'},
  };
  for (const row& r : rows) {
    char want[64];
    if (std::string(r.c).find('c') != std::string::npos && std::string(r.c).find('d') == std::string::npos)
      std::snprintf(want, sizeof want, r.c, static_cast<char>(r.value));
    else if (std::string(r.c) == "%ld")
      std::snprintf(want, sizeof want, r.c, static_cast<long>(r.value));
    else
      std::snprintf(want, sizeof want, r.c, r.value);
    EXPECT_EQ(format(r.game, {static_cast<u32>(r.value)}), want) << r.game;
  }
  const u32 s = text("LIVES");
  EXPECT_EQ(format("%s x%d", {s, 3}), "LIVES x3");
  EXPECT_EQ(format("[%8s]", {s}), "[   LIVES]");
  EXPECT_EQ(format("[%-8s]", {s}), "[LIVES   ]");
  EXPECT_EQ(format("[%Fs%Ns]", {s, s}), "[LIVESLIVES]");
  EXPECT_EQ(format("[%2s]", {s}), "[LIVES]");  // a width never truncates
}

TEST_F(TextFormat, TheGamesOwnQuirks) {
  struct row {
    const char* format;
    u32 value;
    const char* want;
  };
  const row rows[] = {
      {"%-05d", 42, "42000"},                  // the pad byte does not depend on the alignment
      {"%04d", static_cast<u32>(-5), "00-5"},  // pads before the sign
      {"%X", 255, "255"},                      // any other conversion is decimal
      {"%%", 17, "17"},                        // takes a slot and prints it
      {"%.2d", 8, "82d"},                      // '.' is the conversion
      {"%0d", 0, "0"},                         // the zero text of the game's data
  };
  for (const row& r : rows) EXPECT_EQ(format(r.format, {r.value}), std::string(r.want)) << r.format;
  EXPECT_EQ(format("%300d|", {7}), std::string(43, ' ') + "7|");  // the width wraps as 8 bits: 44
  // Every conversion consumes exactly one slot.
  EXPECT_EQ(format("%d %% %d", {1, 2, 3}), "1 2 3");
}

TEST_F(TextFormat, NumbersInEveryRadix) {
  const u32 out = scratch(40);
  struct row {
    u32 value, radix;
    const char* want;
  };
  const row rows[] = {{255, 16, "ff"},
                      {0xFFFFFFFF, 16, "ffffffff"},
                      {0x80000000, 10, "-2147483648"},
                      {35, 36, "z"},
                      {5, 2, "101"},
                      {0xFFFFFFFF, 2, "11111111111111111111111111111111"},
                      {1234, 1, "1234"},
                      {1234, 37, "1234"},
                      {0, 16, "0"}};
  for (const row& r : rows) {
    EXPECT_EQ(text_format_number(out, r.value, r.radix), out);
    EXPECT_STREQ(guest_str(out), r.want) << r.value << " " << r.radix;
  }
}

TEST_F(TextFormat, LongOutputIsCutAt99Characters) {
  const u32 s = text(std::string(90, 'a'));
  const std::string line = format("%s%s", {s, s});
  EXPECT_EQ(line, std::string(99, 'a'));
  EXPECT_EQ(format(std::string(150, 'b')), std::string(99, 'b'));
  EXPECT_EQ(format("%120d", {1}).size(), 99u);  // 120 fits 8 bits; its padding is cut
}

TEST_F(TextFormat, FormatsEndingInsideAConversionStopAtTheirEnd) {
  for (const char* f : {"ab%", "ab%-0", "ab%12", "ab%-0l"}) EXPECT_EQ(format(f, {5}), "ab") << f;
  // An unreadable string or argument block reads as empty or 0.
  EXPECT_EQ(format("[%s]", {0xFFFFFFF0}), "[]");
  const u32 out = scratch(kTextLineBytes);
  text_format(out, text("%d"), 0xFFFFFFFE);
  EXPECT_STREQ(guest_str(out), "0");
}

}  // namespace
