#!/usr/bin/env python3
"""Writes a TrueType font whose every printable glyph is one square on whole pixels at 10 px
per em, so that no test pixel depends on the rasterizer's version.

usage: make_square_font.py OUT FAMILY STYLE WEIGHT ADVANCE
  em 1000 units, ascender 800, descender -200; the square spans x 100..800, y 0..700 units;
  ADVANCE is the advance width in units (1000 = 10 px at 10 px per em).
"""
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen


def square():
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, 700))
    pen.lineTo((800, 700))
    pen.lineTo((800, 0))
    pen.closePath()
    return pen.glyph()


def main():
    out, family, style, weight, advance = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
    bold = weight >= 600
    codes = range(33, 256)
    names = [".notdef", "space"] + ["c%d" % c for c in codes]
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder(names)
    cmap = {32: "space"}
    cmap.update({c: "c%d" % c for c in codes})
    fb.setupCharacterMap(cmap)
    glyphs = {n: square() for n in names}
    glyphs["space"] = TTGlyphPen(None).glyph()
    fb.setupGlyf(glyphs)
    fb.setupHorizontalMetrics({n: (advance, 0 if n == "space" else 100) for n in names})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": style})
    fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, sTypoLineGap=0, usWinAscent=800, usWinDescent=200,
                usWeightClass=weight, fsSelection=0x20 if bold else 0x40)
    fb.setupPost()
    fb.setupHead(unitsPerEm=1000, macStyle=1 if bold else 0)
    fb.save(out)


if __name__ == "__main__":
    main()
