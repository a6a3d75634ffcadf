"""The packaged user unit under a real systemd user manager, run as a user of
its own (velandor-unit, made when missing) with a delegated control group; where
the machine was not booted with systemd the manager runs in a private mount
namespace that says it was. The unit files are the package's, copied into the
user's unit folder; one drop-in points ExecStart at the built kiosk (the
packaged arguments kept), names the talk, silences the sound device and
shortens RestartSec to 1 s so that the start limit is reached in seconds.
The session script imports DISPLAY and starts the session target, which starts
the enabled unit: READY (active), the hold in its status, a frozen process
restarted by the watchdog, a stop within 5 s; a bad talk file fails once and is
not restarted; a missing movie is given up after the start limit. The running
manager rates the unit's exposure at most 2.5 and `verify` finds nothing.
Skips with the reason where the manager cannot run (not root, no cgroup
delegation, no systemd)."""
import os
import pwd
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

import harness
from demo_talk import SHORT_HOLDS

USER = "velandor-unit"
UNIT = "velandor-kiosk.service"
RATED = "velandor-kiosk-rated.service"  # the packaged unit as it is, never started
# Settings that make the service's own mount namespace; a container may refuse some.
NAMESPACE_SETTINGS = {"PrivateTmp", "PrivateMounts", "PrivateUsers", "ProtectSystem",
                      "ProtectHome", "ProtectKernelTunables", "ProtectKernelModules",
                      "ProtectKernelLogs", "ProtectControlGroups", "ProtectProc",
                      "ProtectHostname", "ProtectClock", "ProcSubset"}
SESSION_TARGET = "velandor-kiosk-session.target"
PACKAGING = os.path.join(harness.SOURCE_DIR, "packaging")
MANAGER = "/lib/systemd/systemd"
EXPOSURE_AT_MOST = 2.5
START_LIMIT = 10   # the packaged StartLimitBurst
STOP_WITHIN = 5.0  # seconds
WAIT = 60


def skip_reason():
    if os.geteuid() != 0:
        return "needs root: a user of its own, a delegated control group"
    if not os.path.exists(MANAGER) or not shutil.which("systemd-analyze"):
        return "no systemd on this machine"
    if not shutil.which("unshare") or not shutil.which("setpriv"):
        return "no unshare/setpriv"
    return None


def own_cgroups():
    """(mount point, path of this process's cgroup) of each hierarchy the
    manager uses: the unified one and, on a hybrid machine, name=systemd."""
    found = []
    with open("/proc/self/cgroup") as f:
        for line in f:
            number, controllers, path = line.rstrip("\n").split(":", 2)
            if controllers == "name=systemd":
                found.append(("/sys/fs/cgroup/systemd", path))
            elif number == "0" and controllers == "":
                unified = "/sys/fs/cgroup/unified"
                found.append((unified if os.path.ismount(unified) else "/sys/fs/cgroup", path))
    return found


class UserManager:
    """systemd --user for USER with its home in a folder of the build tree (the
    unit's /tmp is private), a runtime folder and a delegated cgroup."""

    def __init__(self, display):
        self.display = display
        self.root = tempfile.mkdtemp(prefix="velandor-unit-", dir=os.path.realpath(harness.BUILD_DIR))
        os.chmod(self.root, 0o755)
        self.home = os.path.join(self.root, "home")
        self.runtime = os.path.join(self.root, "run")
        self.cgroups = []
        self.proc = None

    def make_user(self):
        try:
            pwd.getpwnam(USER)
        except KeyError:
            subprocess.run(["useradd", "--system", "--no-create-home", "--shell",
                            "/usr/sbin/nologin", USER], check=True, capture_output=True)
        entry = pwd.getpwnam(USER)
        self.uid, self.gid = entry.pw_uid, entry.pw_gid
        null = subprocess.run(["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}",
                               "--init-groups", "sh", "-c", ": >/dev/null"], capture_output=True)
        if null.returncode != 0:
            # Some containers refuse /dev/null to every user but root, and the
            # manager gives each service /dev/null as its input: root's own
            # user manager runs the unit then, sandbox and all.
            print(f"{USER} cannot open /dev/null here: root's user manager instead", flush=True)
            self.uid = self.gid = 0

    def delegate(self):
        name = os.path.basename(self.root)
        for mount, path in own_cgroups():
            folder = os.path.join(mount, path.lstrip("/"), name)
            os.mkdir(folder)
            self.cgroups.append(folder)
            for dirpath, _, files in os.walk(folder):
                os.chown(dirpath, self.uid, self.gid)
                for f in files:
                    os.chown(os.path.join(dirpath, f), self.uid, self.gid)

    def start(self):
        self.make_user()
        os.makedirs(os.path.join(self.home, ".config", "systemd", "user"), exist_ok=True)
        os.makedirs(self.runtime, mode=0o700)
        try:
            self.delegate()
        except OSError as error:
            raise unittest.SkipTest(f"no control group to delegate: {error}")
        enter = "".join(f"echo $$ > {g}/cgroup.procs; " for g in self.cgroups)
        booted = "" if os.path.isdir("/run/systemd/system") else \
            "mount -t tmpfs tmpfs /run/systemd && mkdir /run/systemd/system && "
        env = ["env", "-i", f"HOME={self.home}", f"XDG_RUNTIME_DIR={self.runtime}",
               "PATH=/usr/bin:/bin", f"USER={USER}", "LANG=C.UTF-8"]
        script = (f"{enter}{booted}exec setpriv --reuid={self.uid} --regid={self.gid} "
                  f"--init-groups {' '.join(env)} {MANAGER} --user")
        self.chown_tree()
        self.log = open(os.path.join(self.root, "manager.log"), "wb")
        self.proc = subprocess.Popen(["unshare", "-m", "--propagation", "private", "sh", "-c", script],
                                     stdout=self.log, stderr=self.log, stdin=subprocess.DEVNULL)
        bus = os.path.join(self.runtime, "systemd", "private")

        def up():
            if self.proc.poll() is not None:
                raise unittest.SkipTest(f"systemd --user ended at once ({self.proc.returncode})")
            return os.path.exists(bus) and self.ctl("show-environment", check=False).returncode == 0
        harness.wait_until(up, 30, interval=0.1, what="the user manager")

    def chown_tree(self):
        for dirpath, dirs, files in os.walk(self.root):
            os.chown(dirpath, self.uid, self.gid)
            for f in files:
                os.chown(os.path.join(dirpath, f), self.uid, self.gid, follow_symlinks=False)

    def as_user(self, *args, check=True, extra=None):
        env = ["env", f"XDG_RUNTIME_DIR={self.runtime}", f"HOME={self.home}", "PATH=/usr/bin:/bin"]
        return subprocess.run(["setpriv", f"--reuid={self.uid}", f"--regid={self.gid}",
                               "--init-groups", *env, *(extra or []), *args],
                              capture_output=True, text=True, check=check, timeout=60)

    def refused_settings(self, lines):
        """The sandbox lines this machine cannot apply (the service fails with
        226/NAMESPACE: some containers refuse to remount /proc/sys, say), each
        tried alone on a transient service."""
        refused = []
        for line in lines:
            tried = self.as_user("systemd-run", "--user", "--wait", "--quiet", "-p", line,
                                 "/bin/true", check=False)
            if tried.returncode != 0:
                refused.append(line)
        return refused

    def ctl(self, *args, check=True):
        return self.as_user("systemctl", "--user", *args, check=check)

    def show(self, *props):
        out = self.ctl("show", UNIT, *(f"--property={p}" for p in props)).stdout
        return dict(line.split("=", 1) for line in out.splitlines() if "=" in line)

    def stop(self):
        if self.proc and self.proc.poll() is None:
            self.ctl("stop", UNIT, check=False)
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        for folder in reversed(self.cgroups):
            for _ in range(50):  # the manager's own sub-groups go with it
                self.remove_cgroup(folder)
                if not os.path.exists(folder):
                    break
                time.sleep(0.1)
        if hasattr(self, "log"):
            self.log.close()
        shutil.rmtree(self.root, ignore_errors=True)

    @staticmethod
    def remove_cgroup(folder):
        for dirpath, dirs, _ in os.walk(folder, topdown=False):
            try:
                os.rmdir(dirpath)
            except OSError:
                pass


@unittest.skipIf(skip_reason(), skip_reason() or "")
class KioskUnit(unittest.TestCase):
    def setUp(self):
        self.xvfb = harness.Xvfb(1920, 1080)
        self.xvfb.__enter__()
        self.addCleanup(self.xvfb.__exit__, None, None, None)
        self.manager = UserManager(self.xvfb.display)
        self.addCleanup(self.manager.stop)
        self.talk = os.path.join(self.manager.home, "talk")
        shutil.copytree(harness.demo_talk_dir("short"), self.talk,
                        ignore=shutil.ignore_patterns(".*"))
        self.manager.start()
        self.install_units()
        self.manager.ctl("enable", UNIT)

    def install_units(self):
        """The package's unit and target, a drop-in for the test, and an
        untouched copy of the unit under another name, which the manager rates."""
        folder = os.path.join(self.manager.home, ".config", "systemd", "user")
        for name in (UNIT, SESSION_TARGET):
            shutil.copy(os.path.join(PACKAGING, name), folder)
        with open(os.path.join(PACKAGING, UNIT)) as f:
            packaged = f.read()
        kiosk = os.path.realpath(os.path.join(harness.BUILD_DIR, "apps", "kiosk"))
        exec_start = next(line for line in packaged.splitlines() if line.startswith("ExecStart="))
        self.assertIn("/usr/bin/velandor-kiosk ", exec_start)
        with open(os.path.join(folder, RATED), "w") as f:  # the packaged path does not exist here
            f.write(packaged.replace("/usr/bin/velandor-kiosk ", kiosk + " "))
        self.rated = os.path.join(folder, RATED)
        sandbox = [line for line in packaged.splitlines()
                   if line.split("=")[0] in NAMESPACE_SETTINGS]
        refused = self.manager.refused_settings(sandbox)
        if refused:
            print(f"this machine cannot apply {refused}: turned off for the show here, "
                  "rated as packaged", flush=True)
        drop_in = os.path.join(folder, UNIT + ".d")
        os.makedirs(drop_in)
        with open(os.path.join(drop_in, "test.conf"), "w") as f:
            f.write("[Service]\nExecStart=\n" + exec_start.replace("/usr/bin/velandor-kiosk", kiosk)
                    + f"\nEnvironment=VELANDOR_TALK={self.talk}\n"
                    "Environment=SDL_AUDIODRIVER=dummy\nRestartSec=1\n"
                    f"StandardError=append:{self.manager.root}/kiosk.log\n"
                    + "".join(line.split("=")[0] + "=no\n" for line in refused))
        self.manager.chown_tree()
        self.manager.ctl("daemon-reload")

    def login(self):
        """What an X session's start-up does: the session script with DISPLAY."""
        started = self.manager.as_user(os.path.join(PACKAGING, "velandor-kiosk-session"),
                                       extra=[f"DISPLAY={self.xvfb.display}"], check=False)
        self.assertEqual(started.returncode, 0, started.stderr)

    def wait_state(self, what, timeout, **wanted):
        def reached():
            now = self.manager.show(*wanted)
            return all(now.get(k) == v for k, v in wanted.items()) and now
        return harness.wait_until(reached, timeout, interval=0.1, what=what)

    def wait_status(self, prefix, timeout):
        def told():
            text = self.manager.show("StatusText")["StatusText"]
            return text.startswith(prefix) and text
        return harness.wait_until(told, timeout, interval=0.1, what=f"status {prefix!r}")

    def test_ready_watchdog_stop_security_and_verify(self):
        self.login()
        self.wait_state("READY: active", WAIT, ActiveState="active", SubState="running")
        first = self.manager.show("MainPID")["MainPID"]
        self.wait_status(f"Hold 0: {SHORT_HOLDS[0][1]}", WAIT)  # LANG=C.UTF-8: English

        os.kill(int(first), signal.SIGSTOP)  # frozen: no WATCHDOG=1 any more
        frozen = time.monotonic()

        def restarted():
            now = self.manager.show("MainPID", "ActiveState", "NRestarts")
            return now["ActiveState"] == "active" and now["MainPID"] not in ("0", first) and now
        now = harness.wait_until(restarted, WAIT, interval=0.2, what="the watchdog's restart")
        print(f"restarted {time.monotonic() - frozen:.1f} s after the freeze", flush=True)
        self.assertEqual(now["NRestarts"], "1")
        self.wait_status("Hold 0", WAIT)

        exposure = self.manager.as_user("systemd-analyze", "--user", "security", RATED).stdout
        level = float(exposure.rsplit("Overall exposure level for", 1)[1].split(":")[1].split()[0])
        print(f"exposure {level}", flush=True)
        self.assertLessEqual(level, EXPOSURE_AT_MOST, exposure[-3000:])

        began = time.monotonic()
        self.manager.ctl("stop", UNIT)
        took = time.monotonic() - began
        print(f"stopped in {took:.2f} s", flush=True)
        self.assertLess(took, STOP_WITHIN)
        now = self.manager.show("ActiveState", "Result", "ExecMainStatus")
        self.assertEqual((now["ActiveState"], now["Result"]), ("inactive", "success"), now)

        man = os.path.join(self.manager.root, "man")  # where the package puts the page
        os.makedirs(os.path.join(man, "man1"))
        shutil.copy(os.path.join(PACKAGING, "velandor-kiosk.1"), os.path.join(man, "man1"))
        self.manager.chown_tree()
        verify = self.manager.as_user("systemd-analyze", "--user", "verify", self.rated,
                                      check=False, extra=[f"MANPATH={man}"])
        self.assertEqual((verify.returncode, verify.stdout + verify.stderr), (0, ""))

    def assert_stays_failed(self, restarts):
        """Failed with this many restarts, and no restart follows: RestartSec
        is 1 s here, so 3 s would see one."""
        def moved():
            return self.manager.show("NRestarts", "ActiveState") != \
                {"NRestarts": str(restarts), "ActiveState": "failed"}
        with self.assertRaises(TimeoutError, msg="restarted"):
            harness.wait_until(moved, 3, interval=0.2, what="a restart")

    def test_bad_talk_file_is_not_restarted_a_missing_movie_is_given_up(self):
        talk_toml = os.path.join(self.talk, "talk.toml")
        with open(talk_toml, "a") as f:
            f.write("\n[[hold\n")
        self.login()
        self.wait_state("the bad talk file's failure", WAIT, ActiveState="failed")
        now = self.manager.show("Result", "ExecMainStatus", "NRestarts")
        self.assertEqual((now["Result"], now["ExecMainStatus"], now["NRestarts"]),
                         ("exit-code", "2", "0"))
        self.assert_stays_failed(0)

        # A talk file's missing movie is a fault of the file (exit 2, above);
        # the built-in talk's missing movie fails the start with 1, which a
        # restart might cure, until the start limit says it will not.
        os.remove(talk_toml)
        self.manager.ctl("reset-failed", UNIT)
        began = time.monotonic()
        self.manager.ctl("start", UNIT, check=False)

        def given_up():
            now = self.manager.show("ActiveState", "NRestarts", "ExecMainStatus")
            return now["ActiveState"] == "failed" and now["NRestarts"] != "0" and now
        now = harness.wait_until(given_up, WAIT, interval=0.2, what="the start limit")
        print(f"given up after {time.monotonic() - began:.1f} s: {now}", flush=True)
        # Ten starts fail (the first and nine restarts); the tenth restart, counted, is refused.
        self.assertEqual((now["ExecMainStatus"], now["NRestarts"]), ("1", str(START_LIMIT)))
        self.assert_stays_failed(START_LIMIT)


if __name__ == "__main__":
    unittest.main()
