"""A private Dovecot POP3 server for tests and benchmarks (the Python twin of
dovecot_server.h): Debian's dovecot started with `dovecot -F -c <conf>`,
everything it keeps (run directory, state, log, the maildir, a passwd-file
user, a TLS certificate made with openssl) in one directory, listening on
127.0.0.1 on two free high ports (POP3 with STLS, and POP3S).

    with Dovecot(directory) as d:
        d.deliver("name", b"Subject: x\\n\\nbody\\n")
        ... d.port, d.tls_port, d.user, d.password, d.ca_file ...
"""
import os
import pwd
import shutil
import signal
import subprocess
import time

from loopback import answers, free_port




class Dovecot:
    user = "tester"
    password = "s3cret-pass"

    @staticmethod
    def available():
        return shutil.which("dovecot") is not None and shutil.which("openssl") is not None

    def __init__(self, directory):
        self.dir = os.path.abspath(directory)
        self.maildir = os.path.join(self.dir, "mail", "Maildir")
        self.ca_file = os.path.join(self.dir, "cert.pem")
        self.proc = None
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            self.uid, self.gid = nobody.pw_uid, nobody.pw_gid
            os.chmod(self.dir, 0o755)
        else:
            self.uid, self.gid = os.getuid(), os.getgid()
        for sub in ("run", "state", "log"):
            os.makedirs(os.path.join(self.dir, sub), exist_ok=True)
        for sub in ("mail", "mail/Maildir", "mail/Maildir/new", "mail/Maildir/cur",
                    "mail/Maildir/tmp"):
            p = os.path.join(self.dir, sub)
            os.makedirs(p, exist_ok=True)
            os.chown(p, self.uid, self.gid)
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                        "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                        os.path.join(self.dir, "key.pem"), "-out", self.ca_file, "-days", "2",
                        "-subj", "/CN=localhost", "-addext",
                        "subjectAltName=IP:127.0.0.1,DNS:localhost"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(os.path.join(self.dir, "passwd"), "w") as f:
            f.write(f"{self.user}:{{PLAIN}}{self.password}::::::nodelay\n")
        self.port = free_port()
        self.tls_port = free_port()
        while self.tls_port == self.port:
            self.tls_port = free_port()
        self._write_config()

    def _write_config(self):
        root = os.geteuid() == 0
        me = pwd.getpwuid(os.geteuid()).pw_name
        d = self.dir
        conf = f"""base_dir = {d}/run
state_dir = {d}/state
log_path = {d}/log/dovecot.log
instance_name = ovtest-{self.port}
protocols = pop3
listen = 127.0.0.1
ssl = yes
ssl_cert = <{self.ca_file}
ssl_key = <{d}/key.pem
disable_plaintext_auth = no
auth_mechanisms = plain
auth_failure_delay = 0
default_internal_user = {"dovecot" if root else me}
default_login_user = {"dovenull" if root else me}
first_valid_uid = 0
mail_location = maildir:{self.maildir}
pop3_uidl_format = %08Xu%08Xv
passdb {{
  driver = passwd-file
  args = scheme=PLAIN {d}/passwd
}}
userdb {{
  driver = static
  args = uid={self.uid} gid={self.gid} home={d}/mail
}}
service pop3-login {{
  chroot =
  inet_listener pop3 {{
    port = {self.port}
  }}
  inet_listener pop3s {{
    port = {self.tls_port}
    ssl = yes
  }}
}}
service anvil {{
  chroot =
}}
service stats {{
  unix_listener stats-writer {{
    mode = 0666
  }}
}}
"""
        with open(os.path.join(d, "dovecot.conf"), "w") as f:
            f.write(conf)

    def start(self):
        log = open(os.path.join(self.dir, "log", "stdout"), "ab")
        self.proc = subprocess.Popen(["dovecot", "-F", "-c", os.path.join(self.dir, "dovecot.conf")],
                                     stdout=log, stderr=log, start_new_session=True)
        for _ in range(400):
            if answers(self.port) and answers(self.tls_port):
                return self
            if self.proc.poll() is not None:
                break
            time.sleep(0.025)
        self.stop()
        raise RuntimeError(f"dovecot did not start; see {self.dir}/log")

    def stop(self):
        if self.proc is None:
            return
        try:
            os.killpg(self.proc.pid, signal.SIGTERM)
        except OSError:
            pass
        self.proc.wait()
        self.proc = None

    def deliver(self, name, data):
        tmp = os.path.join(self.maildir, "tmp", name)
        with open(tmp, "wb") as f:
            f.write(data)
        os.chown(tmp, self.uid, self.gid)
        os.rename(tmp, os.path.join(self.maildir, "new", name))

    def count(self):
        return sum(len(os.listdir(os.path.join(self.maildir, s))) for s in ("new", "cur"))

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()
