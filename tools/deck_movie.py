"""A talk's movie as a speaker makes one from a slide deck: the pages of a
real PDF (the beamer package's example conference talk, which Debian ships in
texlive-latex-recommended-doc), rendered with pdftoppm, each shown still for
its time, crossfaded into the next with ffmpeg's xfade, one slide slowly
zooming, encoded as H.264 in MP4. Used by the real tests and by the
benchmarks; the movies go to a scratch folder, never into the repository."""
import os
import subprocess

import numpy

DECK_PDF = "/usr/share/doc/texlive-doc/latex/beamer/beamerexample-conference-talk.pdf"
FPS = 25
FADE_SECONDS = 0.6
ZOOM_PER_FRAME = 0.0015  # the zooming slide grows by this share of its size a frame


def render_pages(pages, height, folder):
    """Each page as a PNG `height` pixels high, its aspect kept; the paths."""
    paths = []
    for page in pages:
        stem = os.path.join(folder, f"page{page}")
        subprocess.run(["pdftoppm", "-png", "-singlefile", "-f", str(page), "-l", str(page),
                        "-scale-to-y", str(height), "-scale-to-x", "-1", DECK_PDF, stem],
                       check=True, timeout=60)
        paths.append(stem + ".png")
    return paths


def slide_chain(index, size, frames, zoom):
    """The filter for input `index`: the page centred on white at `size`, as
    many frames as it is shown (still or zooming about its centre)."""
    width, height = size
    chain = (f"[{index}:v]scale={width}:{height}:force_original_aspect_ratio=decrease,"
             f"pad={width}:{height}:(ow-iw)/2:(oh-ih)/2:white,format=yuv420p")
    if zoom:
        # zoompan samples the page at whole pixels: it is drawn four times larger first,
        # so that the zoom moves smoothly instead of in steps of a pixel.
        chain += (f",scale={4 * width}:{4 * height},zoompan=z='1+{ZOOM_PER_FRAME}*on':"
                  f"x='iw/2-(iw/zoom/2)':y='ih/2-(ih/zoom/2)':d=1:s={width}x{height}:fps={FPS}")
    return chain + f",trim=end_frame={frames},setpts=PTS-STARTPTS[s{index}]"


def make_deck_movie(path, slides, size, gop, crf=23, threads=0, folder=None):
    """slides: (page, seconds fully shown, zooming) in order. Every slide is
    joined to the next by a FADE_SECONDS crossfade; a keyframe every `gop`
    frames. The pages are rendered into `folder` (the movie's by default)."""
    folder = folder or os.path.dirname(path)
    pngs = render_pages([page for page, _, _ in slides], size[1], folder)
    args = ["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y"]
    chains = []
    for index, ((_, seconds, zoom), png) in enumerate(zip(slides, pngs)):
        length = seconds + 2 * FADE_SECONDS  # faded in and out over its ends
        args += ["-loop", "1", "-framerate", str(FPS), "-t", f"{length:.3f}", "-i", png]
        chains.append(slide_chain(index, size, round(length * FPS), zoom))
    joined, offset = "s0", 0.0
    for index in range(1, len(slides)):
        offset += slides[index - 1][1] + FADE_SECONDS
        chains.append(f"[{joined}][s{index}]xfade=transition=fade:duration={FADE_SECONDS}:"
                      f"offset={offset:.3f}[x{index}]")
        joined = f"x{index}"
    args += ["-filter_complex", ";".join(chains), "-map", f"[{joined}]", "-c:v", "libx264",
             "-preset", "veryfast", "-crf", str(crf), "-g", str(gop), "-pix_fmt", "yuv420p",
             "-threads", str(threads), "-r", str(FPS), path]
    subprocess.run(args, check=True, timeout=600)


def nominal_stills(slides):
    """(first, end) frames in which each slide is meant to be fully shown, by
    the filter's own arithmetic: only a guide to where to look in the decoded
    movie, and where the zooming slide lies."""
    fade = round(FADE_SECONDS * FPS)
    spans, start = [], 0
    for index, (_, seconds, _) in enumerate(slides):
        end = start + round(seconds * FPS) + (fade if index in (0, len(slides) - 1) else 0)
        spans.append((start, end))
        start = end + fade
    return spans


def decoded_gray(path, size, blocks=(128, 72)):
    """Every decoded picture of the movie, its luma averaged over blocks (as
    ffmpeg's decoder and its gray conversion give it): float array [frame, y, x]."""
    width, height = size
    raw = subprocess.run(["ffmpeg", "-v", "error", "-nostdin", "-i", path, "-f", "rawvideo",
                          "-pix_fmt", "gray", "-"], capture_output=True, check=True,
                         timeout=300).stdout
    pictures = numpy.frombuffer(raw, numpy.uint8).reshape(-1, height, width)
    across, down = blocks
    assert width % across == 0 and height % down == 0, "blocks must divide the picture"
    shaped = pictures.reshape(len(pictures), down, height // down, across, width // across)
    return shaped.mean(axis=(2, 4))
