#!/usr/bin/env python3
"""The breakable prop's six pieces worked out apart from the game code.

Input on stdin: the C runtime's seed, then one line per hot spot "dx dy" (16.16). Output: one
line per piece thrown, "frame spin vy vx" (16.16), in hot-spot order.
"""
import sys


def c_rem(a, b):
    # C's remainder: the sign of the dividend.
    r = abs(a) % abs(b)
    return -r if a < 0 else r


def to_i32(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v


def main():
    lines = sys.stdin.read().split("\n")
    seed = int(lines[0]) & 0xFFFFFFFF
    for i, line in enumerate(l for l in lines[1:] if l.strip()):
        dx, dy = (int(v) for v in line.split())
        seed = (seed * 214013 + 2531011) & 0xFFFFFFFF
        r = (seed >> 16) & 0x7FFF
        spin = (8 - r % 16) if r % 2 == 0 else (8 + r % 16)
        m = to_i32(dy + 0x140000) >> 17
        vy = (m + c_rem(r, m)) * 65536 if m != 0 else 0
        n = dx >> 18
        vx = (n + c_rem(r, n)) * 65536 if n != 0 else 0
        print(i + 1, to_i32(spin * 65536), to_i32(vy), to_i32(vx))


main()
