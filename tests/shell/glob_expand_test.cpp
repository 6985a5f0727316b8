// Brace alternatives, the file names of patterns, pruning and common
// prefixes.
#include "shell/glob_expand.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>

#include "shell/var_hooks.h"
#include "support/gui_fake.h"

namespace {

namespace fs = std::filesystem;

// --- expand_braces ---------------------------------------------------------

struct BraceCase {
    const char* name;
    std::string pattern;
    strvec words;
};

// GoogleTest finds this function by the type of its argument and prints a failing case with it.
// The name alone is enough, since one of the patterns is about 40000 characters long.
void PrintTo(const BraceCase& c, std::ostream* os) {
    *os << c.name;
}

class Braces : public ::testing::TestWithParam<BraceCase> {};

TEST_P(Braces, MultiplyOutInOrder) {
    const BraceCase& c = GetParam();
    GuiFake gui;
    EXPECT_EQ(expand_braces(c.pattern), std::optional<strvec>(c.words));
    // Odd braces are plain text and not an error, so even the unclosed ones must bring up no
    // message.
    EXPECT_TRUE(gui.rec().boxes.empty());
}

// The leftmost group changes slowest: {a,b}{c,d} gives ac, ad, bc, bd. A brace without a partner
// is text together with its comma, so "{a,{b,c}" keeps "{a," in front of both words. Square
// brackets do not protect braces: "[{]x,y}" is "[" followed by "]x" or "y". The "=" quotes one
// character and stays in the result for the later steps.
INSTANTIATE_TEST_SUITE_P(
    Table, Braces,
    ::testing::Values(
        BraceCase{"TwoGroupsMultiply", "{a,b}{c,d}", {"ac", "ad", "bc", "bd"}},
        BraceCase{"NestedDepthFirst", "x{b,c{d,e}}y", {"xby", "xcdy", "xcey"}},
        BraceCase{"TheOrderWritten", "{z,a,m}", {"z", "a", "m"}},
        BraceCase{"NoBracesIsTheOnlyWord", "*.txt", {"*.txt"}},
        BraceCase{"EmptyAlternatives", "a{,b,}c", {"ac", "abc", "ac"}},
        BraceCase{"OneAlternativeIsItsText", "a{b}c{}d", {"abcd"}},
        BraceCase{"QuotedBracesStayQuoted", "={a,b}", {"={a,b}"}},
        BraceCase{"AQuotedCommaIsText", "{a=,b,c}", {"a=,b", "c"}},
        BraceCase{"AnUnclosedBraceIsText", "x{y,z", {"x{y,z"}},
        BraceCase{"AnUnclosedBraceBeforeAGroup", "{a,{b,c}", {"{a,b", "{a,c"}},
        BraceCase{"AClosingBraceAloneIsText", "a}b,c{", {"a}b,c{"}},
        BraceCase{"ABraceAfterTheGroup", "{a,b}}", {"a}", "b}"}},
        BraceCase{"SetsDoNotHideBraces", "[{]x,y}", {"[]x", "[y"}},
        BraceCase{"TheEmptyPattern", "", {""}},
        BraceCase{"ADeepNest", std::string(20000, '{') + "x" + std::string(20000, '}'), {"x"}},
        BraceCase{"ManyGroupsOfOne",
                  [] {
                      // 50000 groups of one empty alternative multiply to a single word, and the
                      // last group makes two of it. A long pattern must not be refused for its
                      // length when it stands for few words; the nest 20000 deep asks the same of
                      // depth.
                      std::string p;
                      for (int i = 0; i < 50000; ++i) p += "{}";
                      return p + "{a,b}";
                  }(),
                  {"a", "b"}}),
    [](const ::testing::TestParamInfo<BraceCase>& info) { return std::string(info.param.name); });

// More words than the limit are refused before any is made.
TEST(BracesLimit, TooManyWordsOrBytesAreRefused) {
    GuiFake gui;
    std::string many;
    // Each group doubles the number of words and 14 of them give 16384, above the limit of 10000
    // that the last pattern of this test meets exactly.
    for (int i = 0; i < 14; ++i) many += "{a,b}";  // 16384 words
    EXPECT_EQ(expand_braces(many), std::nullopt);
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    // The message quotes just the beginning of the pattern and ends it with dots, so a long
    // pattern does not fill the box.
    EXPECT_EQ(gui.rec().boxes[0].text,
              "{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}{a,b}...: the braces stand "
              "for too many words");

    // These are only 2 * 8 = 16 words, far below the word limit, but eight of them are 600001
    // bytes long. The total size is therefore limited apart from the number of words.
    const std::string wide = "{" + std::string(600000, 'x') + ",y}{a,b,c,d,e,f,g,h}";
    EXPECT_EQ(expand_braces(wide), std::nullopt);  // 4.8 MB of words

    std::string exact;
    // Four groups of ten make 10 * 10 * 10 * 10 = 10000 words, exactly the limit, which is still
    // allowed. The first and last word also show that the order is that of counting.
    for (int i = 0; i < 4; ++i) exact += "{0,1,2,3,4,5,6,7,8,9}";
    std::optional<strvec> words = expand_braces(exact);
    ASSERT_TRUE(words);
    ASSERT_EQ(words->size(), brace_word_limit);
    EXPECT_EQ(words->front(), "0000");
    EXPECT_EQ(words->back(), "9999");
    // glob_expand passes the refusal on as no value at all, which differs from the empty list it
    // gives when no file matches.
    EXPECT_EQ(glob_expand(many + "x"), std::nullopt);
}

// --- glob_expand -------------------------------------------------------------

// The tree tests/shell/glob_oracle.py builds (keep the two alike).
const char* const tree_files[] = {"a.txt",   "B.TXT",         "c.c",        "a*b",
                                  "x{y",     ".hidden",       ".h2.txt",    "dir/x.txt",
                                  "dir/y.c", "dir/sub/z.txt", "dir2/x.txt", "d[1]/q.txt"};
// This directory holds no file, so it has to be named here; the others come into being as parents
// of the files above.
const char* const tree_dirs[] = {"empty_dir"};

void make_tree(const fs::path& top) {
    for (const char* d : tree_dirs) fs::create_directories(top / d);
    for (const char* f : tree_files) {
        // For a name without a slash the parent is the top directory itself, and creating a
        // directory that exists does no harm.
        fs::create_directories((top / f).parent_path());
        std::ofstream(top / f).put('\n');
    }
}

// A private tree, the working directory while a test runs.
class Tree : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be an array of the function's
        // own and not a pointer to a literal.
        char tmpl[] = "/tmp/glob_testXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        top_ = tmpl;
        make_tree(top_);
        // The old directory is remembered before the change, as TearDown has to go back to it.
        // Relative patterns such as "*.txt" are looked up from the working directory.
        old_ = fs::current_path();
        fs::current_path(top_);
    }
    void TearDown() override {
        // The process leaves the tree before it is deleted, so that the next test does not start
        // in a directory that no longer exists.
        fs::current_path(old_);
        fs::remove_all(top_);
    }
    fs::path top_, old_;
};

struct GlobCase {
    const char* name;
    std::string pattern;
    // Written down in the table and not computed while the test runs, so a change to the tree
    // means bringing this column up to date.
    strvec python;  // sorted(glob.glob(pattern)) in the tree, from glob_oracle.py
    strvec ours;
    const char* why;  // why ours differs from Python's; null when it does not
};

void PrintTo(const GlobCase& c, std::ostream* os) {
    *os << c.name;
}

class Globs : public Tree, public ::testing::WithParamInterface<GlobCase> {};

TEST_P(Globs, AgainstPython) {
    const GlobCase& c = GetParam();
    std::optional<strvec> names = glob_expand(c.pattern);
    // A pattern without matches must still give a list, though an empty one; no value would mean
    // that the pattern was refused.
    ASSERT_TRUE(names);
    EXPECT_EQ(*names, c.ours);
    // The table is checked in both directions: a row without a reason must have equal columns, and
    // a row with one must have different columns, so an outdated reason fails too.
    if (!c.why) {
        EXPECT_EQ(c.ours, c.python) << "the table says the two agree";
    } else {
        EXPECT_NE(c.ours, c.python) << "the table says they differ: " << c.why;
    }
}

// Sorted by byte: "B.TXT" precedes the small letters, and "a*b" precedes "a.txt" because "*" is a
// lower byte than ".". The two names beginning with a dot are absent, as "*" does not match them.
const strvec top_names = {"B.TXT", "a*b",  "a.txt",     "c.c", "d[1]",
                          "dir",   "dir2", "empty_dir", "x{y"};

// A pattern ending in a slash takes directories only and keeps the slash in the names. In "[!a]*"
// the set holds "!" and "a", so it gives the names beginning with either, here "a*b" and "a.txt".
// Alternatives are looked up one after another: {dir2,dir} puts dir2 first, and {a,a} names the
// same file twice.
INSTANTIATE_TEST_SUITE_P(
    Table, Globs,
    ::testing::Values(
        // Where the two agree.
        GlobCase{"CaseIsKept", "*.txt", {"a.txt"}, {"a.txt"}, nullptr},
        GlobCase{"NamesAsOnDisk", "?.TXT", {"B.TXT"}, {"B.TXT"}, nullptr},
        GlobCase{"EverythingSortedByByte", "*", top_names, top_names, nullptr},
        GlobCase{"TwoStarsAreOne", "**", top_names, top_names, nullptr},
        GlobCase{"DotNamesNeedADot", ".*", {".h2.txt", ".hidden"}, {".h2.txt", ".hidden"}, nullptr},
        GlobCase{"WildcardDirectories",
                 "*/*.txt",
                 {"d[1]/q.txt", "dir/x.txt", "dir2/x.txt"},
                 {"d[1]/q.txt", "dir/x.txt", "dir2/x.txt"},
                 nullptr},
        GlobCase{
            "AWildcardInTheMiddle", "dir/*/z.txt", {"dir/sub/z.txt"}, {"dir/sub/z.txt"}, nullptr},
        GlobCase{"ATrailingSlashTakesDirectories",
                 "*/",
                 {"d[1]/", "dir/", "dir2/", "empty_dir/"},
                 {"d[1]/", "dir/", "dir2/", "empty_dir/"},
                 nullptr},
        GlobCase{"DirectoriesTwoDown", "*/*/", {"dir/sub/"}, {"dir/sub/"}, nullptr},
        GlobCase{"ARange", "[a-c].*", {"a.txt", "c.c"}, {"a.txt", "c.c"}, nullptr},
        GlobCase{"TheDotDirectory", "./*.c", {"./c.c"}, {"./c.c"}, nullptr},
        GlobCase{"ADirectoryIsItself", "dir", {"dir"}, {"dir"}, nullptr},
        GlobCase{"ADirectoryWithItsSlash", "dir/", {"dir/"}, {"dir/"}, nullptr},
        GlobCase{"ABracketInASet", "d[[]1]", {"d[1]"}, {"d[1]"}, nullptr},
        GlobCase{"AStarInASet", "a[*]b", {"a*b"}, {"a*b"}, nullptr},
        GlobCase{"ALoneBraceIsACharacter", "x{y", {"x{y"}, {"x{y"}, nullptr},
        GlobCase{"AnUnclosedSetMatchesNothing", "[abc", {}, {}, nullptr},
        GlobCase{"WhatFollowsAMatchMustExist", "*/nosuch", {}, {}, nullptr},
        GlobCase{"AFileIsNoDirectory", "a.txt/*", {}, {}, nullptr},
        GlobCase{"AnEmptyDirectory", "empty_dir/*", {}, {}, nullptr},
        GlobCase{"NoMatch", "nosuch*", {}, {}, nullptr},
        GlobCase{"TheEmptyPattern", "", {}, {}, nullptr},
        // Where they differ.
        GlobCase{"APlainNameStandsAlone",
                 "nosuch.txt",
                 {},
                 {"nosuch.txt"},
                 "a name without wildcards is kept when no such file exists"},
        GlobCase{"EqualsQuotes",
                 "a=*b",
                 {},
                 {"a*b"},
                 "\"=\" quotes the next character (Python: a set, as a[*]b)"},
        GlobCase{
            "EqualsQuotesADirectory", "d=[1]", {}, {"d[1]"}, "\"=\" quotes the next character"},
        GlobCase{"SetsHaveNoNegation",
                 "[!a]*",
                 {"B.TXT", "c.c", "d[1]", "dir", "dir2", "empty_dir", "x{y"},
                 {"a*b", "a.txt"},
                 "\"!\" is a member of the set, not its negation"},
        GlobCase{"BracesNamePlainFiles",
                 "{dir,dir2}/x.txt",
                 {},
                 {"dir/x.txt", "dir2/x.txt"},
                 "braces are alternatives (Python: characters)"},
        GlobCase{"BraceAlternativesInOrder",
                 "{dir2,dir}/*.txt",
                 {},
                 {"dir2/x.txt", "dir/x.txt"},
                 "braces are alternatives, each sorted on its own, in the order written"},
        GlobCase{"BracesForSuffixes", "*.{txt,c}", {}, {"a.txt", "c.c"}, "braces are alternatives"},
        GlobCase{"EachAlternativeGivesItsNames",
                 "{a,a}.txt",
                 {},
                 {"a.txt", "a.txt"},
                 "duplicates are removed within an alternative, not across them"}),
    [](const ::testing::TestParamInfo<GlobCase>& info) { return std::string(info.param.name); });

// The prefix expansion stands in front: "~" is a home whose name holds a
// quote and a wildcard, which mean themselves there.
TEST_F(Tree, PrefixesAreExpandedAndTheirTextIsNoPattern) {
    // Were the home's name read as a pattern after the expansion, "=" would quote the star and
    // "[x]" would be a set, and no file below it would be found.
    const fs::path home = top_ / "ho=me*[x]";
    fs::create_directories(home / "sub");
    std::ofstream(home / "one.txt").put('\n');
    std::ofstream(home / "two.txt").put('\n');
    std::ofstream(home / "sub/three.txt").put('\n');
    // Collects the words handed to the hook, so that the end of the test can show that a quoted
    // word was not among them.
    std::vector<std::string> asked;
    var_hooks().expand_path = [&](std::string_view name, std::string& error) {
        asked.emplace_back(name);
        // This check comes before the one for any "~", which would otherwise take "~xyz" as a path
        // below the home.
        if (name.substr(0, 2) == "~x") {
            error = "no such user";
            return std::optional<std::string>();
        }
        if (name[0] == '~')
            return std::optional<std::string>(home.string() + std::string(name.substr(1)));
        return std::optional<std::string>(std::string(name));
    };
    const std::string h = home.string();
    EXPECT_EQ(glob_expand("~/*.txt"), (strvec{h + "/one.txt", h + "/two.txt"}));
    // "one.txt" and "two.txt" match the first star as well, but they are not directories, so just
    // the file under "sub" remains.
    EXPECT_EQ(glob_expand("~/*/*"), (strvec{h + "/sub/three.txt"}));
    EXPECT_EQ(glob_expand("~/sub"), (strvec{h + "/sub"}));  // a directory is itself
    EXPECT_EQ(glob_expand("~"), (strvec{h}));
    // A word refused by the expansion gives nothing; the others stand.
    EXPECT_EQ(glob_expand("{~xyz/*,c.c}"), (strvec{"c.c"}));
    // A word beginning with "=" is taken as written.
    fs::create_directories(top_ / "~");
    std::ofstream(top_ / "~/q.txt").put('\n');
    // Earlier calls filled the list; emptying it makes the check below speak of the "=~" word
    // alone. That word finds the directory really named "~" in the tree.
    asked.clear();
    EXPECT_EQ(glob_expand("=~/*.txt"), (strvec{"~/q.txt"}));
    EXPECT_TRUE(asked.empty());
}

TEST_F(Tree, AbsolutePatterns) {
    const std::string t = top_.string();
    EXPECT_EQ(glob_expand(t + "/dir/*.c"), (strvec{t + "/dir/y.c"}));
    // The names carry the directory in front as it was typed. "d[1]" matches "d*" too, but it
    // holds no x.txt and so gives nothing.
    EXPECT_EQ(glob_expand(t + "/d*/x.txt"), (strvec{t + "/dir/x.txt", t + "/dir2/x.txt"}));
    std::optional<strvec> root = glob_expand("/*");
    ASSERT_TRUE(root);
    // What else lies in the root differs between machines, so the test asks for the one entry that
    // must exist, the directory holding the tree.
    EXPECT_NE(std::find(root->begin(), root->end(), "/tmp"), root->end());
}

// A quoted name that matches nothing stands as written without its quotes,
// unless it follows a matched wildcard: that name would not exist.
TEST_F(Tree, QuotedNamesThatMatchNothing) {
    // The "=" goes and the star it quoted remains as a character, so the word has no wildcard left
    // and is treated like a plain name.
    EXPECT_EQ(glob_expand("no=*such"), (strvec{"no*such"}));
    EXPECT_EQ(glob_expand("nodir/a=*b"), (strvec{"nodir/a*b"}));
    // "d*" matches three directories, none of which holds "no*such". Names put together from a
    // match are given only when they exist, so the result is an empty list.
    EXPECT_EQ(glob_expand("d*/no=*such"), (strvec{}));
}

// --- glob_prune, sort_unique, common_prefix_len ----------------------------

struct PruneCase {
    // Used as the name of the test in the output.
    const char* name;
    strvec names;
    strvec patterns;
    size_t kept;
    strvec after;
};

void PrintTo(const PruneCase& c, std::ostream* os) {
    *os << c.name;
}

class Prune : public ::testing::TestWithParam<PruneCase> {};

TEST_P(Prune, MovesMatchesBehind) {
    const PruneCase& c = GetParam();
    // The parameter is constant and glob_prune rearranges its argument, so it works on a copy.
    strvec names = c.names;
    // Matched names are moved, not dropped: the return value tells where they begin, and each of
    // the two parts is sorted on its own, even when there are no patterns.
    EXPECT_EQ(glob_prune(names, c.patterns), c.kept);
    EXPECT_EQ(names, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Prune,
    ::testing::Values(PruneCase{"TheLastComponent",
                                {"src/a.o", "b.c", "a.o", "x/y/c.o"},
                                {"*.o"},
                                1,
                                {"b.c", "a.o", "src/a.o", "x/y/c.o"}},
                      PruneCase{"TwoComponents",
                                {"obj/a.o", "src/obj/b.o", "a.o", "objx/c.o"},
                                {"obj/*.o"},
                                2,
                                {"a.o", "objx/c.o", "obj/a.o", "src/obj/b.o"}},
                      PruneCase{"ALeadingSlashTakesTheWholeName",
                                {"/tmp/a", "/var/tmp/a"},
                                {"/tmp/*"},
                                1,
                                {"/var/tmp/a", "/tmp/a"}},
                      PruneCase{
                          "AShortNameIsMatchedWhole", {"a.o", "b"}, {"x/*.o"}, 2, {"a.o", "b"}},
                      PruneCase{"TheNameSwappedInIsTriedToo",
                                {"a.o", "b.c", "c.o"},
                                {"*.c", "*.o"},
                                0,
                                {"a.o", "b.c", "c.o"}},
                      PruneCase{"NoPatterns", {"b", "a"}, {}, 2, {"a", "b"}},
                      PruneCase{"CaseCounts", {"A.O", "a.o"}, {"*.o"}, 1, {"A.O", "a.o"}}),
    [](const ::testing::TestParamInfo<PruneCase>& info) { return std::string(info.param.name); });

TEST(CommonPrefix, CountsFromTheStart) {
    struct Case {
        strvec words;
        size_t start;
        size_t length;
    };
    // The length is counted from "start" and not from the beginning: "+inbox" and "+ink" from 1
    // share "in", which is 2. A single word shares all of itself. A start behind the end of the
    // words, an empty word or no words at all give 0.
    const Case cases[] = {
        {{"inbox", "ink", "in"}, 0, 2},
        {{"+inbox", "+ink"}, 1, 2},
        {{"same", "same"}, 0, 4},
        {{"abc"}, 0, 3},
        {{"abc", "xbc"}, 0, 0},
        {{"abc", "abd"}, 5, 0},
        {{}, 0, 0},
        {{"", "a"}, 0, 0},
    };
    for (const Case& c : cases) {
        // The first word labels a failure, and the row without words needs a label of its own
        // because it has no element 0.
        SCOPED_TRACE(c.words.empty() ? "(none)" : c.words[0]);
        EXPECT_EQ(common_prefix_len(c.words, c.start), c.length);
    }
}

TEST(SortUnique, SortsByUnsignedBytes) {
    // The byte e9 is negative where char is signed and would then sort before the letters; as an
    // unsigned byte it belongs behind them. The escape ends at "t", which is no hexadecimal digit.
    strvec words = {"b", "\xe9t\xe9", "B", "a", "b", "B"};
    // The second "b" and the second "B" go, so six words become four. The vector itself is
    // shortened to that count, as the comparison below shows.
    EXPECT_EQ(sort_unique(words), 4u);
    EXPECT_EQ(words, (strvec{"B", "a", "b", "\xe9t\xe9"}));
}

}  // namespace
