/*
 * Sets up a player actor with its state tables, so that tests can run the game's own state
 * routines or recorders in their place. The constructor creates the types, sprite set and level,
 * then fills the enter and update tables for every state; a test may override single rows with
 * state() before spawning through player(). Recorders are registered as guest functions at made-up
 * addresses, and each logs its kind and state number to one shared log. That log is emptied when a
 * new world is constructed.
 */
#include "support/player_world.h"

#include <string>

#include "game/actors/pool.h"
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/platform/pad.h"
#include "game/player/player.h"
#include "runtime/recomp.h"

namespace tov_test {

namespace {

constexpr u32 kRecorderBase = 0x0E200000;

struct real_pair {
  u32 state, enter, update;
};
// Searched by state number, so the order of rows does not matter. A state without a row, such as
// 23, falls back to its recorders.
constexpr real_pair kReal[] = {
    {0, 0x424090, 0x423DC0},  {1, 0x415480, 0x4153E0},  {2, 0x4152F0, 0x415170},  {9, 0x424290, 0x424110},
    {10, 0x4244A0, 0x424360}, {11, 0x423D20, 0x423CB0}, {12, 0x424E50, 0x424BD0}, {13, 0x425030, 0x424E80},
    {14, 0x4260C0, 0x425F40}, {15, 0x4262C0, 0x426180}, {16, 0x4252B0, 0x4250D0}, {21, 0x4248E0, 0x4247B0},
    {22, 0x424AA0, 0x4249E0}, {40, 0x424320, 0x4242E0}, {6, 0x4146D0, 0x414600},  {7, 0x427340, 0x4271F0},
    {8, 0x4271A0, 0x427110},  {24, 0x4270B0, 0x426FC0}, {25, 0x426F60, 0x426DF0}, {26, 0x426DA0, 0x426D20},
    {27, 0x427550, 0x427390}, {28, 0x4276E0, 0x4275E0}, {29, 0x427A10, 0x427980}, {30, 0x427850, 0x427780},
    {31, 0x414A30, 0x414900}, {32, 0x414B60, 0x414A80}, {33, 0x414C90, 0x414BB0}, {34, 0x414E20, 0x414CE0},
    {35, 0x414F60, 0x414E80}, {36, 0x427940, 0x4278A0}, {37, 0x427B80, 0x427A50}, {38, 0x427CE0, 0x427C00},
    {39, 0x414890, 0x414710}, {41, 0x424B80, 0x424AE0}, {42, 0x425C10, 0x425B60}, {43, 0x425EF0, 0x425E80},
    {44, 0x4263B0, 0x426330}, {45, 0x425DA0, 0x425CF0}, {85, 0x4155C0, 0x4155A0}, {3, 0x413C80, 0x413BE0},
    {4, 0x413E60, 0x413D60},  {5, 0x414030, 0x413F10},  {89, 0x413EE0, 0x413ED0}, {55, 0x414130, 0x4140F0},
    {56, 0x414370, 0x414330}, {78, 0x414290, 0x414240}, {57, 0x4144E0, 0x4143B0}, {77, 0x4138B0, 0x413730},
    {17, 0x425AF0, 0x425980}, {18, 0x425690, 0x4254B0}, {19, 0x425460, 0x4252E0}, {20, 0x425930, 0x4256E0},
};

// The recorders take their state from the address they were entered at.
void recorder(u32 entry) {
  // Entries lie 16 bytes apart, enter and update alternating: 0x0E200070 is slot 7, hence the
  // update of state 3. This must agree with recorder_enter and recorder_update.
  const u32 slot = (entry - kRecorderBase) / 16;
  const u32 n = slot / 2;
  const u32 a = rd32(g_esp + 4);
  // The first stack argument, just above the return address, is the actor; only an enter recorder
  // uses it, to store its state number there.
  if (slot % 2 == 0) {
    recorder_log().push_back({"enter", n});
    actor_at(a)->state = static_cast<i32>(n);
  } else {
    recorder_log().push_back({"update", n});
  }
}

// Expands to one registrar per slot. The address is a template argument, so every slot has an
// entry function of its own even though they share one recorder.
template <u32... I>
struct recorder_registrations {
  static inline const recomp_registrar regs[] = {recomp_registrar(
      kRecorderBase + 16 * I, &recomp_entry_of<recorder, kRecorderBase + 16 * I>, "recorder")...};
};
// Counts N down to build the index list 0 to N - 1: make_regs<2> derives from make_regs<1, 1>,
// then from make_regs<0, 0, 1>, whose type holds slots 0 and 1.
template <u32 N, u32... I>
struct make_regs : make_regs<N - 1, N - 1, I...> {};
template <u32... I>
struct make_regs<0, I...> {
  using type = recorder_registrations<I...>;
};
// A static member of a class template is instantiated only when used; this reference is the use
// that makes the registrars exist.
const auto& g_regs = make_regs<2 * kPlayerStates>::type::regs;

}  // namespace

std::vector<std::pair<std::string, u32>>& recorder_log() {
  static std::vector<std::pair<std::string, u32>> log;
  return log;
}

u32 player_world::recorder_enter(u32 n) { return kRecorderBase + 32 * n; }
u32 player_world::recorder_update(u32 n) { return kRecorderBase + 32 * n + 16; }

std::pair<u32, u32> player_world::real_routines(u32 n) {
  for (const real_pair& r : kReal)
    if (r.state == n) return {r.enter, r.update};
  // Zeros tell state() that there is no game routine to install.
  return {0, 0};
}

player_world::player_world() {
  (void)g_regs;
  recorder_log().clear();
  world_.type(kPlayerType, 3);
  world_.type(kHotSpotTypeA, 3);
  world_.type(kHotSpotTypeB, 3);
  const u32 f = world_.frame({{{kHotX0 << 16, kHotY0 << 16}, {kHotX1 << 16, kHotY1 << 16}}});
  // All animations share one frame, so the hot box stays the same whichever animation or frame the
  // player shows.
  std::vector<std::vector<u32>> anims(kAnimations, std::vector<u32>(kFramesPerAnim, f));
  set_ = world_.sprite_set(anims, false);
  player_common_set = set_;
  world_.level(4, 2);
  for (u32 n = 0; n < static_cast<u32>(kPlayerStates); ++n) state(n, {});
  wr32(level_exit_switch + 0, kExitLeave);
  wr32(level_exit_switch + 4, kExitToHub);
  wr32(level_exit_switch + 8, kExitWarpOut);
  wr32(level_exit_switch + 12, kExitWarpOut);
  wr32(level_exit_switch + 16, kExitToHub);
  for (auto w : {exit_request_case, exit_request_checkpoint, exit_request_level, exit_case, exit_level,
                 player_item_resume, player_powerup_current})
    w = -1;
  for (u32 i = 0; i < 3; ++i) player_powerup_history.set(i, -1);
  pad_clear();
}

void player_world::state(u32 n, const state_row& row) {
  const auto [enter, update] = real_routines(n);
  wr32(player_state_flags + 4 * n, row.flags);
  wr32(player_state_body_offset + 4 * n, row.body_offset);
  // The row's routine wins, then the game's, then the recorder. Enter and update are chosen
  // separately, so a test can replace one and keep the other.
  wr32(player_state_enter_table + 4 * n, row.enter ? row.enter : enter ? enter : recorder_enter(n));
  wr32(player_state_update_table + 4 * n, row.update ? row.update : update ? update : recorder_update(n));
}

u32 player_world::player(i32 x_px, i32 y_px, i32 s) {
  const u32 a = actor_spawn(kPlayerType, x_px << 16, y_px << 16, set_);
  EXPECT_NE(a, 0u);
  player_create(a);
  // Written after player_create so that these values are the ones that stand. Storing the state
  // directly runs no enter routine.
  actor_at(a)->state = s;
  actor_at(a)->pending_state = -1;
  actor_at(a)->support2 = -1;
  return a;
}

// Each level id owns 8 bytes, so index runs from 0 to 7: id 3, index 2 is byte 26.
void player_world::level_attr_byte(u32 id, u32 index, u8 value) { wr8(level_attr + 8 * id + index, value); }

void player_world::pad(u32 n, bool on) { wr8(button_bytes + n, on ? 1 : 0); }
void player_world::pad_clear() { guest_fill(button_bytes, 0, 33); }

}  // namespace tov_test
