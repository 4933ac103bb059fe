#!/usr/bin/python3
"""Draws the bitmap font picture Data/Font/font.tga.

256 x 256 pixels, 32 bits, white glyphs whose alpha is the coverage, cut into
a 16 x 16 grid of 16-pixel cells; cell (c, r) holds glyph 16 r + c, and row 0
is the top row of the picture as seen. The text drawer advances 12 pixels per
glyph, so each glyph is centred in the left 12 pixels of its cell and narrowed
to at most 11 pixels of ink; the baseline is 12 pixels below the cell top,
which leaves room for descenders.

  glyphs 0..94     characters 32..126 in the regular face (set 0)
  glyphs 128..222  the same characters in the serif face (set 1)
  all other cells  empty

The file is an ordinary run-length-encoded TGA with the bottom row stored
first, so the texture's t = 1 is the top of the picture, where row 0 is.
Each glyph is drawn four times larger and box-filtered down, which gives the
coverage. Needs python3-pil (Debian's, hence /usr/bin/python3) and
fonts-dejavu-core; the output is the same on every run with those versions.

Run from the repository root: /usr/bin/python3 tools/make_font.py
"""
import os

from PIL import Image, ImageDraw, ImageFont

CELL = 16
ADVANCE = 12
MAX_INK = 11
BASELINE = 12
OVERSAMPLE = 4
FACE_SIZE = 14  # pixels per em at the final size
FACES = [
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",   # set 0
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",  # set 1
]
OUTPUT = os.path.join("Data", "Font", "font.tga")


def draw_glyph(font, character):
    """Coverage of one character as a CELL x CELL grey image."""
    big = CELL * OVERSAMPLE
    ink = Image.new("L", (big * 2, big), 0)
    ImageDraw.Draw(ink).text((big // 2, BASELINE * OVERSAMPLE), character, fill=255, font=font, anchor="ls")
    box = ink.getbbox()
    cell = Image.new("L", (big, big), 0)
    if box is None:
        return cell.resize((CELL, CELL), Image.BOX)
    left, top, right, bottom = box
    glyph = ink.crop((left, top, right, bottom))
    width = right - left
    if width > MAX_INK * OVERSAMPLE:
        width = MAX_INK * OVERSAMPLE
        glyph = glyph.resize((width, bottom - top), Image.LANCZOS)
    # Centred in the advance, on whole final pixels so every glyph is equally sharp.
    x = ((ADVANCE * OVERSAMPLE - width) // 2) // OVERSAMPLE * OVERSAMPLE
    cell.paste(glyph, (x, top))
    return cell.resize((CELL, CELL), Image.BOX)


def main():
    coverage = Image.new("L", (CELL * 16, CELL * 16), 0)
    for set_number, path in enumerate(FACES):
        font = ImageFont.truetype(path, FACE_SIZE * OVERSAMPLE)
        for code in range(32, 127):
            glyph = set_number * 128 + code - 32
            column, row = glyph % 16, glyph // 16
            coverage.paste(draw_glyph(font, chr(code)), (column * CELL, row * CELL))
    white = Image.new("L", coverage.size, 255)
    picture = Image.merge("RGBA", (white, white, white, coverage))
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    # Pillow stores TGA rows bottom first (origin bottom-left) unless told otherwise.
    picture.save(OUTPUT, compression="tga_rle", orientation=-1)


if __name__ == "__main__":
    main()
