#!/usr/bin/env python3
"""Writes the data folder of the smoke road: the bundles, items, level maps, sprite sets, tile
graphics and the font the game reads on its way from the title through the hub and level 49
into level 3, laid out as the game's own tools lay them out.

Formats, as the game reads them:
- bundle file: u32 member count N, 12 unused bytes, then N records of 16 bytes {8 unused
  bytes, u32 size, u32 offset from the file's start}; the first member follows the last
  record directly, the others follow each other.
- loader item: read into 8 KB blocks in file order; its first 4 x (blocks + 1) bytes are the
  block table (zeros in the file, the last one the table's end), then the data. A reference is
  block << 20 | offset in block | 1, so no record may cross a block boundary: records fill
  each block in order and go on at the start of the next one.
- font file: 4-byte palette header, 16 colours, 96 glyph records {u, v, width, height}, the
  picture's width and height and its 4-bit rows, low nibble first.

Usage: road_data.py OUT_DIR   (the actor type numbers are the image's, see smoke_run_test.cpp)
"""
import struct
import sys

BLOCK = 8192


class Item:
    """One loader item. Records are placed in block order; a record that does not fit in what
    is left of a block starts the next one."""

    def __init__(self, blocks):
        self.blocks = blocks
        self.data = bytearray(4 * (blocks + 1))

    def alloc(self, size):
        size = (size + 3) & ~3
        assert size <= BLOCK, size
        at = len(self.data)
        if at // BLOCK != (at + size - 1) // BLOCK:
            at = (at // BLOCK + 1) * BLOCK
        self.data += b"\0" * (at + size - len(self.data))
        return at

    def words(self, *values):
        at = self.alloc(4 * len(values))
        for i, v in enumerate(values):
            struct.pack_into("<I", self.data, at + 4 * i, v & 0xFFFFFFFF)
        return at

    def raw(self, b):
        at = self.alloc(len(b))
        self.data[at:at + len(b)] = b
        return at

    def put(self, at, v):
        struct.pack_into("<I", self.data, at, v & 0xFFFFFFFF)

    @staticmethod
    def ref(at):
        return (at // BLOCK) << 20 | (at % BLOCK) | 1

    def used_blocks(self):
        return (len(self.data) + BLOCK - 1) // BLOCK


def build_item(fill):
    """Builds the item fill(item) writes, with a block table as long as the item needs."""
    blocks = 1
    while True:
        it = Item(blocks)
        fill(it)
        if it.used_blocks() == blocks:
            return bytes(it.data)
        blocks = it.used_blocks()


def bundle(members):
    n = len(members)
    head = struct.pack("<I", n) + b"\0" * 12
    offset = 16 * (n + 1)
    out = b""
    for m in members:
        head += b"\0" * 8 + struct.pack("<II", len(m), offset)
        offset += len(m)
    for m in members:
        out += m
    return head + out


def small_member():
    """A member the level start skips (2,047 bytes or less)."""
    return b"\0" * 16


# Pictures ---------------------------------------------------------------------------------

def picture_4bit(it, w, h, pixel, ox=0, oy=0):
    """A cached 4-bit picture: header, its rectangles of at most 64 x 32 texels (one picture
    slot each), the end entry, then each rectangle's rows of (width + 7) & ~7 texels, two to a
    byte, low nibble first. pixel(x, y) gives a colour 0-15."""
    tiles = [(x, y, min(64, w - x), min(32, h - y)) for y in range(0, h, 32) for x in range(0, w, 64)]
    data_at = 20 + 8 * (len(tiles) + 1)
    rects, rows = b"", bytearray()
    for x0, y0, tw, th in tiles:
        rects += struct.pack("<hBBhh", data_at + len(rows), tw, th, x0, y0)
        w8 = (tw + 7) & ~7
        for y in range(th):
            for x in range(0, w8, 2):
                lo = pixel(x0 + x, y0 + y) if x < tw else 0
                hi = pixel(x0 + x + 1, y0 + y) if x + 1 < tw else 0
                rows.append((lo & 15) | (hi & 15) << 4)
    head = struct.pack("<iiiiBBh", w << 16, h << 16, ox << 16, oy << 16, 0, 0, -1)
    return it.raw(head + rects + struct.pack("<hBBhh", 0, 0, 0, 0, 0) + bytes(rows))


def palette16(it, colours):
    """A 16-colour palette: its 4-byte header (pool 0, slot -1) and the colours (RGB555)."""
    cs = list(colours) + [0] * (16 - len(colours))
    return it.raw(struct.pack("<BBh", 0, 0, -1) + struct.pack("<16H", *cs))


def rgb(r, g, b):
    return (r >> 3) | (g >> 3) << 5 | (b >> 3) << 10


PALETTE = [0, rgb(255, 255, 255), rgb(255, 64, 64), rgb(64, 200, 64), rgb(64, 96, 255), rgb(255, 220, 0),
           rgb(160, 90, 40), rgb(90, 90, 90), rgb(255, 128, 0), rgb(0, 200, 200), rgb(200, 0, 200),
           rgb(128, 255, 128), rgb(40, 40, 120), rgb(200, 200, 200), rgb(120, 60, 20), rgb(250, 180, 180)]


# Sprite sets ------------------------------------------------------------------------------

def sprite_set(it, animations, scripts=(), box=(0, 0, 0, 0)):
    """animations: list of animations, each a list of frames, each a list of pieces
    (picture offset, palette offset, x, y). scripts: label runs. box: every frame's bounding
    box (x0, y0, x1, y1) in pixels from the actor's position, which the tile probes use.
    Returns the header's offset. The set has no range checks (+8 is 0)."""
    frame_lists = []
    for anim in animations:
        frame_refs = []
        for pieces in anim:
            # Effect word: brightness 16 (the image's neutral entry), page without the 0x20 mode.
            piece_refs = [it.ref(it.words(((px & 0xFFFF) << 16) | (py & 0xFFFF), 0, it.ref(pic), it.ref(pal), 0x1001))
                          for pic, pal, px, py in pieces]
            plist = it.words(*piece_refs, 0)
            # The box's x0 in the first word leaves its bits 0 and 1 clear (no references at
            # +28 and +32); no hit boxes (+16) and no hot spots (+20).
            x0, y0, x1, y1 = (v << 16 for v in box)
            frame_refs.append(it.ref(it.words(x0, y0, x1, y1, 0, 0, it.ref(plist), 0, 0)))
        frame_lists.append(it.ref(it.words(*frame_refs, 0)))
    anims = it.words(*frame_lists, 0)
    script_refs = []
    for labels in scripts:
        body = it.words(*labels, 0, 0, 0, 0)
        script_refs.append(it.ref(body))
    scr = it.words(*script_refs, 0)
    return it.words(it.ref(anims), it.ref(scr), 0, 0, 0)


def block_picture(it, w, h, colour, border=None):
    return picture_4bit(it, w, h, lambda x, y: border if border is not None and (
        x == 0 or y == 0 or x == w - 1 or y == h - 1) else colour)


GLYPH_W, GLYPH_H = 10, 12


def glyph_pixel(c):
    """A glyph picture for character c: a frame and a pattern of the code's bits, so that
    every character looks different."""
    def px(x, y):
        if x == 0 or y == 0 or x == GLYPH_W - 1 or y == GLYPH_H - 1:
            return 1
        bit = ((y - 1) // 3) * 4 + (x - 1) // 2
        return 5 if (c * 2654435761 >> (bit % 24)) & 1 else 0
    return px


def font_set(it):
    """Animation 0: frame n is the glyph of character n + 32 (the text actors' font)."""
    pal = palette16(it, PALETTE)
    frames = []
    for c in range(32, 128):
        pic = picture_4bit(it, GLYPH_W, GLYPH_H, glyph_pixel(c))
        frames.append([(pic, pal, 0, 0)])
    return sprite_set(it, [frames])


def title_set(it):
    """The title controller's set: frame 3 the picture, 4 the logo, 6 the glint."""
    pal = palette16(it, PALETTE)
    frames = []
    for n in range(8):
        if n == 4:
            pic = picture_4bit(it, 120, 40, lambda x, y: 4 if (x // 8 + y // 8) % 2 else 5)
        elif n == 3:
            pic = picture_4bit(it, 64, 64, lambda x, y: 2 if (x - 32) ** 2 + (y - 32) ** 2 < 900 else 0)
        else:
            pic = block_picture(it, 8, 8, 1)
        frames.append([(pic, pal, 0, 0)])
    return sprite_set(it, [frames])


def walker_set(it):
    """The hub walker's set: 32 animations (the walk turns use 22-28, standing 25, the
    sparkle 30) of two frames, a small figure standing on its point."""
    pal = palette16(it, PALETTE)
    body = picture_4bit(it, 16, 24, lambda x, y: 8 if y < 8 else 9, ox=-8, oy=-24)
    return sprite_set(it, [[[(body, pal, 0, 0)], [(body, pal, 0, -1)]] for _ in range(32)])


def hud_set(it):
    """The HUD's set: animation 1 the lives icon, 2 the health pips (frames 0, 1), 3 the digits
    0-9, 4 the collectible icon."""
    pal = palette16(it, PALETTE)
    icon = block_picture(it, 12, 12, 5, border=1)
    pip = [block_picture(it, 8, 8, c, border=1) for c in (7, 2)]
    digits = [picture_4bit(it, 8, 10, lambda x, y, d=d: 1 if (x + y * 3 + d) % 4 == 0 else 11) for d in range(10)]
    return sprite_set(it, [[[(icon, pal, 0, 0)]], [[(icon, pal, 0, 0)]], [[(p, pal, 0, 0)] for p in pip],
                           [[(d, pal, 0, 0)] for d in digits], [[(icon, pal, 0, 0)] for _ in range(8)]])


def player_set(it, spec):
    """The player's common set: every animation the road reaches has frames of one piece,
    a 24 x 32 figure whose hot spot is its feet."""
    pal = palette16(it, PALETTE)
    body = picture_4bit(it, 24, 32, lambda x, y: 3 if y > 8 else 15, ox=-12, oy=-32)
    anims = []
    for _ in range(spec["animations"]):
        # Each frame bobs by a pixel, so that every animation step changes the picture.
        anims.append([[(body, pal, 0, -(f % 2))] for f in range(spec["frames"])])
    return sprite_set(it, anims, box=(-12, -32, 12, 0))


# Level maps -------------------------------------------------------------------------------

def level_map(level):
    """The level map member (format of the level files): header, block words, blocks,
    the tile descriptor and pages, the attribute (shape) set, object groups with their sprite
    sets, the activation tracks and the animated-tile sets."""
    def fill(it):
        first = it.words(0)
        w, h = level["width"], level["height"]
        # The map's size in pixels: its blocks' unless the level gives a smaller one.
        pw, ph = level.get("pixels", (w * 256, h * 256))
        header = it.words(0, pw << 16, ph << 16, w, h, 0, 0, 0, 0, 0, 0, *([0] * (w * h)))
        # Map blocks: 8-byte header {word, ref}, 64 cells.
        aux = it.words(0)
        cells_of = {}
        for (bx, by), cells in level["blocks"].items():
            b = it.alloc(8 + 128)
            it.put(b + 4, it.ref(aux))
            struct.pack_into("<64H", it.data, b + 8, *cells)
            it.put(header + 44 + 4 * (by * w + bx), it.ref(b))
            cells_of[(bx, by)] = b
        # Tile pages: group 0 holds the cell records (16 bytes: tile word, shape, -, attr, -,
        # second tile word, replacement, -).
        page = it.alloc(32 * 16)
        for i, rec in enumerate(level["cell_records"]):
            struct.pack_into("<8H", it.data, page + 16 * i, *rec)
        pages = it.words(it.ref(page), 0)
        timers = it.words(0, 0, 0, 0, 0)  # no tile timers: the list ends at a 0 frame list
        descriptor = it.words(it.ref(pages), it.ref(timers))
        # The shape table: shape 0 none, shape 1 a flat top (height byte 1 in every column).
        flat = it.raw(b"\x01" * 32)
        shapes = it.words(0, it.ref(flat), 0)
        # Animated-tile set: its animator list is empty; its records tie tile entries to
        # their pictures and palettes (the tile table entries 1..n).
        animators = it.words(0, 0, 0, 0, 0)
        records = []
        tile_pal = palette16(it, PALETTE)
        for n, colour in enumerate(level["tile_colours"], start=1):
            pic = it.raw(struct.pack("<iiiiBBh", 32 << 16, 32 << 16, 0, 0, 0, 0, -1) +
                         struct.pack("<hBBhh", 36, 32, 32, 0, 0) + struct.pack("<hBBhh", 0, 0, 0, 0, 0))
            records.append((n, pic, tile_pal))
        aset = it.alloc(4 + 16 * len(records) + 16)
        it.put(aset, it.ref(animators))
        for i, (n, pic, pal) in enumerate(records):
            struct.pack_into("<IIII", it.data, aset + 4 + 16 * i, n, it.ref(pic), it.ref(pal), 0)
        asets = it.words(it.ref(aset), 0)
        # Object groups: one group, whose pairs are the object definitions 1..n.
        defs = []
        for d in level["definitions"]:
            sset = d["set"](it)
            inits = []
            for k, val in sorted(d.get("fields", {}).items()):
                inits += [k if k else 0x10000, val]
            il = it.words(*inits, 0, 0)
            defs.append((sset, il))
        group = it.words(*[x for s, il in defs for x in (it.ref(s), it.ref(il))], 0)
        groups = it.words(it.ref(group), 0)
        # Activation tracks: keys sorted by x, the y order in the high halves of word 1.
        track_refs = []
        for track in level["tracks"]:
            keys = sorted(track, key=lambda k: k["x"])
            by_y = sorted(range(len(keys)), key=lambda i: keys[i]["y"])
            t = it.alloc(4 + 16 * len(keys))
            it.put(t, len(keys))
            for j, k in enumerate(keys):
                ch = []
                for f, v in sorted(k.get("fields", {}).items()):
                    ch += [f if f else 0x10000, v]
                children = it.words(*ch, 0, 0)
                w1 = (by_y[j] << 16) | (0x4000 if k.get("start") else 0) | k["type"]
                w2 = ((k.get("list", 0) & 15) << 24) | k.get("definition", 0)
                struct.pack_into("<IIII", it.data, t + 4 + 16 * j, (k["x"] << 16) | (k["y"] & 0xFFFF), w1, w2,
                                 it.ref(children))
            track_refs.append(it.ref(t))
        tracks = it.words(*track_refs, 0)
        for off, v in ((24, descriptor), (28, shapes), (32, groups), (36, tracks), (40, asets)):
            it.put(header + off, it.ref(v))
        it.put(first, it.ref(header))
    return build_item(fill)


def tile_graphics(level):
    """Member 2: the root list of one group list of pixel blocks, one 32 x 32 4-bit block per
    tile picture (8 units wide, 32 lines), in the order of the animated-tile records."""
    def fill(it):
        first = it.words(0)
        blocks = []
        for n, colour in enumerate(level["tile_colours"], start=1):
            rows = bytearray()
            for y in range(32):
                for x in range(0, 32, 2):
                    c = 1 if x == 0 or y == 0 or y == 31 else colour
                    rows.append(c | colour << 4)
            blocks.append(it.ref(it.raw(struct.pack("<hh", 8, 32) + bytes(rows))))
        group = it.words(*blocks, 0)
        root = it.words(it.ref(group), 0)
        it.put(first, it.ref(root))
    return build_item(fill)


def font_file():
    """The font: 16 colours, glyphs of 8 x 8 pixels in a 64 x 96 picture (8 to a row)."""
    out = struct.pack("<BBh", 0, 0, -1) + struct.pack("<16H", *PALETTE)
    for c in range(32, 128):
        g = c - 32
        out += struct.pack("<hhhh", (g % 8) * 8, (g // 8) * 8, 8, 8)
    pw, ph = 64, 96
    out += struct.pack("<hh", pw, ph)
    pix = bytearray(pw // 2 * ph)
    for g in range(96):
        for y in range(8):
            for x in range(8):
                on = g != 0 and (x in (0, 6) or y in (0, 7) or ((g * 7 + x * 3 + y) % 5 == 0)) and x < 7
                if on:
                    px, py = (g % 8) * 8 + x, (g // 8) * 8 + y
                    pix[py * (pw // 2) + px // 2] |= (1 if (g + y) % 3 else 5) << (4 * (px & 1))
    return out + bytes(pix)


def player_item(spec):
    def fill(it):
        first = it.words(0)
        it.put(first, it.ref(player_set(it, spec)))
    return build_item(fill)


def text_screen_item():
    def fill(it):
        first = it.words(0)
        it.put(first, it.ref(font_set(it)))
    return build_item(fill)


def level_bundle(level):
    return bundle([small_member(), tile_graphics(level), small_member(), level_map(level)])


# The road -------------------------------------------------------------------------------

# Actor types; the image's type table has the same numbers.
TYPE_TITLE = 1
TYPE_WALKER = 2  # the player of a hub map: its spawn runs the hub set-up
TYPE_START = 3   # start marker: the player starts 32 px below the marker of the checkpoint
TYPE_PLAYER = 4
TYPE_HUD = 5
TYPE_TEXT = 123
TYPE_ENTRANCE = 220
TYPE_NODE = 221

# Per-type words by field index (word +104 + 4 x index).
F_ID = 12       # +152: text item id, entrance id, node id
F_WORD156 = 13  # +156: entrance level, node entrance
F_WORD160 = 14  # +160: entrance target
F_WORD164 = 15  # +164: entrance flags
F_LINKS = 16    # +168 .. +180: a node's four neighbour ids
F_MARKER = 19   # +180: a start marker's checkpoint number

# Cell records of group 0 (record 0 unused: cell 0 is empty): tile word, shape, -, attribute.
FLOOR, STEP = 1, 2
# The floor and the step are of shape 1, a flat surface on the cell's top row, so that the ground
# measures find them.
CELLS = [[0] * 8, [1, 1, 0, 1, 0, 0, 0, 0], [2, 1, 0, 1, 0, 0, 0, 0], [3, 0, 0, 0, 0, 0, 0, 0]]


# The tile pictures of every level (tile table entries 1..8); member 2 must be larger than
# 2,047 bytes to be loaded at all, which eight 32 x 32 pictures are.
TILE_COLOURS = [6, 7, 12, 14, 3, 9, 10, 13]


def block_cells(rows):
    """8 strings of 8 characters: '#' floor, '=' step, '.' backdrop tile, ' ' empty."""
    code = {" ": 0, "#": FLOOR, "=": STEP, ".": 3}
    return [code[ch] for row in rows for ch in row]


# The title: a map of one screen, 320 x 240 px (two blocks across, one down, the map's edge
# inside them), whose tile layer spans it: a frame of two backdrop tiles in a checkerboard,
# two cells wide at the sides and one at the top and bottom, around the title's pictures.
TITLE_FRAME = ["=.=.=.=.", ".=      ", "=.      ", ".=      ", "=.      ", ".=      ", "=.      ",
               ".=.=.=.="]
TITLE = {
    "file": "LEVEL.RES", "width": 2, "height": 1, "pixels": (320, 240),
    "blocks": {(0, 0): block_cells(TITLE_FRAME), (1, 0): block_cells(["=.=.=.=.", ".=.=.=.="] * 4)},
    "cell_records": CELLS, "tile_colours": TILE_COLOURS,
    "definitions": [{"set": title_set}, {"set": font_set}],
    "tracks": [[
        # Start keys spawn in x order: the controller, whose spawn finds the items, comes last.
        {"x": 300, "y": 0, "type": TYPE_TITLE, "start": True, "definition": 1},
        {"x": 110, "y": 150, "type": TYPE_TEXT, "start": True, "definition": 2, "fields": {12: 1}},
        {"x": 110, "y": 172, "type": TYPE_TEXT, "start": True, "definition": 2, "fields": {12: 2}},
        {"x": 110, "y": 194, "type": TYPE_TEXT, "start": True, "definition": 2, "fields": {12: 3}},
    ]],
}

def hub_map(file, walker_at, path, entrance_level, entrance_id):
    """A hub map: the walker on the first node of a two-node path; the second node belongs to
    an entrance to entrance_level."""
    (ax, ay), (bx, by) = walker_at, path
    return {
        "file": file, "width": 2, "height": 2,
        "blocks": {(0, 0): block_cells(["........"] * 8), (1, 0): block_cells(["........"] * 8),
                   (0, 1): block_cells(["........"] * 8)},
        "cell_records": CELLS, "tile_colours": TILE_COLOURS,
        "definitions": [{"set": walker_set}],
        "tracks": [[
            {"x": ax - 1, "y": ay - 32, "type": TYPE_START, "start": True, "fields": {F_MARKER: 0}},
            {"x": ax, "y": ay, "type": TYPE_WALKER, "start": True, "definition": 1},
            {"x": ax + 1, "y": ay, "type": TYPE_NODE, "start": True, "fields": {F_ID: 1, F_LINKS: 2}},
            {"x": bx, "y": by, "type": TYPE_NODE, "start": True,
             "fields": {F_ID: 2, F_WORD156: entrance_id, F_LINKS: 1}},
            {"x": bx + 1, "y": by, "type": TYPE_ENTRANCE, "start": True,
             "fields": {F_ID: entrance_id, F_WORD156: entrance_level, F_WORD160: 0, F_WORD164: 0}},
        ]],
    }


# The hub: Right walks from the start to the entrance of level 49. Level 49, a hub of its own:
# Down walks to the entrance of level 3.
HUB = hub_map("55.BUN", (100, 120), (132, 120), 49, 10)
HUB_49 = hub_map("49.BUN", (150, 100), (150, 132), 3, 11)

# Level 3: a floor of solid tiles along the map's lower block row (its top at y 416), a wall of
# one tile at x 192-224 higher than the player jumps, and a step of one tile at x 512-640; the
# player starts at x 100, 32 px below its start marker and too far above the floor to be snapped
# to it, falls onto the floor, Right walks it up to the wall, and X jumps beside it. The wall
# stops the walk before the jump whenever the key script's X comes, so the jump, its verdict and
# its landing are the same game frames on a loaded machine too.
FLOOR_BLOCK = block_cells(["        "] * 5 + ["########"] * 3)
WALL_BLOCK = block_cells(["      # "] * 5 + ["########"] * 3)
STEP_BLOCK = block_cells(["        "] * 4 + ["====    "] + ["########"] * 3)
GRAVEYARD = {
    "file": "30.BUN", "width": 4, "height": 2,
    "blocks": {(0, 0): block_cells(["        "] * 8), (0, 1): WALL_BLOCK, (1, 1): FLOOR_BLOCK,
               (2, 1): STEP_BLOCK, (3, 1): FLOOR_BLOCK},
    "cell_records": CELLS, "tile_colours": TILE_COLOURS,
    "definitions": [{"set": hud_set}],
    "tracks": [[
        {"x": 20, "y": 20, "type": TYPE_HUD, "start": True, "definition": 1},
        {"x": 99, "y": 200, "type": TYPE_START, "start": True, "fields": {F_MARKER: 0}},
        {"x": 100, "y": 232, "type": TYPE_PLAYER, "start": True},
    ]],
}

LEVELS = [TITLE, HUB, HUB_49, GRAVEYARD]
PLAYER = {"animations": 96, "frames": 8}


def main(out):
    for lv in LEVELS:
        with open(f"{out}/{lv['file']}", "wb") as f:
            f.write(level_bundle(lv))
    with open(f"{out}/1.BUN", "wb") as f:
        f.write(font_file())
    with open(f"{out}/2.BUN", "wb") as f:
        f.write(player_item(PLAYER))
    with open(f"{out}/3.BUN", "wb") as f:
        f.write(bundle([text_screen_item()]))


if __name__ == "__main__":
    main(sys.argv[1])
