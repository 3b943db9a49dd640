#!/usr/bin/env python3
"""Draws the command glyphs (16 x 16) and the program icon (32 x 32) and
writes them as PNG files beside this script. Standard library only; the
PNG files are committed, so building needs no Python.

Run: python3 resources/make_icons.py
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# A 16-colour palette; "." is transparent.
PALETTE = {
    ".": None,
    "k": (0x00, 0x00, 0x00),
    "w": (0xFF, 0xFF, 0xFF),
    "s": (0xC0, 0xC0, 0xC0),
    "g": (0x80, 0x80, 0x80),
    "y": (0xFF, 0xFF, 0x00),
    "o": (0x80, 0x80, 0x00),
    "r": (0xFF, 0x00, 0x00),
    "m": (0x80, 0x00, 0x00),
    "b": (0x00, 0x00, 0xFF),
    "n": (0x00, 0x00, 0x80),
    "c": (0x00, 0xFF, 0xFF),
    "t": (0x00, 0x80, 0x80),
}


def write_png(path, rows):
    height = len(rows)
    width = len(rows[0])
    raw = bytearray()
    for y, row in enumerate(rows):
        assert len(row) == width, "%s: row %d is %d wide" % (path, y, len(row))
        raw.append(0)  # filter: none
        for ch in row:
            colour = PALETTE[ch]
            raw.extend((0, 0, 0, 0) if colour is None else colour + (255,))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


NEW = [
    "................",
    "...kkkkkkkk.....",
    "...kwwwwwwkk....",
    "...kwwwwwwkwk...",
    "...kwwwwwwkkkk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kwwwwwwwwwk..",
    "...kkkkkkkkkkk..",
    "................",
]

OPEN = [
    "................",
    ".........kkk....",
    "........k...k.k.",
    ".............kk.",
    ".kkkk.......kkk.",
    "kyywyk..........",
    "kywyywkkkkkkk...",
    "kwyyyyyyyyyyk...",
    "kyyyykkkkkkkkkk.",
    "kyyykoooooooook.",
    "kyykoooooooook..",
    "kykoooooooook...",
    "kkoooooooook....",
    "kkkkkkkkkkk.....",
    "................",
    "................",
]

SAVE = [
    "................",
    ".kkkkkkkkkkkkkk.",
    ".kokwwwwwwwwkok.",
    ".kokwwwwwwwwkok.",
    ".kokwwwwwwwwkok.",
    ".kokwwwwwwwwkok.",
    ".kookkkkkkkkook.",
    ".kooooooooooook.",
    ".kooksssssskook.",
    ".kooksskksskook.",
    ".kooksskksskook.",
    ".kooksskksskook.",
    ".kooksssssskook.",
    ".kkkkkkkkkkkkkk.",
    "................",
    "................",
]

PRINT = [
    "................",
    "....kkkkkkkk....",
    "....kwwwwwwk....",
    "....kwggggwk....",
    "....kwwwwwwk....",
    "....kwggggwk....",
    ".kkkkkkkkkkkkkk.",
    "kssssssssssssssk",
    "ksssssssssssyssk",
    "kggggggggggggggk",
    "kgkkkkkkkkkkkkgk",
    "kgkwwwwwwwwwwkgk",
    ".kkwggggggggwkk.",
    "...kwwwwwwwwk...",
    "...kkkkkkkkkk...",
    "................",
]

SHEET_ON_STAR = [
    "................",
    "................",
    "................",
    "................",
    ".....kkkkkkkk...",
    ".....kwwwwwwkk..",
    ".....kwwwwwwkwk.",
    ".....kwwwwwwkkkk",
    ".....kwwwwwwwwwk",
    ".....kwwwwwwwwwk",
    ".....kwwwwwwwwwk",
    ".....kwwwwwwwwwk",
    ".....kwwwwwwwwwk",
    ".....kwwwwwwwwwk",
    ".....kwwwwwwwwwk",
    ".....kkkkkkkkkkk",
]


def starburst_behind_sheet():
    """A yellow starburst with an olive rim, half hidden by a sheet."""
    cx, cy, rays, outer, inner = 5.5, 5.5, 8, 7.0, 3.6
    points = []
    for i in range(rays * 2):
        r = outer if i % 2 == 0 else inner
        a = math.pi * i / rays - math.pi / 2
        points.append((cx + r * math.cos(a), cy + r * math.sin(a)))

    def inside(px, py):
        hit = False
        j = len(points) - 1
        for i, (xi, yi) in enumerate(points):
            xj, yj = points[j]
            if (yi > py) != (yj > py) and px < (xj - xi) * (py - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit

    star = [[inside(x + 0.5, y + 0.5) for x in range(16)] for y in range(16)]
    rows = []
    for y in range(16):
        row = ""
        for x in range(16):
            sheet = SHEET_ON_STAR[y][x]
            if sheet != ".":
                row += sheet
            elif star[y][x]:
                rim = any(not (0 <= x + dx < 16 and 0 <= y + dy < 16 and star[y + dy][x + dx])
                          for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                row += "o" if rim else "y"
            else:
                row += "."
        rows.append(row)
    return rows

EDIT = [
    "................",
    "............krrk",
    "kkkkkkkkkk.kyyk.",
    "kwwwwwwwwkkyyk..",
    "kwwwwwwwwkyyk...",
    "kwggggggkyyk....",
    "kwwwwwwkyyk.....",
    "kwggggkyyk......",
    "kwwwwksskk......",
    "kwggkkggwk......",
    "kwwwwwwwwk......",
    "kwggggggwk......",
    "kwwwwwwwwk......",
    "kwggggggwk......",
    "kwwwwwwwwk......",
    "kkkkkkkkkk......",
]


def prohibition_sign():
    rows = []
    for y in range(16):
        row = ""
        for x in range(16):
            dx, dy = x + 0.5 - 8, y + 0.5 - 8
            d = math.hypot(dx, dy)
            if 5.0 <= d <= 7.6:
                row += "m" if d > 7.0 else "r"
            elif d < 5.0 and abs(dx - dy) <= 1.6:
                row += "r"
            else:
                row += "."
        rows.append(row)
    return rows


def office_buildings():
    """Three tall office buildings, grey, blue, grey, on a clear ground."""
    size = 32
    grid = [["."] * size for _ in range(size)]

    def building(x0, x1, top, body, window, lit):
        for y in range(top, size):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (top, size - 1)
                grid[y][x] = "k" if edge else body
        # windows: two-pixel columns with a gap, one row of glass, one of wall
        for y in range(top + 2, size - 3, 2):
            for x in range(x0 + 2, x1 - 1, 3):
                grid[y][x] = window
                grid[y][x + 1] = lit if (x + y) % 4 else window

    building(1, 11, 9, "s", "g", "w")      # left, grey
    building(20, 30, 13, "s", "g", "w")    # right, grey
    building(9, 22, 1, "b", "n", "c")      # middle, blue and tallest, in front
    # a door at the foot of the blue tower
    for y in range(size - 5, size - 1):
        for x in (15, 16):
            grid[y][x] = "n"
    return ["".join(r) for r in grid]


GLYPHS = [
    ("glyph0_new.png", NEW),
    ("glyph1_open.png", OPEN),
    ("glyph2_save.png", SAVE),
    ("glyph3_print.png", PRINT),
    ("glyph4_add.png", starburst_behind_sheet()),
    ("glyph5_edit.png", EDIT),
    ("glyph6_delete.png", prohibition_sign()),
]

if __name__ == "__main__":
    for name, rows in GLYPHS:
        assert len(rows) == 16, name
        write_png(os.path.join(HERE, name), rows)
    write_png(os.path.join(HERE, "quorvel.png"), office_buildings())
