/*
 * Answers questions about one message of the current folder, chosen by its 0-based index: header
 * values, author, recipients, subject, Message-Id and the parts of a reply. Header values come
 * through mcache_get and are copied out of the cache, while the separator line is read straight
 * from the file with pread. reply_to brings both together: it picks a header or the separator
 * line, fills in a missing name or address from other headers, then normalises the list. The calls
 * share a list of folders whose read failure was already reported; msg_separator_line takes a
 * folder off it after a good read.
 */
#include "msgs/folder/header_access.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <vector>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "msgs/addr/addrs.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/hcache.h"
#include "msgs/folder/mail_check.h"
#include "msgs/addr/reply_addrs.h"
#include "msgs/folder/summary.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_hooks.h"

namespace {

// The folders whose failed read was reported, until a read succeeds again.
struct HeaderAccessState {
    std::vector<const msg_folder*> read_failed;
};

HeaderAccessState& astate() {
    return ov_state<HeaderAccessState>();
}

// The range check is an assert, which is gone in builds with NDEBUG, so callers must pass an index
// below msg_cnt. The result refers to the folder's own record, so the id that msg_id writes
// through it stays with the message.
msg_rec& record(int n) {
    msg_folder& f = current_folder();
    assert(n >= 0 && n < f.mf_group.msg_cnt);
    return f.mf_msgs[static_cast<size_t>(n)];
}

// Folds ASCII letters only, whatever the locale; other bytes come back unchanged.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool starts_nocase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(s[i]) != lower(prefix[i])) return false;
    return true;
}

bool only_commas_and_space(std::string_view s) {
    return s.find_first_not_of(", \t\r\n") == std::string_view::npos;
}

// Runs of separators count as one, so no empty word comes out: "to, cc" split at " ," gives "to"
// and "cc". The words are views into `text`, which must outlive them.
std::vector<std::string_view> split_words(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> words;
    size_t pos = 0;
    while ((pos = text.find_first_not_of(separators, pos)) != std::string_view::npos) {
        size_t end = text.find_first_of(separators, pos);
        if (end == std::string_view::npos) end = text.size();
        words.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

// Reads the line at `pos` of the current folder's file, not past `end`:
// its text without the line end, or nothing when the read failed.
std::optional<std::string> read_line_at(int fd, int64_t pos, int64_t end, int64_t& next) {
    // A line longer than the buffer is gathered over several reads: one of 300 characters comes as
    // 256 bytes without a newline, then the rest. The end of the file or of the range also ends
    // the line, so an empty string is a result and not a failure.
    std::string line;
    char buf[256];
    while (pos < end) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(sizeof buf, end - pos));
        const ssize_t got = pread(fd, buf, want, pos);
        if (got < 0) {
            // A signal interrupted the read before any data came; pos has not moved, so the same
            // bytes are asked for again.
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (got == 0) break;
        const std::string_view piece(buf, static_cast<size_t>(got));
        const size_t nl = piece.find('\n');
        if (nl != std::string_view::npos) {
            line.append(piece.substr(0, nl));
            // One past the newline, where the following line starts. Bytes already read beyond it
            // are dropped, and a later call reads them again from `next`.
            pos += static_cast<int64_t>(nl) + 1;
            next = pos;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        line.append(piece);
        pos += got;
    }
    next = pos;
    return line;
}

void report_read_failure(const msg_folder& f, int n) {
    std::vector<const msg_folder*>& failed = astate().read_failed;
    // A folder already on the list stays silent, so going through many messages of a broken folder
    // gives one error and not one for each.
    if (std::find(failed.begin(), failed.end(), &f) != failed.end()) return;
    failed.push_back(&f);
    const std::string name = f.mf_name.empty() ? std::string(CATMSG(24327)) : f.mf_name;
    const msg_rec& m = f.mf_msgs[static_cast<size_t>(n)];
    const std::string& file = (m.m_flags & IN_PRIVATE) || f.mf_fd < 0 ? f.mf_tmpname : f.mf_name;
    error_message(MSG_SYS_ERROR, CATMSG(24038), file.c_str(), n + 1, name.c_str());
}

// The name, address and position of the first entry of an address list.
struct FirstEntry {
    std::string name;
    std::string address;
};

// Entries that are no mailbox are stepped over by resuming at the end of the one just seen, so the
// result is a mailbox or nothing.
std::optional<FirstEntry> first_entry(std::string_view list) {
    std::optional<AddressEntry> e = next_address(list, 0, false);
    while (e && e->kind != AddressKind::mailbox) e = next_address(list, e->end, false);
    if (!e) return std::nullopt;
    return FirstEntry{e->name, e->address};
}

bool metoo() {
    return get_var("metoo") != nullptr;
}

// The name of a reply address, quoted when it would not read back as one.
std::string name_and_address(const std::string& name, const std::string& address) {
    if (name.empty()) return address;
    // Only the first special character decides. In Doe, Jane it is the comma, so the name gets
    // quotes; in a name that already starts with a double quote it is that quote, and no second
    // pair is added.
    const size_t special = name.find_first_of("(<,\"");
    if (special != std::string::npos && (name[special] == ',' || name[special] == '<'))
        return "\"" + name + "\" <" + address + ">";
    return name + " <" + address + ">";
}

}  // namespace

std::optional<std::string> msg_separator_line(int n) {
    msg_folder& f = current_folder();
    const msg_rec& m = record(n);
    std::optional<std::string> line;
    const int fd = msg_fd(f, m);
    if (fd >= 0 && m.m_offset >= 0) {
        // When the size is not positive the range is left open, and the line end or the end of the
        // file stops the read.
        const int64_t end = m.m_size > 0 ? m.m_offset + m.m_size : INT64_MAX;
        int64_t next = m.m_offset;
        line = read_line_at(fd, m.m_offset, end, next);
        if (line && f.mf_type == FK_DELIMITED) line = read_line_at(fd, next, end, next);
        // A file changed behind our back is read again, not given up.
        if (line && !folder_read_valid(f, m)) return std::nullopt;
    }
    std::vector<const msg_folder*>& failed = astate().read_failed;
    if (!line) {
        // Without an open descriptor the caller just gets nothing: no error is shown and the
        // folder keeps its flags.
        if (fd >= 0) {
            report_read_failure(f, n);
            f.mf_flags |= MF_READONLY | MF_LOAD_ERRORS;
        }
        return std::nullopt;
    }
    // Lets a later failure be reported again. The read-only and load-error flags set by an earlier
    // failure are not cleared here.
    failed.erase(std::remove(failed.begin(), failed.end(), &f), failed.end());
    return line;
}

std::optional<std::string> header_field(int n, std::string_view name) {
    const HcacheEntry* e = mcache_get(record(n), name);
    if (!e) return std::nullopt;
    // Works on a copy, because the entry belongs to the cache and must keep its line ends. Two
    // occurrences cached as "a\n b" come out as "a, b".
    std::string value = e->raw;
    std::replace(value.begin(), value.end(), '\n', ',');
    return value;
}

std::optional<std::string> join_headers(int n, std::string_view names, bool raw) {
    msg_rec& m = record(n);
    std::string out;
    for (std::string_view name : split_words(names, " ,")) {
        const HcacheEntry* e = mcache_get(m, name);
        // mcache_get gives null for an empty value as well as for an absent header, so no
        // separator is added without a value behind it.
        if (!e) continue;
        if (!out.empty()) out += ", ";
        out += raw ? e->raw : e->decoded();
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::string> msg_author(int n) {
    const HcacheEntry* e = mcache_get(record(n), "from");
    if (!e) return std::nullopt;
    return e->decoded();
}

std::optional<std::string> msg_subject(int n) {
    const HcacheEntry* e = mcache_get(record(n), "subject");
    if (!e) return std::nullopt;
    return e->decoded();
}

std::optional<std::string> msg_recipients(int n) {
    static constexpr std::string_view names = "to, resent-to, apparently-to, cc, resent-cc";
    msg_rec& m = record(n);
    // The whole list of names serves as the cache key. Null means the recipients were not joined
    // yet or were let go; an empty raw value means they were joined and there are none, which
    // saves asking for five headers again.
    if (const HcacheEntry* e = mcache_peek(m, names)) {
        if (e->raw.empty()) return std::nullopt;
        return e->raw;
    }
    std::optional<std::string> joined = join_headers(n, names, false);
    // Stored as a value read from the file, so the cache may let it go past its bound; the next
    // call then joins the headers again.
    mcache_put_read(m, names, joined ? *joined : std::string());
    return joined;
}

const std::string& msg_id(int n) {
    msg_rec& m = record(n);
    if (!m.m_msgid.empty()) return m.m_msgid;
    for (const char* name : {"message-id", "resent-message-id"}) {
        if (const HcacheEntry* e = mcache_get(m, name)) {
            m.m_msgid = e->raw;
            return m.m_msgid;
        }
    }
    // Neither header has a value, so an id is made up. The separator is chosen so that the id
    // holds an "@": the address ann@host gives "<date.ann@host>", the bare name ann gives
    // "<date@ann>".
    std::string address = format_hdr_fmt(n, "%a", false);
    const char sep = address.find('@') != std::string::npos ? '.' : '@';
    if (address.size() > 100) address.resize(100);
    m.m_msgid = "<" + m.m_date_sent + sep + address + ">";
    // Later lookups of "message-id" through the cache now find the same id that m_msgid holds.
    mcache_put(m, "message-id", m.m_msgid);
    return m.m_msgid;
}

std::string reply_to(int n, bool all) {
    std::string value;   // the chosen header's value
    std::string source;  // its name; empty: the separator line
    bool from_separator = false;
    const char* rth = get_var("reply_to_hdr");
    // A reply_to_hdr that is set but empty asks for the separator line outright, without trying
    // any header.
    if (rth && !*rth) {
        from_separator = true;
    } else {
        bool found = false;
        if (rth) {
            for (std::string_view word : split_words(rth, " \t,:")) {
                const std::string name = lower_strcpy(word);
                // "from_" is no header but the word for the separator line. It ends the search
                // like a header that was found, so the words after it are not tried.
                if (name == "from_") {
                    from_separator = found = true;
                    break;
                }
                if (std::optional<std::string> v = header_field(n, name)) {
                    value = std::move(*v);
                    source = name;
                    found = true;
                    break;
                }
            }
            if (!found) print(CATMSG(24040), rth);
        }
        // Runs its course only when reply_to_hdr is unset or none of its words had a value;
        // otherwise `found` stops it at once.
        for (const char* name : {"reply-to", "from", "return-path", "resent-from"}) {
            if (found) break;
            if (std::optional<std::string> v = header_field(n, name)) {
                value = std::move(*v);
                source = name;
                found = true;
            }
        }
        if (!found) from_separator = true;
    }

    std::string result;
    std::string address;
    bool name_search = false;
    if (!from_separator) {
        const size_t lead = value.find_first_not_of(" \t");
        value.erase(0, lead == std::string::npos ? value.size() : lead);
        std::optional<FirstEntry> e = first_entry(value);
        // A chosen header is taken whole, with all its entries. The exception is a Return-Path
        // without a name: its address is kept and the name is looked for below.
        if ((e && !e->name.empty()) || source != "return-path") {
            result = value;
        } else {
            if (e) address = e->address;
            name_search = true;
        }
    } else {
        std::optional<std::string> line = msg_separator_line(n);
        // An unreadable separator line ends the call with an empty list, even with `all`.
        if (!line) return std::string();
        if (line->rfind("From ", 0) == 0 || starts_nocase(*line, "Return-Path")) {
            // The address starts after the first blank: in "From ann@host ..." the blank is at 4,
            // so the text from 5 on is parsed.
            const size_t blank = line->find(' ');
            if (blank != std::string::npos) {
                if (std::optional<EnvelopeAddress> env =
                        envelope_address(std::string_view(*line).substr(blank + 1)))
                    address = env->address;
            }
        } else {
            gui_print(CATMSG(24041), n + 1);
        }
        name_search = true;
    }

    if (name_search) {
        std::string name;
        msg_rec& m = record(n);
        std::vector<const char*> candidates;
        if (from_separator) candidates.push_back("resent-from");
        candidates.push_back("from");
        candidates.push_back("sender");
        // The first of these headers that has a value ends the search, even if it yields no name.
        // Its address is used only when none is known yet, so the address from the separator line
        // or Return-Path wins.
        for (const char* h : candidates) {
            const HcacheEntry* e = mcache_get(m, h);
            if (!e) continue;
            if (std::optional<FirstEntry> fe = first_entry(e->raw)) {
                name = fe->name;
                if (address.empty()) address = fe->address;
            }
            break;
        }
        if (name.empty()) {
            if (const HcacheEntry* e = mcache_get(m, "name")) name = e->raw;
        }
        result = address.empty() && name.empty() ? std::string() : name_and_address(name, address);
        // A name alone is no reply address; without this the result would be "name <>".
        if (address.empty()) result.clear();
    }

    if (all) {
        if (std::optional<std::string> to = join_headers(n, "to, resent-to, apparently-to", true))
            result += ", " + *to;
        if (std::optional<std::string> rf = header_field(n, "resent-from")) result += ", " + *rf;
    }
    result = normalize_address_list(result, true);
    // format_address takes the user's own addresses off, so it runs only for a reply to the sender
    // alone.
    if (!all) result = format_address(result);
    return result;
}

std::string format_address(std::string_view list) {
    if (metoo()) {
        if (only_commas_and_space(list)) return var_login_name();
        return std::string(list);
    }
    // A mixed list comes back without the user's own addresses. Only when nothing but commas and
    // white space is left does the first entry of the original list return in full, so that a
    // reply to oneself still has a recipient.
    std::string rest = take_me_off(list);
    if (!only_commas_and_space(rest)) return rest;
    std::optional<FirstEntry> e = first_entry(list);
    if (!e) return rest;
    if (e->name.empty()) return "<" + e->address + ">";
    if (e->name.find('"') != std::string::npos) return "<" + e->address + "> (" + e->name + ")";
    return "\"" + e->name + "\" <" + e->address + ">";
}

std::string_view strip_reply_prefixes(std::string_view subject, bool re) {
    // Each round removes one prefix, in whatever order they stand: "Re: (Fwd) Re: lunch" becomes
    // "lunch" with `re`. Without it, "(Fwd) Re: lunch" stops at "Re: lunch". "Re:lunch" is left
    // alone, since the blank is part of the prefix.
    for (;;) {
        size_t skip = 0;
        if (re && starts_nocase(subject, "re: "))
            skip = 4;
        else if (starts_nocase(subject, "(fwd)"))
            skip = 5;
        else
            break;
        subject.remove_prefix(skip);
        while (!subject.empty() && (subject.front() == ' ' || subject.front() == '\t'))
            subject.remove_prefix(1);
    }
    return subject;
}

std::optional<std::string> reply_subject(int n, bool re) {
    std::optional<std::string> subject = msg_subject(n);
    if (!subject) return std::nullopt;
    // Old prefixes go first, so replies to replies do not pile up "Re: ". The view points into the
    // local `subject`, so it is copied into a string before the return.
    if (re) return "Re: " + std::string(strip_reply_prefixes(*subject, true));
    return std::string(strip_reply_prefixes(*subject, false));
}

std::optional<std::string> reply_cc(int n) {
    std::optional<std::string> cc = header_field(n, "cc");
    if (!cc) return std::nullopt;
    std::string list = normalize_address_list(*cc, true);
    if (!metoo()) list = take_me_off(list);
    // A list left empty by these steps is returned as an empty string; nothing is returned only
    // when there is no Cc value.
    return list;
}

std::optional<std::string> priority_name(int p) {
    if (p == 0) return std::string("+");
    // Must come before the lookup, because p is used directly as the index into the table of
    // names. A rank without a name gets its letter: 3 gives "C".
    if (p < 1 || p > 26) return std::nullopt;
    const std::string& name = priority_names().names[static_cast<size_t>(p)];
    if (!name.empty()) return name;
    return std::string(1, static_cast<char>('A' + p - 1));
}
