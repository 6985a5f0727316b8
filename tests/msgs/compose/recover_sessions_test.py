#!/usr/bin/env python3
"""Two sessions of one user at their terminals share the private temporary
directory.  A session that starts while another is writing a message leaves
that message alone; once the writer is killed, the next session recovers
it.  Who owns a composition is known by the process and host its file's
name carries."""
import os
import signal
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir,
                                os.pardir, "scripts"))
import run_tty  # noqa: E402

PROGRAM = sys.argv[1]
PROMPT = "Msg 1 of 1: "


def session(env, home):
    t = run_tty.Terminal(PROGRAM, env, home, (80, 24))
    if not t.expect(run_tty.anywhere(PROMPT)):
        raise SystemExit(f"no prompt:\n{t.output}")
    return t


def expect(t, text, what):
    if not t.expect(run_tty.anywhere(text)):
        raise SystemExit(f"{what}: never came {text!r}; output:\n{t.output}")


def edit_files(tmp):
    return [name for root, _, names in os.walk(tmp) for name in names if name.endswith(".ed")]


def begin_text(t, tmp):
    """Keeps each header the prompts offer (one Enter for each prompt as it
    comes) until the text begins, which is when the composition has its
    edit file."""
    def next_prompt(out, start):
        if edit_files(tmp):
            return len(out)
        at = out.find(": ", start)
        return at + 2 if at >= 0 else None

    for _ in range(8):
        if not t.expect(next_prompt):
            break
        if edit_files(tmp):
            return
        t.type(b"\r")
    raise SystemExit(f"the text of the message never began:\n{t.output}")


def quit_session(t):
    t.type(b"exit\r")
    if t.finish(30) is None:
        raise SystemExit(f"a session did not end:\n{t.output}")


def main():
    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as tmp:
        env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "dumb",
               "ORVEX_WINDIR": os.path.join(home, ".config"), "TMPDIR": tmp,
               "MAIL": os.path.join(home, "inbox")}
        for k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if k in os.environ:
                env[k] = os.environ[k]
        with open(env["MAIL"], "w", encoding="utf-8") as f:
            f.write("From tester Mon Jan  1 09:00:00 2024\nSubject: welcome\n\nhello\n")

        writer = session(env, home)
        try:
            writer.type(b"mail -s unfinished bob@example.test\r")
            expect(writer, "bob@example.test\n", "the writer")
            begin_text(writer, tmp)
            writer.type(b"half a letter\r")
            expect(writer, "half a letter\n", "the writer")

            # The writer still runs: its message is not taken from it.
            other = session(env, home)
            other.type(b"jobs\r")
            expect(other, "No compositions.", "a second session")
            if "Recovered" in other.output:
                raise SystemExit(f"a running session's message was recovered:\n{other.output}")
            quit_session(other)
            expect(writer, "", "the writer")
        finally:
            writer.proc.send_signal(signal.SIGKILL)
            writer.proc.wait()

        # The writer is gone: its message comes back in the next session.
        after = session(env, home)
        if "Recovered 1 unfinished composition" not in after.output:
            raise SystemExit(f"a dead session's message was not recovered:\n{after.output}")
        after.type(b"jobs\r")
        expect(after, "[1]", "the session after")
        quit_session(after)
    return 0


if __name__ == "__main__":
    sys.exit(main())
