// Menus, dialogs, cursors and bitmaps from resources that windres compiles from scripts written
// here into an image mapped for its data; dialogs end to end with a recording dialog procedure
// and a scripted pump; malformed templates refused without reading outside them.
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "fixture.h"
#include "fixtures/pe_build.h"
#include "hle/gdi32/gdi.h"
#include "hle/user32/user32_periph.h"
#include "runtime/hle_path.h"
#include "runtime/module.h"
#include "runtime/pe_loader.h"
#include "runtime/win32_constants.h"
#include "support/process.h"

namespace user32_test {
namespace {

constexpr u32 kDialogProc = 0x00431040;
// Must match the --image-base option of the link step below; SetUp checks the mapped image against
// it. Tests pass it as the module instance to load resources from.
constexpr u32 kImageBase = 0x20000000;

// The dialog procedure records every call; WM_INITDIALOG answers g_init_answer; WM_COMMAND ends
// the dialog with its id when g_end_on_command is set.
std::vector<call> g_dialog_calls;
u32 g_init_answer = 1;
bool g_end_on_command = true;
u32 g_focus_at_init = 0;

u32 t_dialog_proc(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  g_dialog_calls.push_back({hwnd, message, wParam, lParam});
  if (message == WM_INITDIALOG) {
    g_focus_at_init = g_focus;
    return g_init_answer;
  }
  // Only commands with notification code 0 end the dialog. An edit's text change, such as wParam
  // 0x03000008 from control 8, is recorded and otherwise ignored.
  if (message == WM_COMMAND && g_end_on_command && (wParam >> 16) == 0) {
    win32_call<"EndDialog">(hwnd, wParam & 0xFFFF);
    return 1;
  }
  return 0;
}
RECOMP_STDCALL(kDialogProc, t_dialog_proc);

// A 32x32 monochrome cursor file with hot spot (3, 5): the XOR rows hold their row number, the
// AND rows 0xFF..., so the reversed rows show in the loaded masks.
std::string cursor_file() {
  std::string f;
  // Appends the low byte first, the byte order of cursor files. u32v builds on it, low word first.
  auto u16 = [&](u32 v) { f.push_back(static_cast<char>(v)), f.push_back(static_cast<char>(v >> 8)); };
  auto u32v = [&](u32 v) { u16(v & 0xFFFF), u16(v >> 16); };
  u16(0), u16(2), u16(1);                              // reserved, type cursor, one image
  f += std::string{32, 32, 2, 0};                      // width, height, colours, reserved
  // The image has a 40 byte header, 8 bytes of palette and two masks of 32 rows x 4 bytes. It
  // starts at 22, behind the 6 byte file header and one 16 byte directory entry.
  u16(3), u16(5), u32v(40 + 8 + 128 + 128), u32v(22);  // hot spot, size, offset
  // The header gives the height as 64 for a 32 row cursor because the two masks are counted
  // together. Their joint size is the 256.
  u32v(40), u32v(32), u32v(64), u16(1), u16(1), u32v(0), u32v(256), u32v(0), u32v(0), u32v(0), u32v(0);
  u32v(0), u32v(0xFFFFFF);                                     // black, white
  for (u32 row = 0; row < 32; ++row) u32v(row | 0xA0000000u);  // XOR, bottom row first
  for (u32 row = 0; row < 32; ++row) u32v(0x0F000000u | row << 8);
  return f;
}

// The tests spell out what this script yields, so a change here changes their tables. The 70
// character text is there to be cut, MAINMENU to be found by name, and in dialog 201 the static
// and the disabled button are there for Tab to pass over.
constexpr const char* kScript = R"(
#include <windows.h>
1 CURSOR "arrow.cur"
2 BITMAP "picture.bmp"
101 MENU
BEGIN
  POPUP "&Game"
  BEGIN
    MENUITEM "&New", 40001, CHECKED
    MENUITEM SEPARATOR
    POPUP "Speed"
    BEGIN
      MENUITEM "Slow", 40010
      MENUITEM "Fast", 40011, GRAYED
    END
    MENUITEM "A seventy character long item text that goes past the sixty-three kept", 40002
    MENUITEM "E&xit", 40003, INACTIVE
  END
  MENUITEM "&Help", 40100
END
MAINMENU MENU
BEGIN
  MENUITEM "&Quit", 40200
END
201 DIALOG 10, 20, 200, 100
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU
CAPTION "Settings"
FONT 8, "MS Sans Serif"
BEGIN
  DEFPUSHBUTTON "OK", IDOK, 10, 70, 50, 14
  PUSHBUTTON "Cancel", IDCANCEL, 70, 70, 50, 14
  AUTOCHECKBOX "Sound", 7, 10, 10, 80, 10, WS_TABSTOP
  EDITTEXT 8, 10, 30, 80, 12
  LTEXT "Name:", -1, 100, 30, 40, 8
  PUSHBUTTON "Seven", 9, 130, 70, 50, 14, WS_DISABLED
END
202 DIALOGEX 4, 4, 120, 60
STYLE DS_CENTER | WS_POPUP | DS_SETFONT
CAPTION "Extended"
FONT 9, "Tahoma", 700, 1, 0
BEGIN
  CONTROL "", 30, "msctls_trackbar32", WS_TABSTOP, 5, 5, 100, 15
  LISTBOX 31, 5, 25, 100, 30, LBS_SORT | WS_TABSTOP
END
)";

// What the tools build once, in a temporary directory that lives as long as this object. exe stays
// empty until the resources have compiled.
struct built_image {
  tov_test::temp_dir dir;
  std::string exe;
  std::string bmp;  // the bitmap file windres embedded
};
std::unique_ptr<built_image> g_image;

class Resources : public User32Test {
 protected:
  // Runs for each suite that uses this fixture or one derived from it. The early return lets the
  // second suite use the image the first one built.
  static void SetUpTestSuite() {
    if (g_image) return;
    g_image = std::make_unique<built_image>();
    const std::string d = g_image->dir.path;
    {
      // Each stream is a temporary that closes at the end of its statement, so the files are
      // complete before the tools read them.
      std::ofstream(d + "/arrow.cur", std::ios::binary) << cursor_file();
      std::ofstream(d + "/periph.rc") << kScript;
      std::ofstream(d + "/image.c") << "int __cdecl entry(void) { return 0; }\n";
    }
    // ImageMagick writes the bitmap: 5 x 3 pixels of 8-bit palette colour.
    const auto im =
        tov_test::run_process({"/usr/bin/convert", "-size", "5x3", "xc:red", "-fill", "blue", "-draw",
                               "point 1,1", "-type", "Palette", "BMP3:" + d + "/picture.bmp"});
    ASSERT_EQ(im.status, 0) << im.err;
    // Kept so that the pixel rows of the loaded bitmap can be compared with the file.
    g_image->bmp = tov_test::read_file(d + "/picture.bmp");
    const auto rc = tov_test::run_process({tov_test::find_tool("i686-w64-mingw32-windres"), "-I", d,
                                           d + "/periph.rc", "-O", "coff", "-o", d + "/res.o"},
                                          {d});
    ASSERT_EQ(rc.status, 0) << rc.err;
    g_image->exe = d + "/periph.exe";
    // There is no C runtime, so the entry point is named outright. 32-bit Windows puts an
    // underscore before a __cdecl name, hence _entry for entry().
    ASSERT_TRUE(tov_test::run_tool({"i686-w64-mingw32-gcc", "-nostdlib", "-Wl,-e,_entry",
                                    "-Wl,--image-base,0x20000000", d + "/image.c", d + "/res.o", "-o",
                                    g_image->exe}));
  }
  void SetUp() override {
    User32Test::SetUp();
    // Catches a suite setup that failed before the resources were compiled, as exe is still empty
    // then.
    ASSERT_TRUE(g_image && !g_image->exe.empty());
    // The image is mapped with the machine left, and the machine is entered again before the calls
    // that follow.
    mach_leave();
    ASSERT_EQ(recomp_pe_map(g_image->exe.c_str(), &img_), 0);
    mach_enter();
    ASSERT_EQ(img_.base, kImageBase);
    // Makes the image known as a module with its resource section, so that loads with kImageBase
    // as the instance can find their data.
    ASSERT_EQ(hle_module_add("C:\\periph.exe", img_.base, img_.rsrc_rva, img_.rsrc_size, 1), 0);
    // These globals outlive a test and some tests change them, so each test starts from the same
    // values.
    g_dialog_calls.clear();
    g_init_answer = 1;
    g_end_on_command = true;
  }
  tov_pe_image img_{};
};

// One menu item in a form that gtest can compare and print, through the two operators below.
struct item_row {
  u32 id, flags, submenu_count;  // submenu_count: items of its popup, -1 for none
  std::string text;
};

// Lists a menu's items through its handle, which is 0x4D450000 plus the slot in g_menu: 0x4D450003
// is slot 3. The handle must be a live menu, as the count of any other is 0xFFFFFFFF and would
// drive the loop past the items.
std::vector<item_row> rows_of(u32 menu) {
  std::vector<item_row> rows;
  for (u32 i = 0; i < u_GetMenuItemCount(menu); ++i) {
    const tov_user_menu_item& it = g_menu[menu - 0x4D450000].items[i];
    rows.push_back({it.id, it.flags, it.submenu ? u_GetMenuItemCount(it.submenu) : 0xFFFFFFFFu, it.text});
  }
  return rows;
}
bool operator==(const item_row& a, const item_row& b) {
  return a.id == b.id && a.flags == b.flags && a.submenu_count == b.submenu_count && a.text == b.text;
}
std::ostream& operator<<(std::ostream& o, const item_row& r) {
  // Printed as signed so that an item without a popup shows -1.
  return o << "{" << r.id << ", 0x" << std::hex << r.flags << std::dec << ", "
           << static_cast<i32>(r.submenu_count) << ", \"" << r.text << "\"}";
}

TEST_F(Resources, LoadMenuReadsTheCompiledMenuBar) {
  const u32 bar = u_LoadMenuA(kImageBase, 101);
  ASSERT_NE(bar, 0u);
  // A popup has no command id and shows 0 with flag 0x10. Its five entries include the separator
  // and the nested popup.
  EXPECT_EQ(rows_of(bar), (std::vector<item_row>{{0, 0x10, 5, "&Game"}, {40100, 0, 0xFFFFFFFF, "&Help"}}));
  const u32 game = u_GetSubMenu(bar, 0);
  const std::string seventy = "A seventy character long item text that goes past the sixty-three kept";
  EXPECT_EQ(rows_of(game), (std::vector<item_row>{{40001, 0x8, 0xFFFFFFFF, "&New"},
                                                  {0, 0, 0xFFFFFFFF, ""},  // windres writes a SEPARATOR as 0
                                                  {0, 0x10, 2, "Speed"},
                                                  {40002, 0, 0xFFFFFFFF, seventy.substr(0, 63)},
                                                  {40003, 0x2, 0xFFFFFFFF, "E&xit"}}));  // INACTIVE
  EXPECT_EQ(rows_of(u_GetSubMenu(game, 2)),
            (std::vector<item_row>{{40010, 0, 0xFFFFFFFF, "Slow"}, {40011, 0x1, 0xFFFFFFFF, "Fast"}}));
  // Item states by command reach into the submenu of a submenu.
  EXPECT_EQ(u_GetMenuState(bar, 40011, 0), 0x1u);
  // The answer is the state before the call: the script marks the item CHECKED, so the first call
  // gives 8 and the second 0.
  EXPECT_EQ(u_CheckMenuItem(bar, 40001, 0), 8u);
  EXPECT_EQ(u_CheckMenuItem(bar, 40001, 0), 0u);
  // Clears the grayed flag. The radio check below can then expect exactly 8 for this item and 0
  // for its neighbour.
  EXPECT_EQ(u_EnableMenuItem(bar, 40011, 0), 1u);
  EXPECT_EQ(u_CheckMenuRadioItem(bar, 40010, 40011, 40011, 0), 1u);
  EXPECT_EQ((std::vector<u32>{u_GetMenuState(bar, 40010, 0), u_GetMenuState(bar, 40011, 0)}),
            (std::vector<u32>{0, 8}));
  EXPECT_EQ(u_LoadMenuA(kImageBase, 999), 0u);
}

// A top-level window created without a menu takes its class's, by id or by name, loaded from the
// class's module; a menu of its own, a child and a class without one do not.
TEST_F(Resources, WindowTakesTheClassMenu) {
  struct row {
    const char* cls;
    u32 menu_name;  // 1: the string "MAINMENU"
    u32 style, own_menu;
    u32 first_id;  // id of the window's menu's first item (a popup is 0), 0xFFFF for no menu
  };
  // ById and ByName take the class menu, by number and by string. OwnMenu has a class menu as well
  // but must end up with its own, whose first item is 77. The last three rows end without a menu.
  const row rows[] = {
      {"ById", 101, 0, 0, 0},         {"ByName", 1, 0, 0, 40200},  {"OwnMenu", 101, 0, 1, 77},
      {"Missing", 999, 0, 0, 0xFFFF}, {"NoMenu", 0, 0, 0, 0xFFFF}, {"Child", 101, WS_CHILD, 0, 0xFFFF},
  };
  test_class();
  const u32 parent = make();
  for (const row& r : rows) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = kRecordProc;
    wc.hInstance = kImageBase;
    // A guest string has no address until the test runs, so the table marks the name with 1 and it
    // is put in here.
    wc.lpszMenuName = r.menu_name == 1 ? gstr("MAINMENU") : r.menu_name;
    wc.lpszClassName = gstr(r.cls);
    const u32 at = hle_alloc_guest(sizeof wc);
    guest_write(at, wc);
    ASSERT_NE(u_RegisterClassA(at), 0u) << r.cls;
    u32 own = 0;
    if (r.own_menu) {
      own = u_CreateMenu();
      u_AppendMenuA(own, 0, 77, 0);
    }
    // The parent is passed in each row; it is the WS_CHILD style, not the parent, that keeps the
    // class menu away from the Child row.
    const u32 w = u_CreateWindowExA(0, gstr(r.cls), 0, r.style, 0, 0, 10, 10, parent, own, 0, 0);
    ASSERT_NE(w, 0u) << r.cls;
    const u32 m = u_GetMenu(w);
    if (r.first_id == 0xFFFF) {
      EXPECT_EQ(m, 0u) << r.cls;
      continue;
    }
    ASSERT_NE(m, 0u) << r.cls;
    EXPECT_EQ(g_menu[m - 0x4D450000].items[0].id, r.first_id) << r.cls;
  }
  // The game's use: the class menu's items answer by command id.
  const u32 w = u_FindWindowA(gstr("ById"), 0);
  // 8 is the CHECKED state from the script, which shows that the window's menu was filled from the
  // resource.
  EXPECT_EQ(u_CheckMenuItem(u_GetMenu(w), 40001, 0), 8u);
  EXPECT_EQ(u_DeleteMenu(u_GetMenu(w), 40100, 0), 1u);
}

TEST_F(Resources, CursorAndBitmapResources) {
  const u32 c = u_LoadCursorA(kImageBase, 1);
  // Loaded cursors are numbered from 0x1C100000. The second load of the same resource below gets a
  // record of its own.
  EXPECT_EQ(c, 0x1C100000u);
  const tov_user_cursor* img = hle_cursor_image(c);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ((std::vector<i32>{img->hot_x, img->hot_y}), (std::vector<i32>{3, 5}));
  for (u32 row = 0; row < 32; ++row) {
    u32 x, a;
    std::memcpy(&x, img->xor_mask + 4 * row, 4);
    std::memcpy(&a, img->and_mask + 4 * row, 4);
    // The file stores the bottom row first, so row 0 of the mask holds the file's last row: 31 |
    // 0xA0000000 = 0xA000001F.
    EXPECT_EQ(x, (31 - row) | 0xA0000000u) << row;
    EXPECT_EQ(a, 0x0F000000u | (31 - row) << 8) << row;
  }
  EXPECT_EQ(u_LoadCursorA(kImageBase, 1), 0x1C100001u);  // a second record
  // Instance 0 with id 1 and a resource that does not exist both answer the same handle,
  // 0x1C000002.
  EXPECT_EQ(u_LoadCursorA(0, 1), 0x1C000002u);
  EXPECT_EQ(u_LoadCursorA(kImageBase, 77), 0x1C000002u);

  const u32 bm = u_LoadBitmapA(kImageBase, 2);
  // 0x1C000004 is the answer for a bitmap that is not there, as the load of id 3 shows further
  // down; it must not come back for id 2.
  ASSERT_NE(bm, 0x1C000004u);
  const u32 obj = hle_alloc_guest(84);
  ASSERT_GT(static_cast<i32>(g_GetObjectA(bm, 84, obj)), 0);
  // In the object record the width is at 4, the height at 8 and the guest address of the pixels at
  // 20.
  EXPECT_EQ((std::vector<u32>{rd32(obj + 4), rd32(obj + 8)}), (std::vector<u32>{5, 3}));
  // The section holds the file's pixel rows byte for byte.
  const std::string& f = g_image->bmp;
  u32 offset;
  // In a bitmap file the offset of the pixels is at byte 10 and the bits per pixel at byte 28.
  std::memcpy(&offset, f.data() + 10, 4);
  u16 depth;
  std::memcpy(&depth, f.data() + 28, 2);
  // Rows are padded to 4 bytes: 5 pixels of 8 bits give (40 + 31) / 32 * 4 = 8.
  const u32 row = (5 * depth + 31) / 32 * 4;
  const u32 bits = rd32(obj + 20);
  // Keeps the loop below inside the file's bytes.
  ASSERT_LE(offset + 3 * row, f.size());
  for (u32 i = 0; i < 3 * row; ++i) EXPECT_EQ(rd8(bits + i), static_cast<u8>(f[offset + i])) << i;
  EXPECT_EQ(u_LoadBitmapA(kImageBase, 3), 0x1C000004u);

  // The same file through LoadImageA; a file that is no bitmap answers 0 with a last error.
  hle_set_drive('C', g_image->dir.path.c_str());
  EXPECT_NE(u_LoadImageA(0, gstr("C:\\PICTURE.BMP"), 0, 0, 0, 0x10), 0u);
  // Cleared first, so that a value found afterwards comes from the failed load.
  hle_set_last_error(0);
  EXPECT_EQ(u_LoadImageA(0, gstr("C:\\arrow.cur"), 0, 0, 0, 0x10), 0u);
  EXPECT_NE(hle_get_last_error(), 0u);
  EXPECT_EQ(u_LoadImageA(0, gstr("C:\\missing.bmp"), 0, 0, 0, 0x10), 0u);
  // The third argument selects the kind: with 1 the answer is the fixed handle 0x1C000003, with 0
  // the bitmap resource is loaded.
  EXPECT_EQ(u_LoadImageA(kImageBase, 2, 1, 0, 0, 0), 0x1C000003u);
  EXPECT_NE(u_LoadImageA(kImageBase, 2, 0, 0, 0, 0), 0x1C000003u);
}

// --- dialogs ------------------------------------------------------------------------------------
// Keys the pump injects, one per call while the queue is empty.
std::vector<std::function<void()>> g_script;
size_t g_step = 0;
// Runs one step per call, so the dialog loop can deal with the input of one step before the next
// runs. The index moves on before the step is called, so a step that pumps again gets its
// successor and not itself. After the last step nothing is injected, so a script for a modal
// dialog has to end it.
void scripted_pump() {
  if (g_step < g_script.size()) g_script[g_step++]();
}
void key(u32 vk) {
  hle_input_key(1, vk, 0);
  hle_input_key(0, vk, 0);
}

class Dialogs : public Resources {
 protected:
  void SetUp() override {
    Resources::SetUp();
    test_class();
    // Steps hold references to the locals of the test that set them. They are dropped before the
    // hook is installed, so none can run after its test has returned.
    g_script.clear();
    g_step = 0;
    hle_set_pump_hook(scripted_pump);
  }
  std::vector<u32> dialog_messages() const {
    std::vector<u32> r;
    for (const call& c : g_dialog_calls) r.push_back(c.message);
    return r;
  }
  // Leaves out the notifications with a code, such as an edit's text changes, and keeps those that
  // would end the dialog.
  std::vector<call> dialog_commands() const {
    std::vector<call> r;
    for (const call& c : g_dialog_calls)
      if (c.message == WM_COMMAND && (c.wParam >> 16) == 0) r.push_back(c);
    return r;
  }
};

TEST_F(Dialogs, ModelessDialogFromResourceHasItsGeometryAndControls) {
  const u32 d = u_CreateDialogParamA(kImageBase, 201, 0, kDialogProc, 0x77);
  ASSERT_NE(d, 0u);
  const tov_user_window* w = user_window(d);
  EXPECT_STREQ(hle_window_class(d), "#32770");
  EXPECT_STREQ(w->text, "Settings");
  // 200 x 100 units are 300 x 162 pixels, centred on the 640 x 480 screen without a parent.
  EXPECT_EQ((std::vector<i32>{w->x, w->y, w->w, w->h}), (std::vector<i32>{170, 159, 300, 162}));
  struct control_row {
    u32 id;
    std::string cls, text;
    i32 x, y, w, h;
  };
  std::vector<control_row> made;
  // Walks the window table in slot order. The comparison below relies on this being the order in
  // which the template lists the controls.
  for (u32 s = 1; s < kUserWindows; ++s) {
    const tov_user_window& c = g_win[s];
    if (c.used && c.parent == d) made.push_back({c.id, hle_window_class(c.hwnd), c.text, c.x, c.y, c.w, c.h});
  }
  // The same factors apply: OK at 10, 70 with 50 x 14 units is at 15, 113 with 75 x 22 pixels. The
  // static's id of -1 comes back as 0xFFFF.
  const std::vector<control_row> want = {
      {1, "Button", "OK", 15, 113, 75, 22},         {2, "Button", "Cancel", 105, 113, 75, 22},
      {7, "Button", "Sound", 15, 16, 120, 16},      {8, "Edit", "", 15, 48, 120, 19},
      {0xFFFF, "Static", "Name:", 150, 48, 60, 13}, {9, "Button", "Seven", 195, 113, 75, 22},
  };
  // Stops here on a wrong count, since the loop indexes both lists by the expected size.
  ASSERT_EQ(made.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(made[i].id, want[i].id) << i;
    EXPECT_EQ(made[i].cls, want[i].cls) << i;
    EXPECT_EQ(made[i].text, want[i].text) << i;
    EXPECT_EQ((std::vector<i32>{made[i].x, made[i].y, made[i].w, made[i].h}),
              (std::vector<i32>{want[i].x, want[i].y, want[i].w, want[i].h}))
        << i;
  }
  // WM_INITDIALOG came with the first enabled tab stop and the parameter; it answered 1, so
  // that control has the focus.
  ASSERT_FALSE(g_dialog_calls.empty());
  // A copy, because later messages append to the vector and may move its elements.
  const call init = g_dialog_calls[0];
  EXPECT_EQ(init.message, WM_INITDIALOG);
  EXPECT_EQ(init.wParam, u_GetDlgItem(d, 1));
  EXPECT_EQ(init.lParam, 0x77u);
  EXPECT_EQ(g_focus, u_GetDlgItem(d, 1));

  // The item services.
  EXPECT_EQ(u_CheckDlgButton(d, 7, 1), 1u);
  EXPECT_EQ(u_IsDlgButtonChecked(d, 7), 1u);
  EXPECT_EQ(u_SetDlgItemTextA(d, 8, gstr("name")), 1u);
  const u32 buf = hle_alloc_guest(16);
  EXPECT_EQ(u_GetDlgItemTextA(d, 8, buf, 16), 4u);
  EXPECT_STREQ(guest_str(buf), "name");
  // Fills the first byte, so the zero read below shows that a request for the absent control 55
  // empties the buffer as well as answering 0.
  wr8(buf, 'x');
  EXPECT_EQ(u_GetDlgItemTextA(d, 55, buf, 16), 0u);
  EXPECT_EQ(rd8(buf), 0u);
  EXPECT_EQ(u_GetDlgCtrlID(u_GetDlgItem(d, 8)), 8u);
  EXPECT_EQ(u_SendDlgItemMessageA(d, 55, 0xF0, 0, 0), 0u);
  // Offset 4 holds the dialog procedure.
  EXPECT_EQ(u_GetWindowLongA(d, 4), kDialogProc);
}

TEST_F(Dialogs, ExtendedTemplateCentresAndKeepsOrdinalTitles) {
  // A small owner away from the centre. The dialog must be centred on the screen all the same, not
  // placed by its owner.
  const u32 owner = make(WS_VISIBLE, 0, 100, 100, 50, 50);
  // Set before the creation, because WM_INITDIALOG arrives while the dialog is being made.
  g_init_answer = 0;
  const u32 d = u_CreateDialogParamA(kImageBase, 202, owner, kDialogProc, 0);
  ASSERT_NE(d, 0u);
  const tov_user_window* w = user_window(d);
  EXPECT_EQ((std::vector<i32>{w->x, w->y, w->w, w->h}),
            (std::vector<i32>{(640 - 180) / 2, (480 - 97) / 2, 180, 97}));
  EXPECT_STREQ(hle_window_class(u_GetDlgItem(d, 30)), "msctls_trackbar32");
  EXPECT_EQ(user_window(u_GetDlgItem(d, 31))->style & 0x2, 0x2u);  // LBS_SORT
  EXPECT_EQ(g_focus, 0u);                                          // WM_INITDIALOG answered 0
}

TEST_F(Dialogs, ModalDialogTabMovesTheFocusAndReturnGivesEndDialogsResult) {
  std::vector<u32> focus;
  const auto note = [&] { focus.push_back(u_GetDlgCtrlID(g_focus)); };
  // Keys and notes are separate steps because a key takes effect only after its step has returned
  // to the dialog loop; a note in the same step would see the old focus. For the same reason Shift
  // is held down past the end of its step and let go at the start of the next.
  g_script = {
      [] { key(0x09); },
      note,  // OK to Cancel
      [] { key(0x09); },
      note,  // to the check box
      [] { key(0x09); },
      note,  // to the edit
      [] { key(0x09); },
      note,  // the edit wants Tab: the focus stays
      [&] { u_SetFocus(u_GetDlgItem(g_dialog_calls.at(0).hwnd, 1)); },
      [] {
        hle_input_key_state(0x10, 1);
        key(0x09);
      },
      [&] {
        hle_input_key_state(0x10, 0);
        note();  // Shift+Tab from OK passes the disabled button and the static: the edit
      },
      [] { key(0x0D); },
  };
  const u32 owner = make(WS_VISIBLE);
  // 1 is the id of OK, which the dialog procedure passes to EndDialog when the command for Return
  // arrives.
  EXPECT_EQ(u_DialogBoxParamA(kImageBase, 201, owner, kDialogProc, 0x55), 1u);
  // Cancel, the check box, the edit, the edit again because it keeps Tab, and the edit once more
  // when Shift+Tab goes backwards from OK.
  EXPECT_EQ(focus, (std::vector<u32>{2, 7, 8, 8, 8}));
  // Return on the edit: IDOK with the focus window.
  const std::vector<call> cmds = dialog_commands();
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].wParam, 1u);
  EXPECT_NE(cmds[0].lParam, 0u);
  EXPECT_EQ(dialog_messages()[0], WM_INITDIALOG);
  // The dialog is gone, the owner enabled and active again.
  EXPECT_EQ(u_IsWindow(cmds[0].hwnd), 0u);
  EXPECT_EQ(user_window(owner)->style & WS_DISABLED, 0u);
  EXPECT_EQ(g_active, owner);
}

TEST_F(Dialogs, ReturnOnAPushButtonEscapeAndTheOwnerWhileModal) {
  struct key_case {
    u32 focus_id, key, result, lparam_is_focus;
  };
  // Return on a push button gives that button's id, and on the check box that of the default
  // button, 1. Escape gives 2 wherever the focus is, and its command carries no window in lParam.
  const key_case cases[] = {{2, 0x0D, 2, 1}, {7, 0x0D, 1, 1}, {1, 0x1B, 2, 0}};
  for (const key_case& c : cases) {
    g_dialog_calls.clear();
    // The script is assigned anew for each case, so the index must go back to its first step.
    g_step = 0;
    u32 owner_style = 0;
    const u32 owner = make(WS_VISIBLE);
    g_script = {[&] {
                  // Read while the dialog is up; by the time the call returns the owner is enabled
                  // again.
                  owner_style = user_window(owner)->style;
                  u_SetFocus(u_GetDlgItem(g_dialog_calls[0].hwnd, c.focus_id));
                },
                [&] { key(c.key); }};
    EXPECT_EQ(u_DialogBoxParamA(kImageBase, 201, owner, kDialogProc, 0), c.result) << c.focus_id;
    EXPECT_NE(owner_style & WS_DISABLED, 0u);
    const std::vector<call> cmds = dialog_commands();
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].lParam != 0, c.lparam_is_focus != 0);
  }
}

TEST_F(Dialogs, TheModalLoopHandsATimerToItsProcedure) {
  use_fake_clock(5000);
  u32 timer = 0;
  // The timer is set at 5000 for 10 ms and has no window. The second step moves the clock to 5010,
  // which makes it due, and Escape then ends the dialog with 2.
  g_script = {[&] { timer = u_SetTimer(0, 0, 10, kTimerProc); }, [] { g_now += 10; }, [] { key(0x1B); }};
  EXPECT_EQ(u_DialogBoxParamA(kImageBase, 201, 0, kDialogProc, 0), 2u);
  ASSERT_EQ(g_timer_calls.size(), 1u);
  EXPECT_EQ(g_timer_calls[0].message, WM_TIMER);
  EXPECT_EQ(g_timer_calls[0].wParam, timer);
  EXPECT_EQ(g_timer_calls[0].lParam, 5010u) << "the time of the call";
  for (const call& c : g_dialog_calls) EXPECT_NE(c.message, WM_TIMER) << "not the dialog's";
  // The timer belongs to no window, so destroying the dialog does not remove it.
  u_KillTimer(0, timer);
}

TEST_F(Dialogs, QuitDuringAModalDialogEndsItAndReachesTheOuterLoop) {
  // Keeps the dialog procedure from ending the dialog, so the quit is the one thing that can.
  g_end_on_command = false;
  g_script = {[] { u_PostQuitMessage(3); }};
  // The modal loop gives up with 0 and destroys the dialog. The quit must still be waiting
  // afterwards: the next u_GetMessageA answers 0 and delivers WM_QUIT with the code 3.
  EXPECT_EQ(u_DialogBoxParamA(kImageBase, 201, 0, kDialogProc, 0), 0u);
  EXPECT_EQ(u_IsWindow(g_dialog_calls[0].hwnd), 0u);
  const u32 m = new_msg();
  EXPECT_EQ(u_GetMessageA(m, 0, 0, 0), 0u);
  EXPECT_EQ(read_msg(m).message, WM_QUIT);
  EXPECT_EQ(read_msg(m).wParam, 3u);
}

TEST_F(Dialogs, MissingResourcesAndTheCloseButton) {
  testing::internal::CaptureStderr();
  // The two calls fail with different values: the modal one with 0xFFFFFFFF, because 0 can be a
  // result, and the modeless one with 0.
  EXPECT_EQ(u_DialogBoxParamA(kImageBase, 999, 0, kDialogProc, 0), 0xFFFFFFFFu);
  EXPECT_EQ(u_CreateDialogParamA(kImageBase, 998, 0, kDialogProc, 0), 0u);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[user32] DialogBoxParamA: no dialog 999"), std::string::npos) << err;
  EXPECT_NE(err.find("[user32] CreateDialogParamA: no dialog 998"), std::string::npos) << err;
  // WM_CLOSE on a dialog whose procedure answers 0 becomes IDCANCEL.
  g_end_on_command = false;
  const u32 d = u_CreateDialogParamA(kImageBase, 201, 0, kDialogProc, 0);
  u_SendMessageA(d, 0x10, 0, 0);
  // The dialog is still there because the command is posted, not handled on the spot; the queue
  // holds it with id 2 and no window.
  EXPECT_EQ(u_IsWindow(d), 1u);
  u32 w, l, msg;
  ASSERT_EQ(hle_msg_pop(&msg, &w, &l), 1);
  EXPECT_EQ((std::vector<u32>{msg, w, l}), (std::vector<u32>{WM_COMMAND, 2, 0}));
  // Ending a modeless dialog hides it but leaves the window in place, so its record can still be
  // read.
  EXPECT_EQ(u_EndDialog(d, 5), 1u);
  EXPECT_EQ(user_window(d)->style & WS_VISIBLE, 0u);
  EXPECT_EQ(u_EndDialog(0x7770, 5), 0u);
}

// --- templates written by hand ------------------------------------------------------------------
struct tmpl_writer {
  // The template so far. The writers append in little-endian order, and align() pads relative to
  // the start of this buffer.
  std::vector<u8> b;
  void u16v(u32 v) {
    b.push_back(static_cast<u8>(v));
    b.push_back(static_cast<u8>(v >> 8));
  }
  void u32v(u32 v) {
    u16v(v & 0xFFFF);
    u16v(v >> 16);
  }
  // Writes UTF-16 units and the closing zero, so an empty string is a single zero word. In the
  // class, menu and title fields that word means none.
  void text(const std::u16string& s) {
    for (char16_t c : s) u16v(c);
    u16v(0);
  }
  void align() {
    while (b.size() & 3) b.push_back(0);
  }
};

// A plain template: a title with a character above 255, one button, one edit with creation data.
std::vector<u8> plain_template(u32 style = 0x80000000u | 0x40) {
  tmpl_writer w;
  // The style comes first in a plain template. Bit 0x40 announces the font size and face that
  // follow the title.
  w.u32v(style);
  w.u32v(0);
  // The item count is the word at byte 8. The malformed template test raises it to 3 while the
  // bytes hold two items.
  w.u16v(2);
  for (u32 v : {8u, 8u, 80u, 40u}) w.u16v(v);
  w.u16v(0);  // no menu
  w.u16v(0);  // the dialog class
  w.text(u"Sm\u263Ale");
  w.u16v(8);
  w.text(u"Face");
  // Items start on a 4 byte boundary, and the lengths of the texts before them vary.
  w.align();
  w.u32v(0x50010000);
  w.u32v(0);
  for (u32 v : {4u, 4u, 30u, 10u}) w.u16v(v);
  w.u16v(1);
  // 0xFFFF says that a number follows instead of a text: this item's class is 0x80, while the edit
  // below gives its class by name.
  w.u16v(0xFFFF), w.u16v(0x80);
  w.text(u"OK");
  w.u16v(0);
  w.align();
  w.u32v(0x50010000);
  w.u32v(0);
  for (u32 v : {4u, 20u, 30u, 10u}) w.u16v(v);
  w.u16v(3);
  w.text(u"Edit");
  // The title as a number, 9, not as text.
  w.u16v(0xFFFF), w.u16v(9);
  // The size of the creation data, which follows unpadded and ends the template. Cutting off its
  // last byte must be enough to have the template refused.
  w.u16v(4);
  w.u32v(0xDDCCBBAA);
  return w.b;
}

std::vector<u8> extended_template() {
  tmpl_writer w;
  // The words 1 and 0xFFFF mark the extended form; a plain template has its style there.
  w.u16v(1), w.u16v(0xFFFF);
  w.u32v(0), w.u32v(0), w.u32v(0x80000040u);
  w.u16v(1);
  for (u32 v : {0u, 0u, 40u, 20u}) w.u16v(v);
  w.u16v(0xFFFF), w.u16v(3);  // a menu ordinal (not used)
  w.text(u"");
  w.text(u"X");
  // Unlike the plain form, a weight and one more word come between the font size and the face.
  w.u16v(8), w.u16v(400), w.u16v(0);
  w.text(u"F");
  w.align();
  // In the extended form the item's style comes third, after two words that are zero here.
  w.u32v(0), w.u32v(0), w.u32v(0x50000000);
  for (u32 v : {1u, 1u, 5u, 5u}) w.u16v(v);
  // The id takes 32 bits in this form. A value above 0xFFFF shows that it is not cut to 16.
  w.u32v(0x12345);
  w.u16v(0xFFFF), w.u16v(0x82);
  w.text(u"hi");
  w.u16v(0);
  return w.b;
}

using Templates = User32Test;

TEST_F(Templates, IndirectDialogsConvertTheirTextsAndPassCreationData) {
  const std::vector<u8> t = plain_template();
  const u32 at = hle_alloc_guest(static_cast<u32>(t.size()));
  guest_copy_in(at, t.data(), t.size());
  const u32 d = u_CreateDialogIndirectParamA(0, at, 0, 0, 0);
  ASSERT_NE(d, 0u);
  // A character above 255 has no single byte and becomes a question mark.
  EXPECT_STREQ(user_window(d)->text, "Sm?le");
  const u32 edit = u_GetDlgItem(d, 3);
  EXPECT_STREQ(hle_window_class(edit), "Edit");
  // The numeric title ends up in the control's image word.
  EXPECT_EQ(user_window(edit)->control.words[CTL_IMAGE], 9u);
  EXPECT_STREQ(user_window(u_GetDlgItem(d, 1))->text, "OK");
  // The template does not ask for a visible dialog, so it must not be shown.
  EXPECT_EQ(user_window(d)->style & WS_VISIBLE, 0u);

  tov_dialog_template p;
  ASSERT_EQ(hle_dialog_parse(t.data(), static_cast<u32>(t.size()), &p), 0);
  ASSERT_EQ(p.count, 2u);
  EXPECT_EQ(p.items[1].data_size, 4u);
  u32 data;
  // data_offset points at the size word, so the data starts 2 bytes on. It need not be aligned,
  // hence the copy.
  std::memcpy(&data, t.data() + p.items[1].data_offset + 2, 4);
  EXPECT_EQ(data, 0xDDCCBBAAu);
  // Given back before p is filled again from the extended template.
  hle_dialog_free(&p);

  const std::vector<u8> x = extended_template();
  ASSERT_EQ(hle_dialog_parse(x.data(), static_cast<u32>(x.size()), &p), 0);
  EXPECT_TRUE(p.extended);
  EXPECT_EQ(p.count, 1u);
  EXPECT_EQ(p.items[0].id, 0x12345u);
  EXPECT_EQ(p.items[0].class_atom, 0x82u);
  EXPECT_STREQ(p.title, "X");
  hle_dialog_free(&p);
}

TEST_F(Templates, ChildDialogsKeepTheirPlaceAndOthersFollowTheirOwner) {
  test_class();
  const u32 owner = make(WS_VISIBLE, 0, 30, 40, 200, 200);
  struct place_case {
    u32 style, parent;
    i32 x, y;
  };
  // The template's origin 8, 8 is 12, 13 in pixels and its 80 x 40 units are 120 x 65. With the
  // owner at 30, 40 a popup therefore lands at 42, 53. The parent column is a flag: 1 means the
  // owner made above.
  const place_case cases[] = {
      {0x80000040u, 0, (640 - 120) / 2, (480 - 65) / 2},  // no parent: centred
      {0x80000040u, 1, 30 + 12, 40 + 13},                 // a popup follows its owner
      {0x40000040u, 1, 12, 13},                           // a child keeps its place
      {0x40000040u, 0, 12, 13},                           // a child without parent too
      {0x80000840u, 1, (640 - 120) / 2, (480 - 65) / 2},  // DS_CENTER
  };
  for (const place_case& c : cases) {
    std::vector<u8> t = plain_template(c.style);
    const u32 at = hle_alloc_guest(static_cast<u32>(t.size()));
    guest_copy_in(at, t.data(), t.size());
    const u32 d = u_CreateDialogIndirectParamA(0, at, c.parent ? owner : 0, 0, 0);
    ASSERT_NE(d, 0u);
    EXPECT_EQ((std::vector<i32>{user_window(d)->x, user_window(d)->y}), (std::vector<i32>{c.x, c.y}))
        << std::hex << c.style;
    // Destroyed in each round, so that no dialog of an earlier case stays under the owner.
    u_DestroyWindow(d);
  }
}

TEST_F(Templates, MalformedDialogTemplatesAreRefusedWithinTheirBytes) {
  for (const std::vector<u8>& good : {plain_template(), extended_template()}) {
    // Every truncation is refused; each copy is exactly as long as its bytes, so a read past
    // the end is an ASan report.
    for (size_t n = 0; n < good.size(); ++n) {
      std::vector<u8> cut(good.begin(), good.begin() + static_cast<long>(n));
      tov_dialog_template p;
      EXPECT_EQ(hle_dialog_parse(cut.data(), static_cast<u32>(n), &p), -1) << n;
      // Called after a refusal too, so the parser must leave p in a state that can be freed
      // whatever the length at which it stopped.
      hle_dialog_free(&p);
    }
    tov_dialog_template p;
    // The uncut bytes must be accepted; otherwise the refusals above would prove nothing about the
    // length.
    EXPECT_EQ(hle_dialog_parse(good.data(), static_cast<u32>(good.size()), &p), 0);
    hle_dialog_free(&p);
  }
  // More items than the template holds.
  std::vector<u8> counted = plain_template();
  // Byte 8 is the low byte of the item count. The parser has to run out of bytes looking for the
  // third item.
  counted[8] = 3;
  tov_dialog_template p;
  EXPECT_EQ(hle_dialog_parse(counted.data(), static_cast<u32>(counted.size()), &p), -1);
  hle_dialog_free(&p);
  // A guest template whose text runs to the end of guest memory is refused, not read past.
  const std::vector<u8> t = plain_template();
  const u32 page = hle_vm_reserve(0x30000000, 0x10000);
  ASSERT_NE(page, 0u);
  // Places the template 30 bytes before the end of the reserved range. The title starts at byte
  // 22, so four of its characters fit and its closing zero does not.
  const u32 at = 0x30010000 - 30;
  guest_copy_in(at, t.data(), 30);
  // The refusals may print. The output is captured and dropped, as this test checks the answers
  // alone.
  testing::internal::CaptureStderr();
  EXPECT_EQ(u_CreateDialogIndirectParamA(0, at, 0, 0, 0), 0u);
  EXPECT_EQ(u_DialogBoxIndirectParamA(0, at, 0, 0, 0), 0xFFFFFFFFu);
  testing::internal::GetCapturedStderr();
}

// --- menus built by call and from hand-made templates ----------------------------------------------
using Menus = User32Test;

TEST_F(Menus, TheTableHoldsTwoHundredFiftySixMenus) {
  std::vector<u32> made;
  // Fills the table: slot i has the handle 0x4D450000 + i, so the last one is 0x4D4500FF. Popups
  // share the table, and so the next request fails for them too.
  for (int i = 0; i < 256; ++i) made.push_back(u_CreateMenu());
  EXPECT_EQ(made.front(), 0x4D450000u);
  EXPECT_EQ(made.back(), 0x4D4500FFu);
  EXPECT_EQ(u_CreatePopupMenu(), 0u);
  u_AppendMenuA(made[7], 0, 5, gstr("x"));
  EXPECT_EQ(u_DestroyMenu(made[7]), 1u);
  // Slot 7 is the one free slot, so the handle comes back. The menu behind it must be empty
  // although its predecessor had an item.
  EXPECT_EQ(u_CreateMenu(), made[7]);
  EXPECT_EQ(u_GetMenuItemCount(made[7]), 0u);
  EXPECT_EQ(u_GetMenuItemCount(0x4D450000u), 0u);
  // Index 256 is just past the table. No such menu is 0xFFFFFFFF, whereas an existing empty menu
  // counts 0.
  EXPECT_EQ(u_GetMenuItemCount(0x4D450100u), 0xFFFFFFFFu);
  EXPECT_EQ(u_GetMenuItemCount(0), 0xFFFFFFFFu);
  EXPECT_EQ(u_DestroyMenu(0x1234), 1u);
}

// Ids of a menu's items in order (a popup shows as its handle).
std::vector<u32> item_targets(u32 menu) {
  std::vector<u32> out;
  const tov_user_menu& m = g_menu[menu - 0x4D450000];
  for (u32 i = 0; i < m.count; ++i) out.push_back(m.items[i].submenu ? m.items[i].submenu : m.items[i].id);
  return out;
}

// Each row starts from the same menus, a bar of 1, a popup and 2, with 30 and 31 in the popup.
// Flag 0x400 makes the position an index; without it the position is a command id that is searched
// for in the popup as well.
TEST_F(Menus, InsertAndModifyPlaceTheItemAndGiveItsTarget) {
  struct step {
    const char* what;
    u32 position, flags, id;
    u32 answer;
    std::vector<u32> bar, popup;  // 0xFFFF: the popup's own handle
  };
  const std::vector<step> cases = {
      {"insert by position 0", 0, 0x400, 9, 1, {9, 1, 0xFFFF, 2}, {30, 31}},
      {"insert by position 2", 2, 0x400, 9, 1, {1, 0xFFFF, 9, 2}, {30, 31}},
      {"insert by position past the end", 50, 0x400, 9, 1, {1, 0xFFFF, 2, 9}, {30, 31}},
      {"insert by position -1", 0xFFFFFFFF, 0x400, 9, 1, {1, 0xFFFF, 2, 9}, {30, 31}},
      {"insert by command before 2", 2, 0, 9, 1, {1, 0xFFFF, 9, 2}, {30, 31}},
      {"insert by command in the popup", 31, 0, 9, 1, {1, 0xFFFF, 2}, {30, 9, 31}},
      {"insert by an absent command", 77, 0, 9, 0, {1, 0xFFFF, 2}, {30, 31}},
      {"insert by command -1 appends", 0xFFFFFFFF, 0, 9, 1, {1, 0xFFFF, 2, 9}, {30, 31}},
      {"modify by position gives the id", 0, 0x400 | 0x8, 9, 1, {9, 0xFFFF, 2}, {30, 31}},
      {"modify by command in the popup", 30, 0, 9, 1, {1, 0xFFFF, 2}, {9, 31}},
      {"modify by position past the end", 3, 0x400, 9, 0, {1, 0xFFFF, 2}, {30, 31}},
  };
  for (const step& c : cases) {
    SCOPED_TRACE(c.what);
    const u32 bar = u_CreateMenu(), popup = u_CreatePopupMenu();
    u_AppendMenuA(bar, 0, 1, gstr("One"));
    u_AppendMenuA(bar, 0x10, popup, gstr("Popup"));
    u_AppendMenuA(bar, 0, 2, gstr("Two"));
    u_AppendMenuA(popup, 0, 30, gstr("Thirty"));
    u_AppendMenuA(popup, 0, 31, gstr("Thirty-one"));
    // The row's description selects the call: a text that does not start with "insert" is run as a
    // modify.
    const bool insert = std::string(c.what).starts_with("insert");
    const u32 answer = insert ? u_InsertMenuA(bar, c.position, c.flags, c.id, gstr("New"))
                              : u_ModifyMenuA(bar, c.position, c.flags, c.id, gstr("New"));
    EXPECT_EQ(answer, c.answer);
    std::vector<u32> want_bar = c.bar;
    // The popup's handle differs from round to round, so the table holds a placeholder that is
    // replaced here.
    for (u32& v : want_bar)
      if (v == 0xFFFF) v = popup;
    EXPECT_EQ(item_targets(bar), want_bar);
    EXPECT_EQ(item_targets(popup), c.popup);
    if (c.answer && !insert) {
      // The item carries the new id 9 and the flags given, without the 0x400 that only says how to
      // read the position: 0x408 leaves 0x8.
      EXPECT_EQ(u_GetMenuState(bar, 9, 0), c.flags & ~0x400u);
    }
    // Destroys the popup along with the bar, which keeps the table from filling up.
    u_DestroyMenu(bar);
  }
  // A modify with MF_POPUP turns a command into a popup, and back.
  const u32 bar = u_CreateMenu(), popup = u_CreatePopupMenu();
  u_AppendMenuA(bar, 0, 1, gstr("One"));
  EXPECT_EQ(u_ModifyMenuA(bar, 1, 0x10, popup, 0), 1u);
  EXPECT_EQ(u_GetSubMenu(bar, 0), popup);
  EXPECT_EQ(u_GetMenuItemID(bar, 0), 0xFFFFFFFFu);
  // Addressed by position, because an item that opens a popup is not found by command.
  EXPECT_EQ(u_ModifyMenuA(bar, 0, 0x400, 5, gstr("Five")), 1u);
  EXPECT_EQ(u_GetSubMenu(bar, 0), 0u);
  EXPECT_EQ(u_GetMenuItemID(bar, 0), 5u);
  EXPECT_STREQ(g_menu[bar - 0x4D450000].items[0].text, "Five");
}

TEST_F(Menus, DestroyTakesNestedPopupsAlong) {
  // Three menus per round in a table of 256: if a single one were left behind each time, creation
  // would fail long before the last round.
  for (int round = 0; round < 10000; ++round) {
    const u32 bar = u_CreateMenu(), file = u_CreatePopupMenu(), deep = u_CreatePopupMenu();
    ASSERT_NE(bar, 0u) << "round " << round;
    ASSERT_NE(deep, 0u) << "round " << round;
    u_AppendMenuA(bar, 0x10, file, gstr("File"));
    u_AppendMenuA(file, 0x10, deep, gstr("Deep"));
    u_AppendMenuA(deep, 0x10, file, gstr("Back"));  // a cycle ends the walk
    ASSERT_EQ(u_DestroyMenu(bar), 1u);
    // The count shows that the innermost menu is gone, not just the bar the call named.
    ASSERT_EQ(u_GetMenuItemCount(deep), 0xFFFFFFFFu);
  }
}

TEST_F(Menus, ItemsByCallStatesAndSearches) {
  const u32 bar = u_CreateMenu(), file = u_CreatePopupMenu(), deep = u_CreatePopupMenu();
  EXPECT_EQ(u_AppendMenuA(bar, 0x10, file, gstr("File")), 1u);
  u_AppendMenuA(bar, 0, 10, gstr("Go"));
  u_AppendMenuA(file, 0x10, deep, 0);
  // Flag 0x800 makes a separator, whose text is not kept; the check below finds it empty.
  u_AppendMenuA(file, 0x800, 0, gstr("ignored"));
  u_AppendMenuA(deep, 0x8, 20, gstr("Deep"));
  u_AppendMenuA(deep, 0, 21, gstr("Other"));
  u_InsertMenuA(bar, 7, 0x400, 11, gstr("Last"));  // past the end: appended
  EXPECT_EQ(u_GetMenuItemID(bar, 2), 11u);
  EXPECT_EQ(u_GetMenuItemID(bar, 0), 0xFFFFFFFFu);
  EXPECT_EQ(u_GetMenuItemID(bar, -1), 0xFFFFFFFFu);
  EXPECT_EQ(u_GetSubMenu(bar, 0), file);
  EXPECT_EQ(u_GetSubMenu(bar, 3), 0u);
  EXPECT_STREQ(g_menu[file - 0x4D450000].items[1].text, "");
  // A popup item is never found by command, whatever its id.
  EXPECT_EQ(u_GetMenuState(bar, file, 0), 0xFFFFFFFFu);
  // Item 20 is two popups below the bar, so the search has to go down more than one level.
  EXPECT_EQ(u_GetMenuState(bar, 20, 0), 0x8u);
  EXPECT_EQ(u_GetMenuState(bar, 0, 0x400), 0x10u);
  // The answer is the previous enable state: 0, then the 1 just set. The new value replaces the
  // old and leaves the check flag, which gives 0x8 | 0x2.
  EXPECT_EQ(u_EnableMenuItem(bar, 20, 0x1), 0u);
  EXPECT_EQ(u_EnableMenuItem(bar, 20, 0x2), 1u);
  EXPECT_EQ(u_GetMenuState(bar, 20, 0), 0x8u | 0x2u);
  EXPECT_EQ(u_CheckMenuItem(bar, 99, 8), 0xFFFFFFFFu);
  EXPECT_EQ(u_ModifyMenuA(bar, 21, 0x8, 21, gstr("Renamed")), 1u);
  EXPECT_STREQ(g_menu[deep - 0x4D450000].items[1].text, "Renamed");
  EXPECT_EQ(u_GetMenuState(bar, 21, 0), 0x8u);
  // Moves the check from 20 to 21. Item 20 loses 0x8 but keeps its 0x2, so the call touches the
  // check flag alone.
  EXPECT_EQ(u_CheckMenuRadioItem(bar, 20, 21, 21, 0), 1u);
  EXPECT_EQ((std::vector<u32>{u_GetMenuState(bar, 20, 0), u_GetMenuState(bar, 21, 0)}),
            (std::vector<u32>{0x2, 0x8}));
  // With 0x400 the range 0 to 2 and the choice 1 are positions, so the item with id 10 gets the
  // check.
  EXPECT_EQ(u_CheckMenuRadioItem(bar, 0, 2, 1, 0x400), 1u);
  EXPECT_EQ(u_GetMenuState(bar, 1, 0x400), 0x8u);
  // A delete by command inside a submenu leaves the top menu as it was.
  EXPECT_EQ(u_DeleteMenu(bar, 20, 0), 1u);
  EXPECT_EQ(u_GetMenuItemCount(deep), 1u);
  EXPECT_EQ(u_GetMenuItemCount(bar), 3u);
  // The item was deleted above, so a second removal finds nothing and answers 0.
  EXPECT_EQ(u_RemoveMenu(bar, 20, 0), 0u);
  // A menu that holds itself ends the search.
  u_AppendMenuA(deep, 0x10, deep, 0);
  EXPECT_EQ(u_GetMenuState(bar, 12345, 0), 0xFFFFFFFFu);
  // The 129th item is dropped and still answers success.
  const u32 big = u_CreateMenu();
  for (int i = 0; i < 129; ++i) EXPECT_EQ(u_AppendMenuA(big, 0, static_cast<u32>(i), 0), 1u);
  EXPECT_EQ(u_GetMenuItemCount(big), 128u);
  // The window's menu.
  test_class();
  const u32 w = make();
  EXPECT_EQ(u_SetMenu(w, bar), 1u);
  EXPECT_EQ(u_GetMenu(w), bar);
  EXPECT_EQ(u_GetMenu(0x9990), 0u);
}

std::vector<u8> menu_template() {
  tmpl_writer w;
  // The version and the size of the header, both 0. A version of 1 is refused in the next test.
  w.u16v(0), w.u16v(0);
  // A popup entry has no id word, and the entries of its own list follow directly. Flag 0x80 marks
  // the last entry of a list: first the separator's, which closes the popup, then that of Seven,
  // which closes the bar.
  w.u16v(0x10), w.text(u"Pop");
  w.u16v(0x8), w.u16v(0xFFFF), w.text(u"Checked");  // id 65535, taken as unsigned
  w.u16v(0x80 | 0x800), w.u16v(0), w.text(u"");
  w.u16v(0x80), w.u16v(7), w.text(u"Seven");
  return w.b;
}

TEST_F(Menus, MalformedMenuTemplatesAreRefusedAndFreeTheirMenus) {
  const std::vector<u8> good = menu_template();
  for (size_t n = 0; n < good.size(); ++n) {
    std::vector<u8> cut(good.begin(), good.begin() + static_cast<long>(n));
    EXPECT_EQ(hle_menu_parse(cut.data(), static_cast<u32>(n)), 0u) << n;
  }
  // Many of the cuts fall after one or two menus have been created, so each refusal has to give
  // back the slots it had taken.
  for (const tov_user_menu& m : g_menu) EXPECT_EQ(m.used, 0u);
  const u32 top = hle_menu_parse(good.data(), static_cast<u32>(good.size()));
  ASSERT_EQ(top, 0x4D450000u);
  const u32 pop = u_GetSubMenu(top, 0);
  // An id of 65535 must come back as 0xFFFF and not as the -1 that stands for an item without an
  // id.
  EXPECT_EQ(u_GetMenuItemID(pop, 0), 0xFFFFu);
  EXPECT_EQ(u_GetMenuItemCount(pop), 2u);
  EXPECT_EQ(u_GetMenuItemID(top, 1), 7u);
  std::vector<u8> v1 = good;
  v1[0] = 1;
  EXPECT_EQ(hle_menu_parse(v1.data(), static_cast<u32>(v1.size())), 0u);
  // A list that never ends.
  tmpl_writer w;
  w.u16v(0), w.u16v(0);
  // None of the 300 entries carries the 0x80 that would close the list, so the bytes run out first
  // and the template is refused.
  for (int i = 0; i < 300; ++i) w.u16v(0), w.u16v(1), w.text(u"x");
  EXPECT_EQ(hle_menu_parse(w.b.data(), static_cast<u32>(w.b.size())), 0u);
}

TEST_F(Menus, AllSlotsTakenTheTemplateStillReadsInStep) {
  // Leaves exactly one of the 256 slots free.
  for (int i = 0; i < 255; ++i) u_CreateMenu();
  const std::vector<u8> good = menu_template();
  // The top list takes the last slot; its popup finds none and yields 0, the rest still reads.
  const u32 top = hle_menu_parse(good.data(), static_cast<u32>(good.size()));
  ASSERT_EQ(top, 0x4D4500FFu);
  EXPECT_EQ(u_GetMenuItemCount(top), 2u);
  EXPECT_EQ(u_GetSubMenu(top, 0), 0u);
  // Finding Seven in its place shows that the entries of the popup were read past although there
  // was no menu to put them in.
  EXPECT_EQ(u_GetMenuItemID(top, 1), 7u);
}

// --- the small services -----------------------------------------------------------------------------
using Services = User32Test;

TEST_F(Services, CursorClipboardMessagesAndStrings) {
  // The calls answer the display count after the change, which starts at 0.
  EXPECT_EQ(u_ShowCursor(0), -1);
  EXPECT_EQ(u_ShowCursor(1), 0);
  EXPECT_EQ(u_GetCursor(), 0u);
  // Each call answers the cursor set before it, and 0 when there was none.
  EXPECT_EQ(u_SetCursor(0x1C000002), 0u);
  EXPECT_EQ(u_GetCursor(), 0x1C000002u);
  EXPECT_EQ(u_SetCursor(5), 0x1C000002u);
  EXPECT_EQ(u_GetCursor(), 5u);
  std::vector<std::pair<int, int>> warped;
  static std::vector<std::pair<int, int>>* sink;
  // The hook is a lambda without captures and cannot reach the local vector, so it goes through
  // this static pointer, which has to be set on each run. The hook is removed again as soon as the
  // call is made, before the vector goes away.
  sink = &warped;
  hle_cursor_hook = [](int x, int y) { sink->push_back({x, y}); };
  u_SetCursorPos(12, 34);
  hle_cursor_hook = nullptr;
  EXPECT_EQ(warped, (std::vector<std::pair<int, int>>{{12, 34}}));
  const u32 pt = hle_alloc_guest(8);
  u_GetCursorPos(pt);
  EXPECT_EQ((std::vector<i32>{guest_read<POINT>(pt).x, guest_read<POINT>(pt).y}), (std::vector<i32>{12, 34}));

  EXPECT_EQ(u_SetClipboardData(1, 0x500), 0x500u);
  // Format 2 is accepted with the same kind of answer as format 1, but it is not kept: reading it
  // back gives 0.
  EXPECT_EQ(u_SetClipboardData(2, 0x600), 0x600u);
  EXPECT_EQ(u_GetClipboardData(1), 0x500u);
  EXPECT_EQ(u_GetClipboardData(2), 0u);
  u_EmptyClipboard();
  EXPECT_EQ(u_GetClipboardData(1), 0u);

  const u32 a = u_RegisterWindowMessageA(gstr("TovPing"));
  EXPECT_EQ(a, 0xC000u);
  EXPECT_EQ(u_RegisterWindowMessageA(gstr("TovPing")), a);
  // Names differ by case, so this one gets the next number.
  EXPECT_EQ(u_RegisterWindowMessageA(gstr("tovping")), 0xC001u);
  EXPECT_EQ(u_RegisterWindowMessageA(0), 0u);
  // Two names are registered, and m2 to m255 add 254, which makes 256. The table is then full: a
  // new name gets 0, while a known one still gets its number.
  for (int i = 2; i < 256; ++i)
    u_RegisterWindowMessageA(gstr(std::string("m").append(std::to_string(i)).c_str()));
  EXPECT_EQ(u_RegisterWindowMessageA(gstr("one too many")), 0u);
  EXPECT_EQ(u_RegisterWindowMessageA(gstr("m255")), 0xC0FFu);

  // A small value is taken as a character, a guest address as a string to change in place. Only
  // ASCII letters change; 0xE9 stays as it is in both forms.
  EXPECT_EQ(u_CharUpperA(0x61), 0x41u);
  EXPECT_EQ(u_CharLowerA(0x41), 0x61u);
  EXPECT_EQ(u_CharUpperA(0xE9), 0xE9u);
  const u32 s = gstr("abc\xE9Z");
  EXPECT_EQ(u_CharUpperA(s), s);
  EXPECT_STREQ(guest_str(s), "ABC\xE9Z");
  u_CharLowerA(s);
  EXPECT_STREQ(guest_str(s), "abc\xE9z");
  const u32 o = gstr("hello");
  // Source and target overlap by two bytes. A plain forward copy would repeat the h and give
  // "hhhho".
  u_CharToOemBuffA(o, o + 1, 3);  // overlapping
  EXPECT_STREQ(guest_str(o), "hhelo");

  const u32 out = hle_alloc_guest(2048);
  const u32 args = hle_alloc_guest(8);
  wr32(args, 42);
  wr32(args + 4, gstr("x"));
  EXPECT_EQ(u_wvsprintfA(out, gstr("%d-%s"), args), 4u);
  EXPECT_STREQ(guest_str(out), "42-x");
  const std::string long_fmt(1500, 'a');
  // The output stops at 1023 characters although the format has 1500 and the buffer would hold
  // them all.
  EXPECT_EQ(u_wvsprintfA(out, gstr(long_fmt.c_str()), args), 1023u);

  const u32 r = hle_alloc_guest(16);
  guest_write(r, RECT{10, 20, 0, 0});
  // Flag 0x400 measures the text and stores the result in the rectangle: five characters of 6
  // pixels give 10 + 30 = 40, and one line of 13 gives 20 + 13 = 33.
  EXPECT_EQ(u_DrawTextA(0, gstr("hello"), -1, r, 0x400), 13u);
  EXPECT_EQ((std::vector<i32>{guest_read<RECT>(r).right, guest_read<RECT>(r).bottom}),
            (std::vector<i32>{40, 33}));
  EXPECT_EQ(u_DrawTextA(0, gstr("hello"), 2, r, 0), 13u);
}

TEST_F(Services, RectangleArithmetic) {
  const u32 a = hle_alloc_guest(16), b = hle_alloc_guest(16), d = hle_alloc_guest(16);
  auto rect = [](u32 at) {
    const RECT r = guest_read<RECT>(at);
    return std::vector<i32>{r.left, r.top, r.right, r.bottom};
  };
  u_SetRect(a, 0, 0, 10, 10);
  u_SetRect(b, 5, 5, 20, 8);
  EXPECT_EQ(u_IntersectRect(d, a, b), 1u);
  EXPECT_EQ(rect(d), (std::vector<i32>{5, 5, 10, 8}));
  // The rectangles share just the edge x = 10. That is no intersection, and the result must be set
  // to zeros instead of keeping the earlier one.
  u_SetRect(b, 10, 0, 20, 10);
  EXPECT_EQ(u_IntersectRect(d, a, b), 0u);
  EXPECT_EQ(rect(d), (std::vector<i32>{0, 0, 0, 0}));
  u_UnionRect(d, a, b);
  EXPECT_EQ(rect(d), (std::vector<i32>{0, 0, 20, 10}));
  struct union_case {
    std::vector<i32> a, b, result;
    u32 answer;
  };
  for (const union_case& c : std::vector<union_case>{
           {{0, 0, 0, 0}, {10, 10, 20, 20}, {10, 10, 20, 20}, 1},   // empty first
           {{10, 10, 20, 20}, {5, 5, 5, 30}, {10, 10, 20, 20}, 1},  // empty second (no width)
           {{10, 10, 20, 20}, {0, 9, 30, 3}, {10, 10, 20, 20}, 1},  // empty second (upside down)
           {{1, 2, 1, 9}, {30, 30, 20, 40}, {0, 0, 0, 0}, 0},       // both empty
           {{0, 0, 10, 10}, {5, -5, 15, 5}, {0, -5, 15, 10}, 1},    // overlapping
           {{0, 0, 2, 2}, {10, 20, 12, 22}, {0, 0, 12, 22}, 1},     // apart
       }) {
    u_SetRect(a, c.a[0], c.a[1], c.a[2], c.a[3]);
    u_SetRect(b, c.b[0], c.b[1], c.b[2], c.b[3]);
    // Preset to a value no case expects, so the two empty rectangles pass only if the call really
    // writes its zeros.
    u_SetRect(d, 7, 7, 7, 7);
    EXPECT_EQ(u_UnionRect(d, a, b), c.answer);
    EXPECT_EQ(rect(d), c.result);
  }
  u_SetRect(a, 0, 0, 10, 10);
  u_SetRect(b, 10, 0, 20, 10);
  u_UnionRect(d, a, b);
  u_OffsetRect(d, 1, 2);
  u_InflateRect(d, 1, 1);
  // The union 0, 0, 20, 10 moves by 1, 2 to 1, 2, 21, 12 and then grows by 1 on each side.
  EXPECT_EQ(rect(d), (std::vector<i32>{0, 1, 22, 13}));
  // The left and top edges belong to a rectangle and the right edge does not: x = 10 is outside of
  // 0 to 10. A null rectangle contains no point.
  EXPECT_EQ((std::vector<u32>{u_PtInRect(a, 0, 0), u_PtInRect(a, 10, 5), u_PtInRect(0, 1, 1)}),
            (std::vector<u32>{1, 0, 0}));
  u_CopyRect(b, a);
  EXPECT_EQ(u_EqualRect(a, b), 1u);
  EXPECT_EQ(u_EqualRect(a, 0), 0u);
  u_SetRectEmpty(b);
  // A null rectangle counts as empty, though it does not equal another one above.
  EXPECT_EQ((std::vector<u32>{u_IsRectEmpty(b), u_IsRectEmpty(a), u_IsRectEmpty(0)}),
            (std::vector<u32>{1, 0, 1}));
}

TEST_F(Services, TabOrderWrapsAndSkipsWhatCannotTakeTheFocus) {
  test_class();
  const u32 dlg = make(WS_VISIBLE);
  // 0x10000 is the tab stop flag. Each control between a and b fails in one way, hidden or
  // disabled, and plain lacks the flag, so a and b are the two stops left.
  const u32 a = child(dlg, 0, 0, 5, 5, WS_VISIBLE | 0x10000, 1);
  const u32 hidden = child(dlg, 0, 0, 5, 5, 0x10000, 2);
  const u32 off = child(dlg, 0, 0, 5, 5, WS_VISIBLE | WS_DISABLED | 0x10000, 3);
  const u32 b = child(dlg, 0, 0, 5, 5, WS_VISIBLE | 0x10000, 4);
  const u32 plain = child(dlg, 0, 0, 5, 5, WS_VISIBLE, 5);
  (void)hidden, (void)off;
  EXPECT_EQ(u_GetNextDlgTabItem(dlg, a, 0), b);
  EXPECT_EQ(u_GetNextDlgTabItem(dlg, b, 0), a);  // wraps
  // A control that is no tab stop still serves as the starting point; from the last one the search
  // wraps to a.
  EXPECT_EQ(u_GetNextDlgTabItem(dlg, plain, 0), a);
  // A third argument of 1 searches backwards, and from the first stop that wraps to the last.
  EXPECT_EQ(u_GetNextDlgTabItem(dlg, a, 1), b);
  EXPECT_EQ(u_GetNextDlgTabItem(dlg, 0x9990, 1), b);  // not in the dialog: from the last one
  EXPECT_EQ(u_GetNextDlgTabItem(dlg, 0x9990, 0), a);
  // With nothing to choose from, the control passed in comes back unchanged.
  EXPECT_EQ(u_GetNextDlgTabItem(plain, 0x9990, 0), 0x9990u);  // no children
}

}  // namespace
}  // namespace user32_test
