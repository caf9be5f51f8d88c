#!/usr/bin/env python3
"""Prints, per PNG, the share of pixels darker than luma 12/255 and the median luma: how much of
a room shot is black and how dark it reads overall.

    tools/house/luma.py SHOT.png...      (needs python3-pil)
"""
import sys

from PIL import Image


def figures(path):
    grey = Image.open(path).convert("L")  # ITU-R 601 luma
    hist = grey.histogram()
    total = sum(hist)
    dark = sum(hist[:12]) / total
    seen, median = 0, 0
    for value, count in enumerate(hist):
        seen += count
        if seen * 2 >= total:
            median = value
            break
    return dark, median


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for path in sys.argv[1:]:
        dark, median = figures(path)
        print(f"{path}: {dark * 100:.1f} % below 12, median {median}")


if __name__ == "__main__":
    main()
