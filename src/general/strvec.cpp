/*
 * Works on argument vectors by their text. Splitting yields ordinary words, while inserting and
 * unquoting leave each word's kind as it was. vec_append goes through vec_insert, and joining and
 * quoting return plain strings with no kinds left.
 */
#include "general/strvec.h"

#include <cassert>
#include <iterator>


std::vector<std::string> word_texts(const strvec& v) {
    return std::vector<std::string>(v.begin(), v.end());
}

std::optional<size_t> vec_find(const strvec& v, std::string_view s) {
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == s) return i;
    }
    return std::nullopt;
}

int vec_compare(const strvec& v, const strvec& w) {
    if (&v == &w) return 0;
    size_t n = v.size() < w.size() ? v.size() : w.size();
    for (size_t i = 0; i < n; ++i) {
        int r = v[i].compare(w[i]);
        if (r != 0) return r < 0 ? -1 : 1;
    }
    if (v.size() == w.size()) return 0;
    return v.size() < w.size() ? -1 : 1;
}

size_t vec_append(strvec& v, strvec w) {
    return vec_insert(v, std::move(w), v.size());
}

size_t vec_insert(strvec& v, strvec w, size_t index) {
    assert(index <= v.size());
    // w is this function's own vector, so its words can be moved out, kinds included, even when a
    // caller passes v for both.
    v.insert(v.begin() + static_cast<std::ptrdiff_t>(index), std::make_move_iterator(w.begin()),
             std::make_move_iterator(w.end()));
    return v.size();
}

strvec vec_split(std::string_view s, std::string_view separators, bool collapse) {
    strvec out;
    auto is_sep = [&](char c) { return separators.find(c) != std::string_view::npos; };
    size_t i = 0;
    while (i < s.size()) {
        if (collapse) {
            while (i < s.size() && is_sep(s[i])) ++i;
            // Without this, trailing separators would add an empty entry.
            if (i == s.size()) break;
        }
        size_t j = i;
        while (j < s.size() && !is_sep(s[j])) ++j;
        out.emplace_back(s.substr(i, j - i));
        // Steps over the separator: "a,,b," split at "," gives "a", "", "b", or "a", "b" with
        // collapse.
        i = j + 1;
    }
    return out;
}

std::string vec_join(const strvec& v, std::string_view sep) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i > 0) out += sep;
        out += v[i];
    }
    return out;
}

std::string quote_vec(const strvec& v, std::string_view set) {
    bool escape_all = set.find('\\') != std::string_view::npos;
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i > 0) out += ' ';
        const std::string& e = v[i];
        for (size_t j = 0; j < e.size(); ++j) {
            char c = e[j];
            // With the set "$", the entry a\$ stays as it is; with the default set it becomes
            // a\\\$, because the backslash is escaped too.
            if (set.find(c) != std::string_view::npos && (escape_all || j == 0 || e[j - 1] != '\\'))
                out += '\\';
            out += c;
        }
    }
    return out;
}

size_t vec_unquote(strvec& v) {
    for (std::string& e : v) {
        if (e.empty() || (e[0] != '\'' && e[0] != '"')) continue;
        char q = e[0];
        e.erase(0, 1);
        // The entry may have been a lone quote and now be empty, so back() needs the check.
        if (!e.empty() && e.back() == q) e.pop_back();
    }
    return v.size();
}
