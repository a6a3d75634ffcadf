"""A private D-Bus session bus for the tests that talk to a desktop portal."""
import os
import subprocess

import harness

CONFIG = """<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path={folder}/bus</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
"""


def write_config(folder):
    """A bus configuration listening on FOLDER/bus that starts no services on
    demand: the machine's own portal never stands in, and nothing the bus
    would start outlives the test unseen. Returns its path."""
    path = os.path.join(folder, "bus.conf")
    with open(path, "w") as f:
        f.write(CONFIG.format(folder=folder))
    os.chmod(path, 0o644)
    return path


class PrivateBus:
    """Such a bus, run by us in a scratch folder; `address` is its address."""

    def __enter__(self):
        self.folder = harness.scratch_dir("velandor-bus-")
        self.proc = subprocess.Popen(
            ["dbus-daemon", f"--config-file={write_config(self.folder)}", "--nofork",
             "--print-address=1"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.address = self.proc.stdout.readline().strip()
        if not self.address:
            self.__exit__()
            raise RuntimeError("dbus-daemon did not start")
        return self

    def __exit__(self, *exc):
        harness.end_process(self.proc, 5)
        self.proc.stdout.close()
        harness.remove_dir(self.folder)
