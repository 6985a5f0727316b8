"""A private Postfix instance for tests (the Python twin of PostfixInstance
in mail_servers.h): Debian's Postfix with its own configuration, queue and
data directories in one directory, listening on 127.0.0.1 and a free port,
delivering mail for local users into mbox files of its spool directory,
relaying nothing.  Postfix's master must run as root: ask `unavailable()`
first and skip with the reason.

    if Postfix.unavailable() is None:
        with Postfix(directory) as p:
            ... p.port, p.domain, p.mailbox_path(user) ...
            raw = p.wait_for_mailbox(user, 1)
"""
import grp
import os
import pwd
import re
import subprocess
import time

from loopback import answers, free_port

POSTFIX = "/usr/sbin/postfix"
# Ends a wait that hangs; no expectation about how fast anything is.
LIMIT = 60.0

MASTER_CF = """\
{listen} inet n - n - - smtpd
pickup unix n - n 60 1 pickup
cleanup unix n - n - 0 cleanup
qmgr unix n - n 300 1 qmgr
rewrite unix - - n - - trivial-rewrite
bounce unix - - n - 0 bounce
defer unix - - n - 0 bounce
trace unix - - n - 0 bounce
verify unix - - n - 1 verify
flush unix n - n 1000? 0 flush
proxymap unix - - n - - proxymap
showq unix n - n - - showq
error unix - - n - - error
retry unix - - n - - error
discard unix - - n - - discard
local unix - n n - - local
anvil unix - - n - 1 anvil
scache unix - - n - 1 scache
postlog unix-dgram n - n - 1 postlogd
"""




def test_user():
    """The local user the test runs as: the one Postfix delivers to."""
    return pwd.getpwuid(os.geteuid()).pw_name


class Postfix:
    @staticmethod
    def unavailable():
        """Why an instance cannot run here, or None."""
        if os.geteuid() != 0:
            return "Postfix's master runs only as root"
        if not os.access(POSTFIX, os.X_OK):
            return "postfix is not installed"
        try:
            pwd.getpwnam("postfix")
            grp.getgrnam("postdrop")
        except KeyError:
            return "the postfix user or the postdrop group is missing"
        return None

    def __init__(self, directory, domain="orvex-test.localdomain"):
        """Sets the instance up in `directory` (which must exist; it is
        made searchable for Postfix's own user).  `domain` is the name it
        answers with and delivers for, beside "localhost"."""
        self.dir = os.path.abspath(directory)
        self.conf = os.path.join(self.dir, "postfix")
        self.domain = domain
        self.port = free_port()
        # Postfix's daemons run as its own user and must reach the queue.
        os.chmod(self.dir, 0o711)
        for sub in ("postfix", "queue", "data", "spool"):
            os.makedirs(os.path.join(self.dir, sub), mode=0o755, exist_ok=True)
        os.chmod(os.path.join(self.dir, "spool"), 0o1777)
        owner = pwd.getpwnam("postfix")
        os.chown(os.path.join(self.dir, "data"), owner.pw_uid, owner.pw_gid)
        d = self.dir
        with open(os.path.join(self.conf, "main.cf"), "w") as f:
            f.write(f"""compatibility_level = 3.6
queue_directory = {d}/queue
data_directory = {d}/data
mail_owner = postfix
setgid_group = postdrop
myhostname = {domain}
mydomain = localdomain
myorigin = $myhostname
mydestination = $myhostname, localhost
inet_interfaces = 127.0.0.1
inet_protocols = ipv4
mynetworks = 127.0.0.0/8
alias_maps =
alias_database =
local_recipient_maps =
mail_spool_directory = {d}/spool
home_mailbox =
mailbox_command =
biff = no
smtputf8_enable = no
relayhost =
default_transport = error:the test instance relays nothing
maillog_file = {d}/maillog
maillog_file_prefixes = {d}
smtpd_banner = $myhostname ESMTP
""")
        with open(os.path.join(self.conf, "master.cf"), "w") as f:
            f.write(MASTER_CF.format(listen=f"127.0.0.1:{self.port}"))
        self.started = False

    def start(self):
        r = subprocess.run([POSTFIX, "-c", self.conf, "start"], capture_output=True, text=True)
        if r.returncode != 0:
            raise RuntimeError(f"postfix did not start: {r.stderr.strip()}\n{self.log()}")
        self.started = True
        deadline = time.monotonic() + LIMIT
        while not answers(self.port):
            if time.monotonic() > deadline:
                self.stop()
                raise RuntimeError(f"postfix does not answer on {self.port}\n{self.log()}")
            time.sleep(0.025)
        return self

    def stop(self):
        if not self.started:
            return
        self.started = False
        try:
            with open(os.path.join(self.dir, "queue", "pid", "master.pid")) as f:
                pid = int(f.read().strip() or 0)
        except (OSError, ValueError):
            pid = 0
        subprocess.run([POSTFIX, "-c", self.conf, "stop"], capture_output=True)
        # The master ends its children before it ends itself.
        deadline = time.monotonic() + LIMIT
        while pid > 0 and time.monotonic() < deadline:
            try:
                os.kill(pid, 0)
            except OSError:
                break
            time.sleep(0.025)

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def mailbox_path(self, user):
        """The mbox file Postfix delivers a local user's mail to."""
        return os.path.join(self.dir, "spool", user)

    def log(self):
        try:
            with open(os.path.join(self.dir, "maillog"), errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def delivered(self):
        """How many deliveries into a mailbox the log reports as done."""
        return len(re.findall(r"\(delivered to mailbox\)", self.log()))

    def wait_for_mailbox(self, user, messages):
        """The user's mbox file once the log reports `messages` deliveries
        (a delivery is complete only then: the file may already show the
        separator of one still being written).  Raises when the run's
        limit passes first; the log then says what Postfix did with the
        mail."""
        deadline = time.monotonic() + LIMIT
        while self.delivered() < messages:
            if time.monotonic() > deadline:
                raise RuntimeError(f"Postfix delivered {self.delivered()} of {messages} "
                                   f"message(s); its log:\n{self.log()}")
            time.sleep(0.05)
        return self.mailbox_path(user)
