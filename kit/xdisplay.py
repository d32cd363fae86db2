#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A private X display for scripts: an Xvfb server on a free display number,
optionally with a window manager (openbox) on it. xdisplay.h starts the same
for C++.

As a module:   display = xdisplay.Display((1280, 1024)); ...; display.stop()
               (display.env is the environment for programs on it)
As a command:  kit/xdisplay.py [--screen 1280x1024x24] [--window-manager] -- COMMAND [ARGUMENT...]
               runs COMMAND on a display of its own, with DISPLAY set and a
               private XDG_RUNTIME_DIR, stops the display after it and exits
               with COMMAND's status."""

import argparse
import os
import select
import shutil
import subprocess
import sys
import tempfile
import time


class DisplayError(RuntimeError):
    pass


class Display:
    """An Xvfb server of its own (and a window manager, if asked), stopped by stop()."""

    def __init__(self, screen, depth=24, window_manager=False, runtime_dir=None, preexec_fn=None, timeout=20):
        """`screen` is (width, height). Programs started with `env` find the
        display, no other window system, and `runtime_dir` (a private one made
        here when not given) as XDG_RUNTIME_DIR. `preexec_fn` runs in the
        servers' processes before they start."""
        self.window_manager = self.server = None
        self._own_runtime = runtime_dir is None
        self.runtime_dir = runtime_dir or tempfile.mkdtemp(prefix="xdisplay-")
        os.chmod(self.runtime_dir, 0o700)
        # Another server starting at the same moment can take the number this
        # one chose, which then ends: it is tried again on a new number.
        for attempt in range(3):
            number = self._start_server(screen, depth, preexec_fn, timeout)
            if number:
                break
        else:
            self.stop()
            raise DisplayError("Xvfb did not start")
        self.name = ":" + number
        self.env = dict(os.environ, DISPLAY=self.name, XDG_RUNTIME_DIR=self.runtime_dir)
        self.env.pop("QT_QPA_PLATFORM", None)
        self.env.pop("WAYLAND_DISPLAY", None)
        if window_manager:
            self._start_window_manager(preexec_fn, timeout)

    def _start_server(self, screen, depth, preexec_fn, timeout):
        """Starts Xvfb; the display number once it answers there, else None (and the server stopped)."""
        read, write = os.pipe()
        # -displayfd: the server picks a free number and writes it there.
        # -noreset: by default the server resets whenever its last client leaves,
        # which drops connections still being set up.
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "%dx%dx%d" % (screen[0], screen[1], depth),
             "-nolisten", "tcp", "-noreset"], pass_fds=(write,), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, preexec_fn=preexec_fn)
        os.close(write)
        number = b""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([read], [], [], max(0.0, deadline - time.monotonic()))
            c = os.read(read, 1) if ready else b""
            if not c or c == b"\n":
                break
            number += c
        os.close(read)
        number = number.decode().strip()
        if number and self.server.poll() is None and self._answers(":" + number):
            return number
        self._stop(self.server)
        return None

    @staticmethod
    def _answers(name):
        """The display takes a client (asked through xdotool, where it is there)."""
        if not shutil.which("xdotool"):
            return True
        return subprocess.run(["xdotool", "getdisplaygeometry"], env=dict(os.environ, DISPLAY=name),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode == 0

    def _start_window_manager(self, preexec_fn, timeout):
        """openbox with its own settings and no session, once it manages the display."""
        home = os.path.join(self.runtime_dir, "window-manager")
        os.makedirs(home, exist_ok=True)
        env = dict(self.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_CACHE_HOME=os.path.join(home, "cache"))
        self.window_manager = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                               stderr=subprocess.DEVNULL, preexec_fn=preexec_fn)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self.window_manager.poll() is None:
            check = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
            if "window id" in check:
                return
            time.sleep(0.05)
        self.stop()
        raise DisplayError("openbox did not start")

    @staticmethod
    def _stop(process):
        if process and process.poll() is None:
            process.terminate()
            try:
                process.wait(5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def stop(self):
        self._stop(self.window_manager)
        self._stop(self.server)
        if self._own_runtime:
            shutil.rmtree(self.runtime_dir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description="Runs a command on a private X display (Xvfb).")
    parser.add_argument("--screen", default="1280x1024x24", help="width x height x depth (default 1280x1024x24)")
    parser.add_argument("--window-manager", action="store_true", help="run openbox on the display")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    if not command:
        parser.error("no command given")
    for tool in ["Xvfb"] + (["openbox", "xprop"] if options.window_manager else []):
        if not shutil.which(tool):
            sys.exit("xdisplay: %s not found" % tool)
    size = [int(part) for part in options.screen.split("x")]
    try:
        display = Display((size[0], size[1]), size[2] if len(size) > 2 else 24, options.window_manager)
    except DisplayError as error:
        sys.exit("xdisplay: %s" % error)
    try:
        status = subprocess.call(command, env=display.env)
    except KeyboardInterrupt:
        status = 130
    finally:
        display.stop()
    sys.exit(status)


if __name__ == "__main__":
    main()
