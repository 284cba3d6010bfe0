#!/usr/bin/env python3
"""The ring boss's parts as drawn: from the body's place, the ring's radius, tilt and drop and
the arena's speed, each part's place and perspective scale, and the box a picture centred on
the part covers at that scale (its edges scaled about the part's point, the product truncated
toward zero, then floored to whole pixels).

Arguments: body_x body_y radius speed tilt drop width height angle... (16.16 where a length,
pixels for the picture, three rectangles side by side). Prints the quarter wave ("T i value"),
then per part "P angle x y scale left top right bottom" and per rectangle "R left top width
height texels_across texels_down": the box it covers, its ends divided from the part's box in
whole pixels, and how many of its texels are spread over the box (a scaled part is drawn as
quads whose far edge names the last texel, so one fewer each way; at scale 1.0 all of them).
Warns ("W") where a quad's 16.16 step, floored, would fall a texel short of that spread."""
import math
import sys

T = [round(math.sin(i * 2 * math.pi / 256) * 65536) for i in range(65)]


def s32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v >= 1 << 31 else v


def sine(n):
    m, r = n % 256, n % 64
    quarter = m // 64
    if quarter == 0:
        return T[r]
    if quarter == 1:
        return T[64 - r]
    if quarter == 2:
        return -T[r]
    return -T[64 - r]


def product(a, b):
    m = (abs(a) * abs(b)) >> 16
    if (abs(a) & 0xFFFF) * (abs(b) & 0xFFFF) >= 1 << 31:
        m -= 1 << 16
    return s32(m if (a > 0) == (b > 0) else -m)


def part(body_x, body_y, radius, speed, tilt, drop, a):
    r = s32(radius + abs(s32(speed * 8))) >> 8
    ys = s32((sine(a) >> 8) * r)
    xs = s32((sine(a + 64) >> 8) * r)
    dy = s32((sine(tilt) >> 8) * (ys >> 8))
    z = s32((sine(tilt + 64) >> 8) * (ys >> 8))
    q = s32(0x10000 - (z >> 7))
    scale = 0x10000000 // (q >> 4) if q > 15 else 0x10000000
    return s32(body_x + xs), s32(body_y + dy + drop), scale


def edge(pivot, offset, scale):
    return s32(pivot + product(offset << 16, scale)) >> 16


def main():
    body_x, body_y, radius, speed, tilt, drop, w, h = (int(v, 0) for v in sys.argv[1:9])
    for i, v in enumerate(T):
        print("T", i, v)
    for a in (int(v, 0) for v in sys.argv[9:]):
        x, y, s = part(body_x, body_y, radius, speed, tilt, drop, a)
        box = (edge(x, -(w // 2), s), edge(y, -(h // 2), s), edge(x, w - w // 2, s), edge(y, h - h // 2, s))
        print("P", a, x, y, s, *box)
        rw, short = w // 3, 0 if s == 0x10000 else 1
        for k in range(3):
            left = box[0] + (box[2] - box[0]) * (rw * k) // w
            right = box[0] + (box[2] - box[0]) * (rw * (k + 1)) // w
            print("R", left, box[1], right - left, box[3] - box[1], rw - short, h - short)
            for n, size in ((rw - short, right - left), (h - short, box[3] - box[1])):
                step = (n * 65536) // size
                if any((c * step) >> 16 != (c * n) // size for c in range(size)):
                    print("W", a, k, n, size)


main()
