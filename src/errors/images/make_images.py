#!/usr/bin/env python3
"""Draws the error window's two bitmaps (background and icon) as PNG files.

Run from this folder: python3 make_images.py. The PNGs are committed; this only remakes them.
"""
import math
import struct
import zlib


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def background():
    w, h = 479, 208
    navy, blue, white = (0, 0, 110), (40, 80, 170), (255, 255, 255)
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            if x < 1 or y < 1 or x >= w - 1 or y >= h - 1:
                c = navy
            elif x < 140:
                # A band down the left side, darker towards the bottom, with faint diagonal stripes.
                c = mix(blue, navy, y / h)
                if (x + y) % 14 < 2:
                    c = mix(c, white, 0.08)
            elif x < 143:
                c = mix(navy, white, 0.6)
            elif y == 64 and 159 <= x < 464:
                c = (200, 205, 225)
            else:
                c = white
            row.append(c + (255,))
        rows.append(row)
    return w, h, rows


def icon():
    w, h = 53, 57
    cx, cy, radius = 26.5, 28.5, 24.0
    red, dark, white = (200, 30, 30), (130, 10, 10), (255, 255, 255)
    samples = 4
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            cover = 0.0
            colour = [0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    px = x + (sx + 0.5) / samples
                    py = y + (sy + 0.5) / samples
                    d = math.hypot(px - cx, py - cy)
                    if d > radius:
                        continue
                    cover += 1
                    c = mix(red, dark, max(0.0, (py - cy) / radius) * 0.8) if d < radius - 2 else dark
                    # The exclamation mark: a bar and a dot.
                    if abs(px - cx) < 3.2 - (py - 12) * 0.04 and 12 <= py <= 35:
                        c = white
                    if math.hypot(px - cx, py - 42) < 3.4:
                        c = white
                    colour = [a + b for a, b in zip(colour, c)]
            if cover == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(v / cover) for v in colour) + (round(255 * cover / samples**2),))
        rows.append(row)
    return w, h, rows


if __name__ == "__main__":
    write_png("fundo.png", *background())
    write_png("icone.png", *icon())
