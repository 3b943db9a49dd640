#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""Draws the command glyphs (16 x 16) and the program icon (32 x 32) and
writes them as PNG files beside this script, and the program icon for the
desktop's icon theme under icons/hicolor/: as PNG files of 16, 32, 48, 64
and 128 pixels and as SVG. Standard library only; the files are committed,
so building needs no Python.

The larger and smaller icons are the 32-pixel artwork resampled: every
pixel of it is a square, so 64 and 128 pixels give the same picture with
sharp edges, and 16 and 48 pixels average the squares each pixel covers.
The SVG is the same squares, drawn with crisp edges.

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


def rgba(rows):
    """The pixels of a palette drawing as rows of (r, g, b, a)."""
    width = len(rows[0])
    pixels = []
    for y, row in enumerate(rows):
        assert len(row) == width, "row %d is %d wide" % (y, len(row))
        pixels.append([(0, 0, 0, 0) if PALETTE[ch] is None else PALETTE[ch] + (255,) for ch in row])
    return pixels


def write_png(path, rows):
    write_png_rgba(path, rgba(rows))


def write_png_rgba(path, pixels):
    height = len(pixels)
    width = len(pixels[0])
    raw = bytearray()
    for row in pixels:
        raw.append(0)  # filter: none
        for p in row:
            raw.extend(p)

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


def resampled(pixels, size):
    """The picture at size x size pixels: each new pixel is the average of
    the old pixels under it, weighted by the area they cover (colours
    weighted by their opacity)."""
    n = len(pixels)
    f = n / size

    def spans(i):
        """The old pixels under new pixel i, with the length covered."""
        lo, hi = i * f, (i + 1) * f
        return [(k, min(hi, k + 1) - max(lo, k)) for k in range(int(lo), min(n, math.ceil(hi)))]

    out = []
    for y in range(size):
        row = []
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy, wy in spans(y):
                for sx, wx in spans(x):
                    r, g, b, a = pixels[sy][sx]
                    w = wx * wy * a / 255.0
                    acc[0] += r * w
                    acc[1] += g * w
                    acc[2] += b * w
                    acc[3] += w
            alpha = acc[3] / (f * f)
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(c / acc[3])) for c in acc[:3]) + (int(round(alpha * 255)),))
        out.append(row)
    return out


def write_svg(path, rows):
    """The palette drawing as squares, a rectangle for each run of equal
    pixels in a row."""
    n = len(rows)
    parts = []
    for y, row in enumerate(rows):
        x = 0
        while x < len(row):
            end = x
            while end < len(row) and row[end] == row[x]:
                end += 1
            colour = PALETTE[row[x]]
            if colour is not None:
                parts.append('<rect x="%d" y="%d" width="%d" height="1" fill="#%02x%02x%02x"/>'
                             % ((x, y, end - x) + colour))
            x = end
    with open(path, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        f.write('<!-- SPDX-FileCopyrightText: 2026-2027 The Quorvel authors -->\n')
        f.write('<!-- SPDX-License-Identifier: GPL-3.0-or-later -->\n')
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d"'
                ' shape-rendering="crispEdges">\n' % (n, n, n, n))
        for part in parts:
            f.write("  " + part + "\n")
        f.write("</svg>\n")


# The sizes of the program icon in the desktop's icon theme.
THEME_SIZES = (16, 32, 48, 64, 128)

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
    icon = office_buildings()
    write_png(os.path.join(HERE, "quorvel.png"), icon)
    for size in THEME_SIZES:
        folder = os.path.join(HERE, "icons", "hicolor", "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        write_png_rgba(os.path.join(folder, "quorvel.png"), resampled(rgba(icon), size))
    folder = os.path.join(HERE, "icons", "hicolor", "scalable", "apps")
    os.makedirs(folder, exist_ok=True)
    write_svg(os.path.join(folder, "quorvel.svg"), icon)
