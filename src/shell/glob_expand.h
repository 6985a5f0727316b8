#pragma once
// File-name patterns made into names: brace alternatives multiplied out,
// patterns expanded into the names of existing files, names pruned by
// patterns, and the common prefix of a list of words.  The patterns are
// those of glob_match (general/glob.h): "=" quotes the next character.
//
// Names are compared and returned byte for byte, exactly as the directory
// holds them; "/" is the only separator.

#include <cstddef>
#include <optional>
#include <string_view>

#include "general/strvec.h"

// How many words, and how many bytes in all, the braces of one pattern may
// stand for; beyond that the pattern is refused (reported, 26941).
inline constexpr size_t brace_word_limit = 10000;
inline constexpr size_t brace_byte_limit = size_t{4} << 20;

// The brace alternatives of `pattern` multiplied out, in the order written:
// the first alternative first, nested braces depth first, so "{a,b}{c,d}"
// gives ac, ad, bc, bd.  A "{" pairs with its "}" as the text reads, "="
// quotes a brace or comma (the quotes stay in the words), and a "{" without
// its "}" is an ordinary character; a word without a pair of braces is the
// only word.  Nothing, after a report, when the limits above are passed.
// Time is linear in the pattern and the words made.
[[nodiscard]] std::optional<strvec> expand_braces(std::string_view pattern);

// The file names `pattern` stands for.  Its brace alternatives are
// multiplied out first; then each word in turn:
//   - its prefix ("~", "+", ...) is expanded through the expand_path hook
//     (shell/var_hooks.h; a word beginning with "=" is taken as written); a
//     word the hook refuses gives no name, and so does an empty word;
//   - a word that names a directory gives its path alone;
//   - a word without wildcards ("*", "?", "[") or quotes gives itself,
//     whether or not such a file exists;
//   - otherwise each component with a wildcard is matched against the
//     entries of its directory ("." and ".." are never entries; a name
//     beginning with "." only matches a component beginning with "."), and
//     what follows a matched component must exist;
//   - a component with quotes but no wildcard that matches no entry gives
//     the name as written without its quotes, unless it follows a matched
//     component and no such file exists.
// The names of each word are sorted by byte value, duplicates removed, and
// appended in the order of the words (so the same name may come from two
// words).  An empty pattern gives no names.  Nothing when the braces are
// refused (reported).
[[nodiscard]] std::optional<strvec> glob_expand(std::string_view pattern);

// Sorts the words by byte value and removes duplicates; returns the count.
size_t sort_unique(strvec& words);

// Moves the names that match any of `patterns` behind the others and sorts
// both parts; returns the number of names kept in front.  A pattern that
// begins with "/" is matched against the whole name; any other against the
// tail of the name with as many components as the pattern has ("*.o" the
// last component, "obj/*.o" the last two; the whole name when it has
// fewer).
size_t glob_prune(strvec& names, const strvec& patterns);

// The length of the longest prefix that all `words` share, counted from
// position `start`; 0 for no words.
[[nodiscard]] size_t common_prefix_len(const strvec& words, size_t start);
