#!/usr/bin/env python3
"""Writes the MD2 models (version 8) and skin pictures the tests and the
model viewer use. Deterministic: the same bytes on every run.

tests/data/md2/
  animated.md2  46 frames stand01..stand40, run1..run6: a small box whose
                top rises with the frame number (4 vertices, 4 faces)
  move.md2      3 frames move1..move3: one triangle at x = -2, +2, +2, so
                the animation (0, 2) cycles the first two frames
  single.md2    one frame "base": one triangle facing the viewer
  red.png       8 x 8 picture, left half red, right half blue
Data/Md2/
  flag.md2      a flag on a pole waving in 16 frames wave01..wave16
  flag.png      its skin: stripes and a pole

Run from the repository root: python3 tools/make_md2.py
"""
import math
import os
import struct
import zlib

HEADER = struct.Struct("<17i")


def md2_bytes(frames, triangles, texcoords, skin_size=(8, 8), skins=()):
    """frames: [(name, scale3, translate3, [(x, y, z) bytes])];
    triangles: [((v0, v1, v2), (t0, t1, t2))]; texcoords: [(s, t)]."""
    vertex_count = len(frames[0][3]) if frames else 0
    frame_size = 40 + 4 * vertex_count
    skin_block = b"".join(s.encode().ljust(64, b"\0")[:64] for s in skins)
    st_block = b"".join(struct.pack("<hh", s, t) for s, t in texcoords)
    tri_block = b"".join(struct.pack("<6h", *v, *t) for v, t in triangles)
    frame_block = b""
    for name, scale, move, vertices in frames:
        frame_block += struct.pack("<6f", *scale, *move) + name.encode().ljust(16, b"\0")[:16]
        frame_block += b"".join(struct.pack("<4B", x, y, z, 0) for x, y, z in vertices)
    skin_at = HEADER.size
    st_at = skin_at + len(skin_block)
    tri_at = st_at + len(st_block)
    frame_at = tri_at + len(tri_block)
    # The GL command list holds only its terminating 0 (this reader does not
    # read it; other readers want every block inside the file).
    gl_at = frame_at + len(frame_block)
    end = gl_at + 4
    header = HEADER.pack(
        0x32504449, 8, skin_size[0], skin_size[1], frame_size,
        len(skins), vertex_count, len(texcoords), len(triangles), 1, len(frames),
        skin_at, st_at, tri_at, frame_at, gl_at, end)
    return header + skin_block + st_block + tri_block + frame_block + struct.pack("<i", 0)


def png_bytes(width, height, pixel):
    """pixel(x, y) -> (r, g, b); rows from the top."""
    raw = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as out:
        out.write(data)


# A triangle facing the viewer (+z after the reader turns the file's z up):
# the file's (x, y, z) is drawn at (x, z, -y), so it lies in the file's x-z
# plane; clockwise as seen from the viewer.
ONE = (1.0, 1.0, 1.0)


def triangle_at(x0):
    # Bytes 0..2 scaled by 1 and moved by (x0 - 1, 0, -1): x from x0-1 to
    # x0+1, height from -1 to 1.
    return (ONE, (x0 - 1.0, 0.0, -1.0), [(0, 0, 0), (1, 0, 2), (2, 0, 0)])


TRIANGLE_FACES = [((0, 1, 2), (0, 1, 2))]
# Texture coordinates in the left (red) half of red.png.
LEFT_HALF = [(1, 7), (2, 1), (3, 7)]


def animated():
    names = ["stand%02d" % i for i in range(1, 41)] + ["run%d" % i for i in range(1, 7)]
    frames = []
    for i, name in enumerate(names):
        # Base corners at height 0, the apex rises with the frame.
        frames.append((name, (0.5, 0.5, 0.25), (-1.0, -1.0, 0.0),
                       [(0, 0, 0), (4, 0, 0), (2, 4, 0), (2, 2, 4 + i)]))
    faces = [((0, 1, 3), (0, 1, 2)), ((1, 2, 3), (1, 2, 0)), ((2, 0, 3), (2, 0, 1)), ((0, 2, 1), (0, 2, 1))]
    return md2_bytes(frames, faces, [(0, 0), (8, 0), (4, 8)], skins=["animated.pcx"])


def flag():
    # A pole (two thin triangles) and a cloth of 8 x 4 cells whose columns
    # swing in z as a travelling wave, 16 frames a cycle.
    columns, rows, count = 9, 5, 16
    texcoords = [(0, 63), (4, 63), (4, 0), (0, 0)]
    for c in range(columns):
        for r in range(rows):
            texcoords.append((8 + c * 7, r * 15))
    frames = []
    for f in range(count):
        vertices = [(0, 128, 0), (6, 128, 0), (6, 128, 255), (0, 128, 255)]
        for c in range(columns):
            for r in range(rows):
                swing = math.sin(2 * math.pi * (f / count - c / 8.0)) * (c / 8.0)
                vertices.append((6 + c * 25, int(round(128 + 100 * swing)), 255 - r * 25))
        frames.append(("wave%02d" % (f + 1), (0.01, 0.01, 0.01), (-0.03, -1.28, -1.28), vertices))
    faces = [((0, 1, 2), (0, 1, 2)), ((0, 2, 3), (0, 2, 3))]
    for c in range(columns - 1):
        for r in range(rows - 1):
            a = 4 + c * rows + r
            b, d, e = a + rows, a + 1, a + rows + 1
            faces.append(((a, b, e), (a, b, e)))
            faces.append(((a, e, d), (a, e, d)))
            # The back of the cloth, wound the other way.
            faces.append(((a, e, b), (a, e, b)))
            faces.append(((a, d, e), (a, d, e)))
    return md2_bytes(frames, faces, texcoords, skin_size=(64, 64), skins=["flag.png"])


def flag_skin(x, y):
    if x < 8:
        return (120, 90, 60)                       # the pole
    stripe = (y // 16) % 2
    return (200, 30, 40) if stripe == 0 else (240, 240, 230)


def main():
    data = os.path.join("tests", "data", "md2")
    write(os.path.join(data, "animated.md2"), animated())
    move = [("move1",) + triangle_at(-2.0), ("move2",) + triangle_at(2.0), ("move3",) + triangle_at(2.0)]
    write(os.path.join(data, "move.md2"), md2_bytes(move, TRIANGLE_FACES, LEFT_HALF))
    write(os.path.join(data, "single.md2"), md2_bytes([("base",) + triangle_at(0.0)], TRIANGLE_FACES, LEFT_HALF))
    write(os.path.join(data, "red.png"),
          png_bytes(8, 8, lambda x, y: (255, 0, 0) if x < 4 else (0, 0, 255)))
    write(os.path.join("Data", "Md2", "flag.md2"), flag())
    write(os.path.join("Data", "Md2", "flag.png"), png_bytes(64, 64, flag_skin))


if __name__ == "__main__":
    main()
