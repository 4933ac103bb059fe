#!/usr/bin/python3
"""Makes Data/MModel/pillar.xml, a shadow caster in the engine's XML model
format: an upright box 12 x 36 x 12 units standing on y = 0, one sub-object of
six quads wound so that their normals point outwards, each side its own
colour, no material. Deterministic: the same bytes every run.

Run from the repository root:
    python3 tools/make_pillar_model.py
"""
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
OUT = os.path.join(ROOT, "Data", "MModel", "pillar.xml")
HALF = 6.0
HEIGHT = 36.0

# Each side: four corners counter-clockwise seen from outside, and a colour.
SIDES = [
    ([(-1, 1, 1), (1, 1, 1), (1, 1, -1), (-1, 1, -1)], (0.95, 0.85, 0.35)),    # top
    ([(-1, 0, -1), (1, 0, -1), (1, 0, 1), (-1, 0, 1)], (0.40, 0.35, 0.30)),    # bottom
    ([(-1, 0, 1), (1, 0, 1), (1, 1, 1), (-1, 1, 1)], (0.85, 0.45, 0.30)),      # +z
    ([(1, 0, -1), (-1, 0, -1), (-1, 1, -1), (1, 1, -1)], (0.85, 0.45, 0.30)),  # -z
    ([(1, 0, 1), (1, 0, -1), (1, 1, -1), (1, 1, 1)], (0.75, 0.55, 0.35)),      # +x
    ([(-1, 0, -1), (-1, 0, 1), (-1, 1, 1), (-1, 1, -1)], (0.75, 0.55, 0.35)),  # -x
]


def main():
    vertices = []
    faces = []
    for corners, (r, g, b) in SIDES:
        first = len(vertices)
        for (x, y, z) in corners:
            vertices.append('      <vertex x="%g" y="%g" z="%g" r="%.2f" g="%.2f" b="%.2f" a="1"/>'
                            % (x * HALF, y * HEIGHT, z * HALF, r, g, b))
        faces.append('      <face a="%d" b="%d" c="%d" d="%d"/>' % (first, first + 1, first + 2, first + 3))
    lines = [
        '<?xml version="1.0" encoding="ISO-8859-1"?>',
        '<MorvaModelFormat version="1">',
        '  <model name="pillar" numsubobjects="1" nummaterials="0">',
        '    <object name="pillar" numvertices="%d" numfaces="%d">' % (len(vertices), len(faces)),
        '      <position x="0" y="0" z="0"/>',
        '      <orientation angle="0" x="0" y="1" z="0"/>',
    ] + vertices + faces + [
        '    </object>',
        '  </model>',
        '</MorvaModelFormat>',
    ]
    with open(OUT, "w", newline="\n") as out:
        out.write("\n".join(lines) + "\n")
    print("wrote", OUT)


if __name__ == "__main__":
    main()
