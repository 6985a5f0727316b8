// Reads arbitrary bytes as one message and a summary format: the text up to
// the first NUL is the message (its header block and body), the rest the
// format.  The header block scanner, the header access of every role and
// the formatter run over it.  A value never holds a line end that does not
// begin a continuation, and an expansion never passes its limit.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_engine.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/hcache.h"
#include "msgs/folder/header_access.h"
#include "msgs/folder/summary.h"

namespace {

int message_fd = -1;

void check_value(const std::optional<std::string>& v) {
    if (!v) return;
    if (v->empty()) __builtin_trap();
    for (size_t i = v->find('\n'); i != std::string::npos; i = v->find('\n', i + 1))
        if (i + 1 >= v->size() || (*v)[i + 1] != ' ') __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::start();
    message_fd = memfd_create("message", 0);
    if (message_fd < 0) __builtin_trap();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t nul = input.find('\0');
    const std::string_view message = input.substr(0, nul);
    const std::string_view format = nul == std::string_view::npos
                                        ? "%22n %M %-2N %T (%l) %.23s %t %i %u"
                                        : input.substr(nul + 1);

    for (const char* name : {"from", "to", "subject", "received", ""})
        check_value(scan_header_block(message, name));

    if (ftruncate(message_fd, 0) != 0) __builtin_trap();
    if (!message.empty() && pwrite(message_fd, message.data(), message.size(), 0) !=
                                static_cast<ssize_t>(message.size()))
        __builtin_trap();
    FolderState& fs = folder_state();
    msg_folder& f = fs.spool_folder;
    f.mf_flags = MF_IN_USE | MF_READONLY;
    f.mf_fd = message_fd;
    f.mf_msgs.clear();
    f.mf_msgs.resize(2);
    msg_rec& m = f.mf_msgs[0];
    m.m_size = static_cast<int64_t>(message.size());
    m.m_lines = 1;
    m.m_date_sent = "1704099600Mon+0100";
    m.m_date_recv = m.m_date_sent;
    m.m_flags = size > 0 ? data[0] : 0;
    m.m_pri = size > 1 ? data[1] : 0;
    f.mf_group.msg_cnt = 1;
    f.mf_group.mg_current = 0;
    fs.current_folder = &f;
    mcache_reset();

    check_value(mcache_fetch_header(m, "to"));
    (void)header_field(0, "cc");
    (void)msg_author(0);
    (void)msg_recipients(0);
    (void)reply_to(0, false);
    (void)reply_to(0, true);
    (void)reply_subject(0, true);
    (void)reply_cc(0);
    (void)msg_id(0);
    (void)msg_separator_line(0);
    for (bool to_mode : {false, true})
        if (format_hdr_fmt(0, format, to_mode).size() > summary_text_max) __builtin_trap();
    if (format_summary(0).size() > summary_text_max + 10) __builtin_trap();
    f.mf_msgs.clear();
    f.mf_group.msg_cnt = 0;
    mcache_reset();
    return 0;
}
