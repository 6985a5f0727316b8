#!/usr/bin/env python3
"""The documentation says what the program does.

Every option the manual page lists, in its long and its one-letter form,
is taken by orvex-term (no usage error, status 2), and refused exactly
where the page says "refused".  Every name the README writes as code is
something the program knows: a command, a variable of the variable table
(`set ?name` describes it), or one of the other kinds of names listed
below.

Usage: docs_test.py ORVEX_TERM SOURCE_DIR
"""
import getpass
import os
import re
import subprocess
import sys
import tempfile

PROGRAM, SOURCE = sys.argv[1], sys.argv[2]
MANUAL = os.path.join(SOURCE, "doc", "orvex-term.1")
README = os.path.join(SOURCE, "README.md")

# Names in the README that are neither commands nor variables, by kind.
OTHER_NAMES = {
    "environment": {"HOME", "MAILHOST", "PASSWD", "CONNECTMODE", "MKMBOX"},
    "option words": {"clear_login", "pop3s", "preserve", "realname", "config", "prefs"},
    "profile keys": {"Device", "USER", "USE_POP", "STARTOFFLINE", "CONNECT_STATE", "LastUser",
                     "ShowSplashBmp", "TerminalEmulation"},
    "user functions": {"receive_mail_hook"},
    "other programs and libraries": {"base64", "cat", "md5sum", "msmtp", "telnet", "orvex",
                                     "smtplib", "Diff"},
}


def run(args, home, stdin=""):
    env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
           "ORVEX_WINDIR": os.path.join(home, ".config"), "TMPDIR": home,
           "MAIL": os.path.join(home, "inbox")}
    r = subprocess.run([PROGRAM] + args, input=stdin.encode(), capture_output=True,
                       env=env, cwd=home, timeout=60)
    return r.returncode, (r.stdout + r.stderr).decode("utf-8", errors="replace")


def manual_options():
    """(long, letter, takes a value, refused) for each option of OPTIONS."""
    with open(MANUAL) as f:
        lines = f.read().split("\n")
    start = lines.index(".SH OPTIONS")
    end = next(i for i in range(start + 1, len(lines)) if lines[i].startswith(".SH "))
    out = []
    for i in range(start, end):
        if lines[i] != ".TP":
            continue
        m = re.match(r'^\.(B|BI) \\-([A-Za-z]+)', lines[i + 1])
        letter = re.match(r'^\(\\-(.)\)', lines[i + 2])
        if not m or not letter:
            continue
        text = []
        for j in range(i + 2, end):
            if lines[j] == ".TP":
                break
            text.append(lines[j])
        value = m.group(1) == "BI" and not lines[i + 1].endswith("]")
        out.append((m.group(2), letter.group(1), value, "refused" in " ".join(text)))
    return out


def check_options(home, failures):
    files = {name: os.path.join(home, name) for name in ("inbox", "draft", "rc", "script", "file")}
    with open(files["inbox"], "w") as f:
        f.write("From a@example.test Mon Jan  1 09:00:00 2024\nSubject: one\n\nbody\n")
    with open(files["draft"], "w") as f:
        f.write("To: bob@example.test\nSubject: draft\n\ntext\n")
    for name in ("rc", "file"):
        open(files[name], "w").close()
    with open(files["script"], "w") as f:
        f.write("calc 2\n")
    values = {"attach": files["file"], "bcc": "carol@example.test", "cc": "dan@example.test",
              "draft": files["draft"], "eval": "calc 1", "folder": files["inbox"],
              "init": files["rc"], "lib": os.path.join(os.path.dirname(PROGRAM), "lib"),
              "mailbox": files["inbox"], "source": files["script"], "subject": "hello",
              "template": "none", "timeout": "5", "user": getpass.getuser()}
    options = manual_options()
    if len(options) < 30:
        failures.append(f"only {len(options)} options found in the manual page")
    for long, letter, takes_value, refused in options:
        for form in ("-" + long, "-" + letter):
            args = [form]
            if takes_value:
                if long not in values:
                    failures.append(f"no value known for {form}")
                    continue
                args.append(values[long])
            if long == "send":
                args += ["-draft", files["draft"]]
            # The message of the sending options has a recipient and a text,
            # so that only the option itself can be refused.
            status, out = run(["-n!"] + args + ["-e", "calc 1", "bob@example.test"], home,
                              "a line of text\n")
            if refused and status != 2:
                failures.append(f"{' '.join(args)}: the manual says refused, the status is "
                                f"{status}:\n{out}")
            if not refused and status == 2:
                failures.append(f"{' '.join(args)}: refused as a usage error:\n{out}")


def check_readme_names(home, failures):
    with open(README) as f:
        names = sorted(set(re.findall(r"`([A-Za-z_][A-Za-z0-9_]*)`", f.read())))
    others = set().union(*OTHER_NAMES.values())
    status, commands = run(["-n!", "-e", "?"], home)
    known_commands = set(commands.split())
    for name in names:
        if name in others or name in known_commands:
            continue
        status, out = run(["-n!", "-e", f"set ?{name}"], home)
        if "is not a variable" in out or f"Variable {name}:" not in out:
            failures.append(f"the README names `{name}`, which is no command and no "
                            f"variable of the table:\n{out}")


def main():
    failures = []
    with tempfile.TemporaryDirectory() as home:
        check_options(home, failures)
        check_readme_names(home, failures)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
