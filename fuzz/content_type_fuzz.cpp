// Feeds arbitrary bytes, as the header lines of one part, to the attachment
// header parser and the Content-Type classification, then expands a command
// template over the part and walks an RFC 1154 "Encoding:" value.  Checked:
// parameter names hold no ASCII capital, no value is longer than its text,
// there are no more pairs than the value has ";", the bare type keeps no
// trailing white space, and the command built from the template (a value
// unquoted, one in double and one in single quotes) reads as the shell
// reads it as exactly the template's five words: no value of the message
// closes its quotes, runs a command, ends the command or redirects it, and
// a parameter the part lacks is an empty word, a plain one its own text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_engine.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"

namespace {

bool meta(char c) {
    return c == ';' || c == '&' || c == '|' || c == '<' || c == '>' || c == '(' || c == ')' ||
           c == '`' || c == '$' || c == '*' || c == '?' || c == '[';
}

// The words of a command line as a POSIX shell splits them; nothing when
// something in it is shell syntax beyond words and quotes (an operator,
// a substitution, an open quote).
std::optional<std::vector<std::string>> shell_words(std::string_view s) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (in_word) words.push_back(std::move(word));
            word.clear();
            in_word = false;
            continue;
        }
        in_word = true;
        if (c == '\\') {
            if (++i == s.size()) return std::nullopt;
            if (s[i] != '\n') word += s[i];
        } else if (c == '\'') {
            const size_t close = s.find('\'', i + 1);
            if (close == std::string_view::npos) return std::nullopt;
            word.append(s.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i == s.size() || s[i] == '`' || s[i] == '$') return std::nullopt;
                if (s[i] == '"') break;
                if (s[i] == '\\' && i + 1 < s.size() &&
                    (s[i + 1] == '$' || s[i + 1] == '`' || s[i + 1] == '"' || s[i + 1] == '\\' ||
                     s[i + 1] == '\n')) {
                    if (s[++i] != '\n') word += s[i];
                } else {
                    word += s[i];
                }
            }
        } else if (meta(c) || (c == '#' && word.empty()) || (c == '~' && word.empty())) {
            return std::nullopt;
        } else {
            word += c;
        }
    }
    if (in_word) words.push_back(std::move(word));
    return words;
}

const mime_param* param(const attach_rec& rec, std::string_view name) {
    for (const mime_param& p : rec.params.pairs)
        if (p.name == name) return &p;
    return nullptr;
}

bool plain(std::string_view v) {
    if (v.empty()) return false;
    for (char c : v)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '-' || c == '_'))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = (fuzz_engine::start(), true);
    (void)started;
    std::string_view in(reinterpret_cast<const char*>(data), size);

    std::unique_ptr<attach_rec> rec;
    std::string_view rest = in;
    while (!rest.empty()) {
        std::size_t nl = rest.find('\n');
        (void)parse_attach_header(rest.substr(0, nl), rec);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    }
    if (!rec) rec = std::make_unique<attach_rec>();
    std::string raw = rec->content_type;
    parse_content_type(*rec);

    std::size_t semis = 0;
    for (char c : raw) semis += c == ';';
    if (rec->params.pairs.size() > semis + 1) __builtin_trap();
    for (const mime_param& p : rec->params.pairs) {
        for (char c : p.name)
            if (c >= 'A' && c <= 'Z') __builtin_trap();
        if (p.value.size() > raw.size() && p.value != "us-ascii") __builtin_trap();
    }
    if (!rec->content_type.empty() &&
        trim_trailing_space(rec->content_type).size() != rec->content_type.size() &&
        raw.find(';') != std::string::npos)
        __builtin_trap();

    std::string out;
    expand_part_command(out, "view %t %{name} \"%{boundary}\" '%{charset}'", rec.get());
    const std::optional<std::vector<std::string>> words = shell_words(out);
    if (!words || words->size() != 5 || (*words)[0] != "view") __builtin_trap();
    const char* const names[] = {"name", "boundary", "charset"};
    for (size_t k = 0; k < 3; ++k) {
        const mime_param* p = param(*rec, names[k]);
        const std::string& w = (*words)[k + 2];
        if (!p && !w.empty()) __builtin_trap();
        if (p && plain(p->value) && w != p->value) __builtin_trap();
    }
    std::string formatted;
    mime_params_format(formatted, rec->params);

    std::unique_ptr<attach_rec> item;
    std::optional<std::string_view> next = in;
    for (int n = 0; next && !next->empty() && n < 1000; ++n)
        next = parse_encoding_item(*next, item);
    (void)mime_type_for_attach_type(in);
    (void)charset_is_ascii_based(in);
    return 0;
}
