/*
 * Sets, adds to and reads back header fields of a composition, and prompts for a header's value at
 * a simulated terminal. Most tests first assemble the headers, after which a field is the value of
 * a node in the header list; the priority tests work on a composition that has not been assembled.
 * Changes are checked in two places: in the list itself, for the name, number and order of
 * headers, and through callbacks, which report that something changed. The prompt tests feed keys
 * through TypedKeys and compare the returned answer.
 */
#include "msgs/compose/compose_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "general/callback.h"
#include "general/ov_strings.h"
#include "msgs/compose/compose_fixture.h"

namespace {

using Strings = strvec;

// A composition whose headers are assembled: its fields are header values.
class Fields : public ComposeTest {
protected:
    // assemble_headers() has to run before the tests look for nodes such as Date or To, because
    // they inspect the header list and not the raw fields.
    Composition& assembled() {
        Composition& c = start();
        assemble_headers(c);
        return c;
    }
};

struct PriorityCase {
    const char* name;
    std::vector<std::optional<std::string>> settings;  // set_priority in turn
    const char* headers;                               // Priority headers afterwards
    const char* priority;                              // get_priority
};

class Priorities : public Fields, public ::testing::WithParamInterface<PriorityCase> {};

TEST_P(Priorities, OneHeaderOfTheRightName) {
    const PriorityCase& c = GetParam();
    // This composition becomes the current one. set_priority() below is given a null pointer, so
    // it is the current composition that it changes.
    Composition& comp = start();
    int notices = 0;
    (void)add_callback(
        "compose_state", CB_VARIABLE,
        [](void* d, callback_event*) {
            ++*static_cast<int*>(d);
            return 0;
        },
        &notices);
    for (const auto& s : c.settings)
        set_priority(nullptr, s ? std::optional<std::string_view>(*s) : std::nullopt);
    std::string got;
    // Both header names are collected in list order. A leftover header of the other form would
    // lengthen the string and fail the comparison.
    for (const HeaderNode& n : comp.headers)
        if (ci_equal(n.name, "Priority") || ci_equal(n.name, "X-Ov-Priority"))
            got += n.name + "=" + n.value + ";";
    EXPECT_EQ(got, c.headers);
    EXPECT_EQ(get_priority(&comp), c.priority);
    // One notice is due for each call, including a call that removes the header.
    EXPECT_EQ(notices, static_cast<int>(c.settings.size()));
}

// The form follows the raw length: "1" is one character and becomes Priority, while " 1" has two
// and becomes X-Ov-Priority. The blank is dropped only from the stored value, which is 1 in both.
INSTANTIATE_TEST_SUITE_P(
    Cases, Priorities,
    ::testing::Values(
        PriorityCase{"OneCharacter", {"1"}, "Priority=1;", "1"},
        PriorityCase{"AWord", {"urgent"}, "X-Ov-Priority=urgent;", "urgent"},
        PriorityCase{
            "AWordReplacesOneCharacter", {"1", "urgent"}, "X-Ov-Priority=urgent;", "urgent"},
        PriorityCase{"OneCharacterReplacesAWord", {"urgent", "2"}, "Priority=2;", "2"},
        PriorityCase{"LeadingBlanksCountForTheForm", {" 1"}, "X-Ov-Priority=1;", "1"},
        PriorityCase{"EmptyRemovesBoth", {"1", ""}, "", ""},
        PriorityCase{"NothingRemovesBoth", {"urgent", std::nullopt}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fields, GetPriorityPrefersTheLongFormReadBackFromAFile) {
    Composition& c = start();
    // The nodes are pushed directly, with the blank or tab that can follow the colon in a file.
    // get_priority() has to drop it, and has to prefer the second header although Priority comes
    // first in the list.
    c.headers.push_back(new_header("Priority", " 3"));
    c.headers.push_back(new_header("X-Ov-Priority", "\tlow"));
    EXPECT_EQ(get_priority(&c), "low");
    EXPECT_EQ(get_priority(nullptr), "low") << "the current composition";
}

TEST_F(Fields, ReceiptOnTwiceKeepsOneHeaderAfterDate) {
    Composition& c = assembled();
    set_return_receipt(&c, true, "back@example.org");
    // Turning the receipt on again without an address must neither add a second header nor lose
    // the address given before.
    set_return_receipt(&c, true, std::nullopt);
    EXPECT_EQ(std::next(c.headers.begin())->name, "Date");
    size_t count = 0;
    for (const HeaderNode& n : c.headers) count += n.name == "Return-Receipt-To";
    EXPECT_EQ(count, 1u);
    auto after_date = std::next(c.headers.begin(), 2);
    EXPECT_EQ(after_date->name, "Return-Receipt-To");
    EXPECT_EQ(after_date->value, "back@example.org");
    set_return_receipt(&c, false, std::nullopt);
    EXPECT_EQ(find_header(c.headers, "Return-Receipt-To"), nullptr);
    EXPECT_TRUE(c.comp_flags2 & CF2_RETURN_RECEIPT_OFF);
    // An address of blanks counts as none, so the one remembered from before the receipt was
    // turned off is used again.
    set_return_receipt(&c, true, "  ");
    EXPECT_EQ(find_header(c.headers, "Return-Receipt-To")->value, "back@example.org")
        << "the remembered address comes back";
}

TEST_F(Fields, AddressFieldsComeBackSortedWithoutRepeats) {
    Composition& c = assembled();
    // An address field is split, sorted and freed of repeats when read: "bob, al, bob" gives al
    // and bob. The subject below stays one string although it holds a comma.
    store_field(c, FIELD_TO, "bob, al, bob");
    EXPECT_EQ(get_compose_field(c, FIELD_TO), (Strings{"al", "bob"}));
    store_field(c, FIELD_SUBJECT, "a, b");
    EXPECT_EQ(get_compose_field(c, FIELD_SUBJECT), Strings{"a, b"});
    store_field(c, FIELD_CC, " \n\t");
    EXPECT_EQ(get_compose_field(c, FIELD_CC), std::nullopt);
}

TEST_F(Fields, SettingJoinsCleansAndFoldsAddresses) {
    Composition& c = assembled();
    std::vector<std::pair<int, void*>> events;
    // "recipients" covers the address fields and "subject" the subject. Both callbacks append to
    // the same vector, so it also records their order.
    for (const char* key : {"recipients", "subject"})
        (void)add_callback(
            key, CB_COMPOSITION,
            [](void* d, callback_event* e) {
                static_cast<std::vector<std::pair<int, void*>>*>(d)->emplace_back(e->event,
                                                                                  e->data);
                return 0;
            },
            &events);
    // Eight addresses of 19 characters make 152 before any separator, too long for one line of 73
    // columns, so a fold must appear. The ninth entry is blank and is left out, so the count is 8.
    Strings many;
    for (int i = 0; i < 8; ++i) many.push_back("person" + std::to_string(i) + "@example.org");
    many.push_back("  ");
    set_compose_field(c, FIELD_CC, many);
    const std::string cc = field_text(c, FIELD_CC);
    EXPECT_NE(cc.find(",\n\t"), std::string::npos) << "folded to 73 columns";
    EXPECT_EQ(count_addresses(cc), 8u);
    // A field that holds no addresses takes just the first string of the list.
    set_compose_field(c, FIELD_SUBJECT, Strings{"first", "second"});
    EXPECT_EQ(field_text(c, FIELD_SUBJECT), "first");
    EXPECT_EQ(events, (std::vector<std::pair<int, void*>>{{FIELD_CC, &c}, {FIELD_SUBJECT, &c}}));
}

TEST_F(Fields, NothingEmptiesAFieldButKeepsItsHeader) {
    Composition& c = assembled();
    store_field(c, FIELD_TO, "al@example.org");
    // The node stays in the list with an empty value. Bcc, which is empty already, gains no node
    // from the same call below.
    set_compose_field(c, FIELD_TO, std::nullopt);
    ASSERT_NE(find_header(c.headers, "To"), nullptr);
    EXPECT_EQ(field_text(c, FIELD_TO), "");
    const size_t before = c.headers.size();
    set_compose_field(c, FIELD_BCC, std::nullopt);
    EXPECT_EQ(c.headers.size(), before) << "an empty field given nothing is left alone";
}

TEST_F(Fields, AddingAppendsToAddressFieldsOnly) {
    Composition& c = assembled();
    add_compose_field(c, FIELD_TO, "al@example.org");
    add_compose_field(c, FIELD_TO, "bob@example.org");
    EXPECT_EQ(field_text(c, FIELD_TO), "al@example.org, bob@example.org");
    store_field(c, FIELD_SUBJECT, "kept");
    add_compose_field(c, FIELD_SUBJECT, "more");
    EXPECT_EQ(field_text(c, FIELD_SUBJECT), "kept");
}

TEST_F(Fields, AResendsAddressFieldsAreItsResentHeaders) {
    Composition& c = start(CF_FORWARD, CF2_UNEDITED);
    // The recipient is set before the headers are assembled, since that step puts it under
    // Resent-To. FIELD_TO then reads and names the resent header, while the subject keeps its
    // usual name.
    c.fields[FIELD_TO] = "zed@example.org";
    assemble_headers(c);
    EXPECT_EQ(find_header(c.headers, "To"), nullptr);
    EXPECT_EQ(find_header(c.headers, "Resent-To")->value, "zed@example.org");
    EXPECT_EQ(field_text(c, FIELD_TO), "zed@example.org");
    EXPECT_EQ(field_header_name(c, FIELD_SUBJECT), "Subject");
}

struct PromptCase {
    const char* name;
    const char* initial;
    bool editable;
    const char* keys;
    std::optional<std::string> answer;
};

class PromptHeader : public Fields, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(PromptHeader, Answer) {
    const PromptCase& c = GetParam();
    // The terminal is installed by the constructor and taken out by the destructor, so this object
    // must live across the prompt.
    TypedKeys user(c.keys);
    EXPECT_EQ(prompt_header("To: ", c.initial, c.editable), c.answer);
    EXPECT_FALSE(in_compose_mode()) << "compose mode is as it was";
}

// In the first case two backspaces turn "al, bob" into "al, b", and "xy" makes it "al, bxy". A
// value that is not editable is put before the typed text: "al" and ", cy" give "al, cy". Without
// "\r" the input just ends, and the answer is no value, which differs from an empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PromptHeader,
    ::testing::Values(
        PromptCase{"EditableStartsWithTheValue", "al, bob", true, "\b\bxy\r", "al, bxy"},
        PromptCase{"AFoldedValueIsEditedOnOneLine", "al,\n\tbob", true, "\r", "al, bob"},
        PromptCase{"ShownValueComesBeforeWhatIsTyped", "al", false, ", cy\r", "al, cy"},
        PromptCase{"TheEndOfInputOnAnEmptyLineGivesNothing", "", true, "", ""},
        PromptCase{"TheEndOfInputAfterTheShownValueGivesNothing", "al", false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Fields, NoPromptInTheWindows) {
    // With gui_mode set the prompt returns nothing, even though an initial value was given. The
    // mode is put back so that later tests run as on a terminal.
    ov_engine().gui_mode = 2;
    EXPECT_EQ(prompt_header("To: ", "al", true), std::nullopt);
    ov_engine().gui_mode = 0;
}

}  // namespace
