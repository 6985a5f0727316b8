"""A private desktop keyring for the window application's tests: a session
bus (dbus-daemon) and gnome-keyring-daemon's Secret Service on it, unlocked,
everything in the test's own directory; secret-tool stores a secret in it
as another program of the desktop would.

    with Keyring(directory) as k:
        k.store({"profile": path, "item": "PASSWD"}, "s3cret")
        env.update(k.env())
"""
import os
import shutil
import signal
import subprocess
import time

from xsession import die_with_parent


class Keyring:
    @staticmethod
    def missing_tools():
        return [t for t in ("dbus-daemon", "gnome-keyring-daemon", "secret-tool")
                if shutil.which(t) is None]

    def __init__(self, directory):
        self.dir = os.path.abspath(directory)
        os.makedirs(os.path.join(self.dir, "data"), mode=0o700, exist_ok=True)
        self.bus = None
        self.keyring = None
        self.address = None

    def env(self):
        return {"DBUS_SESSION_BUS_ADDRESS": self.address}

    def _env(self):
        return {"HOME": self.dir, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                "XDG_RUNTIME_DIR": self.dir, "XDG_DATA_HOME": os.path.join(self.dir, "data"),
                "DBUS_SESSION_BUS_ADDRESS": self.address or ""}

    def start(self):
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=1",
             f"--address=unix:path={self.dir}/bus"],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self._env(),
            start_new_session=True, preexec_fn=die_with_parent)
        self.address = self.bus.stdout.readline().decode().strip()
        if not self.address:
            self.stop()
            raise RuntimeError("dbus-daemon named no address")
        self.keyring = subprocess.Popen(
            ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=self._env(), start_new_session=True, preexec_fn=die_with_parent)
        self.keyring.stdin.write(b"keyring-test-pass")
        self.keyring.stdin.close()
        return self

    def store(self, attributes, secret):
        """Stores `secret` under the attributes; waits (a limit that only
        ends a hung run) until the keyring answers on the bus."""
        argv = ["secret-tool", "store", "--label=orvex test"]
        for k, v in attributes.items():
            argv += [k, v]
        deadline = time.monotonic() + 60
        while True:
            r = subprocess.run(argv, input=secret.encode(), env=self._env(),
                               capture_output=True, timeout=60)
            if r.returncode == 0:
                return
            if time.monotonic() > deadline:
                raise RuntimeError(f"secret-tool store failed: {r.stderr.decode().strip()}")
            time.sleep(0.1)

    def stop(self):
        for p in (self.keyring, self.bus):
            if p is None:
                continue
            try:
                os.killpg(p.pid, signal.SIGTERM)
            except OSError:
                pass
            p.wait()
        self.keyring = self.bus = None

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
