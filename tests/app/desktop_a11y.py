"""A private accessibility bus for the window application's tests, and a
reader of what a program shows on it.

at-spi-bus-launcher is started on the test's own session bus (the one
desktop_keyring.Keyring runs), in a process group of its own, so that the
bus daemon it starts and the registry that bus activates end with it.
Programs find the bus through the session bus (org.a11y.Bus), as on a
desktop; Qt exposes its widgets there when QT_LINUX_ACCESSIBILITY_ALWAYS_ON
is set.  The reader walks the tree through the AT-SPI D-Bus interfaces with
busctl (its JSON output), so that the tests need no D-Bus binding in
whatever Python runs them.

    with A11yBus(directory, keyring.env()) as a:
        env.update(a.env())
        lists = a.find(role="list")          # [(name, [row texts]), ...]
"""
import json
import os
import shutil
import signal
import subprocess

from xsession import die_with_parent

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
ACC = "org.a11y.atspi.Accessible"
COMPONENT = "org.a11y.atspi.Component"
PROPS = "org.freedesktop.DBus.Properties"
REGISTRY = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
STATE_SHOWING = 25
# A limit on the nodes one walk visits: a guard against a runaway tree,
# far above what a main window has.
MAX_NODES = 5000


class A11yBus:
    @staticmethod
    def missing_tools():
        gone = [t for t in (LAUNCHER,) if not os.access(t, os.X_OK)]
        return gone + [t for t in ("busctl",) if shutil.which(t) is None]

    def __init__(self, directory, session_env):
        self.dir = os.path.abspath(directory)
        os.makedirs(self.dir, mode=0o700, exist_ok=True)
        self.session_env = dict(session_env)
        self.proc = None
        self._a11y = None

    def env(self):
        return {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1"}

    def _env(self):
        env = {"HOME": self.dir, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "XDG_RUNTIME_DIR": self.dir}
        env.update(self.session_env)
        return env

    def start(self):
        self.proc = subprocess.Popen(
            [LAUNCHER, "--launch-immediately"], stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self._env(),
            cwd=self.dir, start_new_session=True, preexec_fn=die_with_parent)
        return self

    def _call(self, address, *args):
        """busctl's answer (its "data") to one call on the bus at
        `address`, or None when the call fails (an object gone, a bus
        not there yet)."""
        p = subprocess.run(["busctl", f"--address={address}", "--json=short", *args],
                           env=self._env(), capture_output=True, text=True, timeout=60)
        if p.returncode != 0:
            return None
        return json.loads(p.stdout)["data"]

    def ready(self):
        """True once the launcher answers with the bus's address."""
        if self.proc is not None and self.proc.poll() is not None:
            raise RuntimeError(f"at-spi-bus-launcher ended ({self.proc.returncode})")
        if self._a11y is None:
            data = self._call(self.session_env["DBUS_SESSION_BUS_ADDRESS"], "call",
                              "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress")
            if data:
                self._a11y = data[0]
        return self._a11y is not None

    def _acc(self, ref, method):
        data = self._call(self._a11y, "call", ref[0], ref[1], ACC, method)
        return None if data is None else data[0]

    def _name(self, ref):
        data = self._call(self._a11y, "get-property", ref[0], ref[1], ACC, "Name")
        return None if data is None else data

    def find(self, role):
        """Every accessible of `role` (an AT-SPI role name: "list") in the
        programs on the bus, as (name, texts of the children it shows)."""
        if not self.ready():
            return []
        found, todo, seen = [], [REGISTRY], 0
        while todo and seen < MAX_NODES:
            ref = todo.pop()
            seen += 1
            children = self._acc(ref, "GetChildren")
            if children is None:
                continue   # gone while the walk ran
            role_name = self._acc(ref, "GetRoleName") if ref != REGISTRY else ""
            if role_name == role:
                rows = []
                for c in children:
                    state = self._acc(c, "GetState")
                    if state and state[0] & (1 << STATE_SHOWING):
                        rows.append(self._name(c))
                found.append((self._name(ref), rows))
                continue
            todo.extend(reversed([tuple(c) for c in children]))
        return found

    def shown(self, roles, window=None, prune=()):
        """Every showing accessible whose role is one of `roles` (AT-SPI
        role names: "label", "push button", "list item"), as (role, name,
        (x, y, width, height) on the screen), in the order of the tree;
        with `window`, only those inside the windows of that title (the
        walk leaves the others out); the children of the roles in `prune`
        (the rows of a long "list") are not walked."""
        if not self.ready():
            return []
        # (reference, depth): the registry's children are the programs,
        # theirs the top-level windows.
        found, todo, seen = [], [(REGISTRY, 0)], 0
        while todo and seen < MAX_NODES:
            ref, depth = todo.pop()
            seen += 1
            role_name = self._acc(ref, "GetRoleName") if ref != REGISTRY else ""
            if window is not None and depth == 2 and self._name(ref) != window:
                continue
            children = self._acc(ref, "GetChildren")
            if children is None:
                continue
            if role_name in roles:
                state = self._acc(ref, "GetState")
                if state and state[0] & (1 << STATE_SHOWING):
                    box = self._call(self._a11y, "call", ref[0], ref[1], COMPONENT,
                                     "GetExtents", "u", "0")
                    if box:
                        found.append((role_name, self._name(ref), tuple(box[0])))
            if role_name in prune:
                continue
            todo.extend(reversed([(tuple(c), depth + 1) for c in children]))
        return found

    def stop(self):
        self._a11y = None
        if self.proc is not None:
            try:
                os.killpg(self.proc.pid, signal.SIGTERM)
            except OSError:
                pass
            self.proc.wait()
            self.proc = None
        shutil.rmtree(os.path.join(self.dir, "at-spi"), ignore_errors=True)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
