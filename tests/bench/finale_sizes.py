"""The finale frame at 1024 x 768, 1920 x 1080 and 3840 x 2160: finale_bench
(software renderer) under an Xvfb screen of each size, rounds alternating
between this build and, with --against, other build trees' finale_bench.
Prints each run's frame (pass + present's own work), the pass's wall and
process CPU time (medians of 100 passes) and the load average, then the
medians over the rounds; with --hash also whether the builds drew the same
pictures (the hashes then count in the times).

Usage: BUILD_DIR=build finale_sizes.py [--rounds N] [--sizes WxH,...] [--against OTHER_BUILD_DIR ...] [--hash]"""
import argparse
import os
import re
import statistics
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD_DIR = os.environ.get("BUILD_DIR", os.path.join(HERE, "..", "..", "build"))
SIZES = [(1024, 768), (1920, 1080), (3840, 2160)]
FIGURES = re.compile(r"^software .*frame median ([\d.]+) ms = pass of \d+ sprites median "
                     r"([\d.]+) ms \(process CPU ([\d.]+) ms\)", re.M)
HASH = re.compile(r"^software\s+pictures hash (\w+)", re.M)


def run(build, width, height, hashing):
    """(frame ms, pass ms, pass CPU ms, pictures hash or None) of one run."""
    program = os.path.join(build, "tests", "bench", "finale_bench")
    out = subprocess.run(["xvfb-run", "-a", "-s", f"-screen 0 {width}x{height}x24", program,
                          *(["--hash"] if hashing else [])],
                         capture_output=True, text=True, timeout=300, check=True).stdout
    found = FIGURES.search(out)
    if not found:
        raise RuntimeError(f"finale_bench printed no figures:\n{out}")
    picture = HASH.search(out)
    return (*map(float, found.groups()), picture[1] if picture else None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--against", action="append", default=[],
                        help="another build tree, run alternating with this one (may be repeated)")
    parser.add_argument("--hash", action="store_true")
    parser.add_argument("--sizes", default=",".join(f"{w}x{h}" for w, h in SIZES),
                        help="WxH,... (default all three)")
    args = parser.parse_args()
    sizes = [tuple(map(int, size.split("x"))) for size in args.sizes.split(",")]
    builds = {"this build": BUILD_DIR}
    for other in args.against:
        builds[other] = other
    results = {(name, size): [] for name in builds for size in sizes}
    for round_number in range(args.rounds):
        for size in sizes:
            for name, build in builds.items():
                load = os.getloadavg()[0]
                figures = run(build, *size, args.hash)
                results[(name, size)].append(figures)
                print(f"round {round_number + 1} {size[0]} x {size[1]} {name}: frame "
                      f"{figures[0]:.2f} ms, pass {figures[1]:.2f} ms, pass CPU {figures[2]:.2f} ms"
                      f"{', hash ' + figures[3] if figures[3] else ''} "
                      f"(load average {load:.1f})", flush=True)
    print("medians over the rounds (frame / pass / pass's process CPU, ms):")
    for size in sizes:
        for name in builds:
            runs = results[(name, size)]
            medians = [statistics.median(r[i] for r in runs) for i in range(3)]
            print(f"  {size[0]} x {size[1]} {name}: " + " / ".join(f"{m:.2f}" for m in medians))
        if args.hash and args.against:
            hashes = {r[3] for name in builds for r in results[(name, size)]}
            print(f"  {size[0]} x {size[1]} pictures {'the same' if len(hashes) == 1 else 'DIFFER'}")


if __name__ == "__main__":
    main()
