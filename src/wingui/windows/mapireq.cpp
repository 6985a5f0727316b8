/*
 * Turns request lines, answer lines, mailto: URLs and program arguments into plain structures, and
 * requests and answers back into lines. Program arguments become a MapiRequest in
 * parse_bridge_arguments, which hands a URL to parse_mailto; format_mapi_request writes such a
 * request as a line, and parse_mapi_request reads it back. Text is split at its separators before
 * it is percent-decoded, so an encoded separator stays data, and control characters are looked for
 * after decoding, so an encoded one is found. The functions keep no state between calls, and a
 * request parser that fails leaves its reason in `error`.
 */
#include "wingui/windows/mapireq.h"

#include <array>
#include <charconv>

#include "general/quote.h"

namespace {

// A name's index here is its MapiCommand number, and both the lookup by number and the search by
// name rely on that. SENDMAIL stands at index 13, as MAPICMD_SENDMAIL does; a name put in the
// middle would shift the ones after it.
constexpr std::array<std::string_view, 15> command_names = {
    "NULL",     "ADDRESS",     "DELETEMAIL", "DETAILS",  "FINDNEXT",      "FREEBUFFER", "LOGOFF",     "LOGON",
    "READMAIL", "RESOLVENAME", "RUNSCRIPT",  "SAVEMAIL", "SENDDOCUMENTS", "SENDMAIL",   "OUTOFRANGE",
};

// The parameter is unsigned so that bytes from 0x80, such as those of UTF-8 letters, do not turn
// negative and pass for control characters.
bool control(unsigned char c) { return c < 0x20 || c == 0x7f; }

bool has_control(std::string_view text) {
    for (unsigned char c : text)
        if (control(c)) return true;
    return false;
}

// The digit's value from 0 to 15, or -1 for another character, which percent_decode also uses for
// a digit past the end of the text.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only ASCII letters are folded, so the result does not depend on the locale and other bytes must
// match exactly.
bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

bool is_mailto(std::string_view word) { return word.size() >= 7 && iequal(word.substr(0, 7), "mailto:"); }

// An empty addition leaves the list as it is, so no stray comma appears: "ann", then "", then
// "bob" gives "ann, bob".
void add_address(std::string& list, std::string_view more) {
    if (more.empty()) return;
    if (!list.empty()) list += ", ";
    list += more;
}

// The words of a line, split at blanks (runs of them count as one).
std::vector<std::string_view> words(std::string_view text) {
    // The views point into the caller's text, which must outlive them. Only the blank separates,
    // so a tab stays inside its word.
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t start = text.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        text.remove_prefix(start);
        const std::size_t end = text.find(' ');
        out.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end);
    }
    return out;
}

// Digits only, without a sign. Ten digits are the most that 32 bits need: 4294967295 is read,
// while 4294967296 passes the length test and is then refused by from_chars as out of range.
std::optional<std::uint32_t> decimal(std::string_view text) {
    std::uint32_t v = 0;
    if (text.empty() || text.size() > 10) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

// The parts are joined as text, so "." and ".." stay in the path. With no directory given, a
// relative path is returned unchanged.
std::string joined_path(std::string_view cwd, const std::string& path) {
    if (path.starts_with('/') || cwd.empty()) return path;
    std::string out(cwd);
    if (!out.ends_with('/')) out += '/';
    return out + path;
}

}  // namespace

std::optional<std::string_view> mapi_command_name(int code) {
    if (code < 0 || static_cast<std::size_t>(code) >= command_names.size()) return std::nullopt;
    return command_names[static_cast<std::size_t>(code)];
}

// The blank, "%", "=" and ";" are all escaped, so an encoded value remains one word of a request
// line: "a b=c" becomes "a%20b%3Dc".
std::string percent_encode(std::string_view text) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // An unsigned byte keeps both digit indexes from 0 to 15; 0xE9 gives 14 and 9, hence "%E9".
    for (unsigned char c : text) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view("-._~/@+,:").find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0xf];
        }
    }
    return out;
}

// Decodes once and leaves "+" as it is, not as a blank: "%2541" gives "%41", which is not decoded
// again.
std::optional<std::string> percent_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // A position past the end counts as a bad digit, so "%4" at the end of the text is refused
        // without reading beyond it.
        const int hi = i + 1 < text.size() ? hex_value(text[i + 1]) : -1;
        const int lo = i + 2 < text.size() ? hex_value(text[i + 2]) : -1;
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        // The loop's own step passes the third character of the escape.
        i += 2;
    }
    return out;
}

// The first word gives the command and the others must be key=value pairs. One bad word refuses
// the whole request, so a caller never gets one that is half filled.
std::optional<MapiRequest> parse_mapi_request(std::string_view argument, std::string& error) {
    const std::vector<std::string_view> w = words(argument);
    if (w.empty()) {
        error = "the request names no command";
        return std::nullopt;
    }
    MapiRequest r;
    if (std::optional<std::uint32_t> n = decimal(w[0])) {
        // Numbers above 1000 become 14, which keeps the cast to int within range. A number too big
        // for 32 bits is not read by decimal at all; it is searched for as a name and ends as an
        // unknown command.
        r.code = *n > 1000 ? MAPICMD_OUTOFRANGE : static_cast<int>(*n);
    } else {
        std::string_view name = w[0];
        // The prefix goes only when something follows it, so "MAPICMD_SENDMAIL" is looked up as
        // "SENDMAIL", while a bare "MAPICMD_" is an unknown name.
        if (name.size() > 8 && iequal(name.substr(0, 8), "MAPICMD_")) name.remove_prefix(8);
        std::size_t i = 0;
        while (i < command_names.size() && !iequal(command_names[i], name)) ++i;
        if (i == command_names.size()) {
            error = "unknown command " + percent_encode(w[0]);
            return std::nullopt;
        }
        r.code = static_cast<int>(i);
    }
    bool seen_to = false, seen_cc = false, seen_subject = false, seen_body = false, seen_line = false;
    for (std::size_t i = 1; i < w.size(); ++i) {
        // The first "=" ends the key; later ones belong to the value, so "subject=a=b" gives the
        // subject "a=b".
        const std::size_t eq = w[i].find('=');
        const std::string_view key = w[i].substr(0, eq);
        if (eq == std::string_view::npos) {
            error = "a word of the request has no value: " + percent_encode(key);
            return std::nullopt;
        }
        std::optional<std::string> value = percent_decode(w[i].substr(eq + 1));
        if (!value) {
            error = "the value of " + percent_encode(key) + " holds a bad escape";
            return std::nullopt;
        }
        // The decoded value is tested, so a line end written as "%0A" is caught in every key but
        // the body.
        if (key != "body" && has_control(*value)) {
            error = "the value of " + percent_encode(key) + " holds a control character";
            return std::nullopt;
        }
        // A key counts as seen even when its value is empty, so "to= to=ann" is refused. The value
        // is moved out here, and nothing may read it afterwards.
        const auto once = [&](bool& seen, std::string& field) {
            if (seen) {
                error = "the request gives " + std::string(key) + " twice";
                return false;
            }
            seen = true;
            field = std::move(*value);
            return true;
        };
        bool ok = true;
        if (key == "to") ok = once(seen_to, r.to);
        else if (key == "cc") ok = once(seen_cc, r.cc);
        else if (key == "subject") ok = once(seen_subject, r.subject);
        else if (key == "body") ok = once(seen_body, r.body);
        else if (key == "line") ok = once(seen_line, r.line);
        else if (key == "file") r.files.push_back({std::move(*value), {}});
        else if (key == "as") {
            // The name goes to the latest file: "file=/a as=x file=/b" names the first one x and
            // leaves the second unnamed. An empty name is refused because an empty BridgeFile name
            // means that none was given.
            if (r.files.empty() || !r.files.back().name.empty() || value->empty()) {
                error = "\"as\" names no file before it, or a file twice, or is empty";
                return std::nullopt;
            }
            r.files.back().name = std::move(*value);
        } else if (key == "documents") {
            // The optional itself records that the key was seen, so an empty "documents=" counts
            // as given.
            if (r.documents) {
                error = "the request gives documents twice";
                return std::nullopt;
            }
            r.documents = std::move(*value);
        } else {
            error = "unknown key " + percent_encode(key);
            return std::nullopt;
        }
        if (!ok) return std::nullopt;
    }
    return r;
}

std::string format_mapi_request(const MapiRequest& r) {
    std::string out = "MAPI ";
    // A number without a name is written in digits. A negative one is written as 14, since the
    // parser reads no sign.
    if (std::optional<std::string_view> name = mapi_command_name(r.code)) out += *name;
    else out += std::to_string(r.code < 0 ? MAPICMD_OUTOFRANGE : r.code);
    const auto put = [&](std::string_view key, std::string_view value) {
        out += ' ';
        out += key;
        out += '=';
        out += percent_encode(value);
    };
    // Empty fields are left out, as the parser starts with them empty.
    if (!r.to.empty()) put("to", r.to);
    if (!r.cc.empty()) put("cc", r.cc);
    if (!r.subject.empty()) put("subject", r.subject);
    if (!r.body.empty()) put("body", r.body);
    // Each "as" must directly follow its own file, because the parser ties it to the last file
    // read.
    for (const BridgeFile& f : r.files) {
        put("file", f.path);
        if (!f.name.empty()) put("as", f.name);
    }
    // Written even when empty, to keep "named but empty" apart from "none named".
    if (r.documents) put("documents", *r.documents);
    if (!r.line.empty()) put("line", r.line);
    return out;
}

std::optional<FrameRequest> parse_frame_request(std::string_view argument, std::string& error) {
    const std::vector<std::string_view> w = words(argument);
    FrameRequest r;
    // Exactly two words are accepted. A wrong verb, an extra word, a bad number and the number 0
    // all fall through to the same reason below.
    if (w.size() == 2 && (iequal(w[0], "CLOSE") || iequal(w[0], "DELETE"))) {
        r.remove = iequal(w[0], "DELETE");
        if (std::optional<std::uint32_t> id = decimal(w[1]); id && *id != 0) {
            r.id = *id;
            return r;
        }
    }
    error = "a frame request is CLOSE or DELETE and a window's number";
    return std::nullopt;
}

std::optional<MailtoUrl> parse_mailto(std::string_view url, std::string& error) {
    if (!is_mailto(url)) {
        error = "not a mailto: URL";
        return std::nullopt;
    }
    // Skips the seven characters of "mailto:", which is_mailto has just matched in any letter
    // case.
    url.remove_prefix(7);
    const std::size_t q = url.find('?');
    MailtoUrl m;
    const auto bad = [&](std::string_view what, std::string_view why) {
        error = "the mailto: URL's " + std::string(what) + " " + std::string(why);
        return std::nullopt;
    };
    // The URL is cut at "?", "&" and "=" while still encoded, so an address holding "%26" or "%3F"
    // is not split there.
    std::optional<std::string> to = percent_decode(url.substr(0, q));
    if (!to) return bad("address", "holds a bad escape");
    if (has_control(*to)) return bad("address", "holds a control character");
    add_address(m.to, *to);
    std::string_view rest = q == std::string_view::npos ? std::string_view() : url.substr(q + 1);
    while (!rest.empty()) {
        const std::size_t amp = rest.find('&');
        const std::string_view field = rest.substr(0, amp);
        rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
        // Empty fields, as between the two "&" of "cc=ann&&subject=x", are skipped.
        if (field.empty()) continue;
        const std::size_t eq = field.find('=');
        // The name is decoded too, so "%63c" is read as "cc". A field without "=" has an empty
        // value.
        std::optional<std::string> name = percent_decode(field.substr(0, eq));
        std::optional<std::string> value =
            percent_decode(eq == std::string_view::npos ? std::string_view() : field.substr(eq + 1));
        // This test and the next come before the name is looked at, so a bad escape or a control
        // character refuses the URL even in a field that would be left unread.
        if (!name || !value) return bad("field", "holds a bad escape");
        const bool body = iequal(*name, "body");
        if (!body && has_control(*value)) return bad(*name, "holds a control character");
        if (iequal(*name, "to")) add_address(m.to, *value);
        else if (iequal(*name, "cc")) add_address(m.cc, *value);
        else if (iequal(*name, "subject")) m.subject = std::move(*value);
        else if (body) {
            m.body.clear();
            // A CR before an LF is dropped and the LF kept; any other CR, including one at the
            // very end, becomes an LF. So "a", CR, LF, "b", CR, "c" gives three lines.
            for (std::size_t i = 0; i < value->size(); ++i) {
                if ((*value)[i] != '\r') m.body += (*value)[i];
                else if (i + 1 == value->size() || (*value)[i + 1] != '\n') m.body += '\n';
            }
        }
    }
    return m;
}

// An answer is the word, a code and a text, cut at single blanks; blanks inside the text are kept.
std::optional<BridgeAnswer> parse_bridge_answer(std::string_view line) {
    BridgeAnswer a;
    std::string_view rest;
    if (line == "OK" || line.starts_with("OK ")) {
        a.ok = true;
        rest = line.size() > 2 ? line.substr(3) : std::string_view();
    } else if (line == "ERR" || line.starts_with("ERR ")) {
        rest = line.size() > 3 ? line.substr(4) : std::string_view();
    } else {
        return std::nullopt;
    }
    const std::size_t sp = rest.find(' ');
    std::string_view first = rest.substr(0, sp);
    // The sign is taken off here because decimal reads digits only: "ERR -1 no" gives the code -1
    // and the text "no".
    const bool negative = first.starts_with('-');
    if (negative) first.remove_prefix(1);
    std::optional<std::uint32_t> n = decimal(first);
    // A first word that is no number, or one above 1000000, is not a code. After ERR the whole
    // rest is then the text and the code stays 2: "ERR not allowed" gives 2 and "not allowed".
    if (n && *n <= 1000000) {
        a.code = negative ? -static_cast<int>(*n) : static_cast<int>(*n);
        a.text = sp == std::string_view::npos ? std::string() : std::string(rest.substr(sp + 1));
    } else {
        if (a.ok) return std::nullopt;
        a.text = std::string(rest);
    }
    return a;
}

// The code alone chooses the word: 0 and "frame 3" give "OK 0 frame 3", while 2 and an empty text
// give "ERR 2".
std::string format_bridge_answer(int code, std::string_view text) {
    std::string out = code == 0 ? "OK " : "ERR ";
    out += std::to_string(code);
    if (!text.empty()) {
        out += ' ';
        out += text;
    }
    return out;
}

// An exit status keeps only its low eight bits on POSIX systems, so a code of 256 passed on
// unchanged would look like success; here it becomes 1, as do negative codes.
int bridge_exit_status(const BridgeAnswer& a) { return a.code >= 0 && a.code <= 125 ? a.code : 1; }

// The result is never empty and holds no "/", so it names an entry directly inside the directory
// it is joined to. A name that ends in "/", such as "/a/b/", has an empty last component and gives
// "document".
std::string document_base_name(std::string_view name) {
    const std::size_t slash = name.rfind('/');
    std::string base(slash == std::string_view::npos ? name : name.substr(slash + 1));
    for (char& c : base)
        if (control(static_cast<unsigned char>(c))) c = '_';
    if (base.empty() || base == "." || base == "..") return "document";
    return base;
}

// One pass over the arguments; an option that takes a value moves the index past it, so that word
// is not examined again as an option.
std::optional<BridgeCall> parse_bridge_arguments(const std::vector<std::string>& args, std::string_view cwd,
                                                 std::string& error) {
    BridgeCall call;
    bool letter = false, script = false, url = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--compose") {
            // The option counts even without an address. With "--compose --attach f" the next word
            // begins with "-", so it is left for the next round.
            letter = true;
            if (i + 1 < args.size() && !args[i + 1].empty() && args[i + 1][0] != '-' && args[i + 1][0] != '@' &&
                !is_mailto(args[i + 1]))
                add_address(call.request.to, args[++i]);
        } else if (a == "--attach" || a == "--run-script") {
            // Any word that is not empty serves as the file, even one that begins with "-".
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                error = a + " needs a file";
                return std::nullopt;
            }
            // The path is completed here because the program that receives the request may have
            // another working directory.
            const std::string file = joined_path(cwd, args[++i]);
            if (a == "--attach") {
                letter = true;
                call.request.files.push_back({file, {}});
            } else if (script) {
                error = "--run-script is given twice";
                return std::nullopt;
            } else {
                script = true;
                call.request.line = "source " + command_word(file);
            }
        } else if (is_mailto(a)) {
            // A second URL is refused, since subject and body are assigned below and would replace
            // those of the first. Addresses are added instead: "--compose ann mailto:bob" is
            // addressed to "ann, bob".
            if (url) {
                error = "two mailto: URLs are given";
                return std::nullopt;
            }
            url = letter = true;
            std::optional<MailtoUrl> m = parse_mailto(a, error);
            if (!m) return std::nullopt;
            add_address(call.request.to, m->to);
            add_address(call.request.cc, m->cc);
            call.request.subject = m->subject;
            call.request.body = m->body;
        } else {
            call.rest.push_back(a);
        }
    }
    // Tested after the loop because the options may come in any order.
    if (letter && script) {
        error = "--run-script goes alone, without the options of a letter";
        return std::nullopt;
    }
    call.wanted = letter || script;
    // The code is set to SENDMAIL even when no option asked for anything, so callers must look at
    // `wanted` first.
    call.request.code = script ? MAPICMD_RUNSCRIPT : MAPICMD_SENDMAIL;
    return call;
}
