"""What a user would otherwise do: the mpv program, full screen, driven through
its JSON IPC socket by a small script that holds the movie at the talk's hold
frames. The benchmark runs it beside the presenter as the peer.

Usage: mpv_peer.py MOVIE [--holds F,F,...] [--socket PATH]
Commands, one per line on standard input (the script's own keys):
  next  resume towards the next hold
  back  seek to 3 frames before the previous hold and play on to it
  quit  print the figures as one JSON line on standard output and end mpv
Standard output also carries {"mpv_pid": N} once the movie plays.

The control loop polls time-pos over the socket as fast as it can while the
movie plays (frame = round(time-pos x fps), the way the presenter's player
numbers frames) and pauses once a frame at or past the hold is reported; a
picture that went past the hold is moved back to it with an exact seek."""
import argparse
import json
import os
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
# The talk's hold frames, and Back moving the movie this many frames before a hold, as in
# the presenter.
from show_facts import BACK_FRAMES, HOLD_FRAMES  # noqa: E402

CONNECT_TIMEOUT = 20.0  # seconds for mpv to open its socket

# The same player settings as the presenter's embedded player, so the two
# differ in how they are driven, not in how they decode and show frames.
MPV_OPTIONS = ["--fs", "--vo=x11", "--hwdec=no", "--no-config", "--load-scripts=no",
               "--no-osc", "--osd-level=0", "--no-input-default-bindings",
               "--input-vo-keyboard=no", "--cursor-autohide=always", "--keep-open=yes",
               "--framedrop=no", "--hr-seek=yes", "--hr-seek-demuxer-offset=3.0", "--no-audio",
               "--sid=no", "--no-terminal", "--keepaspect=no"]


class Mpv:
    """One mpv process and its IPC socket, one request at a time."""

    def __init__(self, movie, socket_path):
        self.socket_path = socket_path
        self.proc = subprocess.Popen(["mpv", *MPV_OPTIONS, f"--input-ipc-server={socket_path}",
                                      movie], stdin=subprocess.DEVNULL,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.sock = self._connect()
        self.buffer = b""
        self.next_id = 0

    def _connect(self):
        deadline = time.monotonic() + CONNECT_TIMEOUT
        while True:
            try:
                sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                sock.connect(self.socket_path)
                return sock
            except OSError:
                sock.close()
                if time.monotonic() > deadline or self.proc.poll() is not None:
                    raise RuntimeError("mpv did not open its IPC socket")
                time.sleep(0.01)

    def request(self, *command):
        """Sends a command and returns its reply's data (None on an error reply);
        events arriving meanwhile are skipped."""
        self.next_id += 1
        message = {"command": list(command), "request_id": self.next_id}
        self.sock.sendall(json.dumps(message).encode() + b"\n")
        while True:
            while b"\n" not in self.buffer:
                chunk = self.sock.recv(65536)
                if not chunk:
                    raise RuntimeError("mpv closed its IPC socket")
                self.buffer += chunk
            line, self.buffer = self.buffer.split(b"\n", 1)
            reply = json.loads(line)
            if reply.get("request_id") == self.next_id:
                return reply.get("data") if reply.get("error") == "success" else None

    def close(self):
        try:
            self.request("quit")
        except (OSError, RuntimeError):
            pass
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class Peer:
    """The script's state: where the show should stand, and its figures."""

    def __init__(self, mpv, holds):
        self.mpv = mpv
        self.holds = holds
        self.fps = mpv.request("get_property", "container-fps") or 25.0
        self.target = 0
        self.held = False
        self.last_frame = -1  # -1 after a seek: a jump is not a skip
        self.queries = 0
        self.playing_seconds = 0.0
        self.last_step_at = None  # monotonic seconds of the last pass while playing
        self.frames_seen = 0
        self.frames_skipped = 0

    def frame(self):
        position = self.mpv.request("get_property", "time-pos")
        return None if position is None else int(round(position * self.fps))

    def seek(self, frame):
        self.mpv.request("seek", f"{frame / self.fps:.6f}", "absolute+exact")
        self.last_frame = -1

    def count(self, frame):
        if self.last_frame >= 0 and frame > self.last_frame + 1:
            self.frames_skipped += frame - self.last_frame - 1
        if frame != self.last_frame:
            self.frames_seen += 1
        self.last_frame = frame

    def hold(self):
        """Pauses, and puts a picture that ran past the hold back on it."""
        self.mpv.request("set_property", "pause", True)
        self.held = True
        hold = self.holds[self.target]
        if self.frame() != hold:
            self.seek(hold)

    def step(self):
        """One pass of the control loop while the movie plays: the time since the
        last pass counts as playing, as the presenter's benchmark counts ticks."""
        now = time.monotonic()
        if self.last_step_at is not None:
            self.playing_seconds += now - self.last_step_at
            self.queries += 1
        self.last_step_at = now
        frame = self.frame()
        if frame is not None:
            self.count(frame)
            if frame >= self.holds[self.target]:
                self.hold()
                self.last_step_at = None

    def command(self, word):
        if word == "next" and self.target + 1 < len(self.holds):
            self.target += 1
        elif word == "back":
            self.target = max(0, self.target - 1)
            self.seek(self.holds[self.target] - BACK_FRAMES)
        else:
            return
        self.held = False
        self.mpv.request("set_property", "pause", False)

    def figures(self):
        rate = self.queries / self.playing_seconds if self.playing_seconds else 0.0
        return {"queries_per_second": rate, "queries": self.queries,
                "playing_seconds": self.playing_seconds, "frames_seen": self.frames_seen,
                "frames_skipped": self.frames_skipped}


def run(peer):
    """Polls the movie while it plays; reads a command whenever one waits."""
    print(json.dumps({"mpv_pid": peer.mpv.proc.pid}), flush=True)
    pending = b""
    while True:
        ready, _, _ = select.select([0], [], [], 0.05 if peer.held else 0)
        if ready:
            chunk = os.read(0, 4096)
            if not chunk:
                return
            pending += chunk
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                word = line.decode().strip()
                if word == "quit":
                    return
                peer.command(word)
                peer.last_step_at = None
        elif not peer.held:
            peer.step()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("movie")
    parser.add_argument("--holds", help="comma-separated hold frames (default: the talk's)")
    parser.add_argument("--socket", help="IPC socket path (default: a fresh temporary one)")
    args = parser.parse_args()
    holds = [int(f) for f in args.holds.split(",")] if args.holds else HOLD_FRAMES
    # Terminated: end mpv too, through the finally below.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    folder = tempfile.mkdtemp(prefix="mpv-peer-")
    mpv = Mpv(args.movie, args.socket or os.path.join(folder, "socket"))
    try:
        peer = Peer(mpv, holds)
        run(peer)
        print(json.dumps(peer.figures()), flush=True)
    finally:
        mpv.close()
        if os.path.exists(os.path.join(folder, "socket")):
            os.remove(os.path.join(folder, "socket"))
        os.rmdir(folder)


if __name__ == "__main__":
    main()
