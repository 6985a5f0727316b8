// The built-in variable table against the library file "variable": the
// two must describe the same variables the same way.
#include "shell/vartab.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_desc.h"
#include "support/gui_fake.h"

namespace {

// Read in binary so that the parser gets the bytes as they stand in the file. A file that cannot
// be opened gives an empty string.
std::string library_file() {
    std::ifstream in(std::string(OV_SOURCE_LIB_DIR) + "/" + var_file_name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parses the library file afresh for each test. A parse error fails SetUp, and the test body is
// then not run, so the tests can count on a complete parse.
class LibraryVariables : public ::testing::Test {
protected:
    void SetUp() override {
        parsed_ = parse_var_file(library_file(), version_text(true), version_text(false));
        ASSERT_FALSE(parsed_.error)
            << "line " << parsed_.error->line << ": " << parsed_.error->word;
        // emplace keeps the first entry of a name and ignores later ones. A repeated name
        // therefore makes the map smaller than the list, which the first test checks.
        for (const VarFileEntry& e : parsed_.entries) by_name_.emplace(e.info.name, &e);
    }
    VarFileParse parsed_;
    // Points into parsed_.entries, so that vector must not change after SetUp.
    std::map<std::string, const VarFileEntry*> by_name_;
};

// Checks both directions: first that each table row has a description with the same flags, then
// that each description belongs to a row.
TEST_F(LibraryVariables, EveryRowIsDescribedAndEveryDescriptionIsARow) {
    EXPECT_TRUE(parsed_.version_matched);
    EXPECT_EQ(by_name_.size(), parsed_.entries.size()) << "a name described twice";
    for (const VariableEntry& row : variable_table) {
        SCOPED_TRACE(row.name);
        auto it = by_name_.find(row.name);
        // An ASSERT, since the next check dereferences the iterator.
        ASSERT_NE(it, by_name_.end()) << "no description";
        // The file has no words for the two marks.
        EXPECT_EQ(it->second->info.flags, row.flags & ~(VAR_MARK_200 | VAR_MARK_400));
    }
    for (const VarFileEntry& e : parsed_.entries)
        EXPECT_NE(find_var_entry(e.info.name), nullptr)
            << e.info.name << " is not a built-in variable";
}

TEST_F(LibraryVariables, DescriptionsAreComplete) {
    for (const VarFileEntry& e : parsed_.entries) {
        SCOPED_TRACE(e.info.name);
        const uint32_t f = e.info.flags;
        EXPECT_FALSE(e.info.help.lines.empty()) << "no help text";
        EXPECT_TRUE(e.info.help.label) << "no label";
        // Holds both ways: a readonly variable must have no default line, and the others must have
        // one.
        EXPECT_EQ(e.default_line.has_value(), !(f & VAR_READONLY));
        if (f & (VAR_MULTIVALUE | VAR_SINGLEVALUE)) {
            EXPECT_FALSE(e.info.choices.empty());
            for (const VarHelp& c : e.info.choices) EXPECT_FALSE(c.lines.empty()) << *c.label;
        }
        // Links to variables lead to variables there are.
        for (const std::string& line : e.info.help.lines) {
            // Gives the text to show together with links as start and end offsets into it. The end
            // is one past the last character, hence the length end - start in the lookup.
            MarkedHelp m = mark_help_links(line);
            for (const HelpLink& l : m.links) {
                if (l.category == 1) {
                    EXPECT_NE(find_var_entry(m.text.substr(l.start, l.end - l.start)), nullptr)
                        << line;
                }
            }
        }
        const VariableEntry& row = *find_var_entry(e.info.name);
        if (row.synonym) {
            // A synonym's help leads to the variable it stands for.
            std::string text;
            // Joined so that the link may be on whichever line of the help. For filec the text
            // looked for is ~#complete~var#~.
            for (const std::string& line : e.info.help.lines) text += line + " ";
            EXPECT_NE(text.find(std::string("~#") + row.synonym + "~var#~"), std::string::npos);
        }
    }
}

// Goes through the real loader, which also applies the defaults. A default that was refused with a
// report would leave a message box in the fake GUI.
TEST_F(LibraryVariables, TheDefaultsApplyWithoutComplaint) {
    GuiFake gui;
    ASSERT_EQ(load_var_descriptions(std::string(OV_SOURCE_LIB_DIR) + "/" + var_file_name), 0);
    EXPECT_TRUE(gui.rec().boxes.empty());
    EXPECT_STREQ(get_var(var_name("folder")), "~/Mail");
    EXPECT_STREQ(get_var(var_name("folder_type")), "standard");
    // A null option means unset, so warning is off after loading.
    EXPECT_EQ(find_option(OptionListId::set_options, var_name("warning")), nullptr);
    EXPECT_EQ(var_descriptions().size(), variable_table_size);
}

TEST(VarTab, EachNameOnce) {
    std::set<std::string_view> names;
    // insert reports false in second when the name is already there, and the message then names
    // the repeated row.
    for (const VariableEntry& row : variable_table)
        EXPECT_TRUE(names.insert(row.name).second) << row.name;
}

TEST(VarTab, SynonymsAndLookups) {
    EXPECT_STREQ(var_synonym(*find_var_entry("filec")).name, "complete");
    // A name that is no synonym gives its own row, so callers need not ask first.
    EXPECT_STREQ(var_synonym(*find_var_entry("complete")).name, "complete");
    EXPECT_EQ(find_var_entry("Folder"), nullptr);  // names compare with case
    EXPECT_EQ(var_table_flags("cwd"), VAR_EVERY_UI | VAR_READONLY | VAR_STRING);
    // An unknown name gives no flags at all rather than an error.
    EXPECT_EQ(var_table_flags("nosuch"), 0u);
    // Checked when the test is compiled, so a row added after oync_user stops the build and not
    // just the test.
    static_assert(var_row_index("oync_user") == variable_table_size - 1);
    static_assert(var_table_flags("status") == (VAR_EVERY_UI | VAR_READONLY | VAR_NUMERIC));
}

}  // namespace
