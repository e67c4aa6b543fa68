#!/usr/bin/env python3
"""A new user's whole path through the real program, on a virtual display.

With a fresh, empty profile: the settings dialog comes up after the main
window, an index directory is typed in and confirmed; a text is opened
through ﾌｧｲﾙ > 開く; a left double-click on a word fills the result pane, a
right double-click opens the manual word dialog, where a phrase is typed and
confirmed; the results are saved with 名前を付けて保存 and the file is
checked byte for byte; the program is closed through ﾌｧｲﾙ > 終了 and the
profile checked. Windows are found by their titles, the panes and controls by
their accessible names; a step that does not happen fails with a message and
a screenshot of that moment.

    test_user_path.py --zelmora BUILT --idxgen BUILT [--keep]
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

# The dictionary the test indexes: CP932 lines as a dictionary holds them.
DICTIONARY = [
    "harbour /港/港湾/",
    "harbour master /港長/",
    "look /見る/",
    "look up /(v) 調べる/",
    "to look up a word /単語を調べる/",
    "up /上へ/",
    "word /単語/",
]
# The text read: the first word of its first row is looked up.
TEXT = [
    "harbour lights were burning when we came to look up the word.",
    "The lamplighter had gone home.",
]
# What the two lookups find, in the order of the dictionary. The phrase
# lookup adds its lines after those already listed.
HARBOUR_LINES = ["harbour /港/港湾/", "harbour master /港長/"]
PHRASE = "look up"
PHRASE_LINES = ["look up /(v) 調べる/", "to look up a word /単語を調べる/"]
ALL_LINES = HARBOUR_LINES + PHRASE_LINES

SETTINGS_TITLE = "設定"
INDEX_FIELD = "ｲﾝﾃﾞｯｸｽﾌｧｲﾙのあるﾃﾞｨﾚｸﾄﾘ"
TEXT_PANE = "テキスト"
RESULT_PANE = "辞書引きの結果"
MANUAL_TITLE = "マニュアル編集"
MANUAL_FIELD = "マニュアル編集"


class UserPath(app_driver.AppDriver):
    def __init__(self, session, args, work):
        super().__init__(session, None, work)
        self.args = args

    # -- the steps -----------------------------------------------------------

    def start(self):
        env = {
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
            "HOME": os.path.join(self.work, "home"),
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "C.UTF-8",
            # Leaks are the unit tests' business; here the exit status counts.
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0",
        }
        for d in ("config", "home"):
            os.makedirs(os.path.join(self.work, d), exist_ok=True)
        self.proc = self.x.start([self.args.zelmora], env=env, cwd=os.path.join(self.work, "texts"),
                                 log_name="zelmora.log")

    def settings_after_main_window(self, index_dir):
        what = "start-up with an empty profile"
        # The settings dialog must not come before the main window is up.
        deadline = time.monotonic() + STEP_TIMEOUT
        main = None
        while main is None:
            if self.proc.poll() is not None:
                self.x.fail("%s: the program ended (status %s); its output is in %s"
                            % (what, self.proc.returncode, self.proc.log_path))
            mains = self.x.windows("^Zelmora", self.proc.pid)
            if mains:
                main = mains[0]
            elif self.x.windows("^%s$" % SETTINGS_TITLE, self.proc.pid):
                self.x.fail("%s: the settings dialog came up before the main window" % what)
            elif time.monotonic() > deadline:
                self.x.fail("%s: no main window titled Zelmora within %d s" % (what, STEP_TIMEOUT))
            else:
                time.sleep(0.05)
        self.main = main
        self.x.wait_window("^%s$" % SETTINGS_TITLE, what + ": the settings dialog after the main window",
                           STEP_TIMEOUT, self.proc)

        dialog = self.accessible("the settings dialog in the accessibility tree", name=SETTINGS_TITLE, role="dialog")
        field = self.accessible("the index directory field", name=INDEX_FIELD, role="text", under=dialog)
        # The focus starts on OK: click into the field first.
        self.click_node(field)
        self.x.type(index_dir)
        self.x.expect(lambda: at.text(field) == index_dir,
                      lambda: "the index directory field shows the typed %r (it shows %r)"
                      % (index_dir, self.text_of(field)))
        self.click_node(self.accessible("the settings dialog's OK", name="OK", role="push button", under=dialog))
        self.x.wait_gone("^%s$" % SETTINGS_TITLE, "OK closes the settings dialog", STEP_TIMEOUT, self.proc)

    def first_window(self):
        self.x.expect(lambda: self.x.window_title(self.main) == "Zelmora - Zelmor1",
                      lambda: "the first document window Zelmor1 (main window title %r)" % self.x.window_title(self.main))
        self.text_pane = self.accessible("the text pane", name=TEXT_PANE)
        self.result_pane = self.accessible("the result pane", name=RESULT_PANE)
        for pane, name in ((self.text_pane, TEXT_PANE), (self.result_pane, RESULT_PANE)):
            if self.text_of(pane) != "":
                self.x.fail("the new window's %s pane is not empty: %r" % (name, self.text_of(pane)))

    def open_text(self, path):
        self.menu("ﾌｧｲﾙ", "o", "ﾌｧｲﾙ > 開く(O)")
        self.x.wait_window("^開く$", "the file dialog 開く", STEP_TIMEOUT, self.proc)
        dialog = self.accessible("the file dialog in the accessibility tree", name="開く", role="dialog")
        # The file name field has the focus.
        self.x.type(path)
        # Qt's dialog greys its Open button until it has followed the typed
        # path, and Enter does nothing until then (seen on a loaded machine):
        # a user waits for the button.
        button = self.accessible("the file dialog's Open button", startswith="開く", role="push button", under=dialog)
        self.x.expect(lambda: at.is_enabled(button), "the file dialog's Open button is enabled for the typed path")
        self.x.key("Return")
        # Qt's dialog can take a typed name before it has followed the path to
        # the name's folder, and then says the file is not there (seen once on
        # a loaded machine). A user confirms that message and presses Enter
        # again; so does the test, twice at most.
        for _ in range(2):
            if xsession.wait_until(lambda: not self.x.windows("^開く$", self.proc.pid), 3):
                break
            self.x.key("Return")
        self.x.wait_gone("^開く$", "the file dialog closes on the typed path", STEP_TIMEOUT, self.proc)
        want = "\n".join(TEXT)
        # Long lines wrap after a space, onto rows of their own.
        self.x.expect(lambda: self.text_of(self.text_pane).replace(" \n", " ") == want,
                      lambda: "the text pane shows the opened text (it shows %r)" % self.text_of(self.text_pane))
        # The window is named after its text.
        self.text_name = os.path.basename(path)
        title = "Zelmora - Zelmor1 - " + self.text_name
        self.x.expect(lambda: self.x.window_title(self.main) == title,
                      lambda: "the window takes the text's name (main window title %r)" % self.x.window_title(self.main))

    def first_word_place(self):
        """The screen point in the middle of the text pane's first character."""
        x, y, width, height = at.character_extents(self.text_pane, 0)
        if width <= 0 or height <= 0:
            self.x.fail("the text pane gives no place for its first character")
        return x + width // 2, y + height // 2

    def left_double_click(self):
        x, y = self.first_word_place()
        self.x.double_click(x, y, button=1)
        want = "\n".join(HARBOUR_LINES)
        self.x.expect(lambda: self.text_of(self.result_pane) == want,
                      lambda: "a left double-click on 'harbour' fills the result pane (it shows %r)"
                      % self.text_of(self.result_pane))

    def right_double_click_phrase(self):
        x, y = self.first_word_place()
        self.x.double_click(x, y, button=3)
        self.x.wait_window("^%s$" % MANUAL_TITLE, "a right double-click opens the manual word dialog",
                           STEP_TIMEOUT, self.proc)
        dialog = self.accessible("the manual word dialog in the accessibility tree", name=MANUAL_TITLE, role="dialog")
        field = self.accessible("the manual word field", name=MANUAL_FIELD, role="text", under=dialog)
        self.x.expect(lambda: at.text(field) == "harbour",
                      lambda: "the manual word dialog shows the picked word (it shows %r)" % self.text_of(field))
        self.click_node(field)
        self.x.key("ctrl+a")
        self.x.type(PHRASE)
        self.x.expect(lambda: at.text(field) == PHRASE,
                      lambda: "the manual word field holds the typed phrase (it shows %r)" % self.text_of(field))
        self.click_node(self.accessible("the manual word dialog's OK", name="OK", role="push button", under=dialog))
        self.x.wait_gone("^%s$" % MANUAL_TITLE, "OK closes the manual word dialog", STEP_TIMEOUT, self.proc)
        want = "\n".join(ALL_LINES)
        self.x.expect(lambda: self.text_of(self.result_pane) == want,
                      lambda: "the phrase lookup adds its lines to the result pane (it shows %r)" % self.text_of(self.result_pane))

    def save_as(self, path, expected):
        self.menu("ﾌｧｲﾙ", "a", "ﾌｧｲﾙ > 名前を付けて保存(A)")
        self.x.wait_window("^名前を付けて保存$", "the Save As dialog", STEP_TIMEOUT, self.proc)
        self.x.type(path)
        self.x.key("Return")
        self.x.wait_gone("^名前を付けて保存$", "the Save As dialog closes on the typed path", STEP_TIMEOUT, self.proc)

        def saved():
            try:
                with open(path, "rb") as f:
                    return f.read() == expected
            except OSError:
                return False

        if not xsession.wait_until(saved, STEP_TIMEOUT):
            got = open(path, "rb").read() if os.path.exists(path) else None
            self.x.fail("the saved file %s holds %r, not %r" % (path, got, expected))
        # The saved file's name, the text's after it.
        title = "Zelmora - " + os.path.basename(path).upper() + " - " + self.text_name
        self.x.expect(lambda: self.x.window_title(self.main) == title,
                      lambda: "the window takes the saved file's name (main window title %r)"
                      % self.x.window_title(self.main))

    def exit(self):
        self.menu("ﾌｧｲﾙ", "x", "ﾌｧｲﾙ > 終了(X)")
        try:
            status = self.proc.wait(timeout=STEP_TIMEOUT)
        except subprocess.TimeoutExpired:
            self.x.fail("ﾌｧｲﾙ > 終了 does not end the program within %d s" % STEP_TIMEOUT)
        if status != 0:
            self.x.fail("the program ended with status %d; its output is in %s" % (status, self.proc.log_path))


def check_profile(path, index_dir, saved_path):
    if not os.path.exists(path):
        raise xsession.StepFailed("no profile was written at %s" % path)
    sections = xsession.read_profile(path)
    problems = []

    def keys(section):
        return [k for k, _ in sections.get(section, [])]

    def value(section, key):
        for k, v in sections.get(section, []):
            if k == key:
                return v
        return None

    # The settings dialog's OK writes these, in this order, and nothing else.
    want_options = {"LeftAuto": b"1", "RightAuto": b"0", "LeftManual": b"0", "RightManual": b"1", "TextDir": b""}
    if keys("Option") != list(want_options):
        problems.append("[Option] holds %r, not %r" % (keys("Option"), list(want_options)))
    for key, want in want_options.items():
        if value("Option", key) != want:
            problems.append("[Option] %s is %r, not %r" % (key, value("Option", key), want))
    if keys("Index") != ["Dir"] or value("Index", "Dir") != index_dir.encode():
        problems.append("[Index] is %r, not Dir=%s alone" % (sections.get("Index"), index_dir))
    if keys("Recent File List") != ["File1"] or value("Recent File List", "File1") != saved_path.encode():
        problems.append("[Recent File List] is %r, not File1=%s alone" % (sections.get("Recent File List"), saved_path))
    if "PreviewPages" in keys("Settings"):
        problems.append("[Settings] PreviewPages was written")
    for section in ("Color", "Font"):
        if keys(section):
            problems.append("[%s] was written: %r" % (section, keys(section)))
    if problems:
        with open(path, "rb") as f:
            content = f.read().decode("cp932", errors="replace")
        raise xsession.StepFailed("the profile after exit:\n  " + "\n  ".join(problems) + "\n" + content)


def make_fixtures(work, idxgen):
    os.makedirs(os.path.join(work, "dict"))
    os.makedirs(os.path.join(work, "texts"))
    dictionary = os.path.join(work, "dict", "small.txt")
    with open(dictionary, "wb") as f:
        f.write(b"".join(line.encode("cp932") + b"\r\n" for line in DICTIONARY))
    index_dir = os.path.join(work, "index") + "/"
    result = subprocess.run([idxgen, "-o", index_dir, dictionary], capture_output=True, timeout=60)
    if result.returncode != 0:
        raise xsession.StepFailed("zelmora-idxgen failed: %s" % result.stderr.decode(errors="replace"))
    text = os.path.join(work, "texts", "harbour.txt")
    with open(text, "wb") as f:
        f.write(b"".join(line.encode("cp932") + b"\r\n" for line in TEXT))
    return index_dir, text


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zelmora", required=True)
    parser.add_argument("--idxgen", required=True)
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()
    args.zelmora = os.path.abspath(args.zelmora)
    args.idxgen = os.path.abspath(args.idxgen)
    xsession.need_tools("Xvfb", "xdotool", "import", "dbus-daemon")
    xsession.bound_time(150, "the user's path")  # CTest stops it at 180 s

    def walk(work):
        steps = xsession.Steps()
        index_dir, text = steps.run("setting up", lambda: make_fixtures(work, args.idxgen))
        saved = os.path.join(work, "texts", "result.txt")
        # Each result line ends in CR LF, and the save adds one more.
        expected = b"".join(line.encode("cp932") + b"\r\n\r\n" for line in ALL_LINES)
        with xsession.XSession(work, accessibility=True) as x:
            path = UserPath(x, args, work)
            steps.run("start the program", path.start)
            steps.run("type the index directory into the settings dialog",
                      lambda: path.settings_after_main_window(index_dir))
            steps.run("the first window", path.first_window)
            steps.run("open the text with ﾌｧｲﾙ > 開く", lambda: path.open_text(text))
            steps.run("left double-click a word", path.left_double_click)
            steps.run("right double-click and type a phrase", path.right_double_click_phrase)
            steps.run("save with 名前を付けて保存", lambda: path.save_as(saved, expected))
            steps.run("close the program", path.exit)
        steps.run("check the profile",
                  lambda: check_profile(os.path.join(work, "config", "zelmora", "ZELMORA.INI"), index_dir, saved))

    return xsession.run_in_scratch("zelmora-e2e.", walk, keep=args.keep)


if __name__ == "__main__":
    sys.exit(main())
