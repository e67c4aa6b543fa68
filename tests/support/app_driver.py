"""Drives one running program through its accessibility tree: finds its
objects by name and role (waiting for them), clicks them, reads their text
and chooses menu items, failing a step with a screenshot and a dump of the
tree when something does not show up."""

import os

import atspi_tree as at
import xsession

STEP_TIMEOUT = 20


class AppDriver:
    def __init__(self, session, proc, work):
        self.x = session
        self.proc = proc
        self.work = work
        self.app = None

    def ended(self):
        return self.proc.poll() is not None

    def application(self):
        if self.app is None:
            self.app = at.application(self.proc.pid)
        return self.app

    def accessible(self, what, name=None, role=None, startswith=None, under=None, showing=True,
                   timeout=STEP_TIMEOUT):
        """The first object with that name (or name prefix) and role, under
        `under` or anywhere in the program, once it is on the screen."""
        def look():
            if self.ended():
                raise xsession.StepFailed("%s: the program ended (status %s); its output is in %s"
                                          % (what, self.proc.returncode, self.proc.log_path))
            app = self.application()
            if app is None:
                return None
            for node in at.find_all(under if under is not None else app, name=name, role=role):
                if startswith is not None and not node.name.startswith(startswith):
                    continue
                if showing and not at.is_showing(node):
                    continue
                return node
            return None

        try:
            return self.x.expect(look, what, timeout)
        except xsession.StepFailed as error:
            if self.ended():
                raise
            raise xsession.StepFailed("%s\nits accessibility tree: %s" % (error, self.save_tree()))

    def save_tree(self, name="accessibility-tree.txt"):
        path = os.path.join(self.work, name)
        app = self.application()
        with open(path, "w") as f:
            f.write((at.dump(app) if app is not None else "(the program has no accessibility tree)") + "\n")
        return path

    def click_node(self, node, button=1):
        x, y, w, h = at.extents(node)
        self.x.click(x + w // 2, y + h // 2, button=button)

    @staticmethod
    def text_of(node):
        try:
            return at.text(node)
        except Exception:
            return None

    def menu(self, menu_prefix, mnemonic, what):
        """Opens a menu of the menu bar with the mouse and chooses an item by
        its mnemonic letter. (An item whose action stands in both menu bars
        reports the other menu's place to AT-SPI, so its place cannot be
        clicked reliably.)"""
        bar = self.accessible(what + ": the menu bar", role="menu bar")
        title = self.accessible(what + ": the menu " + menu_prefix, role="menu item", startswith=menu_prefix,
                                under=bar)
        self.click_node(title)
        self.accessible(what + ": the open menu " + menu_prefix, role="popup menu", under=title)
        self.x.key(mnemonic)
