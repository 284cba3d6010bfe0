#!/usr/bin/env python3
"""For every 15-bit colour: its 8-bit channels (c * 255 // 31) and colorsys' hue (degrees),
saturation and value scaled to 0..255, one colour a line."""
import colorsys

for c in range(32768):
    r, g, b = (((c >> s) & 31) * 255 // 31 for s in (0, 5, 10))
    h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
    print(f"{r} {g} {b} {h * 360:.6f} {s * 255:.6f} {v * 255:.6f}")
