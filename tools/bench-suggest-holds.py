#!/usr/bin/python3
"""--suggest-holds against ffmpeg's freezedetect, the tool a user would use
instead, on 1080p25 H.264 decks of 1 and 60 minutes made from a real PDF
(tools/deck_movie.py), and --check's full read of the same movies. Rounds
alternate the order of the programs; the medians are printed as a Markdown
table for docs/benchmarks.md, with the machine's load.

    tools/bench-suggest-holds.py [BUILD_DIR] [ROUNDS] [WHAT]

WHAT: the runs to time, comma-separated, of ours, freezedetect and check
(all three by default).

The movies are made once into /tmp/velandor-bench-holds (kept for reruns)."""
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import deck_movie  # noqa: E402

FOLDER = "/tmp/velandor-bench-holds"
SIZE = (1920, 1080)
# Ten slides filling exactly a minute: 10 x 5.34 s shown + 11 x 0.6 s of fades.
SLIDES = [(page, 5.34, page == 5) for page in range(1, 11)]
FREEZEDETECT = "freezedetect=n=-60dB:d=1"


def make_movies():
    os.makedirs(FOLDER, exist_ok=True)
    one = os.path.join(FOLDER, "deck-1min.mp4")
    sixty = os.path.join(FOLDER, "deck-60min.mp4")
    if not os.path.exists(one):
        deck_movie.make_deck_movie(one, SLIDES, SIZE, gop=250)
    if not os.path.exists(sixty):
        listing = os.path.join(FOLDER, "sixty.txt")
        with open(listing, "w") as f:
            f.write("file 'deck-1min.mp4'\n" * 60)
        subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f",
                        "concat", "-safe", "0", "-i", listing, "-c", "copy", sixty], check=True)
    return [("1 minute", one), ("60 minutes", sixty)]


def timed(args, cwd):
    start = time.monotonic()
    done = subprocess.run(args, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    seconds = time.monotonic() - start
    if done.returncode != 0:
        sys.exit(f"{args[0]} failed: {done.stderr.decode(errors='replace')[-500:]}")
    return seconds, done


def check_folder(movie):
    """A talk folder whose talk.toml names the movie, for --check to read it through."""
    folder = os.path.join(FOLDER, "check-" + os.path.basename(movie))
    os.makedirs(folder, exist_ok=True)
    link = os.path.join(folder, os.path.basename(movie))
    if not os.path.exists(link):
        os.symlink(movie, link)
    with open(os.path.join(folder, "talk.toml"), "w") as f:
        f.write(f"title = 'Bench'\nmovie = '{os.path.basename(movie)}'\nend_frame = 100\n"
                "finale_from_frame = 100\n[[hold]]\nframe = 10\n")
    return folder


def commands(presenter, movie):
    return {
        "ours": [presenter, "--suggest-holds", movie],
        "freezedetect": ["ffmpeg", "-hide_banner", "-nostdin", "-i", movie, "-vf", FREEZEDETECT,
                         "-an", "-f", "null", "-"],
        "check": [presenter, "--talk", check_folder(movie), "--check"],
    }


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    what = sys.argv[3].split(",") if len(sys.argv) > 3 else ["ours", "freezedetect", "check"]
    presenter = os.path.abspath(os.path.join(build, "apps", "presenter"))
    movies = make_movies()
    load_before = os.getloadavg()
    rows = []
    for name, movie in movies:
        runs = {key: args for key, args in commands(presenter, movie).items() if key in what}
        times = {key: [] for key in runs}
        for round_index in range(rounds):
            order = list(runs) if round_index % 2 == 0 else list(reversed(runs))
            for key in order:
                times[key].append(timed(runs[key], FOLDER)[0])
        rows.append((name, {key: statistics.median(values) for key, values in times.items()},
                     times))
    load_after = os.getloadavg()
    print(f"cores: {os.cpu_count()}; load average (1, 5, 15 min): "
          f"{' '.join(f'{v:.2f}' for v in load_before)} before, "
          f"{' '.join(f'{v:.2f}' for v in load_after)} after; rounds: {rounds}\n")
    print("| Movie (1080p25 H.264) | `--suggest-holds` s | `freezedetect` s | ratio ours ÷ "
          "freezedetect | `--check` s |")
    print("|---|---:|---:|---:|---:|")
    for name, median, _ in rows:
        ours, peer, check = (median.get(key, float("nan")) for key in ("ours", "freezedetect",
                                                                        "check"))
        print(f"| {name} | {ours:.1f} | {peer:.1f} | {ours / peer:.2f} | {check:.1f} |")
    print()
    for name, _, times in rows:
        print(f"{name}: " + "; ".join(f"{key} " + ", ".join(f"{t:.1f}" for t in values)
                                      for key, values in times.items()))


if __name__ == "__main__":
    main()
