// The 17 ms timer tick, control reading and the pad: recorder doubles for the key state and
// a plugged joystick, tables of the game data in a fake image, and the whole keyboard road
// through the window system's host input injection.
#include "game/platform/input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/movie.h"
#include "game/platform/pad.h"
#include "game/platform/settings.h"
#include "game/routine_addresses.h"
#include "game_fixture.h"
#include "hle/user32/user32.h"
#include "runtime/recomp.h"
#include "runtime/win32_records.h"

namespace {

using namespace game_test;
using tov_test::game_image;

// Windows virtual-key codes of the letters equal their upper-case ASCII codes.
constexpr u8 kVkA = 'A', kVkS = 'S', kVkZ = 'Z', kVkX = 'X';
// Keys of the eight bindings: up, down, left, right, then four buttons.
constexpr u8 kBindingKeys[8] = {38, 40, 37, 39, kVkA, kVkS, kVkZ, kVkX};

// Each test sets held_, pressed_ and the joy_ values, then polls; the doubles answer from these
// fields at the moment of the call, so a change takes effect at the next poll without further
// setup.
class Input : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    img_ = std::make_unique<game_image>();
    for (u32 i = 0; i < 8; ++i)
      img_->u32_at(key_binding_at(i) + offsetof(key_binding, code), kBindingKeys[i]);
    // Joystick button records: buttons 1, 2, 4 and 8.
    for (u32 i = 0; i < 4; ++i) img_->u32_at(key_binding_at(8 + i) + offsetof(key_binding, code), 1u << i);
    // The pad tables: directions, readers, axis values, masks and the button map.
    for (u32 i = 0; i < 16; ++i) img_->bytes(pad_direction_table + i, {static_cast<u8>(0x40 + i)});
    img_->u32_at(pad_reader_table, routine_address::pad_reader_controls);
    img_->u32_at(pad_reader_table + 4, routine_address::pad_reader_idle(1));
    // The table is indexed from -1 to 1, so the word before its address belongs to it: -1, 0 and
    // 1.
    img_->u32_at(pad_axis_table - 4, 0xFFFFFFFFu).u32_at(pad_axis_table, 0).u32_at(pad_axis_table + 4, 1);
    const u32 masks[] = {0x1, 0x2, 0x4, 0x8, 0x04000000, 0x02000000, 0x08000000, 0x00200000, 0xFFFFFFFFu};
    for (u32 i = 0; i < 9; ++i) img_->u32_at(pad_mask_table + 4 * i, masks[i]);
    // Mask entry i reports in button byte button_map[i]. Entry 4, 0x04000000, goes to byte 5,
    // which is why the A key shows up in byte 5 in the tests below, and entry 7 goes to byte 4.
    img_->bytes(button_map, {0, 1, 2, 3, 5, 6, 7, 4});
    img_->install();

    // Without the focus input_read_controls reads nothing, so every test starts with it.
    window_focused = 1;
    // 0xFFFFFFFF means no joystick. Tests that want one set the id to 0.
    joystick_id = 0xFFFFFFFFu;
    capture_joystick_id = 0xFFFFFFFFu;
    joystick_half_range_x = 500, joystick_half_range_y = 500;
    // The stick rests at 500, so with these values it has to leave the range 300-700 to count: 301
    // and 699 are still neutral, 299 and 701 are not.
    joystick_dead_zone_x = 200, joystick_dead_zone_y = 200;
    // The caller has to put the record's size, 13 words or 52 bytes, in its first word before the
    // call. The answer 0 means no error, so the joystick counts as plugged in.
    doubles_.replace("joyGetPosEx", 2, [this](const std::vector<u32>& a) -> u32 {
      EXPECT_EQ(rd32(a[1]), 52u);
      JOYINFOEX* j = guest_rec<JOYINFOEX>(a[1]);
      j->dwXpos = joy_x_, j->dwYpos = joy_y_, j->dwButtons = joy_buttons_;
      return 0;
    });
    doubles_.answer("PostMessageA", 4, 1);
    // Chosen by the test's name: one with "Injected" in it keeps the emulated key state, so keys
    // reach it only through hle_input_key. Renaming such a test changes what it runs on.
    if (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).find("Injected") ==
        std::string::npos)
      double_the_key_state();
  }
  // The key state as the test sets it: held keys, and presses since the last call.
  void double_the_key_state() {
    doubles_.replace("GetAsyncKeyState", 1, [this](const std::vector<u32>& a) -> u32 {
      asked_.push_back(static_cast<u8>(a[0]));
      // 0x8000 says that the key is down now. The count check keeps the lookup from adding an
      // entry for each key asked.
      u32 r = held_.count(a[0]) && held_[a[0]] ? 0x8000 : 0;
      // Bit 0 reports a press once: erase takes it away, so only the first to ask about the key
      // sees it. The menu key test relies on this to tell which poll asked first. Any entry counts
      // as a press, whatever its value.
      if (pressed_.erase(a[0])) r |= 1;
      return r;
    });
  }

  std::unique_ptr<game_image> img_;
  shim_doubles doubles_;
  std::map<u32, bool> held_;
  std::map<u32, bool> pressed_;
  // Every key asked, in order, so a test can show that a key was not polled at all.
  std::vector<u8> asked_;
  u32 joy_x_ = 500, joy_y_ = 500, joy_buttons_ = 0;
};

// --- the timer tick --------------------------------------------------------------------------

TEST_F(Input, TickCountsAndReportsAHeldJoystickButtonEveryTenTicks) {
  // The count is compared with its value at the start, so the test does not depend on where it
  // stood.
  const u32 start = tick_count;
  for (int i = 0; i < 30; ++i) timer_tick(1, 0, 0, 0, 0);
  EXPECT_EQ(tick_count - start, 30u);
  EXPECT_TRUE(doubles_.calls_of("joyGetPosEx").empty());  // no joystick to capture

  joystick_page_window = 0x10040;
  capture_joystick_id = 0;
  // Starts the count of ten afresh. Each round below runs 20 ticks, so the next one starts on a
  // multiple of ten as well.
  capture_tick_count = 0;
  // The message carries the number of the lowest held button, from 1: 0x0C has bits 2 and 3 set
  // and gives 3, while bit 31 alone gives 32.
  for (const auto& [buttons, wparam] : std::vector<std::pair<u32, u32>>{{0x0C, 3}, {0x80000000u, 32}}) {
    doubles_.clear();
    joy_buttons_ = buttons;
    for (int i = 0; i < 20; ++i) timer_tick(1, 0, 0, 0, 0);
    const auto posts = doubles_.calls_of("PostMessageA");
    ASSERT_EQ(posts.size(), 2u) << "every 10 ticks while held";
    EXPECT_EQ(posts[0].args, (std::vector<u32>{0x10040, kMsgJoystickButton, wparam, 0}));
  }
  joy_buttons_ = 0;
  doubles_.clear();
  for (int i = 0; i < 10; ++i) timer_tick(1, 0, 0, 0, 0);
  // With no button held the joystick is still read at the tenth tick; only the message is left
  // out.
  EXPECT_EQ(doubles_.calls_of("joyGetPosEx").size(), 1u);
  EXPECT_TRUE(doubles_.calls_of("PostMessageA").empty());
}

TEST_F(Input, TickRunsTheMovieTimeOut) {
  main_window = kWindow;
  movie_window = 0x10050;
  // Each tick takes off its 17 ms: 20 becomes 3, and the second tick goes below zero and posts the
  // message. The single post at the end shows that the first tick sent none.
  movie_timeout = 20;
  timer_tick(1, 0, 0, 0, 0);
  EXPECT_EQ(movie_timeout.get(), 3);
  timer_tick(1, 0, 0, 0, 0);
  ASSERT_EQ(doubles_.calls_of("PostMessageA").size(), 1u);
  EXPECT_EQ(doubles_.calls_of("PostMessageA")[0].args[1], 0x65Bu);
}

// --- control reading -------------------------------------------------------------------------

struct controls_case {
  const char* name;
  std::vector<u8> keys;
  u32 x, y, buttons;
  // When false the joystick id is 0xFFFFFFFF and x, y and buttons play no part.
  bool joystick;
  u32 mask;
};

// The cases together fix the direction bits: up is 0x1000 and up-left 0x9000, so left is 0x8000;
// left and right give 0xA000, so right is 0x2000; down-right is 0x6000, so down is 0x4000. Keys
// and joystick are joined with or: in the last case y = 100 gives up and the A key 0x0040.
TEST_F(Input, ControlMaskFromKeysAndJoystick) {
  const controls_case cases[] = {
      {"nothing", {}, 500, 500, 0, false, 0},
      {"up key", {38}, 500, 500, 0, false, 0x1000},
      {"left and right keys", {37, 39}, 500, 500, 0, false, 0xA000},
      {"four button keys", {kVkA, kVkS, kVkZ, kVkX}, 500, 500, 0, false, 0x00E4},
      {"joystick inside the dead zone", {}, 301, 699, 0, true, 0},
      {"joystick up-left", {}, 299, 299, 0, true, 0x9000},
      {"joystick down-right", {}, 701, 701, 0, true, 0x6000},
      {"joystick button record 2", {}, 500, 500, 4, true, 0x0180},
      {"key and joystick together", {kVkA}, 500, 100, 1, true, 0x1040},
  };
  for (const controls_case& c : cases) {
    SCOPED_TRACE(c.name);
    held_.clear();
    for (u8 k : c.keys) held_[k] = true;
    joystick_id = c.joystick ? 0 : 0xFFFFFFFFu;
    joy_x_ = c.x, joy_y_ = c.y, joy_buttons_ = c.buttons;
    EXPECT_EQ(input_read_controls(0), c.mask);
  }
}

TEST_F(Input, MenuKeyPrecedenceAndTheFocus) {
  // A typed character wins, and no arrow is asked in that poll.
  typed_char = 'q';
  pressed_[37] = true;
  asked_.clear();
  input_read_controls(0);
  EXPECT_EQ(menu_key.get(), 'q');
  EXPECT_EQ(typed_char.get(), 0);
  // Polling the arrows for the menu would ask for 37 a second time.
  EXPECT_EQ(std::count(asked_.begin(), asked_.end(), 37), 1) << "only as the left binding";
  // Left and down pressed since the last poll: left is taken; down was read by its binding.
  pressed_[37] = pressed_[40] = true;
  input_read_controls(0);
  // A press goes to the first to ask, so 37 can arrive here only if the menu keys are polled
  // before the bindings. Swapping the two polls would lose it.
  EXPECT_EQ(menu_key.get(), 37);
  input_read_controls(0);
  EXPECT_EQ(menu_key.get(), 0) << "down's press went to the binding poll";
  // Without the focus nothing is read and the typed character waits.
  window_focused = 0;
  typed_char = 'w';
  held_[38] = true;
  asked_.clear();
  EXPECT_EQ(input_read_controls(0), 0u);
  EXPECT_TRUE(asked_.empty());
  EXPECT_EQ(typed_char.get(), 'w');
  // Suspended bindings: only the menu keys are asked.
  window_focused = 1;
  bindings_suspended = 1;
  // The up key is still held from the step before, so a mask of 0 shows that its binding was
  // skipped.
  EXPECT_EQ(input_read_controls(0), 0u);
  // The character typed while the focus was away is delivered now, at the first poll with the
  // focus.
  EXPECT_EQ(menu_key.get(), 'w');
}

// --- pad slots and button bytes --------------------------------------------------------------

std::vector<u8> bytes_at(u32 a, u32 n) {
  std::vector<u8> v(n);
  guest_copy_out(v.data(), a, n);
  return v;
}

TEST_F(Input, ButtonBytesOverFrames) {
  pad_init_slots();
  EXPECT_EQ(pad_slots.get(), pad_slot_area);
  // keys is the whole set of keys down in that frame. pressed marks only what is held now and was
  // not held in the frame before: in the fourth frame A is still down, so byte 5 is set in held
  // but not in pressed.
  struct frame {
    std::vector<u8> keys;
    u32 word;
    std::vector<u8> held, pressed;  // bytes 0-7
    u32 direction;
  };
  const frame frames[] = {
      {{37}, 0x1, {1, 0, 0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0, 0, 0}, 0x41},
      {{37}, 0x1, {1, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 0x41},
      {{37, kVkA}, 0x04000001, {1, 0, 0, 0, 0, 1, 0, 0}, {0, 0, 0, 0, 0, 1, 0, 0}, 0x41},
      {{kVkA, 38, 39}, 0x04000006, {0, 1, 1, 0, 0, 1, 0, 0}, {0, 1, 1, 0, 0, 0, 0, 0}, 0x46},
      {{}, 0, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, 0x40},
  };
  int n = 0;
  for (const frame& f : frames) {
    SCOPED_TRACE(n++);
    held_.clear();
    for (u8 k : f.keys) held_[k] = true;
    pad_update();
    EXPECT_EQ(rd32(button_bytes + kButtonWord), f.word);
    EXPECT_EQ(bytes_at(button_bytes + kButtonHeld, 8), f.held);
    EXPECT_EQ(bytes_at(button_bytes + kButtonPressed, 8), f.pressed);
    // The low four bits of the word pick the entry, and entry i was filled with 0x40 + i: word
    // 0x04000006 gives 0x46.
    EXPECT_EQ(rd32(button_bytes + kButtonDirection), f.direction);
    EXPECT_EQ(rd32(button_bytes + kButtonHeld5), f.held[5]);
  }
  // Slots are 36 bytes apart, so this is the word of the second one.
  EXPECT_EQ(guest_rec<pad_slot>(pad_slot_area + 36)->word, 0u) << "slot 1 is never read";
}

// The executable's reader table holds the live reader's true address: placed there at boot, the
// slot's call through the table reads the controls.
TEST_F(Input, TheLiveReaderIsPlacedAtTheAddressTheImagesTableNames) {
  constexpr u32 kTrueReader = 0x40F2C0;
  // Written after the image is installed, so it replaces the word SetUp put there.
  img_->u32_at(pad_reader_table, kTrueReader);
  recomp_place_boot_routines();
  ASSERT_NE(recomp_lookup(kTrueReader), nullptr);
  pad_init_slots();
  held_[kVkA] = true;
  EXPECT_EQ(pad_read_slot(0), 0x04000000u);
  img_->u32_at(pad_reader_table, 0x0F000000);  // outside the image: not placed
  recomp_place_boot_routines();
  // Placing the routines again also takes back the earlier placement, so the old address no longer
  // resolves.
  EXPECT_EQ(recomp_lookup(kTrueReader), nullptr);
}

TEST_F(Input, RecordedStreams) {
  pad_init_slots();
  struct stream_case {
    const char* name;
    std::vector<u8> bytes;
    std::vector<u32> words;  // per frame
    int active_frames;       // frames after which the stream is inactive
  };
  // Code 1 is followed by a hold count and a word with its high byte first, so 8, 0, 0, 0 is
  // 0x08000000. Code 0 skips one byte, code 2 has a count and a byte, and code 3 ends the stream.
  // The frame that meets the end still returns the last word: a hold of 3 gives four frames of 1,
  // then 0.
  const stream_case cases[] = {
      {"held three frames, then the end", {1, 3, 0, 0, 0, 1, 3}, {1, 1, 1, 1, 0}, 4},
      {"hold 0 counts as 1", {1, 0, 8, 0, 0, 0, 1, 1, 0, 0, 0, 2, 3}, {0x08000000, 2, 2}, 3},
      {"skipped bytes use no frame", {0, 0x40, 1, 1, 0, 0, 0, 4, 3}, {4, 4, 0}, 2},
      {"extra byte record keeps the word", {1, 1, 0, 0, 0, 8, 2, 1, 0x77, 3}, {8, 8, 8}, 3},
      {"a command without a table ends it", {0x81, 1, 1, 0, 0, 0, 1}, {0, 0}, 1},
  };
  for (const stream_case& c : cases) {
    SCOPED_TRACE(c.name);
    const u32 buf = scratch(static_cast<u32>(c.bytes.size()));
    guest_copy_in(buf, c.bytes.data(), c.bytes.size());
    // The word outlives a stream. The last case sets none and expects 0, so the 8 from the case
    // before it must not remain.
    guest_rec<pad_slot>(pad_slot_area)->stream.word = 0;
    pad_slot_play_stream(0, buf, 0);
    for (size_t f = 0; f < c.words.size(); ++f) {
      EXPECT_EQ(pad_slot_update(0), c.words[f]) << "frame " << f + 1;
      EXPECT_EQ(guest_rec<pad_slot>(pad_slot_area)->stream.active != 0,
                static_cast<int>(f) + 1 < c.active_frames)
          << "frame " << f + 1;
    }
    pad_slot_stop_stream(0);
  }
}

TEST_F(Input, AxisValuesAndTheIdleWatch) {
  pad_init_slots();
  guest_rec<pad_slot>(pad_slot_area)->word = 0x1 | 0x8;  // left and down
  EXPECT_EQ(pad_axis(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(pad_axis(0, 1), 1u);
  // Only axes 0 and 1 exist here; another number gives 0.
  EXPECT_EQ(pad_axis(0, 2), 0u);

  pad_idle_record* idle = guest_rec<pad_idle_record>(pad_idle_watch_record);
  idle->idle = 1;
  idle->timeout = 5;
  tick_count = 100;
  pad_idle_watch(1);
  EXPECT_EQ(idle->last_input, 100u);
  EXPECT_EQ(idle->idle, 0u);
  pad_idle_watch(0);
  EXPECT_EQ(idle->idle, 0u) << "the flag only stays as it is";
  // The test sets the flag itself. At tick 106 the last input is 6 ticks old, more than the
  // timeout of 5, and a call without input leaves the flag set.
  idle->idle = 1;
  tick_count = 106;
  pad_idle_watch(0);
  EXPECT_EQ(idle->idle, 1u);
}

// --- the whole keyboard road -------------------------------------------------------------------

TEST_F(Input, InjectedKeysReachTheButtonBytes) {
  pad_init_slots();
  hle_input_key(1, 37, 0x4B);  // left down
  pad_update();
  EXPECT_EQ(rd32(button_bytes + kButtonWord), 1u);
  EXPECT_EQ(rd8(button_bytes + kButtonPressed), 1);
  // No new key event comes between these two updates, so left stays held but is no longer newly
  // pressed.
  pad_update();
  EXPECT_EQ(rd8(button_bytes + kButtonHeld), 1);
  EXPECT_EQ(rd8(button_bytes + kButtonPressed), 0);
  // The release and the new press both fall between two updates, so the next word holds A alone.
  hle_input_key(0, 37, 0x4B);
  hle_input_key(1, kVkA, 0x1E);
  pad_update();
  EXPECT_EQ(rd32(button_bytes + kButtonWord), 0x04000000u);
  EXPECT_EQ(rd8(button_bytes + kButtonHeld + 5), 1);
  // Without the focus nothing is read: the bytes fall back to nothing held.
  window_focused = 0;
  // A is still down in the host input, so the 0 comes from the lost focus and not from a release.
  pad_update();
  EXPECT_EQ(rd32(button_bytes + kButtonWord), 0u);
  // Releases the key, so the test ends with none down in the injected input.
  hle_input_key(0, kVkA, 0x1E);
}

}  // namespace
