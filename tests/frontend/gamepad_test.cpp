// The gamepad and keyboard merged onto the game's nine keys, with an SDL virtual controller:
// the key events the game receives for d-pad, stick and bound buttons in and out of menus,
// blocking across a menu change, both sources holding one key, and unplugging.
#include "frontend/gamepad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fixture.h"
#include "frontend/options_menu.h"
#include "frontend/preferences.h"
#include "platform/runtime.h"
#include "runtime/input.h"

namespace {

using namespace frontend_test;

// Checks which key transitions the pad layer sends to the game when a virtual SDL controller or
// the keyboard changes state. The recorder is installed as the game's key input and writes each
// transition as "+Name" or "-Name" into the vector g_events points at, and a hook reports
// g_in_menu as the menu state. A test changes the controller, pumps the pad layer once and
// compares the recorded list. The recorder and the hook capture nothing, so they reach the running
// test through these globals, which must be set before the first pump.
std::vector<std::string>* g_events;
int g_in_menu;

// Letter keys arrive as their uppercase character codes. A key outside the expected nine becomes
// "?", so a stray event still shows up as a mismatch.
const char* key_name(u32 vk) {
  switch (vk) {
    case 37:
      return "Left";
    case 39:
      return "Right";
    case 38:
      return "Up";
    case 40:
      return "Down";
    case 27:
      return "Esc";
    default:
      return vk == 'X' ? "X" : vk == 'Z' ? "Z" : vk == 'C' ? "C" : vk == 'V' ? "V" : "?";
  }
}
int record_key(int down, u32 vk, u32) {
  g_events->push_back(std::string(down ? "+" : "-") + key_name(vk));
  return 0;
}

// Each test starts with default preferences, no menu open and a connected virtual controller with
// nothing pressed.
class Gamepad : public FrontendTest {
 protected:
  void SetUp() override {
    FrontendTest::SetUp();
    g_events = &events;
    g_in_menu = 0;
    g_host_input_links.input_key = record_key;
    tov_controls_menu_hook = [] { return g_in_menu; };
    tov_preferences_reset();
    ASSERT_EQ(tov_gamepad_init(1), 0);
    // Stays open until TearDown collects it; gtest allows only one stderr capture at a time, so
    // the two calls must stay paired.
    testing::internal::CaptureStderr();
    index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                      SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    stick = SDL_JoystickOpen(index);
    ASSERT_NE(stick, nullptr);
    tov_pad_state s{};
    // The controller may not be reported on the first poll, so this tries up to 60 times with 50
    // ms pauses, about three seconds in all.
    for (int i = 0; i < 60 && !s.connected; ++i) {
      tov_host_input_poll(&s);
      if (!s.connected) tov_runtime_sleep_us(50000);
    }
    ASSERT_EQ(s.connected, 1u);
    events.clear();
  }
  // The handle is closed before its device is detached. A null stick or an index of -1 marks what
  // a test has already released itself.
  void TearDown() override {
    if (stick) SDL_JoystickClose(stick);
    if (index >= 0) SDL_JoystickDetachVirtual(index);
    tov_gamepad_shutdown();
    testing::internal::GetCapturedStderr();
    tov_controls_menu_hook = nullptr;
    g_host_input_links.input_key = nullptr;
    FrontendTest::TearDown();
  }
  // One poll after the controller changes; the game's key events it caused.
  std::vector<std::string> poll() {
    // Clearing first means the returned copy holds only what this one pump caused.
    events.clear();
    tov_gamepad_pump();
    return events;
  }
  void button(SDL_GameControllerButton b, int down) { SDL_JoystickSetVirtualButton(stick, b, down); }
  // The value is narrowed to 16 bits, so v must lie within -32768 to 32767.
  void axis(SDL_GameControllerAxis a, int v) { SDL_JoystickSetVirtualAxis(stick, a, static_cast<i16>(v)); }

  std::vector<std::string> events;
  SDL_Joystick* stick = nullptr;
  int index = -1;
};

using E = std::vector<std::string>;

// The steps form one sequence: each starts from the controller and menu state the previous ones
// left, so they can't be reordered or run alone.
TEST_F(Gamepad, ButtonsDpadAndStickInAndOutOfMenus) {
  struct step {
    const char* what;
    std::function<void()> change;
    E want;
  };
  const step steps[] = {
      {"d-pad left", [&] { button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 1); }, {"+Left"}},
      {"d-pad released", [&] { button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0); }, {"-Left"}},
      {"A is Jump: X", [&] { button(SDL_CONTROLLER_BUTTON_A, 1); }, {"+X"}},
      {"held A keeps X", [] {}, {}},
      {"A released", [&] { button(SDL_CONTROLLER_BUTTON_A, 0); }, {"-X"}},
      {"B is Tongue Lash: C", [&] { button(SDL_CONTROLLER_BUTTON_B, 1); }, {"+C"}},
      {"B released", [&] { button(SDL_CONTROLLER_BUTTON_B, 0); }, {"-C"}},
      {"a menu opens", [] { g_in_menu = 1; }, {}},
      {"B in menus is Back: Escape", [&] { button(SDL_CONTROLLER_BUTTON_B, 1); }, {"+Esc"}},
      {"B released in the menu", [&] { button(SDL_CONTROLLER_BUTTON_B, 0); }, {"-Esc"}},
      {"the menu closes", [] { g_in_menu = 0; }, {}},
      {"stick past -16000: Left", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, -16001); }, {"+Left"}},
      {"back to -12000 keeps Left", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, -12000); }, {}},
      {"-10000 lets it go", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, -10000); }, {"-Left"}},
      {"-12000 from rest: nothing", [&] { axis(SDL_CONTROLLER_AXIS_LEFTX, -12000); }, {}},
      {"stick down: Down", [&] { axis(SDL_CONTROLLER_AXIS_LEFTY, 20000); }, {"+Down"}},
      {"stick at rest",
       [&] {
         axis(SDL_CONTROLLER_AXIS_LEFTY, 0);
         // The X axis still stood at -12000, which never pressed Left from rest, so centring it
         // adds no "-Left".
         axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
       },
       {"-Down"}},
  };
  for (const step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    EXPECT_EQ(poll(), s.want);
  }
}

TEST_F(Gamepad, AButtonHeldAcrossAMenuChangeActsOnlyAfterItsRelease) {
  button(SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_EQ(poll(), (E{"+X"}));
  g_in_menu = 1;  // the Options menu opens with Jump held
  // The menu change alone lifts X, although the button is still physically down.
  EXPECT_EQ(poll(), (E{"-X"}));
  EXPECT_EQ(poll(), E{});
  button(SDL_CONTROLLER_BUTTON_A, 0);
  // X already went up when the menu opened, so the real release has nothing left to send.
  EXPECT_EQ(poll(), E{});
  button(SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_EQ(poll(), (E{"+X"}));  // Confirm, after the release
}

TEST_F(Gamepad, EitherSourceHoldsAKeyAndUnpluggingReleasesThePad) {
  // A keyboard key is passed on at once, without a pump, so the events are read directly.
  tov_gamepad_key(TOV_KEY_X, 1);
  EXPECT_EQ(events, (E{"+X"}));
  button(SDL_CONTROLLER_BUTTON_A, 1);
  // X is already down from the keyboard; a second source must not send a second press.
  EXPECT_EQ(poll(), E{});
  button(SDL_CONTROLLER_BUTTON_A, 0);
  EXPECT_EQ(poll(), E{});  // the keyboard still holds X
  events.clear();
  tov_gamepad_key(TOV_KEY_X, 0);
  EXPECT_EQ(events, (E{"-X"}));

  button(SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
  EXPECT_EQ(poll(), (E{"+Up"}));
  SDL_JoystickClose(stick);
  stick = nullptr;
  ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
  // Together with the null stick, this keeps TearDown from closing and detaching the device a
  // second time.
  index = -1;
  EXPECT_EQ(poll(), (E{"-Up"}));
}

TEST_F(Gamepad, WithoutPreferencesTheFixedDefaultsApply) {
  g_prefs.valid = 0;
  struct fixed {
    SDL_GameControllerButton b;
    E want;
  } const cases[] = {{SDL_CONTROLLER_BUTTON_START, {"+X"}},
                     {SDL_CONTROLLER_BUTTON_X, {"+Z"}},
                     {SDL_CONTROLLER_BUTTON_B, {"+C"}},
                     {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, {"+V"}},
                     {SDL_CONTROLLER_BUTTON_BACK, {"+Esc"}}};
  for (const fixed& c : cases) {
    SCOPED_TRACE(c.want[0]);
    button(c.b, 1);
    EXPECT_EQ(poll(), c.want);
    button(c.b, 0);
    // Pumps the release through so that the next case begins with no key held; its events are not
    // compared.
    poll();
  }
}

// Lets the capture filter, a lambda without captures, reach the test's local vector.
std::vector<u32>* g_offered;

TEST_F(Gamepad, ACaptureSeesOnlyButtonsPressedAfterItBegan) {
  std::vector<u32> offered;
  g_offered = &offered;
  button(SDL_CONTROLLER_BUTTON_A, 1);
  EXPECT_EQ(poll(), (E{"+X"}));
  tov_binding_pad_filter = [](u32 buttons) {
    g_offered->push_back(buttons);
    return 1;
  };
  EXPECT_EQ(poll(), (E{"-X"}));  // A was held as the capture began: blocked, and not offered
  EXPECT_TRUE(offered.empty());
  button(SDL_CONTROLLER_BUTTON_B, 1);
  EXPECT_EQ(poll(), E{});  // taken by the capture: nothing reaches the game
  // The mask holds B alone although A is also down, because A was pressed before the capture
  // began.
  EXPECT_EQ(offered, (std::vector<u32>{TOV_PAD_B}));
  tov_binding_pad_filter = nullptr;
  EXPECT_EQ(poll(), E{});  // both still held: blocked until released
  button(SDL_CONTROLLER_BUTTON_A, 0);
  button(SDL_CONTROLLER_BUTTON_B, 0);
  EXPECT_EQ(poll(), E{});
  button(SDL_CONTROLLER_BUTTON_B, 1);
  EXPECT_EQ(poll(), (E{"+C"}));
}

// A generic joystick SDL knows no mapping for becomes a controller through a controller
// database line in SDL_GAMECONTROLLERCONFIG, parsed by SDL itself: its raw button 2 is A.
class GamepadDatabase : public FrontendTest {};

TEST_F(GamepadDatabase, AMappingLineFromTheEnvironmentMakesAJoystickAController) {
  std::vector<std::string> events;
  g_events = &events;
  g_in_menu = 0;
  g_host_input_links.input_key = record_key;
  tov_controls_menu_hook = [] { return g_in_menu; };
  tov_preferences_reset();
  // A USB-style identity: SDL looks up database lines by vendor and product. SDL reads the
  // database when its joystick layer starts, so the joystick's identity is learnt first.
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
  // Raw buttons 0 to 3, so the button 2 named in the mapping line exists.
  desc.nbuttons = 4;
  desc.vendor_id = 0x1234;
  desc.product_id = 0x5678;
  desc.name = "Raw Stick";
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError();
  int index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  char guid[64];
  SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(index), guid, sizeof guid);
  // Shows that SDL has no mapping of its own for this identity, so the later connection must come
  // from the database line.
  EXPECT_FALSE(SDL_IsGameController(index));
  SDL_JoystickDetachVirtual(index);
  // Shuts the joystick layer down so that tov_gamepad_init starts it again and SDL reads the
  // variable set below.
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  // The line holds the GUID, a display name and the mapping of A to raw button 2. The final 1
  // overwrites a value already in the environment.
  setenv("SDL_GAMECONTROLLERCONFIG", (std::string(guid) + ",Tov Test Pad,a:b2,").c_str(), 1);
  testing::internal::CaptureStderr();
  ASSERT_EQ(tov_gamepad_init(1), 0);
  index = SDL_JoystickAttachVirtualEx(&desc);
  ASSERT_GE(index, 0) << SDL_GetError();
  SDL_Joystick* stick = SDL_JoystickOpen(index);
  ASSERT_NE(stick, nullptr);
  tov_pad_state s{};
  for (int i = 0; i < 60 && !s.connected; ++i) {
    tov_host_input_poll(&s);
    if (!s.connected) tov_runtime_sleep_us(50000);
  }
  EXPECT_EQ(s.connected, 1u);
  events.clear();
  SDL_JoystickSetVirtualButton(stick, 2, 1);
  tov_gamepad_pump();
  EXPECT_EQ(events, (E{"+X"}));
  SDL_JoystickSetVirtualButton(stick, 2, 0);
  tov_gamepad_pump();
  // Nothing cleared the vector since the press, so it holds both transitions.
  EXPECT_EQ(events, (E{"+X", "-X"}));
  SDL_JoystickClose(stick);
  SDL_JoystickDetachVirtual(index);
  tov_gamepad_shutdown();
  const std::string err = testing::internal::GetCapturedStderr();
  // The logged name is the mapping line's, not the device's "Raw Stick", which confirms that the
  // line was applied.
  EXPECT_NE(err.find("[gamepad] connected: Tov Test Pad"), std::string::npos) << err;
  unsetenv("SDL_GAMECONTROLLERCONFIG");
  tov_controls_menu_hook = nullptr;
  // This fixture has no TearDown of its own, so the test undoes its global changes here; with the
  // link cleared, the recorder can't write to the local vector after it is gone.
  g_host_input_links.input_key = nullptr;
}

}  // namespace
