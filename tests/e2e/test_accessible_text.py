#!/usr/bin/env python3
"""What a screen reader reads of the panes' whole text over AT-SPI, in the
real program on a virtual display: a generated text of 10,000 lines opened
from the command line, the caret set to line 5,000 and that line read; the
word "the" looked up in the demo dictionary (EDICT) by a double-click, and
the 300th result line read by lines, against zelmora-lookup's 300th line;
the text-changed and caret events seen on the way; the status message read
as text; the splitter, the scroll bars and the toolbar's extension button
named.

    test_accessible_text.py --zelmora BUILT --lookup BUILT --idxgen BUILT
        [--demo-index DIR] [--keep] [--print-tree]

Without the demo index, the index is built in the scratch folder from
/usr/share/edict/edict (package edict); without that the test is skipped.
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

EDICT = "/usr/share/edict/edict"
LINES = 10000
READ_LINE = 5000  # 1-based
RESULT_LINE = 300  # 1-based
WORD = "the"
STEP_TIMEOUT = app_driver.STEP_TIMEOUT


def text_line(n):
    """Line n (1-based) of the generated text."""
    return "line %05d: the lamp of %s harbour, lit at dusk" % (n, "the" if n % 2 else "a")


class Events:
    """text-changed and caret events of the program, gathered as they come."""

    def __init__(self):
        # Listening before the program starts: its bridge reads the listeners
        # when it registers, so no event is dropped for want of one.
        self.pid = None
        self.seen = []
        at.pyatspi.Registry.registerEventListener(self.on_event, "object:text-changed:insert",
                                                  "object:text-caret-moved")

    def on_event(self, event):
        try:
            if event.host_application.get_process_id() != self.pid:
                return
            self.seen.append((event.type, event.source.name, event.detail1, event.detail2,
                              event.any_data if isinstance(event.any_data, str) else ""))
        except Exception:
            pass

    def pump(self):
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def wait(self, x, predicate, what):
        def look():
            self.pump()
            return [e for e in self.seen if predicate(e)]
        return x.expect(look, what, STEP_TIMEOUT)

    def close(self):
        at.pyatspi.Registry.deregisterEventListener(self.on_event, "object:text-changed:insert",
                                                    "object:text-caret-moved")


def index_dir(args, work):
    if args.demo_index and os.path.exists(os.path.join(args.demo_index, "wdxindex.ini")):
        return os.path.abspath(args.demo_index) + "/"
    if not os.path.exists(EDICT):
        xsession.skip("no demo index and no %s (package edict; bash scripts/demo.sh sets the demo up)" % EDICT)
    dictionary = os.path.join(work, "edict-cp932.txt")
    with open(dictionary, "wb") as f:
        subprocess.run(["iconv", "-c", "-f", "EUC-JP", "-t", "CP932", EDICT], stdout=f, check=False, timeout=60)
    index = os.path.join(work, "index") + "/"
    subprocess.run([args.idxgen, "-o", index, dictionary], check=True, capture_output=True, timeout=120)
    return index


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zelmora", required=True)
    parser.add_argument("--lookup", required=True)
    parser.add_argument("--idxgen", required=True)
    parser.add_argument("--demo-index")
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--print-tree", action="store_true")
    args = parser.parse_args()
    xsession.need_tools("Xvfb", "xdotool", "dbus-daemon", "iconv")
    xsession.bound_time(170, "the accessible text check")  # CTest stops it at 200 s

    def look(work):
        index = index_dir(args, work)
        for d in ("config/zelmora", "home", "texts"):
            os.makedirs(os.path.join(work, d))
        with open(os.path.join(work, "config", "zelmora", "ZELMORA.INI"), "wb") as f:
            f.write(("[Index]\r\nDir=%s\r\n" % index).encode())
        text_path = os.path.join(work, "texts", "long.txt")
        lines = [text_line(n) for n in range(1, LINES + 1)]
        with open(text_path, "wb") as f:
            f.write("".join(line + "\r\n" for line in lines).encode("ascii"))
        env = {"XDG_CONFIG_HOME": os.path.join(work, "config"), "HOME": os.path.join(work, "home"),
               "QT_QPA_PLATFORM": "xcb", "LANG": "C.UTF-8",
               "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"}
        looked_up = subprocess.run([args.lookup, "--", WORD], env=dict(os.environ, **env), capture_output=True,
                                   check=True, timeout=60).stdout.decode("utf-8").split("\n")
        with xsession.XSession(work, accessibility=True) as x:
            events = Events()
            proc = x.start([os.path.abspath(args.zelmora), text_path], env=env, cwd=os.path.join(work, "home"),
                           log_name="zelmora.log")
            drive = app_driver.AppDriver(x, proc, work)
            x.wait_window("^Zelmora - Zelmor1 - long.txt$", "the window of the text", STEP_TIMEOUT, proc)
            events.pid = proc.pid
            problems = []
            read = []

            # The text pane: the whole text, its caret set to line 5,000 and that line read.
            pane = drive.accessible("the text pane", name="テキスト", role="text")
            text = pane.queryText()
            whole = "\n".join(lines)
            x.expect(lambda: text.characterCount == len(whole),
                     lambda: "the text pane holds the whole text, %d characters (it holds %d)"
                     % (len(whole), text.characterCount))
            offset = sum(len(line) + 1 for line in lines[:READ_LINE - 1])
            text.setCaretOffset(offset)
            if text.caretOffset != offset:
                problems.append("the caret is at %d, not at line %d's start %d" % (text.caretOffset, READ_LINE, offset))
            line, start, end = text.getTextAtOffset(text.caretOffset, at.pyatspi.TEXT_BOUNDARY_LINE_START)
            read.append("line %d at offset %d..%d: %r" % (READ_LINE, start, end, line))
            if line.rstrip("\n") != lines[READ_LINE - 1] or start != offset:
                problems.append("line %d reads %r from %d, not %r from %d"
                                % (READ_LINE, line, start, lines[READ_LINE - 1], offset))
            moved = events.wait(x, lambda e: e[0] == "object:text-caret-moved" and e[2] == offset,
                                "a caret event at offset %d" % offset)
            read.append("caret event: %r" % (moved[-1],))
            # The caret's line came into view: its first character has a place on the screen.
            px, py, pw, ph = text.getCharacterExtents(offset + 12, at.pyatspi.DESKTOP_COORDS)
            if pw <= 0 or ph <= 0:
                problems.append("line %d is not on the screen after the caret moved there" % READ_LINE)

            # "the" of line 5,000 double-clicked: the caret goes to the word, the results come.
            x.double_click(px + pw // 2, py + ph // 2)
            result_pane = drive.accessible("the result pane", name="辞書引きの結果", role="text")
            message = drive.accessible("the status message", name="メッセージ", role="label")
            want = [line for line in looked_up if line]
            result = result_pane.queryText()
            x.expect(lambda: result.characterCount == sum(len(w) + 1 for w in want) - 1,
                     lambda: "the result pane holds the %d lines of %r (it holds %d characters)"
                     % (len(want), WORD, result.characterCount), timeout=60)
            if text.caretOffset != offset + 12:
                problems.append("after the double-click the caret is at %d, not at the word's start %d"
                                % (text.caretOffset, offset + 12))
            told = message.queryText()
            shown = told.getText(0, told.characterCount)
            read.append("status message: %r" % shown)
            if WORD not in shown:
                problems.append("the status message reads %r" % shown)
            at_line = 0
            for _ in range(RESULT_LINE - 1):
                _, _, at_line = result.getTextAtOffset(at_line, at.pyatspi.TEXT_BOUNDARY_LINE_START)
            line, start, end = result.getTextAtOffset(at_line, at.pyatspi.TEXT_BOUNDARY_LINE_START)
            read.append("result line %d at offset %d..%d: %r" % (RESULT_LINE, start, end, line))
            if line.rstrip("\n") != want[RESULT_LINE - 1]:
                problems.append("result line %d reads %r, zelmora-lookup's %r"
                                % (RESULT_LINE, line, want[RESULT_LINE - 1]))
            inserted = events.wait(x, lambda e: e[0].startswith("object:text-changed:insert") and e[1] == "辞書引きの結果",
                                   "text-changed events of the result pane")
            read.append("first result event: %r" % (inserted[0][:4] + (inserted[0][4][:40],),))
            loaded = [e for e in events.seen if e[0].startswith("object:text-changed:insert") and e[1] == "テキスト"]
            if loaded and loaded[0][2] == 0 and whole.startswith(loaded[0][4]):
                read.append("the load's event: %r" % (loaded[0][:4] + (loaded[0][4][:40],),))
            else:
                problems.append("the load sent no text-changed event from offset 0 (seen: %r)" % loaded[:1])

            # Names of what a user reaches with the mouse.
            for name, role in (("テキストと辞書引きの結果の境界", "split pane"),
                               ("テキストの縦スクロールバー", "scroll bar"),
                               ("辞書引きの結果の縦スクロールバー", "scroll bar"),
                               ("ツールバーの残りのボタン", "check box")):
                if not at.find_all(drive.application(), name=name, role=role):
                    problems.append("no %s named %s" % (role, name))
            if args.print_tree:
                print(at.dump(drive.application()))
            events.close()
            print("\n".join(read))
            if problems:
                raise xsession.StepFailed("\n  ".join(["what a screen reader would miss:"] + problems))
        print("line %d of a %d-line text and result line %d of %r read over AT-SPI" % (READ_LINE, LINES, RESULT_LINE,
                                                                                     WORD))

    return xsession.run_in_scratch("zelmora-a11y-text.", look, keep=args.keep)


if __name__ == "__main__":
    sys.exit(main())
