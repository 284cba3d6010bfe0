// The guest C runtime: the command tail, exit and its handlers, rand, tolower, atof and printf.
#include "game/platform/crt.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/app/crt_startup.h"
#include "runtime/recomp.h"
#include "support/game_kit.h"

namespace {

// Calls the guest C runtime's routines one by one, with strings placed in guest memory by text(),
// and compares each result with a fixed expectation. The command tail, printf and atof tests loop
// over tables of cases. The exit test works differently: it registers handlers by guest address,
// lets crt_exit end a death-test child and reads the handlers' letters from its stderr. For that
// the address constants, the handler functions and the RECOMP_CDECL lines must agree.
class Crt : public tov_test::GameTest {};

TEST_F(Crt, CommandTailSkipsTheProgramName) {
  struct tail_case {
    const char* line;
    const char* tail;
  };
  const tail_case cases[] = {
      {"TOV.exe -start", "-start"},
      {"TOV.exe   J fast", "J fast"},
      {"\"C:\\Program Files\\TOV.exe\" Jx", "Jx"},
      {"\"C:\\Program Files\\TOV.exe\"Jx", "Jx"},
      {"TOV.exe", ""},
      {"\"unterminated name", ""},
      {"", ""},
  };
  for (const tail_case& c : cases) {
    const u32 line = text(c.line);
    EXPECT_STREQ(guest_str(crt_command_tail(line)), c.tail) << c.line;
  }
  // Address 0 gives address 0 back, whereas an empty line gives an empty string.
  EXPECT_EQ(crt_command_tail(0), 0u);
}

// printf writes the formatted text on the process's standard output, nothing more.
TEST_F(Crt, PrintfWritesTheFormattedTextOnStandardOutput) {
  struct print_case {
    const char* format;
    std::vector<u32> args;
    std::string out;
  };
  const std::string long_text(1500, 'x');
  const print_case cases[] = {
      {"surface %d under %d\n", {7, static_cast<u32>(-3)}, "surface 7 under -3\n"},
      {"%s=%04X", {text("kind"), 0xBEEF}, "kind=BEEF"},
      {"%u%%", {100}, "100%"},
      {"", {}, ""},
      {long_text.c_str(), {}, std::string(1023, 'x')},  // the formatter's 1,024-byte bound
  };
  for (const print_case& c : cases) {
    SCOPED_TRACE(std::string(c.format).substr(0, 40));
    const u32 format = text(c.format);
    // Both streams are captured, so text that strays to stderr fails the case. GoogleTest allows
    // one capture per stream at a time, so each must be collected before the next case begins.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // The braced argument list has its length fixed at the call, so the vector is unpacked by
    // size. A case with three arguments would need its own branch.
    switch (c.args.size()) {
      case 0:
        crt_printf(format);
        break;
      case 1:
        crt_printf(format, {c.args[0]});
        break;
      default:
        crt_printf(format, {c.args[0], c.args[1]});
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.out);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST_F(Crt, RandIsTheRuntimesLinearCongruentialGenerator) {
  // Seed 1 until srand; the well-known first values of this generator.
  for (int v : {41, 18467, 6334, 26500, 19169}) EXPECT_EQ(crt_rand(), v);
  crt_srand(1);
  EXPECT_EQ(crt_rand(), 41);
  // With this generator's well-known constants, seed 0 gives 0 * 214013 + 2531011 = 2531011, and
  // 2531011 >> 16 is 38.
  crt_srand(0);
  EXPECT_EQ(crt_rand(), 38);
  crt_srand(0xFFFFFFFFu);
  for (int i = 0; i < 1000; ++i) {
    const int v = crt_rand();
    ASSERT_TRUE(v >= 0 && v <= 0x7FFF) << v;
  }
}

TEST_F(Crt, ToLowerFoldsOnlyAsciiCapitals) {
  EXPECT_EQ(crt_tolower('A'), 'a');
  EXPECT_EQ(crt_tolower('Z'), 'z');
  // '@' and '[' are the neighbours of 'A' and 'Z', so a range that is off by one shows here.
  for (int c : {int{'@'}, int{'['}, int{'a'}, int{'z'}, int{'0'}, 0xC0, 0, -1})
    EXPECT_EQ(crt_tolower(c), c) << c;
}

TEST_F(Crt, AtofReadsTheDecimalPrefix) {
  struct atof_case {
    const char* text;
    double value;
  };
  // An exponent without digits is dropped, so "1e+" reads as 1. "0x10" stops at the x and gives 0.
  const atof_case cases[] = {
      {"1.0", 1.0},     {"  -2.5e2x", -250.0},
      {"3.", 3.0},      {".5", 0.5},
      {"+7", 7.0},      {"1.5E-1", 0.15},
      {"1e", 1.0},      {"1e+", 1.0},
      {"0x10", 0.0},    {"inf", 0.0},
      {"nan", 0.0},     {"", 0.0},
      {"-", 0.0},       {".", 0.0},
      {"\t\n12", 12.0},
  };
  for (const atof_case& c : cases) EXPECT_DOUBLE_EQ(crt_atof(text(c.text)), c.value) << c.text;
  EXPECT_EQ(crt_atof(0), 0.0);
}

// Exit handlers at test addresses: each prints its letter.
constexpr u32 kHandlerA = 0x0E000000;
constexpr u32 kHandlerB = 0x0E000010;
constexpr u32 kHandlerC = 0x0E000020;
void handler_a() { std::fputs("A\n", stderr); }
void handler_c() { std::fputs("C\n", stderr); }
void handler_b() {
  std::fputs("B\n", stderr);
  crt_atexit(kHandlerC);  // registered while exiting: runs next
}
RECOMP_CDECL(kHandlerA, handler_a);
RECOMP_CDECL(kHandlerB, handler_b);
RECOMP_CDECL(kHandlerC, handler_c);

TEST_F(Crt, ExitRunsTheHandlersLastFirstThenEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // B was registered last and runs first. It adds C, which runs before the older A.
  EXPECT_EXIT(
      {
        crt_atexit(kHandlerA);
        crt_atexit(kHandlerB);
        std::fflush(stderr);
        crt_exit(7);
      },
      testing::ExitedWithCode(7), "^B\nC\nA\n");
}

TEST_F(Crt, AtexitHoldsThirtyTwoHandlers) {
  for (int i = 0; i < 32; ++i) EXPECT_EQ(crt_atexit(kHandlerA), 0);
  // The same address may be held many times; the 33rd registration is refused.
  EXPECT_EQ(crt_atexit(kHandlerA), -1);
}

}  // namespace
