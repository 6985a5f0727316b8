#include "shell/argv.h"

#include <cctype>

#include "shell/engine_state.h"
#include "shell/msgout.h"

namespace {

// The marker byte behind the NUL of a separator token.
constexpr char token_marker = '\x01';

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

}  // namespace

std::string make_separator_token(char c) { return std::string{c, '\0', token_marker}; }

bool is_separator_token(const std::string& word) {
    return word.size() == 3 && (word[0] == ';' || word[0] == '|') && word[1] == '\0' &&
           word[2] == token_marker;
}

char separator_of(const std::string& word) { return is_separator_token(word) ? word[0] : 0; }

std::optional<SplitResult> mk_argv(const std::string& text, bool expand) {
    EngineState& st = ov_engine();
    if (st.debug_level > 3) debug_print("Working on: %s\n", text.c_str());

    SplitResult result;
    bool open_quote = false;
    bool after_semicolon = false;
    size_t pos = 0;
    const size_t len = text.size();

    while (pos < len) {
        while (pos < len && is_blank(text[pos])) ++pos;
        if (pos >= len) break;
        if (after_semicolon) {
            result.words.push_back(text.substr(pos));
            break;
        }
        std::string word;
        bool separator = false;
        bool quoted = false;  // a quoted empty text is still a word
        while (pos < len) {
            char c = text[pos];
            if (c == ' ' || c == '\t') {
                ++pos;
                break;
            }
            if (c == ';' || c == '|') {
                // A separator ends the word before it; on its own it is a word.
                if (!word.empty()) break;
                word += c;
                separator = expand;
                ++pos;
                break;
            }
            if (c == '\\') {
                if (pos + 1 < len) {
                    char next = text[pos + 1];
                    if (!(expand && (next == ';' || next == '|'))) word += c;
                    word += next;
                    pos += 2;
                } else {
                    word += c;
                    ++pos;
                }
                continue;
            }
            if (c == '"' || c == '\'') {
                size_t close = text.find(c, pos + 1);
                if (close == std::string::npos) {
                    // An unmatched quote starts no quoted text.
                    if (expand) print(CATMSG(26931), c);
                    open_quote = true;
                    word += c;
                    ++pos;
                    continue;
                }
                if (expand) word.append(text, pos + 1, close - pos - 1);
                else word.append(text, pos, close - pos + 1);
                quoted = true;
                pos = close + 1;
                continue;
            }
            word += c;
            ++pos;
        }
        if (word.empty() && !quoted) continue;
        if (separator) {
            result.words.push_back(make_separator_token(word[0]));
            after_semicolon = word[0] == ';';
        } else {
            result.words.push_back(std::move(word));
        }
    }

    if (result.words.empty()) return std::nullopt;
    result.count = open_quote ? -1 : static_cast<int>(result.words.size());
    if (!open_quote && st.debug_level > 3) {
        std::string traced = "Made argv: ";
        for (const std::string& w : result.words)
            traced += (is_separator_token(w) ? std::string(1, w[0]) : w) + " ";
        debug_print("%s\n", traced.c_str());
    }
    return result;
}
