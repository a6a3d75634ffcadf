"""Runs the observed presenter on the demo talk under Xvfb, drives it through
hold 0, Next and Back three times and digit 0, then Escape, and prints the
figures it reports: main-loop ticks per second while playing, frames skipped
by the loop, key release to first moving frame, Back to still picture, start
to intro, peak memory."""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "real"))
import harness  # noqa: E402


def main():
    work = harness.demo_copy()
    try:
        with harness.Xvfb() as xvfb:
            show = harness.Program(xvfb, "presenter", work, {"ALSOFT_DRIVERS": "null"})
            show.path = os.path.join(harness.BUILD_DIR, "tests", "bench", "presenter_bench")
            with show:
                harness.start_show(xvfb, show)
                harness.wait_for_still(xvfb, 749, 120)
                for _ in range(3):
                    xvfb.press("Prior")
                    harness.wait_for_still(xvfb, 855, 30)
                    xvfb.press("BackSpace")
                    harness.wait_for_still(xvfb, 749, 30)
                xvfb.press("0")
                harness.wait_for_still(xvfb, 2511, 30)
                xvfb.press("Escape")
                harness.wait_until(lambda: "bench: peak memory" in show.output(), 30,
                                   what="the figures")
                figures = [line for line in show.output().splitlines() if line.startswith("bench:")]
    finally:
        harness.remove_dir(work)
    print("\n".join(figures))


if __name__ == "__main__":
    main()
