"""Reads a running program's accessibility tree over AT-SPI, as a screen
reader sees it: objects by name and role, their places on the screen and the
text they expose."""

import pyatspi


def application(pid):
    """The accessible application of the process pid, or None."""
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def walk(node, depth=0, max_depth=40):
    """(depth, node) for node and every descendant, depth first."""
    yield depth, node
    if depth >= max_depth:
        return
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            yield from walk(child, depth + 1, max_depth)


def find_all(root, name=None, role=None):
    found = []
    for _, node in walk(root):
        try:
            if name is not None and node.name != name:
                continue
            if role is not None and node.getRoleName() != role:
                continue
        except Exception:
            continue
        found.append(node)
    return found


def find(root, name=None, role=None):
    nodes = find_all(root, name, role)
    return nodes[0] if nodes else None


def is_showing(node):
    """On the screen now, with a size (a closed menu's items keep theirs)."""
    if not node.getState().contains(pyatspi.STATE_SHOWING):
        return False
    _, _, width, height = extents(node)
    return width > 0 and height > 0


def is_enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


def extents(node):
    """(x, y, width, height) on the screen."""
    rect = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return rect.x, rect.y, rect.width, rect.height


def text(node):
    """The text the object exposes through the Text interface."""
    t = node.queryText()
    return t.getText(0, t.characterCount)


def character_extents(node, offset):
    """(x, y, width, height) of one character on the screen."""
    return tuple(node.queryText().getCharacterExtents(offset, pyatspi.DESKTOP_COORDS))


def describe(node):
    try:
        x, y, w, h = extents(node)
        place = "%d,%d %dx%d" % (x, y, w, h)
    except Exception:
        place = "-"
    return "[%s] %r %s" % (node.getRoleName(), node.name, place)


def dump(root, max_depth=12):
    lines = []
    for depth, node in walk(root, max_depth=max_depth):
        try:
            lines.append("  " * depth + describe(node))
        except Exception:
            lines.append("  " * depth + "(gone)")
    return "\n".join(lines)
