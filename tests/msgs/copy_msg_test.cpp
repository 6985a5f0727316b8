// Writing messages out: a table of (message, copy flags, settings) against
// golden files, status lines, failing streams, "From " lines for mailboxes,
// delimited folders, measuring and the options record.
#include "msgs/copy_msg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "copy_fixture.h"
#include "folder_fixture.h"
#include "msgs/attach_rec.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"

using ::testing::HasSubstr;

namespace {

const std::string data_dir = std::string(OV_TEST_DATA_DIR) + "/copy_msg/";

// The copy of message n written to a memory stream, and the result.
struct Copied {
    int64_t result = 0;
    std::string bytes;
};

Copied copy_to_string(int n, uint32_t flags, std::string_view range = {}) {
    char* data = nullptr;
    size_t size = 0;
    FILE* fp = open_memstream(&data, &size);
    Copied c;
    c.result = copy_msg(n, fp, flags, range);
    std::fclose(fp);
    c.bytes.assign(data, size);
    std::free(data);
    return c;
}

class CopyMsg : public ::testing::Test {
protected:
    // The fixture folder: message 1 read and replied with a "Status:" line,
    // 2 new and unread without one, 3 with a range to find and a body line
    // that begins "From ".
    msg_folder& open_fixture(uint32_t pri1 = 0) {
        const std::vector<std::string> texts = split_mbox(read_file(data_dir + "folder.mbox"));
        EXPECT_EQ(texts.size(), 3u);
        std::vector<FabricatedMsg> msgs = {
            {texts[0], OLD | REPLIED | HAD_STATUS, pri1},
            {texts[1], UNREAD, 0},
            {texts[2], OLD | HAD_STATUS, 0},
        };
        folder_ = &fabricate_folder(dir_, msgs);
        return *folder_;
    }
    void TearDown() override {
        if (folder_) close_fabricated(*folder_);
    }

    ScratchDir dir_;
    msg_folder* folder_ = nullptr;
    GuiFake gui_;
};

struct GoldenCase {
    const char* golden;  // file in tests/data/copy_msg
    int msg;             // 0-based
    uint32_t flags;
    std::function<void()> settings;
    const char* range = "";
    uint32_t pri1 = 0;  // priorities of message 1
    int uncounted = 0;  // lines written outside the count (pre_indent_str, post_indent_str)
};

void ignore(std::initializer_list<const char*> names) {
    for (const char* n : names) option_list_add(OptionListId::ignore_list, n, "");
}
void retain(std::initializer_list<const char*> names) {
    for (const char* n : names) option_list_add(OptionListId::retain_list, n, "");
}
void set(const char* name, std::optional<std::string_view> value = std::nullopt) {
    ASSERT_EQ(set_var(name, "=", value), 0) << name;
}

const GoldenCase golden_cases[] = {
    // Status lines rebuilt: read and replied gives "ORr", once.
    {"update_read_replied.out", 0, COPY_UPDATE_STATUS, [] {}},
    {"update_priority.out", 0, COPY_UPDATE_STATUS, [] {}, "", 1u << 3 | 1u << 27},
    {"update_priority_only.out", 0, COPY_UPDATE_STATUS | COPY_PRIORITY_ONLY, [] {}, "", 1u << 3},
    // A new message: no "Status:" line with COPY_KEEP_NEW, "O" without.
    {"update_new_keep.out", 1, COPY_UPDATE_STATUS | COPY_KEEP_NEW, [] {}},
    {"update_new.out", 1, COPY_UPDATE_STATUS, [] {}},
    // Header filtering: a hidden header hides its continuation lines.
    {"ignore_received.out", 0, 0, [] { ignore({"Received", "return-path"}); }},
    {"ignore_pattern.out", 0, 0, [] { ignore({"X-*", "Priority"}); }},
    {"retain_two.out", 0, 0, [] { retain({"from", "Subject"}); }},
    {"retain_ignored_by_no_retain.out", 0, COPY_NO_RETAIN, [] {
         retain({"Subject"});
         ignore({"Received"});
     }},
    {"retain_only_empty.out", 1, COPY_RETAIN_ONLY, [] {}},
    {"all_headers_keeps_ignored.out", 0, COPY_ALL_HEADERS, [] { ignore({"Received"}); }},
    {"alwaysignore.out", 0, COPY_ALL_HEADERS, [] {
         ignore({"Received"});
         set("alwaysignore");
     }},
    {"strip_local.out", 0, COPY_STRIP_LOCAL | COPY_ALL_HEADERS, [] {}},
    // Blank lines.
    {"squeeze.out", 0, 0, [] { set("squeeze"); }},
    {"squeeze_all_headers.out", 0, COPY_ALL_HEADERS, [] { set("squeeze"); }},
    // Line limits and ranges.
    {"toplines5.out", 1, COPY_TOP_LINES, [] { set("toplines", "5"); }},
    {"range_begin_end.out", 2, 0, [] {}, "/begin/,/end/"},
    {"range_from_start.out", 2, 0, [] {}, "//,/end/"},
    {"range_open_end.out", 2, 0, [] {}, "/middle/,"},
    {"body_only.out", 1, COPY_BODY_ONLY, [] {}},
    // Indentation.
    {"indent.out", 1, COPY_INDENT | COPY_BODY_ONLY, [] {
         set("indent_str", "| ");
         set("pre_indent_str", "Carol wrote:");
         set("post_indent_str", "--");
     }, "", 0, 2},
    {"indent_default.out", 1, COPY_INDENT | COPY_BODY_ONLY, [] {}},
    // A body line beginning "From " is escaped for a mailbox only.
    {"to_mailbox.out", 2, COPY_TO_MAILBOX | COPY_ALL_HEADERS, [] {}},
    {"not_to_mailbox.out", 2, COPY_ALL_HEADERS, [] {}},
};

class CopyGolden : public CopyMsg, public ::testing::WithParamInterface<GoldenCase> {};

TEST_P(CopyGolden, MatchesTheGoldenFile) {
    const GoldenCase& c = GetParam();
    open_fixture(c.pri1);
    c.settings();
    const Copied got = copy_to_string(c.msg, c.flags, c.range);
    const std::string path = data_dir + c.golden;
    if (std::getenv("OV_UPDATE_GOLDEN")) {
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(got.bytes.data(), 1, got.bytes.size(), out);
        std::fclose(out);
    }
    EXPECT_EQ(got.bytes, read_file(path));
    EXPECT_EQ(got.result + c.uncounted, std::count(got.bytes.begin(), got.bytes.end(), '\n'))
        << "the result counts the lines written";
}

INSTANTIATE_TEST_SUITE_P(Table, CopyGolden, ::testing::ValuesIn(golden_cases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             std::string name = info.param.golden;
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

}  // namespace
