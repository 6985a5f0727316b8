#include "msgs/mime/header_words.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "general/strfmt.h"
#include "msgs/encode/mimehead.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"
#include "shell/option_list.h"
#include "shell/vartab.h"

namespace {

struct HeaderWordsState {
    std::optional<std::string> display_charset;
};

HeaderWordsState& header_words_state() {
    return ov_state<HeaderWordsState>();
}

std::string terminal_charset() {
    std::string name;
    if (locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
        if (const char* cs = nl_langinfo_l(CODESET, loc)) name = cs;
        freelocale(loc);
    }
    return name.empty() ? "ANSI_X3.4-1968" : name;
}

// A name that can go to iconv as it stands: letters, digits and "-_.:+()"
// only, so that no option suffix ("//...") rides along from a message.
bool plain_charset_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-_.:+()").find(c) != std::string_view::npos;
    });
}

class iconv_handle {
public:
    iconv_handle(const std::string& to, const std::string& from)
        : cd_(iconv_open(to.c_str(), from.c_str())) {}
    ~iconv_handle() {
        if (ok()) iconv_close(cd_);
    }
    iconv_handle(const iconv_handle&) = delete;
    iconv_handle& operator=(const iconv_handle&) = delete;
    bool ok() const { return reinterpret_cast<std::intptr_t>(cd_) != -1; }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// Converts `in` with `cd`, appending to `out`.  An input sequence that the
// conversion refuses becomes `replacement` and is skipped: one byte of it,
// or with `skip_utf8` the whole UTF-8 character it begins.
void run_iconv(iconv_t cd, std::string_view in, std::string& out, std::string_view replacement,
               bool skip_utf8) {
    char* src = const_cast<char*>(in.data());
    std::size_t left = in.size();
    std::string buf(std::max<std::size_t>(64, in.size() * 2), '\0');
    bool flushing = false;  // all input taken: write the shift back to the initial state
    for (;;) {
        char* dst = buf.data();
        std::size_t room = buf.size();
        const std::size_t r = flushing ? iconv(cd, nullptr, nullptr, &dst, &room)
                                       : iconv(cd, &src, &left, &dst, &room);
        const int err = errno;
        out.append(buf.data(), buf.size() - room);
        if (r != static_cast<std::size_t>(-1)) {
            if (flushing) return;
            flushing = true;
            continue;
        }
        if (err == E2BIG) {
            if (room == buf.size()) buf.resize(buf.size() * 2);
            continue;
        }
        if (flushing) return;
        if (left == 0) {
            flushing = true;
            continue;
        }
        // EILSEQ (refused) or EINVAL (cut off at the end).
        out += replacement;
        std::size_t skip = 1;
        if (err == EINVAL) {
            skip = left;
        } else if (skip_utf8) {
            while (skip < left && (static_cast<unsigned char>(src[skip]) & 0xc0) == 0x80) ++skip;
        }
        src += skip;
        left -= skip;
    }
}

// The bytes of `run` in the display charset, or nothing when its charset
// cannot be converted.  Text is first made UTF-8 (a refused byte becomes
// U+FFFD), then UTF-8 goes to the display charset, transliterated where it
// cannot be held as it is.
std::optional<std::string> to_display(std::string_view bytes, std::string_view charset) {
    const std::string& display = header_display_charset();
    if (!plain_charset_name(charset)) return std::nullopt;
    iconv_handle to_utf8("UTF-8", std::string(iconv_charset_name(charset)));
    if (!to_utf8.ok()) return std::nullopt;
    std::string utf8;
    run_iconv(to_utf8.get(), bytes, utf8, "\xef\xbf\xbd", false);
    if (ci_equal(display, "UTF-8") || ci_equal(display, "UTF8")) return utf8;
    iconv_handle to_shown(display + "//TRANSLIT", "UTF-8");
    if (!to_shown.ok()) return std::nullopt;
    std::string shown;
    run_iconv(to_shown.get(), utf8, shown, "?", true);
    return shown;
}

void append_scrubbed(std::string& out, std::string_view text) {
    for (char c : text) out += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
}

}  // namespace

std::string_view iconv_charset_name(std::string_view charset) {
    struct Alias {
        std::string_view written, known;
    };
    static constexpr Alias aliases[] = {
        {"ks_c_5601-1987", "CP949"},
        {"iso-8859-8-i", "ISO-8859-8"},
        {"x-sjis", "SHIFT_JIS"},
        {"x-mac-roman", "MACINTOSH"},
    };
    for (const Alias& a : aliases)
        if (ci_equal(charset, a.written)) return a.known;
    return charset;
}

const std::string& header_display_charset() {
    HeaderWordsState& st = header_words_state();
    if (!st.display_charset) st.display_charset = terminal_charset();
    return *st.display_charset;
}

void set_header_display_charset(std::string name) {
    header_words_state().display_charset = std::move(name);
}

namespace {

void append_run(const header_run& run, bool check_charsets, std::string& out) {
    switch (run.kind) {
        case header_run::kind_t::text:
            out += run.bytes;
            break;
        case header_run::kind_t::bad_encoding:
            out += str_format(CATMSG(35500), run.encoding);
            break;
        case header_run::kind_t::word: {
            // Plain US-ASCII in an ASCII-based charset needs no conversion.
            const bool plain = count_8bit(run.bytes) == 0 && charset_is_ascii_based(run.charset);
            const std::optional<std::string> shown =
                plain ? std::nullopt : to_display(run.bytes, run.charset);
            if (shown) {
                append_scrubbed(out, *shown);
            } else if (!plain && check_charsets && !run.bytes.empty()) {
                out += str_format(CATMSG(35501), run.charset.c_str());
            } else {
                append_scrubbed(out, run.bytes);
            }
            break;
        }
    }
}

// A place in the text of an address list: inside how many comments, and
// whether inside a quoted string.
struct ListPlace {
    int comment = 0;
    bool quoted = false;
};

void follow(ListPlace& at, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && (at.quoted || at.comment > 0)) {
            ++i;
        } else if (at.quoted) {
            at.quoted = c != '"';
        } else if (c == '(') {
            ++at.comment;
        } else if (c == ')' && at.comment > 0) {
            --at.comment;
        } else if (c == '"' && at.comment == 0) {
            at.quoted = true;
        }
    }
}

}  // namespace

void decode_header_text(std::string_view text, bool check_charsets, std::string& out) {
    for (const header_run& run : split_header_words(text)) append_run(run, check_charsets, out);
}

std::string decode_address_header(std::string_view value) {
    std::string out;
    ListPlace at;
    for (const header_run& run : split_header_words(value)) {
        if (run.kind == header_run::kind_t::text) {
            follow(at, run.bytes);
            out += run.bytes;
            continue;
        }
        std::string words;
        append_run(run, true, words);
        const bool inside = at.quoted || at.comment > 0;
        const bool special =
            words.find_first_of("()<>[]:;@\\,\"") != std::string::npos;
        if (!inside && !special) {
            out += words;
            continue;
        }
        if (!inside) out += '"';
        for (char c : words) {
            if (c == '\\' || c == '"' || (at.comment > 0 && (c == '(' || c == ')'))) out += '\\';
            out += c;
        }
        if (!inside) out += '"';
    }
    return out;
}

std::string decode_param_text(const param_value& value) {
    std::string out;
    if (!value.extended) {
        decode_header_text(value.bytes, false, out);
        return out;
    }
    const bool plain = count_8bit(value.bytes) == 0;
    std::optional<std::string> shown;
    if (!plain) shown = to_display(value.bytes, value.charset.empty() ? "us-ascii" : value.charset);
    if (!shown && !plain) {
        // An unknown charset: its 8-bit bytes cannot be read.
        std::string ascii;
        for (char c : value.bytes) ascii += (static_cast<unsigned char>(c) & 0x80) ? '?' : c;
        shown = ascii;
    }
    append_scrubbed(out, shown ? *shown : value.bytes);
    return out;
}

std::string decode_header_value(std::string_view name, std::string_view value) {
    std::string out;
    decode_header_text(value, is_address_header(name), out);
    return out;
}

std::string outgoing_charset_name() {
    const std::string& name = outgoing_charset().name;
    return name.empty() ? std::string("us-ascii") : name;
}

namespace {

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool well_formed_utf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t need = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0xC2 && c <= 0xDF) {
            need = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            need = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            need = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (i + need >= text.size()) return false;
        for (size_t k = 1; k <= need; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return false;
        }
        i += need + 1;
    }
    return true;
}

}  // namespace

word_charset header_word_charset(std::string_view value) {
    // The name lives in the engine record: the result may refer to it.
    const std::string& kept = outgoing_charset().name;
    const std::string_view outgoing = kept.empty() ? std::string_view("us-ascii") : std::string_view(kept);
    const bool ascii_based = charset_is_ascii_based(outgoing);
    if (count_8bit(value) == 0) return word_charset{outgoing, ascii_based};
    // Text typed at a UTF-8 terminal, or taken from a UTF-8 message, is
    // named for what it is; labelling its bytes with another charset makes
    // every reader show the wrong characters.
    if (well_formed_utf8(value)) return word_charset{"utf-8", true};
    if (!ascii_based || (!ci_equal(outgoing, "us-ascii") && !ci_equal(outgoing, "utf-8")))
        return word_charset{outgoing, ascii_based};
    return word_charset{"unknown-8bit", true};
}

std::string encode_header_value(std::string_view name, std::string_view value) {
    return encode_header_value(name, value, header_word_charset(value));
}
