#!/usr/bin/env python3
"""Draws the game's icon (a dark house at night with one lit window) at 48 and 256 px.

The PNGs beside this script are its output, kept in the repository; run it again after a
change: python3 packaging/make_icons.py
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def pixel(u, v):
    """Colour at (u, v) in [0, 1)^2, v down; RGBA bytes."""
    sky = (18 + int(30 * v), 20 + int(22 * v), 34 + int(30 * v), 255)
    # Rounded square: transparent corners.
    r = 0.16
    cx, cy = min(max(u, r), 1 - r), min(max(v, r), 1 - r)
    if (u - cx) ** 2 + (v - cy) ** 2 > r * r:
        return (0, 0, 0, 0)
    # Moon.
    if (u - 0.76) ** 2 + (v - 0.22) ** 2 < 0.07 ** 2:
        return (214, 214, 196, 255)
    # House: a body and a roof.
    body = 0.22 <= u <= 0.78 and 0.50 <= v <= 0.86
    roof = v >= 0.26 and v <= 0.52 and abs(u - 0.5) <= (v - 0.26) * 1.25
    if body or roof:
        # The one lit window, and a door.
        if 0.30 <= u <= 0.44 and 0.58 <= v <= 0.70:
            return (236, 170, 60, 255)
        if 0.56 <= u <= 0.68 and 0.64 <= v <= 0.86:
            return (34, 10, 10, 255)
        return (6, 6, 9, 255)
    # Ground.
    if v > 0.86:
        return (10, 14, 12, 255)
    return sky


def png(size):
    ss = 4  # supersampling per axis
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(ss):
                for sx in range(ss):
                    p = pixel((x + (sx + 0.5) / ss) / size, (y + (sy + 0.5) / ss) / size)
                    for i in range(3):
                        acc[i] += p[i] * p[3]
                    acc[3] += p[3]
            a = acc[3] / (ss * ss)
            rgb = [int(round(acc[i] / acc[3])) if acc[3] else 0 for i in range(3)]
            row += bytes(rgb + [int(round(a))])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9))
            + chunk(b"IEND", b""))


if __name__ == "__main__":
    for size in (48, 256):
        with open(os.path.join(HERE, "icons", f"fivedays-{size}.png"), "wb") as f:
            f.write(png(size))
