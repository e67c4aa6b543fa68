#!/usr/bin/env python3
"""Files that reach the real program from outside, on a virtual display.

Two files named on the command line open each in a window of its own, the
first in Zelmor1 and a UTF-8 one converted; a second start with a file hands
it to the running program and ends; a file dragged from another program over
the display's drag-and-drop protocol and dropped on the text pane loads into
that window, taken as a copy. The panes' text is read over AT-SPI.

    test_outside_files.py --zelmora BUILT --drag-source BUILT [--keep]
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xsession  # noqa: E402

xsession.use_python_with("pyatspi")
import app_driver  # noqa: E402
import atspi_tree as at  # noqa: E402

STEP_TIMEOUT = app_driver.STEP_TIMEOUT
TEXT_PANE = "テキスト"

# File name, bytes, and the text the pane shows.
TEXTS = {
    "first.txt": ("first text\r\n".encode("cp932"), "first text"),
    # UTF-8 with typographic quotes: loaded converted, the quotes made ASCII.
    "second.txt": ("the second\u2019s \u201cquoted\u201d text\n".encode("utf-8"), 'the second\'s "quoted" text'),
    "third.txt": ("third text\r\n".encode("cp932"), "third text"),
    "fourth.txt": ("fourth text\r\n".encode("cp932"), "fourth text"),
}


class OutsideFiles(app_driver.AppDriver):
    def __init__(self, session, args, work):
        super().__init__(session, None, work)
        self.args = args
        self.texts = os.path.join(work, "texts")
        self.env = {
            "XDG_CONFIG_HOME": os.path.join(work, "config"),
            "HOME": os.path.join(work, "home"),
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "C.UTF-8",
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0",
        }

    def shown(self, name):
        return TEXTS[name][1]

    def pane_texts(self):
        """The text of every document window's text pane, in window order."""
        app = self.application()
        if app is None:
            return None
        return [self.text_of(pane) for pane in at.find_all(app, name=TEXT_PANE)]

    def expect_panes(self, want, what):
        self.x.expect(lambda: self.pane_texts() == want,
                      lambda: "%s: the text panes show %r, not %r" % (what, self.pane_texts(), want))

    def expect_title(self, title, what):
        self.x.expect(lambda: self.x.window_title(self.main) == title,
                      lambda: "%s: the main window is titled %r, not %r" % (what, self.x.window_title(self.main), title))

    # -- the steps -----------------------------------------------------------

    def start_with_files(self):
        self.proc = self.x.start([self.args.zelmora, "first.txt", "second.txt"], env=self.env, cwd=self.texts,
                                 log_name="zelmora.log")
        self.main = self.x.wait_window("^Zelmora", "the main window", STEP_TIMEOUT, self.proc)
        self.expect_title("Zelmora - Zelmor2 - second.txt", "two files named on the command line")
        self.expect_panes([self.shown("first.txt"), self.shown("second.txt")],
                          "the files named on the command line, each in its window")

    def run_second(self, args, log_name):
        second = self.x.start([self.args.zelmora] + args, env=self.env, cwd=self.texts, log_name=log_name)
        try:
            status = second.wait(timeout=STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.x.fail("a second start %r does not end within %d s" % (args, STEP_TIMEOUT))
        if status != 0:
            self.x.fail("the second start %r ended with status %d; its output is in %s"
                        % (args, status, second.log_path))

    def second_start(self):
        self.run_second(["third.txt"], "zelmora-second.log")
        self.expect_title("Zelmora - Zelmor3 - third.txt", "the file a second start handed over")
        self.expect_panes([self.shown(n) for n in ("first.txt", "second.txt", "third.txt")],
                          "the file a second start handed over, in a new window")
        # With no file, a second start ends silently and nothing opens.
        self.run_second([], "zelmora-third.log")
        time.sleep(0.5)
        self.expect_panes([self.shown(n) for n in ("first.txt", "second.txt", "third.txt")],
                          "a second start with no file")
        self.expect_title("Zelmora - Zelmor3 - third.txt", "a second start with no file")

    def drop_on_text_pane(self):
        panes = at.find_all(self.application(), name=TEXT_PANE)
        x, y, w, h = at.extents(panes[-1])
        target = (x + w // 2, y + h // 2)
        # Near the main window's lower right corner (it takes four fifths of the screen, centred).
        source = self.x.start([self.args.drag_source, "1150", "900", os.path.join(self.texts, "fourth.txt")],
                              log_name="drag-source.log")
        window = self.x.wait_window("^drag source$", "the drag source's window", STEP_TIMEOUT, source)
        sx, sy, sw, sh = self.x.geometry(window)
        self.x.move(sx + sw // 2, sy + sh // 2)
        self.x.run(["xdotool", "mousedown", "1"])
        # In steps, as a hand moves: each motion lets the protocol answer.
        steps = 8
        for i in range(1, steps + 1):
            self.x.move(sx + sw // 2 + (target[0] - sx - sw // 2) * i // steps,
                        sy + sh // 2 + (target[1] - sy - sh // 2) * i // steps)
            time.sleep(0.1)
        time.sleep(0.3)
        self.x.run(["xdotool", "mouseup", "1"])

        def said():
            with open(source.log_path) as f:
                return [line for line in f.read().splitlines() if line.startswith("drop: ")]

        self.x.expect(said, "the drag ends with the button released")
        if said() != ["drop: copy"]:
            self.x.fail("the drop was not taken as a copy (the drag source says %r)" % said())
        self.expect_panes([self.shown(n) for n in ("first.txt", "second.txt", "fourth.txt")],
                          "the file dropped on the text pane, in that window")
        self.expect_title("Zelmora - Zelmor3 - fourth.txt", "a drop on a pane")
        if not os.path.exists(os.path.join(self.texts, "fourth.txt")):
            self.x.fail("the dropped file is gone")

    def exit(self):
        self.menu("ﾌｧｲﾙ", "x", "ﾌｧｲﾙ > 終了(X)")
        try:
            status = self.proc.wait(timeout=STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.x.fail("ﾌｧｲﾙ > 終了 does not end the program within %d s" % STEP_TIMEOUT)
        if status != 0:
            self.x.fail("the program ended with status %d; its output is in %s" % (status, self.proc.log_path))


def make_fixtures(work):
    texts = os.path.join(work, "texts")
    os.makedirs(texts)
    for name, (content, _) in TEXTS.items():
        with open(os.path.join(texts, name), "wb") as f:
            f.write(content)
    os.makedirs(os.path.join(work, "index"))
    os.makedirs(os.path.join(work, "home"))
    # An index directory, so that no settings dialog comes up.
    os.makedirs(os.path.join(work, "config", "zelmora"))
    with open(os.path.join(work, "config", "zelmora", "ZELMORA.INI"), "wb") as f:
        f.write(b"[Index]\r\nDir=" + os.path.join(work, "index").encode() + b"/\r\n")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zelmora", required=True)
    parser.add_argument("--drag-source", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()
    args.zelmora = os.path.abspath(args.zelmora)
    args.drag_source = os.path.abspath(args.drag_source)
    xsession.need_tools("Xvfb", "xdotool", "import", "dbus-daemon")
    xsession.bound_time(90, "the files from outside")  # CTest stops it at 120 s

    def walk(work):
        steps = xsession.Steps()
        steps.run("setting up", lambda: make_fixtures(work))
        with xsession.XSession(work, accessibility=True) as x:
            path = OutsideFiles(x, args, work)
            steps.run("start with two files on the command line", path.start_with_files)
            steps.run("a second start hands its file over", path.second_start)
            steps.run("drop a file on the text pane", path.drop_on_text_pane)
            steps.run("close the program", path.exit)

    return xsession.run_in_scratch("zelmora-e2e.", walk, keep=args.keep)


if __name__ == "__main__":
    sys.exit(main())
