#!/usr/bin/python3
"""Draws the picture of examples/hello: examples/hello/Data/Hello/sprite.png.

64 x 64 RGB in four flat 32 x 32 quadrants, red top-left, green top-right,
blue bottom-left, yellow bottom-right, so that a screenshot shows at once
whether the sprite is where it should be, whole, and the right way up.
Plain Python (zlib), the same bytes on every run.

Run from the repository root: python3 tools/make_hello_sprite.py
"""
import os
import struct
import zlib

SIZE = 64
OUTPUT = os.path.join("examples", "hello", "Data", "Hello", "sprite.png")
RED, GREEN, BLUE, YELLOW = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)


def colour(x, y):
    half = SIZE // 2
    if y < half:
        return RED if x < half else GREEN
    return BLUE if x < half else YELLOW


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(width, height, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)  # 8-bit RGB
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def main():
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    with open(OUTPUT, "wb") as out:
        out.write(png(SIZE, SIZE, colour))
    print(OUTPUT)


if __name__ == "__main__":
    main()
