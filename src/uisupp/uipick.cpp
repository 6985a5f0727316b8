/*
 * Translates between criteria and the option words of a pick command. uipick_words writes the
 * criteria in list order, quoting headers and patterns; uipick_parse appends to a list what it
 * reads from such words, handing age texts to uipick_parse_ago. The two are not exact inverses:
 * counts and dates are written but not read back, and an age becomes a separate criterion.
 */
#include "uisupp/uipick.h"

#include <cctype>
#include <cstring>

#include "general/strfmt.h"
#include "uisupp/ui_cmd.h"

Criterion* uipick_new_criterion(CriteriaList& list) {
    list.items.push_back(std::make_unique<Criterion>());
    // The criterion is held by unique_ptr, so this pointer stays good when the vector grows; it
    // ends when the item is erased.
    return list.items.back().get();
}

strvec uipick_words(const CriteriaList& list) {
    strvec w{"pick"};
    if (list.flags & CRIT_FIRST_N) w.emplace_back(str_format("+%d", list.first_n));
    if (list.flags & CRIT_LAST_N) w.emplace_back(str_format("-%d", list.last_n));
    constexpr std::pair<uint32_t, const char*> options[] = {
        {CRIT_INVERT, "-x"}, {CRIT_ICASE, "-i"},   {CRIT_REGEX, "-n"}, {CRIT_X, "-X"},
        {CRIT_FROM, "-f"},   {CRIT_SUBJECT, "-s"}, {CRIT_TO, "-t"},    {CRIT_BODY, "-B"}};
    for (const auto& c : list.items) {
        for (const auto& [bit, word] : options)
            if (c->flags & bit) w.emplace_back(word);
        if (c->flags & CRIT_HEADER) {
            w.emplace_back("-h");
            w.emplace_back(ui_word(c->header));
        }
        if (c->flags & CRIT_DATE) {
            std::string d;
            // Written as month/day/year, a zero part left empty: n = {2024, 3, 0, 15} gives
            // "3/15/2024", and a month of 3 alone gives "3//".
            if (c->n[1]) d += std::to_string(c->n[1]);
            d += "/";
            if (c->n[3]) d += std::to_string(c->n[3]);
            d += "/";
            if (c->n[0]) d += std::to_string(c->n[0]);
            w.emplace_back("-d");
            w.emplace_back(d);
        }
        if (c->flags & CRIT_AGE) {
            std::string a;
            // Each unit that is not zero carries its own sign: 2 weeks and 3 days backward give
            // "-2w-3d".
            for (size_t u = 0; u < 4; ++u)
                if (c->n[u]) a += str_format("%c%d%c", (c->flags & CRIT_BACKWARD) ? '-' : '+', c->n[u], ago_letters[u]);
            w.emplace_back("-ago");
            w.emplace_back(a);
        }
        if (c->pattern) {
            w.emplace_back("-e");
            w.emplace_back(ui_word(*c->pattern));
        }
    }
    return w;
}

// Reads number and unit pairs, the leading sign setting the direction for all of them. "-2w3d"
// sets CRIT_BACKWARD, n[2] = 2 and n[3] = 3; "5" has no unit and counts as 5 days, forward.
void uipick_parse_ago(Criterion& c, std::string_view text) {
    size_t i = 0;
    if (!text.empty() && text[0] == '-') {
        c.flags |= CRIT_BACKWARD;
        ++i;
    } else {
        if (!text.empty() && text[0] == '+') ++i;
        c.flags |= CRIT_FORWARD;
    }
    c.flags |= CRIT_AGE | CRIT_PARSED_AGE;
    while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    while (i < text.size()) {
        long n = 0;
        while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
            // Further digits are dropped once n reaches 100000, which keeps it below 1000000 and
            // within an int: "1234567" reads as 123456.
            if (n < 100000) n = n * 10 + (text[i] - '0');
            ++i;
        }
        while (i < text.size() && (std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == ' ')) ++i;
        size_t unit = 3;
        if (i < text.size()) {
            const char u = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
            const char* at = std::strchr(ago_letters, u);
            // A letter outside "ymwd" counts as years. The test of `u` is needed because strchr
            // finds the terminating null too, which would give index 4, past the end of n.
            unit = at && u ? static_cast<size_t>(at - ago_letters) : 0;
        }
        c.n[unit] = static_cast<int>(n);
        while (i < text.size() && !std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    }
}

// Gathers the options into one criterion until "-e" or a word that is no option; the remaining
// words, joined with blanks, are its pattern. Option words it does not know are passed over.
// Criteria already in the list stay.
int uipick_parse(CriteriaList& list, const strvec& words) {
    Criterion* c = uipick_new_criterion(list);
    bool field = false;
    size_t i = 0;
    // Matches "+5" or "-5": a sign followed by digits only.
    auto count_word = [](const std::string& w) {
        return w.size() > 1 && (w[0] == '+' || w[0] == '-') &&
               w.find_first_not_of("0123456789", 1) == std::string::npos;
    };
    for (; i < words.size() && !words[i].empty() && (words[i][0] == '-' || count_word(words[i])); ++i) {
        const std::string& w = words[i];
        if (count_word(w)) {
            continue;  // first or last N: not read back
        } else if (w == "-d" && i + 1 < words.size()) {
            ++i;  // a date is not read back; its word is no pattern
        } else if (w == "-B") {
            c->flags |= CRIT_BODY;
            field = true;
        } else if (w == "-f") {
            c->flags |= CRIT_FROM;
            field = true;
        } else if (w == "-s") {
            c->flags |= CRIT_SUBJECT;
            field = true;
        } else if (w == "-t") {
            c->flags |= CRIT_TO;
            field = true;
        } else if (w == "-X") {
            c->flags |= CRIT_X;
        } else if (w == "-i") {
            c->flags |= CRIT_ICASE;
        } else if (w == "-n") {
            c->flags |= CRIT_REGEX;
        } else if (w == "-x") {
            c->flags |= CRIT_INVERT;
        } else if (w == "-h" && i + 1 < words.size()) {
            c->header = words[++i];
            c->flags |= CRIT_HEADER;
            field = true;
        } else if (w.starts_with("-a") && i + 1 < words.size()) {
            // The age is a criterion of its own; the options so far stay
            // with the one being read.
            Criterion age;
            uipick_parse_ago(age, words[++i]);
            // Inserted before the last item, so `c` remains last, which the pop_back below relies
            // on.
            list.items.insert(list.items.end() - 1, std::make_unique<Criterion>(age));
        } else if (w == "-e") {
            ++i;
            break;
        }
    }
    if (i < words.size()) {
        c->pattern = vec_join(strvec(words.begin() + static_cast<std::ptrdiff_t>(i), words.end()), " ");
        if (!field) c->flags |= CRIT_ANY_FIELD;
    } else if (!field) {
        // With neither pattern nor field option nothing is left to search for, so "-ago -2w"
        // yields the age criterion alone.
        list.items.pop_back();
    }
    return 1;
}

strvec uipick_unit_names() {
    return {"years", "months", "weeks", "days"};
}
