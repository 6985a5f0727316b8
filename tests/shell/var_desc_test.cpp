// The variable file: its reader, its defects, the defaults it applies and
// the help it gives.
#include "shell/exit.h"
#include "shell/var_desc.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <optional>
#include <tuple>

#include "shell/engine_state.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "shell/var_fixture.h"
#include "shell/var_hooks.h"
#include "shell/vartab.h"

namespace {

// Covers the variable file from text to effect: parse_var_file turns it into entries or one
// defect, the load functions then apply defaults and report versions, and the help functions
// format what was read. The parser tests go through this helper, which fixes the program's
// versions at 4.0.0 and 4.0 so that version lines have something to match. Loading from text
// returns a status for a version problem, whereas a defect in a loaded file ends in
// ov_exit_request. Tests that load share the option list and the hooks, so values are unset or set
// explicitly where a leftover would matter.
VarFileParse parse(std::string_view text) {
    return parse_var_file(text, "4.0.0", "4.0");
}

// nullopt means the variable is not set; a boolean that is on gives an empty string instead, so
// the two must not be merged.
std::optional<std::string> value(const char* name) {
    const Option* o = find_option(OptionListId::set_options, name);
    return o ? std::optional<std::string>(o->value) : std::nullopt;
}

TEST(VarDesc, DefectsNameTheirLine) {
    struct Case {
        const char* name;
        const char* text;
        int msg;  // 0: no defect
        int line;
        const char* word;
    };
    const Case cases[] = {
        {"an unknown attribute word", "version 4.0\n--\nx\ntty, bogus\nnone\nL\n%%\n", 27264, 4,
         "bogus"},
        {"attribute words ignore case", "--\nx\nTTY,Boolean\ttrue\n", 27264, 3, "true"},
        {"the name is missing", "version 4.0\n\n--\n", 27275, 3, ""},
        {"the attributes are missing", "--\nx\n", 27263, 2, ""},
        {"the default is missing", "--\nx\nstring\n", 27265, 3, ""},
        {"a number of choices that is no number", "--\nx\nmultivalue\nnone\nsome\n", 27269, 5, ""},
        {"no choices", "--\nx\nsinglevalue\nnone\n0\n", 27269, 5, ""},
        {"the number of choices is missing", "--\nx\nmultivalue\nnone\n", 27269, 4, ""},
        {"lines are counted across notes and continuations",
         "# note\n--\nx\\\n# note\n y\ntty,\\\n odd\n", 27264, 7, "odd"},
        {"a readonly entry has no default line", "--\nr\nreadonly\nLabel\n%%\n", 0, 0, ""},
        {"a file that ends inside the help", "--\nx\nstring\nnone\nLabel\ntext", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VarFileParse r = parse(c.text);
        if (!c.msg) {
            // A missing version line is no defect: these rows have none and still parse without an
            // error.
            EXPECT_FALSE(r.error);
            continue;
        }
        // Fatal because the error is dereferenced below, which needs a value to be there.
        ASSERT_TRUE(r.error);
        EXPECT_EQ(r.error->msg, c.msg);
        EXPECT_EQ(r.error->line, c.line);
        EXPECT_EQ(r.error->word, c.word);
    }
}

TEST(VarDesc, EntriesAsRead) {
    // Mixes the reader's special cases in one text: a carriage return before the newline, text
    // outside an entry, blanks after a default, NULL as a label, and a note between two halves of
    // a joined line.
    VarFileParse r = parse(
        "version 4.0\r\n"
        "stray text before an entry\n"
        "--\n"
        "colours\n"
        "gui, Singlevalue, GUI_MAX=7\n"
        "*red   \n"
        "2\n"
        "red\n"
        "The colour red.\n"
        "%%\n"
        "NULL\n"
        "%%\n"
        "Colours\n"
        "First line,\\\n"
        "# a note inside the continuation\n"
        "   joined.\n"
        "\n"
        "  Indented.\n"
        "%%\n"
        "--\n"
        "cwd\n"
        "readonly, string\n"
        "NULL\n"
        "The current directory.\n"
        "%%\n");
    ASSERT_FALSE(r.error);
    EXPECT_TRUE(r.version_matched);
    // The entries are indexed from here on, so a wrong count has to end the test.
    ASSERT_EQ(r.entries.size(), 2u);
    const VarFileEntry& a = r.entries[0];
    EXPECT_EQ(a.info.name, "colours");
    EXPECT_EQ(a.info.flags, VAR_GUI | VAR_SINGLEVALUE);
    EXPECT_EQ(a.info.gui_max, 7);
    EXPECT_EQ(a.default_line, "*red");
    // The count starts at 1 and includes the version line and the stray text: version, stray,
    // "--", name, attributes, default makes 6.
    EXPECT_EQ(a.default_line_no, 6);
    ASSERT_EQ(a.info.choices.size(), 2u);
    EXPECT_EQ(a.info.choices[0].label, "red");
    EXPECT_EQ(a.info.choices[0].lines, strvec{"The colour red."});
    EXPECT_EQ(a.info.choices[1].label, std::nullopt);
    EXPECT_EQ(a.info.help.label, "Colours");
    // The backslash at the line end becomes one blank and the three leading blanks of the next
    // line are kept, which gives four before "joined.". The note in between vanishes, while the
    // empty line stays as a line of its own.
    EXPECT_EQ(a.info.help.lines, (strvec{"First line,    joined.", "", "  Indented."}));
    const VarFileEntry& b = r.entries[1];
    EXPECT_EQ(b.info.flags, VAR_READONLY | VAR_STRING);
    // A readonly entry goes straight from its attributes to the help, so the NULL in this one is
    // the help label and not a default.
    EXPECT_EQ(b.default_line, std::nullopt);
    EXPECT_EQ(b.info.help.label, std::nullopt);
    // The value an entry gets when it gives no GUI_MAX.
    EXPECT_EQ(b.info.gui_max, 100);
}

TEST(VarDesc, VersionLines) {
    struct Case {
        const char* name;
        const char* text;
        bool matched;
        // The versions that did not match, in file order, up to the first match. With 3.9, 4.0 and
        // 5 only "3.9" is kept, since 4.0 matches before 5 is reached.
        strvec seen;
    };
    const Case cases[] = {
        {"the short version matches the long one", "version 4.0\n", true, {}},
        {"a longer version is compared over the program's", "Version 4.0.0.1\n", true, {}},
        {"too short to compare", "version 4\n", false, {"4"}},
        {"another version, then ours", "version 3.9\nversion 4.0\nversion 5\n", true, {"3.9"}},
        {"no version line", "--\nx\nreadonly\nL\n%%\n", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VarFileParse r = parse(c.text);
        EXPECT_EQ(r.version_matched, c.matched);
        EXPECT_EQ(r.seen_versions, c.seen);
    }
}

TEST(VarDesc, LoadReportsVersionsButKeepsTheEntries) {
    GuiFake gui;
    const std::string entry = var_entry("kept", "tty, string", "yes");
    // The status is -1 for want of a version line, yet the entry is stored and its default
    // applied. A caller cannot take -1 to mean that nothing was loaded.
    EXPECT_EQ(load_descriptions_text(entry), -1);
    EXPECT_TRUE(was_reported(gui, catalogue_text(27277)));
    EXPECT_NE(find_var_info("kept"), nullptr);
    EXPECT_EQ(value("kept"), "yes");

    EXPECT_EQ(load_descriptions_text("version 3.9\nversion 4\n" + entry), -1);
    EXPECT_TRUE(was_reported(gui, catalogue_text(27276, "3.9, 4", "4.0.0")));

    // Drops the two earlier reports so that the check for no boxes speaks of the third load alone.
    gui.rec().boxes.clear();
    EXPECT_EQ(load_descriptions_text("version 4.0\n" + entry), 0);
    EXPECT_TRUE(gui.rec().boxes.empty());
}

TEST(VarDesc, DefectsInTheFileAreFatalAndNameFileAndLine) {
    GuiFake gui;
    TempFile f("version 4.0\n" + var_entry("first", "tty, string", "one") +
               "--\nsecond\ntty, strng\nnone\nL\n%%\n");
    // Caught by hand instead of with EXPECT_THROW, because the exit code carried by the exception
    // is checked too.
    try {
        (void)load_var_descriptions(f.path());
        FAIL() << "the program went on";
    } catch (const ov_exit_request& e) {
        EXPECT_EQ(e.code, -1);  // the end of a fatal error: status 1
    }
    EXPECT_TRUE(was_reported(gui, catalogue_text(27264, f.path().c_str(), 11, "strng")));
    // What came before the defect was read.
    EXPECT_NE(find_var_info("first"), nullptr);
    // The default is in place as well, so a fatal defect does not undo the entries read ahead of
    // it.
    EXPECT_EQ(value("first"), "one");
}

TEST(VarDesc, WhereTheFileCannotBeRead) {
    GuiFake gui;
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char dir[] = "/tmp/ov-vardir-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string missing = std::string(dir) + "/variable";

    // Each cause has its own status: -3 for an empty path, -2 for a directory and -1 for a file
    // that does not exist.
    EXPECT_EQ(load_var_descriptions(""), -3);
    // Standard input is no terminal: nothing is said.
    ov_engine().engine_flags |= EF_NOT_TTY;
    EXPECT_EQ(load_var_descriptions(dir), -2);
    EXPECT_EQ(load_var_descriptions(missing), -1);
    EXPECT_TRUE(gui.rec().boxes.empty());
    // On a terminal the program stops, naming the path.
    ov_engine().engine_flags &= ~EF_NOT_TTY;
    EXPECT_THROW((void)load_var_descriptions(dir), ov_exit_request);
    EXPECT_TRUE(was_reported(gui, catalogue_text(26641, dir)));
    EXPECT_THROW((void)load_var_descriptions(missing), ov_exit_request);
    ASSERT_FALSE(gui.rec().boxes.empty());
    // rfind from position 0 tests for a prefix, as the report may go on after the catalogue text.
    EXPECT_EQ(gui.rec().boxes.back().text.rfind(catalogue_text(26897, missing.c_str()), 0), 0u);
    // Works because the directory is still empty: "variable" was only named and not created.
    rmdir(dir);
}

TEST(VarDesc, DefaultsAppliedAtLoad) {
    setenv("OV_TEST_FROM_ENV", "outside", 1);
    // The hook below holds a reference to this variable, so each row can change the answer for
    // is_gui without installing a new hook.
    std::optional<std::string> is_gui = "1";
    var_hooks().magic_var = [&](std::string_view n) -> std::optional<std::string> {
        if (n == "is_gui") return is_gui;
        return std::nullopt;
    };
    struct Case {
        const char* name;
        const char* var;
        const char* attributes;
        const char* default_line;
        const char* is_gui;  // the computed variable's value
        const char* preset;  // set before the load; null: not
        const char* want;    // the variable afterwards; null: unset
        const char* stored;  // the stored default; null: none
    };
    // A test such as "is_gui?78:80" picks 78 for "1" and 80 for "0". In a list the choice is made
    // per item: "a, is_gui?b:c,d" with "0" becomes a, c and d, stored as "a,c,d". For a name the
    // hook does not know, the part before the question mark is the value. Boolean rows have no
    // stored default even where the variable ends up set.
    const Case cases[] = {
        {"a boolean true is set without a value", "b1", "tty, boolean", "True", "1", nullptr, "",
         nullptr},
        {"a boolean false stays unset", "b2", "tty, boolean", "false", "1", nullptr, nullptr,
         nullptr},
        {"none sets nothing", "b3", "tty, string", "None of it", "1", nullptr, nullptr, nullptr},
        {"*true only when not yet set", "b4", "tty, boolean", "*true", "1", "before", "before",
         nullptr},
        {"*true when unset sets it", "b5", "tty, boolean", "* true", "1", nullptr, "", nullptr},
        {"*true takes an environment value over", "OV_TEST_FROM_ENV", "tty, boolean", "*true", "1",
         nullptr, "outside", nullptr},
        {"a boolean of is_gui in the windows", "b6", "tty, boolean", "is_gui", "1", nullptr, "",
         nullptr},
        {"a boolean of is_gui in the terminal", "b7", "tty, boolean", "is_gui", "0", nullptr,
         nullptr, nullptr},
        {"a number chosen by is_gui, true", "n1", "tty, numeric", "is_gui?78:80", "1", nullptr,
         "78", "78"},
        {"a number chosen by is_gui, false", "n2", "tty, numeric", "is_gui?78:80", "0", nullptr,
         "80", "80"},
        {"a false test without a false text gives nothing", "s1", "tty, string", "is_gui?x", "0",
         nullptr, "", nullptr},
        {"a name that is not computed stands for itself", "s2", "tty, string", "plain?a:b", "1",
         nullptr, "plain", "plain"},
        {"a string default", "s3", "tty, string", "two words", "1", nullptr, "two words",
         "two words"},
        {"an empty default takes the environment's value", "OV_TEST_FROM_ENV", "tty, string", "",
         "1", nullptr, "outside", "outside"},
        {"list items are resolved one by one", "m1", "tty, multivalue", "a, is_gui?b:c,d", "0",
         nullptr, "a,c,d", "a,c,d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)unset_var(OptionListId::set_options, c.var);
        // Has to come after the unset above and before the load, since a default with a star
        // depends on whether the variable is already set.
        if (c.preset) {
            ASSERT_EQ(set_var(c.var, "=", c.preset), 0);
        }
        is_gui = c.is_gui;
        std::string entry =
            "--\n" + std::string(c.var) + "\n" + c.attributes + "\n" + c.default_line + "\n";
        // A multivalue entry must give its number of choices after the default, or the reader
        // stops with a defect. One choice named "x" without help text is enough.
        if (std::string_view(c.attributes).find("multivalue") != std::string_view::npos)
            entry += "1\nx\n%%\n";
        entry += "L\n%%\n";
        ASSERT_EQ(load_descriptions_text("version 4.0\n" + entry), 0);
        if (c.want)
            EXPECT_EQ(value(c.var), std::optional<std::string>(c.want));
        else
            EXPECT_EQ(value(c.var), std::nullopt);
        // The default kept in the description is checked apart from the variable, because the two
        // can differ: "is_gui?x" with "0" sets an empty value but stores no default.
        const VariableInfo* info = find_var_info(c.var);
        ASSERT_NE(info, nullptr);
        if (c.stored)
            EXPECT_EQ(info->default_value, std::optional<std::string>(c.stored));
        else
            EXPECT_EQ(info->default_value, std::nullopt);
    }
    // The environment belongs to the whole process, so the name is removed for the tests that
    // follow.
    unsetenv("OV_TEST_FROM_ENV");
}

TEST(VarDesc, ABadBooleanDefaultIsFatal) {
    GuiFake gui;
    // "maybe" is the fifth line: version, "--", name, attributes, default. The word itself is
    // legal to the reader; it fails when the default is applied to a boolean.
    TempFile f("version 4.0\n--\nb\ntty, boolean\nmaybe\nL\n%%\n");
    EXPECT_THROW((void)load_var_descriptions(f.path()), ov_exit_request);
    EXPECT_TRUE(was_reported(gui, f.path() + ": line 5, bad boolean: maybe"));
}

TEST(VarDesc, HelpOfAVariable) {
    ASSERT_EQ(load_descriptions_text("version 4.0\n"
                                     "--\nsort\ntty, multivalue\nnone\n2\n"
                                     "date\nBy date.\n%%\n"
                                     "NULL\nNot sorted.\n%%\n"
                                     "Sorting\n"
                                     "How folders are sorted; see\n"
                                     "~#summary_fmt~var#~ and ~#the sort command~cmd#~.\n"
                                     "\n"
                                     "  An example.\n"
                                     "%%\n"),
              0);
    // Mode 0 keeps the line breaks of the file. The choices follow the help, and a choice labelled
    // NULL appears with nothing before its colon.
    ov_engine().gui_mode = 0;
    EXPECT_EQ(print_var_help("sort"), catalogue_text(27281, "\n", "sort") +
                                          "How folders are sorted; see\n"
                                          "summary_fmt and the sort command.\n"
                                          "\n"
                                          "  An example.\n"
                                          "\n" +
                                          catalogue_text(27396, "sort") +
                                          "  date:\n    By date.\n\n"
                                          "  :\n    Not sorted.\n\n");
    ASSERT_EQ(var_help_links().size(), 2u);
    // The offsets of a link count from the start of the whole printed text, heading included, so
    // the text is fetched again, this time by the entry's index.
    std::string text = *print_var_help(0);
    const HelpLink& l = var_help_links()[1];
    // The end is one past the last character, hence end - start as the length.
    EXPECT_EQ(text.substr(l.start, l.end - l.start), "the sort command");
    EXPECT_EQ(l.category, 3);

    // In the windows, lines of a paragraph flow into one.
    ov_engine().gui_mode = 1;
    std::string flowed = print_var_help("sort");
    // Only the first paragraph is compared, up to the first empty line, since the joining of lines
    // stops there.
    EXPECT_EQ(flowed.substr(0, flowed.find("\n\n")),
              catalogue_text(27281, "", "sort") +
                  "How folders are sorted; see summary_fmt and the sort command.");

    // One entry was loaded, so index 1 is past the end and gives nothing. An unknown name gives a
    // message to show instead.
    EXPECT_EQ(print_var_help(1), std::nullopt);
    EXPECT_EQ(print_var_help("nosuch"), catalogue_text(27279, "nosuch", "orvex"));
}

TEST(VarDesc, HelpLinks) {
    struct Case {
        const char* name;
        const char* text;
        const char* clean;
        // Start, end and category, with positions counted in the cleaned text. In "see
        // ~#folder~var#~ now" the word takes 4 to 10 once the marks are gone.
        std::vector<std::tuple<size_t, size_t, int>> links;
    };
    // var, ui and cmd give 1, 2 and 3; an unknown or absent category gives 0, but the link is
    // kept. A closing mark without an opening one remains as text.
    const Case cases[] = {
        {"a link to a variable", "see ~#folder~var#~ now", "see folder now", {{4, 10, 1}}},
        {"the three categories",
         "~#a~var#~~#b~ui#~~#c~cmd#~",
         "abc",
         {{0, 1, 1}, {1, 2, 2}, {2, 3, 3}}},
        {"an unknown category keeps its place", "~#x~other#~!", "x!", {{0, 1, 0}}},
        {"no category", "~#plain#~", "plain", {{0, 5, 0}}},
        {"a link left open ends with the text", "a ~#b c", "a b c", {{2, 5, 0}}},
        {"a lone tilde is text", "~ and #~", "~ and #~", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MarkedHelp m = mark_help_links(c.text);
        EXPECT_EQ(m.text, c.clean);
        std::vector<std::tuple<size_t, size_t, int>> got;
        for (const HelpLink& l : m.links) got.emplace_back(l.start, l.end, l.category);
        EXPECT_EQ(got, c.links);
    }
    // Past the 25th, links lose their marks but are not kept.
    std::string many, clean;
    // Each round leaves "w " in the cleaned text, so link i starts at 2 * i. The last one kept has
    // i = 24 and starts at 48.
    for (int i = 0; i < 30; ++i) {
        many += "~#w#~ ";
        clean += "w ";
    }
    MarkedHelp m = mark_help_links(many);
    EXPECT_EQ(m.text, clean);
    ASSERT_EQ(m.links.size(), help_link_max);
    EXPECT_EQ(m.links.back().start, 48u);

    HelpCategory hc = help_category("the sort command~cmd");
    EXPECT_EQ(hc.category, 3);
    // cut is where the visible text ends: "the sort command" has 16 characters before the tilde.
    // Without a category it is the full length, 5 for "plain".
    EXPECT_EQ(hc.cut, 16u);
    EXPECT_EQ(help_category("plain").cut, 5u);
}

}  // namespace
