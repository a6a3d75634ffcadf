"""Runs the observed presenter on the demo talk under Xvfb, drives it through
hold 0, Next and Back three times and digit 0, then Escape, and prints the
figures it reports: main-loop ticks per second while playing, frames skipped
by the loop, key release to first moving frame, Back to still picture, start
to intro, peak memory.

--split: the screen is two monitors (`xrandr --setmonitor`), the show on the
left one. --console: as --split, with the presenter console on the right one
(its stills made in the background), to compare start-up and key figures with
and without it on the same screen."""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "real"))
import harness  # noqa: E402
from show_facts import HOLD_FRAMES, ZERO_KEY_HOLD  # noqa: E402

SINGLE = ("screen", 0, 0, 1024, 768)
LEFT = ("LEFT", 0, 0, 1024, 768)
PULT = ("PULT", 1024, 0, 1280, 720)


def drive(xvfb, show, monitor):
    harness.start_show(xvfb, show)
    harness.wait_for_still_at(xvfb, HOLD_FRAMES[0], 120, monitor)
    for _ in range(3):
        xvfb.press("Prior")
        harness.wait_for_still_at(xvfb, HOLD_FRAMES[1], 30, monitor)
        xvfb.press("BackSpace")
        harness.wait_for_still_at(xvfb, HOLD_FRAMES[0], 30, monitor)
    xvfb.press("0")
    harness.wait_for_still_at(xvfb, HOLD_FRAMES[ZERO_KEY_HOLD], 30, monitor)
    xvfb.press("Escape")
    harness.wait_until(lambda: "bench: peak memory" in show.output(), 30, what="the figures")
    return [line for line in show.output().splitlines() if line.startswith("bench:")]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--split", action="store_true", help="two monitors, the show on the left")
    parser.add_argument("--console", action="store_true", help="--split and a console on the right")
    given = parser.parse_args()
    split = given.split or given.console
    args = ["--screen", "LEFT"] if split else []
    if given.console:
        args += ["--console", "PULT"]
    work = harness.demo_copy()
    try:
        size = (LEFT[3] + PULT[3], LEFT[4]) if split else (SINGLE[3], SINGLE[4])
        with harness.Xvfb(*size) as xvfb:
            if split:
                harness.split_screen(xvfb, [LEFT, PULT])
            show = harness.Program(xvfb, "presenter", work, harness.SILENT_SOUND, args)
            show.path = os.path.join(harness.BUILD_DIR, "tests", "bench", "presenter_bench")
            with show:
                figures = drive(xvfb, show, LEFT if split else SINGLE)
    finally:
        harness.remove_dir(work)
    print("\n".join(figures))


if __name__ == "__main__":
    main()
