/*
 * Builds a miniature hub in the fake image and stands in for the game's drawing, sound, voice,
 * text and checkpoint calls. SetUp starts a fresh log, creates the actor world and fills the hub
 * tables with marked values; setup_hub then lets the real hub_setup run over them and looks up the
 * controller it made. From there tests drive the game code, and the wrappers at the end append
 * what it calls to the one log behind calls(). Tables must be written before hub code runs.
 */
#include "hub_world.h"

#include <initializer_list>

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/flow/flow.h"
#include "game/flow/hub.h"
#include "game/flow/level_start.h"
#include "game/flow/progress.h"
#include "game/objects/progress.h"
#include "game/platform/app_words.h"
#include "game/platform/input.h"
#include "game/platform/pad.h"
#include "game/platform/ui_strings.h"
#include "graphics/game_words.h"
#include "runtime/guest_mem.h"

namespace hub_test {

// The fixture and the extern "C" wrappers share no object, so both reach the log through this
// function's static.
hub_log& calls() {
  static hub_log log;
  return log;
}

namespace {
// Copies the fields at the moment of the call. The hub draws several pictures through one actor
// record and then restores it, so reading the record afterwards would lose values such as a
// mirrored scale_x.
draw_call seen(const char* how, u32 a) {
  const actor* r = actor_at(a);
  return {how, r->anim, r->frame, r->x, r->y, r->scale_x, r->scale_y, r->effect_value, r->angle, {}};
}
}  // namespace

void HubTest::SetUp() {
  GameTest::SetUp();
  // A whole new log also puts text_width and forward_checkpoints back to their defaults.
  calls() = hub_log{};
  world_ = std::make_unique<tov_test::actor_world>();
  tov_test::game_image& img = world_->image();
  // Entries 8 to 15 repeat the turns of 0 to 7 but keep their own index in the low bits: entry 1
  // is 0x200001 and entry 9 is 0x200009, so a wrong index shows.
  for (u32 i = 0; i < 16; ++i) img.u32_at(hub_direction_angles.addr + 4 * i, angle_of(i));
  img.bytes(hub_item_kind_bits.addr, {kKindBits[0], kKindBits[1], kKindBits[2]});
  for (u32 i = 0; i < hub_icon_anims.size(); ++i)
    img.bytes(hub_icon_anims.addr + i, {static_cast<u8>(40 + i)});
  // Pair d is d + 1 and its negative in 16.16, eight bytes apart: pair 3 holds 0x40000 and
  // 0xFFFC0000.
  for (u32 d = 0; d < 8; ++d) {
    img.u32_at(hub_beam_pairs.addr + 8 * d, static_cast<u32>((d + 1) * kOne));
    img.u32_at(hub_beam_pairs.addr + 8 * d + 4, static_cast<u32>(-static_cast<i32>(d + 1) * kOne));
  }
  img.u32_at(hub_beam_flags.addr, 0x11)
      .u32_at(hub_beam_flags.addr + 4, 0x22)
      .u32_at(hub_beam_flags.addr + 8, 0);
  img.u32_at(hub_transition_frames.addr, kTransitionFrames);
  for (u32 i = 0; i < 12; ++i) {
    img.u32_at(hub_sign_first_frames.addr + 4 * i, 10 + i);
    img.u32_at(hub_sign_frame_counts.addr + 4 * i, 3 + i);
  }
  for (u32 i = 0; i < 9; ++i) img.u32_at(hub_state_cases + 4 * i, 0x42A000 + 0x10 * i);
  // Arrival codes 1-7: five voice bodies, then the empty body twice.
  const u32 arrival_body[7] = {0, 1, 2, 3, 4, 5, 5};
  for (u32 i = 0; i < 7; ++i) img.u32_at(hub_arrival_cases + 4 * i, 0x42B000 + 0x10 * arrival_body[i]);
  // Facings 0-7 to the bodies of animations 26, 23, 28, 22, 27.
  const u32 walk_body[8] = {0, 1, 2, 3, 4, 3, 2, 1};
  // Facings on either side of the vertical share a body: 1 and 7 both get 0x42C010.
  for (u32 i = 0; i < 8; ++i) img.u32_at(hub_walk_cases + 4 * i, 0x42C000 + 0x10 * walk_body[i]);
  const std::pair<const guest_word<u32>*, const char*> texts[] = {
      {&hub_text_32, "HINT 32"}, {&hub_text_33, "HINT 33"}, {&hub_text_34, "HINT 34"}, {&hub_text_35, "NEW"}};
  u32 at = 0x470000;
  for (const auto& [word, s] : texts) {
    // Each string gets a 16-byte slot, so a text with its terminator must not exceed 16 bytes.
    img.str(at, s);
    *word = at;
    at += 16;
  }
  img.bytes(password_xor_table.addr, {0x5A, 0xC3, 0x96, 0x00});
  const std::string letters = "BCDFGHKLPRSTVXYZ";
  img.bytes(password_alphabet.addr, std::vector<u8>(letters.begin(), letters.end()));
  world_->type(0, 8).type(1, 3);  // lists 9 and 4
  for (u32 t : {kTypeEntrance, kTypePathNode, kTypeItemOrigin, kTypeSign, kTypeMessageBox})
    world_->type(t, 1);
  typed_word = kNoTypedWord;
  pending_collectible_clear();
  debug_print_enabled = 1;  // the hub's diagnostics
  level_id = kHubLevel;
  // A fixed seed makes random choices repeat from run to run.
  random_state_first = 0x12345;
}

void HubTest::TearDown() {
  world_.reset();
  GameTest::TearDown();
}

u32 HubTest::spawn(u32 type, i32 x_px, i32 y_px, u32 list) {
  // Positions are 16.16, so 100 px is stored as 0x640000.
  const u32 a = actor_spawn(type, x_px * kOne, y_px * kOne, 0);
  EXPECT_NE(a, 0u);
  actor_move_to_list(a, list);
  return a;
}

u32 HubTest::entrance(u32 id, i32 level, u32 flags, i32 x_px, i32 y_px) {
  const u32 e = spawn(kTypeEntrance, x_px, y_px);
  wr32(e + 152, id);
  wr32(e + kEntranceLevel, static_cast<u32>(level));
  wr32(e + kEntranceFlags, flags);
  return e;
}

u32 HubTest::node(u32 id, u32 entrance_id, std::vector<u32> links, i32 x_px, i32 y_px) {
  const u32 n = spawn(kTypePathNode, x_px, y_px);
  wr32(n + 152, id);
  wr32(n + 156, entrance_id);
  // Link i goes to offset 168 + 4 * i; the links not given are not written.
  for (size_t i = 0; i < links.size(); ++i) wr32(n + 168 + 4 * static_cast<u32>(i), links[i]);
  return n;
}

void HubTest::setup_hub() {
  player_ = spawn(1, 100, 100, 4);
  hub_setup(player_);
  controller_ = hub_find_type(0);
  ASSERT_NE(controller_, 0u);
  // Drops the draws and sounds of the setup itself, so tests count only their own; the other
  // records are kept.
  calls().draws.clear();
  calls().sounds.clear();
}

void HubTest::level_attr_group(u32 level, u8 group) { wr8(level_attr + kLevelAttrBytes * level, group); }

// Adds to the levels already listed. Once a controller exists its count must be refreshed too, or
// it would disagree with the value bytes.
void HubTest::list(std::vector<u32> levels) {
  for (u32 l : levels) level_progress_values.set(l, 1);
  if (controller_) wr32(controller_ + kHubCount, hub_count_listed());
}

void HubTest::frame() {
  hub_controller_update(controller_);
  hub_controller_draw(controller_);
  // A press lasts one frame, while held buttons stay down until hold(slot, false).
  for (u32 i = 0; i < kButtonBytes; ++i) wr8(button_bytes + kButtonPressed + i, 0);
  menu_key = 0;
}

void HubTest::press(u32 slot, bool on) { wr8(button_bytes + kButtonPressed + slot, on ? 1 : 0); }
void HubTest::hold(u32 slot, bool on) { wr8(button_bytes + kButtonHeld + slot, on ? 1 : 0); }

}  // namespace hub_test

using hub_test::calls;
using hub_test::seen;

// The linker's --wrap matches exact symbol names, so these carry the mangled name, parameter types
// included. Changing a wrapped function's signature means changing its name here and in the link
// options.
extern "C" void __wrap__Z17sprite_draw_actorj(u32 a) { calls().draws.push_back(seen("normal", a)); }
extern "C" void __wrap__Z24sprite_draw_actor_simplej(u32 a) { calls().draws.push_back(seen("simple", a)); }
extern "C" void __wrap__Z24sprite_draw_actor_warpedjjjjjjjjjj(u32 a, u32, u32 ax, u32 ay, u32 bx, u32 by,
                                                              u32 cx, u32 cy, u32 dx, u32 dy) {
  hub_test::draw_call d = seen("warped", a);
  d.corners = {ax, ay, bx, by, cx, cy, dx, dy};
  calls().draws.push_back(d);
}
extern "C" void __wrap__Z16packet_fill_rectjjjjjjj(u32, u32 x, u32 y, u32 w, u32 h, u32 colour, u32) {
  calls().fills.push_back({x, y, w, h, colour});
}
extern "C" void __wrap__Z10text_printjjjSt16initializer_listIjE(u32, u32, u32 format,
                                                                std::initializer_list<u32> args) {
  // With arguments the first is taken as the address of the text, otherwise the format is the
  // text.
  calls().texts.emplace_back(guest_str(args.size() ? *args.begin() : format));
}
extern "C" u32 __wrap__Z10text_widthj(u32) { return calls().text_width; }
extern "C" void __wrap__Z8sfx_playji(u32 effect, i32) { calls().sounds.push_back(effect); }
extern "C" void __wrap__Z17voice_queue_groupj(u32 g) { calls().voices_queued.push_back(g); }
extern "C" u32 __wrap__Z10voice_playj(u32 g) {
  calls().voices_played.push_back(g);
  return 1;
}
extern "C" void __wrap__Z23actor_start_static_drawj(u32 a) { calls().static_draws.push_back(a); }
extern "C" void __real__Z19tov_save_checkpointj(u32);
extern "C" void __wrap__Z19tov_save_checkpointj(u32 password) {
  calls().checkpoints.emplace_back(guest_str(password));
  // The password is recorded before the real function runs, so the log has it whatever that
  // function does.
  if (calls().forward_checkpoints) __real__Z19tov_save_checkpointj(password);
}
