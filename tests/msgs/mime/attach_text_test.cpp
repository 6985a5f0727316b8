/*
 * Checks the text type used for the fields of attachment records, which behaves like a string
 * while its copies share storage. The first test compares it with std::string in content, size and
 * conversions; the others check that a change to one copy never reaches the others. Parameter
 * lists follow the same scheme.
 */
#include "msgs/mime/attach_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "msgs/mime/mime_params.h"

namespace {

TEST(AttachText, ReadsLikeAString) {
    const std::string long_text(300, 'x');
    const struct {
        const char* what;
        std::string value;
    } cases[] = {
        {"empty", ""}, {"short", "7bit"}, {"long", long_text}, {"with a NUL", std::string("a\0b", 3)},
    };
    // The text with a NUL inside keeps all 3 bytes when it comes from a string or a view, but only
    // "a" when it comes from a char pointer, which carries no length.
    for (const auto& c : cases) {
        attach_text from_string, from_view, from_chars;
        from_string = c.value;
        from_view = std::string_view(c.value);
        from_chars = c.value.c_str();
        for (const attach_text* t : {&from_string, &from_view}) {
            EXPECT_EQ(t->empty(), c.value.empty()) << c.what;
            EXPECT_EQ(t->size(), c.value.size()) << c.what;
            EXPECT_EQ(std::string(t->data(), t->size()), c.value) << c.what;
            EXPECT_EQ(t->c_str()[t->size()], '\0') << c.what;
            EXPECT_TRUE(*t == c.value) << c.what;
            EXPECT_TRUE(c.value == *t) << c.what;
            EXPECT_FALSE(*t != std::string_view(c.value)) << c.what;
            const std::string as_string = *t;
            const std::string_view as_view = *t;
            EXPECT_EQ(as_string, c.value) << c.what;
            EXPECT_EQ(as_view, c.value) << c.what;
            EXPECT_EQ("<" + *t + ">", "<" + c.value + ">") << c.what;
        }
        // A C string ends at its NUL.
        EXPECT_EQ(from_chars.view(), std::string_view(c.value.c_str())) << c.what;
    }
    attach_text none;
    // A null char pointer counts as empty text, and c_str still returns a valid empty string.
    none = static_cast<const char*>(nullptr);
    EXPECT_TRUE(none.empty());
    EXPECT_STREQ(none.c_str(), "");
}

TEST(AttachText, CopiesShareAndChangesStayApart) {
    attach_text a;
    a = "text/plain; charset=utf-8";
    attach_text b = a;
    EXPECT_TRUE(b.shares(a));
    attach_text c;
    c = a;
    EXPECT_TRUE(c.shares(a));
    b = "text/html";
    EXPECT_EQ(a, "text/plain; charset=utf-8");
    EXPECT_EQ(c, "text/plain; charset=utf-8");
    EXPECT_EQ(b, "text/html");
    // A value taken from the text itself.
    c = c.view().substr(12);
    EXPECT_EQ(c, "charset=utf-8");
    EXPECT_EQ(a, "text/plain; charset=utf-8");
    const attach_text& same = a;
    // Assigning a text to itself must not release the storage it is about to take over.
    a = same;
    EXPECT_EQ(a, "text/plain; charset=utf-8");
    attach_text moved = std::move(a);
    EXPECT_EQ(moved, "text/plain; charset=utf-8");
    moved.clear();
    EXPECT_TRUE(moved.empty());
    EXPECT_EQ(c, "charset=utf-8");
}

TEST(AttachText, ParameterListsShareUntilChanged) {
    mime_params first;
    mime_param_add(first, "charset", "utf-8");
    mime_params second;
    mime_params_copy(second, first);
    EXPECT_TRUE(second.pairs.shares(first.pairs));
    mime_param_add(second, "format", "flowed");
    ASSERT_EQ(first.pairs.size(), 1u);
    ASSERT_EQ(second.pairs.size(), 2u);
    EXPECT_EQ(second.pairs[0].value, "utf-8");
    EXPECT_EQ(second.pairs[1].name, "format");
    EXPECT_FALSE(first.pairs == second.pairs);
    // This pointer leads into storage that both lists shared at first. It must stay valid after
    // the second list is freed.
    const std::string* charset = mime_param_get("charset", first);
    mime_params_free(second);
    ASSERT_NE(charset, nullptr);
    EXPECT_EQ(*charset, "utf-8");
    EXPECT_TRUE(second.pairs.empty());
    mime_params third;
    mime_param_add(third, "charset", "utf-8");
    // Lists built separately are equal by content although they share nothing.
    EXPECT_TRUE(third.pairs == first.pairs);
    EXPECT_FALSE(third.pairs.shares(first.pairs));
}

}  // namespace
