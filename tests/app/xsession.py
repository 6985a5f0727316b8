"""A private X display for the end-to-end tests and the benchmark of the
window application, and the few things done to its windows.

    with XServer(1024, 768) as x:
        wid = x.wait_window(r"^Orvex 4\.0 \(Online\)$", alive=proc)
        x.type_into(wid, "save 1 ~/typed\n")
        x.screenshot(wid, "out/main.png")
        x.close_window(wid)

Xvfb picks the display number itself (-displayfd): no guessed number can
clash with another test's display or a user's.  There is no window
manager, so a window is closed the way a manager would close it: a
WM_DELETE_WINDOW client message (through libX11, with ctypes).  Keys are
typed with xdotool into the window that holds the focus.
"""
import ctypes
import ctypes.util
import os
import re
import shutil
import signal
import subprocess
import time

TOOLS = ("Xvfb", "xdotool", "xwininfo", "import", "identify", "convert")
PR_SET_PDEATHSIG = 1


def die_with_parent():
    """For preexec_fn: the child gets SIGTERM when the test process dies, so
    a test killed by its time limit leaves no display or server behind."""
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGTERM, 0, 0, 0)


def stop_on_sigterm():
    """A SIGTERM (a time limit) unwinds the test, so its context managers
    stop what they started."""
    def handler(signum, frame):
        raise SystemExit(f"stopped by signal {signum}")
    signal.signal(signal.SIGTERM, handler)


def missing_tools():
    """The tools of this module that are not installed."""
    gone = [t for t in TOOLS if shutil.which(t) is None]
    if ctypes.util.find_library("X11") is None:
        gone.append("libX11")
    return gone


class XServer:
    def __init__(self, width=1024, height=768):
        self.width, self.height = width, height
        self.proc = None
        self.display = None

    def start(self):
        rd, wr = os.pipe()
        try:
            self.proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(wr), "-screen", "0",
                 f"{self.width}x{self.height}x24", "-nolisten", "tcp", "-noreset"],
                pass_fds=(wr,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                start_new_session=True, preexec_fn=die_with_parent)
            os.close(wr)
            wr = -1
            number = b""
            while not number.endswith(b"\n"):
                chunk = os.read(rd, 32)
                if not chunk:
                    raise RuntimeError("Xvfb ended before it named its display")
                number += chunk
        finally:
            if wr >= 0:
                os.close(wr)
            os.close(rd)
        self.display = ":" + number.decode().strip()
        return self

    def stop(self):
        if self.proc is None:
            return
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
        except OSError:
            pass
        try:
            self.proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(self.proc.pid, signal.SIGKILL)
            self.proc.wait()
        self.proc = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def env(self, base=None):
        """`base` (or this process's environment) with DISPLAY set to the
        private display and no other way to a display left in it."""
        e = dict(os.environ if base is None else base)
        for k in ("WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"):
            e.pop(k, None)
        e["DISPLAY"] = self.display
        return e

    def run(self, *argv, check=True):
        r = subprocess.run(list(argv), env=self.env(), capture_output=True, text=True,
                           timeout=60)
        if check and r.returncode != 0:
            raise RuntimeError(f"{argv[0]} failed ({r.returncode}): {r.stderr.strip()}")
        return r.stdout

    def find_windows(self, title_regex):
        """The ids of the mapped windows whose title matches (xdotool's
        search is a regular expression on the name)."""
        out = self.run("xdotool", "search", "--onlyvisible", "--name", title_regex, check=False)
        return [int(w) for w in out.split()]

    def wait_window(self, title_regex, alive=None, limit=120.0):
        """The first mapped window whose title matches; waits for it (a
        limit that only ends a hung run, never a timing expectation).  When
        `alive` (a Popen) ends first, raises with its status."""
        deadline = time.monotonic() + limit
        while True:
            ids = self.find_windows(title_regex)
            if ids:
                return ids[0]
            if alive is not None and alive.poll() is not None:
                raise RuntimeError(f"the program ended ({alive.returncode}) before a window "
                                   f"titled {title_regex!r} appeared")
            if time.monotonic() > deadline:
                raise RuntimeError(f"no window titled {title_regex!r} after {limit:.0f} s; "
                                   f"titles: {self.titles()}")
            time.sleep(0.1)

    def titles(self):
        out = self.run("xdotool", "search", "--onlyvisible", "--name", ".", check=False)
        names = []
        for w in out.split():
            names.append(self.run("xdotool", "getwindowname", w, check=False).strip())
        return names

    def title(self, wid):
        return self.run("xdotool", "getwindowname", str(wid)).strip()

    def geometry(self, wid):
        """(x, y, width, height) of the window, as xwininfo gives it."""
        out = self.run("xwininfo", "-id", str(wid))
        val = {k: int(v) for k, v in re.findall(r"(Absolute upper-left [XY]|Width|Height):\s+(-?\d+)", out)}
        return (val["Absolute upper-left X"], val["Absolute upper-left Y"], val["Width"],
                val["Height"])

    def type_into(self, wid, text):
        """Gives the window the input focus (no manager is there to do it)
        and types `text` through the XTEST extension; a "\\n" is Return."""
        self.run("xdotool", "windowfocus", "--sync", str(wid))
        self.bind_keysyms(text)
        parts = text.split("\n")
        for i, part in enumerate(parts):
            if part:
                self.run("xdotool", "type", "--delay", "20", part)
            if i < len(parts) - 1:
                self.run("xdotool", "key", "Return")

    def bind_keysyms(self, text):
        """Gives every character of `text` that the keyboard map lacks a key
        of its own, for the rest of the display's life.  Without it xdotool
        binds a spare key for each such character and takes it back at once;
        a program that reads the map after that (a loaded machine) sees no
        character at all."""
        wanted = {ord(c) if ord(c) < 0x100 else 0x1000000 | ord(c) for c in text if ord(c) > 0x7E}
        if not wanted:
            return
        x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                         ctypes.POINTER(ctypes.c_int)]
        x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
        x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int,
                                            ctypes.POINTER(ctypes.c_int)]
        x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                               ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        dpy = x11.XOpenDisplay(self.display.encode())
        if not dpy:
            raise RuntimeError(f"cannot open display {self.display}")
        try:
            low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
            x11.XDisplayKeycodes(dpy, ctypes.byref(low), ctypes.byref(high))
            count = high.value - low.value + 1
            syms = x11.XGetKeyboardMapping(dpy, low.value, count, ctypes.byref(per))
            table = [syms[i] for i in range(count * per.value)]
            x11.XFree(syms)
            free = [low.value + k for k in range(count)
                    if not any(table[k * per.value:(k + 1) * per.value])]
            for sym in sorted(wanted - set(table)):
                if not free:
                    break
                row = (ctypes.c_ulong * per.value)(*([sym, sym] + [0] * (per.value - 2)))
                x11.XChangeKeyboardMapping(dpy, free.pop(), per.value, row, 1)
            x11.XSync(dpy, 0)
        finally:
            x11.XCloseDisplay(dpy)

    def focus_command_line(self, wid, path, limit=120.0):
        """Clicks into the main window's command line (the frame's keys go
        to its summaries): the lowest white band of the window, in a
        picture kept at `path`.  A window just resized may not be drawn
        anew yet: its picture is taken again until the band shows (or the
        limit, which only ends a hung run)."""
        deadline = time.monotonic() + limit
        while True:
            self.screenshot(wid, path)
            pic = Picture(path)
            band = pic.lowest_white_band(pic.width // 2)
            if band is not None:
                break
            if time.monotonic() > deadline:
                raise RuntimeError(f"no command line in the window (see {path})")
            time.sleep(0.1)
        self.run("xdotool", "mousemove", "--window", str(wid), str(pic.width // 2),
                 str((band[0] + band[1]) // 2), "click", "1")

    def screenshot(self, wid, path):
        """Saves the window's picture; (width, height, colours) of it."""
        self.run("import", "-window", str(wid), path)
        w, h, k = self.run("identify", "-format", "%w %h %k", path).split()
        return int(w), int(h), int(k)

    def close_window(self, wid):
        """Asks the window's client to close it, as a window manager does
        when the close box is pressed: a WM_PROTOCOLS client message with
        WM_DELETE_WINDOW."""
        x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                   ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]

        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            # XEvent is 24 longs; the client message lies at its start.
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        dpy = x11.XOpenDisplay(self.display.encode())
        if not dpy:
            raise RuntimeError(f"cannot open display {self.display}")
        try:
            ev = Event()
            ev.xclient.type = 33  # ClientMessage
            ev.xclient.window = wid
            ev.xclient.message_type = x11.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
            ev.xclient.format = 32
            ev.xclient.l[0] = x11.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
            ev.xclient.l[1] = 0  # CurrentTime
            if not x11.XSendEvent(dpy, wid, 0, 0, ctypes.byref(ev)):
                raise RuntimeError("XSendEvent refused the close message")
            x11.XFlush(dpy)
        finally:
            x11.XCloseDisplay(dpy)


class Picture:
    """A screenshot as rows of RGB pixels (through ImageMagick's PPM)."""

    def __init__(self, path):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                              check=True).stdout
        fields, at = [], 0
        while len(fields) < 4:
            while data[at:at + 1].isspace():
                at += 1
            end = at
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[at:end])
            at = end
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[at + 1:]

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])

    def box(self, test):
        """(left, top, right, bottom) of the pixels that pass `test`, or
        None when none does."""
        xs, ys = [], []
        for y in range(self.height):
            row = self.pixels[3 * y * self.width:3 * (y + 1) * self.width]
            for x in range(self.width):
                if test(row[3 * x], row[3 * x + 1], row[3 * x + 2]):
                    xs.append(x)
                    ys.append(y)
        if not xs:
            return None
        return min(xs), min(ys), max(xs), max(ys)

    def lowest_white_band(self, x):
        """(top, bottom) of the lowest run of white pixels in column x at
        least 10 high (the command line's field), or None."""
        y = self.height - 1
        while y >= 0:
            if self.pixel(x, y) == (255, 255, 255):
                bottom = y
                while y >= 0 and self.pixel(x, y) == (255, 255, 255):
                    y -= 1
                if bottom - y >= 10:
                    return y + 1, bottom
            y -= 1
        return None


def picture_is_blank(path):
    """True when the picture has a single colour (nothing was drawn)."""
    out = subprocess.run(["identify", "-format", "%k", path], capture_output=True, text=True,
                         check=True).stdout
    return int(out.split()[0]) <= 1
