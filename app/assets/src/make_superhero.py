#!/usr/bin/env python3
"""Draws the shift leader's mark, assets/images/superhero.png: a caped head
with an eye mask, 72 x 72, antialiased by 4 x 4 supersampling.

    python3 app/assets/src/make_superhero.py app/assets/images/superhero.png
"""
import math
import struct
import sys
import zlib

SIDE = 72
SS = 4


def inside_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def colour_at(x, y):
    # The cape: a red fan behind the shoulders.
    head = inside_ellipse(x, y, 36, 27, 15, 16)
    body = inside_ellipse(x, y, 36, 66, 22, 17) and y < 72
    cape = (y > 34 and y < 71 and abs(x - 36) < (y - 30) * 0.95) and not body
    mask_band = head and 22 <= y <= 30
    eye = inside_ellipse(x, y, 29.5, 26, 3.6, 2.4) or inside_ellipse(x, y, 42.5, 26, 3.6, 2.4)
    star = False
    # A small gold star on the chest.
    dx, dy = x - 36, y - 60
    r = math.hypot(dx, dy)
    if r < 7:
        a = math.atan2(dy, dx) + math.pi / 2
        k = (a % (2 * math.pi / 5)) / (2 * math.pi / 5)
        edge = 7.0 - 4.2 * (1 - abs(k - 0.5) * 2)
        star = r < edge
    if star and body:
        return (255, 193, 7)
    if body:
        return (30, 136, 229)
    if head:
        if eye:
            return (255, 255, 255)
        if mask_band:
            return (33, 33, 33)
        return (255, 204, 170)
    if cape:
        return (229, 57, 53)
    return None


def main(path):
    rows = bytearray()
    for py in range(SIDE):
        rows.append(0)
        for px in range(SIDE):
            r = g = b = a = 0
            for sy in range(SS):
                for sx in range(SS):
                    c = colour_at(px + (sx + 0.5) / SS, py + (sy + 0.5) / SS)
                    if c:
                        r += c[0]
                        g += c[1]
                        b += c[2]
                        a += 1
            if a:
                rows += bytes((r // a, g // a, b // a, a * 255 // (SS * SS)))
            else:
                rows += bytes((0, 0, 0, 0))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIDE, SIDE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "superhero.png")
