/*
 * Writes a message copy to a folder file or to the input of a program. open_copy_output picks the
 * destination and the folder format, begin_copy writes the separator, copy_body streams the text,
 * and end_copy writes the closing text, closes the output and gives the result. The calls share
 * the CopyOutput, whose line_start, held and ended_newline carry the position within a line from
 * one piece to the next. A false result has to reach end_copy through its ok argument, because an
 * append is kept only when ok is still true there.
 */
#include "msgs/send/delivery_copies.h"

#include <cerrno>
#include <ctime>

#include "compat/popen.h"
#include "general/report.h"
#include "msgs/folder/folder_state.h"
#include "shell/var_hooks.h"

namespace sendcopy {

namespace {

bool put(CopyOutput& out, std::string_view bytes) {
    FILE* f = out.stream();
    if (!f) return false;
    if (bytes.empty()) return true;
    // Recorded for every non-empty piece, so end_copy can tell whether the text stopped in the
    // middle of a line.
    out.ended_newline = bytes.back() == '\n';
    return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

std::string from_line() {
    std::time_t now = std::time(nullptr);
    char when[64];
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(when, sizeof when, "%a %b %e %H:%M:%S %Y", &tm);
    return "From " + var_login_name() + " " + when + "\n";
}

// Writes what is held of a line start once it is known whether it reads
// "From ".
bool flush_held(CopyOutput& out) {
    if (out.held.empty()) return true;
    bool ok = true;
    // held has at most five bytes, the length of "From ", so this test sees the whole prefix. A
    // shorter start such as "Fro" goes out unchanged.
    if (out.kind != 24 && out.held.starts_with("From ")) ok = put(out, ">");
    ok = put(out, out.held) && ok;
    out.held.clear();
    return ok;
}

}  // namespace

CopyOutput::~CopyOutput() {
    if (file) (void)append_close(std::move(file), false);
    if (pipe) (void)ov_pclose(pipe);
}

MailValue<std::unique_ptr<CopyOutput>> open_copy_output(std::string_view name, bool is_pipe) {
    auto out = std::make_unique<CopyOutput>();
    out->name = std::string(name);
    out->is_pipe = is_pipe;
    out->kind = new_folder_kind() == 24 ? 24 : 8;
    if (is_pipe) {
        out->pipe = ov_popen(name, "w");
        if (!out->pipe)
            return MailResult(mail_failure(MailCode::system, errno, MSG_SYS_ERROR,
                                           "cannot start the program %s", out->name.c_str()));
        return out;
    }
    MailValue<std::unique_ptr<AppendFile>> f = append_open(out->name, AppendMode::Append);
    if (!f.ok()) return f.result();
    out->file = std::move(f.value());
    return out;
}

bool begin_copy(CopyOutput& out, std::optional<std::string_view> envelope_to) {
    bool ok = true;
    if (out.file) append_separate(*out.file);
    if (out.kind == 24)
        ok = put(out, msg_separator);
    else
        ok = put(out, from_line());
    if (out.is_queue || envelope_to) {
        std::string line = std::string(envelope_to_header) + ": " +
                           std::string(envelope_to.value_or(std::string_view())) + "\n";
        ok = put(out, line) && ok;
    }
    out.line_start = true;
    return ok;
}

bool copy_body(CopyOutput& out, std::string_view bytes) {
    bool ok = true;
    std::size_t i = 0;
    while (i < bytes.size()) {
        if (out.line_start) {
            // Bytes at a line start are held until it is known whether the
            // line reads "From ".
            while (i < bytes.size() && out.held.size() < 5 && bytes[i] != '\n')
                out.held += bytes[i++];
            // The piece ended before the prefix was decided, so the bytes wait for the next call
            // or for end_copy. With "Fr" and then "om me\n", the first call holds "Fr"; the second
            // fills held to "From " and writes ">From " and then "me\n".
            if (out.held.size() < 5 && i == bytes.size()) break;
            ok = flush_held(out) && ok;
            out.line_start = false;
            continue;
        }
        std::size_t nl = bytes.find('\n', i);
        std::size_t end = nl == std::string_view::npos ? bytes.size() : nl + 1;
        ok = put(out, bytes.substr(i, end - i)) && ok;
        i = end;
        out.line_start = nl != std::string_view::npos;
    }
    return ok;
}

MailResult end_copy(CopyOutput& out, bool ok) {
    // Has to come first: a short last line without a line end is still in held, and writing it
    // sets ended_newline for the next test.
    ok = flush_held(out) && ok;
    if (!out.ended_newline) ok = put(out, "\n") && ok;
    ok = put(out, out.kind == 24 ? std::string(msg_separator) : std::string("\n")) && ok;
    if (out.pipe) {
        FILE* p = out.pipe;
        // Cleared before the close, so the destructor does not close the same stream again.
        out.pipe = nullptr;
        bool wrote = ok && std::fflush(p) == 0 && !std::ferror(p);
        int status = ov_pclose(p);
        if (!wrote || status != 0)
            return mail_failure(MailCode::system, 0, MSG_WARNING,
                                "the program %s did not take the copy (status %d)",
                                out.name.c_str(), status >> 8);
        return {};
    }
    if (!out.file) return MailResult(MailCode::system);
    bool failed = !ok || std::ferror(out.file->fp);
    MailResult r = append_close(std::move(out.file), !failed);
    // Taking the append back can itself succeed, and the copy has failed all the same.
    if (failed && r.ok())
        return mail_failure(MailCode::system, errno, MSG_SYS_ERROR, "cannot write the copy to %s",
                            out.name.c_str());
    return r;
}

}  // namespace sendcopy
