/*
 * Runs the message search of the current folder, from the typed words to the set the command
 * leaves behind. ov_pick builds the set of candidates and hands the words to pick_search, which
 * has pick_parse_options turn them into settings, completes those settings, searches, and cuts the
 * matches down to the counts asked for. The settings live in the shared pick_state(), which
 * pick_parse_options resets, so parsing must come before describe_search or the search itself.
 * Once pick_search is back, ov_pick makes the set equal to the matches and prints their summaries
 * when the output is the terminal.
 */
#include "msgs/cmds/pick.h"

#include <cctype>
#include <ctime>
#include <utility>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/summary.h"
#include "shell/cmd_options.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/option_list.h"

namespace {

bool input_piped() {
    return (ov_engine().engine_flags & EF_INPUT_PIPED) != 0;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

bool blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view skip_blanks(std::string_view s) {
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    return s;
}

// Months count from 0 and years from 1900 in this structure, the same bases that PickDate holds.
struct tm local_now() {
    const std::time_t now = std::time(nullptr);
    struct tm t {};
    localtime_r(&now, &t);
    return t;
}

// A whole count after its sign, 1 or more; 0 when it is none.
int read_count(std::string_view digits) {
    // Nine digits keep the sum below the limit of a 32-bit int. Since 0 is no valid count, it can
    // stand for every bad input: "", "0", "5x" or ten digits.
    if (digits.empty() || digits.size() > 9) return 0;
    int n = 0;
    for (char c : digits) {
        if (!is_digit(c)) return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

// A year field as given: 00-49 are 2000-2049, 50-99 1950-1999, a year in
// full counts as itself; the result counts from 1900.
int pick_year(int value, size_t digits) {
    // The number of digits decides, not the value alone: "05" gives 105 (2005), "99" gives 99
    // (1999), and "2024" gives 124. A three-digit value passes unchanged as a count from 1900, so
    // "105" is 2005 too.
    if (digits <= 2) return value < 50 ? value + 100 : value;
    return value >= 1000 ? value - 1900 : value;
}

// The date slot the next -d or -a fills: the first, or the second when the
// first holds a date.
PickDate& next_slot(PickState& ps) {
    // A day of 0 marks an empty slot, as a parsed date has a day of 1 or more. With both slots
    // full this returns the second, so the callers refuse a third date first.
    return ps.dates[0].day == 0 ? ps.dates[0] : ps.dates[1];
}

bool later(const PickDate& a, const PickDate& b) {
    if (a.year != b.year) return a.year > b.year;
    if (a.month != b.month) return a.month > b.month;
    return a.day > b.day;
}

const char* month_name(int month) {
    static constexpr const char* names[] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};
    return month >= 0 && month < 12 ? names[month] : "?";
}

}  // namespace

// The sign goes to pick_state() and the day to `date`. A word without a sign leaves the flags as
// they were, and `date` is written only after all fields have passed, so a refused word leaves its
// slot as it was.
bool parse_pick_date(std::string_view text, PickDate& date) {
    PickState& ps = pick_state();
    std::string_view s = skip_blanks(text);
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        ps.on_or_before = s.front() == '-';
        ps.on_or_after = s.front() == '+';
        s = skip_blanks(s.substr(1));
    }
    if (s.empty() || !(is_digit(s.front()) || s.front() == '/')) {
        error_message(MSG_WARNING, CATMSG(24255), std::string(text).c_str());
        return false;
    }
    const struct tm now = local_now();
    // The word is cut at its first two slashes, and the third field takes whatever is left. A
    // missing slash empties the fields after it, so "3" is month 3 with today's day and year, and
    // "/15" is the 15th of this month.
    std::string_view field[3];
    for (int i = 0; i < 3; ++i) {
        const size_t slash = i < 2 ? s.find('/') : std::string_view::npos;
        field[i] = s.substr(0, slash);
        s = slash == std::string_view::npos ? std::string_view() : s.substr(slash + 1);
    }
    // Returns how many digits were read, which pick_year needs to tell a short year from a full
    // one. With no digit it returns 0 and leaves `out` alone, so the default stays. Reading stops
    // once the value reaches 100000, which keeps the cast to int in range.
    auto number = [](std::string_view f, int& out) {
        f = skip_blanks(f);
        size_t k = 0;
        int64_t n = 0;
        while (k < f.size() && is_digit(f[k]) && n < 100000) n = n * 10 + (f[k++] - '0');
        if (k == 0) return size_t{0};
        out = static_cast<int>(n);
        return k;
    };
    // Today's values are the defaults for empty fields. The month counts from 1 here, as typed,
    // and goes back to counting from 0 when it is stored.
    int month = now.tm_mon + 1, day = now.tm_mday, year = now.tm_year;
    if (!skip_blanks(field[0]).empty() &&
        (number(field[0], month) == 0 || month < 1 || month > 12)) {
        error_message(MSG_WARNING, CATMSG(24256), std::string(field[0]).c_str());
        return false;
    }
    if (!skip_blanks(field[1]).empty() && (number(field[1], day) == 0 || day < 1 || day > 31)) {
        error_message(MSG_WARNING, CATMSG(24257), std::string(field[1]).c_str());
        return false;
    }
    if (int y = 0; !skip_blanks(field[2]).empty()) {
        const size_t digits = number(field[2], y);
        if (digits > 0) year = pick_year(y, digits);
    }
    date.month = month - 1;
    date.day = day;
    date.year = year;
    return true;
}

// Joining the words first lets an item spread over two of them, such as "1 month", read the same
// as "1month". Afterwards the position reached in the joined text is turned back into a count of
// words, which the caller skips.
int parse_pick_ago(std::span<const Word> words, PickDate& date) {
    PickState& ps = pick_state();
    std::string text;
    for (const std::string& w : words) {
        if (!text.empty()) text += ' ';
        text += w;
    }
    std::string_view s = skip_blanks(text);
    // Both flags are set on each call, so the sign of a second -a, or its absence, replaces that
    // of an earlier date option.
    ps.on_or_before = !s.empty() && s.front() == '-';
    ps.on_or_after = !s.empty() && s.front() == '+';
    if (ps.on_or_before || ps.on_or_after) s = skip_blanks(s.substr(1));
    int64_t back = 0;
    while (!s.empty() && is_digit(s.front())) {
        int64_t n = 0;
        while (!s.empty() && is_digit(s.front())) {
            // Digits beyond the seventh significant one are taken from the text but no longer
            // counted, so the product with the seconds of a year stays far inside 64 bits.
            if (n < 1000000) n = n * 10 + (s.front() - '0');
            s.remove_prefix(1);
        }
        s = skip_blanks(s);
        const char unit =
            s.empty() ? '\0'
                      : static_cast<char>(std::tolower(static_cast<unsigned char>(s.front())));
        int64_t seconds;
        // The units are fixed lengths, not calendar steps: a month is 30.5 days and a year 365.
        // Items add up, so "2w 1d" goes back 1209600 + 86400 = 1296000 seconds, which is 15 days.
        switch (unit) {
            case 'd':
                seconds = 86400;
                break;
            case 'w':
                seconds = 604800;
                break;
            case 'm':
                seconds = 2635200;
                break;
            case 'y':
                seconds = 31536000;
                break;
            default: {
                const std::string rest(s.substr(0, s.find(' ')));
                error_message(MSG_WARNING, CATMSG(24250), rest.c_str());
                return -1;
            }
        }
        back += n * seconds;
        // Only the first letter of the unit counted; the rest of the word is dropped here, then
        // blanks and commas up to the next item. "2weeks, 3d" is therefore two items.
        while (!s.empty() && std::isalpha(static_cast<unsigned char>(s.front())))
            s.remove_prefix(1);
        while (!s.empty() && (blank(s.front()) || s.front() == ',')) s.remove_prefix(1);
    }
    // The words used: those that began before where the reading stopped.
    const size_t used_chars = text.size() - s.size();
    int used = 0;
    // `at` is where the current word starts in the joined text, and each word moves it by its
    // length and one blank. For the words "1", "month", "report" the reading stops at offset 8;
    // the words start at 0, 2 and 8, so two are used and "report" is left for the caller.
    size_t at = static_cast<size_t>(skip_blanks(text).data() - text.data());
    for (const std::string& w : words) {
        if (at >= used_chars && used > 0) break;
        ++used;
        at += w.size() + 1;
    }
    // Only the local calendar day of that moment is kept; its time of day is dropped.
    const std::time_t when = std::time(nullptr) - static_cast<std::time_t>(back);
    struct tm t {};
    localtime_r(&when, &t);
    date.month = t.tm_mon;
    date.day = t.tm_mday;
    date.year = t.tm_year;
    if (ov_engine().debug_level > 0) debug_print(CATMSG(24258), used);
    return used;
}

// `i` stays on the last word an option has used, and the loop's own step moves past it. The loop
// ends at the first word that is not an option, whose index is the result.
int pick_parse_options(std::span<const Word> words, msg_group& input, msg_group& result) {
    PickState& ps = pick_state();
    ps = PickState{};
    size_t i = 0;
    for (; i < words.size(); ++i) {
        const Word& w = words[i];
        // Text from a message is a pattern, never an option.
        if (is_data(w) || w.size() < 2 || (w[0] != '-' && w[0] != '+')) break;
        const std::string_view rest = std::string_view(w).substr(1);
        // This test comes before the letters, so any word starting with "+" is read as a count, as
        // is "-" with a digit. "+3d" therefore works only as the argument of -a; on its own it is
        // refused.
        if (is_digit(w[1]) || w[0] == '+') {
            const int n = read_count(rest);
            if (n == 0) {
                error_message(MSG_WARNING, CATMSG(24224), std::string(rest).c_str());
                msg_group_clear(result);
                return -1;
            }
            if (w[0] == '+') {
                ps.first = n;
            } else {
                // The order of the two counts matters, and from_front records it. "+10 -3" means
                // the last 3 of the first 10, while "-10 +3" finds no first count yet when it
                // reads -10, clears the flag, and means the first 3 of the last 10.
                if (ps.first < 0) ps.from_front = false;
                ps.last = n;
            }
            continue;
        }
        const bool more = i + 1 < words.size();
        if (w == "-a" || w == "-ago") {
            if (ps.dates[0].day != 0 && ps.dates[1].day != 0) {
                error_message(MSG_WARNING, CATMSG(24226));
                return -1;
            }
            const int used = parse_pick_ago(words.subspan(i + 1), next_slot(ps));
            if (used < 0) return -1;
            i += static_cast<size_t>(used);
        } else if (w == "-b") {
            if (i + 2 >= words.size()) {
                error_message(MSG_WARNING, CATMSG(24228));
                return -1;
            }
            // Both slots are written directly, replacing dates given earlier. They may come in
            // either order, as pick_search sorts them.
            if (!parse_pick_date(words[i + 1], ps.dates[0]) ||
                !parse_pick_date(words[i + 2], ps.dates[1]))
                return -1;
            i += 2;
        } else if (w == "-d") {
            if (!more) {
                error_message(MSG_WARNING, CATMSG(24227));
                return -1;
            }
            if (ps.dates[0].day != 0 && ps.dates[1].day != 0) {
                error_message(MSG_WARNING, CATMSG(24226));
                return -1;
            }
            if (!parse_pick_date(words[++i], next_slot(ps))) return -1;
        } else if (w == "-e") {
            if (!more) {
                error_message(MSG_WARNING, CATMSG(24225));
                return -1;
            }
            return static_cast<int>(i + 1);
        } else if (w == "-h") {
            if (!more)
                print(CATMSG(24230));
            else
                ps.header = words[++i];
        } else if (w == "-p") {
            if (!more) {
                error_message(MSG_WARNING, CATMSG(24231));
                msg_group_clear(result);
                return -1;
            }
            const std::string& names = words[++i];
            const uint32_t bits = parse_priorities(names);
            // No bits at all and a result with the top bit set are both refused. Accepted bits are
            // added to those of earlier -p options.
            if (bits == 0 || (bits & 0x80000000u)) {
                error_message(MSG_WARNING, CATMSG(24232), names.c_str());
                msg_group_clear(result);
                return -1;
            }
            ps.priorities |= bits;
        } else if (w.compare(0, 2, "-r") == 0) {
            // Without piped input the set arrives holding every message, so it must be emptied
            // before the list can narrow it. A piped set is kept and handed on with its messages.
            if (!input_piped()) msg_group_clear(input);
            strvec list;
            if (w.size() > 2) list.emplace_back(w.substr(2));
            for (size_t k = i + 1; k < words.size(); ++k) list.push_back(words[k]);
            const int used = get_msg_list(list, input);
            if (used < 0) return -1;
            // A list attached to the option, as in "-r5", went into `list` but is no word of its
            // own after the option. It is taken off the count, or the first word of the pattern
            // would be skipped.
            i += static_cast<size_t>(std::max(0, used - (w.size() > 2 ? 1 : 0)));
        } else if (w.size() == 2) {
            // One letter to a word: combined letters such as "-if" have another length and are
            // refused below.
            static constexpr std::pair<char, uint32_t> letters[] = {
                {'B', PICK_BODY},  {'X', PICK_ALT_SYNTAX}, {'x', PICK_INVERT}, {'i', PICK_FOLD},
                {'n', PICK_PLAIN}, {'s', PICK_SUBJECT},    {'f', PICK_AUTHOR}, {'t', PICK_TO},
            };
            uint32_t bit = 0;
            for (const auto& [c, b] : letters)
                if (w[1] == c) bit = b;
            if (bit == 0) {
                msg_group_clear(result);
                return refuse_option("pick", w, "search");
            }
            ps.flags |= bit;
        } else {
            msg_group_clear(result);
            return refuse_option("pick", w, "search");
        }
    }
    return static_cast<int>(i);
}

// Reads the settings as pick_search has completed them, with the pattern joined and the dates in
// order. Priorities take precedence: when they are set, neither pattern nor date is described.
std::string describe_search() {
    const PickState& ps = pick_state();
    std::string out = CATMSG(24259);
    // The text for one takes no number; the text for several is a format that receives `n`.
    auto counted = [&out](int n, int one, int many) {
        out += n == 1 ? std::string(win_catlookup(one, __FILE__, __LINE__))
                      : str_format(win_catlookup(many, __FILE__, __LINE__), n);
    };
    if (ps.first < 0 && ps.last < 0) {
        out += ps.priorities ? CATMSG(24271) : CATMSG(24270);
    } else if (ps.last < 0) {
        counted(ps.first, 24260, 24261);
    } else if (ps.first < 0) {
        // With both counts given, the cut made last is named first: "+10 -3" starts with the last
        // 3, "-10 +3" with the first 3.
        counted(ps.last, 24262, 24263);
    } else if (ps.from_front) {
        counted(ps.last, 24262, 24263);
        counted(ps.first, 24264, 24265);
    } else {
        counted(ps.first, 24260, 24261);
        counted(ps.last, 24268, 24269);
    }
    const bool dated = ps.dates[0].day != 0;
    const bool invert = (ps.flags & PICK_INVERT) != 0;
    if (ps.pattern && !dated && !ps.priorities) {
        out += invert ? CATMSG(24396) : CATMSG(24397);
        out += " \"" + *ps.pattern + "\"";
        if (ps.flags & PICK_SUBJECT) out += CATMSG(24276);
        if (ps.flags & PICK_AUTHOR) out += CATMSG(24277);
        if (ps.flags & PICK_TO) out += CATMSG(24278);
        if (!ps.header.empty()) out += str_format(CATMSG(24398), ps.header.c_str());
        if (ps.flags & PICK_BODY) out += CATMSG(24399);
        if (ps.flags & PICK_FOLD) out += CATMSG(24400);
    } else if (dated && !ps.priorities) {
        out += CATMSG(24401);
        if (ps.on_or_before && ps.on_or_after)
            out += invert ? CATMSG(24287) : CATMSG(24281);
        else if (ps.on_or_before)
            out += invert ? CATMSG(24285) : CATMSG(24283);
        else if (ps.on_or_after)
            out += invert ? CATMSG(24286) : CATMSG(24284);
        else
            out += invert ? CATMSG(24280) : CATMSG(24282);
        // With two dates pick_search has put the earlier one in slot 1, so the range reads from
        // the earlier day to the later. A single date is in slot 0.
        const PickDate& d0 = ps.dates[ps.dates[1].day != 0 ? 1 : 0];
        out += str_format(CATMSG(24288), month_name(d0.month), d0.day, d0.year + 1900);
        if (ps.dates[1].day != 0)
            out += str_format(CATMSG(24289), month_name(ps.dates[0].month), ps.dates[0].day,
                              ps.dates[0].year + 1900);
    } else if (!ps.priorities) {
        out += input_piped() ? CATMSG(24273) : CATMSG(24272);
    }
    return out;
}

// The order of the steps matters: options, then pattern or dates, then the description, and only
// then the search and the cuts. `result` is cleared just before the search, so it holds matches of
// this run only.
int pick_search(std::span<const Word> words, msg_group& input, msg_group& result,
                bool verbose) {
    msg_folder& f = current_folder();
    if (f.mf_group.msg_cnt <= 0) {
        print(CATMSG(24223));
        return -1;
    }
    const int at = pick_parse_options(words, input, result);
    if (at < 0) return -1;
    PickState& ps = pick_state();
    // Names and subjects match whatever their case, as in every mail
    // reader ("pick -s report" finds "Monthly Report"); -i folds the other
    // patterns.
    if (ps.flags & (PICK_AUTHOR | PICK_TO | PICK_SUBJECT)) ps.flags |= PICK_FOLD;
    const bool counted = ps.first >= 0 || ps.last >= 0;
    if ((ps.flags & PICK_INVERT) && counted) {
        print(CATMSG(24234));
        return -1;
    }
    const bool dated = ps.dates[0].day != 0;
    // The words left after the options become the pattern only when no date was given; a dated
    // search does not use them.
    if (!dated) {
        std::string pattern;
        for (size_t k = static_cast<size_t>(at); k < words.size(); ++k) {
            if (!pattern.empty()) pattern += ' ';
            pattern += words[k];
        }
        if (pattern.empty() && !ps.priorities && !counted) {
            if (ps.header.empty()) {
                error_message(MSG_WARNING, CATMSG(24235));
                msg_group_clear(result);
                return -1;
            }
            // With -h and nothing else to look for, the pattern becomes the regular expression for
            // any one character. Counts or priorities can stand without a pattern, so they do not
            // get here.
            pattern = ".";
        }
        if (!pattern.empty()) ps.pattern = std::move(pattern);
    } else {
        if (ps.flags & PICK_FOLD) print(CATMSG(24236));
        if (ps.dates[1].day != 0) {
            // Two dates make a range, whatever signs they were typed with. The later day goes to
            // slot 0, the order describe_search relies on.
            ps.on_or_before = ps.on_or_after = true;
            if (later(ps.dates[1], ps.dates[0])) std::swap(ps.dates[0], ps.dates[1]);
        }
    }
    // A leading backslash lets a plain pattern start like an option: in "-n \-5" the backslash
    // ends the option loop, and once it is dropped here the search is for "-5".
    if ((ps.flags & PICK_PLAIN) && ps.pattern && ps.pattern->starts_with('\\'))
        ps.pattern->erase(0, 1);

    ps.description = describe_search();
    if (verbose && gui_on_terminal()) print("%s\n", ps.description.c_str());

    const int cnt = f.mf_group.msg_cnt;
    int count = 0;
    msg_group_clear(result);
    if (ps.pattern || dated || ps.priorities) {
        // The first count may limit the search only when it applies to the front of all matches.
        // For "-10 +3" the last 10 are not known until everything has been searched, so the
        // message count is passed instead.
        MailValue<int> found = search_messages(ps.from_front ? ps.first : cnt, input, result);
        if (mail_report(found.result()) != 0) return -1;
        count = found.value();
    } else {
        // Only counts or a message list were given, so there is nothing to test and the candidates
        // themselves are the matches, in folder order.
        for (int i = msg_group_next(-1, input); i >= 0 && i < cnt; i = msg_group_next(i, input)) {
            if (ps.from_front && ps.first >= 0 && count >= ps.first) break;
            (void)msg_group_add(result, i);
            ++count;
        }
    }
    // The complement is taken within `input`, not within the folder, so messages left out by -r do
    // not turn up as matches.
    if (ps.flags & PICK_INVERT) {
        msg_group matches = result;
        msg_group_combine(result, MgOp::MG_SET, input);
        msg_group_combine(result, MgOp::MG_SUB, matches);
        count = msg_group_count(result);
    }
    if (ov_engine().debug_level > 0) debug_print("matches = %d\n", count);
    if (count == 0) return 0;
    // Matches are dropped from the front until `last` remain. With matches 2, 5, 7, 9 and "-3 +2",
    // message 2 goes first, leaving 5, 7, 9; the second loop then keeps 5 and 7 and the count is
    // 2.
    if (ps.last >= 0) {
        for (int i = msg_group_next(-1, result); i >= 0 && i < cnt && count > ps.last;
             i = msg_group_next(i, result)) {
            msg_group_remove(result, i);
            --count;
            if (ov_engine().debug_level > 0) debug_print(CATMSG(24237), i + 1);
        }
        if (!ps.from_front && ps.first >= 0) {
            int kept = 0;
            for (int i = msg_group_next(-1, result); i >= 0 && i < cnt;
                 i = msg_group_next(i, result)) {
                if (kept < ps.first) {
                    ++kept;
                } else {
                    msg_group_remove(result, i);
                }
            }
            count = kept;
        }
    }
    return count;
}

int ov_pick(int argc, strvec& argv, msg_group* group) {
    if (argc > 1 && argv[1] == "-?") return print_help(0, "search", command_help_file());
    EngineState& eng = ov_engine();
    msg_folder& f = current_folder();
    const int cnt = f.mf_group.msg_cnt;
    msg_group own;
    // Without a caller's group the search works on a local set, so the matches are still printed
    // but not handed on. Input counts as piped only when there is a group to carry it.
    msg_group& set = group ? *group : own;
    msg_group result;
    if (!msg_group_init(result, cnt)) return -1;
    const bool piped = input_piped() && group;
    if (!piped) {
        if (!msg_group_init(set, cnt)) return -1;
        for (int i = 0; i < cnt; ++i) (void)msg_group_add(set, i);
    }
    const bool verbose =
        !var_has_word("quiet", "pick") && !(eng.engine_flags & (EF_OUTPUT_PIPED | EF_NO_REFRESH));
    std::span<const Word> words(argv);
    words = words.subspan(1, static_cast<size_t>(std::max(0, argc - 1)));
    if (pick_search(words, set, result, verbose) < 0) {
        // A failed search leaves no candidates in a set that was filled here; a piped set is not
        // cleared.
        if (!piped) msg_group_clear(set);
        return -1;
    }
    const bool show = !(eng.engine_flags & (EF_OUTPUT_PIPED | EF_NO_REFRESH)) && gui_on_terminal();
    int found = 0;
    // Walks the whole folder rather than the matches, so that candidates that did not match leave
    // the set in the same pass.
    for (int i = 0; i < cnt; ++i) {
        if (msg_group_test(result, i)) {
            (void)msg_group_add(set, i);
            ++found;
            if (show) print("%s\n", format_summary(i).c_str());
        } else {
            msg_group_remove(set, i);
        }
    }
    // Finding nothing returns -1, the same as an error, so the caller cannot tell the two apart by
    // the status.
    if (found > 0) return 0;
    // Nothing matched: said so, unless a loop or a filter asked.
    if (!(eng.engine_flags & EF_NO_REFRESH)) error_message(MSG_WARNING, "%s", CATMSG(27525));
    return -1;
}

namespace {

constexpr CommandEntry pick_rows[] = {
    {"search", ov_pick, CMD_LIST_SYNONYMS},
};

}  // namespace

void register_pick_commands() {
    register_commands(pick_rows);
}
