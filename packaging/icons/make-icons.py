#!/usr/bin/env python3
"""Writes Corvana's icons, one drawing per size, every edge on a pixel.

The picture is the program's own: the rows of Pascal's triangle modulo 2,
odd entries in the window's first colour, even ones black, each row centred
as the window lays it out. Each size gets as many rows as read clearly at
it: 8 rows of 2-pixel cells at 16 pixels, 16 at 32, 16 rows of 3-pixel
cells at 48. Writes corvana-SIZE.png beside itself, and corvana-scalable.svg
(the 48-pixel drawing) for the scalable slot. Run it again after
changing it; the files it writes are kept in the repository.
"""
import os
import struct
import zlib

ODD = (0xD6, 0x96, 0x1C)   # the window's colour 1 on its first drawing
EVEN = (0x10, 0x10, 0x10)  # colour 0 = black, a shade lifted off pure black
SIZES = {16: (8, 2), 32: (16, 2), 48: (16, 3)}  # size: (rows, cell)


def cells(size, rows, cell):
    """(x, y, colour) of the top-left pixel of every cell."""
    height = rows * cell
    top = (size - height) // 2
    row = [1]
    for n in range(rows):
        left = (size - (n + 1) * cell) // 2
        for k, v in enumerate(row):
            yield left + k * cell, top + n * cell, ODD if v else EVEN
        row = [1] + [(row[i] + row[i + 1]) % 2 for i in range(len(row) - 1)] + [1]


def png(size, rows, cell):
    pixels = [[(0, 0, 0, 0)] * size for _ in range(size)]
    for x, y, colour in cells(size, rows, cell):
        for dy in range(cell):
            for dx in range(cell):
                pixels[y + dy][x + dx] = colour + (255,)
    raw = b"".join(b"\0" + bytes(c for p in line for c in p) for line in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def svg(size, rows, cell):
    rects = "\n".join(
        f'  <rect x="{x}" y="{y}" width="{cell}" height="{cell}" fill="#{c[0]:02x}{c[1]:02x}{c[2]:02x}"/>'
        for x, y, c in cells(size, rows, cell))
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" '
            f'viewBox="0 0 {size} {size}" shape-rendering="crispEdges">\n'
            f'  <title>Corvana</title>\n{rects}\n</svg>\n')


here = os.path.dirname(os.path.abspath(__file__))
for size, (rows, cell) in SIZES.items():
    with open(os.path.join(here, f"corvana-{size}.png"), "wb") as f:
        f.write(png(size, rows, cell))
with open(os.path.join(here, "corvana-scalable.svg"), "w") as f:
    f.write(svg(48, *SIZES[48]))
