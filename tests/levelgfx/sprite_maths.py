#!/usr/bin/env python3
"""Cases of the sprite product and turn, from exact integer arithmetic: the product of the
magnitudes floored at 1/65536, one unit of 1.0 short when the low halves' product reaches
2**31, negated when the signs differ, wrapped to 32 bits. Prints the quarter wave it turns
with ("T i value"), products ("P a b result") and turns ("R x y angle x' y'")."""
import math
import random


def s32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v >= 1 << 31 else v


def product(a, b):
    ma, mb = abs(a), abs(b)
    m = (ma * mb) >> 16
    if (ma & 0xFFFF) * (mb & 0xFFFF) >= 1 << 31:
        m -= 1 << 16
    return s32(m if (a > 0) == (b > 0) else -m)


T = [round(math.sin(i * 2 * math.pi / 256) * 65536) for i in range(65)]


def sine(n):
    m = n % 256
    if m <= 64:
        return T[m]
    if m <= 128:
        return T[128 - m]
    if m <= 192:
        return -T[m - 128]
    return -T[256 - m]


def turn(x, y, angle):
    n = s32(angle) >> 16
    s, c = sine(n), sine(n + 64)
    return s32(product(x, c) - product(y, s)), s32(product(x, s) + product(y, c))


for i, t in enumerate(T):
    print("T", i, t)
pairs = [(0x18000, 0xC000), (0xC000, 0xC000), (-0x30000, 0x20000), (-0x30000, -0x20000), (0x12345, 0),
         (0, -0x10000), (-1, 0x8000), (0xFFFF, 0xFFFF), (-0xFFFF, 0xFFFF), (0x7FFFFFFF, 0x7FFFFFFF),
         (-0x80000000, 0x10000), (0x10000, -0x80000000)]
rng = random.Random(7)
for _ in range(200):
    pairs.append((rng.randint(-(1 << 31), (1 << 31) - 1), rng.randint(-(1 << 31), (1 << 31) - 1)))
    pairs.append((rng.randint(-0x400000, 0x400000), rng.randint(-0x30000, 0x30000)))
for a, b in pairs:
    print("P", a, b, product(a, b))
points = [(0x10000, 0, 64 << 16), (0x50000, -0x30000, 0x8000), (0x50000, -0x30000, 256 << 16),
          (0x50000, -0x30000, -256 << 16), (0x50000, -0x30000, 512 << 16), (0x50000, -0x30000, -64 << 16),
          (0x50000, -0x30000, 0)]
for _ in range(100):
    points.append((rng.randint(-0x1000000, 0x1000000), rng.randint(-0x1000000, 0x1000000),
                   rng.randint(-(1 << 31), (1 << 31) - 1)))
for x, y, a in points:
    print("R", x, y, a, *turn(x, y, a))
