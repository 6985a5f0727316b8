// Searches the text of arbitrary messages with pick's engine and checks
// the messages it selects against a search of its own.  The input is a
// header byte of options (body only, ignore case, plain text or pattern),
// the pattern up to a NUL, then the messages divided by the two bytes FF
// FE (stored in a folder as folder_split_fuzz stores them).  A pattern is
// taken as a regular expression only when it is made of letters, digits
// and blanks, so that it means the same as the plain text.  Whatever the
// messages, a message is selected exactly when one of its lines (after its
// separator line; with -B after its header block) holds the pattern: at
// its start for a leading "^", at its end (before the newline) for a
// trailing "$", with -i in either case of the letters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_folder.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/pick_scan.h"

namespace {

std::string folded(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = fuzz_folder::lower(c);
    return out;
}

bool literal(std::string_view p) {
    for (char c : p)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' '))
            return false;
    return true;
}

bool selects(std::string_view msg, std::string_view pattern, bool body_only, bool fold) {
    std::vector<std::string_view> lines = fuzz_folder::lines_of(msg);
    size_t i = 0;
    if (i < lines.size() && lines[i].starts_with("From ")) ++i;
    if (body_only) {
        while (i < lines.size() && lines[i] != "\n" && lines[i] != "\r\n") ++i;
        ++i;
    }
    const bool begins = pattern.starts_with('^');
    if (begins) pattern.remove_prefix(1);
    const bool ends = pattern.ends_with('$');
    if (ends) pattern.remove_suffix(1);
    const std::string p = fold ? folded(pattern) : std::string(pattern);
    for (; i < lines.size(); ++i) {
        std::string line = fold ? folded(lines[i]) : std::string(lines[i]);
        if (ends && line.ends_with('\n')) line.pop_back();
        if (begins && ends ? line == p : begins ? line.starts_with(p) : ends ? line.ends_with(p)
                                                                           : line.find(p) != std::string::npos)
            return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool body_only = (data[0] & 1) != 0;
    const bool fold = (data[0] & 2) != 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t nul = input.find('\0');
    if (nul == std::string_view::npos || nul == 0) return 0;
    const std::string pattern(input.substr(0, nul));
    std::string_view core = pattern;
    if (core.starts_with('^')) core.remove_prefix(1);
    if (core.ends_with('$')) core.remove_suffix(1);
    const bool plain = (data[0] & 4) != 0 || !literal(core);
    if (core.empty()) return 0;

    std::string file;
    const std::string_view rest = input.substr(nul + 1);
    for (size_t pos = 0, n = 0; pos <= rest.size() && n < 32; ++n) {
        const size_t cut = std::min(rest.find("\xff\xfe", pos), rest.size());
        if (n > 0) file += '\n';
        file += "From sender@example.com Mon Jan  1 09:00:00 2024\nX-Fuzz: " + std::to_string(n) + "\n";
        for (std::string_view line : fuzz_folder::lines_of(rest.substr(pos, cut - pos))) {
            if (line.starts_with("From ")) file += '>';
            file.append(line);
        }
        if (file.back() != '\n') file += '\n';
        pos = cut + 2;
    }
    const std::string box = fuzz_folder::path("box");
    if (!fuzz_folder::write_file(box, file)) std::abort();
    msg_folder* f = open_folder_path(box, true, nullptr);
    if (!f) std::abort();

    PickState& ps = pick_state();
    ps = PickState{};
    ps.flags = (body_only ? PICK_BODY : 0u) | (fold ? PICK_FOLD : 0u) | (plain ? PICK_PLAIN : 0u);
    ps.pattern = pattern;
    msg_group input_set;
    msg_group result;
    const int cnt = f->mf_group.msg_cnt;
    if (!msg_group_init(input_set, cnt) || !msg_group_init(result, cnt)) std::abort();
    for (int i = 0; i < cnt; ++i) (void)msg_group_add(input_set, i);
    const MailValue<int> searched = search_messages(-1, input_set, result);
    if (!searched.ok()) std::abort();
    const int found = searched.value();
    int expected = 0;
    for (int i = 0; i < cnt; ++i) {
        const bool want = selects(fuzz_folder::message_bytes(*f, i), pattern, body_only, fold);
        expected += want;
        if (want != msg_group_test(result, i)) std::abort();
    }
    if (found != expected) std::abort();
    fuzz_folder::finish();
    return 0;
}
