"""CPU time per minute of show, short: the real presenter unpaced and at 1,000
ticks a second, the mpv peer, and mpv undriven, each once over frames 25 to 250
of the demo talk's main movie (9 s). Prints the figures; judges nothing. The report
(tools/benchmarks.sh) measures the same up to hold 0, over several rounds.

Usage: cpu_bench.py [--last FRAME]"""
import argparse
import os

import compare
import harness

SHORT_LAST = 250


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--last", type=int, default=SHORT_LAST,
                        help="the stretch's last frame (default %(default)s)")
    last = parser.parse_args().last
    movie = os.path.join(harness.demo_talk_dir(), "Cinematics.avi")
    work = harness.demo_copy()
    try:
        unpaced = compare.run_real(work, [], last)
        paced = compare.run_real(work, ["--tick-rate", str(compare.PACED_RATE)], last)
    finally:
        harness.remove_dir(work)
    peer = compare.run_peer_stretch(movie, last)
    undriven = compare.run_mpv_undriven(movie, last)
    print(f"bench: CPU time per minute of show, frames {compare.cpu_time.STRETCH_FIRST}-{last}:")
    print(f"bench:   presenter unpaced: {unpaced['cpu_s_per_min']:.1f} s "
          f"(stretch {unpaced['cpu_stretch_s']:.2f} s)")
    print(f"bench:   presenter at {compare.PACED_RATE} Hz: {paced['cpu_s_per_min']:.1f} s "
          f"(stretch {paced['cpu_stretch_s']:.2f} s)")
    print(f"bench:   mpv peer: {peer['cpu_s_per_min']:.1f} s (its mpv's share "
          f"{peer['cpu_mpv_s_per_min']:.1f} s)")
    print(f"bench:   mpv undriven (no script): {undriven['cpu_s_per_min']:.1f} s")
    for name, theirs in (("peer", peer), ("mpv undriven", undriven)):
        if theirs["cpu_s_per_min"] > 0:
            print(f"bench:   ratio at {compare.PACED_RATE} Hz / {name}: "
                  f"{paced['cpu_s_per_min'] / theirs['cpu_s_per_min']:.2f}")


if __name__ == "__main__":
    main()
