// Display packets and display chains: the console-style drawing primitives the game writes
// into guest memory and the host reads in place. The layout is a wire format: every offset
// below is binding. Multi-byte fields are little-endian; addresses are guest addresses.
#pragma once

#include <cstddef>

#include "runtime/types.h"

// Link word value (bits 0-23) that ends a chain.
inline constexpr u32 kChainEnd = 0xFFFFFF;
inline constexpr u32 kChainLinkMask = 0xFFFFFF;

// Packet codes; bit 1 of the code byte marks a semi-transparent packet.
enum : u8 {
  kPacketSemi = 0x02,
  kPacketQuad = 0x2C,
  kPacketRect = 0x60,
  kPacketSprite = 0x64,
  kPacketSquare1 = 0x68,
  kPacketSquare8 = 0x70,
  kPacketSquare16 = 0x78,
  kPacketDrawMode = 0xE1,
};

inline constexpr u8 packet_kind(u8 code) { return code & 0xFD; }
inline constexpr bool packet_semi(u8 code) { return (code & kPacketSemi) != 0; }
inline constexpr bool chain_link_is_end(u32 link) { return (link & kChainLinkMask) == kChainEnd; }

// Colour word of bytes +4..+7: red | green << 8 | blue << 16 | code << 24.
inline constexpr u32 packet_colour_word(u8 red, u8 green, u8 blue, u8 code) {
  return red | green << 8 | blue << 16 | static_cast<u32>(code) << 24;
}

struct __attribute__((packed)) display_packet {
  u32 link;  // bits 0-23 the next packet, 0xFFFFFF at the end
  u8 red, green, blue;
  u8 code;
};
static_assert(sizeof(display_packet) == 8);
static_assert(offsetof(display_packet, red) == 4);
static_assert(offsetof(display_packet, green) == 5);
static_assert(offsetof(display_packet, blue) == 6);
static_assert(offsetof(display_packet, code) == 7);

// Textured four-point polygon; vertices top-left, top-right, bottom-left, bottom-right of the
// texture. Readers take 0 in u1, u3, v2 and v3 as 256.
struct __attribute__((packed)) quad_packet {
  display_packet head;
  i16 x0, y0;
  u8 u0, v0;
  u16 palette;
  i16 x1, y1;
  u8 u1, v1;
  u16 page;
  i16 x2, y2;
  u8 u2, v2;
  u16 unused2;
  i16 x3, y3;
  u8 u3, v3;
  u16 unused3;
};
static_assert(sizeof(quad_packet) == 40);
static_assert(offsetof(quad_packet, x0) == 8);
static_assert(offsetof(quad_packet, y0) == 10);
static_assert(offsetof(quad_packet, u0) == 12);
static_assert(offsetof(quad_packet, v0) == 13);
static_assert(offsetof(quad_packet, palette) == 14);
static_assert(offsetof(quad_packet, x1) == 16);
static_assert(offsetof(quad_packet, y1) == 18);
static_assert(offsetof(quad_packet, u1) == 20);
static_assert(offsetof(quad_packet, v1) == 21);
static_assert(offsetof(quad_packet, page) == 22);
static_assert(offsetof(quad_packet, x2) == 24);
static_assert(offsetof(quad_packet, y2) == 26);
static_assert(offsetof(quad_packet, u2) == 28);
static_assert(offsetof(quad_packet, v2) == 29);
static_assert(offsetof(quad_packet, unused2) == 30);
static_assert(offsetof(quad_packet, x3) == 32);
static_assert(offsetof(quad_packet, y3) == 34);
static_assert(offsetof(quad_packet, u3) == 36);
static_assert(offsetof(quad_packet, v3) == 37);
static_assert(offsetof(quad_packet, unused3) == 38);

// Textured axis-aligned rectangle; its page is that of the last draw-mode packet.
struct __attribute__((packed)) sprite_packet {
  display_packet head;
  i16 x, y;
  u8 u, v;
  u16 palette;
  i16 width, height;
};
static_assert(sizeof(sprite_packet) == 20);
static_assert(offsetof(sprite_packet, x) == 8);
static_assert(offsetof(sprite_packet, y) == 10);
static_assert(offsetof(sprite_packet, u) == 12);
static_assert(offsetof(sprite_packet, v) == 13);
static_assert(offsetof(sprite_packet, palette) == 14);
static_assert(offsetof(sprite_packet, width) == 16);
static_assert(offsetof(sprite_packet, height) == 18);

// Flat-coloured rectangle.
struct __attribute__((packed)) rect_packet {
  display_packet head;
  i16 x, y;
  i16 width, height;
};
static_assert(sizeof(rect_packet) == 16);
static_assert(offsetof(rect_packet, x) == 8);
static_assert(offsetof(rect_packet, y) == 10);
static_assert(offsetof(rect_packet, width) == 12);
static_assert(offsetof(rect_packet, height) == 14);

// Flat 1x1, 8x8 or 16x16 square, the size given by the code.
struct __attribute__((packed)) square_packet {
  display_packet head;
  i16 x, y;
};
static_assert(sizeof(square_packet) == 12);
static_assert(offsetof(square_packet, x) == 8);
static_assert(offsetof(square_packet, y) == 10);

inline constexpr int square_packet_size(u8 kind) {
  return kind == kPacketSquare1 ? 1 : kind == kPacketSquare8 ? 8 : kind == kPacketSquare16 ? 16 : 0;
}

// Sets the texture page and mode of the sprite packets after it.
struct __attribute__((packed)) draw_mode_packet {
  u32 link;
  u32 mode;  // bits 0-8 the page word, bit 9 always set, bit 10 filled rectangles, top byte 0xE1
  u32 unused;
};
static_assert(sizeof(draw_mode_packet) == 12);
static_assert(offsetof(draw_mode_packet, mode) == 4);
static_assert(offsetof(draw_mode_packet, unused) == 8);

inline constexpr u32 draw_mode_word(u32 flag_a, u32 flag_b, u32 mode) {
  return 0xE1000000u + (flag_a << 10) + (flag_b << 9) + (mode & 0x1FF);
}

// A queued video-memory upload, allocated from the packet arena.
struct __attribute__((packed)) upload_node {
  u32 next;  // 0 ends the queue
  i16 x, y;  // in 16-bit units and lines
  i16 width, height;
  u32 pixels;  // rows packed, width x 2 bytes each
};
static_assert(sizeof(upload_node) == 16);
static_assert(offsetof(upload_node, x) == 4);
static_assert(offsetof(upload_node, y) == 6);
static_assert(offsetof(upload_node, width) == 8);
static_assert(offsetof(upload_node, height) == 10);
static_assert(offsetof(upload_node, pixels) == 12);
