#!/usr/bin/python3
"""Draws the particle sprites into Data/Particle/.

  particle.png      64 x 64  soft round glow, white, alpha falling smoothly to 0 at the rim
  rain.png          16 x 64  thin bright streak, bluish white, brightest near the bottom
                             (the leading end of a falling drop) and fading up its tail
  textureSmoke.png  64 x 64  soft noisy puff, light grey, value noise inside a round falloff

Everything is computed from formulas and a fixed-seed generator, so every run
writes the same files. Needs python3-pil (Debian's, hence /usr/bin/python3).

Run from the repository root: /usr/bin/python3 tools/make_particles.py
"""
import math
import os

from PIL import Image

FOLDER = os.path.join("Data", "Particle")


def clamp(value):
    return max(0, min(255, int(round(value))))


def smoothstep(edge0, edge1, x):
    t = max(0.0, min(1.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def glow(size=64):
    picture = Image.new("RGBA", (size, size))
    centre = size / 2
    for y in range(size):
        for x in range(size):
            r = math.hypot(x + 0.5 - centre, y + 0.5 - centre) / centre
            a = (1 - smoothstep(0.0, 1.0, r)) ** 1.6
            picture.putpixel((x, y), (255, 255, 255, clamp(255 * a)))
    return picture


def rain(width=16, height=64):
    picture = Image.new("RGBA", (width, height))
    centre = width / 2
    for y in range(height):
        along = (y + 0.5) / height  # 0 at the top (tail), 1 at the bottom (head)
        length = smoothstep(0.0, 0.85, along) * (1 - smoothstep(0.9, 0.99, along))
        for x in range(width):
            across = math.exp(-((x + 0.5 - centre) / 1.1) ** 2)
            a = across * length
            core = across ** 3  # the middle is nearly white, the edges bluish
            picture.putpixel((x, y), (clamp(170 + 85 * core), clamp(200 + 55 * core), 255, clamp(255 * a)))
    return picture


class Lcg:
    """Small fixed-seed generator, so the noise does not depend on Python's."""

    def __init__(self, seed):
        self.state = seed

    def next(self):
        self.state = (self.state * 1103515245 + 12345) % 2**31
        return self.state / 2**31


def value_noise(size, cells, generator):
    """Smoothly interpolated random values on a cells x cells lattice that wraps."""
    lattice = [[generator.next() for _ in range(cells)] for _ in range(cells)]
    out = [[0.0] * size for _ in range(size)]
    for y in range(size):
        for x in range(size):
            fx, fy = x * cells / size, y * cells / size
            x0, y0 = int(fx), int(fy)
            tx, ty = smoothstep(0, 1, fx - x0), smoothstep(0, 1, fy - y0)
            x1, y1 = (x0 + 1) % cells, (y0 + 1) % cells
            top = lattice[y0][x0] * (1 - tx) + lattice[y0][x1] * tx
            bottom = lattice[y1][x0] * (1 - tx) + lattice[y1][x1] * tx
            out[y][x] = top * (1 - ty) + bottom * ty
    return out


def smoke(size=64):
    generator = Lcg(20240611)
    octaves = [(value_noise(size, cells, generator), weight) for cells, weight in ((4, 0.5), (8, 0.3), (16, 0.2))]
    picture = Image.new("RGBA", (size, size))
    centre = size / 2
    for y in range(size):
        for x in range(size):
            n = sum(layer[y][x] * weight for layer, weight in octaves)
            r = math.hypot(x + 0.5 - centre, y + 0.5 - centre) / centre
            # The noise pushes the edge of the puff in and out.
            falloff = 1 - smoothstep(0.25, 1.0, r + (0.5 - n) * 0.35)
            # and the rim fades out so the square never shows.
            a = falloff * (0.45 + 0.55 * n) * (1 - smoothstep(0.8, 1.0, r))
            shade = 200 + 55 * n
            picture.putpixel((x, y), (clamp(shade), clamp(shade), clamp(shade + 5), clamp(255 * a)))
    return picture


def main():
    os.makedirs(FOLDER, exist_ok=True)
    glow().save(os.path.join(FOLDER, "particle.png"))
    rain().save(os.path.join(FOLDER, "rain.png"))
    smoke().save(os.path.join(FOLDER, "textureSmoke.png"))


if __name__ == "__main__":
    main()
