#!/usr/bin/env python3
"""Writes the MD2 models (version 8) and skin pictures the tests and the
model viewer use. Deterministic: the same bytes on every run.

tests/data/md2/
  animated.md2  46 frames stand01..stand40, run1..run6: a small box whose
                top rises with the frame number (4 vertices, 4 faces)
  move.md2      3 frames move1..move3: one triangle at x = -2, +2, +2
  single.md2    one frame "base": one triangle facing the viewer
  red.png       8 x 8 picture, left half red, right half blue
  square.md2    one frame: a square facing the viewer, x and y in [-1, 1],
                its top edge at the skin's top row (a 16 x 16 skin)
  turn.md2      2 frames turn1, turn2: single.md2's triangle facing the
                viewer, then turned 60 degrees about the vertical
  figure.md2    a standing figure (stand1..stand3: a box 2 units tall on the
                ground, turned 45 degrees) that falls flat on its back
                (death1, death2: the box lying behind where it stood)
  flat.md2      one frame: a 2 x 2 square lying in the ground plane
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
        cloth = []
        for c in range(columns):
            for r in range(rows):
                swing = math.sin(2 * math.pi * (f / count - c / 8.0)) * (c / 8.0)
                cloth.append((6 + c * 25, int(round(128 + 100 * swing)), 255 - r * 25))
        # The front of the cloth, then its back on vertices of its own, so
        # that each side's normals point its own way instead of cancelling.
        vertices += cloth + cloth
        frames.append(("wave%02d" % (f + 1), (0.01, 0.01, 0.01), (-0.03, -1.28, -1.28), vertices))
    faces = [((0, 1, 2), (0, 1, 2)), ((0, 2, 3), (0, 2, 3))]
    back = columns * rows
    for c in range(columns - 1):
        for r in range(rows - 1):
            a = 4 + c * rows + r
            b, d, e = a + rows, a + 1, a + rows + 1
            faces.append(((a, b, e), (a, b, e)))
            faces.append(((a, e, d), (a, e, d)))
            # The back of the cloth, wound the other way.
            faces.append(((a + back, e + back, b + back), (a, e, b)))
            faces.append(((a + back, d + back, e + back), (a, d, e)))
    return md2_bytes(frames, faces, texcoords, skin_size=(64, 64), skins=["flag.png"])


def flag_skin(x, y):
    if x < 8:
        return (120, 90, 60)                       # the pole
    stripe = (y // 16) % 2
    return (200, 30, 40) if stripe == 0 else (240, 240, 230)


def placed(points, scale=0.01, move=-1.28):
    """A frame's scale, translate and vertex bytes for points drawn at
    (x, y, z): the file holds (x, -z, y)."""
    vertices = []
    for x, y, z in points:
        vertices.append(tuple(int(round((c - move) / scale)) for c in (x, -z, y)))
    return ((scale,) * 3, (move,) * 3, vertices)


def square():
    # Corners bottom-left, bottom-right, top-right, top-left; the skin's
    # t counts from its top row.
    frame = ("base",) + placed([(-1, -1, 0), (1, -1, 0), (1, 1, 0), (-1, 1, 0)])
    faces = [((0, 3, 2), (0, 3, 2)), ((0, 2, 1), (0, 2, 1))]
    return md2_bytes([frame], faces, [(0, 16), (16, 16), (16, 0), (0, 0)], skin_size=(16, 16))


def turn():
    corners = [(-1.0, -1.0), (0.0, 1.0), (1.0, -1.0)]  # (x, y), facing +z
    c, s = math.cos(math.radians(60)), math.sin(math.radians(60))
    facing = [(x, y, 0.0) for x, y in corners]
    turned = [(x * c, y, -x * s) for x, y in corners]
    frames = [("turn1",) + placed(facing), ("turn2",) + placed(turned)]
    return md2_bytes(frames, TRIANGLE_FACES, LEFT_HALF)


def box_points(low, high):
    (x0, y0, z0), (x1, y1, z1) = low, high
    return [(x, y, z) for y in (y0, y1) for z in (z0, z1) for x in (x0, x1)]


# The six faces of box_points' corners (index = x + 2 z + 4 y), each two
# triangles wound so that the reader's normals point out of the box.
BOX_FACES = []
for a, b, c, d in [(0, 2, 3, 1), (4, 5, 7, 6), (0, 1, 5, 4), (2, 6, 7, 3), (0, 4, 6, 2), (1, 3, 7, 5)]:
    BOX_FACES += [((a, b, c), (0, 1, 2)), ((a, c, d), (0, 2, 3))]


def figure():
    def turned(points, degrees):
        c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
        return [(x * c + z * s, y, -x * s + z * c) for x, y, z in points]

    frames = []
    for i in range(3):
        # Standing, swaying a little.
        points = turned(box_points((-0.25, 0, -0.25), (0.25, 2.0 - 0.05 * i, 0.25)), 45)
        frames.append(("stand%d" % (i + 1),) + placed(points, 0.02, -2.56))
    for i in range(2):
        # Lying on its back behind where it stood.
        points = box_points((-0.3, 0, -2.2), (0.3, 0.4 - 0.1 * i, 0.2))
        frames.append(("death%d" % (i + 1),) + placed(points, 0.02, -2.56))
    return md2_bytes(frames, BOX_FACES, [(0, 0), (8, 0), (8, 8), (0, 8)])


def flat():
    frame = ("base",) + placed([(-1, 0, 1), (1, 0, 1), (1, 0, -1), (-1, 0, -1)])
    faces = [((0, 3, 2), (0, 3, 2)), ((0, 2, 1), (0, 2, 1))]
    return md2_bytes([frame], faces, [(0, 8), (8, 8), (8, 0), (0, 0)])


def main():
    data = os.path.join("tests", "data", "md2")
    write(os.path.join(data, "animated.md2"), animated())
    move = [("move1",) + triangle_at(-2.0), ("move2",) + triangle_at(2.0), ("move3",) + triangle_at(2.0)]
    write(os.path.join(data, "move.md2"), md2_bytes(move, TRIANGLE_FACES, LEFT_HALF))
    write(os.path.join(data, "single.md2"), md2_bytes([("base",) + triangle_at(0.0)], TRIANGLE_FACES, LEFT_HALF))
    write(os.path.join(data, "red.png"),
          png_bytes(8, 8, lambda x, y: (255, 0, 0) if x < 4 else (0, 0, 255)))
    write(os.path.join(data, "square.md2"), square())
    write(os.path.join(data, "turn.md2"), turn())
    write(os.path.join(data, "figure.md2"), figure())
    write(os.path.join(data, "flat.md2"), flat())
    write(os.path.join("Data", "Md2", "flag.md2"), flag())
    write(os.path.join("Data", "Md2", "flag.png"), png_bytes(64, 64, flag_skin))


if __name__ == "__main__":
    main()
