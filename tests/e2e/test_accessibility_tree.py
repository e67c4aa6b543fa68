#!/usr/bin/env python3
"""What a screen reader finds in the real program, read over AT-SPI on a
virtual display with the accessibility bus running: the main window's tree
(menus, toolbar buttons, status bar), the settings dialog's fields and boxes,
the directory chooser and the about box with every control named, and both
panes as texts.

    test_accessibility_tree.py --zelmora BUILT [--keep] [--print-tree]
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import xsession  # noqa: E402

xsession.use_python_with("pyatspi")
import app_driver  # noqa: E402
import atspi_tree as at  # noqa: E402

# Roles a user acts on: each must carry a name.
CONTROL_ROLES = {"push button", "check box", "radio button", "text", "list", "combo box", "menu item",
                 "page tab", "spin button", "slider", "toggle button"}
TOOLBAR = ["新規作成", "開く", "上書き保存", "切り取り", "コピー", "貼り付け", "印刷", "バージョン情報",
           "前の辞書引き", "次の辞書引き", "基本形を引く"]
MENUS_WITHOUT_WINDOW = ["ﾌｧｲﾙ(F)", "表示(V)", "ﾍﾙﾌﾟ(H)"]
ABOUT_TITLE = "ZELMORA のバージョン情報"
MENUS_WITH_WINDOW = ["ﾌｧｲﾙ(F)", "編集(E)", "ｵﾌﾟｼｮﾝ", "おまけ", "表示(V)", "ｳｨﾝﾄﾞｳ(W)", "ﾍﾙﾌﾟ(H)"]


class TreeCheck(app_driver.AppDriver):
    def __init__(self, session, proc, work, print_tree):
        super().__init__(session, proc, work)
        self.print_tree = print_tree
        self.problems = []

    def problem(self, message):
        self.problems.append(message)

    def listing(self, name, root):
        text = at.dump(root)
        path = os.path.join(self.work, name)
        with open(path, "w") as f:
            f.write(text + "\n")
        if self.print_tree:
            print("== %s (%s)\n%s" % (name, path, text))
        return path

    def unnamed_controls(self, root, where):
        for _, node in at.walk(root):
            try:
                role = node.getRoleName()
                if role in CONTROL_ROLES and at.is_showing(node) and not node.name.strip():
                    self.problem("%s: a %s without a name at %s" % (where, role, at.describe(node)))
            except Exception:
                continue

    def direct_names(self, node, role):
        names = []
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None and child.getRoleName() == role:
                names.append(child.name)
        return names

    def main_window(self, menus):
        frame = self.accessible("the main window", role="frame", startswith="Zelmora", showing=False)
        bar = self.accessible("the menu bar", role="menu bar", under=frame)
        if self.direct_names(bar, "menu item") != menus:
            self.problem("the menu bar reads %r, not %r" % (self.direct_names(bar, "menu item"), menus))
        toolbar = self.accessible("the toolbar", name="ツールバー", role="tool bar", under=frame)
        buttons = self.direct_names(toolbar, "push button")
        if buttons != TOOLBAR:
            self.problem("the toolbar's buttons read %r, not %r" % (buttons, TOOLBAR))
        status = self.accessible("the status bar", role="status bar", under=frame)
        self.accessible("the status bar's message pane", name="メッセージ", role="label", under=status)
        return frame

    def settings_dialog(self):
        dialog = self.accessible("the settings dialog", name="設定", role="dialog")
        for name in ("ﾃｷｽﾄのﾃﾞｨﾚｸﾄﾘ", "ｲﾝﾃﾞｯｸｽﾌｧｲﾙのあるﾃﾞｨﾚｸﾄﾘ"):
            self.accessible("the settings dialog's field " + name, name=name, role="text", under=dialog)
        boxes = [(n.name, n.description) for n in at.find_all(dialog, role="check box")]
        want = [("自動", "左ﾎﾞﾀﾝWｸﾘｯｸ"), ("ﾏﾆｭｱﾙ", "左ﾎﾞﾀﾝWｸﾘｯｸ"), ("自動", "右ﾎﾞﾀﾝWｸﾘｯｸ"), ("ﾏﾆｭｱﾙ", "右ﾎﾞﾀﾝWｸﾘｯｸ")]
        if boxes != want:
            self.problem("the settings dialog's check boxes read %r, not %r" % (boxes, want))
        buttons = [n.name for n in at.find_all(dialog, role="push button")]
        if buttons != ["OK", "ｷｬﾝｾﾙ", "ﾃｷｽﾄのﾃﾞｨﾚｸﾄﾘを参照", "ｲﾝﾃﾞｯｸｽﾌｧｲﾙのあるﾃﾞｨﾚｸﾄﾘを参照"]:
            self.problem("the settings dialog's buttons read %r" % buttons)
        self.unnamed_controls(dialog, "the settings dialog")
        return dialog

    def dialog_opened_by(self, button, title, what):
        """Clicks button, lists and checks the dialog titled title, closes it."""
        self.click_node(button)
        self.x.wait_window("^%s$" % title, what, app_driver.STEP_TIMEOUT, self.proc)
        dialog = self.accessible(what + " in the tree", name=title, role="dialog")
        self.listing("accessibility-%s.txt" % title, dialog)
        self.unnamed_controls(dialog, what)
        return dialog

    def close_with(self, dialog, button_name, title, what):
        self.click_node(self.accessible(what + ": its " + button_name, name=button_name, role="push button",
                                        under=dialog))
        self.x.wait_gone("^%s$" % title, what + " closes", app_driver.STEP_TIMEOUT, self.proc)

    def panes(self):
        for name in ("テキスト", "辞書引きの結果"):
            pane = self.accessible("the pane " + name, name=name, role="text")
            state = pane.getState()
            if not state.contains(at.pyatspi.STATE_MULTI_LINE) or state.contains(at.pyatspi.STATE_EDITABLE):
                self.problem("the pane %s is not a read-only multi-line text" % name)
            try:
                count = pane.queryText().characterCount
            except NotImplementedError:
                self.problem("the pane %s offers no text" % name)
                continue
            if count != 0:
                self.problem("the new window's pane %s holds %d characters" % (name, count))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--zelmora", required=True)
    parser.add_argument("--keep", action="store_true")
    parser.add_argument("--print-tree", action="store_true")
    args = parser.parse_args()
    zelmora = os.path.abspath(args.zelmora)
    xsession.need_tools("Xvfb", "xdotool", "dbus-daemon")
    xsession.bound_time(150, "the accessibility tree check")  # CTest stops it at 180 s

    def look(work):
        with xsession.XSession(work, accessibility=True) as x:
            for d in ("config", "home"):
                os.makedirs(os.path.join(work, d))
            env = {"XDG_CONFIG_HOME": os.path.join(work, "config"), "HOME": os.path.join(work, "home"),
                   "QT_QPA_PLATFORM": "xcb",
                   "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"}
            proc = x.start([zelmora], env=env, cwd=os.path.join(work, "home"), log_name="zelmora.log")
            check = TreeCheck(x, proc, work, args.print_tree)

            # Start-up with an empty profile: the main window and the settings dialog over it.
            x.wait_window("^%s$" % "設定", "the settings dialog at start-up", app_driver.STEP_TIMEOUT, proc)
            check.main_window(MENUS_WITHOUT_WINDOW)
            settings = check.settings_dialog()
            check.listing("accessibility-start.txt", check.application())

            browse = check.accessible("the index directory's browse button", name="ｲﾝﾃﾞｯｸｽﾌｧｲﾙのあるﾃﾞｨﾚｸﾄﾘを参照",
                                      role="push button", under=settings)
            chooser = check.dialog_opened_by(browse, "ディレクトリ選択", "the directory chooser")
            for name in ("選択されたﾃﾞｨﾚｸﾄﾘ", "ﾄﾞﾗｲﾌﾞ", "ﾃﾞｨﾚｸﾄﾘ"):
                check.accessible("the directory chooser's " + name, name=name, under=chooser)
            check.close_with(chooser, "ｷｬﾝｾﾙ", "ディレクトリ選択", "the directory chooser")
            check.close_with(settings, "ｷｬﾝｾﾙ", "設定", "the settings dialog")

            # The first document window: both panes as texts.
            x.expect(lambda: x.windows("^Zelmora - Zelmor1$", proc.pid), "the window Zelmor1 after Cancel")
            check.main_window(MENUS_WITH_WINDOW)
            check.panes()
            check.unnamed_controls(check.application(), "the main window")
            check.listing("accessibility-window.txt", check.application())

            toolbar = check.accessible("the toolbar", name="ツールバー", role="tool bar")
            about_button = check.accessible("the about button", name="バージョン情報", role="push button", under=toolbar)
            about = check.dialog_opened_by(about_button, ABOUT_TITLE, "the about box")
            check.close_with(about, "OK", ABOUT_TITLE, "the about box")

            if check.problems:
                raise xsession.StepFailed("\n  ".join(["what a screen reader would miss:"] + check.problems))
        print("the main window, the settings dialog, the directory chooser, the about box and both panes "
              "are named in the accessibility tree")

    return xsession.run_in_scratch("zelmora-a11y.", look, keep=args.keep)


if __name__ == "__main__":
    sys.exit(main())
