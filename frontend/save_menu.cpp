// The Video Deck save menu and the host's modal loop.
#include "frontend/save_menu.h"

#include <cstdio>
#include <cstring>

#include "runtime/reset.h"

namespace {

struct save_menu_state {
  int initialized;
  int close_requested, modal_close_requested;
  int active_deck;
  void (*pump_host)();
  tov_deck_store store;
};
save_menu_state g_save;

void save_menu_forget() { g_save = {}; }
TOV_ON_RESET(save_menu_forget);

constexpr char kDeckFile[] = "passwords.sav";

}  // namespace

int tov_save_init(const char* settings_path, void (*pump)()) {
  const char* slash = std::strrchr(settings_path, '/');
  const char* back = std::strrchr(settings_path, '\\');
  if (back && (!slash || back > slash)) slash = back;
  const size_t dir = slash ? static_cast<size_t>(slash - settings_path) + 1 : 0;
  if (dir + 15 > 4096) {
    std::fputs("[saves] save path is too long\n", stderr);
    return -1;
  }
  char path[4096];
  std::snprintf(path, sizeof path, "%.*s%s", static_cast<int>(dir), settings_path, kDeckFile);
  if (tov_save_store_open(&g_save.store, path) != 0) return -1;
  g_save.pump_host = pump;
  g_save.initialized = 1;
  g_save.close_requested = g_save.modal_close_requested = 0;
  g_save.active_deck = -1;
  std::fprintf(stderr, "[saves] three password decks: %s\n", path);
  return 0;
}

void tov_save_shutdown() {
  g_save.initialized = 0;
  g_save.close_requested = g_save.modal_close_requested = 0;
}

tov_deck_store* tov_save_store() { return &g_save.store; }

int tov_save_take_close_request() {
  const int r = g_save.close_requested;
  g_save.close_requested = 0;
  return r;
}
