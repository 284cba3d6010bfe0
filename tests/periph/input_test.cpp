// Host keyboard hook, key injection and the controller poll, with SDL's virtual joystick as the
// controller that comes and goes.
#include "runtime/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/runtime.h"

namespace {

// What the fake front end and window system saw.
std::vector<std::pair<int, int>> g_pad_keys;  // (logical input, down)
std::vector<std::vector<u32>> g_injected;     // (down, vk, scan)
int g_lookups = 0;
int g_prefs = 0;

// A few host keys with their Windows codes: A, Z, Return, Space, Left, J, K.
void fake_key_code(int scancode, u32* vk, u32* scan) {
  switch (scancode) {
    case SDL_SCANCODE_A:
      *vk = 'A', *scan = 30;
      break;
    case SDL_SCANCODE_Z:
      *vk = 'Z', *scan = 44;
      break;
    case SDL_SCANCODE_J:
      *vk = 'J', *scan = 36;
      break;
    case SDL_SCANCODE_K:
      *vk = 'K', *scan = 37;
      break;
    case SDL_SCANCODE_LEFT:
      *vk = 37, *scan = 75;
      break;
    case SDL_SCANCODE_RETURN:
      *vk = 13, *scan = 28;
      break;
    default:
      *vk = 0, *scan = 0;
  }
}
// J and K are both bound to the game's X key (logical input 4); Left gives left.
u32 fake_controls(u32 vk) {
  ++g_lookups;
  return vk == 'J' || vk == 'K' ? 1u << 4 : vk == 37 ? 1u : 0u;
}
int fake_input_key(int down, u32 vk, u32 scan) {
  g_injected.push_back({static_cast<u32>(down), vk, scan});
  return 7;
}

class Input : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
  }
  void SetUp() override {
    g_pad_keys.clear();
    g_injected.clear();
    g_lookups = 0;
    g_prefs = 0;
    g_host_input_links = {fake_key_code, fake_input_key, [] { return g_prefs; }, fake_controls,
                          [](int i, int down) {
                            g_pad_keys.push_back({i, down});
                          }};
  }
  void TearDown() override {
    tov_host_input_shutdown();
    tov_input_key_filter = nullptr;
    tov_binding_key_filter = nullptr;
    g_host_input_links = {};
  }
  // Presses or releases through the installed hook, as the screen's event pump does.
  int key(SDL_Scancode k, int down) { return hle_screen_key_hook(k, down); }
  using keys = std::vector<std::pair<int, int>>;
};

TEST_F(Input, BuiltInKeysBeforePreferences) {
  ASSERT_EQ(tov_host_input_init(1), 0);
  ASSERT_EQ(hle_screen_key_hook, &keyboard_event);
  EXPECT_EQ(key(SDL_SCANCODE_LEFT, 1), 1);
  EXPECT_EQ(key(SDL_SCANCODE_ESCAPE, 1), 1);
  EXPECT_EQ(key(SDL_SCANCODE_LEFT, 0), 1);
  EXPECT_EQ(key(SDL_SCANCODE_A, 1), 0);       // not a game key: the screen passes it on
  EXPECT_EQ(key(SDL_SCANCODE_RETURN, 1), 0);  // no save menu
  EXPECT_EQ(keyboard_event(512, 1), 0);
  EXPECT_EQ(g_pad_keys, (keys{{0, 1}, {8, 1}, {0, 0}}));

  // With the save menu's filter, Return and Space go to it as Enter and Space.
  static std::vector<std::vector<u32>> seen;
  tov_input_key_filter = [](int down, u32 vk, u32 scan) {
    seen.push_back({static_cast<u32>(down), vk, scan});
    return vk == 13 ? 5 : 0;
  };
  EXPECT_EQ(key(SDL_SCANCODE_RETURN, 1), 1);
  EXPECT_EQ(key(SDL_SCANCODE_SPACE, 0), 0);
  EXPECT_EQ(seen, (std::vector<std::vector<u32>>{{1, 13, 0}, {0, 32, 0}}));
  tov_host_input_shutdown();
  EXPECT_EQ(hle_screen_key_hook, nullptr);
}

TEST_F(Input, BoundKeysAndTheGamesDefaultKeys) {
  ASSERT_EQ(tov_host_input_init(1), 0);
  g_prefs = 1;
  // Two keys on one logical input: releasing one keeps it down, releasing both lets it go.
  EXPECT_EQ(key(SDL_SCANCODE_J, 1), 1);
  EXPECT_EQ(key(SDL_SCANCODE_K, 1), 1);
  EXPECT_EQ(key(SDL_SCANCODE_J, 0), 1);
  EXPECT_EQ(key(SDL_SCANCODE_K, 0), 1);
  EXPECT_EQ(g_pad_keys, (keys{{4, 1}, {4, 1}, {4, 1}, {4, 0}}));
  // Unbound: Z is one of the game's own keys and is swallowed; A reaches the game.
  g_pad_keys.clear();
  EXPECT_EQ(key(SDL_SCANCODE_Z, 1), 1);
  EXPECT_EQ(key(SDL_SCANCODE_Z, 0), 1);
  EXPECT_EQ(key(SDL_SCANCODE_A, 1), 0);
  EXPECT_EQ(key(SDL_SCANCODE_A, 0), 0);
  EXPECT_TRUE(g_pad_keys.empty());
}

TEST_F(Input, KeyCapturedForABindingIsSwallowedOnRelease) {
  ASSERT_EQ(tov_host_input_init(1), 0);
  g_prefs = 1;
  static std::vector<int> captured;
  captured.clear();
  tov_binding_key_filter = [](int down, u32 vk, u32, int scancode) {
    captured.push_back(scancode);
    return down && vk == 'J' ? 1 : 0;
  };
  EXPECT_EQ(key(SDL_SCANCODE_J, 1), 1);
  tov_binding_key_filter = nullptr;  // the capture ends while the key is held
  EXPECT_EQ(key(SDL_SCANCODE_J, 0), 1);
  EXPECT_TRUE(g_pad_keys.empty());
  EXPECT_EQ(captured, std::vector<int>{SDL_SCANCODE_J});
  // Afterwards the key works as bound again.
  EXPECT_EQ(key(SDL_SCANCODE_J, 1), 1);
  EXPECT_EQ(g_pad_keys, (keys{{4, 1}}));
}

TEST_F(Input, LosingFocusForgetsHeldKeys) {
  ASSERT_EQ(tov_host_input_init(0), 0);  // with a window system but no window: no focus
  g_prefs = 1;
  EXPECT_EQ(key(SDL_SCANCODE_J, 1), 1);
  EXPECT_EQ(g_lookups, 1);
  EXPECT_EQ(key(SDL_SCANCODE_J, 1), 1);  // a repeat keeps what the press stored
  EXPECT_EQ(g_lookups, 1);
  tov_pad_state s;
  ASSERT_EQ(tov_host_input_poll(&s), 1);
  EXPECT_EQ(s.focused, 0u);
  EXPECT_EQ(key(SDL_SCANCODE_J, 1), 1);  // the binding is looked up again
  EXPECT_EQ(g_lookups, 2);
}

TEST_F(Input, InjectionGoesThroughTheSaveMenuFilterFirst) {
  EXPECT_EQ(tov_host_input_key(1, 88, 45), 7);
  static int filtered = 0;
  tov_input_key_filter = [](int, u32 vk, u32) { return vk == 27 ? ++filtered : 0; };
  EXPECT_EQ(tov_host_input_key(1, 27, 1), 1);  // consumed by the filter
  EXPECT_EQ(tov_host_input_key(0, 88, 45), 7);
  EXPECT_EQ(g_injected, (std::vector<std::vector<u32>>{{1, 88, 45}, {0, 88, 45}}));
  g_host_input_links.input_key = nullptr;  // no window system yet: nothing to inject into
  EXPECT_EQ(tov_host_input_key(1, 88, 45), 0);
}

TEST_F(Input, PollBelongsToTheInitialisingThread) {
  ASSERT_EQ(tov_host_input_init(1), 0);
  tov_pad_state s;
  std::memset(&s, 0x5A, sizeof s);
  const tov_pad_state before = s;
  int r = -1;
  std::thread([&] { r = tov_host_input_poll(&s); }).join();
  EXPECT_EQ(r, 0);
  EXPECT_EQ(std::memcmp(&s, &before, sizeof s), 0);
  EXPECT_EQ(tov_host_input_poll(&s), 1);
  EXPECT_EQ(s.focused, 1u);  // headless counts as focused
  EXPECT_EQ(s.connected, 0u);
}

// Polls until the controller's presence is `want`, for at most 3 s.
tov_pad_state poll_until_connected(u32 want) {
  tov_pad_state s{};
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(tov_host_input_poll(&s), 1);
    if (s.connected == want) break;
    tov_runtime_sleep_us(50000);
  }
  return s;
}

TEST_F(Input, VirtualControllerComesAndGoes) {
  ASSERT_EQ(tov_host_input_init(1), 0);
  ::testing::internal::CaptureStderr();
  int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                        SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0) << SDL_GetError();
  tov_pad_state s = poll_until_connected(1);
  ASSERT_EQ(s.connected, 1u);
  EXPECT_EQ(s.buttons, 0u);

  SDL_Joystick* j = SDL_JoystickOpen(index);
  ASSERT_NE(j, nullptr);
  for (SDL_GameControllerButton b : {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                                     SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER})
    SDL_JoystickSetVirtualButton(j, b, 1);
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, -20000);
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, 12345);
  ASSERT_EQ(tov_host_input_poll(&s), 1);
  EXPECT_EQ(s.buttons, TOV_PAD_A | TOV_PAD_LEFT | TOV_PAD_START | TOV_PAD_RIGHT_SHOULDER);
  EXPECT_EQ(s.stick_x, -20000);
  EXPECT_EQ(s.stick_y, 12345);
  SDL_JoystickClose(j);

  // Unplugged: reported once, then gone; plugged back: found again within about a second.
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  ASSERT_EQ(tov_host_input_poll(&s), 1);
  EXPECT_EQ(s.connected, 0u);
  EXPECT_EQ(s.just_disconnected, 1u);
  EXPECT_EQ(s.buttons, 0u);
  ASSERT_EQ(tov_host_input_poll(&s), 1);
  EXPECT_EQ(s.just_disconnected, 0u);
  index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                    SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(index, 0);
  s = poll_until_connected(1);
  EXPECT_EQ(s.connected, 1u);
  SDL_JoystickDetachVirtual(index);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[gamepad] connected: Virtual Controller\n"
            "[gamepad] disconnected\n"
            "[gamepad] connected: Virtual Controller\n");
}

}  // namespace
