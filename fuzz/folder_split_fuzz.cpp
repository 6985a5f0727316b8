// Writes a folder file of arbitrary messages the way mail is stored by
// every writer (a separator line before each message, every body line that
// begins "From " escaped with ">", each message ending with its newline
// and a blank line before the next separator), loads it, and checks the
// loader against a simple splitter of its own: a message begins at a line
// that begins "From " at the start of the file or after an empty line.
//
// The input is the messages, divided by the two bytes FF FE; the first
// byte chooses the separator lines' form, whether the first message goes
// without one (a folder beginning with headers), whether the folder is
// read-only (read from the file) or read through its temporary copy, and
// whether it is a delimited folder instead (each message between two
// delimiter lines; the splitter then opens a message at every other one).  Each
// message gets a first header line of its own, so that no message begins
// with forwarding lines.  A declared "Content-Length:" is honoured by the
// loader where it ends at a separator, whatever lies before: it is spelt
// otherwise here (folder_load_fuzz runs it).  Whatever the messages, the
// loader finds as many as the splitter, each exactly the bytes the
// splitter gives it, with its lines counted.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "compat/tempfile.h"
#include "fuzz_folder.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"

namespace {

constexpr std::string_view separators[] = {
    "From sender@example.com Mon Jan  1 09:00:00 2024\n",
    "From \"Some Body\"@example.com Tue Feb 13 23:59:59 2024\n",
    "From MAILER-DAEMON Wed Mar  6 12:00:00 2024\n",
    "From a!b!c Thu Apr 11 00:00:01 2024\n",
};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// The message as a writer stores it: a header line first, "From " lines
// escaped (in a delimited folder, lines that begin with the delimiter's
// bytes changed), a newline at its end.
std::string stored(std::string_view text, size_t n, bool delimited) {
    std::string out = "X-Fuzz: " + std::to_string(n) + "\n";
    for (std::string_view line : fuzz_folder::lines_of(text)) {
        if (delimited && line.starts_with(msg_separator.substr(0, 4))) {
            out += '_';
            line.remove_prefix(1);
        } else if (!delimited && line.starts_with("From ")) {
            out += '>';
        }
        out.append(line);
    }
    if (out.back() != '\n') out += '\n';
    constexpr std::string_view declared = "content-length";
    for (size_t at = 0; at + declared.size() <= out.size(); ++at) {
        size_t k = 0;
        while (k < declared.size() && lower(out[at + k]) == declared[k]) ++k;
        if (k == declared.size()) out[at + 8] = '_';
    }
    return out;
}

// The splitter: where each message begins.
std::vector<size_t> split(std::string_view file) {
    std::vector<size_t> starts;
    bool after_blank = true;
    size_t at = 0;
    for (std::string_view line : fuzz_folder::lines_of(file)) {
        if (after_blank && line.starts_with("From ")) starts.push_back(at);
        after_blank = line == "\n";
        at += line.size();
    }
    return starts;
}

// The splitter of a delimited folder: every other delimiter line opens a
// message.
std::vector<size_t> split_delimited(std::string_view file) {
    std::vector<size_t> starts;
    bool open = false;
    size_t at = 0;
    for (std::string_view line : fuzz_folder::lines_of(file)) {
        if (line == msg_separator) {
            if (!open) starts.push_back(at);
            open = !open;
        }
        at += line.size();
    }
    return starts;
}

// The lines of a message as the loader counts them: every line, but the
// delimiter that opens a message of a delimited folder.
int64_t line_count(std::string_view bytes) {
    int64_t n = 0;
    for (char c : bytes) n += c == '\n';
    return n + (!bytes.empty() && bytes.back() != '\n');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view sep = separators[data[0] & 3];
    const bool delimited = (data[0] & 0x10) != 0;
    const bool headers_first = !delimited && (data[0] & 4) != 0;
    const bool readonly = (data[0] & 8) != 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

    std::string file;
    std::vector<std::string> texts;
    for (size_t pos = 0;;) {
        const size_t cut = input.find("\xff\xfe", pos);
        texts.push_back(stored(input.substr(pos, cut == input.npos ? input.npos : cut - pos),
                               texts.size(), delimited));
        if (cut == input.npos || texts.size() >= 64) break;
        pos = cut + 2;
    }
    std::vector<std::string> expect;
    for (size_t i = 0; i < texts.size(); ++i) {
        std::string m;
        if (delimited) {
            m = std::string(msg_separator) + texts[i] + std::string(msg_separator);
        } else {
            m = (i == 0 && headers_first) ? std::string() : std::string(sep);
            m += texts[i];
            if (i + 1 < texts.size()) m += '\n';
        }
        file += m;
        expect.push_back(std::move(m));
    }
    // The splitter agrees with how the file was written.
    std::vector<size_t> starts = delimited ? split_delimited(file) : split(file);
    if (headers_first) starts.insert(starts.begin(), 0);
    if (starts.size() != expect.size()) std::abort();
    for (size_t i = 0, at = 0; i < expect.size(); at += expect[i].size(), ++i)
        if (starts[i] != at) std::abort();

    const std::string box = fuzz_folder::path("box");
    if (!fuzz_folder::write_file(box, file)) std::abort();
    msg_folder f;
    f.mf_type = delimited ? FK_DELIMITED : headers_first ? FK_HEADERS_FIRST : FK_STANDARD;
    f.mf_name = box;
    f.mf_slot = 1;
    f.mf_flags = MF_IN_USE | (readonly ? MF_READONLY : 0u);
    f.mf_msgs.resize(1);
    if (!readonly) {
        std::optional<std::string> copy = tmp_file_name("fld");
        if (!copy) std::abort();
        f.mf_tmpname = *copy;
    }
    const MailResult result = load_folder(f, box, LOAD_FOLDER, 0, nullptr);
    if (!result.ok()) std::abort();
    if (f.mf_group.msg_cnt != static_cast<int>(expect.size())) std::abort();
    for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
        const std::string got = fuzz_folder::message_bytes(f, i);
        if (got != expect[static_cast<size_t>(i)]) std::abort();
        if (f.mf_msgs[static_cast<size_t>(i)].m_lines != line_count(got) - (delimited ? 1 : 0))
            std::abort();
    }
    if (f.mf_fd >= 0) close(f.mf_fd);
    if (!f.mf_tmpname.empty()) (void)remove_tmp_file(f.mf_tmpname);
    return 0;
}
