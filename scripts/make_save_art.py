#!/usr/bin/env python3
"""Draws the Video Deck save menu picture and writes it in the menu's art format.

Usage: make_save_art.py OUT.bin

Layout: "TOVART1\\0", 256 BGR555 colours, 320x240 colour indices, ten offsets of the highlight
patch lists for selections 0..9 (deck x 3 + column, 9 Cancel), then the lists: runs of
{u32 first pixel, u16 count, count indices}, each list ended by 0xFFFFFFFF.
"""
import struct
import sys

W, H = 320, 240

# 5x7 glyphs, top row first.
GLYPHS = {
    '0': ".###.#...##..###.#.###..##...#.###.", '1': "..#...##....#....#....#....#...###.",
    '2': ".###.#...#....#...#...#...#...#####", '3': "####.....#....#.###.....#....#####.",
    '4': "...#...##..#.#.#..#.#####...#....#.", '5': "######....####.....#....##...#.###.",
    '6': "..##..#...#....####.#...##...#.###.", '7': "#####....#...#...#...#....#....#...",
    '8': ".###.#...##...#.###.#...##...#.###.", '9': ".###.#...##...#.####....#...#..##..",
    'A': ".###.#...##...#######...##...##...#", 'B': "####.#...##...#####.#...##...#####.",
    'C': ".###.#...##....#....#....#...#.###.", 'D': "###..#..#.#...##...##...##..#.###..",
    'E': "######....#....####.#....#....#####", 'F': "######....#....####.#....#....#....",
    'G': ".###.#...##....#.####...##...#.####", 'H': "#...##...##...#######...##...##...#",
    'I': ".###...#....#....#....#....#...###.", 'J': "..###...#....#....#....#.#..#..##..",
    'K': "#...##..#.#.#..##...#.#..#..#.#...#", 'L': "#....#....#....#....#....#....#####",
    'M': "#...###.###.#.##...##...##...##...#", 'N': "#...##...###..##.#.##..###...##...#",
    'O': ".###.#...##...##...##...##...#.###.", 'P': "####.#...##...#####.#....#....#....",
    'Q': ".###.#...##...##...##.#.##..#..##.#", 'R': "####.#...##...#####.#.#..#..#.#...#",
    'S': ".#####....#.....###.....#....#####.", 'T': "#####..#....#....#....#....#....#..",
    'U': "#...##...##...##...##...##...#.###.", 'V': "#...##...##...##...##...#.#.#...#..",
    'W': "#...##...##...##.#.##.#.##.#.#.#.#.", 'X': "#...##...#.#.#...#...#.#.#...##...#",
    'Y': "#...##...##...#.#.#...#....#....#..", 'Z': "#####....#...#...#...#...#....#####",
}

# Colour indices.
BG, PANEL, EDGE, TITLE, LABEL, BUTTON, BUTTON_EDGE, FIELD, HIGHLIGHT, HINT, SCREEN = range(11)
PALETTE = {
    BG: (6, 6, 14), PANEL: (24, 26, 48), EDGE: (70, 80, 140), TITLE: (250, 200, 90),
    LABEL: (220, 224, 240), BUTTON: (40, 60, 110), BUTTON_EDGE: (110, 140, 210),
    FIELD: (200, 208, 168), HIGHLIGHT: (255, 240, 96), HINT: (150, 160, 190), SCREEN: (16, 40, 30),
}

DECK_ROWS = ((29, 74), (75, 114), (115, 150))
COLUMNS = ((175, 210), (211, 251), (252, 295))
CANCEL = (225, 160, 277, 192)
COUNT_ROWS = (52, 97, 135)


def bgr555(rgb):
    r, g, b = (c >> 3 for c in rgb)
    return r | g << 5 | b << 10


def main(out):
    pic = [[BG] * W for _ in range(H)]

    def fill(x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                pic[y][x] = c

    def frame(x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            pic[y0][x] = pic[y1][x] = c
        for y in range(y0, y1 + 1):
            pic[y][x0] = pic[y][x1] = c

    def text(x, y, s, c, scale=1):
        for ch in s:
            g = GLYPHS.get(ch)
            if g:
                for row in range(7):
                    for col in range(5):
                        if g[row * 5 + col] == '#':
                            fill(x + col * scale, y + row * scale, x + col * scale + scale - 1,
                                 y + row * scale + scale - 1, c)
            x += 6 * scale

    fill(6, 4, 313, 203, PANEL)
    frame(6, 4, 313, 203, EDGE)
    text(100, 10, "VIDEO DECK", TITLE, 2)
    for d, (y0, y1) in enumerate(DECK_ROWS):
        frame(12, y0 + 1, 300, y1 - 1, EDGE)
        text(20, y0 + 8, "DECK %d" % (d + 1), LABEL, 2)
        text(20, COUNT_ROWS[d] + 3, "LEVELS", HINT)
        fill(126, COUNT_ROWS[d] - 1, 151, COUNT_ROWS[d] + 13, FIELD)
        for c, (x0, x1) in enumerate(COLUMNS):
            fill(x0 + 2, y0 + 6, x1 - 2, y1 - 6, BUTTON)
            frame(x0 + 2, y0 + 6, x1 - 2, y1 - 6, BUTTON_EDGE)
            label = ("USE", "ERASE", "COPY")[c]
            cx = (x0 + x1 + 1) // 2 - (6 * len(label) - 1) // 2
            text(cx, (y0 + y1) // 2 - 3, label, LABEL)
    x0, y0, x1, y1 = CANCEL
    fill(x0 + 2, y0 + 2, x1 - 2, y1 - 2, BUTTON)
    frame(x0 + 2, y0 + 2, x1 - 2, y1 - 2, BUTTON_EDGE)
    text((x0 + x1 + 1) // 2 - 17, (y0 + y1) // 2 - 3, "CANCEL", LABEL)
    fill(12, 208, 307, 235, SCREEN)
    text(18, 211, "X USE   C BACK   ARROWS CHOOSE", HINT)
    text(18, 224, "V TYPE A PASSWORD BY HAND", HINT)

    # Highlight of each selection: a two-pixel frame just inside its cell.
    def patch_frame(x0, y0, x1, y1):
        runs = []
        for y in (y0, y0 + 1, y1 - 1, y1):
            runs.append((y * W + x0, [HIGHLIGHT] * (x1 - x0 + 1)))
        for y in range(y0 + 2, y1 - 1):
            runs.append((y * W + x0, [HIGHLIGHT] * 2))
            runs.append((y * W + x1 - 1, [HIGHLIGHT] * 2))
        return runs

    lists = []
    for d, (y0, y1) in enumerate(DECK_ROWS):
        for c, (x0, x1) in enumerate(COLUMNS):
            lists.append(patch_frame(x0, y0 + 3, x1, y1 - 3))
    lists.append(patch_frame(*CANCEL))

    data = bytearray(b"TOVART1\0")
    for i in range(256):
        data += struct.pack("<H", bgr555(PALETTE.get(i, (0, 0, 0))))
    for row in pic:
        data += bytes(row)
    offsets_at = len(data)
    data += bytes(40)
    for i, runs in enumerate(lists):
        struct.pack_into("<I", data, offsets_at + 4 * i, len(data))
        for first, colours in runs:
            data += struct.pack("<IH", first, len(colours)) + bytes(colours)
        data += struct.pack("<I", 0xFFFFFFFF)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
