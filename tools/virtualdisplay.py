# SPDX-License-Identifier: GPL-3.0-or-later
"""What the scripts that drive the real program share: building the release
program, a virtual X display of their own, and the windows and controls as the
program titles and places them."""

import os
import re
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "kit"))
import xdisplay  # noqa: E402

MAIN = "Norvalis Spoken Numbers"
PRESENTATION = "Norvalis Numbers \u2013 Presentation"
RECALL = "Norvalis Numbers \u2013 Recall"
RESULTS = "Norvalis Numbers \u2013 Results"


def build_release(who):
    """Builds the `release` preset (the program alone, optimised) and returns the program's path."""
    for step in (["cmake", "--preset", "release"], ["cmake", "--build", "--preset", "release", "-j2"]):
        done = subprocess.run(step, cwd=ROOT, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        if done.returncode != 0:
            sys.exit("%s: the build failed\n%s" % (who, done.stdout))
    return os.path.join(ROOT, "build", "release", "norvalis-numbers")


def settings_list(main_geometry, index):
    """The centre of the settings panel's drop-down `index` (0 type of run,
    1 time per number, 2 questions, 3 digits) on the screen."""
    x, y, w, h = main_geometry
    px, py = x + (w - 750) // 2, y + h - 350
    return px + 283 + 137 // 2, py + 33 + 39 * index + 12


def start_button(main_geometry):
    x, y, w, h = main_geometry
    return x + w // 2, y + h - 350 + 270 - 60 + 22


class Display:
    """A private X display (kit/xdisplay.py), and the X tools run against it."""

    def __init__(self, work, screen, who):
        self.who = who
        try:
            self.display = xdisplay.Display(screen, runtime_dir=work)
        except xdisplay.DisplayError as error:
            sys.exit("%s: %s" % (who, error))
        self.env = self.display.env

    def run(self, *args):
        return subprocess.run(args, env=self.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                              text=True).stdout

    def window_id(self, name):
        """The id of the visible window called `name`, or None."""
        for wid in self.run("xdotool", "search", "--onlyvisible", "--name", "^%s$" % name).split():
            if self.geometry(wid)[2] > 1:
                return wid
        return None

    def geometry(self, wid):
        shell = dict(line.split("=", 1) for line in self.run(
            "xdotool", "getwindowgeometry", "--shell", wid).split() if "=" in line)
        return tuple(int(shell.get(k, 0)) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def window(self, name):
        """The geometry (x, y, w, h) of the visible window called `name`, or None."""
        wid = self.window_id(name)
        return self.geometry(wid) if wid else None

    def wait_for(self, name, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            geometry = self.window(name)
            if geometry:
                return geometry
            time.sleep(0.2)
        sys.exit("%s: no window %s after %d s" % (self.who, name, timeout))

    def wait_gone(self, name, timeout):
        deadline = time.monotonic() + timeout
        while self.window(name) and time.monotonic() < deadline:
            time.sleep(0.2)

    def click(self, x, y):
        self.run("xdotool", "mousemove", "--sync", str(x), str(y), "click", "1")

    def keys(self, *names):
        self.run("xdotool", "key", *names)

    def choose(self, main_geometry, index, *keys):
        """Opens the settings drop-down `index`, presses `keys` in its list and takes the item."""
        self.click(*settings_list(main_geometry, index))
        time.sleep(0.3)
        self.keys(*keys, "Return")
        time.sleep(0.2)

    def top_level_windows(self):
        return len(re.findall(r'^\s+0x', self.run("xwininfo", "-root", "-children"), re.M))

    def stop(self):
        self.display.stop()
