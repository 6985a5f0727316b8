// Filter definitions: the lines saveopts writes for them, against the
// snapshot taken after system.rc, and that those lines define the same
// filters again; the callbacks of a change.
#include "shell/filters.h"

#include <gtest/gtest.h>

#include <string>

#include "general/callback.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/history_pass.h"
#include "shell/option_list.h"
#include "shell/saveopts.h"
#include "shell/startup_files.h"
#include "shell/startup_fixture.h"
#include "support/gui_fake.h"

namespace {

// Each test changes filters through command lines and reads them back as definition lines, as
// saveopts output or from the records themselves. GuiFake and the temporary directory are made
// anew for every test.
class Filters : public ::testing::Test {
protected:
    void SetUp() override {
        // Both sets of commands must be known before the first run() or source(), as every filter
        // here is made by a command line.
        register_filter_commands();
        register_startup_commands();
    }
    // The status is dropped, so a refused line shows up only in the filters it failed to leave
    // behind.
    static void run(const std::string& line) { (void)cmd_line(line, nullptr); }
    // The line read as a script reads it (no history of typed lines).
    void source(const std::string& line) { run("source " + dir.write("defs.rc", line + "\n")); }
    static strvec definitions() {
        // The ordinary filters come first, then the new mail ones, each list in its own stored
        // order. A test with one filter therefore gets a vector of one line.
        strvec out;
        for (FilterListId id : {FilterListId::filters, FilterListId::new_mail_filters})
            for (const FilterRecord& r : filter_records(id))
                out.push_back(filter_definition_line(r, id));
        return out;
    }
    GuiFake gui;
    TempDir dir;
};

TEST_F(Filters, ActionWordsAreQuotedSoTheyReadBackTheSame) {
    struct Case {
        const char* line;
        const char* saved;
    };
    // The second column is the one spelling saveopts may choose, which can differ from what was
    // typed. 'a! b' holds the text "a! b" and is saved as a\!' b': the "!" stands outside the
    // quotes behind a backslash, and the blank is covered by quotes. An empty action still needs
    // '' to remain a word.
    const Case cases[] = {
        {"filter a plain", "filter a plain"},
        {"filter b 'save +big' -s urgent", "filter b 'save +big' -s urgent"},
        {"filter c 'echo $x;y'", "filter c 'echo $x;y'"},
        {"filter d 'say \"hi\"'", "filter d 'say \"hi\"'"},
        {"filter e \"it's\"", "filter e \"it's\""},
        {"filter f 'a!b'", "filter f a\\!b"},
        {"filter g 'a! b'", "filter g a\\!' b'"},
        {"filter h '~/x#y'", "filter h '~/x#y'"},
        {"filter -n i ''", "filter -n i ''"},
        {R"(filter j 'x"y'"'"'z')", R"(filter j 'x"y'"'z"'')"},
        {R"(filter k "it's"'"')", R"(filter k "it's"'"'"")"},
        {"filter l 'say hi!!'", R"(filter l say' hi'\!\!)"},
        {"filter m 'a!$ !-1 !{x}'", R"(filter m a\!'$ '\!-1' '\!{x})"},
        {"filter 'n!!' plain", R"(filter n\!\! plain)"},
    };
    for (const Case& c : cases) {
        // The list must be empty here, because definitions() is compared as a whole and a filter
        // of the previous row would show up in it.
        run("unfilter *");
        source(c.line);
        ASSERT_EQ(definitions(), strvec{c.saved}) << c.line;
        // "filter " takes seven characters, so index 7 is the first character after the command:
        // "-" there means "-n" and the new mail list. The action is copied, since the record
        // itself goes with the next "unfilter *".
        const strvec before = filter_records(c.line[7] == '-' ? FilterListId::new_mail_filters
                                                              : FilterListId::filters)
                                  .front()
                                  .action;
        // The saved line defines the same filter.
        run("unfilter *");
        source(c.saved);
        ASSERT_EQ(definitions(), strvec{c.saved}) << c.saved;
        EXPECT_EQ(filter_records(c.line[7] == '-' ? FilterListId::new_mail_filters
                                                  : FilterListId::filters)
                      .front()
                      .action,
                  before)
            << c.saved;
        // Typed at the prompt after another command, the saved line takes
        // nothing from the history: each "!" stays as written.
        const strvec previous{"echo", "previous"};
        // A previous line is passed so that an unprotected "!!" would have something to turn into;
        // with none, the check would prove little.
        const std::optional<HistoryPassResult> typed = history_pass(c.saved, &previous);
        ASSERT_TRUE(typed) << c.saved;
        std::string unescaped = c.saved;
        // Each backslash before a "!" is erased and the search goes on behind that "!". From \!\!
        // the first step leaves !\! and the second !!, which is the text the history pass should
        // hand on.
        for (size_t at = unescaped.find("\\!"); at != std::string::npos; at = unescaped.find("\\!", at + 1))
            unescaped.erase(at, 1);
        EXPECT_EQ(typed->text, unescaped) << c.saved;
    }
}

// A name beginning with "-" is written after "--", so that the saved line
// defines the filter again instead of failing on an unknown option.
TEST_F(Filters, ANameBeginningWithADashReadsBackAsAName) {
    // With "-n" the option comes before "--" and the name after it, so both lists are covered. The
    // lines are already in their saved form and must come back unchanged.
    for (const char* line : {"filter -- -x plain", "filter -n -- -q 'save +a'"}) {
        run("unfilter *");
        source(line);
        const strvec saved = definitions();
        ASSERT_EQ(saved, strvec{line});
        run("unfilter *");
        // Feeding the saved text back, and not the line from the table, is what shows that saving
        // and reading agree.
        source(saved.front());
        EXPECT_EQ(definitions(), saved);
    }
}

TEST_F(Filters, SaveoptsWritesWhatChangedSinceTheSnapshot) {
    run("filter kept 'echo same'");
    run("filter changed 'echo old'");
    run("filter gone 'echo bye'");
    // The same kind of removal as "gone", but with a name that needs escaping when its "unfilter"
    // line is written.
    source("filter 'gone!!' 'echo bye'");
    // Everything above is the baseline; the lines below make one change of each kind against it: a
    // new action, two removals, an addition and a "__" name.
    snapshot_options();
    run("filter changed 'echo new'");
    run("unfilter gone");
    source("unfilter 'gone!!'");
    run("filter -n added 'echo hi' -s x");
    run("filter __internal 'echo never'");
    const std::string text = saveopts_text({"filter"}, false, false);
    EXPECT_NE(text.find("unfilter gone\n"), std::string::npos) << text;
    // A filter missing since the snapshot is written as a removal, and its name is escaped as in a
    // definition: gone!! becomes gone\!\!.
    EXPECT_NE(text.find("unfilter gone\\!\\!\n"), std::string::npos) << text;
    EXPECT_NE(text.find("filter changed 'echo new'\n"), std::string::npos) << text;
    EXPECT_NE(text.find("filter -n added 'echo hi' -s x\n"), std::string::npos) << text;
    // "kept" is the same before and after the snapshot, so its name may not occur anywhere in the
    // text.
    EXPECT_EQ(text.find("kept"), std::string::npos) << text;
    EXPECT_EQ(text.find("__internal"), std::string::npos) << text;
    // -A writes every one but the "__" names; nothing changed, nothing
    // written, not even the heading.
    const std::string all = saveopts_text({"filter"}, true, false);
    EXPECT_NE(all.find("filter kept 'echo same'\n"), std::string::npos) << all;
    EXPECT_EQ(all.find("__internal"), std::string::npos) << all;
    run("unfilter *");
    // The new snapshot is taken with no filters left, so the removals just made are part of the
    // baseline and do not count as changes.
    snapshot_options();
    EXPECT_EQ(saveopts_text({"filter"}, false, false).find("Filters"), std::string::npos);
}

int changes = 0;
// The count lives outside the test because this callback ignores its data pointer; a test that
// uses it has to reset it first.
int count_change(void*, callback_event*) {
    ++changes;
    return 0;
}

TEST_F(Filters, EveryChangeIsAnnouncedAndFilterListFollows) {
    changes = 0;
    (void)add_callback("", CB_FILTER, count_change, nullptr);
    run("filter one 'echo 1'");
    run("filter one 'echo again'");
    run("filter -n two 'echo 2'");
    // Defining, defining again under the same name and adding to the other list give one call
    // each, although the second leaves the number of filters as it was.
    EXPECT_EQ(changes, 3);
    ASSERT_NE(get_var(OptionListId::filter_list, "one"), nullptr);
    EXPECT_STREQ(get_var(OptionListId::filter_list, "one"), "echo again");
    EXPECT_EQ(filter_records(FilterListId::filters).size(), 1u);
    // "*" empties both lists, which gives two calls, one for each filter. The name "one" adds no
    // third, so the count goes from 3 to 5.
    run("unfilter * one");
    EXPECT_EQ(changes, 5);
    EXPECT_EQ(option_list_size(OptionListId::filter_list), 0u);
    EXPECT_TRUE(filter_records(FilterListId::new_mail_filters).empty());
}

TEST_F(Filters, ListsStayInNameOrder) {
    // The names are added out of order, so the expected "abmqz" can come only from sorting, not
    // from the order of definition.
    for (const char* n : {"m", "b", "z", "a", "q"}) run(std::string("filter ") + n + " x");
    std::string names;
    for (const FilterRecord& r : filter_records(FilterListId::filters)) names += r.name;
    EXPECT_EQ(names, "abmqz");
}

}  // namespace
