// FILETIME, SYSTEMTIME and DOS date conversions against Python's datetime, and the time zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/hle.h"
#include "runtime/kernel32_time.h"
#include "support/guest.h"
#include "support/process.h"

namespace {

// Prints one line per date: FILETIME units, the eight SYSTEMTIME fields, and the DOS date, time
// and the FILETIME of that DOS form (-1 -1 -1 outside 1980..2107). Named dates cover the edges
// of both ranges and the leap rules; the rest are drawn with a fixed seed.
constexpr const char* kJudge = R"PY(
import datetime, random
EPOCH = datetime.datetime(1601, 1, 1)
def units(d): return ((d - EPOCH) // datetime.timedelta(microseconds=1)) * 10
dates = [datetime.datetime(*a) for a in [
    (1601, 1, 1), (1601, 12, 31, 23, 59, 59, 999000), (1700, 2, 28), (1899, 12, 31, 12),
    (1900, 2, 28, 23, 59, 59), (1900, 3, 1), (1969, 12, 31, 23, 59, 59), (1970, 1, 1),
    (1979, 12, 31, 23, 59, 59, 999000), (1980, 1, 1), (1980, 1, 1, 0, 0, 1), (1980, 2, 29, 13, 14, 15),
    (1999, 12, 31, 23, 59, 59), (2000, 1, 1), (2000, 2, 29, 6, 30, 58, 123000), (2000, 3, 1),
    (2038, 1, 19, 3, 14, 8), (2100, 2, 28, 23, 59, 59), (2100, 3, 1), (2107, 12, 31, 23, 59, 58),
    (2107, 12, 31, 23, 59, 59, 999000), (2108, 1, 1), (2400, 2, 29), (9999, 12, 31, 23, 59, 59, 999000)]]
rng = random.Random(1146)
top = units(datetime.datetime(9999, 12, 31)) // 10000
for _ in range(300):
    dates.append(EPOCH + datetime.timedelta(milliseconds=rng.randrange(top)))
for d in dates:
    u = units(d)
    dos = (-1, -1, -1)
    if 1980 <= d.year <= 2107:
        e = d.replace(second=d.second // 2 * 2, microsecond=0)
        dos = ((d.year - 1980) << 9 | d.month << 5 | d.day, d.hour << 11 | d.minute << 5 | d.second // 2, units(e))
    print(u, d.year, d.month, d.isoweekday() % 7, d.day, d.hour, d.minute, d.second, d.microsecond // 1000, *dos)
)PY";

// Holds one line of the script's output in the printed order. The DOS values are signed because -1
// marks a date with no DOS form, while the FILETIME count stays unsigned.
struct judged_date {
  u64 units;
  u32 fields[8];
  i64 dos_date, dos_time, dos_units;
};

// Runs the script and reads its numbers in groups of twelve: the units, eight fields and three DOS
// values. Whitespace separates them, so line ends don't matter, and the loop stops when no further
// units can be read. A failed run is recorded but still returns what was parsed, so the caller has
// to check the size.
std::vector<judged_date> judge_dates() {
  const tov_test::process_result r = tov_test::run_process({"/usr/bin/python3", "-c", kJudge});
  // EXPECT, because gtest's fatal ASSERT can't be used in a function that returns a value.
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<judged_date> out;
  std::istringstream in(r.out);
  judged_date d;
  while (in >> d.units) {
    for (u32& f : d.fields) in >> f;
    in >> d.dos_date >> d.dos_time >> d.dos_units;
    out.push_back(d);
  }
  return out;
}

// Gives each test one guest block with a fixed layout: FILETIME slots from the start, the
// SYSTEMTIME at 0x100, DOS words from 0x200 and, in the zone tests, the zone block at 0x400. Slots
// are 8 bytes, so an index of 32 or more would run into the SYSTEMTIME.
class Time : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    buf = hle_alloc_guest(0x1000);
    ASSERT_NE(buf, 0u);
  }
  u32 ft(u32 i) const { return buf + 8 * i; }  // FILETIME slots at the start of buf
  u32 st() const { return buf + 0x100; }
  u64 read_ft(u32 a) const { return guest_read<u64>(a); }
  // Widens the eight 16-bit fields to u32 so that the vector compares directly with the judged
  // fields. The weekday comes third, between month and day.
  std::vector<u32> read_st() const {
    std::vector<u32> v;
    for (u32 i = 0; i < 8; ++i) v.push_back(rd16(st() + 2 * i));
    return v;
  }
  u32 buf = 0;
};

TEST_F(Time, ConversionsAgreeWithPythonDatetime) {
  const std::vector<judged_date> dates = judge_dates();
  // The script prints 24 named dates and 300 random ones. Without this check an empty list would
  // pass, since the loop would have nothing to compare.
  ASSERT_GT(dates.size(), 300u);
  for (const judged_date& d : dates) {
    SCOPED_TRACE(::testing::Message() << "FILETIME " << d.units);
    guest_write<u64>(ft(0), d.units);
    ASSERT_EQ(k_FileTimeToSystemTime(ft(0), st()), 1u);
    EXPECT_EQ(read_st(), std::vector<u32>(d.fields, d.fields + 8));

    // Cleared first, so a value left by the previous date can't pass for a fresh result. The round
    // trip is exact because the script's dates are whole milliseconds, the finest step a
    // SYSTEMTIME holds.
    guest_write<u64>(ft(1), 0);
    ASSERT_EQ(k_SystemTimeToFileTime(st(), ft(1)), 1u);
    EXPECT_EQ(read_ft(ft(1)), d.units);

    const u32 date = buf + 0x200, time = buf + 0x204;
    // Reset so that the 87 (invalid parameter) expected below must come from this date's call.
    hle_set_last_error(0);
    if (d.dos_date < 0) {
      EXPECT_EQ(k_FileTimeToDosDateTime(ft(0), date, time), 0u);
      EXPECT_EQ(hle_get_last_error(), 87u);
      continue;
    }
    ASSERT_EQ(k_FileTimeToDosDateTime(ft(0), date, time), 1u);
    EXPECT_EQ(rd16(date), d.dos_date);
    EXPECT_EQ(rd16(time), d.dos_time);
    // Feeds the two words just produced back in. DOS time counts in steps of two seconds, so the
    // result is the input cut to an even second: 23:59:59.999 comes back as 23:59:58.
    ASSERT_EQ(k_DosDateTimeToFileTime(rd16(date), rd16(time), ft(2)), 1u);
    EXPECT_EQ(read_ft(ft(2)), static_cast<u64>(d.dos_units));
  }
}

TEST_F(Time, DosDateTimeEdges) {
  // 1 January 2000, midnight.
  ASSERT_EQ(k_DosDateTimeToFileTime(0x2821, 0, ft(0)), 1u);
  // 0x2821 is 20 << 9 | 1 << 5 | 1: twenty years after 1980, month 1, day 1.
  EXPECT_EQ(read_ft(ft(0)), 125911584000000000ull);
  // Sets both words to ones with one 32-bit write, so the zero expected in the time word must
  // really have been stored.
  wr32(buf + 0x200, 0xFFFFFFFF);
  ASSERT_EQ(k_FileTimeToDosDateTime(ft(0), buf + 0x200, buf + 0x202), 1u);
  EXPECT_EQ(rd16(buf + 0x200), 0x2821);
  EXPECT_EQ(rd16(buf + 0x202), 0);
  // An odd second is dropped: 00:00:59 has 29 in the time word.
  guest_write<u64>(ft(1), 125911584000000000ull + 59 * kFileTimeUnitsPerSecond);
  // A null date pointer is accepted, and the time word is still written.
  ASSERT_EQ(k_FileTimeToDosDateTime(ft(1), 0, buf + 0x202), 1u);
  EXPECT_EQ(rd16(buf + 0x202), 29);
  // Fields out of range are normalised, never refused: month 0 is December of 1979.
  ASSERT_EQ(k_DosDateTimeToFileTime(1 /* day 1, month 0, 1980 */, 0, ft(2)), 1u);
  ASSERT_EQ(k_FileTimeToSystemTime(ft(2), st()), 1u);
  // Day 1 of month 0 in 1980 carries back to 1 December 1979, before the first date the DOS form
  // can name.
  EXPECT_EQ(rd16(st()), 1979);
  EXPECT_EQ(rd16(st() + 2), 12);
}

TEST_F(Time, OutOfRangeValuesFailWithoutEndingTheProcess) {
  hle_set_last_error(0);
  // With the top bit set the count would be negative as a signed 64-bit number, and the conversion
  // refuses it.
  guest_write<u64>(ft(0), 0x8000000000000000ull);
  EXPECT_EQ(k_FileTimeToSystemTime(ft(0), st()), 0u);
  EXPECT_EQ(hle_get_last_error(), 87u);
  guest_write<u64>(ft(0), ~0ull);
  EXPECT_EQ(k_FileTimeToDosDateTime(ft(0), buf + 0x200, buf + 0x202), 0u);
  // A null input counts as 0: 1 January 1601, a Monday, outside the DOS range.
  ASSERT_EQ(k_FileTimeToSystemTime(0, st()), 1u);
  EXPECT_EQ(read_st(), (std::vector<u32>{1601, 1, 1, 1, 0, 0, 0, 0}));
  hle_set_last_error(0);
  EXPECT_EQ(k_FileTimeToDosDateTime(0, buf + 0x200, buf + 0x202), 0u);
  EXPECT_EQ(hle_get_last_error(), 87u);
  // The output pointer is required.
  hle_set_last_error(0);
  EXPECT_EQ(k_FileTimeToSystemTime(ft(0), 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 87u);

  // Fields before 1601 have no FILETIME; the latest representable ones do.
  const u16 year0[8] = {0, 1, 0, 1, 0, 0, 0, 0};
  guest_copy_in(st(), year0, sizeof year0);
  EXPECT_EQ(k_SystemTimeToFileTime(st(), ft(1)), 0u);
  // Spells 14 September 30828, 02:48:05.477, the last whole millisecond below the signed 64-bit
  // limit. The weekday is left 0 since the conversion doesn't read it.
  const u16 last[8] = {30828, 9, 0, 14, 2, 48, 5, 477};
  guest_copy_in(st(), last, sizeof last);
  ASSERT_EQ(k_SystemTimeToFileTime(st(), ft(1)), 1u);
  // The limit ends in 5807 units of 100 ns, less than a millisecond. Dividing and multiplying by
  // 10000 drops them, because the fields can't carry them.
  EXPECT_EQ(read_ft(ft(1)), 0x7FFFFFFFFFFFFFFFull / 10000 * 10000);
  // Each field except the weekday is at its 16-bit maximum, so the normalised sum lies far past
  // the limit and has to be refused.
  const u16 huge[8] = {65535, 65535, 0, 65535, 65535, 65535, 65535, 65535};
  guest_copy_in(st(), huge, sizeof huge);
  EXPECT_EQ(k_SystemTimeToFileTime(st(), ft(1)), 0u);
}

TEST_F(Time, SystemTimeFieldsAreNormalised) {
  // Converts a set of eight fields and returns the units by value, so both sides of a comparison
  // can share the same slot and SYSTEMTIME.
  const auto units_of = [&](std::vector<u16> f) {
    guest_copy_in(st(), f.data(), 16);
    EXPECT_EQ(k_SystemTimeToFileTime(st(), ft(3)), 1u);
    return read_ft(ft(3));
  };
  EXPECT_EQ(units_of({1999, 13, 0, 1, 0, 0, 0, 0}), units_of({2000, 1, 0, 1, 0, 0, 0, 0}));
  // Day 0 of March is the last day of February, the 29th in the leap year 2000.
  EXPECT_EQ(units_of({2000, 3, 0, 0, 0, 0, 0, 0}), units_of({2000, 2, 0, 29, 0, 0, 0, 0}));
  // Two carries at once: hour 24 moves to the next day and 1000 ms become one second.
  EXPECT_EQ(units_of({2000, 1, 0, 1, 24, 0, 0, 1000}), units_of({2000, 1, 0, 2, 0, 0, 1, 0}));
  // wDayOfWeek is ignored.
  EXPECT_EQ(units_of({2000, 1, 6, 1, 0, 0, 0, 0}), units_of({2000, 1, 0, 1, 0, 0, 0, 0}));
}

TEST_F(Time, CompareFileTime) {
  guest_write<u64>(ft(0), 5);
  // Read as signed this would be the lowest value of all, so it ranks above 5 only if the
  // comparison is unsigned.
  guest_write<u64>(ft(1), 0x8000000000000000ull);
  EXPECT_EQ(k_CompareFileTime(0, ft(0)), -1);
  EXPECT_EQ(k_CompareFileTime(ft(0), 0), 1);
  EXPECT_EQ(k_CompareFileTime(0, 0), 0);
  EXPECT_EQ(k_CompareFileTime(ft(0), ft(1)), -1);  // unsigned comparison
  EXPECT_EQ(k_CompareFileTime(ft(1), ft(1)), 0);
}

TEST_F(Time, SystemClockReadsAsItsOwnConversion) {
  ASSERT_EQ(k_GetSystemTimeAsFileTime(ft(0)), 0u);
  ASSERT_EQ(k_GetSystemTime(st()), 0u);
  // The second FILETIME is taken before the fields are converted, so the SYSTEMTIME reading is
  // enclosed by the two.
  ASSERT_EQ(k_GetSystemTimeAsFileTime(ft(2)), 0u);
  ASSERT_EQ(k_SystemTimeToFileTime(st(), ft(1)), 1u);
  // Whole milliseconds of a time read between the two FILETIME readings.
  EXPECT_GE(read_ft(ft(1)), read_ft(ft(0)) / 10000 * 10000);
  // The upper bound needs no rounding, since dropping the part below a millisecond can only make
  // the converted time smaller.
  EXPECT_LE(read_ft(ft(1)), read_ft(ft(2)));
  EXPECT_GT(rd16(st()), 2020);
}

// TZ is read by the C library only when told to; each case sets it and restores it after.
class TimeZone : public Time {
 protected:
  void SetUp() override {
    Time::SetUp();
    const char* tz = std::getenv("TZ");
    // Kept apart from the text because a TZ that is set but empty is not the same as one that is
    // unset.
    had_tz = tz != nullptr;
    // Copied at once: a later setenv may invalidate the pointer that getenv returned.
    if (tz) saved = tz;
  }
  void TearDown() override {
    if (had_tz) {
      setenv("TZ", saved.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
    Time::TearDown();
  }
  void use(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  bool had_tz = false;
  std::string saved;
};

TEST_F(TimeZone, BiasFollowsTheHostZone) {
  struct zone {
    const char* tz;
    i32 bias_minutes;
  };
  // POSIX zone strings count hours west of UTC as positive, the same sense as the bias. JST-9 is
  // nine hours ahead of UTC, so its bias is -540 minutes.
  for (const zone z : {zone{"UTC0", 0}, zone{"JST-9", -540}, zone{"EST5", 300}, zone{"<+0530>-5:30", -330}}) {
    SCOPED_TRACE(z.tz);
    use(z.tz);
    const u32 info = buf + 0x400;
    // The pattern reaches past the 172 bytes of the structure. Bytes 4 to 171 must then have been
    // written as zero, and byte 172 must be left alone.
    guest_fill(info, 0xAA, 200);
    EXPECT_EQ(k_GetTimeZoneInformation(info), 0u);
    EXPECT_EQ(static_cast<i32>(rd32(info)), z.bias_minutes);
    for (u32 i = 4; i < 172; ++i) ASSERT_EQ(rd8(info + i), 0) << "byte " << i;
    EXPECT_EQ(rd8(info + 172), 0xAA);

    // Local file time is UTC minus the bias, and the way back gives the input.
    guest_write<u64>(ft(0), 125911584000000000ull);
    ASSERT_EQ(k_FileTimeToLocalFileTime(ft(0), ft(1)), 1u);
    // The unsigned difference is cast to signed so that zones west of UTC give a negative shift.
    // For JST-9 it is 540 * 60 * 10000000 units forward.
    EXPECT_EQ(static_cast<i64>(read_ft(ft(1)) - read_ft(ft(0))),
              -static_cast<i64>(z.bias_minutes) * 60 * 10000000ll);
    ASSERT_EQ(k_LocalFileTimeToFileTime(ft(1), ft(2)), 1u);
    EXPECT_EQ(read_ft(ft(2)), read_ft(ft(0)));
  }
}

TEST_F(TimeZone, LocalTimeIsSystemTimeShiftedByTheBias) {
  use("JST-9");
  ASSERT_EQ(k_GetSystemTime(st()), 0u);
  // Converted before the next reading, because GetLocalTime overwrites the same SYSTEMTIME.
  ASSERT_EQ(k_SystemTimeToFileTime(st(), ft(0)), 1u);
  ASSERT_EQ(k_GetLocalTime(st()), 0u);
  ASSERT_EQ(k_SystemTimeToFileTime(st(), ft(1)), 1u);
  const i64 diff = static_cast<i64>(read_ft(ft(1)) - read_ft(ft(0)));
  // The clock moves on between the two readings, so the nine hours are allowed to be off by 2e7
  // units, or two seconds.
  EXPECT_NEAR(static_cast<double>(diff), 9.0 * 3600 * 1e7, 2e7);  // within the two readings
}

TEST_F(Time, ProcessQueriesAnswerFixedValues) {
  // Both masks start as 7, so the ones expected below must have been stored by the call.
  wr32(buf, 7);
  wr32(buf + 4, 7);
  EXPECT_EQ(k_GetProcessAffinityMask(0xFFFFFFFF, buf, buf + 4), 1u);
  EXPECT_EQ(rd32(buf), 1u);
  EXPECT_EQ(rd32(buf + 4), 1u);
  // A mask naming two processors is accepted although the query reports only one.
  EXPECT_EQ(k_SetProcessAffinityMask(0xFFFFFFFF, 3), 1u);
  EXPECT_EQ(k_OpenProcess(0x1F0FFF, 0, 4), 0u);
  EXPECT_EQ(hle_get_last_error(), 5u);
  EXPECT_EQ(k_CreateToolhelp32Snapshot(2, 0), 0xFFFFFFFFu);
  EXPECT_EQ(hle_get_last_error(), 5u);
  EXPECT_EQ(k_Process32First(0xFFFFFFFF, buf), 0u);
  EXPECT_EQ(hle_get_last_error(), 18u);
  // Cleared so that the second 18 (no more files) must come from Process32Next and not from the
  // call before it.
  hle_set_last_error(0);
  EXPECT_EQ(k_Process32Next(0xFFFFFFFF, buf), 0u);
  EXPECT_EQ(hle_get_last_error(), 18u);
}

}  // namespace
