#include "msgs/mime/mail_result.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>

#include "general/report.h"
#include "general/strfmt.h"
#include "shell/msgout.h"

namespace {

bool adds_system_text(int level) {
    return level == MSG_SYS_ERROR || level == MSG_SYS_FATAL;
}

// The text as error_message shows it.
std::string shown_text(const MailReport& r) {
    std::string text = r.text;
    if (!r.printed && adds_system_text(r.level)) {
        if (r.error_number != 0) {
            text += ": ";
            text += std::strerror(r.error_number);
        }
        text += ".";
    }
    return text;
}

void show(const MailReport& r) {
    if (r.printed) {
        print("%s", r.text.c_str());
        return;
    }
    errno = r.error_number;
    (void)error_message(r.level, "%s", r.text.c_str());
}

}  // namespace

std::string MailResult::text() const {
    std::string out;
    for (const MailReport& r : reports_) {
        std::string line = shown_text(r);
        if (!out.empty() && out.back() != '\n') out += '\n';
        out += line;
    }
    return out;
}

MailResult& MailResult::note(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    std::string text = str_vformat(format, ap);
    va_end(ap);
    reports_.push_back({MSG_PLAIN, std::move(text), 0, true});
    return *this;
}

MailResult& MailResult::add(MailResult later) {
    if (ok() && !later.ok()) {
        code_ = later.code_;
        error_number_ = later.error_number_;
    }
    for (MailReport& r : later.reports_) reports_.push_back(std::move(r));
    return *this;
}

MailResult& MailResult::as_warning() {
    code_ = MailCode::ok;
    error_number_ = 0;
    return *this;
}

MailResult& MailResult::recode(MailCode code) {
    assert(!ok() && code != MailCode::ok);
    code_ = code;
    return *this;
}

MailResult mail_failure(MailCode code, int err, int level, const char* format, ...) {
    assert(code != MailCode::ok);
    va_list ap;
    va_start(ap, format);
    std::string text = str_vformat(format, ap);
    va_end(ap);
    MailResult r(code);
    r.error_number_ = err;
    r.reports_.push_back({level, std::move(text), err, false});
    return r;
}

int mail_report(const MailResult& r) {
    for (const MailReport& report : r.reports()) show(report);
    return r.ok() ? 0 : -1;
}

void mail_show(MailResult& r) {
    for (const MailReport& report : r.reports_) show(report);
    r.reports_.clear();
}
