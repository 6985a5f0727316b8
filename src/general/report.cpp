/*
 * Formats a message, completes it for the two system levels and passes it to the sink held in the
 * engine record, which is stderr_sink until report_install replaces it.
 */
#include "general/report.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "general/engine_record.h"
#include "general/strfmt.h"

namespace {

int stderr_sink(int level, const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
    if (msg_level_is_fatal(level)) std::exit(1);
    return 0;
}

// The reports' part of the engine record.
struct ReportState {
    report_sink sink = stderr_sink;
};

}  // namespace

report_sink report_install(report_sink sink) {
    ReportState& st = ov_state<ReportState>();
    report_sink old = st.sink;
    // A null sink puts stderr_sink back, so error_message can call the stored pointer without a
    // check.
    st.sink = sink ? sink : stderr_sink;
    return old;
}

int error_message(int level, const char* format, ...) {
    // errno is read before anything else, since formatting may change it.
    int saved_errno = errno;
    va_list ap;
    va_start(ap, format);
    std::string text = str_vformat(format, ap);
    va_end(ap);
    if (level == MSG_SYS_FATAL || level == MSG_SYS_ERROR) {
        if (saved_errno != 0) {
            text += ": ";
            text += std::strerror(saved_errno);
        }
        text += ".";
    }
    return ov_state<ReportState>().sink(level, text);
}
