// The animation scripts on byte-code, opcode table, links and fields from the input: 100
// steps of a few script-driven actors stay inside guest memory, never hang and leave the
// pool whole.
// Rate: an actor whose scripts never yield does 2^20 units of work, the frame's bound, in each
// of the 100 frames.
#include "script_world.h"

namespace {
// True for about half of the actors, by their address and the frame.
u32 fuzz_condition(u32 a) { return ((a >> 4) ^ static_cast<u32>(script_register.get())) & 1; }
}  // namespace
RECOMP_CDECL(script_fuzz::kCondition, fuzz_condition);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace script_fuzz;
  if (size > kDataBytes) return 0;
  begin(data, size);
  reader in{data, size};
  for (u32 t = 0; t < 16; ++t) guest_write(actor_type_table + 24 * t, actor_type_entry{0, 0, 0, 0, 0, t % 9});
  actor_pool_init();
  tables(in);
  u32 actors[6];
  for (u32& a : actors) {
    const i32 x = static_cast<i32>(in.word() & 0x00FFFFFF);
    const i32 y = static_cast<i32>(in.word() & 0x00FFFFFF);
    a = actor_spawn(9, x, y, 0);
    actor* r = actor_at(a);
    r->cull_margin = kNeverCulled;
    r->script_main.pc = kData + (in.word() % kDataBytes);
    r->script_second.pc = (in.byte() & 1) ? kData + (in.word() % kDataBytes) : 0;
    for (anim_script_link& l : r->links)
      l = {static_cast<i32>(in.byte() % 40), kData + (in.word() % kDataBytes)};
    for (u32 f = 0; f < 8; ++f) {
      const u32 field = in.byte() % 103;
      script_set_field(a, field, static_cast<i32>(relocate(in.word())));
    }
  }
  script_spawner = actors[0];
  const u32 record = kData + (in.word() % (kDataBytes - 8));
  for (u32 step = 0; step < 100; ++step) {
    script_frame_begin();
    // Every live actor through the script handlers, as their type entries would name them.
    for (u32 n = 0; n < kActorLists; ++n) {
      u32 node = actor_lists.get(n).head;
      for (u32 i = 0; rd32(node) != 0 && i < kActorPoolSize; ++i, node = rd32(node)) {
        if (actor_at(node)->flags & kActorRemoved) continue;
        actor_script_update(node);
        actor_script_draw(node);
      }
    }
    actor_free_removed();
    const u32 a = actors[step % 6];
    if ((actor_at(a)->flags & kActorRemoved) == 0) {
      actor* r = actor_at(a);
      r->contact_kind = relocate(rd32(record));
      r->contact_info = relocate(rd32(record + 4));
      r->partner = actors[(step / 6) % 6];
      actor_script_contact(a, record);
    }
  }
  end();
  return 0;
}
