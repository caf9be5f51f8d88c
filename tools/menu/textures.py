#!/usr/bin/env python3
"""Writes the Wife's two dress textures (assets/textures/WifeDress*.png): her everyday dark
weave, and the seasonal knit the theme swaps in. Deterministic: same bytes on every run.

    python3 tools/menu/textures.py
"""
import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT = os.path.join(ROOT, "assets", "textures")
SIZE = 64


def png(path, pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def byte(v):
    return max(0, min(255, int(round(v * 255))))


def weave(x, y):
    # A dark, slightly uneven cloth: threads crossing every two pixels.
    t = 0.85 + 0.15 * ((x // 2 + y // 2) % 2) + 0.05 * math.sin(x * 0.7 + y * 0.3)
    return (0.07 * t, 0.06 * t, 0.07 * t)


def knit(x, y):
    # A red knit with a white band of little crosses and a green stripe.
    band = y % 32
    if band in (0, 1, 14, 15):
        c = (0.05, 0.32, 0.12)
    elif 4 <= band <= 11:
        cx, cy = x % 8, band - 4
        c = (0.92, 0.9, 0.86) if (cx == 3 or cy == 3) and abs(cx - 3) + abs(cy - 3) <= 3 else (0.55, 0.04, 0.05)
    else:
        c = (0.55, 0.04, 0.05)
    t = 0.9 + 0.1 * ((x + y) % 2)
    return tuple(v * t for v in c)


def image(fn):
    return [[byte(ch) for x in range(SIZE) for ch in fn(x, y)] for y in range(SIZE)]


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "WifeDress.png"), image(weave))
    png(os.path.join(OUT, "WifeDressNatal.png"), image(knit))
    print("wrote", OUT)


if __name__ == "__main__":
    main()
