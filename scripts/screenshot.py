#!/usr/bin/env python3
"""Shoots the main window of the real program on a virtual display: the text
opened from the command line, its document window maximized, a word
double-clicked and the result pane filled. The profile is a copy, so the
run leaves the given one as it was. Called by scripts/screenshot."""

import argparse
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "support"))
import xsession  # noqa: E402

xsession.use_python_with("pyatspi")
import app_driver  # noqa: E402
import atspi_tree as at  # noqa: E402


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zelmora", required=True)
    parser.add_argument("--profile", required=True, help="the ZELMORA.INI to copy")
    parser.add_argument("--text", required=True)
    parser.add_argument("--word", required=True, help="the word to double-click (its first whole occurrence)")
    parser.add_argument("--scale", type=int, default=1)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="zelmora-screenshot.")
    try:
        os.makedirs(os.path.join(work, "config", "zelmora"))
        os.makedirs(os.path.join(work, "home"))
        shutil.copy(args.profile, os.path.join(work, "config", "zelmora", "ZELMORA.INI"))
        k = args.scale
        with xsession.XSession(work, screen="%dx%dx24" % (1280 * k, 1024 * k), accessibility=True) as x:
            env = {"XDG_CONFIG_HOME": os.path.join(work, "config"), "HOME": os.path.join(work, "home"),
                   "QT_QPA_PLATFORM": "xcb", "QT_SCALE_FACTOR": str(k), "LANG": "C.UTF-8"}
            text = os.path.abspath(args.text)
            proc = x.start([os.path.abspath(args.zelmora), text], env=env, cwd=os.path.dirname(text))
            app = app_driver.AppDriver(x, proc, work)
            main_window = x.wait_window("^Zelmora", "the main window", 20, proc)
            pane = app.accessible("the text pane", name="テキスト")
            x.expect(lambda: at.text(pane), "the text pane shows the text")

            # Qt's AT-SPI bridge gives places in logical pixels; xdotool
            # moves in the screen's.
            def click(px, py, button=1, repeat=1):
                x.click(px * k, py * k, button=button, repeat=repeat)

            # A double-click on the document window's title bar maximizes it.
            frame = app.accessible("the document window", role="frame", startswith="Zelmor1")
            fx, fy, fw, _ = at.extents(frame)
            click(fx + fw // 2, fy + 8, repeat=2)
            results = app.accessible("the result pane", name="辞書引きの結果")

            def right_edge():
                rx, _, rw, _ = at.extents(results)
                return rx + rw

            x.expect(lambda: right_edge() > fx + fw + 50, "the document window is maximized")
            time.sleep(0.5)

            shown = at.text(pane)
            start = shown.find(" %s " % args.word) + 1
            if start <= 0:
                x.fail("the text pane does not show the word %r" % args.word)
            cx, cy, cw, ch = at.character_extents(pane, start + 1)
            click(cx + cw // 2, cy + ch // 2, repeat=2)
            x.expect(lambda: at.text(results), "a double-click on %r fills the result pane" % args.word)
            time.sleep(1)  # the status bar and the marks
            x.screenshot(args.out, main_window)
    except xsession.StepFailed as error:
        print("FAILED: %s\n(scratch folder kept: %s)" % (error, work), file=sys.stderr)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
