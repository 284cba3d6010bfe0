// The renderer's neighbours recorded in place of drawing the banner, presenting or reading the
// game's files; the host's allocation hook recorded on its way.
#include "render_fixture.h"

extern "C" void __real__Z29tov_graphics_packet_allocatedj(u32 end);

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
void __wrap__Z29tov_graphics_packet_allocatedj(u32 end) {
  g_neighbours.hook_saw_next = packet_arena_next;
  g_neighbours.hook_end = end;
  __real__Z29tov_graphics_packet_allocatedj(end);
}
}
