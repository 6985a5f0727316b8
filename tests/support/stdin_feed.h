#pragma once
// Standard input fed from a text for the time of a test: descriptor 0 reads
// a file holding the text, as a script piped into the program would be
// read, and the questions and the input are the terminal's (over the table
// in use), as orvex-term reads them.

#include <stdio_ext.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "support/term_questions.h"

class StdinFeed {
public:
    explicit StdinFeed(const std::string& text) {
        std::fflush(stdout);
        saved_ = dup(STDIN_FILENO);
        const int fd = memfd_create("stdin_feed", 0);
        if (saved_ < 0 || fd < 0) throw std::runtime_error("StdinFeed: no descriptor");
        for (size_t done = 0; done < text.size();) {
            const ssize_t n = write(fd, text.data() + done, text.size() - done);
            if (n <= 0) throw std::runtime_error("StdinFeed: write");
            done += static_cast<size_t>(n);
        }
        (void)lseek(fd, 0, SEEK_SET);
        restart_stdin();
        (void)dup2(fd, STDIN_FILENO);
        close(fd);
    }
    ~StdinFeed() {
        restart_stdin();
        (void)dup2(saved_, STDIN_FILENO);
        close(saved_);
    }
    StdinFeed(const StdinFeed&) = delete;
    StdinFeed& operator=(const StdinFeed&) = delete;

private:
    // Drops what the stream had buffered and its end-of-file mark.
    static void restart_stdin() {
        __fpurge(stdin);
        std::clearerr(stdin);
    }
    int saved_ = -1;
    TermQuestions questions_;
};
