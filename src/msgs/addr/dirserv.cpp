/*
 * Replaces the recipients of an address list with the answers of an address book lookup, asking
 * the user where an answer leaves a choice. dirserv_check may expand aliases first, then walks the
 * entries in order: group markers are copied, and a mailbox is settled by the alias table, the
 * filter, the cache or, last, dirserv_lookup. Addresses are appended to one shared output string
 * with a trailing ", ", which the caching step and the final trimming both rely on. When
 * dirserv_lookup returns false the walk ends and the output is dropped. The remaining public
 * functions turn answer lines and cached answers into lists to choose from.
 */
#include "msgs/addr/dirserv.h"

#include <algorithm>
#include <vector>

#include "general/catalog.h"
#include "general/regex.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/addr/addr_cache.h"
#include "msgs/addr/addrs.h"
#include "msgs/addr/aliases.h"
#include "msgs/addr/lookup_client.h"
#include "shell/alias.h"
#include "shell/ask.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/task.h"
#include "shell/var_effects.h"

namespace {

// An unset variable reads as "", so callers treat unset and empty alike.
std::string var_text(const char* name) {
    const char* v = get_var(name);
    return v ? v : "";
}

int lookup_limit() {
    const std::string v = var_text("lookup_max");
    if (v.empty()) return -1;
    // stoi throws for text with no leading number and for a value outside int, and both end as -1.
    // Trailing text is ignored: "25x" gives 25.
    try {
        return std::stoi(v);
    } catch (const std::exception&) {
        return -1;
    }
}

// The first entry of `text`, as written; the text itself when it has none.
std::string first_entry(std::string_view text) {
    const std::optional<AddressEntry> e = next_address(text, 0, false);
    if (!e) return std::string(text);
    return std::string(e->raw(text));
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += (out.empty() ? "" : "; ") + l;
    return out;
}

// Appends an answer line (or the part of it after the separator) taken as a
// recipient; false when it was refused.
bool append_line(std::string& out, std::string_view line, const std::string& sep) {
    // With a separator of "--", the line "Ann Lee--ann@h, bob@h" adds "ann@h, bob@h, ". A line
    // without the separator adds its first entry only.
    std::string_view addresses = line;
    if (!sep.empty()) {
        const size_t at = line.find(sep);
        if (at != std::string_view::npos) {
            addresses = line.substr(at + sep.size());
            // Stays false when the text after the separator holds no mailbox, so such a line
            // counts as refused although no error is printed for it.
            bool any = false;
            for (const AddressEntry& e : address_entries(addresses, false)) {
                if (e.kind != AddressKind::mailbox) continue;
                const std::string_view raw = e.raw(addresses);
                if (!lookup_line_acceptable(raw)) {
                    error_message(MSG_ERROR, CATMSG(23864), std::string(raw).c_str());
                    return false;
                }
                (void)append_address(out, raw);
                any = true;
            }
            return any;
        }
    }
    // A line with no readable entry comes back whole from first_entry, and the check below then
    // refuses it.
    const std::string first = first_entry(addresses);
    if (!lookup_line_acceptable(first)) {
        error_message(MSG_ERROR, CATMSG(23864), first.c_str());
        return false;
    }
    (void)append_address(out, first);
    return true;
}

// How a question to the user ended; retry means the returned text is to be looked up as a new
// query.
enum class Asked { answered, retry, cancelled };

// The outcome of one question. A choice of 0 or more indexes the `shown` list given to ask, which
// callers keep parallel to the answer lines.
struct Answer {
    Asked how;
    std::string text;
    int choice = -1;  // the line chosen, or -1 for a typed text
};

// Maps the result of choose_one: negative is cancelled, 1 is retry, and other values are an
// answer. choose_one hands back text rather than a position, so the line is found again by
// comparing that text with `shown`. With `shown` empty the choice is -1 and the text counts as
// typed.
Answer ask(const std::string& prompt, const std::string& typed,
           const std::vector<std::string>& shown) {
    strvec choices(shown.begin(), shown.end());
    std::string answer;
    const int r = choose_one(answer, prompt, typed.c_str(), choices, choices.size(),
                             CHOOSE_CONFIRM | CHOOSE_EMPTY_DEFAULT);
    if (r < 0) return {Asked::cancelled, {}};
    if (r == 1) return {Asked::retry, answer};
    const auto at = std::find(shown.begin(), shown.end(), answer);
    return {Asked::answered, answer, at == shown.end() ? -1 : static_cast<int>(at - shown.begin())};
}

}  // namespace

// Decides whether the first entry of an answer line may become a recipient; entries after it are
// not judged, so append_line calls this once per entry.
bool lookup_line_acceptable(std::string_view line) {
    // Control characters have no place in an address; a line that holds
    // them, or that does not read as an address, is not taken.
    for (const char ch : line) {
        // Without the cast, bytes from 0x80 up could be negative where char is signed, and
        // non-ASCII names would be refused as control characters.
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7f) return false;
    }
    const std::optional<AddressEntry> e = next_address(line, 0, false);
    if (!e || e->kind != AddressKind::mailbox) return false;
    const std::string_view raw = e->raw(line);
    // Both forms are tested because decorations can hide the start of the address: "Ann <|cmd>"
    // begins with "A" as written, but its bare address begins with "|", the mark of a program
    // recipient. An empty or blank form is refused too.
    for (const std::string_view a : {std::string_view(e->address), raw}) {
        const size_t start = a.find_first_not_of(" \t");
        if (start == std::string_view::npos) return false;
        if (std::string_view("|/+~:").find(a[start]) != std::string_view::npos) return false;
    }
    return true;
}

// Looks up one entry and appends the outcome to `out`. False means the whole operation should end:
// the user cancelled, a chosen line was refused, or the lookup gave status 3. Otherwise the result
// is true, also when the lookup failed and the entry was kept as written.
bool dirserv_lookup(std::string& out, std::string_view entry) {
    const std::string book = var_text("address_book");
    if (book.empty()) {
        error_message(MSG_WARNING, CATMSG(24386));
        (void)append_address(out, entry);
        return true;
    }
    const std::string sep = var_text("lookup_sep");
    const bool terminal = !gui_windows_up();
    // `text` is what gets queried and changes on a retry. `entry` stays as it was given, since it
    // is both the fallback recipient and the cache key.
    std::string text(entry);
    for (;;) {
        size_t skip = text.find_first_not_of(" \t");
        const std::string query = skip == std::string::npos ? std::string() : text.substr(skip);
        // Reached with blank text, for example after a retry with nothing typed; nothing is
        // appended for the entry then.
        if (query.empty()) return true;
        // Marks where this entry's output starts, for undoing a retry and for cutting out the text
        // to cache.
        const size_t before = out.size();
        const LookupAnswer a = address_server_lookup(book, lookup_limit(), query);
        const size_t n = a.lines.size();
        // Cleared by the outcomes that merely keep the entry as written, so that an unresolved
        // name is not stored as its own answer.
        bool cache = true;
        bool single = n == 1;
        Answer asked{Asked::answered, {}};
        bool asked_user = false;
        switch (a.status) {
            case -1:
                error_message(MSG_SYS_ERROR, CATMSG(23847), book.c_str());
                (void)append_address(out, entry);
                cache = false;
                break;
            case 0: {
                if (n == 0) {
                    (void)append_address(out, entry);
                    cache = false;
                    break;
                }
                // Only the part before the separator is shown. The chosen index leads back to the
                // full line in a.lines, from which append_line takes the addresses.
                std::vector<std::string> shown = a.lines;
                std::vector<std::string> addresses = a.lines;
                if (!sep.empty()) {
                    for (size_t i = 0; i < n; ++i) {
                        const size_t at = a.lines[i].find(sep);
                        if (at != std::string::npos) shown[i] = a.lines[i].substr(0, at);
                    }
                }
                const std::string title =
                    str_format(CATMSG(23848), query.c_str(), static_cast<int>(n));
                // On a terminal the title is printed first and a separate prompt follows; with
                // windows up the title itself is the prompt.
                if (terminal) print("%s\n", title.c_str());
                asked =
                    ask(terminal ? str_format(CATMSG(23849), query.c_str()) : title, query, shown);
                asked_user = true;
                if (asked.how == Asked::answered) {
                    if (asked.choice >= 0) {
                        if (!append_line(out, a.lines[static_cast<size_t>(asked.choice)], sep))
                            return false;
                    } else {
                        (void)append_address(out, first_entry(asked.text));
                    }
                }
                break;
            }
            case 1:
                if (n)
                    error_message(MSG_WARNING, CATMSG(23850), joined(a.lines).c_str());
                else
                    error_message(MSG_WARNING, CATMSG(23851), book.c_str());
                (void)append_address(out, entry);
                cache = false;
                break;
            // Both statuses ask for text with no list to choose from. Status 2 uses the answer
            // lines as the prompt, while status 4 names the first line, or the query when there is
            // none, and only on a terminal.
            case 2:
            case 4: {
                std::string prompt;
                if (a.status == 2) {
                    prompt = n ? joined(a.lines) : std::string(CATMSG(23852));
                    if (terminal) prompt += str_format(CATMSG(23853), query.c_str());
                } else {
                    const std::string first = n ? a.lines.front() : query;
                    prompt = terminal ? str_format(CATMSG(23856), first.c_str())
                                      : std::string(CATMSG(23855));
                }
                asked = ask(prompt, query, {});
                asked_user = true;
                if (asked.how == Asked::answered)
                    (void)append_address(out, first_entry(asked.text));
                break;
            }
            case 3:
                error_message(MSG_ERROR, CATMSG(23854), query.c_str(), joined(a.lines).c_str());
                return false;
            // The lines are taken as recipients without a question. The first refused line ends
            // the loop, and the lines after it are not read.
            case 5:
                if (n == 0) {
                    error_message(MSG_WARNING, CATMSG(23858), query.c_str());
                    (void)append_address(out, entry);
                    cache = false;
                    break;
                }
                for (const std::string& l : a.lines) {
                    if (!append_line(out, l, sep)) {
                        error_message(MSG_ERROR, CATMSG(23857), query.c_str());
                        break;
                    }
                }
                break;
            default:
                error_message(MSG_SYS_ERROR, CATMSG(23859), a.status);
                (void)append_address(out, entry);
                cache = false;
                break;
        }
        if (asked_user && asked.how == Asked::cancelled) return false;
        // The next round queries the new text, and nothing from this round may remain in `out`.
        if (asked_user && asked.how == Asked::retry) {
            out.resize(before);
            text = asked.text;
            continue;
        }
        // The 2 is the length of the ", " that append_address leaves. With `before` 0 and `out`
        // holding "ann@h, " (7 bytes), the 5 bytes "ann@h" are cached; dirserv_check adds the
        // separator again when it reuses them.
        if (cache && out.size() - before > 2)
            addr_cache_add(std::string(entry),
                           std::string_view(out).substr(before, out.size() - before - 2), single);
        return true;
    }
}

// Checks a whole list. The list in the result is set only when the walk completes; after a stop or
// failure, `ok` is false and the partial output is not handed back. An empty input returns the
// default result.
DirservResult dirserv_check(std::string_view list_in, bool expand, bool stop_on_cancel) {
    DirservResult r;
    if (list_in.empty()) return r;
    // Owns the text that `list` views after expansion. The entries hold offsets into that text, so
    // it must stay unchanged until the walk is done.
    std::string expanded;
    std::string_view list = list_in;
    if (expand) {
        const std::optional<std::string> e = expand_aliases(list_in);
        if (!e) {
            error_message(MSG_WARNING, CATMSG(23861));
            r.ok = false;
            return r;
        }
        expanded = *e;
        list = expanded;
    }
    // Addresses matching the filter skip the lookup and are kept as written. A leading "!"
    // reverses this: with "!@h$" only addresses ending in "@h" go on to the cache and the lookup.
    std::string filter = var_text("address_filter");
    bool negated = false;
    if (!filter.empty() && filter.front() == '!') {
        negated = true;
        filter.erase(0, 1);
    }
    compiled_regex re;
    // regex_compile returns null on success. An empty pattern, including one that was just "!",
    // turns filtering off.
    const bool filtering = !filter.empty() && regex_compile(filter, re) == nullptr;
    const std::vector<AddressEntry> entries = address_entries(list, true);
    const std::string meter = str_format(CATMSG(23862), static_cast<int>(entries.size()));
    std::string out;
    {
        TaskScope task(TASK_START | TASK_TEXT, meter.c_str(),
                       static_cast<int>(entries.size() / 10));
        for (const AddressEntry& e : entries) {
            const std::string raw(e.raw(list));
            if (e.kind == AddressKind::group_begin) {
                out += raw + " ";
                continue;
            }
            // Removes the separator after the last member, or the blank after the group name, so
            // "Friends: ann@h, " becomes "Friends: ann@h; " and an empty group becomes "Friends:;
            // ".
            if (e.kind == AddressKind::group_end) {
                while (!out.empty() && (out.back() == ' ' || out.back() == ',')) out.pop_back();
                out += "; ";
                continue;
            }
            bool stop = false;
            // With windows up the progress update both shows the address and reports a stop;
            // otherwise the stop bit of the engine is read directly.
            if (gui_windows_up() && var_words().intr_level >= 0)
                stop =
                    task.update(TASK_TEXT, str_format(CATMSG(23863), e.address.c_str()).c_str(), 0);
            else
                stop = (ov_engine().engine_flags & EF_STOP) != 0;
            if (stop) {
                r.ok = false;
                break;
            }
            // Without expansion an alias is still a name in the list, and it is kept as written
            // instead of being sent to the lookup. After expansion this test is not needed.
            if (!expand && alias_lookup(e.address)) {
                (void)append_address(out, raw);
                continue;
            }
            if (filtering) {
                const bool match =
                    regex_search(re, e.address, 0, static_cast<std::ptrdiff_t>(e.address.size()),
                                 nullptr) >= 0;
                if (match != negated) {
                    (void)append_address(out, raw);
                    continue;
                }
            }
            // dirserv_lookup stores answers under the entry as written, so that form is tried
            // first. The bare address then lets "Ann <ann@h>" use an answer stored for plain
            // "ann@h".
            std::optional<std::string> cached = addr_cache_lookup(raw);
            if (!cached) cached = addr_cache_lookup(e.address);
            if (cached) {
                (void)append_address(out, *cached);
                continue;
            }
            if (!dirserv_lookup(out, raw)) {
                r.ok = false;
                break;
            }
        }
        (void)task.update(TASK_TEXT, CATMSG(26618), 100);
    }
    // After the operation has ended, which clears the stop bit.
    if (!r.ok) {
        // `ok` is also false after a refused line or status 3, so the bit is raised for those as
        // well as for a cancelled question.
        if (stop_on_cancel) ov_engine().engine_flags |= EF_STOP;
        return r;
    }
    while (!out.empty() && (out.back() == ' ' || out.back() == ',')) out.pop_back();
    r.list = std::move(out);
    return r;
}

// Splits answer lines into texts to show and the addresses they stand for, with equal indexes in
// both lists. When no line could be split, `addresses` comes back empty and the shown lines are
// themselves the addresses.
LookupChoices split_lookup_choices(std::string_view separator, const std::vector<std::string>& lines) {
    LookupChoices c;
    bool split = false;
    for (const std::string& l : lines) {
        if (!separator.empty()) {
            const size_t at = l.find(separator);
            // A line without the separator serves as both text and address, which keeps the two
            // lists in step.
            c.shown.push_back(at == std::string::npos ? l : l.substr(0, at));
            c.addresses.push_back(at == std::string::npos ? l : l.substr(at + separator.size()));
            split = split || at != std::string::npos;
            continue;
        }
        c.shown.push_back(l);
        const std::optional<AddressEntry> e = next_address(l, 0, false);
        // Without a separator the whole line is shown, and its first entry is the address if more
        // than blanks and commas follow it. "ann@h Room 5" gives "ann@h", while "ann@h, " is not
        // split.
        if (e && e->end < l.size() && l.find_first_not_of(" \t,", e->end) != std::string::npos) {
            c.addresses.emplace_back(e->raw(l));
            split = true;
        } else {
            c.addresses.push_back(l);
        }
    }
    if (!split) c.addresses.clear();
    return c;
}

std::vector<std::string> unique_words(std::vector<std::string> words) {
    // std::unique drops only adjacent equals, hence the sort; the original order is lost. {"b",
    // "a", "b"} becomes {"a", "b"}.
    std::sort(words.begin(), words.end());
    words.erase(std::unique(words.begin(), words.end()), words.end());
    return words;
}

// Finds the position in `addresses` of the cached answer for `address`, or gives -1 when nothing
// is cached. An answer not yet listed is appended to both lists, so the returned index fits
// `shown` as well only if the two had equal lengths on entry.
int cached_choice_index(std::string_view address, std::vector<std::string>& shown,
                        std::vector<std::string>& addresses) {
    const std::optional<std::string> cached = addr_cache_lookup(address);
    if (!cached) return -1;
    const auto at = std::find(addresses.begin(), addresses.end(), *cached);
    if (at != addresses.end()) return static_cast<int>(at - addresses.begin());
    shown.push_back(*cached);
    addresses.push_back(*cached);
    return static_cast<int>(addresses.size() - 1);
}
