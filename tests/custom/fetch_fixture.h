#pragma once
// What the fetch tests share: a Dovecot maildrop of fixture messages, an
// in-box in the scratch directory, the engine set up to fetch from one into
// the other, and Python's poplib and mailbox as the independent reading.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include <cstdlib>
#include <string>
#include <vector>

#include "custom/pop_fetch.h"
#include "shell/init.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "support/dovecot_server.h"
#include "support/outside_tool.h"

const std::string pop_oracle_script = std::string(OV_TEST_DATA_DIR) + "/../custom/pop_oracle.py";

// The fixture messages (LF line ends): `n` of them, among the first a line
// of 100 KB, NUL bytes, body lines beginning "From ", 5,000 header lines,
// a From header in lower case and lines beginning with dots.
inline std::vector<std::string> fixture_messages(int n, int seed = 0) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        std::string id = std::to_string(seed) + "." + std::to_string(i);
        std::string h = "From: Sender " + id + " <sender" + id + "@example.org>\n"
                        "To: tester@example.org\nSubject: fixture " + id + "\n"
                        "Message-ID: <" + id + "@fixture.example>\n";
        std::string body = "Line one of " + id + ".\n.\n..two dots\n\n";
        switch (i % 50) {
        case 0:
            body += std::string(100 * 1024, 'h') + "\n";
            break;
        case 1:
            body += std::string("nul\0in\0the middle\n", 19);
            break;
        case 2:
            body += "From here on the lines start with From\nFrom me\n>From already quoted\n";
            break;
        case 3:
            for (int k = 0; k < 5000; ++k) h += "X-Many-" + std::to_string(k) + ": value\n";
            break;
        case 4:
            h = "from: lower case <lower@example.org>\nSubject: lower " + id + "\n";
            break;
        default:
            for (int k = 0; k < i % 7; ++k) body += "Some more text of the body, line " + std::to_string(k) + ".\n";
        }
        out.push_back(h + "\n" + body + "end of " + id + "\n");
    }
    return out;
}

class FetchSetup {
public:
    FetchSetup() : server(dir.path()) {
        inbox = dir.path() + "/inbox";
        init_state().mailbox_path = inbox;
        setenv("MAILHOST", ("127.0.0.1:" + std::to_string(server.port())).c_str(), 1);
        setenv("ORVEX_WINDIR", (dir.path() + "/win").c_str(), 1);
        unsetenv("PASSWD");
        (void)set_var("pop_ca_file", "=", server.ca_file());
    }
    ~FetchSetup() {
        unsetenv("MAILHOST");
        unsetenv("ORVEX_WINDIR");
    }
    bool ok() const { return server.ok(); }
    void deliver(const std::vector<std::string>& messages, int first = 0) {
        for (std::size_t i = 0; i < messages.size(); ++i)
            server.deliver("fixture-" + std::to_string(first + static_cast<int>(i)), messages[i]);
    }
    std::string dump(const std::string& name) {
        std::string out = dir.path() + "/" + name;
        (void)::mkdir(out.c_str(), 0700);
        ToolRun r = run_tool({find_tool("python3"), pop_oracle_script, "dump", "127.0.0.1",
                              std::to_string(server.port()), server.user(), server.password(),
                              server.ca_file(), out},
                             "");
        return r.status == 0 ? out : std::string();
    }
    std::string oracle(const char* how, const std::string& dumped) {
        ToolRun r = run_tool({find_tool("python3"), pop_oracle_script, how, inbox, dumped}, "");
        if (r.status == 0) return {};
        return r.output.empty() ? "oracle failed" : r.output;
    }
    int fetch(bool preserve, bool* failed = nullptr) {
        const std::string user = server.user(), password = server.password();
        FetchOutcome o = loadmail(preserve, &user, &password);
        // Shown as the command that ran the fetch shows it.
        (void)mail_report(o.result);
        EXPECT_EQ(o.result.ok(), !o.failed);
        if (failed) *failed = o.failed;
        return o.fetched;
    }

    ScratchDir dir;
    DovecotServer server;
    std::string inbox;
};

// A relay between a client and the server that cuts the connection where
// a line of its control file says (tests/custom/cut_proxy.py).
const std::string proxy_script = std::string(OV_TEST_DATA_DIR) + "/../custom/cut_proxy.py";

class Relay {
public:
    // Relays to `target` on 127.0.0.1 from a port of `bind` (an address of
    // this machine).
    Relay(const std::string& dir, int target, const std::string& bind = "127.0.0.1")
        : control_(dir + "/cut-control") {
        const std::string port_file = dir + "/relay-port";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execlp("python3", "python3", proxy_script.c_str(), port_file.c_str(),
                     std::to_string(target).c_str(), control_.c_str(), bind.c_str(),
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 400 && port_ == 0; ++i) {
            std::string p = ScratchDir::read(port_file);
            if (!p.empty())
                port_ = std::stoi(p);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~Relay() {
        ::kill(pid_, SIGKILL);
        int status;
        ::waitpid(pid_, &status, 0);
    }
    int port() const { return port_; }
    void set(const std::string& line) {
        const std::string tmp = control_ + ".tmp";
        FILE* f = std::fopen(tmp.c_str(), "w");
        std::fputs(line.c_str(), f);
        std::fclose(f);
        ::rename(tmp.c_str(), control_.c_str());
    }

private:
    std::string control_;
    pid_t pid_ = -1;
    int port_ = 0;
};
