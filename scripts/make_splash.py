#!/usr/bin/env python3
"""Draws the program's start-up picture, lib/opic1.bmp: the product name
"Orvex" in large block letters with a shadow, on a band of blues, and a
thin frame.  An 8-bit BMP with a 40-byte header and a colour table, rows
bottom-up, written with nothing but the standard library.

Usage: make_splash.py [OUTPUT]      (default: lib/opic1.bmp beside scripts/)
"""
import os
import struct
import sys

WIDTH, HEIGHT = 360, 160

# Letters on a grid of 5 x 7 cells.
GLYPHS = {
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "r": ["00000", "00000", "10110", "11001", "10000", "10000", "10000"],
    "v": ["00000", "00000", "10001", "10001", "10001", "01010", "00100"],
    "e": ["00000", "00000", "01110", "10001", "11111", "10000", "01111"],
    "x": ["00000", "00000", "10001", "01010", "00100", "01010", "10001"],
}
CELL = 9          # pixels a grid cell
GAP = 2           # cells between letters
SHADOW = 3        # pixels the shadow lies right and down

# The colour table: 0..63 the background's blues, 64 white letters, 65 the
# shadow, 66 the frame.
BLUES = 64
WHITE, SHADE, FRAME = 64, 65, 66


def palette():
    table = []
    for i in range(BLUES):
        r = 10 + i // 4
        g = 40 + i
        b = 110 + 2 * i
        table.append((r, g, b))
    table.append((255, 255, 255))
    table.append((8, 20, 60))
    table.append((200, 210, 230))
    while len(table) < 256:
        table.append((0, 0, 0))
    return table


def letters_mask():
    text = "Orvex"
    cols = sum(5 for _ in text) + GAP * (len(text) - 1)
    w, h = cols * CELL, 7 * CELL
    left, top = (WIDTH - w) // 2, (HEIGHT - h) // 2
    mask = set()
    x0 = left
    for ch in text:
        for gy, row in enumerate(GLYPHS[ch]):
            for gx, bit in enumerate(row):
                if bit != "1":
                    continue
                for dy in range(CELL):
                    for dx in range(CELL):
                        mask.add((x0 + gx * CELL + dx, top + gy * CELL + dy))
        x0 += (5 + GAP) * CELL
    return mask


def pixels():
    mask = letters_mask()
    rows = []
    for y in range(HEIGHT):
        row = bytearray()
        for x in range(WIDTH):
            if x < 2 or y < 2 or x >= WIDTH - 2 or y >= HEIGHT - 2:
                row.append(FRAME)
            elif (x, y) in mask:
                row.append(WHITE)
            elif (x - SHADOW, y - SHADOW) in mask:
                row.append(SHADE)
            else:
                row.append((y * BLUES) // HEIGHT)
        rows.append(bytes(row))
    return rows


def bmp():
    stride = (WIDTH + 3) // 4 * 4
    rows = pixels()
    bits = b"".join(r + b"\0" * (stride - WIDTH) for r in reversed(rows))
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette())
    offset = 14 + 40 + len(table)
    header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, len(bits), 2835, 2835, 256, 0)
    file_header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    return file_header + header + table + bits


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "lib", "opic1.bmp")
    with open(out, "wb") as f:
        f.write(bmp())


if __name__ == "__main__":
    main()
