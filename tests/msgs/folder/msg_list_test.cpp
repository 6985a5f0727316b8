// Message-list expressions against a folder of fabricated records, their
// text form, and the match command.
#include "msgs/folder/msg_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "msgs/folder_fixture.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/option_list.h"

namespace {

// The list's end as a command sees it: what the result carries is shown
// (once, by mail_report), then the end, or nothing when the list failed.
std::optional<size_t> shown_end(MailValue<size_t> v) {
    (void)mail_report(v.result());
    // The report is made before the failure is tested, so a failed list still leaves its message
    // among the fake's boxes, where the tests look for it.
    if (!v.ok()) return std::nullopt;
    return v.value();
}
std::optional<size_t> list_end(std::string_view text, msg_group* group) {
    return shown_end(str_to_msg_group(text, group));
}
std::optional<size_t> leading_list(msg_group& group, std::string_view text,
                                   size_t data_from = std::string_view::npos) {
    return shown_end(parse_msg_list(group, text, data_from));
}

// "sel n ..." produces messages n ...; "nothing" produces none and fails.
int sel(int argc, strvec& argv, msg_group* group) {
    // Arguments count messages from 1 and the set counts from 0, so `sel 7 9` adds indices 6 and
    // 8; argv[0] is the command's own name.
    for (int i = 1; i < argc; ++i)
        (void)msg_group_add(*group, std::stoi(argv[static_cast<size_t>(i)]) - 1);
    return 0;
}
int nothing(int, strvec&, msg_group*) {
    return -1;
}
// The handler runs in the middle of list parsing and the engine's flags are put back afterwards,
// so they have to be noted while it runs.
int flags_seen = 0;
int flags(int, strvec&, msg_group*) {
    flags_seen = static_cast<int>(ov_engine().engine_flags);
    return 0;
}
constexpr CommandEntry rows[] = {{"sel", sel, 0}, {"nothing", nothing, 0}, {"flags", flags, 0}};

class MsgList : public ::testing::Test {
protected:
    void SetUp() override {
        register_commands(rows);
        register_msg_list_commands();
        // Ten messages with the fourth current, which is why "." gives 4 and "$" gives 10 in the
        // tables below.
        fake_folder(10, 4);
    }

    // The members a text gives, or "error" and the report.
    std::string parse(std::string_view text, size_t* end = nullptr) {
        // Clearing on entry and not on return lets a test read reported(gui) afterwards and find
        // just what this one text produced.
        gui.rec().boxes.clear();
        msg_group g;
        EXPECT_TRUE(msg_group_init(g, 10));
        std::optional<size_t> e = list_end(text, &g);
        if (!e) {
            EXPECT_EQ(members(g), "") << "a failing list leaves an empty set: " << text;
            return "error: " + reported(gui);
        }
        // end is written on success alone; a failing text leaves the caller's value as it was.
        if (end) *end = *e;
        return members(g);
    }

    GuiFake gui;
};

TEST_F(MsgList, TextsAgainstTenMessages) {
    struct Case {
        const char* text;
        std::string want;
        size_t end;
    };
    // The end is the offset where reading stopped, with blanks and commas after the last item
    // taken in: "3 foo" stops at 2, on the f. Braces remove only what was added before them, so "2
    // 4 {2}" leaves 4 while "{2} 2" keeps 2. A dash that cannot belong to a range ends the list in
    // front of it: "3-x" stops at 1, and "1-3-5" stops at 3 with the first range complete.
    const Case cases[] = {
        {"1", "1", 1},
        {"10", "10", 2},
        {"1-3,5", "1 2 3 5", 5},
        {"1-3,5 {4}", "1 2 3 5", 9},
        {"1-5 {2-3}", "1 4 5", 9},
        {"* {*}", "", 5},
        {"*", "1 2 3 4 5 6 7 8 9 10", 1},
        {"^", "1", 1},
        {".", "4", 1},
        {"$", "10", 1},
        {"^-$", "1 2 3 4 5 6 7 8 9 10", 3},
        {".-$", "4 5 6 7 8 9 10", 3},
        {"8-$", "8 9 10", 3},
        {"3 - 5", "3 4 5", 5},
        {"3 -5", "3 4 5", 4},
        {"2,,4", "2 4", 4},
        {"{1-9} 2", "2", 7},
        {"2 4 {2}", "4", 7},
        {"{2} 2", "2", 5},
        {"5-5", "5", 3},
        {"1\t2 ", "1 2", 4},
        {"3 foo", "3", 2},
        {"3-x", "3", 1},
        {"3,-4", "3", 2},
        {"1-3-5", "1 2 3", 3},
        {"4}", "4", 1},
        {"2 `sel 7 9`", "2 7 9", 11},
        {"1-5 {`sel 2 4`}", "1 3 5", 15},
        {"`sel 3` {3}", "", 11},
        {"", "", 0},
        {"x", "", 0},
    };
    for (const Case& c : cases) {
        // No row ends at 999, so an end that was never written cannot pass for a right one, as 0
        // could.
        size_t end = 999;
        EXPECT_EQ(parse(c.text, &end), c.want) << '"' << c.text << '"';
        if (c.want.rfind("error", 0) != 0) {
            EXPECT_EQ(end, c.end) << '"' << c.text << '"';
        }
    }
    // "}" outside braces is reported, and the list before it stands.
    EXPECT_EQ(parse("4}"), "4");
    EXPECT_EQ(reported(gui), catalogue_text(26808) + "\n");
}

TEST_F(MsgList, ErrorsEmptyTheSet) {
    struct Case {
        const char* text;
        std::string report;
    };
    // A range with its end missing is an error here, while "3-x" in the table above merely stops
    // at the dash. A number too large for an int is quoted back digit for digit. The last row has
    // an empty report because the command itself failed and said nothing, yet the set is emptied
    // all the same.
    const Case cases[] = {
        {"3-1", catalogue_text(26807)},
        {"2-", catalogue_text(26810)},
        {"1-,3", catalogue_text(26810)},
        {"1-*", catalogue_text(26810)},
        {"{2-}", catalogue_text(26810)},
        {"11", catalogue_text(26806, "11")},
        {"0", catalogue_text(26806, "0")},
        {"1,99999999999999999999", catalogue_text(26806, "99999999999999999999")},
        {"{4", catalogue_text(26809)},
        {"{4 {5}", catalogue_text(26809)},
        {"1 `sel 2", catalogue_text(26811)},
        {"`  `", catalogue_text(26590)},
        {"1 `nothing`", ""},
    };
    for (const Case& c : cases) {
        msg_group g;
        ASSERT_TRUE(msg_group_init(g, 10));
        // Index 6 is message 7, which none of the texts name, so its absence afterwards shows that
        // the whole set was cleared.
        ASSERT_TRUE(msg_group_add(g, 6));  // what the set held before goes too
        gui.rec().boxes.clear();
        EXPECT_EQ(list_end(c.text, &g), std::nullopt) << c.text;
        EXPECT_EQ(members(g), "") << c.text;
        EXPECT_EQ(reported(gui), c.report.empty() ? "" : c.report + "\n") << c.text;
    }
}

TEST_F(MsgList, WithoutASetOnlyTheSyntaxIsChecked) {
    // Message 99 is outside the folder, but without a set no range is checked; reading stops on
    // the x at offset 9.
    EXPECT_EQ(list_end("1-3 {99} x", nullptr), 9u);
    // The command fails whenever it runs, so reaching the end at 11 shows that it was passed over
    // and not run.
    EXPECT_EQ(list_end("`nothing` 2", nullptr), 11u);
    EXPECT_EQ(list_end("`sel", nullptr), std::nullopt);
    EXPECT_EQ(list_end("{2", nullptr), std::nullopt);
    EXPECT_EQ(list_end("2-", nullptr), std::nullopt);
    // The last three texts fail without a word, though their kinds of error are reported when
    // there is a set to fill.
    EXPECT_EQ(reported(gui), "");
}

TEST_F(MsgList, TheBackquotedCommandRunsWithItsOutputPiped) {
    msg_group g;
    ASSERT_TRUE(msg_group_init(g, 10));
    ov_engine().engine_flags |= EF_INPUT_PIPED;
    ASSERT_EQ(list_end("`flags`", &g), 7u);
    EXPECT_TRUE(flags_seen & EF_OUTPUT_PIPED);
    EXPECT_FALSE(flags_seen & EF_INPUT_PIPED);
    // Afterwards the flags are as the caller had them: piped input is back, and neither the piped
    // output nor the in-list mark stays behind.
    EXPECT_EQ(ov_engine().engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED | EF_IN_LIST),
              uint32_t{EF_INPUT_PIPED});
}

TEST_F(MsgList, TheLongestLeadingList) {
    struct Case {
        const char* text;
        bool piped;
        size_t end;
        std::string want;
    };
    // An item counts only if a blank or the end of the text follows it, so "3 2foo" keeps 3 and
    // stops at 2. With no whole item the end is 0 and the current message, 4, is the default, or
    // nothing when input is piped. A leading ^, . or $ stuck to other text still picks its
    // message, but takes up none of the text.
    const Case cases[] = {
        {"1-3 foo", false, 4, "1 2 3"},
        {"3 2foo", false, 2, "3"},
        {"12abc", false, 0, "4"},
        {"12abc", true, 0, ""},
        {"$foo", true, 0, "10"},
        {"^x", false, 0, "1"},
        {".x", true, 0, "4"},
        {"foo", false, 0, "4"},
        {"  2 x", false, 4, "2"},
        {"`sel 2 5`x", false, 0, "4"},
        {"`sel 2 5` x", false, 10, "2 5"},
        {"1 `sel 6` 9", false, 11, "1 6 9"},
    };
    for (const Case& c : cases) {
        // The engine's flags outlive the row, so the bit is set for a piped row and cleared again
        // at the bottom of the loop.
        if (c.piped) ov_engine().engine_flags |= EF_INPUT_PIPED;
        msg_group g;
        ASSERT_TRUE(msg_group_init(g, 10));
        EXPECT_EQ(leading_list(g, c.text), c.end) << c.text;
        EXPECT_EQ(members(g), c.want) << c.text;
        ov_engine().engine_flags &= ~EF_INPUT_PIPED;
    }
    EXPECT_EQ(reported(gui), "");
}

TEST_F(MsgList, TextForm) {
    struct Case {
        std::vector<int> numbers;
        const char* text;
    };
    // Three or more neighbours are written as a range, two as a pair. The set 9 to 12 is first cut
    // to the ten messages of the folder and then has only two left, hence "9,10" and not "9-10".
    const Case cases[] = {
        {{}, ""},
        {{1, 2}, "1,2"},
        {{1, 2, 3}, "1-3"},
        {{4}, "4"},
        {{1, 2, 3, 5, 7, 8}, "1-3,5,7,8"},
        {{8, 9, 10}, "8-10"},
        {{9, 10, 11, 12}, "9,10"},  // only messages of the folder
        {{1, 3, 4, 5, 6, 10}, "1,3-6,10"},
    };
    for (const Case& c : cases) {
        msg_group g;
        // The set starts with room for no message, so each add also has to make it grow.
        ASSERT_TRUE(msg_group_init(g, 0));
        for (int n : c.numbers) ASSERT_TRUE(msg_group_add(g, n - 1));
        EXPECT_EQ(msg_group_to_str(g), c.text);
    }
}

TEST_F(MsgList, TheTextFormReadsBackAsTheSameSet) {
    // The text form leaves out numbers beyond the folder, so the folder must be as large as the
    // sets or the round trip would lose members.
    fake_folder(300, 1);
    std::mt19937 rng(7);
    for (int round = 0; round < 200; ++round) {
        msg_group g;
        ASSERT_TRUE(msg_group_init(g, 300));
        // Each round draws its own density from 0 to 99 percent, giving sparse sets with lone
        // numbers as well as dense ones with long ranges; the fixed seed repeats the same sets in
        // every run.
        const unsigned density = rng() % 100;
        for (int i = 0; i < 300; ++i)
            if (rng() % 100 < density) {
                ASSERT_TRUE(msg_group_add(g, i));
            }
        const std::string text = msg_group_to_str(g);
        msg_group back;
        ASSERT_TRUE(msg_group_init(back, 300));
        ASSERT_EQ(list_end(text, &back), text.size()) << text;
        EXPECT_EQ(back.mg_list, g.mg_list) << text;
    }
}

TEST_F(MsgList, MatchSetsTheRegisterVariables) {
    // An optional keeps an unset variable apart from one set to the empty text, as __match_1 and
    // __match_3 differ below.
    auto var = [](const char* name) -> std::optional<std::string> {
        const char* v = get_var(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    EXPECT_EQ(cmd_line("match 'b(x)?' abc", nullptr), 0);
    EXPECT_EQ(var("__match_0"), "b");
    EXPECT_EQ(var("__start_0"), "1");
    EXPECT_EQ(var("__len_0"), "1");
    EXPECT_EQ(var("__match_1"), std::nullopt);
    EXPECT_EQ(var("__start_1"), std::nullopt);
    // The count leaves out the whole match, number 0, and the group that took no part.
    EXPECT_EQ(var("__matches"), "0");

    EXPECT_EQ(cmd_line("match '([^@]*)@(.*)()' user@example.org", nullptr), 0);
    EXPECT_EQ(var("__match_1"), "user");
    EXPECT_EQ(var("__match_2"), "example.org");
    // Offsets count from 0: "user@" fills 0 to 4, so the second group starts at 5.
    EXPECT_EQ(var("__start_2"), "5");
    EXPECT_EQ(var("__match_3"), "");
    EXPECT_EQ(var("__len_3"), "0");
    EXPECT_EQ(var("__matches"), "3");

    // No match unsets the count; a group that took part before is left.
    EXPECT_EQ(cmd_line("match q abc", nullptr), 1);
    EXPECT_EQ(var("__matches"), std::nullopt);
    // A missing argument and a pattern that does not compile both give -1, kept apart from the 1
    // of a search that found nothing.
    EXPECT_EQ(cmd_line("match abc", nullptr), -1);
    EXPECT_EQ(cmd_line("match '(a' abc", nullptr), -1);
    EXPECT_EQ(reported(gui), "");
}

TEST_F(MsgList, SearchReusesTheLastPattern) {
    EXPECT_TRUE(regex_search_str("mail.example.org", "ex.mple", true));
    // "ignored" does not occur in this text, so the match can only come from the pattern kept by
    // the call before.
    EXPECT_TRUE(regex_search_str("an example", "ignored", false));
    EXPECT_FALSE(regex_search_str("nothing here", "ignored", false));
    EXPECT_FALSE(regex_search_str("x", "\\(", true));
}

}  // namespace
