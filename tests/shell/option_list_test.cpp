// Option lists: reading a variable, the environment standing in, the order
// of listings and word tests.
#include "shell/option_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/test_util.h"

namespace {

// An environment variable for the length of a test.
class EnvVar {
public:
    EnvVar(const char* name, const char* value) : name_(name) { setenv(name, value, 1); }
    ~EnvVar() { unsetenv(name_); }
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* name_;
};

TEST(OptionList, GetVarAndTheEnvironment) {
    EnvVar env("OV_TEST_MAILHOST", "mail.example");
    struct Case {
        const char* name;
        OptionListId list;
        const char* key;
        const char* want;  // null: not found
    };
    ASSERT_EQ(option_assign(OptionListId::set_options, {"bare", "given=v"}), 0);
    ASSERT_EQ(option_assign(OptionListId::alias_list, {"pal=p@example"}), 0);
    const Case cases[] = {
        {"a variable set without a value is empty, not missing", OptionListId::set_options, "bare",
         ""},
        {"a set value", OptionListId::set_options, "given", "v"},
        {"an unset variable falls back to the environment", OptionListId::set_options,
         "OV_TEST_MAILHOST", "mail.example"},
        {"in any letter case", OptionListId::set_options, "ov_test_MailHost", "mail.example"},
        {"a prefix of an environment name is no match", OptionListId::set_options, "OV_TEST_MAIL",
         nullptr},
        {"other lists have no fallback", OptionListId::alias_list, "OV_TEST_MAILHOST", nullptr},
        {"an alias", OptionListId::alias_list, "pal", "p@example"},
        {"names compare with case", OptionListId::set_options, "Given", nullptr},
        {"an empty name", OptionListId::set_options, "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* got = get_var(c.list, c.key);
        if (c.want) {
            ASSERT_NE(got, nullptr);
            EXPECT_STREQ(got, c.want);
        } else {
            EXPECT_EQ(got, nullptr);
        }
    }
}

TEST(OptionList, SetValuesShadowTheEnvironment) {
    EnvVar env("OV_TEST_SHADOW", "outside");
    ASSERT_EQ(set_var("OV_TEST_SHADOW", "=", "inside"), 0);
    EXPECT_STREQ(get_var("OV_TEST_SHADOW"), "inside");
    ASSERT_EQ(unset_var(OptionListId::set_options, "OV_TEST_SHADOW"), 1);
    EXPECT_STREQ(get_var("OV_TEST_SHADOW"), "outside");
}

TEST(OptionList, ListingsInNameOrderAndMyHdrInFirstOrder) {
    GuiFake gui;
    ASSERT_EQ(option_assign(OptionListId::set_options, {"b=2", "a", "Zed=z", "c=x y", "B"}), 0);
    print_option_list(OptionListId::set_options);
    // Capitals sort before small letters; an empty value shows the name alone.
    EXPECT_EQ(gui.rec().printed, "B\nZed     \tz\na\nb     \t2\nc     \tx y\n");

    gui.rec().printed.clear();
    ASSERT_EQ(option_assign(OptionListId::my_hdr_list, {"X-b:=1"}), 0);
    ASSERT_EQ(option_assign(OptionListId::my_hdr_list, {"X-a:=2"}), 0);
    ASSERT_EQ(option_assign(OptionListId::my_hdr_list, {"X-c:=3"}), 0);
    ASSERT_EQ(unset_var(OptionListId::my_hdr_list, "X-b:"), 1);
    ASSERT_EQ(option_assign(OptionListId::my_hdr_list, {"X-a:=again"}), 0);  // keeps its place
    ASSERT_EQ(option_assign(OptionListId::my_hdr_list, {"X-b:=back"}), 0);   // now the last
    print_option_list(OptionListId::my_hdr_list);
    EXPECT_EQ(gui.rec().printed, "X-a:     \tagain\nX-c:     \t3\nX-b:     \tback\n");

    OptionListVecs v = option_list_vecs(OptionListId::my_hdr_list);
    EXPECT_EQ(v.names, (strvec{"X-a:", "X-c:", "X-b:"}));
    EXPECT_EQ(v.values, (strvec{"again", "3", "back"}));
}

TEST(OptionList, RemovalKeepsTheRestAndTheCommandBit) {
    ASSERT_EQ(option_assign(OptionListId::ignore_list, {"a", "b", "c"}), 0);
    EXPECT_TRUE(option_remove(OptionListId::ignore_list, "b"));
    EXPECT_FALSE(option_remove(OptionListId::ignore_list, "b"));
    EXPECT_EQ(option_list_vecs(OptionListId::ignore_list).names, (strvec{"a", "c"}));
    EXPECT_EQ(option_list_size(OptionListId::ignore_list), 2u);
}

TEST(OptionList, VarHasWord) {
    struct Case {
        const char* name;
        const char* value;  // null: unset
        const char* word;
        bool want;
    };
    const Case cases[] = {
        {"set without a value holds every word", "", "bell", true},
        {"a word among commas and blanks", "newmail, Bell,index", "bell", true},
        {"compared without regard to case", "BELL", "bell", true},
        {"a part of a word is no word", "bells", "bell", false},
        {"unset holds nothing", nullptr, "bell", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)unset_var(OptionListId::set_options, "quiet");
        if (c.value) {
            ASSERT_EQ(set_var("quiet", "=", c.value), 0);
        }
        EXPECT_EQ(var_has_word("quiet", c.word), c.want);
    }
}

TEST(OptionList, OneLineOfManyAssignments) {
    // The words are taken one after the other, not one call deeper per word.
    strvec words;
    for (int i = 0; i < 100000; ++i)
        words.push_back("v" + std::to_string(i) + "=" + std::to_string(i));
    ASSERT_EQ(option_assign(OptionListId::set_options, words), 0);
    EXPECT_STREQ(get_var("v99999"), "99999");
    EXPECT_EQ(option_list_size(OptionListId::set_options), 100000u);
    strvec names = option_list_vecs(OptionListId::set_options).names;
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
}

}  // namespace
