#!/usr/bin/python3
"""Draws the demo's logo Data/Logo/m3dlogo.png: 200 x 60 RGBA.

"Morva" in a bold italic serif face, filled with a warm vertical gradient
(pale gold at the top to deep orange at the bottom), a thin dark outline, and
a soft orange glow around it that fades to full transparency well inside the
picture's edges. Everything outside the glow is transparent. Needs
python3-pil (Debian's, hence /usr/bin/python3) and fonts-dejavu-extra; the
output is the same on every run with those versions.

Run from the repository root: /usr/bin/python3 tools/make_logo.py
"""
import os

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

WIDTH, HEIGHT = 200, 60
FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSerif-BoldItalic.ttf"
TEXT = "Morva"
OUTPUT = os.path.join("Data", "Logo", "m3dlogo.png")
TOP_COLOUR = (255, 236, 160)
BOTTOM_COLOUR = (235, 110, 20)
GLOW_COLOUR = (255, 140, 40)


def text_mask(font):
    mask = Image.new("L", (WIDTH, HEIGHT), 0)
    draw = ImageDraw.Draw(mask)
    left, top, right, bottom = draw.textbbox((0, 0), TEXT, font=font)
    x = (WIDTH - (right - left)) // 2 - left
    y = (HEIGHT - (bottom - top)) // 2 - top
    draw.text((x, y), TEXT, fill=255, font=font)
    return mask


def main():
    font = ImageFont.truetype(FACE, 40)
    mask = text_mask(font)

    gradient = Image.new("RGB", (WIDTH, HEIGHT))
    for y in range(HEIGHT):
        t = y / (HEIGHT - 1)
        colour = tuple(int(round(a + (b - a) * t)) for a, b in zip(TOP_COLOUR, BOTTOM_COLOUR))
        ImageDraw.Draw(gradient).line([(0, y), (WIDTH, y)], fill=colour)

    outline = mask.filter(ImageFilter.MaxFilter(3))
    glow = outline.filter(ImageFilter.MaxFilter(3)).filter(ImageFilter.GaussianBlur(5))
    glow = glow.point(lambda v: min(255, v * 2))

    picture = Image.new("RGBA", (WIDTH, HEIGHT), GLOW_COLOUR + (0,))
    picture.putalpha(glow)
    dark = Image.new("RGBA", (WIDTH, HEIGHT), (60, 20, 0, 255))
    picture = Image.composite(dark, picture, outline)
    fill = gradient.convert("RGBA")
    picture = Image.composite(fill, picture, mask)
    # Alpha: the glow, the outline and the letters, whichever is strongest.
    picture.putalpha(ImageChops.lighter(glow, outline))

    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    picture.save(OUTPUT)


if __name__ == "__main__":
    main()
