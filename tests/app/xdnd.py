"""Dropping files on a window of a private X display, as a file manager
does: an XDND source of our own (through libX11, with ctypes), so that the
drop takes the whole way a user's takes, the toolkit's drop handling and
the text/uri-list it reads included.

    drop_files(":5", wid, ["/home/u/a b.txt"], (x, y))

The source is an unmapped window of ours that owns XdndSelection.  It
sends the target XdndEnter (one type, text/uri-list), XdndPosition at the
root coordinates given, and, once the target's XdndStatus accepts,
XdndDrop; it answers the target's request for the selection with the
list, and waits for XdndFinished.  A target that refuses, or never
answers within the run's limit, raises.
"""
import ctypes
import ctypes.util
import time
import urllib.parse

XDND_VERSION = 5
CLIENT_MESSAGE = 33
SELECTION_REQUEST = 30
SELECTION_NOTIFY = 31
PROP_MODE_REPLACE = 0
XA_ATOM = 4
# Ends a drop that hangs; no expectation about how fast anything is.
LIMIT = 120.0


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class _SelectionRequest(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("owner", ctypes.c_ulong), ("requestor", ctypes.c_ulong),
                ("selection", ctypes.c_ulong), ("target", ctypes.c_ulong),
                ("property", ctypes.c_ulong), ("time", ctypes.c_ulong)]


class _Selection(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("requestor", ctypes.c_ulong), ("selection", ctypes.c_ulong),
                ("target", ctypes.c_ulong), ("property", ctypes.c_ulong),
                ("time", ctypes.c_ulong)]


class _Event(ctypes.Union):
    # XEvent is 24 longs.
    _fields_ = [("type", ctypes.c_int), ("xclient", _ClientMessage),
                ("xselectionrequest", _SelectionRequest), ("xselection", _Selection),
                ("pad", ctypes.c_long * 24)]


def _x11():
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XDefaultRootWindow.restype = ctypes.c_ulong
    x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    x11.XCreateSimpleWindow.restype = ctypes.c_ulong
    x11.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
    x11.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                       ctypes.c_ulong]
    x11.XGetSelectionOwner.restype = ctypes.c_ulong
    x11.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.c_void_p]
    x11.XChangeProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                    ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                    ctypes.c_void_p, ctypes.c_int]
    x11.XGetWindowProperty.argtypes = [
        ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long, ctypes.c_long,
        ctypes.c_int, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_ulong),
        ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_void_p)]
    x11.XFree.argtypes = [ctypes.c_void_p]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    return x11


def uri_list(paths):
    """text/uri-list of absolute paths: every byte outside the unreserved
    set percent-encoded (a blank, a "%", a "#" are parts of a name), CRLF
    after each."""
    return "".join("file://" + urllib.parse.quote(p, safe="/") + "\r\n" for p in paths).encode()


class _Source:
    def __init__(self, display):
        self.x11 = x11 = _x11()
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")
        self.root = x11.XDefaultRootWindow(self.dpy)
        self.win = x11.XCreateSimpleWindow(self.dpy, self.root, 0, 0, 1, 1, 0, 0, 0)
        self.atom = {n: x11.XInternAtom(self.dpy, n.encode(), 0) for n in (
            "XdndAware", "XdndProxy", "XdndSelection", "XdndEnter", "XdndPosition",
            "XdndStatus", "XdndLeave", "XdndDrop", "XdndFinished", "XdndActionCopy",
            "text/uri-list")}

    def close(self):
        self.x11.XDestroyWindow(self.dpy, self.win)
        self.x11.XCloseDisplay(self.dpy)

    def _window_property(self, wid, name):
        """The first value of a 32-bit property of the window, or None."""
        actual, fmt = ctypes.c_ulong(), ctypes.c_int()
        count, after, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
        status = self.x11.XGetWindowProperty(
            self.dpy, wid, self.atom[name], 0, 1, 0, 0, ctypes.byref(actual), ctypes.byref(fmt),
            ctypes.byref(count), ctypes.byref(after), ctypes.byref(data))
        try:
            if status != 0 or count.value == 0 or fmt.value != 32:
                return None
            # A 32-bit property is handed over as an array of longs.
            return ctypes.cast(data, ctypes.POINTER(ctypes.c_ulong))[0]
        finally:
            if data:
                self.x11.XFree(data)

    def _send(self, target, message, l0=0, l1=0, l2=0, l3=0, l4=0):
        ev = _Event()
        ev.xclient.type = CLIENT_MESSAGE
        ev.xclient.window = target
        ev.xclient.message_type = self.atom[message]
        ev.xclient.format = 32
        for i, v in enumerate((l0, l1, l2, l3, l4)):
            ev.xclient.l[i] = v
        if not self.x11.XSendEvent(self.dpy, target, 0, 0, ctypes.byref(ev)):
            raise RuntimeError(f"XSendEvent refused {message}")
        self.x11.XFlush(self.dpy)

    def _answer(self, req, data):
        """Hands the list to a request for the selection (any other
        target is refused with property None)."""
        ev = _Event()
        ev.xselection.type = SELECTION_NOTIFY
        ev.xselection.requestor = req.requestor
        ev.xselection.selection = req.selection
        ev.xselection.target = req.target
        ev.xselection.time = req.time
        prop = req.property or req.target
        if req.target == self.atom["text/uri-list"]:
            buf = ctypes.create_string_buffer(data, len(data))
            self.x11.XChangeProperty(self.dpy, req.requestor, prop, req.target, 8,
                                     PROP_MODE_REPLACE, buf, len(data))
            ev.xselection.property = prop
        else:
            ev.xselection.property = 0
        self.x11.XSendEvent(self.dpy, req.requestor, 0, 0, ctypes.byref(ev))
        self.x11.XFlush(self.dpy)

    def _wait(self, what, want, data, alive):
        """The next client message of type `want` for our window, answering
        selection requests meanwhile."""
        deadline = time.monotonic() + LIMIT
        ev = _Event()
        while True:
            while self.x11.XPending(self.dpy):
                self.x11.XNextEvent(self.dpy, ctypes.byref(ev))
                if ev.type == SELECTION_REQUEST:
                    self._answer(ev.xselectionrequest, data)
                elif ev.type == CLIENT_MESSAGE and ev.xclient.message_type == self.atom[want]:
                    return [ev.xclient.l[i] for i in range(5)]
            if alive is not None and alive.poll() is not None:
                raise RuntimeError(f"the program ended ({alive.returncode}) while the drop "
                                   f"waited for {what}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"the drop target never sent {what}")
            time.sleep(0.01)

    def drop(self, wid, paths, root_xy, alive):
        data = uri_list(paths)
        target = self._window_property(wid, "XdndProxy") or wid
        version = self._window_property(wid, "XdndAware")
        if version is None:
            raise RuntimeError(f"window {wid:#x} takes no drops (no XdndAware)")
        version = min(version, XDND_VERSION)
        self.x11.XSetSelectionOwner(self.dpy, self.atom["XdndSelection"], self.win, 0)
        if self.x11.XGetSelectionOwner(self.dpy, self.atom["XdndSelection"]) != self.win:
            raise RuntimeError("could not own XdndSelection")
        uris = self.atom["text/uri-list"]
        self._send(target, "XdndEnter", self.win, version << 24, uris)
        x, y = root_xy
        self._send(target, "XdndPosition", self.win, 0, (x << 16) | y, 0,
                   self.atom["XdndActionCopy"])
        status = self._wait("XdndStatus", "XdndStatus", data, alive)
        if not status[1] & 1:
            self._send(target, "XdndLeave", self.win)
            raise RuntimeError(f"window {wid:#x} refused the drop of {paths}")
        self._send(target, "XdndDrop", self.win, 0, 0)
        self._wait("XdndFinished", "XdndFinished", data, alive)


def drop_files(display, wid, paths, root_xy, alive=None):
    """Drops the files `paths` (absolute) on window `wid` at the root
    coordinates `root_xy`; returns once the target says it has finished."""
    source = _Source(display)
    try:
        source.drop(wid, paths, root_xy, alive)
    finally:
        source.close()
