#!/usr/bin/env python3
"""Writes level bundles for the game flow's tests: a bundle file (member count, 12 bytes,
16-byte records {8 bytes, size, offset}, 4 bytes, the members) whose members are items of the
streaming loader: a block-table placeholder of 4 x (blocks + 1) bytes, then the data, with
references packed as block << 20 | offset | 1.

Usage: make_level.py OUT_DIR [--bench]   (writes the bundles the tests name; --bench the
benchmarks' 40 x 40-block map and 4 MB member instead)
"""
import struct
import sys

BLOCK = 8192


class Item:
    """One member: data placed at chosen member offsets, refs packed by those offsets."""

    def __init__(self, blocks):
        self.blocks = blocks
        self.data = bytearray(4 * (blocks + 1))

    def here(self):
        return len(self.data)

    def pad_to(self, offset):
        if len(self.data) < offset:
            self.data += b"\0" * (offset - len(self.data))

    def words(self, *values):
        at = self.here()
        for v in values:
            self.data += struct.pack("<I", v & 0xFFFFFFFF)
        return at

    def raw(self, b):
        at = self.here()
        self.data += b
        return at

    def put(self, at, v):
        struct.pack_into("<I", self.data, at, v & 0xFFFFFFFF)

    @staticmethod
    def ref(offset):
        return (offset // BLOCK) << 20 | (offset % BLOCK) | 1

    def bytes(self):
        assert len(self.data) <= self.blocks * BLOCK and len(self.data) > (self.blocks - 1) * BLOCK, (
            len(self.data), self.blocks)
        return bytes(self.data)


def bundle(members):
    n = len(members)
    out = struct.pack("<I", n) + b"\0" * 12
    offset = 4 + (n + 1) * 16
    data = b""
    for m in members:
        out += b"\0" * 8 + struct.pack("<II", len(m), offset + len(data))
        data += m
    return out + b"\0" * 4 + data


def sprite_set(it, script_labels=(0x10, 0x24, 0), last_box=2, palette=True):
    """A set of one animation of one frame of one piece, one script; returns the header."""
    script = it.words(*script_labels)
    it.pad_to(script + 0x28)
    picture = it.raw(b"\0" * 32)
    pal = it.raw(b"\0" * 16)
    piece = it.words(0, 0, it.ref(picture), it.ref(pal) if palette else 0)
    pieces = it.words(it.ref(piece), 0)
    box_table = it.words(*([it.ref(picture)] * (max(last_box, 0) + 1)))
    boxes = it.words(last_box, it.ref(box_table))
    frame = it.words(3, 0, 0, 0, it.ref(pal), it.ref(boxes), it.ref(pieces), it.ref(picture), it.ref(pal))
    animation = it.words(it.ref(frame), 0)
    animations = it.words(it.ref(animation), 0)
    scripts = it.words(it.ref(script), 0)
    return it.words(it.ref(animations), it.ref(scripts), 0, 0, 0)


def level_map(w=1, h=1, blocks=1, pad_at=None):
    """The level map: w x h blocks (the last left empty when there are two or more), one tile
    page and timer, an attribute set, an animated-tile set, one track with placements and one
    object group with a sprite set."""
    it = Item(blocks)
    first = it.words(0)  # the header reference
    if pad_at:
        it.pad_to(pad_at)
    header = it.words(0, (w * 256) << 16, (h * 256) << 16, w, h, 0, 0, 0, 0, 0, 0)
    cells = it.here()
    it.words(*([0] * (w * h)))
    block = it.words(7, 0) + 0
    it.raw(b"\x01\x00" * 64)
    block_aux = it.words(0xAA)
    it.put(block + 4, it.ref(block_aux))
    for i in range(w * h if w * h == 1 else w * h - 1):
        it.put(cells + 4 * i, it.ref(block))
    page = it.raw(b"\0" * 512)
    pages = it.words(it.ref(page), 0)
    frames = it.raw(b"".join(struct.pack("<HHIII", 10 + i, 0, i, i, i) for i in range(2)) +
                    struct.pack("<HHIII", 0xFFFF, 0, 0, 0, 0))
    timers = it.words(it.ref(frames), 1, 0, 0, 0x10000, 0)
    descriptor = it.words(it.ref(pages), it.ref(timers))
    attr_leaf = it.words(0x55)
    attributes = it.words(9, it.ref(attr_leaf), 0)
    gfx = it.raw(b"\0" * 16)
    gfx2 = it.raw(b"\0" * 16)
    aframes = it.words(it.ref(gfx), it.ref(gfx2), 1, it.ref(gfx2), it.ref(gfx), 2, 0, 0, 0)
    animators = it.words(it.ref(aframes), 5, 0, 0, 0x10000, 0)
    aset = it.words(it.ref(animators), 5, it.ref(gfx), it.ref(gfx2), 77, 0)
    asets = it.words(it.ref(aset), 0)
    place_leaf = it.words(0x66)
    placements = it.words(1, 2, 0x80000003, it.ref(place_leaf), 0, 0)
    track = it.words(1, 0, 0, 0, it.ref(placements))
    tracks = it.words(it.ref(track), 0)
    sset = sprite_set(it)
    group = it.words(it.ref(sset), it.ref(placements), 0)
    groups = it.words(it.ref(group), 0)
    for off, v in ((24, descriptor), (28, attributes), (32, groups), (36, tracks), (40, asets)):
        it.put(header + off, it.ref(v))
    it.put(first, it.ref(header))
    it.pad_to((blocks - 1) * BLOCK + 1)
    return it.bytes()


def filler(n):
    return bytes((i * 7 + 3) & 0xFF for i in range(n))


def player_set(**kw):
    it = Item(1)
    first = it.words(0)
    it.put(first, it.ref(sprite_set(it, **kw)))
    return it.bytes()


def bench(out):
    with open(f"{out}/map_40x40.bundle", "wb") as f:
        f.write(bundle([b"", b"", b"", level_map(40, 40, blocks=2)]))
    with open(f"{out}/stream_4mb.bundle", "wb") as f:
        f.write(bundle([filler(4 << 20)]))


def main(out):
    small = [filler(2047), filler(2047), filler(2047)]
    large = [filler(2048), filler(8193), filler(3 * BLOCK)]
    levels = {
        # Member 5 is a sprite set item of its own (the player's set, in the game's own file).
        "small_1x1.bundle": small + [level_map(), player_set()],
        "large_2x2.bundle": large + [level_map(2, 2, blocks=2, pad_at=BLOCK - 20), player_set()],
        # The text screen's bundle: its sprite set item.
        "text_screen.bundle": [player_set()],
        # A set whose frame has an empty box list (-1) and a piece without a palette, and a
        # member of 10 blocks.
        "sets.bundle": [player_set(last_box=-1, palette=False), filler(9 * BLOCK + 1)],
    }
    for name, members in levels.items():
        with open(f"{out}/{name}", "wb") as f:
            f.write(bundle(members))
    # The player's set as a numbered file of its own (the numbered-files source's member 2).
    with open(f"{out}/player_set.item", "wb") as f:
        f.write(player_set())


if __name__ == "__main__":
    if "--bench" in sys.argv[2:]:
        bench(sys.argv[1])
    else:
        main(sys.argv[1])
