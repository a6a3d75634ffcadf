"""Draws the frames of the demo talk's movies as raw RGB on standard output.

Every frame shows its number large, the label of the hold it leads up to, and
a frame code near the bottom (laid out in show_facts.py, where the tests read
it too): the intro's frames carry the code INTRO_CODES + their number, so a
test can tell them from the main movie's. The blocks are large enough for the
code to survive XviD and MPEG-1 compression and scaling to 800 x 600. The main
movie is drawn for the built-in talk's holds. "short" draws the short demo
talk's movie, with its own holds. "short-toml" prints that talk's talk.toml.
"long" and "long-toml" do the same for the long demo talk: a minute of movie
that make-demo-talk.sh encodes at 1920 x 1080 with a key frame every 10 s.
Usage: demo_talk.py main|intro|short|long [FRAMES] | demo_talk.py short-toml|long-toml
"""
import subprocess
import sys

import numpy
from PIL import Image, ImageDraw, ImageFont

from show_facts import (BLOCK, CODE_BITS, CODE_BLOCKS, CODE_LEFT, CODE_TOP, HOLDS, INTRO_CODES,
                        INTRO_FRAMES, MAIN_FRAMES)

# The short demo talk (tools/make-demo-talk.sh DIR short), as its talk.toml lists them.
SHORT_HOLDS = [(60, "Anfang"), (130, "Idee"), (200, "Beispiel"), (270, "Schluss"),
               (345, "Abspann-ende")]
SHORT_FRAMES = 360  # the end of the show at 335 lies between the last two holds
# The long demo talk (tools/make-demo-talk.sh DIR long): holds deep inside their
# 250-frame key-frame interval (one at 240, the last before a key frame at 250),
# the second 9 s after the first, and one far away near the end of the minute.
LONG_HOLDS = [(60, "Anfang"), (240, "Tief"), (465, "Neun Sekunden"), (740, "Mitte"),
              (1240, "Weit weg"), (1490, "Abspann-ende")]
LONG_FRAMES = 1500  # the end of the show at 1480 lies between the last two holds
DEFAULT_FRAMES = {"main": MAIN_FRAMES, "intro": INTRO_FRAMES, "short": SHORT_FRAMES,
                  "long": LONG_FRAMES}
SHORT_TALK = """# The short demo talk: four holds, then the credits; the show ends past frame 335.
title = "Kurzvortrag"
movie = "Kurz.avi"
end_frame = 335
finale_from_frame = 280
zero_key_hold = 3

[[music]]
frame = 0
file = "music/anfang.ogg"
volume = 40

[[music]]
frame = 150
file = "music/mitte.ogg"
volume = 60
"""
LONG_TALK = """# The long demo talk: a 1080p H.264 movie, a key frame every 10 s.
title = "Langer Vortrag"
movie = "Lang.mp4"
end_frame = 1480
finale_from_frame = 1400
"""
TALKS = {"short": (SHORT_TALK, SHORT_HOLDS), "long": (LONG_TALK, LONG_HOLDS)}


def font_file(pattern):
    return subprocess.run(["fc-match", "-f", "%{file}", pattern], capture_output=True,
                          text=True, check=True).stdout


def segment_of(frame, holds):
    """Index of the hold the frame leads up to; len(holds) after the last."""
    for index, (hold_frame, _) in enumerate(holds):
        if frame <= hold_frame:
            return index
    return len(holds)


def base_frames(kind, holds):
    """One background picture per segment, label drawn, at 1024 x 768."""
    label_font = ImageFont.truetype(font_file("Liberation Sans:bold"), 40)
    small_font = ImageFont.truetype(font_file("Liberation Sans"), 28)
    pictures = []
    count = 1 if kind == "intro" else len(holds) + 1
    for index in range(count):
        hue = (index * 47) % 360
        background = Image.new("HSV", (1024, 768), (int(hue * 255 / 360), 140, 90)).convert("RGB")
        draw = ImageDraw.Draw(background)
        if kind == "intro":
            title, label = "Intro", "Velandor Demo"
        elif index < len(holds):
            title, label = f"Halt {index} (Bild {holds[index][0]})", holds[index][1]
        else:
            title, label = "Abspann", "Ende"
        draw.text((512, 120), title, font=small_font, fill=(230, 230, 230), anchor="mm")
        draw.text((512, 180), label, font=label_font, fill=(255, 255, 255), anchor="mm")
        draw.rectangle((CODE_LEFT - 16, CODE_TOP - 16, CODE_LEFT + CODE_BLOCKS * BLOCK + 15,
                        CODE_TOP + BLOCK + 15), fill=(128, 128, 128))
        pictures.append(numpy.asarray(background).copy())
    return pictures


def digit_glyphs():
    """Digits 0-9 as equal-sized RGB tiles, white on transparent-black mask."""
    font = ImageFont.truetype(font_file("Liberation Mono:bold"), 300)
    width = int(font.getlength("0"))
    glyphs = []
    for digit in "0123456789":
        tile = Image.new("L", (width, 300), 0)
        ImageDraw.Draw(tile).text((0, 0), digit, font=font, fill=255)
        glyphs.append(numpy.asarray(tile) > 127)
    return glyphs


def frame_code_bits(frame):
    bits = [(frame >> (CODE_BITS - 1 - i)) & 1 for i in range(CODE_BITS)]
    return [1] + bits + [sum(bits) % 2]


def draw_frame(picture, frame, code, glyphs):
    text = str(frame)
    height, width = glyphs[0].shape
    left = 512 - width * len(text) // 2
    for i, ch in enumerate(text):
        region = picture[280:280 + height, left + i * width:left + (i + 1) * width]
        region[glyphs[int(ch)]] = (255, 255, 255)
    for i, bit in enumerate(frame_code_bits(code)):
        x = CODE_LEFT + i * BLOCK
        picture[CODE_TOP:CODE_TOP + BLOCK, x:x + BLOCK] = 255 if bit else 0


def talk_toml(kind):
    head, hold_list = TALKS[kind]
    holds = "".join(f'\n[[hold]]\nframe = {frame}\nlabel = "{label}"\n'
                    for frame, label in hold_list)
    sys.stdout.write(head + holds)


def main():
    if sys.argv[1].endswith("-toml"):
        talk_toml(sys.argv[1][:-len("-toml")])
        return
    kind = sys.argv[1]
    frames = int(sys.argv[2]) if len(sys.argv) > 2 else DEFAULT_FRAMES[kind]
    holds = TALKS[kind][1] if kind in TALKS else HOLDS
    bases = base_frames(kind, holds)
    glyphs = digit_glyphs()
    out = sys.stdout.buffer
    picture = numpy.empty_like(bases[0])
    for frame in range(frames):
        numpy.copyto(picture, bases[0 if kind == "intro" else segment_of(frame, holds)])
        draw_frame(picture, frame, frame + (INTRO_CODES if kind == "intro" else 0), glyphs)
        out.write(picture.tobytes())
    out.flush()


if __name__ == "__main__":
    main()
