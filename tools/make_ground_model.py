#!/usr/bin/python3
"""Makes the demo's ground model, Data/MModel/plane_new.xml, in the engine's
XML model format, and its colour map Data/MModel/ground.png.

The ground lies at y = 0 and spans 300 x 300 units around the origin, under
the rain. It is cut into four sub-objects, one per quarter: two of them made
of quads, two of triangles. Cells alternate between two materials, paving
stones with a colour map and moss without one, and every vertex carries a
colour that varies gently over the ground. Faces are wound so that their
normals point up (+y) and grouped by material. Deterministic: the same bytes
every run.

Run from the repository root with Debian's python3 (python3-pil):
    /usr/bin/python3 tools/make_ground_model.py
"""
import math
import os
import random

from PIL import Image, ImageDraw, ImageFilter

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "Data", "MModel")
SIZE = 300.0
CELLS = 8             # cells per quarter along each axis
TILE = 37.5           # units per repetition of the colour map


def make_colormap(path):
    """Paving stones: light grey blocks with dark joints and a little grain."""
    rng = random.Random(7)
    size = 128
    image = Image.new("RGB", (size, size), (70, 66, 60))
    draw = ImageDraw.Draw(image)
    rows = 4
    for row in range(rows):
        y0 = row * size // rows
        offset = (size // 4) if row % 2 else 0
        for col in range(-1, 3):
            x0 = col * size // 2 + offset
            shade = 150 + rng.randint(-18, 18)
            draw.rectangle([x0 + 2, y0 + 2, x0 + size // 2 - 3, y0 + size // rows - 3],
                           fill=(shade, shade - 4, shade - 12))
    grain = Image.effect_noise((size, size), 18).convert("L")
    image = Image.blend(image, Image.merge("RGB", (grain, grain, grain)), 0.12)
    image = image.filter(ImageFilter.SMOOTH)
    image.save(path, optimize=True)


def vertex_colour(x, z):
    """A slow swell of green-grey over the ground, lighter towards the centre."""
    d = math.hypot(x, z) / (SIZE * 0.7)
    wave = 0.5 + 0.5 * math.sin(x / 23.0) * math.cos(z / 31.0)
    r = 0.55 + 0.15 * wave - 0.15 * d
    g = 0.62 + 0.12 * wave - 0.12 * d
    b = 0.50 + 0.08 * wave - 0.15 * d
    return r, g, b


def quarter(index):
    """Vertices and faces of one quarter of the ground."""
    x0 = -SIZE / 2 if index in (0, 3) else 0.0
    z0 = -SIZE / 2 if index in (0, 1) else 0.0
    step = SIZE / 2 / CELLS
    vertices = []
    for j in range(CELLS + 1):
        for i in range(CELLS + 1):
            x, z = x0 + i * step, z0 + j * step
            r, g, b = vertex_colour(x, z)
            # Coordinates from 0 up: a u0 of exactly -1 would mean "none".
            vertices.append((x, 0.0, z, (x + SIZE / 2) / TILE, (z + SIZE / 2) / TILE, r, g, b))
    faces = []
    quads = index % 2 == 0
    for j in range(CELLS):
        for i in range(CELLS):
            a = j * (CELLS + 1) + i       # (x, z)
            b = a + (CELLS + 1)           # (x, z + step)
            c = a + 1                     # (x + step, z)
            d = b + 1                     # (x + step, z + step)
            material = (i + j) % 2
            # (b - a) x (c - a) = +z x +x = +y: the normal points up.
            if quads:
                faces.append((a, b, d, c, material))
            else:
                faces.append((a, b, c, -1, material))
                faces.append((c, b, d, -1, material))
    # Faces grouped by material, as exporters write them: the drawing then
    # switches texturing twice per quarter rather than at every cell.
    faces.sort(key=lambda face: face[4])
    return vertices, faces


def write_model(path):
    lines = ['<?xml version="1.0" encoding="ISO-8859-1"?>',
             '<MorvaModelFormat version="1">',
             '  <model name="plane_new" numsubobjects="4" nummaterials="2">',
             '    <material name="paving" opacity="1.0">',
             '      <ambient r="0.4" g="0.4" b="0.4" a="1.0"/>',
             '      <diffuse r="0.8" g="0.8" b="0.8" a="1.0"/>',
             '      <specular r="0.1" g="0.1" b="0.1" a="1.0"/>',
             '      <texture colormap="Data/MModel/ground.png"/>',
             '    </material>',
             '    <material name="moss" opacity="1.0">',
             '      <ambient r="0.3" g="0.4" b="0.3" a="1.0"/>',
             '      <diffuse r="0.5" g="0.7" b="0.5" a="1.0"/>',
             '      <specular r="0.0" g="0.0" b="0.0" a="1.0"/>',
             '    </material>']
    for index in range(4):
        vertices, faces = quarter(index)
        lines.append('    <object name="quarter%d" numvertices="%d" numfaces="%d">'
                     % (index, len(vertices), len(faces)))
        lines.append('      <position x="0" y="0" z="0"/>')
        lines.append('      <orientation angle="0" x="0" y="1" z="0"/>')
        for (x, y, z, u, v, r, g, b) in vertices:
            lines.append('      <vertex x="%g" y="%g" z="%g" u0="%.4f" v0="%.4f" u1="0" v1="0" u2="0" v2="0" '
                         'u3="0" v3="0" r="%.3f" g="%.3f" b="%.3f" a="1"/>' % (x, y, z, u, v, r, g, b))
        for (a, b, c, d, material) in faces:
            fourth = ' d="%d"' % d if d >= 0 else ''
            lines.append('      <face a="%d" b="%d" c="%d"%s materialindex="%d"/>' % (a, b, c, fourth, material))
        lines.append('    </object>')
    lines += ['  </model>', '</MorvaModelFormat>', '']
    with open(path, "w", newline="\n") as out:
        out.write("\n".join(lines))


def main():
    os.makedirs(OUT, exist_ok=True)
    make_colormap(os.path.join(OUT, "ground.png"))
    write_model(os.path.join(OUT, "plane_new.xml"))


if __name__ == "__main__":
    main()
