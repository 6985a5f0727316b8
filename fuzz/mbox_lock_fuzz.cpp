// Feeds arbitrary bytes as the content of a mailbox's lock file, fresh or
// older than the stale age as the first byte chooses, and locks the mailbox
// once without waiting.  Whatever the file holds, the lock is either got
// (the lock file then records our process id and is gone after release) or
// refused with the lock file left exactly as it was; nothing else happens.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz_scratch.h"
#include "fuzz_engine.h"
#include "msgs/folder/mbox_lock.h"

namespace {

std::string dir;

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (dir.empty()) {
        fuzz_engine::start();
        dir = fuzz_scratch::start("ov-lock-fuzz");
        std::ofstream(dir + "/inbox") << "From a@b Thu Jan  1 00:00:00 2026\n\nbody\n";
    }
    const std::string box = dir + "/inbox";
    const std::string dot = box + ".lock";
    const bool old = size > 0 && (data[0] & 1);
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(dot, std::ios::binary | std::ios::trunc);
        out << text;
    }
    if (old) {
        struct timespec times[2] = {};
        times[0].tv_sec = times[1].tv_sec = std::time(nullptr) - 400;
        if (utimensat(AT_FDCWD, dot.c_str(), times, 0) != 0) std::abort();
    }

    MailValue<MailboxLock> r =
        mbox_lock_acquire(box, MboxLockKind::Write, std::chrono::milliseconds(0));
    if (r.ok()) {
        if (read_file(dot) != std::to_string(getpid()) + "\n") std::abort();
        r->release();
        struct stat st {};
        if (lstat(dot.c_str(), &st) == 0) std::abort();
    } else {
        if (r.code() != MailCode::busy || old) std::abort();
        if (read_file(dot) != text) std::abort();
    }
    return 0;
}
