// The game's own dialogs: the picture machinery shared by its dialog boxes and settings pages,
// the two information dialog boxes, and the four-page settings sheet.
#pragma once

#include "game/platform/input.h"
#include "game/platform/sound.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// --- pictures -------------------------------------------------------------------------------
inline constexpr guest_word<u32> dialog_bitmap{0x487FC4};      // 0 when none
inline constexpr guest_word<u32> dialog_saved_proc{0x487FC8};  // the picture control's own procedure
inline constexpr guest_word<u32> dialog_palette{0x487FCC};     // 0 when none
// Import slot of the DC mode setter the picture painting brackets itself with.
inline constexpr u32 dialog_dc_mode_slot = 0x4A53F0;
inline constexpr u32 about_dialog_text = 0x451784;

inline constexpr u32 kDialogSubclassProc = 0x405850;
inline constexpr u32 kAboutDialogProc = 0x403590;
inline constexpr u32 kPictureDialogProc = 0x4036F0;

// Bitmap handle of resource `id` (0 when absent; the palette word is then left alone). The
// palette made from its colour table (0 above 8 bits per pixel) is stored at `palette_out`.
u32 dialog_draw_bitmap(u32 module, u32 id, u32 palette_out);
// Palette of a packed bitmap's colour table; the colour count is stored at `count_out`.
u32 dialog_palette_from_dib(u32 dib, u32 count_out);
u32 dialog_subclass_proc(u32 window, u32 message, u32 wparam, u32 lparam);
u32 about_dialog_proc(u32 dialog, u32 message, u32 wparam, u32 lparam);
u32 picture_dialog_proc(u32 dialog, u32 message, u32 wparam, u32 lparam);
// Deletes the picture bitmap and palette where set, each set to 0.
void dialog_delete_pictures();
// The palette messages and WM_PAINT of a page (shared by every settings page).
u32 dialog_palette_message(u32 window, u32 message, u32 wparam, u32* result);

// --- settings sheet -------------------------------------------------------------------------
inline constexpr guest_word<u32> pending_display_reference{0x47F03C};
inline constexpr u32 settings_pending = pending_display_reference.addr;  // the block of pending settings
inline constexpr guest_word<u32> pending_effects_switch{0x47F040};
inline constexpr guest_word<u32> pending_voice_volume{0x47F044};
inline constexpr guest_word<u32> pending_music_switch{0x47F048};
inline constexpr guest_word<u32> pending_music_volume{0x47F04C};
inline constexpr guest_word<u32> pending_voice_switch{0x47F0A4};
inline constexpr guest_word<u32> pending_pages_initialised{0x47F0A8};
inline constexpr guest_word<u32> pending_effects_volume{0x47F0AC};
inline constexpr guest_word<u32> pending_display_choice{0x47F0C0};  // 0 keep, 1 320x224, 2 640x448, 3 full
inline constexpr guest_word<u32> entry_saved_proc{0x4626C8};
inline constexpr u32 joystick_button_table = 0x455670;  // 4 records of 60 bytes, mask at +20
inline constexpr u32 accepted_keys = 0x455750;          // zero-terminated 32-bit codes
inline constexpr u32 display_caption_format_window = 0x455880;
inline constexpr u32 display_caption_format_full = 0x455890;
inline constexpr u32 joystick_program_command = 0x455898;

inline constexpr u32 kSettingsPageDisplayProc = 0x407330;
inline constexpr u32 kSettingsPageSoundProc = 0x407710;
inline constexpr u32 kSettingsPageJoystickProc = 0x4083A0;
inline constexpr u32 kSettingsPageKeysProc = 0x407F80;
inline constexpr u32 kSettingsKeyName = 0x407DE0;
inline constexpr u32 kSettingsJoystickEntryProc = 0x408350;
inline constexpr u32 kSettingsPageDrawProc = 0x408A30;

// The settings sheet from start page 0-3 (PropertySheetA refuses it; its settings still apply).
u32 settings_sheet_run(u32 start_page);
u32 settings_page_display_proc(u32 page, u32 message, u32 wparam, u32 lparam);
u32 settings_page_sound_proc(u32 page, u32 message, u32 wparam, u32 lparam);
u32 settings_page_joystick_proc(u32 page, u32 message, u32 wparam, u32 lparam);
u32 settings_page_keys_proc(u32 page, u32 message, u32 wparam, u32 lparam);
u32 settings_key_name(u32 window, u32 message, u32 wparam, u32 lparam);
u32 settings_joystick_entry_proc(u32 window, u32 message, u32 wparam, u32 lparam);
u32 settings_page_draw_proc(u32 window, u32 message, u32 wparam, u32 lparam);
u32 settings_lowest_bit(u32 mask);
