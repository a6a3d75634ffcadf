"""The long soak's runner (tools/soak.sh starts it): the kiosk under an Xvfb of
its own, a notification socket standing in for the service manager, one
sample at the same point of every cycle, a Markdown report with slopes.
Usage: soak.py HOURS OUT KIOSK TALK"""
import csv
import math
import os
import re
import signal
import socket
import subprocess
import sys
import time

SIZE = "1920x1080x24"
REPORT_EVERY = 10  # cycles between two rewrites of the report
DAY = 86400.0
# Sampled figures: (key, unit, what it is)
FIGURES = [
    ("rss_kib", "KiB", "resident memory (VmRSS)"),
    ("pss_kib", "KiB", "proportional memory (Pss)"),
    ("anon_kib", "KiB", "anonymous resident memory (RssAnon)"),
    ("fds", "", "open file descriptors"),
    ("threads", "", "threads"),
    ("maps", "", "memory mappings"),
    ("x_windows", "", "X windows"),
    ("x_pixmaps", "", "X pixmaps"),
    ("x_gcs", "", "X graphics contexts"),
    ("x_pictures", "", "X pictures (Render)"),
    ("x_other", "", "other X resources (fonts, cursors, unknown)"),
    ("x_pixmap_kib", "KiB", "X pixmap memory"),
    ("x_total_bytes", "bytes", "X server memory for the kiosk (xrestop total)"),
    ("cycle_s", "s", "cycle time"),
]


def start_xvfb():
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", SIZE,
                             "-nolisten", "tcp", "+extension", "MIT-SHM", "-noreset"],
                            pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    os.close(write_fd)
    with os.fdopen(read_fd) as pipe:
        number = pipe.readline().strip()
    if not number:
        proc.kill()
        sys.exit("soak: Xvfb did not start")
    return proc, ":" + number


def proc_fields(path):
    fields = {}
    with open(path) as f:
        for line in f:
            key, _, value = line.partition(":")
            fields[key.strip()] = value.split()
    return fields


def x_resources(display, pid):
    """The kiosk's X resources as xrestop reads them from the server (XRes):
    the block of the client with the kiosk's process id, or, where the server
    does not know it, every client but the server's own and xrestop."""
    text = subprocess.run(["xrestop", "-b", "-m", "1", "-display", display],
                          capture_output=True, text=True, timeout=30).stdout
    blocks = []
    for line in text.splitlines():
        head = re.match(r"\d+ - (.*) \( PID:\s*(\S+)\s*\):", line)
        if head:
            blocks.append({"name": head.group(1), "pid": head.group(2)})
            continue
        key, sep, value = line.partition(":")
        if sep and blocks:
            blocks[-1][key.strip()] = value.strip().lstrip("~")
    own = [b for b in blocks if b["pid"] == str(pid)]
    if not own:
        own = [b for b in blocks if b["name"] != "xrestop" and b.get("res_base") != "0"]

    def total(key):
        return sum(int(b.get(key, "0") or 0) for b in own)
    return {"x_windows": total("windows"), "x_pixmaps": total("pixmaps"),
            "x_gcs": total("GCs"), "x_pictures": total("pictures"),
            "x_other": total("unknowns") + total("fonts") + total("cursors"),
            "x_pixmap_kib": round(total("pixmap bytes") / 1024),
            "x_total_bytes": total("total bytes")}


def sample(pid, display):
    status = proc_fields(f"/proc/{pid}/status")
    rollup = proc_fields(f"/proc/{pid}/smaps_rollup")
    with open(f"/proc/{pid}/maps") as f:
        maps = sum(1 for _ in f)
    row = {"rss_kib": int(status["VmRSS"][0]), "pss_kib": int(rollup["Pss"][0]),
           "anon_kib": int(status["RssAnon"][0]), "threads": int(status["Threads"][0]),
           "fds": len(os.listdir(f"/proc/{pid}/fd")), "maps": maps}
    row.update(x_resources(display, pid))
    return row


def least_squares(xs, ys):
    """Slope and its standard error of y over x; (None, None) below 3 points."""
    n = len(xs)
    if n < 3:
        return None, None
    mx, my = sum(xs) / n, sum(ys) / n
    sxx = sum((x - mx) ** 2 for x in xs)
    if sxx == 0:
        return None, None
    slope = sum((x - mx) * (y - my) for x, y in zip(xs, ys)) / sxx
    residual = sum((y - my - slope * (x - mx)) ** 2 for x, y in zip(xs, ys))
    return slope, math.sqrt(residual / (n - 2) / sxx)


def figure(value):
    if value is None:
        return "-"
    return f"{value:.0f}" if abs(value) >= 100 else f"{value:.3g}"


def slope_cells(rows, key):
    xs = [r["t_s"] / DAY for r in rows if r.get(key) not in (None, "")]
    ys = [float(r[key]) for r in rows if r.get(key) not in (None, "")]
    slope, error = least_squares(xs, ys)
    if slope is None:
        return "-", "-"
    mean = sum(ys) / len(ys)
    share = f"{100 * slope / mean:+.2f} %" if mean else "-"
    return f"{figure(slope)} ± {figure(2 * error)}", share


def write_report(path, rows, state):
    lines = ["# Kiosk soak", "",
             f"- Talk: the short demo talk; screen {SIZE} (Xvfb); sound: SDL's dummy device.",
             f"- Started {state['started']} UTC, planned {state['hours']} h; "
             f"{state['note']}.",
             f"- Cycles sampled: {len(rows)}, at the first hold's status line "
             f"(\"{state.get('point', '?')}\") of every cycle.",
             "- Slope: least squares over the samples after the first cycle, per day, "
             "± twice its standard error; share: slope per day against the mean.", ""]
    body = rows[1:] if len(rows) > 3 else rows
    half = body[len(body) // 2:]
    lines += ["| figure | first | last | min | max | slope/day | share/day "
              "| slope/day, 2nd half |",
              "|---|---|---|---|---|---|---|---|"]
    for key, unit, name in FIGURES:
        values = [float(r[key]) for r in body if r.get(key) not in (None, "")]
        if not values:
            continue
        slope, share = slope_cells(body, key)
        late, _ = slope_cells(half, key)
        label = f"{name} ({unit})" if unit else name
        lines.append(f"| {label} | {figure(values[0])} | {figure(values[-1])} | "
                     f"{figure(min(values))} | {figure(max(values))} | {slope} | {share} | "
                     f"{late} |")
    lines += ["", f"Raw samples: `{state['csv']}`; the kiosk's standard error: "
              f"`{state['log']}`.", ""]
    tmp = path + ".tmp"
    with open(tmp, "w") as f:
        f.write("\n".join(lines))
    os.replace(tmp, path)


def main():
    hours, out, kiosk, talk = float(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
    run = os.path.dirname(os.path.dirname(kiosk))
    home = os.path.join(run, "home")
    for sub in ("", "config", "data", "tmp"):
        os.makedirs(os.path.join(home, sub), exist_ok=True)
    notify_path = os.path.join(run, "notify")
    if os.path.exists(notify_path):
        os.remove(notify_path)
    sock = socket.socket(socket.AF_UNIX, socket.SOCK_DGRAM)
    sock.bind(notify_path)
    sock.settimeout(1.0)
    xvfb, display = start_xvfb()
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": display,
           "HOME": home, "XDG_CONFIG_HOME": os.path.join(home, "config"),
           "XDG_DATA_HOME": os.path.join(home, "data"), "TMPDIR": os.path.join(home, "tmp"),
           "SDL_AUDIODRIVER": "dummy", "NOTIFY_SOCKET": notify_path, "LANG": "C.UTF-8"}
    log_path = os.path.join(out, "kiosk.log")
    csv_path = os.path.join(out, "samples.csv")
    report_path = os.path.join(out, "report.md")
    state = {"started": time.strftime("%Y-%m-%d %H:%M", time.gmtime()), "hours": hours,
             "note": "running", "csv": csv_path, "log": log_path}
    log = open(log_path, "wb")
    show = subprocess.Popen([kiosk, "--unattended", "--tick-rate", "1000", "--talk", talk],
                            cwd=talk, env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=log)
    stopping = []
    signal.signal(signal.SIGTERM, lambda *_: stopping.append("stopped by a signal"))
    signal.signal(signal.SIGINT, lambda *_: stopping.append("stopped by a signal"))
    began = time.monotonic()
    end = began + hours * 3600
    rows, point, last_status, last_cycle = [], None, None, None
    keys = ["t_s", "utc"] + [k for k, _, _ in FIGURES]
    with open(csv_path, "w", newline="") as f, open(os.path.join(out, "notify.log"), "w") as nlog:
        writer = csv.DictWriter(f, fieldnames=keys)
        writer.writeheader()
        while not stopping and time.monotonic() < end:
            if show.poll() is not None:
                stopping.append(f"the kiosk ended by itself with exit code {show.returncode}")
                break
            try:
                data = sock.recv(4096).decode("utf-8", "replace")
            except socket.timeout:
                continue
            now = time.monotonic()
            for line in data.splitlines():
                if line.startswith("WATCHDOG="):
                    continue
                nlog.write(f"{now - began:.3f} {line}\n")
                if not line.startswith("STATUS="):
                    continue
                text = line[len("STATUS="):]
                # The first hold's line, in either language of the status.
                if point is None and text.startswith(("Hold ", "Halt ")):
                    point = text
                    state["point"] = text
                if text == point and last_status != point:
                    row = {"t_s": round(now - began, 3),
                           "utc": time.strftime("%H:%M:%S", time.gmtime()),
                           "cycle_s": "" if last_cycle is None else round(now - last_cycle, 3)}
                    row.update(sample(show.pid, display))
                    last_cycle = now
                    rows.append(row)
                    writer.writerow(row)
                    f.flush()
                    if len(rows) % REPORT_EVERY == 1:
                        write_report(report_path, rows, state)
                last_status = text
            nlog.flush()
    if not stopping:
        stopping.append(f"ran the planned {hours} h")
    if show.poll() is None:
        show.terminate()
        try:
            show.wait(30)
        except subprocess.TimeoutExpired:
            show.kill()
            show.wait()
        stopping.append(f"the kiosk's exit code on SIGTERM: {show.returncode}")
    xvfb.terminate()
    xvfb.wait(10)
    sock.close()
    os.remove(notify_path)
    state["note"] = "; ".join(stopping) + f"; ended {time.strftime('%H:%M', time.gmtime())} UTC"
    write_report(report_path, rows, state)
    print(f"soak: {len(rows)} cycles; report {report_path}")


if __name__ == "__main__":
    main()
