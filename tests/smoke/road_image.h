// The game-shaped image of the smoke road: the texts, tables and level records each step of the
// road reads (the data folder is tests/smoke/road_data.py's). The smoke test and the whole-frame
// benchmark build the same image from it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include "game/app/app.h"
#include "game/flow/flow.h"
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/game_fixture.h"
#include "game/game_image_build.h"
#include "game/platform/files.h"
#include "game/platform/pad.h"
#include "game/platform/sound.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "support/process.h"

namespace smoke_road {

inline constexpr u32 kLevelRecord = 0x4A3E00;  // free words of the data section
inline constexpr u32 kNumberedSource = 0x4A3F10;
inline constexpr u32 kTrueReader = 0x40F2C0;  // the live pad reader's place in the image's code

// Actor types of the road's data (tests/smoke/road_data.py uses the same numbers).
inline constexpr u32 kTypeTitle = 1, kTypeWalker = 2, kTypeStart = 3, kTypePlayer = 4, kTypeHud = 5,
                     kTypeText = 123, kTypeEntrance = 220, kTypeNode = 221;
// The road's levels and the bundle file of each (numbered files "%d.BUN").
inline constexpr u32 kHub = 55, kHub49 = 49, kGraveyard = 3;
inline constexpr u32 kGraveyardBundle = 30;
inline constexpr u32 kActorTypeTable = 0x45CA38, kTypeEntryBytes = 24;
inline constexpr u32 kMenuTextActor = 0x40BC70, kStartMarkerInit = 0x43D570;
inline constexpr u32 kSineTable = 0x45A2C8;  // nine blocks of 64 16.16 values; entry 192 is sin 0

// The chain walker's tables in the code: the handler addresses, the byte per packet code that
// picks one, and the quad handler's depth table.
inline constexpr u32 kRasterClip = 0x450008, kBrightnessTable = 0x460048, kWipeWords = 0x460F48;
inline constexpr u32 kGroundSnapLimit = 0x458EDC;
inline constexpr u32 kPlayerLives = 0x456B00, kPlayerHealth = 0x4A281C, kPlayerMaxHealth = 0x456AFC;
inline constexpr u32 kPacketHandlers = 0x445024, kPacketHandlerBytes = 0x445044, kQuadDepthTable = 0x445128;

inline void put_byte(std::map<u32, u32>& words, u32 at, u8 v) {
  u32& w = words[at & ~3u];
  w = (w & ~(0xFFu << 8 * (at & 3))) | static_cast<u32>(v) << 8 * (at & 3);
}

inline void chain_tables(game_test::game_image_spec& s) {
  const u32 handlers[8] = {0x444DF3, 0x444E70, 0x444EC1, 0x444EF2, 0x444F3D, 0x444F88, 0x444FD3, 0x44501D};
  for (u32 i = 0; i < 8; ++i) s.code_words[kPacketHandlers + 4 * i] = handlers[i];
  for (u32 code = 0x2C; code <= 0xE1; ++code) {
    const u32 kind = code & 0xFD;
    const u8 h = kind == 0x2C   ? 0
                 : kind == 0x60 ? 1
                 : kind == 0x64 ? 2
                 : kind == 0x68 ? 3
                 : kind == 0x70 ? 4
                 : kind == 0x78 ? 5
                 : code == 0xE1 ? 6
                                : 7;
    put_byte(s.code_words, kPacketHandlerBytes + code, h);
  }
  const u32 depths[4] = {0x444E3D, 0x444E4C, 0x444E5B, 0x444E6A};
  for (u32 i = 0; i < 4; ++i) s.code_words[kQuadDepthTable + 4 * i] = depths[i];
}

// The player's ENTER and UPDATE routines by state, at the entry addresses the game's descriptions
// give; 0 where a state's routine has no address of its own there (such a state takes state 0's).
inline constexpr u32 kStateEnter[90] = {
    0x424090, 0x415480, 0x4152F0, 0x413C80, 0x413E60, 0x414030, 0x4146D0, 0x427340, 0x4271A0, 0x424290,
    0x4244A0, 0x423D20, 0x424D80, 0x425030, 0x4260C0, 0x4262C0, 0x425250, 0x425AF0, 0x425690, 0x425460,
    0x425930, 0x4248E0, 0x424AA0, 0,        0x4270B0, 0x426F60, 0x426DA0, 0x427550, 0x4276E0, 0x427A10,
    0x427850, 0x414A30, 0x414B60, 0x414C90, 0x414E20, 0x414F60, 0x427940, 0x427B80, 0x427CE0, 0x414890,
    0x424320, 0x424B80, 0x425C10, 0x425EF0, 0x4263B0, 0x425DA0, 0x426CA0, 0x413BA0, 0x415040, 0,
    0x426620, 0,        0x412D00, 0x412EE0, 0,        0x414130, 0x414370, 0x4144E0, 0,        0x413050,
    0x415120, 0x411160, 0,        0,        0,        0,        0,        0,        0,        0,
    0,        0,        0x413170, 0x413350, 0x413470, 0x4135A0, 0x4136D0, 0x4138B0, 0x414290, 0x412810,
    0x411A40, 0x412840, 0,        0x415650, 0x415720, 0x4155C0, 0x4157E0, 0x415B20, 0x415B90, 0x413EE0,
};
inline constexpr u32 kStateUpdate[90] = {
    0x423DC0, 0x4153E0, 0x415170, 0x413BE0, 0x413D60, 0x413F10, 0x414600, 0x4271F0, 0x427110, 0x424110,
    0x424360, 0x423CB0, 0x424BD0, 0x424E80, 0x425F40, 0x426180, 0x4250D0, 0x425980, 0x4254B0, 0x4252E0,
    0x4256E0, 0x4247B0, 0x4249E0, 0,        0x426FC0, 0x426DF0, 0x426D20, 0x427390, 0x4275E0, 0x427980,
    0x427780, 0x414900, 0x414A80, 0x414BB0, 0x414CE0, 0x414E80, 0x4278A0, 0x427A50, 0x427C00, 0x414710,
    0x4242E0, 0x424AE0, 0x425B60, 0x425E80, 0x426330, 0x425CF0, 0x426690, 0x413AC0, 0x414FA0, 0,
    0x4264C0, 0x412AF0, 0x412B50, 0x412DE0, 0,        0x4140F0, 0x414330, 0x4143B0, 0x412960, 0x412F40,
    0x415080, 0,        0x411B90, 0,        0x411D70, 0,        0x411FF0, 0,        0x4123C0, 0,
    0x4125B0, 0x412750, 0x4130A0, 0x413230, 0x4133A0, 0x4134B0, 0x413600, 0x413730, 0x414240, 0,
    0x411380, 0,        0,        0x415600, 0x4156E0, 0x4155A0, 0x415790, 0x415820, 0x415B80, 0x413ED0,
};

// The player's nine state tables, 90 words each, back to back from the camera's x steps.
inline constexpr u32 kPlayerStateTables = 0x456B08, kStateTableBytes = 360;
enum : u32 {
  kCameraStepX,
  kCameraStepY,
  kCameraOffsetX,
  kBodyOffset,
  kDrawParam,
  kStateFlags,
  kEnterTable,
  kUpdateTable
};
inline constexpr u32 kPlayerCreate = 0x417780, kPlayerUpdate = 0x415E80, kPlayerContact = 0x417970;
// The tile attribute table and the cell records that stand for what lies outside the map.
inline constexpr u32 kTileAttributes = 0x45B9A0, kOutsideCells = 0x45AFC8;

inline void player_tables(game_test::game_image_spec& s) {
  for (u32 st = 0; st < 90; ++st) {
    const auto at = [&](u32 table) { return kPlayerStateTables + kStateTableBytes * table + 4 * st; };
    s.words[at(kCameraStepX)] = 0x80000;
    s.words[at(kCameraStepY)] = 0x80000;
    s.words[at(kEnterTable)] = kStateEnter[st] ? kStateEnter[st] : kStateEnter[0];
    s.words[at(kUpdateTable)] = kStateUpdate[st] ? kStateUpdate[st] : kStateUpdate[0];
  }
  // Attribute 1: a solid block (all four quadrants solid) with the player's block handlers on its
  // four edges.
  const u32 solid[8] = {0x800F0000u,
                        0,
                        0,
                        routine_address::tile_block_left_edge_player,
                        routine_address::tile_block_right_edge_player,
                        routine_address::tile_block_top_edge_player,
                        routine_address::tile_block_bottom_edge_player,
                        0};
  for (u32 i = 0; i < 8; ++i) s.words[kTileAttributes + 32 + 4 * i] = solid[i];
  // Outside the map: walls left and right and below (attribute 1), open above.
  const u32 outside_attr[4] = {1, 1, 0, 1};
  for (u32 i = 0; i < 4; ++i) s.words[kOutsideCells + 16 * i + 4] = outside_attr[i] << 16;
}

struct type_entry {
  u32 notify, update, draw, contact;
  i32 points;
  u32 flags;  // bits 0-3: list - 1
};

// The image: the entry's texts and tables, the data file names, the loader's pool, the level
// table of the road's levels, the actor types they place, the pad tables with the bindings of
// the arrow keys and X, and the window procedure's jump tables.
inline game_test::game_image_spec smoke_image() {
  game_test::game_image_spec s;
  s.strings = {{1, "Tov Game"},  {2, "TovGameClass"}, {3, "TOV.HLP"}, {17, "no graphics"},
               {27, "New Game"}, {28, "Options"},     {29, "Quit"}};
  s.texts = {{0x454F9C, "TovAux"},
             {0x455990, "%d.%d"},
             {0x455058, "Control Panel\\Desktop"},
             {0x45503C, "ScreenSaveActive"},
             {0x455020, "PowerOff"},
             {effect_bank_name, "TOV.SFX"},
             {resident_file_name, "LEVEL.RES"},
             {numbered_file_format, "%d.BUN"},
             {opening_movie_name, "OPEN.AVI"},
             {second_movie_name, "LOGO.AVI"},
             {closing_movie_name, "END.AVI"}};
  for (const auto& v : game_test::kValueNames) s.texts[v.addr] = v.text;
  for (u32 i = 0; i < kKeyBindings; ++i) s.texts[key_binding_at(i) + 28] = game_test::binding_name(i);
  // Keyboard bindings 0-4: up, down, left, right and X (virtual key, scan code << 16).
  const u32 codes[] = {72u << 16 | 38, 80u << 16 | 40, 75u << 16 | 37, 77u << 16 | 39, 45u << 16 | 88};
  for (u32 i = 0; i < 5; ++i) s.words[key_binding_at(i) + 20] = codes[i];
  const u32 keys[] = {0x403F73, 0x403F85, 0x4041DF, 0x403F94, 0x403F94, 0x4041DF};
  for (u32 i = 0; i < 6; ++i) s.code_words[window_proc_key_table + 4 * i] = keys[i];
  const u32 privates[] = {0x4040D6, 0x4040FB, 0x40411B, 0x404133};
  for (u32 i = 0; i < 4; ++i) s.code_words[window_proc_private_table + 4 * i] = privates[i];
  s.words[numbered_files_source.addr] = kNumberedSource;
  s.words[level_record.addr] = kLevelRecord;
  s.words[pool_total_bytes.addr] = 64 * kBlockBytes;
  s.words[pool_first_bytes.addr] = kBlockBytes + 100;
  // Byte 2 of a level's record: its bundle; byte 0 flag 0x10 asks for the player's set.
  s.words[level_attr + kLevelAttrBytes * kTitleLevel] = kResidentBundle << 16;
  s.words[level_attr + kLevelAttrBytes * kHub] = kHub << 16;
  s.words[level_attr + kLevelAttrBytes * kHub49] = kHub49 << 16;
  s.words[level_attr + kLevelAttrBytes * kGraveyard] = kGraveyardBundle << 16 | 0x10;
  s.words[pad_reader_table] = kTrueReader;
  // Button masks: 0-3 the directions, 4 binding 5, 5 binding 4 (X: confirm and jump), 6 and 7
  // bindings 6 and 7, then the buttons no key drives; the map is the identity.
  const u32 masks[15] = {0x1,        0x2,        0x4,        0x8,        0x02000000,
                         0x04000000, 0x08000000, 0x00200000, 0x040000,   0x080000,
                         0x100000,   0x400000,   0x800000,   0x01000000, 0x10};
  for (u32 i = 0; i < 15; ++i) s.words[pad_mask_table + 4 * i] = masks[i];
  s.words[pad_mask_table + 60] = 0xFFFFFFFFu;
  for (u32 i = 0; i < 16; i += 4) s.words[button_map + i] = (i + 3) << 24 | (i + 2) << 16 | (i + 1) << 8 | i;
  for (u32 i = 0; i < 16; i += 4)
    s.words[pad_direction_table + i] = (i + 3) << 24 | (i + 2) << 16 | (i + 1) << 8 | i;
  for (u32 i = 0; i < 9 * 64; ++i)
    s.words[kSineTable + 4 * i] = static_cast<u32>(
        static_cast<i32>(std::lround(65536.0 * std::sin(2 * M_PI * (static_cast<i32>(i) - 192) / 256))));
  chain_tables(s);
  player_tables(s);
  // The brightness table: entry k is grey 8k, so entry 16 is the neutral 0x808080.
  for (u32 k = 0; k < 32; ++k) s.words[kBrightnessTable + 4 * k] = std::min(255u, 8 * k) * 0x010101u;
  // The level transition's wipes: band colour and divisor, line colour and divisor, the
  // sprite's angle step, end size, start size, scale numerator and size step.
  const u32 wipe[9] = {0x0008, 4, 0x0008, 4, 0x80000, 16, 64, 0x100000, 2};
  for (u32 i = 0; i < 9; ++i) s.words[kWipeWords + 4 * i] = wipe[i];
  s.words[kPlayerLives] = 3;
  s.words[kPlayerHealth] = 3;
  s.words[kGroundSnapLimit] = static_cast<u32>(-0x100000);  // a ground up to 16 px inside still snaps
  s.words[kPlayerMaxHealth] = 3;
  // The drawing clip: left, right, top, bottom (exclusive), width, height.
  const u32 clip[6] = {0, 320, 0, 240, 320, 240};
  for (u32 i = 0; i < 6; ++i) s.words[kRasterClip + 4 * i] = clip[i];
  // The title's controller and its text items.
  const std::pair<u32, type_entry> types[] = {
      {kTypeTitle, {routine_address::menu_title_init, routine_address::menu_title_step, 0, 0, 0, 0}},
      {kTypeText, {0, 0, kMenuTextActor, 0, 0, 1}},
      // The hub map's walker (its spawn hands it to the hub set-up), entrances and path nodes.
      // The sign's draw handler draws them plainly (their word 164 is 0).
      {kTypeWalker, {routine_address::hub_setup, 0, routine_address::hub_sign_draw, 0, 0, 3}},
      {kTypeEntrance,
       {routine_address::hub_entrance_refresh, routine_address::hub_entrance_check,
        routine_address::hub_sign_draw, 0, 0, 2}},
      {kTypeNode, {0, 0, 0, 0, 0, 2}},
      {kTypeStart, {kStartMarkerInit, 0, 0, 0, 0, 2}},
      // The player (collision class 1) and the HUD, whose set-up moves it to list 9.
      {kTypePlayer,
       {kPlayerCreate, kPlayerUpdate, routine_address::player_draw_handler, kPlayerContact, 0, 0x103}},
      {kTypeHud, {routine_address::hud_init, 0, routine_address::hud_draw, 0, 0, 8}},
  };
  for (const auto& [n, e] : types) {
    const u32 at = kActorTypeTable + kTypeEntryBytes * n;
    const u32 w[6] = {e.notify, e.update, e.draw, e.contact, static_cast<u32>(e.points), e.flags};
    for (u32 i = 0; i < 6; ++i) s.words[at + 4 * i] = w[i];
  }
  return s;
}

// Writes the road's folder into dir: the image built from spec, road_data.py's data, the effect
// bank and the three movies (by ffmpeg). The image's path, or "" with what failed in *error.
inline std::string write_road_folder(const std::string& dir, const game_test::game_image_spec& spec,
                                     std::string* error) {
  const std::string exe = game_test::build_game_image(dir, spec);
  if (exe.empty()) return *error = "the image did not build", "";
  const std::string make = "python3 " + std::string(TOV_SOURCE_DIR) + "/tests/smoke/road_data.py " + dir;
  if (std::system(make.c_str()) != 0) return *error = "road_data.py failed", "";
  FILE* f = std::fopen((dir + "/TOV.SFX").c_str(), "wb");
  if (!f) return *error = "cannot write TOV.SFX", "";
  const std::string bank(64, '\x80');
  std::fwrite(bank.data(), 1, bank.size(), f);
  std::fclose(f);
  // The opening movies: the game opens each (--skip-movies ends its play).
  for (const char* movie : {"OPEN.AVI", "LOGO.AVI", "END.AVI"}) {
    const auto made = tov_test::run_process({tov_test::find_tool("ffmpeg"), "-v", "error", "-f", "lavfi",
                                             "-i", "testsrc=size=80x60:rate=10:duration=1", "-c:v", "cinepak",
                                             "-y", dir + "/" + movie});
    if (made.status != 0) return *error = made.err, "";
  }
  return exe;
}

}  // namespace smoke_road
