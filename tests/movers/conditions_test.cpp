// The link slots' conditions, entered at their guest addresses as the script core calls them.
#include "game/objects/conditions.h"

#include <gtest/gtest.h>

#include "game/actors/actor.h"
#include "game/platform/pad.h"
#include "graphics/game_words.h"
#include "movers_fixture.h"
#include "runtime/recomp.h"

namespace movers_test {
namespace {

// Calls the condition entries by guest address with an actor as argument and expects 1 when the
// condition holds, otherwise 0. Most entries depend on the actor's two flag words, which are swept
// through 32 contact classes and 32 single bits to show that no entry reacts to another's trigger.
// The remaining ones look at the buttons, the level or the voice player.
class Conditions : public MoversTest {
 protected:
  u32 ask(u32 entry, u32 a) { return recomp_icall(entry, {a}); }
};

TEST_F(Conditions, EachEntryFiresOnItsOwnConditionOnly) {
  struct row {
    u32 entry;
    u32 flags, flags2;  // what makes it fire (0, 0: never)
    bool once;
  };
  const auto cls = [](u32 c) { return c << 24; };
  // A contact class sits from bit 24 up, so class 2 is 0x02000000; 0x20000000 is a separate flag
  // at bit 29. Rows with both words 0 stand for entries that always answer 0.
  const row rows[] = {
      {0x438980, 0, 0, false},          {0x438990, 0, 0, false},       {0x4389A0, 0, 0, false},
      {0x4389B0, cls(2), 0, false},     {0x438A00, cls(1), 0, false},  {0x438A50, cls(4), 0, false},
      {0x438AA0, cls(10), 0, false},    {0x438AF0, cls(9), 0, false},  {0x438B40, cls(6), 0, false},
      {0x438B90, cls(5), 0, false},     {0x438BE0, cls(14), 0, false}, {0x438C30, cls(13), 0, false},
      {0x438C80, 0x20000000, 0, false}, {0x438CD0, cls(31), 0, false}, {0x438D20, cls(3), 0, false},
      {0x438D70, 0, 0x8, false},        {0x438DC0, 0, 0x20, true},     {0x438E20, 0, 0, false},
      {0x438E30, 0, 0, false},          {0x438E40, 0, 0x800, true},    {0x438EA0, 0, 0x1000, true},
      {0x438F00, 0, 0x8000, true},      {0x439020, 0, 0x800000, true}, {0x439080, 0, 0, false},
  };
  const u32 a = spawn(40);
  // Every other contact class and every other single flag: each entry answers only its own.
  for (const row& r : rows) {
    const bool never = r.flags == 0 && r.flags2 == 0;
    for (u32 c = 0; c < 32; ++c) {
      // Bits 0, 1 and 9 are set beside the class, so an entry has to isolate the class before
      // comparing.
      actor_at(a)->flags = cls(c) | 0x00000203u, actor_at(a)->flags2 = 0;
      const bool want = r.flags != 0 && r.flags == cls(c);
      EXPECT_EQ(ask(r.entry, a), want ? 1u : 0u) << std::hex << r.entry << " class " << c;
    }
    for (u32 bit = 0; bit < 32; ++bit) {
      // The same bit goes into both words, but class bits are kept out of flags; otherwise bit 25
      // would read as class 2.
      actor_at(a)->flags = (1u << bit) & ~kActorContactClassBits, actor_at(a)->flags2 = 1u << bit;
      const bool want =
          !never && ((r.flags2 != 0 && r.flags2 == (1u << bit)) || (r.flags == 0x20000000 && bit == 29));
      EXPECT_EQ(ask(r.entry, a), want ? 1u : 0u) << std::hex << r.entry << " bit " << bit;
      if (r.once && want) {
        EXPECT_EQ(actor_at(a)->flags2, 0u) << std::hex << r.entry;
        EXPECT_EQ(ask(r.entry, a), 0u) << "fires once per setting";
      }
    }
    // A one-shot leaves the other flags2 bits as they were.
    if (r.once) {
      // Firing may clear just its own bit: for 0x438DC0 the word becomes 0xFFFFFFDF.
      actor_at(a)->flags2 = 0xFFFFFFFFu;
      EXPECT_EQ(ask(r.entry, a), 1u);
      EXPECT_EQ(actor_at(a)->flags2, ~r.flags2);
    }
  }
}

TEST_F(Conditions, AnyButtonCountsOutsideTheDemonstrationOnly) {
  const u32 a = spawn(40);
  level_id = 3;
  EXPECT_EQ(ask(0x438F60, a), 0u);
  for (u32 b = 0; b < 8; ++b) {
    for (u32 i = 0; i < 8; ++i) wr8(button_bytes + i, 0);
    wr8(button_bytes + b, 1);
    // The second half of the previous pass left the demonstration level set, where no button
    // counts. Byte 7 counts in neither level.
    level_id = 3;
    EXPECT_EQ(ask(0x438F60, a), b < 7 ? 1u : 0u) << b;
    level_id = kDemoLevelId;
    EXPECT_EQ(ask(0x438F60, a), 0u) << b;
  }
  EXPECT_EQ((std::vector<u32>(std::begin(kAnyButtonOrder), std::end(kAnyButtonOrder))),
            (std::vector<u32>{2, 3, 0, 1, 6, 5, 4}));
}

TEST_F(Conditions, TheVoiceConditionHoldsWhileNoClipPlays) {
  const u32 a = spawn(40);
  fakes().voice_idle = 1;
  EXPECT_EQ(ask(0x438FE0, a), 1u);
  fakes().voice_idle = 0;
  EXPECT_EQ(ask(0x438FE0, a), 0u);
}

TEST_F(Conditions, TheInnerEntryIsNotACondition) {
  // The address lies between the entries 0x438E40 and 0x438EA0, and calling it must end the
  // process with this message.
  EXPECT_DEATH(recomp_icall(0x438E83, {spawn(40)}), "interior entry 0x00438E83");
}

}  // namespace
}  // namespace movers_test
