// Sending to Postfix's smtp-sink on 127.0.0.1, in one run beside the
// programs written elsewhere that do the same:
//   - 1,000 queued messages of 10 KB sent by flush_mail_queue (each one
//     through a composition of its own, as the queue sends it), beside
//     Python's smtplib sending the same messages on one connection and
//     msmtp run once per message;
//   - one message of 20 MB submitted with smtp_submit, beside smtplib.
// The goals: the queue at least at smtplib's rate, the large message at
// 200 MB/s or more.  smtp-sink, which reads the message line by line,
// bounds the large message on loopback: a client that only writes
// pre-stuffed bytes shows that bound beside ours (the start of Python and
// the making of its data are in its figure; the CPU column shows what our
// side costs).
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/send/deliver.h"
#include "msgs/send/mail_queue.h"
#include "msgs/send/smtp_client.h"
#include "quiet_screen.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/var_assign.h"

namespace {

// The number of messages in the queue, and also the count that flush_mail_queue must report as
// sent for a round to stand.
constexpr int queue_messages = 1000;
// A lower bound, as body_text fills up with whole lines: 142 lines of 72 bytes give 10,224, so a
// 143rd is added and the body is 10,296 bytes. The byte rates are reckoned from this constant for
// all three queue benchmarks, so they compare with each other.
constexpr std::size_t message_body = 10 * 1024;
constexpr std::size_t large_message = 20 * 1024 * 1024;

// Owns the scratch folder: it is made on construction and removed with all its contents on
// destruction. mkdtemp writes the final name over the X's in place, which is why it is given the
// string's own buffer.
struct WorkDir {
    std::string path;
    WorkDir() {
        path = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/ov-sbench-XXXXXX";
        if (!mkdtemp(path.data())) std::abort();
    }
    ~WorkDir() { std::filesystem::remove_all(path); }
};

// The folder is made at the first call and kept until the program exits, so paths built from it
// stay good across benchmarks.
const std::string& work_dir() {
    static const WorkDir dir;
    return dir.path;
}

// A body of 10 KB in lines of 72 bytes.
std::string body_text(std::size_t size) {
    // With its newline the line is 72 bytes. It holds no dot at its start and no "From " either,
    // so the body needs no dot-stuffing and cannot be taken for a mailbox separator.
    std::string line(71, 'x');
    line += '\n';
    std::string b;
    // The loop can pass `size` by less than one line, so this room is enough and the string does
    // not grow again.
    b.reserve(size + line.size());
    while (b.size() < size) b += line;
    return b;
}

// The message smtplib and msmtp send (CR LF, as on the wire).
const std::string& wire_message() {
    // The text doubles as the mark that the work is done: the first call builds it and writes
    // message.eml, later calls return at once. The benchmarks that run other programs call this
    // for the file and drop the result.
    static std::string m;
    if (!m.empty()) return m;
    std::string text =
        "From: tester@home.example\nTo: r@peer.test\nSubject: bench\n\n" + body_text(message_body);
    // smtplib sends a message given as bytes without mending its line ends, so each LF is made CR
    // LF here.
    for (char c : text) {
        if (c == '\n') m += '\r';
        m += c;
    }
    // The stream is a temporary, closed at the end of this statement, so the file is complete on
    // disk before a child process opens it.
    std::ofstream(work_dir() + "/message.eml", std::ios::binary) << m;
    return m;
}

// Postfix's smtp-sink, taking and dropping every message.
class Sink {
public:
    // Finds a free port, starts smtp-sink on it in a child process and returns once a connection
    // is accepted, so a caller can send as soon as it has the object.
    Sink() {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // The address holds port 0, which lets the kernel choose a free one; getsockname then
        // reads back which it was. The socket is closed below so that smtp-sink can bind the same
        // port.
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            std::abort();
        ::close(fd);
        port = ntohs(a.sin_port);
        // Made before the fork, so that the child has little left to do but exec.
        std::string where = "127.0.0.1:" + std::to_string(port);
        pid_ = ::fork();
        if (pid_ == 0) {
            // Started by root, smtp-sink wants a user to change to, so that case passes -u.
            if (::geteuid() == 0)
                ::execl("/usr/sbin/smtp-sink", "smtp-sink", "-u", "nobody", where.c_str(), "256",
                        static_cast<char*>(nullptr));
            else
                ::execl("/usr/sbin/smtp-sink", "smtp-sink", where.c_str(), "256",
                        static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Waits at most 400 times 25 ms, about 10 seconds. Each try takes a new socket, since one
        // whose connect failed cannot be relied on for another. If the exec failed, nothing
        // listens and the loop runs out into the message below.
        for (int i = 0; i < 400; ++i) {
            int probe = ::socket(AF_INET, SOCK_STREAM, 0);
            bool up = ::connect(probe, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
            ::close(probe);
            if (up) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        std::fprintf(stderr, "smtp-sink did not start (is postfix installed?)\n");
        std::abort();
    }
    ~Sink() {
        ::kill(pid_, SIGTERM);
        // The wait after the signal collects the child, so no zombie is left and the server is
        // gone when the destructor returns.
        int status;
        ::waitpid(pid_, &status, 0);
    }
    int port = 0;

private:
    pid_t pid_ = -1;
};

// One server for the whole run, started by whichever benchmark asks first and stopped at exit. Its
// port stays the same, so it can be put into settings and command lines beforehand.
Sink& sink() {
    static Sink s;
    return s;
}

// Brings the engine to a known state for sending to the sink. The reset comes first because
// everything after it, the catalog, the front end and the variables, is set up in the fresh state.
// Any step that reports failure ends the program, as the figures would mean nothing.
void engine_setup() {
    ov_state_reset();
    const std::string source(__FILE__);
    // The source tree is found from the path this file was compiled under:
    // /src/ov/bench/send_bench.cpp gives /src/ov. The path must therefore contain "/bench/" and
    // still exist when the benchmark runs.
    const std::string top = source.substr(0, source.rfind("/bench/"));
    std::string error;
    if (!catalog_load(top + "/lib/" + catalog_file_name, error)) std::abort();
    msgout_init();
    (void)front_end_install(&quiet_screen);
    msgs_install();
    // Set after the reset, which would otherwise undo it. The mail_queue value below must name the
    // same file that write_queue fills.
    ov_engine().engine_flags |= EF_NOT_TTY;
    if (set_var("user", "=", "tester") != 0 || set_var("hostname", "=", "home.example") != 0 ||
        set_var("connected") != 0 ||
        set_var("SMTPHOST", "=", "127.0.0.1:" + std::to_string(sink().port)) != 0 ||
        set_var("mail_queue", "=", work_dir() + "/queue") != 0)
        std::abort();
}

// The queue folder as the offline delivery writes it.
void write_queue() {
    // Truncating makes each round begin with the same full queue, whatever the flush before it
    // left behind. The body already ends in a newline, so the one written after it makes the blank
    // line that parts a message from the next "From " line. The recipients run from r0 to r999.
    std::ofstream q(work_dir() + "/queue", std::ios::binary | std::ios::trunc);
    const std::string body = body_text(message_body);
    for (int i = 0; i < queue_messages; ++i)
        q << "From tester Tue Dec 29 09:00:00 2026\nX-Ov-Envelope-To: r" << i
          << "@peer.test\nFrom: tester@home.example\nDate: Tue, 29 Dec 2026 09:00:00 +0000\n"
          << "To: r" << i << "@peer.test\nSubject: queued " << i << "\nStatus: OR\n\n"
          << body << "\n";
}

// Runs a program to its end and returns its exit status, or -1 when a signal ended it. There is no
// search of PATH, so argv[0] must be a full path. An empty input_file leaves standard input as it
// is.
int run(const std::vector<std::string>& argv, const std::string& input_file) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // The child leaves by _exit on every failure: a plain exit would run the static
        // destructors in the copy, removing the work folder and stopping the sink that the parent
        // still uses. 126 marks a failed redirection, 127 a failed exec.
        if (!input_file.empty() && !std::freopen(input_file.c_str(), "rb", stdin)) ::_exit(126);
        if (!std::freopen("/dev/null", "w", stdout)) ::_exit(126);
        std::vector<char*> v;
        v.reserve(argv.size() + 1);
        // execv takes pointers to non-const char but does not write through them, so the cast is
        // harmless; the closing null pointer marks the end of the list.
        for (const std::string& s : argv) v.push_back(const_cast<char*>(s.c_str()));
        v.push_back(nullptr);
        ::execv(v[0], v.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_FlushQueue(benchmark::State& state) {
    for (auto _ : state) {
        // Resetting the engine and writing the queue are kept out of the time; they must be done
        // in every round, because a flush uses up the queue.
        state.PauseTiming();
        engine_setup();
        write_queue();
        state.ResumeTiming();
        MailValue<QueueFlush> f = flush_mail_queue();
        // A flush that sent fewer than all 1,000 would look faster than it is, so it stops the run
        // instead of giving a figure.
        if (!f.ok() || f.value().sent != queue_messages) std::abort();
    }
    state.SetItemsProcessed(state.iterations() * queue_messages);
    state.SetBytesProcessed(state.iterations() * queue_messages *
                            static_cast<int64_t>(message_body));
}

void BM_PythonSmtplibOneConnection(benchmark::State& state) {
    (void)wire_message();
    // With -c, sys.argv[0] is "-c" itself, so the port, the file and the count are 1, 2 and 3. An
    // exception in smtplib ends Python with a non-zero status, which aborts the benchmark.
    const std::string script =
        "import smtplib, sys\n"
        "m = open(sys.argv[2], 'rb').read()\n"
        "s = smtplib.SMTP('127.0.0.1', int(sys.argv[1]))\n"
        "for i in range(int(sys.argv[3])):\n"
        "    s.sendmail('tester@home.example', ['r%d@peer.test' % i], m)\n"
        "s.quit()\n";
    // Each round is one Python process, so the start of the interpreter and the reading of the
    // file are in the time, spread over 1,000 messages.
    for (auto _ : state)
        if (run({"/usr/bin/python3", "-c", script, std::to_string(sink().port),
                 work_dir() + "/message.eml", std::to_string(queue_messages)},
                "") != 0)
            std::abort();
    state.SetItemsProcessed(state.iterations() * queue_messages);
    state.SetBytesProcessed(state.iterations() * queue_messages *
                            static_cast<int64_t>(message_body));
}

void BM_MsmtpPerMessage(benchmark::State& state) {
    (void)wire_message();
    const std::string port = "--port=" + std::to_string(sink().port);
    // Every message costs a process and a connection of its own, with message.eml reopened as
    // standard input each time.
    for (auto _ : state)
        for (int i = 0; i < queue_messages; ++i)
            if (run({"/usr/bin/msmtp", "--host=127.0.0.1", port, "--auth=off", "--tls=off",
                     "--domain=home.example", "--from=tester@home.example", "--",
                     "r" + std::to_string(i) + "@peer.test"},
                    work_dir() + "/message.eml") != 0)
                std::abort();
    state.SetItemsProcessed(state.iterations() * queue_messages);
    state.SetBytesProcessed(state.iterations() * queue_messages *
                            static_cast<int64_t>(message_body));
}

void BM_Submit20MB(benchmark::State& state) {
    // Done once, before the timing loop, since a submission takes its message from memory and
    // leaves no queue to fill again.
    engine_setup();
    const std::string message =
        "From: tester@home.example\nTo: r@peer.test\nSubject: large\n\n" + body_text(large_message);
    SmtpSettings s;
    s.host = "127.0.0.1";
    s.port = sink().port;
    for (auto _ : state)
        if (!smtp_submit(s, {"tester@home.example", {"r@peer.test"}}, message).ok()) std::abort();
    // Counts the true length of the message, headers and last whole line included, not the nominal
    // 20 MB.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(message.size()));
}

void BM_PythonSmtplib20MB(benchmark::State& state) {
    const std::string file = work_dir() + "/large.eml";
    {
        // The inner block closes the stream, and so flushes it, before Python opens the file.
        // Lines are written with CR LF for the same reason as in wire_message.
        std::ofstream out(file, std::ios::binary);
        std::string text = "From: tester@home.example\r\nTo: r@peer.test\r\nSubject: large\r\n\r\n";
        std::string line(71, 'x');
        line += "\r\n";
        while (text.size() < large_message) text += line;
        out << text;
    }
    const std::string script =
        "import smtplib, sys\n"
        "m = open(sys.argv[2], 'rb').read()\n"
        "s = smtplib.SMTP('127.0.0.1', int(sys.argv[1]))\n"
        "s.sendmail('tester@home.example', ['r@peer.test'], m)\n"
        "s.quit()\n";
    for (auto _ : state)
        if (run({"/usr/bin/python3", "-c", script, std::to_string(sink().port), file}, "") != 0)
            std::abort();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(large_message));
}

// The sink's own ceiling: the same 20 MB, already dot-stuffed, written in
// one call by a client that does nothing else.
void BM_RawSocket20MB(benchmark::State& state) {
    // The data is whole lines of 73 bytes: 20,971,520 / 73 gives 287,281 lines, 20,971,513 bytes.
    // It ends in CR LF, so ".\r\n" after it closes the message. In the EHLO reply only the last
    // line has a space after 250, which ends the reading loop. The doubled backslashes leave the
    // escapes for Python to read.
    const std::string script =
        "import socket, sys\n"
        "data = (b'x' * 71 + b'\\r\\n') * (int(sys.argv[2]) // 73)\n"
        "s = socket.create_connection(('127.0.0.1', int(sys.argv[1])))\n"
        "f = s.makefile('rb')\n"
        "f.readline()\n"
        "s.sendall(b'EHLO bench\\r\\n')\n"
        "while not f.readline().startswith(b'250 '): pass\n"
        "s.sendall(b'MAIL FROM:<a@b>\\r\\n'); f.readline()\n"
        "s.sendall(b'RCPT TO:<c@d>\\r\\n'); f.readline()\n"
        "s.sendall(b'DATA\\r\\n'); f.readline()\n"
        "s.sendall(data + b'.\\r\\n')\n"
        "sys.exit(0 if f.readline().startswith(b'250') else 1)\n";
    for (auto _ : state)
        if (run({"/usr/bin/python3", "-c", script, std::to_string(sink().port),
                 std::to_string(large_message)},
                "") != 0)
            std::abort();
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(large_message));
}

// Real time is used throughout because much of the work is done in the sink and in child
// processes, whose CPU time is not in this program's. The fixed counts keep the library from
// repeating rounds this long until it is satisfied.
BENCHMARK(BM_FlushQueue)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PythonSmtplibOneConnection)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
// One round is already 1,000 runs of msmtp.
BENCHMARK(BM_MsmtpPerMessage)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_Submit20MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_RawSocket20MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_PythonSmtplib20MB)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
