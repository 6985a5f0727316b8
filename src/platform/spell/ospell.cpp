/*
 * Spell-checks the text of a native field with Hunspell. ospell_init finds and loads a dictionary
 * into one session object that the functions here share. ospell_check_window splits a copy of the
 * field's text with spell_words, looks the words up, puts the unknown ones to the user and writes
 * replacements back. ospell_exit drops the session together with its ignore list. Words are UTF-8
 * on this side and are converted around the Hunspell calls when the dictionary uses another
 * character set.
 */
#include "platform/spell/ospell.h"

#include <hunspell.h>
#include <iconv.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>

namespace {

// The checker between ospell_init and ospell_exit: one at a time, as the
// text items' spell check opens, uses and closes it in one run.
struct SpellSession {
    // Owned: the destructor frees it, so a session is passed by pointer or reference and not
    // copied, as two copies would destroy the same handle twice.
    Hunhandle* dictionary = nullptr;
    std::string encoding;            // the dictionary's, when not UTF-8
    std::set<std::string> ignored;   // the words to ignore everywhere
    ~SpellSession() {
        if (dictionary) Hunspell_destroy(dictionary);
    }
};

std::unique_ptr<SpellSession>& session() {
    static std::unique_ptr<SpellSession> s;
    return s;
}

bool readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

// The language of the locale ("en_US" of "en_US.UTF-8"); nothing for the C
// locale.
std::optional<std::string> locale_language() {
    // The first variable that is set and not empty decides, even when it yields nothing: LC_ALL=C
    // with LANG=de_DE gives no language, and ospell_init falls back to en_US.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (!v || !*v) continue;
        std::string lang(v);
        lang = lang.substr(0, lang.find_first_of(".@"));
        if (lang.empty() || lang == "C" || lang == "POSIX") return std::nullopt;
        return lang;
    }
    return std::nullopt;
}

std::optional<std::string> convert(const std::string& from, const std::string& to, std::string_view text) {
    iconv_t cd = ::iconv_open(to.c_str(), from.c_str());
    if (reinterpret_cast<std::intptr_t>(cd) == -1) return std::nullopt;
    // Four output bytes for each input byte leave room for growth; a text that still did not fit
    // would make iconv fail and yield nothing.
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* o = out.data();
    size_t out_left = out.size();
    const size_t r = ::iconv(cd, &in, &in_left, &o, &out_left);
    ::iconv_close(cd);
    if (r == static_cast<size_t>(-1)) return std::nullopt;
    out.resize(out.size() - out_left);
    return out;
}

// Bytes from 0x80 up count as letters so that a multibyte UTF-8 character is not cut; digits pass
// too, and spell_words drops the words that hold them.
bool letter(unsigned char c) { return c >= 0x80 || std::isalnum(c) != 0; }

NativeWnd top_window(NativeWnd w) {
    NativeSystem& ns = native();
    for (NativeWnd p = w; p != 0 && ns.exists(p); p = ns.parent(p)) {
        const NativeKind k = ns.kind(p);
        if (k == NativeKind::top_level || k == NativeKind::mdi_child || k == NativeKind::main_window) return p;
    }
    return 0;
}

std::string line_around(const std::string& text, size_t at) {
    // The search for the line's start begins one byte before `at`: in "ab\ncd ef" with `at` 6 it
    // finds the newline at 2, and the result is "cd ef".
    const size_t before = text.rfind('\n', at == 0 ? 0 : at - 1);
    const size_t from = at == 0 || before == std::string::npos ? 0 : before + 1;
    const size_t to = text.find('\n', at);
    return text.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

bool known(SpellSession& s, const std::string& word) {
    if (s.encoding.empty()) return Hunspell_spell(s.dictionary, word.c_str()) != 0;
    // A word the dictionary's character set cannot hold is not in it.
    const std::optional<std::string> w = convert("UTF-8", s.encoding, word);
    return w && Hunspell_spell(s.dictionary, w->c_str()) != 0;
}

std::vector<std::string> suggestions(SpellSession& s, const std::string& word) {
    std::optional<std::string> w = s.encoding.empty() ? std::optional<std::string>(word)
                                                      : convert("UTF-8", s.encoding, word);
    if (!w) return {};
    char** list = nullptr;
    const int n = Hunspell_suggest(s.dictionary, &list, w->c_str());
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        if (s.encoding.empty()) out.emplace_back(list[i]);
        else if (std::optional<std::string> u = convert(s.encoding, "UTF-8", list[i])) out.push_back(std::move(*u));
    }
    if (n > 0) Hunspell_free_list(s.dictionary, &list, n);
    return out;
}

}  // namespace

int ospell_init(std::string_view root, std::string_view library, std::string_view ini_file, std::string* why) {
    (void)root, (void)ini_file;
    // Dropping the old session first means that a failed open leaves none, and ospell_check_window
    // then does nothing.
    session().reset();
    std::vector<std::string> names;
    // A dictionary the user named is the one wanted: without it the check
    // would question every word of the text.
    const char* named = std::getenv("DICTIONARY");
    const bool chosen = named && *named;
    // A value with a slash adds no name, so the loops below find nothing and the call returns 0.
    if (chosen && std::string_view(named).find('/') == std::string_view::npos) names.emplace_back(named);
    if (!chosen) {
        if (std::optional<std::string> lang = locale_language()) names.push_back(*lang);
        names.emplace_back("en_US");
    }
    std::vector<std::string> dirs;
    if (!library.empty()) dirs.push_back(std::string(library) + "/dict");
    dirs.emplace_back("/usr/share/hunspell");
    dirs.emplace_back("/usr/share/myspell");
    // Names are the outer loop: the locale's language in the last directory still wins over en_US
    // in the first.
    for (const std::string& name : names) {
        for (const std::string& dir : dirs) {
            const std::string aff = dir + "/" + name + ".aff", dic = dir + "/" + name + ".dic";
            if (!readable(aff) || !readable(dic)) continue;
            auto s = std::make_unique<SpellSession>();
            s->dictionary = Hunspell_create(aff.c_str(), dic.c_str());
            if (!s->dictionary) continue;
            std::string enc = Hunspell_get_dic_encoding(s->dictionary) ? Hunspell_get_dic_encoding(s->dictionary) : "";
            if (enc != "UTF-8" && enc != "utf-8" && !enc.empty()) s->encoding = enc;
            session() = std::move(s);
            return 1;
        }
    }
    if (why) {
        std::string list;
        for (const std::string& dir : dirs) list += (list.empty() ? "" : ", ") + dir;
        *why = "no dictionary " + (names.empty() ? std::string(named ? named : "") : names.front()) +
               " (.aff and .dic) in " + list;
    }
    return 0;
}

void ospell_check_window(NativeWnd w, SpellCounts& counts) {
    SpellSession* s = session().get();
    NativeSystem& ns = native();
    if (!s || w == 0 || !ns.exists(w)) return;
    const NativeWnd owner = top_window(w);
    // The field's text is kept here as the replacements change it, so the
    // words found at the start keep their places.
    std::string text = ns.text(w);
    // How far the replacements so far have moved the rest of the text: after "teh" became "there"
    // it is 2, so a word found at 10 is now at 12.
    long shift = 0;
    // The words are found once and hold their own strings, so changing `text` inside the loop does
    // not disturb them, and replacement text is not checked itself.
    for (const SpellWord& word : spell_words(text)) {
        ++counts.checked;
        if (s->ignored.contains(word.word) || known(*s, word.word)) continue;
        const auto at = static_cast<size_t>(word.start + shift);
        const int from = static_cast<int>(at), to = from + static_cast<int>(word.word.size());
        ns.select_text(w, from, to);
        NativeSpellQuery query;
        query.word = word.word;
        query.context = line_around(text, at);
        query.suggestions = suggestions(*s, word.word);
        const NativeSpellAnswer answer = ns.spell_ask(owner, query);
        // The field may have gone while the question was open.
        if (!ns.exists(w)) return;
        switch (answer.kind) {
        case NativeSpellAnswer::replace:
            if (answer.text == word.word) break;
            // The selection is set again because it may have changed during the question, and the
            // replacement goes to whatever is selected.
            ns.select_text(w, from, to);
            ns.replace_selection(w, answer.text);
            text.replace(at, word.word.size(), answer.text);
            shift += static_cast<long>(answer.text.size()) - static_cast<long>(word.word.size());
            ++counts.replaced;
            break;
        case NativeSpellAnswer::ignore: break;
        case NativeSpellAnswer::ignore_all: s->ignored.insert(word.word); break;
        case NativeSpellAnswer::stop: return;
        }
    }
}

void ospell_exit() { session().reset(); }

std::vector<SpellWord> spell_words(std::string_view text) {
    std::vector<SpellWord> out;
    const auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    size_t i = 0;
    while (i < text.size()) {
        if (!letter(at(i))) {
            ++i;
            continue;
        }
        const size_t start = i;
        bool digits = false;
        // An apostrophe or hyphen stays in a word when a letter follows it: "don't x2 'tis" gives
        // "don't" at 0 and "tis" at 10, while "x2" is read to its end and dropped whole.
        while (i < text.size()) {
            const bool inner = (text[i] == '\'' || text[i] == '-') && i + 1 < text.size() && letter(at(i + 1));
            if (!letter(at(i)) && !inner) break;
            digits = digits || std::isdigit(at(i)) != 0;
            ++i;
        }
        if (!digits) out.push_back({static_cast<int>(start), std::string(text.substr(start, i - start))});
    }
    return out;
}
