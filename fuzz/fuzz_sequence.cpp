// A sequence actor over a stream, dispatch tables, action records and scripts from the
// input: up to 100 steps (while the input lasts and 20 after) stay inside guest memory, never
// hang and leave the pool whole.
#include "game/actors/actor_words.h"
#include "game/actors/sequence.h"
#include "game/player/player.h"
#include "script_world.h"

namespace {
u32 fuzz_condition(u32 a) { return (a >> 4) & 1; }

constexpr u32 kHandlers[] = {0x430262, 0x43027D, 0x430298, 0x4302B3, 0x4302CE, 0x4302E9, 0x430304, 0x43032C,
                             0x43035D, 0x430376, 0x430382, 0x43039D, 0x4303C0, 0x4303CF, 0x4303ED, 0x430427,
                             0x430433, 0x430446, 0x430455, 0x4304AD, 0x4304DE, 0x430505, 0x43052C, 0x430540,
                             0x4305B2, 0x43062D, 0x43063B, 0x430655, 0x430660, 0x43066C, 0x430682, 0x430698,
                             0x4306A5, 0x4306B2, 0x4306BF, 0x4306CB};
}  // namespace
RECOMP_CDECL(script_fuzz::kCondition, fuzz_condition);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace script_fuzz;
  if (size > kDataBytes) return 0;
  begin(data, size);
  reader in{data, size};
  for (u32 b = 101; b < 256; ++b) wr8(sequence_command_index + b, in.byte() % 25);
  for (u32 k = 0; k < 25; ++k) wr32(sequence_command_targets + 4 * k, kHandlers[in.byte() % 36]);
  for (u32 n = 1; n <= 11; ++n) wr32(sequence_post_targets + 4 * n, kHandlers[in.byte() % 36]);
  for (u32 i = 0; i < kActions; ++i) wr32(action_table + 32 * i, kData + in.word() % kDataBytes);
  for (u32 t = 0; t < 16; ++t) guest_write(actor_type_table + 24 * t, actor_type_entry{0, 0, 0, 0, 0, t % 9});
  actor_pool_init();
  tables(in);
  const u32 a = actor_spawn(9, 0, 0, 0);
  actor_at(a)->cull_margin = 0x7FFFFFFF;
  player_actor = (in.byte() & 1) ? a : 0;
  sequence_stream = relocate(in.word());
  sequence_last_action = -1;
  sequence_wait = 0;
  for (fuzz_frames steps{100, 20}; (actor_at(a)->flags & kActorRemoved) == 0 && steps.more(in);) {
    if ((steps.frame - 1) % 10 == 0) {
      actor_at(a)->local1 = static_cast<i32>(in.byte() % 14);
      actor_at(a)->local4 = static_cast<i32>(in.word());
    }
    sequence_script_step(a);
    if (sequence_wait > 8) sequence_wait = 0;  // waits only stretch the run
  }
  end();
  return 0;
}
