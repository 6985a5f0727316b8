/*
 * Checks how lines of text and whole files are read as mail folders: which lines separate
 * messages, how line ends are found and counted, what kind a path is, and what header fields leave
 * in a message record. Tables of inputs run through one function at a time, with SCOPED_TRACE
 * often naming the row that failed. The folder kind decides what a separator looks like, both when
 * a line is tested and when it is escaped. The header tests pass fields through a HeaderScan that
 * points at a record and a part list owned by the test, and there the order of the calls matters.
 */
#include "msgs/folder/folder_format.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "msgs/mime/attach_rec.h"
#include "msgs/folder/dates.h"
#include "msgs/folder/folder_headers.h"
#include "msgs/folder/folder_rec.h"
#include "shell/msgout.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

struct FromCase {
    const char* line;
    // Selects the separator syntax. Under 8 it is a "From " line that carries a date, under 24 a
    // line of four \1 bytes and nothing else; each form is an ordinary line under the other kind.
    uint32_t kind;
    bool separates;
};

TEST(FolderFormat, SeparatorLines) {
    const FromCase cases[] = {
        {"From ann@example.com Mon Jan  1 09:00:00 2024\n", 8, true},
        {"From ann@example.com Mon Jan  1 09:00:00 2024", 8, true},            // no newline
        {"From ann@example.com Mon Jan  1 09:00:00 2024\r\n", 8, true},        // CR LF
        {"From ann@example.com  Mon, 01 Jan 2024 09:00:00 +0100\n", 8, true},  // RFC 5322 date
        {"From \"Ann B\"@example.com Mon Jan  1 09:00:00 2024\n", 8, true},    // a quoted sender
        {"From the desk of the editor\n", 8, false},                           // words, no date
        {"From nobody\n", 8, false},
        {"from ann@example.com Mon Jan  1 09:00:00 2024\n", 8, false},  // lower case f
        {">From ann@example.com Mon Jan  1 09:00:00 2024\n", 8, false},
        {"From: ann@example.com\n", 8, false},
        {"\1\1\1\1\n", 24, true},
        {"\1\1\1\1 and more\n", 24, false},
        {"From ann@example.com Mon Jan  1 09:00:00 2024\n", 24, false},
        {"\1\1\1\1\n", 8, false},
    };
    for (const FromCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Only the presence of a result is compared here, because a \1 separator has no date in
        // its text and still has to return a value.
        EXPECT_EQ(is_from_line(c.line, c.kind).has_value(), c.separates);
    }
    // The date of the line is the message's arrival date.
    EXPECT_EQ(is_from_line("From ann@example.com Mon Jan  1 09:00:00 2024\n", 8),
              parse_date("Mon Jan  1 09:00:00 2024"));
    std::optional<FromLine> from = parse_from_line("From ann@x Mon Jan  1 09:00:00 2024\n");
    ASSERT_TRUE(from);
    // "From ann@x" is 10 bytes long, so the position is that of the blank before "Mon", not of the
    // "M" at 11.
    EXPECT_EQ(from->date_pos, 10u);
}

// The lines passed over up to the first beginning with one of two bytes,
// around the edges of the blocks the search looks at together, beside a
// byte-by-byte reading of the same text.
TEST(FolderFormat, PassLines) {
    // The yardstick: `after` says whether the byte at i begins a line, and is updated only after
    // that byte was tested. A hit therefore leaves `end` on the matching byte, with `lines`
    // counting the line ends before it; without a hit `end` is the whole size.
    auto reference = [](std::string_view t, char a, char b, bool line_start) {
        LineRun r;
        bool after = line_start;
        for (size_t i = 0; i < t.size(); ++i) {
            if (after && (t[i] == a || t[i] == b)) {
                r.end = i;
                return r;
            }
            after = t[i] == '\n';
            r.lines += after;
        }
        r.end = t.size();
        return r;
    };
    struct Case {
        std::string text;
        // Whether the first byte of the text begins a line. The search sees no byte before its
        // start, so the caller has to say.
        bool line_start;
        size_t end;
        int64_t lines;
    };
    const std::string line(40, 'x');
    const Case cases[] = {
        {"", false, 0, 0},
        {"From a\n", false, 7, 1},                   // the first line is not looked at
        {"From a\n", true, 0, 0},                    // unless it begins a line
        {"x\nFrom a\n", false, 2, 1},
        {"xF\nyF\n-z\n", false, 6, 2},                 // mid-line bytes are no line start
        {std::string(31, 'x') + "\nF", false, 32, 1},  // a line end ending a half block
        {std::string(32, 'x') + "\nF" + std::string(70, 'x'), false, 33, 1},
        {std::string(63, 'x') + "\nF", false, 64, 1},  // a line end ending a block
        {std::string(64, 'x') + "\nF", false, 65, 1},
        {std::string(62, 'x') + "\nFx", false, 63, 1},
        {line + "\n" + line + "\n" + line + "\n-", false, 123, 3},
        {std::string(200, '\n'), false, 200, 200},
    };
    for (const Case& c : cases) {
        const LineRun r = pass_lines(c.text.data(), c.text.size(), 'F', '-', c.line_start);
        EXPECT_EQ(r.end, c.end) << c.text;
        EXPECT_EQ(r.lines, c.lines) << c.text;
    }
    // Lines of every length near the block size, in turn.
    std::string text;
    for (int i = 0; i < 3000; ++i) {
        // 7 and 131 share no factor, so 131 lines in a row take every length from 0 to 130 once.
        // Lines of 'F' are mixed in as bytes that must not stop a search for '-'.
        text.append(static_cast<size_t>(i * 7 % 131), i % 5 ? 'y' : 'F');
        // After each 97th line a '-' begins the next one, so a search passes many blocks before it
        // stops, and one started behind the last '-' runs to the end of the text.
        text += i % 97 == 96 ? "\n-" : "\n";
    }
    // The step is odd, so 64 starts in a row fall on 64 different places within a 64-byte block.
    for (size_t from = 0; from < text.size(); from += 997) {
        const std::string_view t = std::string_view(text).substr(from);
        // The test for 0 comes first because there is no byte before the text to look at.
        const bool start = from == 0 || text[from - 1] == '\n';
        const LineRun want = reference(t, '-', '-', start);
        // The same byte is given twice, which is how a search for a single byte is asked for.
        const LineRun got = pass_lines(t.data(), t.size(), '-', '-', start);
        ASSERT_EQ(got.end, want.end) << from;
        ASSERT_EQ(got.lines, want.lines) << from;
    }
}

// Line ends are counted wherever they stand against the blocks of 16, 32
// and 64 bytes looked at together, up to the last byte.
TEST(FolderFormat, LineEndsAreCountedAtEveryPlace) {
    std::string text;
    // Lines are 0 to 66 bytes long, so line ends drift across the block edges and some lines are
    // longer than a block.
    for (int i = 0; i < 400; ++i) text += std::string(static_cast<size_t>(i % 67), 'x') + "\n";
    for (size_t from : {size_t{0}, size_t{1}, size_t{31}, size_t{63}, size_t{64}, size_t{65}}) {
        // Lengths up to 200 are all tried, which covers every remainder after whole blocks; beyond
        // that steps of 97 keep the run short.
        for (size_t n = 0; from + n <= text.size(); n += n < 200 ? 1 : 97) {
            const char* p = text.data() + from;
            ASSERT_EQ(count_line_ends(p, n), std::count(p, p + n, '\n')) << from << " " << n;
        }
    }
}

TEST(FolderFormat, HeaderLines) {
    struct {
        const char* line;
        bool plain;
        // The result when a line that begins with a blank or tab may continue the header before
        // it. " continued: x" has a colon, yet counts only in this mode.
        bool with_continuation;
    } cases[] = {
        {"Subject: x", true, true},   {"X-A:", true, true},
        {":no name", false, false},   {"Two words: x", false, false},
        {"\tcontinued", false, true}, {" continued: x", false, true},
        {"NoColon", false, false},    {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(is_header_line(c.line, false), c.plain);
        EXPECT_EQ(is_header_line(c.line, true), c.with_continuation);
    }
}

TEST(FolderFormat, KindsOfPaths) {
    ScratchDir dir;
    const std::string long_line(100000, 'x');
    // Leading empty lines are passed over before a file is judged, but a file of nothing else is
    // no folder, unlike one of zero bytes. The CR LF row differs from is_from_line, which accepts
    // such a line as a separator. In "long-text" the blank that rules out a header name comes only
    // after 100,000 bytes.
    struct {
        const char* name;
        std::string bytes;
        uint32_t kind;
    } cases[] = {
        {"empty", "", FK_EMPTY},
        {"std", "From a@b Mon Jan  1 09:00:00 2024\nSubject: x\n\nbody\n", FK_STANDARD},
        {"blank-first", "\n\nFrom a@b Mon Jan  1 09:00:00 2024\n\n", FK_STANDARD},
        {"crlf", "From a@b Mon Jan  1 09:00:00 2024\r\n\r\n", FK_NOT_FOLDER},
        {"delimited", "\1\1\1\1\nSubject: x\n\n\1\1\1\1\n", FK_DELIMITED},
        {"headers", "Subject: x\n\nbody\n", FK_HEADERS_FIRST},
        {"escaped", ">From a@b Mon Jan  1 09:00:00 2024\n", FK_HEADERS_FIRST},
        {"text", "just some text\n", FK_NOT_FOLDER},
        {"blanks", "\n\n\n", FK_NOT_FOLDER},
        // A first line longer than any buffer is judged whole.
        {"long", "Subject: " + long_line + "\n", FK_HEADERS_FIRST},
        {"long-text", long_line + " words: not a header\n", FK_NOT_FOLDER},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(test_folder(dir.write(c.name, c.bytes)), c.kind);
    }
    struct stat st {};
    EXPECT_EQ(test_folder(dir.path() + "/missing", &st), FK_MISSING);
    EXPECT_EQ(st.st_size, 0);
    const std::string sub = dir.path() + "/sub";
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    // The same directory is judged twice, so this check has to come before the message file is
    // written into it.
    EXPECT_EQ(test_folder(sub), FK_EMPTY_DIRECTORY);
    dir.write("sub/1", "Subject: x\n\n");
    EXPECT_EQ(test_folder(sub), FK_DIRECTORY);
}

TEST(FolderFormat, Priorities) {
    // Has to be set before the cases run: entry 3 of the table stands for bit 3, so "urgent" in
    // either case gives 0x8, as the letter c still does.
    priority_names().names[3] = "urgent";
    struct {
        const char* text;
        uint32_t mask;
    } cases[] = {
        {"+", 0x1},          {"a", 0x2},      {"B", 0x4},
        {"urgent", 0x8},     {"URGENT", 0x8}, {"whatever", 0x80000000u},
        {"a, b\tc\n+", 0xf}, {"  ,, ", 0},    {"1", 0},
    };
    // Values separated by blanks, commas or line ends are combined: "a, b\tc\n+" gives 0x2 | 0x4 |
    // 0x8 | 0x1 = 0xf. An unknown word sets the top bit, while separators alone or "1" give 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parse_priorities(c.text), c.mask);
    }
}

TEST(FolderFormat, UucpRoute) {
    const std::string text =
        ">From bob Mon Jan  1 09:00:00 2024 remote from hubA\n"
        ">From carol@site Mon Jan  1 09:00:00 2024 remote from hubB\n"
        "Subject: x\n";
    UucpRoute r = uucp_route(text);
    // The hosts are joined in the order of the lines, then the sender of the last line is added
    // with carol@site turned into site!carol. The sender of the first line, bob, does not appear.
    EXPECT_EQ(r.route, "hubA!hubB!site!carol");
    // The count ends just where the ordinary headers begin, so a caller can cut off that many
    // bytes.
    EXPECT_EQ(r.consumed, text.find("Subject"));
    // Without "remote from" there is no route and nothing is taken away.
    r = uucp_route(">From bob Mon Jan  1 09:00:00 2024\nSubject: x\n");
    EXPECT_EQ(r.route, "");
    EXPECT_EQ(r.consumed, 0u);
    EXPECT_EQ(uucp_route("Subject: x\n").consumed, 0u);
}

TEST(FolderFormat, EscapesSeparatorLinesAfterTheFirst) {
    const char* lines[] = {"From a@b Mon Jan  1 09:00:00 2024\n", "Subject: x\n", "\n",
                           "From a@b Mon Jan  1 09:00:00 2024\n", "From the start\n"};
    std::string out;
    // One state serves the whole message. The first and fourth lines are identical and only the
    // fourth gets a '>', so what tells them apart is carried from call to call.
    EscapeState state;
    size_t total = 0;
    for (const char* line : lines) total += escape_from_line(line, out, state);
    EXPECT_EQ(out,
              "From a@b Mon Jan  1 09:00:00 2024\nSubject: x\n\n"
              ">From a@b Mon Jan  1 09:00:00 2024\nFrom the start\n");
    // The returned sizes are those of the bytes written, the added '>' included, not of the lines
    // passed in.
    EXPECT_EQ(total, out.size());
    // Delimited folders need no escape.
    std::string plain;
    EscapeState delimited{24, true};
    for (const char* line : lines) (void)escape_from_line(line, plain, delimited);
    EXPECT_EQ(plain.find('>'), std::string::npos);
}

}  // namespace

namespace {

TEST(FolderFormat, StatusLetters) {
    struct {
        const char* value;
        bool index_entry;
        uint32_t flags;  // of UNREAD, OLD, SAVED, REPLIED, DELETED, MIME, ATTACHMENT
    } cases[] = {
        {"RO", false, OLD},           {"N", false, UNREAD},
        {"O", false, UNREAD | OLD},   {"OSrf", false, UNREAD | OLD | SAVED | REPLIED | FORWARDED},
        {"ROD", false, OLD},  // D only in index entries
        {"ROD", true, OLD | DELETED}, {"AM", true, UNREAD | OLD | ATTACHMENT | MIME},
        {" R \t", false, OLD},
    };
    const uint32_t shown = UNREAD | OLD | SAVED | REPLIED | FORWARDED | DELETED | MIME | ATTACHMENT;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        msg_rec m;
        // Starts as unread so that the effect of R shows: it takes UNREAD away, while N and O
        // leave it. Each value here except N also sets OLD, even " R \t" and "AM", which hold no
        // O.
        m.m_flags = UNREAD;
        HeaderScan scan;
        scan.msg = &m;
        std::unique_ptr<attach_rec> parts;
        // A null part list is what marks an index entry. The two "ROD" rows differ in nothing
        // else, and only the one with null gets DELETED.
        scan.parts = c.index_entry ? nullptr : &parts;
        (void)scan_header(std::string("Status: ") + c.value, scan);
        EXPECT_EQ(m.m_flags & shown, c.flags);
        // Checked apart from the masked flags above, since it is set whatever letters the field
        // holds.
        EXPECT_TRUE(m.m_flags & HAD_STATUS);
    }
}

TEST(FolderFormat, HeaderFieldsOfTheFolder) {
    GuiFake gui;
    msg_rec m;
    // One scan and one record are used for all the fields below, so each call sees what the
    // earlier ones left; the Resent-Date checks depend on that.
    HeaderScan scan;
    scan.msg = &m;
    std::unique_ptr<attach_rec> parts;
    scan.parts = &parts;
    // A Resent-Date before any Date is passed over; after one it replaces it.
    (void)scan_header("Resent-Date: Tue, 02 Jan 2024 10:00:00 +0000", scan);
    EXPECT_TRUE(m.m_date_sent.empty());
    (void)scan_header("date: Mon, 01 Jan 2024 10:00:00 +0000", scan);
    EXPECT_EQ(m.m_date_sent, parse_date("Mon, 01 Jan 2024 10:00:00 +0000"));
    (void)scan_header("Resent-Date: Tue, 02 Jan 2024 10:00:00 +0000", scan);
    EXPECT_EQ(m.m_date_sent, parse_date("Tue, 02 Jan 2024 10:00:00 +0000"));
    (void)scan_header("MESSAGE-ID:   <a@b>  ", scan);
    // The field name matches in any case, and the blanks on both sides of the value are dropped.
    EXPECT_EQ(m.m_msgid, "<a@b>");
    (void)scan_header("MIME-Version: 1.0", scan);
    EXPECT_TRUE(m.m_flags & MIME);
    (void)scan_header("Priority: c", scan);
    EXPECT_EQ(m.m_pri, 0x8u);
    EXPECT_EQ(scan_header("Content-Type: text/plain", scan), HDR_PART);
    EXPECT_TRUE(m.m_flags & ATTACHMENT);
    // The scan fills the test's own pointer, so the part list belongs to the caller and not to the
    // record.
    EXPECT_TRUE(parts);
    // The index header counts only where the loader allows it.
    EXPECT_EQ(scan_header("X-Ov-Folder-Index: 1", scan), 0u);
    EXPECT_FALSE(m.m_flags & FOLDER_INDEX);
    // Up to here the field returned 0 and left no flag. From here it is recognised, and a version
    // other than our own adds HDR_INDEX_VERSION to the result instead of hiding the index.
    scan.allow_index = true;
    EXPECT_EQ(scan_header(std::string("X-Ov-Folder-Index: ") + version_text(false), scan),
              HDR_FOLDER_INDEX);
    EXPECT_EQ(scan_header("X-Ov-Folder-Index: 0.0", scan), HDR_FOLDER_INDEX | HDR_INDEX_VERSION);
    // Dates: one missing takes the other; with neither, the zero date and a
    // word about it.
    msg_rec none;
    // The index counts from 0 and the text from 1, so 6 is reported as "message 7".
    const MailResult said = settle_dates(none, 6);
    EXPECT_EQ(none.m_date_sent, no_date);
    EXPECT_TRUE(said.ok());
    EXPECT_NE(said.text().find("message 7"), std::string::npos);
    // The notice comes back in the result, which still counts as ok, and is not printed; showing
    // it is left to the caller.
    EXPECT_EQ(gui.rec().printed.find("message 7"), std::string::npos);
}

}  // namespace
