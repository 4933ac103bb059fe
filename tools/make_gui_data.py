#!/usr/bin/python3
"""Draws the pictures of the GUI example under Data/Gui (all RGBA PNG):

  window.png                 320 x 200 window background: a dark blue panel
                             with a lighter 20-pixel title bar and a thin frame
  button1.png .. button4.png 112 x 28 push button "Play sound": frame 1 at
                             rest, then three steps of a brightening glow
  musicoff1..3.png           112 x 28 toggle button "Music: off", grey
  musicon1..3.png            112 x 28 toggle button "Music: on", green
  cursor.png                 16 x 16 arrow
  cursor_move.png            16 x 16 four-way arrow, shown over a title bar

Needs python3-pil (Debian's, hence /usr/bin/python3) and fonts-dejavu-core;
the output is the same on every run with those versions.

Run from the repository root: /usr/bin/python3 tools/make_gui_data.py
"""
import os

from PIL import Image, ImageDraw, ImageFont

OUTPUT = os.path.join("Data", "Gui")
FACE = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
WINDOW_SIZE = (320, 200)
TITLE_BAR_HEIGHT = 20
BUTTON_SIZE = (112, 28)


def save(picture, name):
    picture.save(os.path.join(OUTPUT, name))


def window():
    width, height = WINDOW_SIZE
    picture = Image.new("RGBA", WINDOW_SIZE, (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    for y in range(height):
        t = y / (height - 1)
        colour = (int(28 + 10 * t), int(36 + 14 * t), int(64 + 30 * t), 235)
        draw.line([(0, y), (width, y)], fill=colour)
    for y in range(TITLE_BAR_HEIGHT):
        t = y / (TITLE_BAR_HEIGHT - 1)
        draw.line([(0, y), (width, y)], fill=(int(70 - 20 * t), int(100 - 25 * t), int(170 - 30 * t), 255))
    draw.line([(0, TITLE_BAR_HEIGHT), (width, TITLE_BAR_HEIGHT)], fill=(150, 180, 240, 255))
    draw.rectangle([0, 0, width - 1, height - 1], outline=(150, 180, 240, 255))
    save(picture, "window.png")


def button(name, label, base, glow, frames):
    font = ImageFont.truetype(FACE, 12)
    width, height = BUTTON_SIZE
    for frame in range(frames):
        # 0 at rest, 1 fully lit on the last frame.
        t = frame / (frames - 1)
        fill = tuple(int(c + (g - c) * t) for c, g in zip(base, glow)) + (255,)
        picture = Image.new("RGBA", BUTTON_SIZE, (0, 0, 0, 0))
        draw = ImageDraw.Draw(picture)
        draw.rounded_rectangle([0, 0, width - 1, height - 1], radius=6, fill=fill,
                               outline=(230, 235, 255, 255), width=1 + (1 if t > 0.5 else 0))
        left, top, right, bottom = draw.textbbox((0, 0), label, font=font)
        x = (width - (right - left)) // 2 - left
        y = (height - (bottom - top)) // 2 - top
        draw.text((x + 1, y + 1), label, fill=(0, 0, 0, 160), font=font)
        draw.text((x, y), label, fill=(255, 255, 255, 255), font=font)
        save(picture, "%s%d.png" % (name, frame + 1))


def arrow_cursor():
    picture = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    outline = [(0, 0), (0, 13), (4, 10), (7, 15), (9, 14), (6, 9), (11, 9)]
    draw.polygon(outline, fill=(255, 255, 255, 255), outline=(0, 0, 0, 255))
    save(picture, "cursor.png")


def move_cursor():
    picture = Image.new("RGBA", (16, 16), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    white, black = (255, 255, 255, 255), (0, 0, 0, 255)
    draw.rectangle([6, 2, 9, 13], fill=white, outline=black)
    draw.rectangle([2, 6, 13, 9], fill=white, outline=black)
    for tip in ([(7, 0), (8, 0), (11, 3), (4, 3)], [(7, 15), (8, 15), (11, 12), (4, 12)],
                [(0, 7), (0, 8), (3, 11), (3, 4)], [(15, 7), (15, 8), (12, 11), (12, 4)]):
        draw.polygon(tip, fill=white, outline=black)
    draw.rectangle([7, 3, 8, 12], fill=white)
    draw.rectangle([3, 7, 12, 8], fill=white)
    save(picture, "cursor_move.png")


def main():
    os.makedirs(OUTPUT, exist_ok=True)
    window()
    button("button", "Play sound", (60, 80, 150), (110, 160, 255), 4)
    button("musicoff", "Music: off", (80, 80, 90), (140, 140, 160), 3)
    button("musicon", "Music: on", (30, 120, 60), (70, 210, 110), 3)
    arrow_cursor()
    move_cursor()


if __name__ == "__main__":
    main()
