#pragma once
// The scripted address lookup service of tests/msgs/addr/lookup_server.py,
// started on 127.0.0.1 for one test and stopped after it.  It answers from
// `answers`: one answer a line, the query, the status and the address
// lines separated by tabs.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/outside_tool.h"

class LookupService {
public:
    explicit LookupService(const std::string& answers) {
        (void)dir_.write("answers", answers);
        const std::string script = std::string(OV_TEST_DATA_DIR) + "/../msgs/addr/lookup_server.py";
        pid_ = ::fork();
        if (pid_ == 0) {
            std::vector<std::string> argv = {"python3", script, dir_.path()};
            std::vector<char*> v;
            v.reserve(argv.size() + 1);
            for (std::string& s : argv) v.push_back(s.data());
            v.push_back(nullptr);
            ::execvp("python3", v.data());
            ::_exit(127);
        }
        // The server writes its port once it listens.
        for (int i = 0; i < 400 && port_ == 0; ++i) {
            const std::string p = ScratchDir::read(dir_.path() + "/port");
            if (!p.empty()) port_ = std::stoi(p);
            else std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    }
    ~LookupService() {
        ::kill(pid_, SIGTERM);
        int status;
        ::waitpid(pid_, &status, 0);
    }
    LookupService(const LookupService&) = delete;
    LookupService& operator=(const LookupService&) = delete;
    // "127.0.0.1:port"; the port is 0 when the server did not come up.
    [[nodiscard]] std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    [[nodiscard]] int port() const { return port_; }
    // The request lines received so far.
    [[nodiscard]] std::vector<std::string> requests() const {
        std::istringstream in(ScratchDir::read(dir_.path() + "/requests"));
        std::vector<std::string> out;
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }

private:
    ScratchDir dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};
