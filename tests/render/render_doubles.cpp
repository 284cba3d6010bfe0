// The renderer's neighbours recorded in place of drawing the banner, presenting or reading the
// game's files.
#include "render_fixture.h"

using render_test::g_neighbours;

extern "C" {
void __wrap__Z19display_draw_bannerv() { ++g_neighbours.banners; }
void __wrap__Z13display_flushv() { ++g_neighbours.flushes; }
u32 __wrap__Z16file_load_memberjj(u32 record, u32 n) {
  ++g_neighbours.loads;
  g_neighbours.last_file = record;
  g_neighbours.last_member = n;
  return g_neighbours.member_block;
}
}
