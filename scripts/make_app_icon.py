#!/usr/bin/env python3
"""Draws the application icon and writes it as the 128x128 top-down 32-bit BMP the program embeds.

Usage: make_app_icon.py OUT.bmp
"""
import math
import struct
import sys

N = 128


def clamp(v):
    return max(0, min(255, int(round(v))))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def coverage_round_rect(x, y, r=22.0, inset=2.0):
    # Signed distance to a rounded square, turned into a one-pixel anti-aliased edge.
    cx = cy = (N - 1) / 2.0
    half = N / 2.0 - inset
    qx = abs(x - cx) - (half - r)
    qy = abs(y - cy) - (half - r)
    outside = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return max(0.0, min(1.0, 0.5 - outside))


def pixel(x, y):
    # Sky: deep blue at the top to violet at the horizon.
    t = y / (N - 1)
    col = mix((18, 24, 78), (120, 52, 140), t)
    # Stars.
    for sx, sy, s in ((24, 22, 1.6), (98, 16, 1.3), (80, 40, 1.0), (40, 48, 1.1), (110, 58, 0.9)):
        d = math.hypot(x - sx, y - sy)
        if d < s + 1:
            col = mix(col, (255, 250, 220), max(0.0, min(1.0, s + 0.5 - d)))
    # Moon with a soft halo.
    d = math.hypot(x - 86, y - 38)
    if d < 34:
        col = mix(col, (255, 190, 90), 0.25 * (1 - d / 34))
    if d < 19:
        col = mix(col, (255, 214, 110), max(0.0, min(1.0, 19 - d)))
        if math.hypot(x - 80, y - 33) < 4 or math.hypot(x - 92, y - 44) < 3:
            col = mix(col, (230, 170, 80), 0.7)
    # Stepped tile platforms, each tile with a lit top edge and a dark seam.
    for left, top in ((8, 96), (40, 80), (72, 64)):
        if left <= x < left + 48 and y >= top:
            tx, ty = (x - left) % 16, (y - top) % 16
            base = (46, 150, 86) if y < top + 16 else (120, 78, 44)
            if ty < 3 and y < top + 16:
                base = (110, 220, 120)
            if tx == 15 or ty == 15:
                base = mix(base, (20, 20, 30), 0.6)
            col = base
    # A small hero: round head and body on the top platform.
    if math.hypot(x - 96, y - 44) < 5.5 and y < 64:
        col = (250, 250, 250)
    if 92 <= x < 101 and 49 <= y < 64:
        col = (230, 60, 60) if y < 58 else (40, 40, 60)
    return col


def main():
    out = sys.argv[1]
    rows = bytearray()
    for y in range(N):
        for x in range(N):
            r, g, b = pixel(x, y)
            a = coverage_round_rect(x, y)
            rows += struct.pack("<BBBB", clamp(b), clamp(g), clamp(r), clamp(255 * a))
    header = struct.pack("<IiiHHIIiiII", 108, N, -N, 1, 32, 3, len(rows), 2835, 2835, 0, 0)
    header += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    header += struct.pack("<I", 0x73524742)  # sRGB
    header += bytes(36 + 12)  # end points and gamma, unused
    assert len(header) == 108
    offset = 14 + len(header)
    data = struct.pack("<2sIHHI", b"BM", offset + len(rows), 0, 0, offset) + header + rows
    assert len(data) == 65658
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
