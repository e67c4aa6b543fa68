"""Runs the real program on a virtual X display, as a user would meet it.

An XSession starts Xvfb on a free display (and, when asked, a private D-Bus
session bus for the accessibility tree), starts programs, waits for
conditions with a time limit, drives mouse and keyboard through xdotool and
takes screenshots. Everything it started ends when the session ends, whatever
happened. A step that does not happen raises StepFailed with a screenshot of
that moment.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77  # CTest's SKIP_RETURN_CODE for a tool that is not installed


def skip(message):
    """Skips the test, unless the test command installed everything it needs
    (ZELMORA_REQUIRE_TOOLS=1): there a missing tool is a failure, never a
    quiet pass."""
    if os.environ.get("ZELMORA_REQUIRE_TOOLS") == "1":
        print("FAILED: %s" % message, file=sys.stderr)
        sys.exit(1)
    print("SKIPPED: %s" % message, file=sys.stderr)
    sys.exit(SKIP)


class StepFailed(Exception):
    pass


def need_tools(*tools):
    missing = [t for t in tools if shutil.which(t) is None]
    if missing:
        skip("not installed: %s (bash scripts/test installs them)" % " ".join(missing))


def use_python_with(module):
    """Re-runs the script with the system's Python when this one lacks the
    Debian-packaged module (a Python of its own may come first in PATH)."""
    try:
        __import__(module)
        return
    except ImportError:
        pass
    system = "/usr/bin/python3"
    if os.path.realpath(sys.executable) != os.path.realpath(system) and os.access(system, os.X_OK):
        os.execv(system, [system] + sys.argv)
    skip("the Python module %s is not installed (python3-pyatspi)" % module)


_open_sessions = []  # newest last


def bound_time(seconds, what):
    """Fails the run as a step that did not happen once `seconds` have passed
    (before CTest's own time-out kills it), or on SIGTERM: the newest open
    session takes its screenshot, and leaving the with-blocks ends every
    process they started."""
    def expire(signum, _frame):
        signal.alarm(0)
        if signum == signal.SIGALRM:
            message = "%s took longer than %d s" % (what, seconds)
        else:
            message = "%s was stopped by signal %d" % (what, signum)
        if _open_sessions:
            _open_sessions[-1].fail(message)
        raise StepFailed(message)

    signal.signal(signal.SIGALRM, expire)
    signal.signal(signal.SIGTERM, expire)
    signal.alarm(seconds)


def run_in_scratch(prefix, body, keep=False):
    """Runs body(work) in a fresh scratch folder and returns the exit status:
    0, or 1 when a step did not happen (said on standard error, the folder
    then kept for a look). Otherwise the folder goes, unless keep."""
    work = tempfile.mkdtemp(prefix=prefix)
    try:
        body(work)
    except StepFailed as error:
        keep = True
        print("FAILED: %s\n(scratch folder kept: %s)" % (error, work), file=sys.stderr)
        return 1
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)
    return 0


class Steps:
    """Runs named steps, printing each one done and the time since the first;
    a step that does not happen is named in its failure."""

    def __init__(self):
        self.started = time.monotonic()

    def run(self, name, action):
        try:
            result = action()
        except StepFailed as error:
            raise StepFailed("at step '%s': %s" % (name, error)) from None
        print("ok %5.1f s  %s" % (time.monotonic() - self.started, name), flush=True)
        return result


def read_line_from(read_fd, write_fd, timeout=20):
    """The first line a child writes into a pipe it was given write_fd of,
    stripped; what came within timeout seconds when no whole line did."""
    os.close(write_fd)
    data = b""
    deadline = time.monotonic() + timeout
    while not data.endswith(b"\n") and time.monotonic() < deadline:
        chunk = os.read(read_fd, 256)
        if not chunk:
            break
        data += chunk
    os.close(read_fd)
    return data.strip()


def wait_until(predicate, timeout, interval=0.1):
    """Polls predicate() until it returns something true, for at most timeout
    seconds; returns that value, or None."""
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = predicate()
        except StepFailed:
            raise
        except Exception:
            value = None
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


class XSession:
    def __init__(self, work, screen="1280x1024x24", accessibility=False, env=None):
        self.work = work
        self.screen = screen
        self.accessibility = accessibility
        self.env = dict(os.environ if env is None else env)
        self.procs = []
        self.display = None
        self.shots = 0

    # -- lifetime --------------------------------------------------------

    def __enter__(self):
        _open_sessions.append(self)
        try:
            self._start_x()
            if self.accessibility:
                self._start_bus()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def close(self):
        # Newest first: the programs, then the bus, then the display. Each
        # runs in a process group of its own, so helpers it spawned (the
        # accessibility bus) end with it.
        for proc in reversed(self.procs):
            self._end(proc)
        self.procs = []
        if self in _open_sessions:
            _open_sessions.remove(self)

    def _end(self, proc):
        if proc.poll() is not None:
            self._kill_group(proc, signal.SIGKILL)
            return
        self._kill_group(proc, signal.SIGTERM)
        try:
            proc.wait(timeout=3)
        except subprocess.TimeoutExpired:
            pass
        self._kill_group(proc, signal.SIGKILL)
        try:
            proc.wait(timeout=3)
        except subprocess.TimeoutExpired:
            pass

    @staticmethod
    def _kill_group(proc, sig):
        try:
            os.killpg(proc.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass

    def _start_x(self):
        need_tools("Xvfb", "xdotool")
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        self.env["XDG_RUNTIME_DIR"] = runtime
        read_fd, write_fd = os.pipe()
        log = open(os.path.join(self.work, "xvfb.log"), "wb")
        # -displayfd picks a free display, so tests can run side by side.
        proc = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", self.screen, "-nolisten", "tcp", "-noreset"],
            stdout=log, stderr=log, pass_fds=(write_fd,), start_new_session=True)
        self.procs.append(proc)
        number = read_line_from(read_fd, write_fd)
        if not number.isdigit():
            raise StepFailed("Xvfb did not start (see %s)" % log.name)
        self.display = ":" + number.decode()
        self.env["DISPLAY"] = self.display
        self.env.pop("WAYLAND_DISPLAY", None)
        if not wait_until(lambda: self.run_quiet(["xdotool", "getmouselocation"]), 10):
            raise StepFailed("display %s does not answer" % self.display)

    def _start_bus(self):
        need_tools("dbus-daemon")
        read_fd, write_fd = os.pipe()
        proc = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=%d" % write_fd],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=self.env, start_new_session=True)
        self.procs.append(proc)
        address = read_line_from(read_fd, write_fd)
        if not address:
            raise StepFailed("the D-Bus session bus did not start")
        self.env["DBUS_SESSION_BUS_ADDRESS"] = address.decode()
        self.env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        self.env["NO_AT_BRIDGE"] = "0"
        # The client below (and pyatspi in this process) talk to this bus.
        os.environ["DISPLAY"] = self.display
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = self.env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["XDG_RUNTIME_DIR"] = self.env["XDG_RUNTIME_DIR"]

    # -- programs --------------------------------------------------------

    def start(self, argv, env=None, cwd=None, log_name="program.log"):
        full_env = dict(self.env)
        full_env.update(env or {})
        log = open(os.path.join(self.work, log_name), "wb")
        proc = subprocess.Popen(argv, env=full_env, cwd=cwd, stdout=log, stderr=subprocess.STDOUT,
                                stdin=subprocess.DEVNULL, start_new_session=True)
        proc.log_path = log.name
        self.procs.append(proc)
        return proc

    def run(self, argv, check=True, timeout=20):
        result = subprocess.run(argv, env=self.env, capture_output=True, timeout=timeout)
        if check and result.returncode != 0:
            raise StepFailed("%s failed: %s" % (" ".join(argv), result.stderr.decode(errors="replace").strip()))
        return result.stdout.decode(errors="replace")

    def run_quiet(self, argv):
        try:
            return subprocess.run(argv, env=self.env, capture_output=True, timeout=10).returncode == 0
        except subprocess.TimeoutExpired:
            return False

    # -- windows ---------------------------------------------------------

    def windows(self, title_regex, pid=None):
        """Ids of the visible windows whose title matches, oldest first."""
        result = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title_regex],
                                env=self.env, capture_output=True, timeout=10)
        ids = [int(x) for x in result.stdout.split()]
        if pid is not None:
            ids = [w for w in ids if self.window_pid(w) == pid]
        return ids

    def window_pid(self, window):
        result = subprocess.run(["xdotool", "getwindowpid", str(window)], env=self.env,
                                capture_output=True, timeout=10)
        out = result.stdout.strip()
        return int(out) if out.isdigit() else None

    def window_title(self, window):
        return self.run(["xdotool", "getwindowname", str(window)], check=False).rstrip("\n")

    def geometry(self, window):
        """(x, y, width, height) of a window on the screen."""
        out = self.run(["xdotool", "getwindowgeometry", "--shell", str(window)])
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def wait_window(self, title_regex, what, timeout=20, proc=None):
        """The newest visible window of proc whose title matches; fails the step
        when none comes within timeout seconds or the program ends first."""
        pid = proc.pid if proc is not None else None

        def found():
            if proc is not None and proc.poll() is not None:
                raise StepFailed("%s: the program ended (status %s) instead; its output is in %s"
                                 % (what, proc.returncode, proc.log_path))
            ids = self.windows(title_regex, pid)
            return ids[-1] if ids else None

        deadline = time.monotonic() + timeout
        while True:
            window = found()
            if window:
                return window
            if time.monotonic() >= deadline:
                self.fail("%s: no window titled /%s/ within %d s" % (what, title_regex, timeout))
            time.sleep(0.1)

    def wait_gone(self, title_regex, what, timeout=20, proc=None):
        pid = proc.pid if proc is not None else None
        if not wait_until(lambda: not self.windows(title_regex, pid), timeout):
            self.fail("%s: the window titled /%s/ is still open after %d s" % (what, title_regex, timeout))

    def expect(self, predicate, what, timeout=20):
        """Waits for predicate(); what (a text, or a function giving one at the
        moment of failure) says what did not happen."""
        value = wait_until(predicate, timeout)
        if not value:
            self.fail("%s (waited %d s)" % (what() if callable(what) else what, timeout))
        return value

    # -- input -----------------------------------------------------------

    def pointer(self):
        out = self.run(["xdotool", "getmouselocation", "--shell"])
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def move(self, x, y):
        # Not --sync: it waits for a motion, and there is none when the
        # pointer is already there.
        self.run(["xdotool", "mousemove", str(x), str(y)])
        if not wait_until(lambda: self.pointer() == (x, y), 10):
            self.fail("the pointer does not reach %d,%d" % (x, y))

    def click(self, x, y, button=1, repeat=1):
        self.move(x, y)
        self.run(["xdotool", "click", "--repeat", str(repeat), "--delay", "80", str(button)])

    def double_click(self, x, y, button=1):
        self.click(x, y, button, repeat=2)

    def focus(self, window):
        self.run(["xdotool", "windowfocus", "--sync", str(window)], check=False)

    def key(self, *keys):
        self.run(["xdotool", "key", "--delay", "60"] + list(keys))

    def type(self, text):
        self.run(["xdotool", "type", "--delay", "15", text], timeout=60)

    # -- pictures --------------------------------------------------------

    def screenshot(self, path, window="root"):
        need_tools("import")
        self.run(["import", "-window", str(window), path])
        return path

    def fail(self, message):
        self.shots += 1
        path = os.path.join(self.work, "failure-%d.png" % self.shots)
        try:
            self.screenshot(path)
            message += "\nscreenshot at that moment: " + path
        except Exception as error:  # the message matters more than the picture
            message += "\n(no screenshot: %s)" % error
        raise StepFailed(message)


def read_profile(path):
    """The sections of an INI file as {section: [(key, value), ...]}, in file
    order, names as written."""
    sections = {}
    current = None
    with open(path, "rb") as f:
        for raw in f.read().splitlines():
            line = raw.strip()
            match = re.match(rb"^\[(.*)\]$", line)
            if match:
                current = sections.setdefault(match.group(1).decode("latin-1"), [])
            elif current is not None and b"=" in line:
                key, value = line.split(b"=", 1)
                current.append((key.decode("latin-1"), value))
    return sections
