// The host's preferences: control bindings, volumes and video choices, kept in the emulated
// registry beside the game's own settings. Loaded once at start-up, changed by the Options
// menu, which saves them when it closes.
#pragma once

#include <cstddef>

#include "runtime/types.h"

inline constexpr u32 kControlActions = 8;  // 0..5 gameplay, 6..7 menus
inline constexpr u32 kMenuActionFirst = 6;
inline constexpr u32 kVolumes = 3;  // effects, voice, music
inline constexpr u32 kApiCount = 7;

// Logical keys: bit numbers of a key mask.
enum tov_logical_key : u32 {
  TOV_KEY_LEFT = 0,
  TOV_KEY_RIGHT = 1,
  TOV_KEY_UP = 2,
  TOV_KEY_DOWN = 3,
  TOV_KEY_X = 4,
  TOV_KEY_Z = 5,
  TOV_KEY_C = 6,
  TOV_KEY_V = 7,
  TOV_KEY_ESCAPE = 8,
};

struct tov_control_binding {
  u32 key;   // virtual key, 0 none
  u32 scan;  // set-1 scan code
  u32 pad;   // gamepad button mask
};

struct tov_preferences {
  u32 valid;  // 1 once the defaults are set
  tov_control_binding bindings[kControlActions];
  u32 volume[kVolumes];  // 0..100
  i32 renderer;          // tov_renderer_kind for the next start; -1 not set
  u32 api;               // bgfx graphics API, 0..6
  u32 display;           // 0 window, 1 borderless fullscreen, 2 exclusive fullscreen
  u32 width, height;     // render size; 0 automatic
  u32 triple;            // triple buffering
  i32 running_renderer;  // set at video initialisation, -1 before
  u32 running_api;       // the API the bgfx backend runs
};

extern tov_preferences g_prefs;

// The action labels ("Tongue Lash" ...) and the logical key each action presses.
extern const char* const kActionLabels[kControlActions];
extern const u32 kActionDestinations[kControlActions];

// The lists the Options menu cycles through, built by tov_options_video_init.
struct tov_backend_choice {
  i32 renderer;
  u32 api;
};
struct tov_render_size {
  u32 width, height;
};
inline constexpr u32 kMaxBackends = 5 + 6;
inline constexpr u32 kMaxResolutions = 8;
struct tov_options_video {
  int ready;
  tov_backend_choice backends[kMaxBackends];
  u32 backend_count;
  tov_render_size resolutions[kMaxResolutions];
  u32 resolution_count;
  u32 start_api;                  // the API loaded from the settings
  u32 width, height;              // the render size now
  u32 start_width, start_height;  // the render size the run started with
};
extern tov_options_video g_options_video;

// Set by start-up: true while a host or game menu owns the input.
extern int (*tov_controls_menu_hook)();

// valid = 1 and every default.
void tov_preferences_reset();
// The saved options (or a one-time migration of the game's settings); 0, or -1 after an
// "[options]" line. Runs inside the machine: the registry is read through guest calls.
int tov_options_load();
// After the renderer opened: the backend and resolution lists, the start-up size (a width of
// 0 takes the default) and the display mode. 0, or -1 after a message.
int tov_options_video_init(int renderer, int width, int height);
// The render sizes offered on a desktop: the desktop's aspect at the usual heights up to its
// own, then the desktop size; the count (at most kMaxResolutions).
u32 tov_options_resolutions(int desktop_w, int desktop_h, tov_render_size* out);
// Writes the game's switches and the host options into the registry and rewrites the settings
// file: 1, or 0 after "[options] cannot save Options settings".
int tov_options_save();

int tov_controls_menu();
// Logical-key mask of a host virtual key / of newly pressed gamepad buttons (d-pad excluded).
u32 tov_controls_keyboard(u32 vk);
u32 tov_controls_gamepad(u32 buttons);
// Binds a key (is_pad 0: code = virtual key, scan) or a gamepad button to an action; 0 bound,
// -1 refused.
int tov_controls_bind(u32 action, int is_pad, u32 code, u32 scan);

const char* tov_controls_button_name(u32 mask);
void tov_controls_key_name(u32 vk, char* buffer, size_t size);
// Null for an index above 6.
const char* tov_api_name(u32 index);
const char* tov_api_label(u32 index);
int tov_renderer_available(i32 index);
// 0 with height 240 and the width of the desktop's aspect, or -1.
int tov_preferences_default_size(int desktop_w, int desktop_h, u32* out_w, u32* out_h);
int tov_options_platform();
int tov_options_platform_matches(u32 flags);
