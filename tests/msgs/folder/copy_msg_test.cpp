// Writing messages out: a table of (message, copy flags, settings) against
// golden files, status lines, failing streams, "From " lines for mailboxes,
// delimited folders, measuring and the options record.
#include "msgs/folder/copy_msg.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "msgs/cmds/folder_open.h"
#include "msgs/copy_fixture.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder_fixture.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"
#include "shell/option_list.h"
#include "shell/pager.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"

using ::testing::HasSubstr;

namespace {

// Each test gives copy_msg a folder it has made itself, captures what comes out and compares it
// byte for byte with a golden file or with text built in the test. copy_msg takes a message number
// and no folder, so a folder has to be opened first; CopyMsg keeps it in folder_ and closes it in
// TearDown. copy_to_string is the usual way in: it turns one copy into bytes, a line count and a
// failure code. The StatusHeader and CopyOpts tests need no folder and call status_header,
// make_copy_opts and range_test directly.
const std::string data_dir = std::string(OV_TEST_DATA_DIR) + "/copy_msg/";

// The copy of message n written to a memory stream, and the result: the
// lines written, or -1 and the failure's code.
struct Copied {
    int64_t result = 0;
    MailCode code = MailCode::ok;
    std::string text;  // the failure's text
    // What reached the stream. It is filled whatever the result was, so after a failure it holds
    // the part written before it.
    std::string bytes;
};

// The lines a copy wrote, or -1 when it failed.
int64_t lines_of(const MailValue<int64_t>& r) {
    // value() is asked for only on success. The -1 cannot be mistaken for a count, since an empty
    // copy gives 0.
    return r.ok() ? r.value() : -1;
}

// Runs one copy into memory. open_memstream settles data and size only at a flush or close, so the
// stream is closed before the bytes are taken, and the buffer, which belongs to the caller, is
// freed last. The length comes from size, not from a terminator, so NUL bytes in a message would
// survive.
Copied copy_to_string(int n, uint32_t flags, std::string_view range = {}) {
    char* data = nullptr;
    size_t size = 0;
    FILE* fp = open_memstream(&data, &size);
    Copied c;
    MailValue<int64_t> r = copy_msg(n, fp, flags, range);
    c.result = lines_of(r);
    c.code = r.code();
    c.text = r.result().text();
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
        // The flags and priorities come from these records, not from the message texts. A test can
        // therefore tell a status line rebuilt from the record from one carried over out of the
        // file.
        std::vector<FabricatedMsg> msgs = {
            {texts[0], OLD | REPLIED | HAD_STATUS, pri1},
            {texts[1], UNREAD, 0},
            {texts[2], OLD | HAD_STATUS, 0},
        };
        folder_ = &fabricate_folder(dir_, msgs);
        return *folder_;
    }
    void TearDown() override {
        // A test that fabricates its own folder stores it in folder_ too, so that it is closed
        // here even when an ASSERT ends the test early.
        if (folder_) close_fabricated(*folder_);
    }

    ScratchDir dir_;
    // Null until a test makes a folder. Tests that open none, or that clear the pointer after
    // closing, leave nothing to do in TearDown.
    msg_folder* folder_ = nullptr;
    GuiFake gui_;
};

// One row of the table. The rows are filled by position, so a row that needs a late field must
// spell out those before it: a priority needs the empty range first, and uncounted needs both the
// range and a 0 for pri1.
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
// Without a value the variable is just switched on. ASSERT_EQ is allowed here because the function
// returns void, but it leaves only this helper: the test that called it goes on with a failure
// recorded.
void set(const char* name, std::optional<std::string_view> value = std::nullopt) {
    ASSERT_EQ(set_var(name, "=", value), 0) << name;
}

// The index is 0-based, so index 0 is the fixture's message 1. In the priority rows bit 3 stands
// for a letter, while bit 27 lies past bit 26, which is Z, and so has no letter. indent.out has an
// uncounted value of 2 for its line before and its line after; indent_expanded.out sets only the
// line before and has 1.
const GoldenCase golden_cases[] = {
    // Status lines rebuilt: read and replied gives "ORr", once.
    {"update_read_replied.out", 0, COPY_UPDATE_STATUS, [] {}},
    {"update_priority.out", 0, COPY_UPDATE_STATUS, [] {}, "", 1u << 3 | 1u << 27},
    {"update_priority_only.out", 0, COPY_UPDATE_STATUS | COPY_PRIORITY_ONLY, [] {}, "", 1u << 3},
    // A new message: no "Status:" line with COPY_KEEP_NEW, "O" without.
    {"update_new_keep.out", 1, COPY_UPDATE_STATUS | COPY_KEEP_NEW, [] {}},
    {"update_new.out", 1, COPY_UPDATE_STATUS, [] {}},
    // Header filtering: a hidden header hides its continuation lines.
    {"ignore_received.out", 0, 0,
     [] {
         ignore({"Received", "return-path"});
     }},
    {"ignore_pattern.out", 0, 0,
     [] {
         ignore({"X-*", "Priority"});
     }},
    {"retain_two.out", 0, 0,
     [] {
         retain({"from", "Subject"});
     }},
    {"retain_ignored_by_no_retain.out", 0, COPY_NO_RETAIN,
     [] {
         // Both lists are filled, so the output shows which of them COPY_NO_RETAIN leaves in
         // force.
         retain({"Subject"});
         ignore({"Received"});
     }},
    {"retain_only_empty.out", 1, COPY_RETAIN_ONLY, [] {}},
    {"all_headers_keeps_ignored.out", 0, COPY_ALL_HEADERS, [] { ignore({"Received"}); }},
    {"alwaysignore.out", 0, COPY_ALL_HEADERS,
     [] {
         // The flags and the ignored header are those of the row above, so the variable alone
         // accounts for a difference in the output.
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
    {"indent.out", 1, COPY_INDENT | COPY_BODY_ONLY,
     [] {
         set("indent_str", "| ");
         set("pre_indent_str", "Carol wrote:");
         set("post_indent_str", "--");
     },
     "", 0, 2},
    {"indent_default.out", 1, COPY_INDENT | COPY_BODY_ONLY, [] {}},
    {"indent_expanded.out", 1, COPY_INDENT | COPY_BODY_ONLY,
     [] {
         set("pre_indent_str", "On \"%s\":");
         set("indent_str", "%s| ");
     },
     "", 0, 1},
    // A body line beginning "From " is escaped for a mailbox only.
    {"to_mailbox.out", 2, COPY_TO_MAILBOX | COPY_ALL_HEADERS, [] {}},
    {"not_to_mailbox.out", 2, COPY_ALL_HEADERS, [] {}},
};

// Joins the folder fixture with the table's parameter, so each row gets a fresh folder and its own
// TearDown.
class CopyGolden : public CopyMsg, public ::testing::WithParamInterface<GoldenCase> {};

// The order matters: the folder is opened first, then the row's settings are made, and only then
// is the message copied, since the copy reads lists and variables as they stand at that moment.
TEST_P(CopyGolden, MatchesTheGoldenFile) {
    const GoldenCase& c = GetParam();
    open_fixture(c.pri1);
    c.settings();
    const Copied got = copy_to_string(c.msg, c.flags, c.range);
    const std::string path = data_dir + c.golden;
    // With OV_UPDATE_GOLDEN in the environment the golden file is replaced by the present output
    // before it is compared. The byte comparison then matches by construction, and the changed
    // files have to be read through by hand; the line count below is still a real check.
    if (std::getenv("OV_UPDATE_GOLDEN")) {
        FILE* out = std::fopen(path.c_str(), "wb");
        std::fwrite(got.bytes.data(), 1, got.bytes.size(), out);
        std::fclose(out);
    }
    EXPECT_EQ(got.bytes, read_file(path));
    // The count leaves out the lines set around an indented message. For indent.out the result
    // plus 2 must equal the newlines in the output.
    EXPECT_EQ(got.result + c.uncounted, std::count(got.bytes.begin(), got.bytes.end(), '\n'))
        << "the result counts the lines written";
}

INSTANTIATE_TEST_SUITE_P(Table, CopyGolden, ::testing::ValuesIn(golden_cases),
                         [](const ::testing::TestParamInfo<GoldenCase>& info) {
                             // The test is named after the golden file up to its first dot, so
                             // "toplines5.out" runs as toplines5. GoogleTest takes only letters,
                             // digits and underscores here and wants each name once, which binds
                             // the choice of golden file names.
                             std::string name = info.param.golden;
                             name = name.substr(0, name.find('.'));
                             return name;
                         });

// The rebuilt status lines of a record, as status_header writes them.
TEST(StatusHeader, LettersInTheirOrder) {
    // R follows from a missing UNREAD, so REPLIED alone already gives "ORr". O is written for a
    // message not marked OLD as well, unless COPY_KEEP_NEW is given: then a plain new message gets
    // no status line, only the empty line that ends the headers, and a new saved one gets N in
    // place of O. COPY_PRIORITY_ONLY leaves out both the status line and the empty line, so
    // without priorities nothing is written.
    struct Case {
        uint32_t flags;
        uint32_t copy;
        const char* text;
    } cases[] = {
        {OLD | REPLIED, 0, "Status: ORr\n\n"},
        {REPLIED, 0, "Status: ORr\n\n"},
        {UNREAD, 0, "Status: O\n\n"},
        {UNREAD, COPY_KEEP_NEW, "\n"},
        {UNREAD | SAVED, COPY_KEEP_NEW, "Status: NS\n\n"},
        {UNREAD | OLD, COPY_KEEP_NEW, "Status: O\n\n"},
        {OLD | REPLIED | DELETED, COPY_HEADERS_ONLY, "Status: DORr\n\n"},
        {OLD | ATTACHMENT | MIME | SAVED | PRINTED | FORWARDED, COPY_HEADERS_ONLY,
         "Status: AMORSpf\n\n"},
        {OLD, COPY_PRIORITY_ONLY, ""},
    };
    for (const Case& c : cases) {
        msg_rec m;
        m.m_flags = c.flags;
        std::string out;
        const int lines = status_header(m, c.copy, out);
        EXPECT_EQ(out, c.text) << c.flags << " " << c.copy;
        // The empty line that ends the headers counts too: "Status: ORr" with its empty line is 2,
        // the empty line alone is 1, and no output is 0.
        EXPECT_EQ(lines, std::count(out.begin(), out.end(), '\n'));
    }
}

TEST(StatusHeader, PrioritiesByName) {
    msg_rec m;
    m.m_flags = OLD;
    // Bit 0 is a mark without a name, bits 1 to 26 are A to Z, and bit 30 has no name. Only the
    // two named bits may show up in the line.
    m.m_pri = 1u | 1u << 1 | 1u << 26 | 1u << 30;  // the mark, A, Z and an unnamed one
    std::string out;
    EXPECT_EQ(status_header(m, COPY_PRIORITY_ONLY, out), 1);
    EXPECT_EQ(out, "X-Ov-Priority: A Z\n");
    // The index is the bit number, so this renames the priority that was written as Z just before.
    priority_names().names[26] = "urgent";
    out.clear();
    EXPECT_EQ(status_header(m, COPY_PRIORITY_ONLY, out), 1);
    EXPECT_EQ(out, "X-Ov-Priority: A urgent\n") << "a name the priority command gave";
}

TEST(CopyOpts, TagsNotAcceptedAreReportedAndPassedOver) {
    GuiFake gui;
    msg_rec m;
    copy_opts o;
    // Two entries are refused: tag 6, and CT_PREFIX because it carries a number instead of text.
    // The entries after them still take effect. Reading stops at CT_END, so the CT_FLAGS of 0
    // behind it does not wipe out the flags given first.
    make_copy_opts(o, {{CT_FLAGS, uint32_t{COPY_UPDATE_STATUS}},
                       {6, uint32_t{99}},
                       {CT_MSG, &m},
                       {CT_PREFIX, uint32_t{3}},
                       {CT_KINDS, uint32_t{FK_DELIMITED}},
                       {CT_END, {}},
                       {CT_FLAGS, uint32_t{0}}});
    EXPECT_EQ(o.flags, COPY_UPDATE_STATUS | COPY_ALL_HEADERS)
        << "the status rewrite sees every header";
    EXPECT_EQ(o.msg, &m);
    // One CT_KINDS entry with a single kind sets both the source and the destination.
    EXPECT_EQ(o.src_kind, FK_DELIMITED);
    EXPECT_EQ(o.dst_kind, FK_DELIMITED);
    EXPECT_EQ(reported(gui), catalogue_text(23712, 6) + "\n" + catalogue_text(23712, 7) + "\n");
}

TEST(CopyOpts, Defaults) {
    ASSERT_EQ(set_var("squeeze"), 0);
    copy_opts o;
    // COPY_TOP_LINES asks for a limit but toplines is not set, so the fallback shows. The given
    // prefix is looked for in buffer, not in prefix.
    make_copy_opts(o, {{CT_FLAGS, uint32_t{COPY_TOP_LINES | COPY_DISPLAY}}, {CT_PREFIX, "> "}});
    EXPECT_EQ(o.squeeze, 1);
    EXPECT_EQ(o.line_limit, 24) << "the screen height without toplines";
    EXPECT_EQ(o.buffer, "> ");
    EXPECT_TRUE(o.state.in_headers);
    EXPECT_EQ(o.src_kind, FK_STANDARD);
    // The same record is filled a second time. The squeeze variable is still on, so the 0 expected
    // below comes from this call's own tags.
    make_copy_opts(o,
                   {{CT_FLAGS, uint32_t{COPY_ALL_HEADERS | COPY_DISPLAY}}, {CT_RANGE, "/a/,/b/"}});
    EXPECT_EQ(o.squeeze, 0);
    EXPECT_EQ(o.flags, COPY_ALL_HEADERS) << "a range with a first pattern is no display";
    EXPECT_EQ(o.prefix, "");
}

TEST(CopyOpts, AGivenRangeIsReArmed) {
    GuiFake gui;
    copy_opts o;
    make_copy_opts(o, {{CT_RANGE, "/b/,/e/"}});
    // range_test moves the range along as it goes: "b" opens it, and "e" is still inside but
    // closes it. The lines must therefore be tested in the order they are read.
    for (const char* l : {"b", "e"}) EXPECT_TRUE(range_test(o.range, l));
    EXPECT_TRUE(o.range.ended);
    // CT_GIVEN with CT_RANGE keeps the range already in the record and sets it back to its start,
    // so "a" is outside again. CT_GIVEN with CT_END is refused, and that is the one report
    // expected.
    make_copy_opts(o, {{CT_GIVEN, uint32_t{CT_RANGE}}, {CT_GIVEN, uint32_t{CT_END}}});
    EXPECT_FALSE(o.range.ended) << "the same range, from its start";
    EXPECT_FALSE(range_test(o.range, "a"));
    EXPECT_TRUE(range_test(o.range, "b"));
    EXPECT_EQ(reported(gui), catalogue_text(23712, 17) + "\n");
    // A call that names no range drops the old one. Were "/b/,/e/" still in force, "a" would be
    // outside.
    make_copy_opts(o, {});
    EXPECT_TRUE(range_test(o.range, "a")) << "not given: no range";
}

TEST(CopyOpts, Ranges) {
    // The line matching the end pattern still belongs to the range, and the end is looked for only
    // after the line that opened it: with "/b/,/b/" the line b1 opens, b2 closes and c comes after
    // the end. An empty first pattern opens at the first line. An end pattern without its closing
    // slash never ends the range, so f is still inside for "/b/,/e".
    struct Case {
        const char* text;
        std::vector<const char*> lines;
        const char*
            inside;  // one letter a line: y inside, n outside; then e: ended before the line
    } cases[] = {
        {"/b/,/e/", {"a", "b1", "c", "e1", "f"}, "nyyyE"},
        {"/b/,/b/", {"b1", "b2", "c"}, "yyE"},
        {"//,/e/", {"a", "e", "f"}, "yyE"},
        {"/b/,", {"a", "b", "c"}, "nyy"},
        {"/b/,/e", {"a", "b", "e", "f"}, "nyyy"},
        {"b", {"a", "b", "c"}, "nyy"},
        {"/x/y", {"/x/y", "z"}, "yy"},
        {"", {"a", "b"}, "yy"},
    };
    for (const Case& c : cases) {
        line_range r;
        parse_range(r, c.text);
        std::string got;
        // ended is asked before range_test, so a finished range is not tested again and gives a
        // capital E for each further line.
        for (const char* l : c.lines) got += r.ended ? 'E' : range_test(r, l) ? 'y' : 'n';
        EXPECT_EQ(got, c.inside) << c.text;
    }
}

TEST_F(CopyMsg, ReadRepliedGetsOneStatusLineAndOneBlankLine) {
    open_fixture();
    const Copied c = copy_to_string(0, COPY_UPDATE_STATUS);
    // The head runs up to and including the first empty line. An empty line left standing before
    // the rebuilt status would cut the head short there, and the check on its ending would fail.
    const std::string head = c.bytes.substr(0, c.bytes.find("\n\n") + 2);
    EXPECT_TRUE(head.ends_with("Status: ORr\n\n")) << head;
    // The first and the last occurrence being the same means that the old line was replaced, not
    // joined by a second one.
    EXPECT_EQ(head.find("Status:"), head.rfind("Status:"));
    EXPECT_EQ(head.find("Priority"), std::string::npos);
}

TEST_F(CopyMsg, FailingStreamsAreFailures) {
    open_fixture();
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // The stream is buffered, so a short message fits in the buffer and the full device is noticed
    // only when the buffer is flushed. The copy has to flush before it can report success or
    // failure.
    EXPECT_EQ(copy_msg(0, full, 0).code(), MailCode::no_space) << "a full device";
    std::fclose(full);
    full = std::fopen("/dev/full", "w");
    // Without a buffer each write reaches the device at once, so the failure appears in the write
    // itself. setvbuf must come before the first output to the stream.
    setvbuf(full, nullptr, _IONBF, 0);
    MailValue<int64_t> unbuffered = copy_msg(0, full, COPY_FAST);
    EXPECT_EQ(unbuffered.code(), MailCode::no_space) << "without the flush: the failed write";
    EXPECT_EQ(unbuffered.result().text(), catalogue_text(26659) + ": " + strerror(ENOSPC) + ".");
    std::fclose(full);

    // A pipe whose reader is gone: the write fails with EPIPE.
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ::close(fds[0]);
    // By default SIGPIPE would end the whole test program at the first write. Ignored, it leaves
    // the write to fail with EPIPE, which the copy can report.
    struct sigaction ignore_pipe {
    }, saved{};
    ignore_pipe.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore_pipe, &saved);
    FILE* out = fdopen(fds[1], "w");
    MailValue<int64_t> piped = copy_msg(0, out, 0);
    EXPECT_EQ(piped.code(), MailCode::system);
    EXPECT_EQ(piped.result().error_number(), EPIPE);
    std::fclose(out);
    // The old handler comes back only after fclose, because closing may try once more to write
    // what is still buffered and raise the signal again.
    sigaction(SIGPIPE, &saved, nullptr);

    EXPECT_EQ(copy_msg(7, stdout, 0).code(), MailCode::missing) << "no such message";
    // Nothing is shown: the caller reports.
    EXPECT_TRUE(gui_.rec().boxes.empty());
}

TEST_F(CopyMsg, UnreadableFolderFileIsAFailure) {
    msg_folder& f = open_fixture();
    f.mf_msgs[1].m_size += 1000;  // beyond the end of the file
    const Copied cut = copy_to_string(1, 0);
    EXPECT_EQ(cut.result, -1);
    EXPECT_EQ(cut.code, MailCode::system);
    // The text names the folder file, so a caller can show it as it is.
    EXPECT_NE(cut.text.find(f.mf_name), std::string::npos) << cut.text;
    close_fabricated(f);
    EXPECT_EQ(copy_to_string(0, 0).code, MailCode::system);
}

TEST_F(CopyMsg, RawCopyOfAnUnchangedMessage) {
    msg_folder& f = open_fixture();
    const std::string whole = read_file(f.mf_name);
    const msg_rec& m = f.mf_msgs[2];
    // The expected bytes are cut straight out of the folder file by the record's offset and size,
    // so no copying code has a part in them.
    const std::string bytes =
        whole.substr(static_cast<size_t>(m.m_offset), static_cast<size_t>(m.m_size));
    // Ignoring Subject tells the two ways of copying apart: a raw copy still has the header, a
    // filtered one has lost it.
    option_list_add(OptionListId::ignore_list, "Subject", "");
    Copied c = copy_to_string(2, COPY_FAST);
    EXPECT_EQ(c.bytes, bytes) << "old, with its status stored: as raw bytes";
    EXPECT_EQ(c.result, m.m_lines);
    c = copy_to_string(2, COPY_FAST | COPY_TO_MAILBOX);
    std::string escaped = bytes;
    escaped.insert(escaped.find("From the start"), ">");
    EXPECT_EQ(c.bytes, escaped) << "raw, but its body's \"From \" line escaped";
    // UPDATE marks the record as changed, which rules out the raw copy even though COPY_FAST is
    // still given.
    f.mf_msgs[2].m_flags |= UPDATE;
    c = copy_to_string(2, COPY_FAST);
    EXPECT_EQ(c.bytes.find("Subject"), std::string::npos)
        << "a changed message goes through the filter";
}

TEST_F(CopyMsg, MailboxCopyReadsBackWithPython) {
    const std::string python = find_tool("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not installed";
    open_fixture();
    const Copied c = copy_to_string(2, COPY_TO_MAILBOX | COPY_ALL_HEADERS);
    // The message is written twice in a row, so the second separator line must be recognised too.
    // Python starts a message at each line beginning "From ", so an unescaped body line would turn
    // two messages into four.
    const std::string mbox = dir_.write("out.mbox", c.bytes + c.bytes);
    const ToolRun run = run_tool({python, "-c",
                                  "import mailbox,sys\n"
                                  "for m in mailbox.mbox(sys.argv[1]):\n"
                                  "    print(m['Subject'], repr(m.get_payload()))\n",
                                  mbox},
                                 "");
    EXPECT_EQ(run.status, 0);
    // Python does not undo the escape, so the ">" stays in the payload. The double backslashes
    // stand for the two characters that repr prints for a newline.
    const std::string one =
        "Range 'intro\\nbegin here\\nmiddle\\nend here\\nafter\\n>From the start of a line\\n'\n";
    EXPECT_EQ(run.output, one + one) << "two messages, the body line kept inside the first";
}

TEST_F(CopyMsg, HeadersEndingWithoutABlankLine) {
    // Five ways for the headers to end: at the end of the message, at a line that is no header, in
    // an unfinished header, in an unfinished line that is itself to be rebuilt, and at a CR LF
    // empty line.
    const std::vector<FabricatedMsg> msgs = {
        {"From a@b Mon Jan  5 10:00:00 2026\nSubject: x\nStatus: O\n", OLD | HAD_STATUS | REPLIED},
        {"From a@b Mon Jan  5 10:00:00 2026\nSubject: y\nStatus: O\nnot-a-header\nbody\n",
         OLD | HAD_STATUS},
        {"From a@b Mon Jan  5 10:00:00 2026\nSubject: z", UNREAD},
        {"From a@b Mon Jan  5 10:00:00 2026\nSubject: w\nStatus: O", OLD | HAD_STATUS},
        {"From a@b Mon Jan  5 10:00:00 2026\r\nSubject: c\r\n\r\nbody\r\n", OLD | HAD_STATUS},
    };
    folder_ = &fabricate_folder(dir_, msgs);
    EXPECT_EQ(copy_to_string(0, COPY_UPDATE_STATUS).bytes,
              "From a@b Mon Jan  5 10:00:00 2026\nSubject: x\nStatus: ORr\n\n")
        << "headers that run to the end still get their status";
    EXPECT_EQ(copy_to_string(1, COPY_UPDATE_STATUS).bytes,
              "From a@b Mon Jan  5 10:00:00 2026\nSubject: y\nStatus: OR\n\nnot-a-header\nbody\n")
        << "the line that ended the headers is kept";
    // The unfinished Subject line is given its newline first; otherwise the status would be joined
    // to its value.
    EXPECT_EQ(copy_to_string(2, COPY_UPDATE_STATUS).bytes,
              "From a@b Mon Jan  5 10:00:00 2026\nSubject: z\nStatus: O\n\n");
    EXPECT_EQ(copy_to_string(3, COPY_UPDATE_STATUS).bytes,
              "From a@b Mon Jan  5 10:00:00 2026\nSubject: w\nStatus: OR\n\n")
        << "a rebuilt last header left open leaves no empty line before the status";
    // The copied lines keep their CR LF, while the rebuilt status and the empty line after it end
    // in a bare LF.
    EXPECT_EQ(copy_to_string(4, COPY_UPDATE_STATUS).bytes,
              "From a@b Mon Jan  5 10:00:00 2026\r\nSubject: c\r\nStatus: OR\n\nbody\r\n")
        << "the status lines take the place of a CR LF empty line too";
}

// A rebuilt header takes its continuation lines along; the header before
// it keeps its own value.
TEST_F(CopyMsg, FoldedStatusLinesGoWhole) {
    // In the first three rows a rebuilt header is dropped with its folded lines; a continuation
    // left behind would attach itself to the header before it. The dropped priority lines are not
    // written anew, since the records carry no priorities. In the last row the continuation
    // belongs to Subject and stays.
    const struct {
        const char* headers;
        const char* written;
    } cases[] = {
        {"Subject: x\nStatus: O\n 1 09:00:00 24\n", "Subject: x\nStatus: OR\n\n"},
        {"Subject: x\nX-Ov-Priority: A\n\tB\nTo: y\n", "Subject: x\nTo: y\nStatus: OR\n\n"},
        {"Subject: x\nPriority: urgent\n  now\n", "Subject: x\nStatus: OR\n\n"},
        {"Subject: x\n folded\nStatus: O\n", "Subject: x\n folded\nStatus: OR\n\n"},
    };
    const std::string sep = "From a@b Mon Jan  5 10:00:00 2026\n";
    for (const auto& c : cases) {
        folder_ = &fabricate_folder(dir_, {{sep + c.headers + "\nbody\n", OLD | HAD_STATUS}});
        const std::string written = copy_to_string(0, COPY_UPDATE_STATUS).bytes;
        EXPECT_EQ(written, sep + c.written + "body\n") << c.headers;
        msg_rec entry;
        // The measured size must agree with the bytes really written, so the dropped continuation
        // lines have to be missing from the measure as well.
        ASSERT_TRUE(measure_copy(0, COPY_UPDATE_STATUS | COPY_ADD_STATUS, 0, entry));
        EXPECT_EQ(entry.m_size, static_cast<int64_t>(written.size())) << c.headers;
        close_fabricated(*folder_);
        // The folder was closed in this round, so the pointer is cleared before TearDown looks at
        // it.
        folder_ = nullptr;
    }
}

TEST_F(CopyMsg, DelimitedSeparators) {
    const std::string sep(msg_separator);
    const std::vector<FabricatedMsg> msgs = {
        {sep + "From: a@b\nSubject: one\n\nbody\n" + sep, OLD | HAD_STATUS},
    };
    folder_ = &fabricate_folder(dir_, msgs, FK_DELIMITED);
    option_list_add(OptionListId::ignore_list, "Subject", "");
    // The opening delimiter comes before the headers and must not be taken for their end, or
    // Subject would pass unfiltered as body text.
    EXPECT_EQ(copy_to_string(0, 0).bytes, sep + "From: a@b\n\nbody\n" + sep)
        << "into a folder of the same kind the separators stay, and filtering goes on after them";
    EXPECT_EQ(copy_to_string(0, COPY_DROP_SEPARATORS).bytes, "From: a@b\n\nbody\n");
}

// A delimiter line after the opening one ends the headers, as the loader
// reads them: the rebuilt status goes before it, where a load finds it,
// never after the message's closing delimiter.
TEST_F(CopyMsg, DelimiterLineEndsTheHeaders) {
    const std::string sep(msg_separator);
    // The first message has no empty line and no body, so its closing delimiter is the only thing
    // that ends the headers. In the second the delimiter stands in the middle, and "Subject: y"
    // after it is body text.
    const std::vector<FabricatedMsg> msgs = {
        {sep + "Subject: only headers\n" + sep, OLD | HAD_STATUS},
        {sep + "Subject: x\n" + sep + "Subject: y\n", OLD | HAD_STATUS},
    };
    folder_ = &fabricate_folder(dir_, msgs, FK_DELIMITED);
    EXPECT_EQ(copy_to_string(0, COPY_UPDATE_STATUS).bytes,
              sep + "Subject: only headers\nStatus: OR\n\n" + sep);
    EXPECT_EQ(copy_to_string(1, COPY_UPDATE_STATUS).bytes,
              sep + "Subject: x\nStatus: OR\n\n" + sep + "Subject: y\n");
    EXPECT_EQ(copy_to_string(1, COPY_UPDATE_STATUS | COPY_DROP_SEPARATORS).bytes,
              "Subject: x\nStatus: OR\n\nSubject: y\n")
        << "a delimiter line left behind still ends the headers";
    // No status is rebuilt here, so no empty line is put where the delimiter stood and the two
    // lines meet.
    EXPECT_EQ(copy_to_string(1, COPY_DROP_SEPARATORS).bytes, "Subject: x\nSubject: y\n");
}

TEST_F(CopyMsg, MeasuringGivesTheSizeOfTheRewrittenMessage) {
    open_fixture();
    for (int n = 0; n < 3; ++n) {
        const Copied c = copy_to_string(n, COPY_UPDATE_STATUS);
        msg_rec entry;
        // The 1000 is the place the message is to have in the new folder; it goes into the entry
        // as its offset and adds nothing to the size. The fixture covers both a status line that
        // is replaced and one that is added, as in its second message.
        ASSERT_TRUE(measure_copy(n, COPY_UPDATE_STATUS | COPY_ADD_STATUS, 1000, entry));
        EXPECT_EQ(entry.m_offset, 1000);
        EXPECT_EQ(entry.m_size, static_cast<int64_t>(c.bytes.size())) << n;
    }
}

TEST_F(CopyMsg, SqueezedHeaderBlankAndTopLinesCountHeaders) {
    open_fixture();
    ASSERT_EQ(set_var("toplines", "=", "3"), 0);
    // The limit of 3 covers the separator and header lines as well as the body, and the result
    // counts the same lines.
    const Copied c = copy_to_string(0, COPY_TOP_LINES | COPY_UPDATE_STATUS);
    EXPECT_EQ(c.result, 3);
    EXPECT_EQ(std::count(c.bytes.begin(), c.bytes.end(), '\n'), 3);
}

// A multipart message with a short text part and a 20 KB image, its part
// records filled as the loader fills them: the head stands for the whole
// body, each part for its content after its own headers.
class CopyParts : public CopyMsg {
protected:
    void SetUp() override {
        std::string image;
        // Each line is 68 characters and a newline, so the encoded image takes 300 * 69 = 20,700
        // bytes. The decoded size is smaller: 68 / 4 * 3 = 51 bytes a line, 15,300 in all.
        for (int i = 0; i < 300; ++i) image += std::string(68, 'A') + "\n";
        const std::string head =
            "From a@b Mon Jan  5 10:00:00 2026\nMIME-Version: 1.0\n"
            "Content-Type: multipart/mixed; boundary=\"XX\"\nSubject: pic\n\n";
        const std::string body =
            "--XX\nContent-Type: text/plain\n\nHello there.\n"
            "--XX\nContent-Type: image/gif; name=\"cat.gif\"\nContent-Transfer-Encoding: "
            "base64\n\n" +
            image + "--XX--\n";
        text_ = head + body;
        folder_ = &fabricate_folder(dir_, {{text_, OLD | HAD_STATUS | MIME | ATTACHMENT}});
        msg_rec& m = folder_->mf_msgs[0];
        // The records are allocated here and owned by nobody until the finished list is handed to
        // the message's m_attach below.
        auto part = [&](const char* type, int64_t offset, int64_t length) {
            auto* p = new attach_rec;
            p->type = type;
            p->data_type = type;
            p->type_code = mime_type_code(type);
            p->offset = offset;
            p->length = length;
            return p;
        };
        // The list starts out null, so the first record appended becomes its head. The multipart
        // record must therefore go in before the parts.
        attach_rec* list = nullptr;
        attach_append(list, part("multipart/mixed", static_cast<int64_t>(head.size()),
                                 static_cast<int64_t>(body.size())));
        mime_param_add(list->params, "boundary", "XX");
        const auto text_at = static_cast<int64_t>(text_.find("Hello"));
        // The 13 bytes are "Hello there." and its newline. The offset points past the part's own
        // headers.
        attach_append(list, part("text/plain", text_at, 13));
        const auto image_at = static_cast<int64_t>(text_.find("AAAA"));
        attach_rec* gif = part("image/gif", image_at, static_cast<int64_t>(image.size()));
        gif->encoding = "base64";
        gif->encoding_code = ME_BASE64;
        gif->content_name = "cat.gif";
        attach_append(list, gif);
        m.m_attach.reset(list);
        // A borrowed pointer: the list in m_attach owns the record, so it is valid only while the
        // folder is open.
        gif_ = gif;
    }

    std::string text_;
    attach_rec* gif_ = nullptr;
};

TEST_F(CopyParts, DisplayShowsTheTextAndASummaryOfTheImage) {
    const Copied c = copy_to_string(0, COPY_DISPLAY);
    // The image is listed with its number and its size once decoded (300
    // lines of 68 characters carry 15,300 bytes).
    const std::string summary = "\n" + catalogue_text(23720, 2, "image/gif") + " \"cat.gif\"" +
                                catalogue_text(23715, 15300LL) + "\n" +
                                catalogue_text(23722, "base64") + " ]\n";
    EXPECT_EQ(c.bytes,
              "From a@b Mon Jan  5 10:00:00 2026\nSubject: pic\n\nHello there.\n" + summary);
    EXPECT_EQ(c.result, std::count(c.bytes.begin(), c.bytes.end(), '\n'));
}

TEST_F(CopyParts, ARemovedPartBecomesAStub) {
    gif_->flags |= AF_REMOVED;
    const Copied c = copy_to_string(0, COPY_UPDATE_STATUS);
    // The stub keeps the boundary line and quotes the image's own headers below a new
    // Content-Type, so a reader can still see what was there. Only the encoded lines are gone, and
    // the closing boundary follows directly.
    const std::string expected =
        text_.substr(0, text_.find("--XX\nContent-Type: image")) +
        "--XX\nContent-Type: message/external-body; access-type=x-removed-by-recipient\n\n"
        "Content-ID: <-@->\nContent-Type: image/gif; name=\"cat.gif\"\n"
        "Content-Transfer-Encoding: base64\n\n"
        "--XX--\n";
    std::string with_status = expected;
    // The first empty line ends the message's own headers. One character past its start lies just
    // after the last header's newline, so the status line lands before the empty line.
    with_status.insert(with_status.find("\n\n") + 1, "Status: OR\n");
    EXPECT_EQ(c.bytes, with_status);
    EXPECT_EQ(gif_->flags & AF_OVERSIZED, 0u);

    gif_->flags &= ~AF_REMOVED;
    const Copied big = copy_to_string(0, COPY_ALL_HEADERS, {});
    EXPECT_EQ(big.bytes, text_) << "nothing removed: every byte as it stands";
}

TEST_F(CopyMsg, ToThePager) {
    open_fixture();
    ASSERT_EQ(set_var("pager", "=", "NONE"), 0);
    std::unique_ptr<Pager> pager = pager_start(PAGER_MESSAGE);
    // A null stream sends the copy to the pager that is running. The body line beginning "From "
    // comes out as it is, since this is no mailbox.
    EXPECT_EQ(lines_of(copy_msg(2, nullptr, COPY_BODY_ONLY)), 6);
    EXPECT_EQ(pager_end(std::move(pager)), 0);
    EXPECT_EQ(gui_.rec().printed,
              "intro\nbegin here\nmiddle\nend here\nafter\nFrom the start of a line\n");

    // A reader that quit: the copy ends, and that is no failure.
    gui_.rec().printed.clear();
    pager = pager_start(PAGER_MESSAGE);
    // The flag is set before the copy starts, so not a single line may be printed.
    pager->flags |= PAGER_STOPPED;
    EXPECT_GE(lines_of(copy_msg(2, nullptr, COPY_BODY_ONLY)), 0);
    EXPECT_EQ(gui_.rec().printed, "");
    (void)pager_end(std::move(pager));

    // Without a pager the copy makes one of its own.
    EXPECT_EQ(lines_of(copy_msg(1, nullptr, COPY_BODY_ONLY | COPY_TOP_LINES)), 6);
    // The pager that the copy made for itself is gone again once the copy returns.
    EXPECT_EQ(current_pager(), nullptr);
    EXPECT_EQ(gui_.rec().printed,
              "Line one\nLine two\nLine three\nLine four\nLine five\nLine six\n");
}

// A folder as the loader reads it, written back message by message with
// rebuilt status lines into a new mailbox: Python's mailbox module reads
// the same messages from both, each with the status its record says.
TEST_F(CopyMsg, ALoadedFolderWrittenBackReadsTheSameInPython) {
    const std::string python = find_tool("python3");
    if (python.empty()) GTEST_SKIP() << "python3 is not installed";
    // The second message has "From " in the middle of a line and an already escaped line, so
    // loading must not split there and writing must not add a second ">". It also has no status
    // line to start with.
    const std::string box = dir_.write(
        "box",
        "From ann@example.com Mon Jan  1 09:00:00 2024\nSubject: one\nStatus: O\n\nfirst\n\n"
        "From bob@example.com Tue Jan  2 09:00:00 2024\nSubject: two\nX-Ov-Priority: B\n\n"
        "a line with From x Mon Jan  1 09:00:00 2024 inside\n>From the desk of nobody\n\n"
        "From carol@example.com Wed Jan  3 09:00:00 2024\nSubject: three\nMIME-Version: 1.0\n"
        "Content-Type: multipart/mixed; boundary=\"b\"\n\n--b\nContent-Type: text/plain\n\nhi\n"
        "--b\nContent-Type: application/octet-stream\n\nAAAA\n--b--\n\n");
    msg_folder* f = open_folder_path(box, true, nullptr);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->mf_group.msg_cnt, 3);
    // The three records are made to differ: the first is replied and read, the second only read,
    // and the third stays as loaded. This gives the ORr, OR and O expected from the copy.
    f->mf_msgs[0].m_flags = (f->mf_msgs[0].m_flags | REPLIED) & ~UNREAD;
    f->mf_msgs[1].m_flags &= ~UNREAD;

    const std::string copy = dir_.path() + "/copy";
    FILE* out = std::fopen(copy.c_str(), "w");
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(lines_of(copy_msg(i, out, COPY_UPDATE_STATUS | COPY_TO_MAILBOX)), 0) << i;
    // Closing flushes the last of the output, so it has to succeed before Python opens the file.
    ASSERT_EQ(std::fclose(out), 0);

    // The script compares the separator lines, the headers other than the two that are rebuilt,
    // and the raw bytes after the first empty line. The rebuilt two are printed instead, so they
    // can be checked against the records.
    const ToolRun run =
        run_tool({python, "-c",
                  "import mailbox, sys\n"
                  "a = list(mailbox.mbox(sys.argv[1])); b = list(mailbox.mbox(sys.argv[2]))\n"
                  "assert len(a) == len(b) == 3, (len(a), len(b))\n"
                  "for x, y in zip(a, b):\n"
                  "    assert x.get_from() == y.get_from()\n"
                  "    hx = [h for h in x.items() if h[0] not in ('Status', 'X-Ov-Priority')]\n"
                  "    hy = [h for h in y.items() if h[0] not in ('Status', 'X-Ov-Priority')]\n"
                  "    assert hx == hy, (hx, hy)\n"
                  "    px = x.as_bytes().split(b'\\n\\n', 1)[1]\n"
                  "    py = y.as_bytes().split(b'\\n\\n', 1)[1]\n"
                  "    assert px == py, (px, py)\n"
                  "    print(y['Status'], y['X-Ov-Priority'])\n",
                  box, copy},
                 "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, "ORr None\nOR B\nO None\n");

    // The parts the loader found, in the display form.
    const Copied shown = copy_to_string(2, COPY_DISPLAY);
    // The second part has no encoding, so its size is the 4 bytes of "AAAA"; the newline before
    // the boundary is not counted.
    EXPECT_EQ(shown.bytes,
              "From carol@example.com Wed Jan  3 09:00:00 2024\nSubject: three\n\nhi\n\n" +
                  catalogue_text(23720, 2, "application/octet-stream") +
                  catalogue_text(23715, 4LL) + " ]\n");
    // This folder was never put into folder_, so TearDown would not close it.
    close_fabricated(*f);
}
}  // namespace
