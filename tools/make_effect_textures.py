#!/usr/bin/env python3
"""Draws the effects' textures into Data/Effects/Textures/, as PNGs with alpha.

  disc.png         64 x 64   soft round disc, white: a flat core whose alpha
                             falls smoothly to 0 at the rim
  smoke.png        64 x 64   noise puff, light grey: fractal value noise
                             inside a round, soft-edged falloff
  spark.png        16 x 64   spark streak along the picture's height, white in
                             the middle, warm yellow at the edges, tapering to
                             nothing at both ends
  trail.png        64 x 16   band for trails and ribbons, which run along the
                             picture's width: the same all along, white in
                             the middle across, falling to nothing at the
                             top and bottom edges
  snow.png         32 x 32   snowflake-ish soft dot: a round glow with six
                             faint arms
  flame_atlas.png  256 x 256 flipbook of 4 x 4 frames of 64 x 64, frame 0 at
                             the top left, row by row: a flame rising, its
                             colour going from yellow-white to deep red and
                             its alpha fading out

Everything is computed from formulas and a fixed-seed generator, so every run
writes the same files. Needs only Python 3's standard library.

Run from the repository root: python3 tools/make_effect_textures.py
"""
import math
import os
import struct
import zlib

FOLDER = os.path.join("Data", "Effects", "Textures")


def clamp(value):
    return max(0, min(255, int(round(value))))


def smoothstep(edge0, edge1, x):
    t = max(0.0, min(1.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


class Picture:
    """RGBA pixels, rows from the top, written as an 8-bit RGBA PNG."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = bytearray(width * height * 4)

    def put(self, x, y, rgba):
        i = (y * self.width + x) * 4
        self.pixels[i:i + 4] = bytes(clamp(c) for c in rgba)

    def save(self, path):
        rows = b"".join(b"\0" + bytes(self.pixels[y * self.width * 4:(y + 1) * self.width * 4])
                        for y in range(self.height))

        def chunk(kind, data):
            return (struct.pack(">I", len(data)) + kind + data
                    + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
                    + chunk(b"IEND", b""))


class Lcg:
    """Small fixed-seed generator, so the noise does not depend on Python's."""

    def __init__(self, seed):
        self.state = seed

    def next01(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x7FFFFFFF


class ValueNoise:
    """Smooth noise from a grid of random values that wraps every `period` cells."""

    def __init__(self, seed, period=16):
        random = Lcg(seed)
        self.period = period
        self.values = [random.next01() for _ in range(period * period)]

    def at(self, x, y):
        x0, y0 = math.floor(x), math.floor(y)
        fx, fy = x - x0, y - y0
        sx, sy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        p = self.period

        def v(i, j):
            return self.values[(j % p) * p + (i % p)]

        top = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * sx
        bottom = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * sx
        return top + (bottom - top) * sy

    def fractal(self, x, y, octaves=4):
        total, scale, weight = 0.0, 1.0, 0.0
        for octave in range(octaves):
            amplitude = 0.5 ** octave
            total += self.at(x * scale + 3.1 * octave, y * scale + 1.7 * octave) * amplitude
            weight += amplitude
            scale *= 2.0
        return total / weight


def disc(size=64):
    picture = Picture(size, size)
    centre = size / 2
    for y in range(size):
        for x in range(size):
            r = math.hypot(x + 0.5 - centre, y + 0.5 - centre) / centre
            a = 1 - smoothstep(0.55, 1.0, r)
            picture.put(x, y, (255, 255, 255, 255 * a))
    return picture


def smoke(size=64):
    picture = Picture(size, size)
    noise = ValueNoise(7)
    centre = size / 2
    for y in range(size):
        for x in range(size):
            r = math.hypot(x + 0.5 - centre, y + 0.5 - centre) / centre
            n = noise.fractal(x / 8.0, y / 8.0)
            # The rim wobbles with the noise, so the puff is not a clean circle.
            falloff = 1 - smoothstep(0.25, 0.95 + 0.15 * (n - 0.5), r)
            a = falloff * (0.35 + 0.9 * n) ** 1.5
            grey = 170 + 70 * n
            picture.put(x, y, (grey, grey, grey + 6, 255 * min(1.0, a)))
    return picture


def spark(width=16, height=64):
    picture = Picture(width, height)
    centre = width / 2
    for y in range(height):
        along = (y + 0.5) / height
        length = math.sin(math.pi * along) ** 1.5
        for x in range(width):
            across = math.exp(-((x + 0.5 - centre) / 2.2) ** 2)
            core = across ** 4
            picture.put(x, y, (255, 200 + 55 * core, 90 + 165 * core, 255 * across * length))
    return picture


def trail(width=64, height=16):
    picture = Picture(width, height)
    centre = height / 2
    for y in range(height):
        across = math.exp(-((y + 0.5 - centre) / 3.2) ** 2)
        core = across ** 3
        for x in range(width):
            picture.put(x, y, (255, 225 + 30 * core, 200 + 55 * core, 255 * across))
    return picture


def snow(size=32):
    picture = Picture(size, size)
    centre = size / 2
    for y in range(size):
        for x in range(size):
            dx, dy = x + 0.5 - centre, y + 0.5 - centre
            r = math.hypot(dx, dy) / centre
            angle = math.atan2(dy, dx)
            glow = (1 - smoothstep(0.0, 0.7, r)) ** 1.5
            # Six arms: bright where the angle is near a multiple of 60 degrees.
            arms = abs(math.cos(3 * angle)) ** 24 * (1 - smoothstep(0.2, 0.95, r))
            a = min(1.0, glow + 0.55 * arms)
            picture.put(x, y, (235, 245, 255, 255 * a))
    return picture


def flame_atlas(frame=64, side=4):
    picture = Picture(frame * side, frame * side)
    noise = ValueNoise(3)
    count = side * side
    for k in range(count):
        life = k / (count - 1)  # 0 for the first frame, 1 for the last
        left, top = (k % side) * frame, (k // side) * frame
        # The flame's base rises and it thins as it burns out.
        base = 0.92 - 0.45 * life
        height = 0.62 - 0.22 * life
        width = 0.30 - 0.12 * life
        fade = 1 - smoothstep(0.4, 1.1, life)
        for y in range(frame):
            for x in range(frame):
                u = (x + 0.5) / frame - 0.5
                v = (y + 0.5) / frame  # 0 at the top
                up = (base - v) / height  # 0 at the base, 1 at the tip
                if up < -0.25 or up > 1.0:
                    picture.put(left + x, top + y, (0, 0, 0, 0))
                    continue
                n = noise.fractal(x / 10.0 + 2.0 * k, y / 7.0 + 3.5 * k)
                sway = 0.06 * (n - 0.5) * max(up, 0.0)
                # A teardrop: widest near the base, narrowing to a tip.
                if up >= 0.0:
                    half = width * (1 - up) ** 0.8
                else:  # a round bottom below the base
                    half = width * math.sqrt(max(0.0, 1 - (up / 0.25) ** 2))
                inside = 1 - smoothstep(0.6 * half, half + 0.02, abs(u - sway))
                body = inside * (0.6 + 0.6 * n) * (1 - smoothstep(0.7, 1.0, up))
                heat = max(0.0, min(1.0, (1 - abs(u) / max(half, 1e-3)) * (1 - up) * 1.4 - 0.6 * life))
                red = 255
                green = 60 + 180 * heat
                blue = 10 + 150 * heat ** 2
                picture.put(left + x, top + y, (red, green, blue, 255 * min(1.0, body) * fade))
    return picture


def main():
    os.makedirs(FOLDER, exist_ok=True)
    for name, picture in (("disc.png", disc()), ("smoke.png", smoke()), ("spark.png", spark()),
                          ("trail.png", trail()), ("snow.png", snow()), ("flame_atlas.png", flame_atlas())):
        path = os.path.join(FOLDER, name)
        picture.save(path)
        print(path)


if __name__ == "__main__":
    main()
