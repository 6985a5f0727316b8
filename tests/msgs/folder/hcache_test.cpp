/*
 * Checks how message headers are found in raw text, remembered per record and decoded.
 * Table-driven cases hand plain strings to scan_header_block; most other tests write a small
 * mailbox through MboxTest and question its records with mcache_get, which reads and remembers,
 * and mcache_peek, which shows what is remembered already. Entries hang off each msg_rec in
 * m_hcache, while the header block dropped by mcache_reset and the count given by
 * mcache_read_bytes are shared between records. The order of requests therefore matters within a
 * test.
 */
#include "msgs/folder/hcache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "msgs/mbox_fixture.h"
#include "msgs/folder/folder_format.h"
#include "msgs/mime/header_words.h"

namespace {

// One scan and its expected result; the block includes the separator line that precedes the
// headers.
struct ScanCase {
    // Becomes the suffix of the generated test's name, so it must be unique and hold only letters
    // and digits.
    const char* name;
    const char* block;
    const char* header;
    // nullopt stands both for a header that is not there and for one whose value is only blanks.
    std::optional<std::string> want;
};

// The header block scanner: folds, repeats, case and the ends of a block.
class HeaderScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(HeaderScan, GivesTheValue) {
    const ScanCase& c = GetParam();
    EXPECT_EQ(scan_header_block(c.block, c.header), c.want);
}

// Starts with "From " and ends its own line, so header text can be appended directly.
const char sep[] = "From a@b Mon Jan  1 09:00:00 2024\n";

// Blanks on both sides of a fold collapse together: "one  \n      two\n  three\n" gives "one two
// three". Repeats are joined differently by header: two To lines with a and b give "a,\n b", which
// is still one address list, while two Received lines get no comma. A line of blanks only counts
// as the end of the block, not as a continuation, so the Subject after it is not found.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderScan,
    ::testing::Values(
        ScanCase{"AddressHeaderTwiceJoinsWithComma", "From a\nTo: a\nTo: b\n", "to", "a,\n b"},
        ScanCase{"OtherHeaderTwiceJoinsWithNewline", "From a\nReceived: x\nReceived: y\n",
                 "received", "x\n y"},
        ScanCase{"FoldedLineBecomesOneBlank", "From a\nSubject: one\n\ttwo\n", "subject",
                 "one two"},
        ScanCase{"FoldsOfManyBlanksToo", "From a\nSubject: one  \n      two\n  three\n", "subject",
                 "one two three"},
        ScanCase{"NameInAnyCase", "From a\nsUbJeCt: hi\n", "SUBJECT", "hi"},
        ScanCase{"BlankBeforeColonIsNoMatch", "From a\nSubject : hi\n", "subject", std::nullopt},
        ScanCase{"LongerNameIsNoMatch", "From a\nSubjects: hi\n", "subject", std::nullopt},
        ScanCase{"MissingHeader", "From a\nTo: a\n", "cc", std::nullopt},
        ScanCase{"EmptyValueIsAbsent", "From a\nCc:   \n", "cc", std::nullopt},
        ScanCase{"ContinuationOfAnotherHeaderSkipped", "From a\nTo: a\n b\nCc: c\n d\n", "cc",
                 "c d"},
        ScanCase{"LastLineWithoutLineEnd", "From a\nX-A: 1\nSubject: end", "subject", "end"},
        ScanCase{"EmptyLineEndsTheBlock", "From a\n\nSubject: body\n", "subject", std::nullopt},
        ScanCase{"BlankContinuationEndsTheScan", "From a\nTo: a\n \t \nSubject: s\n", "subject",
                 std::nullopt},
        ScanCase{"CarriageReturnsAreLineEnds", "From a\r\nSubject: one\r\n two\r\n\r\nTo: x\r\n",
                 "subject", "one two"},
        ScanCase{"CrLfEmptyLineEndsTheBlock", "From a\r\n\r\nTo: x\r\n", "to", std::nullopt},
        ScanCase{"SeparatorLineNeverMatches", "From a@b Mon\nX: 1\n", "from", std::nullopt},
        ScanCase{"LeadingBlanksOfValueDropped", "From a\nSubject:\t  x y\n", "subject", "x y"}),
    [](const ::testing::TestParamInfo<ScanCase>& info) { return std::string(info.param.name); });

// Writes `bytes` at `offset` of the file, keeping its length.
void patch(const std::string& path, off_t offset, const std::string& bytes) {
    // Opened without O_TRUNC, so bytes outside the patched range survive. The length stays the
    // same only if offset plus the new bytes end within the file.
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), offset), static_cast<ssize_t>(bytes.size()));
    close(fd);
}

TEST(Hcache, EachHeaderIsReadFromTheFileOnce) {
    MboxTest box;
    const std::string text =
        std::string(sep) + "Subject: aaaa\nTo: t\n\nbody\n" + sep + "Subject: other\n\nbody\n";
    msg_folder* f = box.open(text);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->mf_group.msg_cnt, 2);
    msg_rec& m = f->mf_msgs[0];
    const HcacheEntry* e = mcache_get(m, "subject");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->raw, "aaaa");
    // A miss gives the caller null but leaves an entry with an empty raw value, which the peek
    // below finds under another letter case. That entry is what spares a second read.
    EXPECT_EQ(mcache_get(m, "x-missing"), nullptr);
    const HcacheEntry* absent = mcache_peek(m, "X-Missing");
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(absent->raw, "");
    // The file changes under the cache: "Subject: aaaa" becomes
    // "X-Missing: aa", and the header block is forgotten.
    patch(box.path(), static_cast<off_t>(text.find("Subject: aaaa")), "X-Missing: aa");
    // Entries already held by m outlive the reset: the next two checks still get "aaaa" and a
    // miss, though the file now says otherwise.
    mcache_reset();
    EXPECT_EQ(mcache_get(m, "SUBJECT")->raw, "aaaa");
    EXPECT_EQ(mcache_get(m, "x-missing"), nullptr);
    // A header not asked for before is read from the file as it is now.
    EXPECT_EQ(mcache_get(m, "to")->raw, "t");
    // A second record for the same stretch of the file, with no entries of its own. It sees the
    // patched header, which proves the answers above came from m's memory. Both strings are 13
    // bytes long, so offset and size still fit.
    msg_rec fresh;
    fresh.m_offset = m.m_offset;
    fresh.m_size = m.m_size;
    EXPECT_EQ(mcache_get(fresh, "x-missing")->raw, "aa");
}

// Asking for a header of every message of a large folder keeps what was
// read within the bound: the oldest messages' entries go and are read
// again when asked for, what was stored stays, and the entries of the two
// messages asked about last stay valid however much was read.
TEST(Hcache, WhatIsReadStaysWithinTheBound) {
    MboxTest box;
    // Each From value takes about 220 bytes, so 6000 of them come to some 1.3 million bytes read
    // in all.
    const int count = 6000;
    std::string text;
    for (int i = 0; i < count; ++i)
        text += std::string(sep) + "From: Sender " + std::to_string(i) + std::string(200, 'x') +
                "@example.org\nSubject: s\n\nbody\n";
    msg_folder* f = box.open(text);
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->mf_group.msg_cnt, count);
    // Put in by mcache_put rather than read from the file, so eviction must pass it over even
    // though it sits on the oldest message.
    mcache_put(f->mf_msgs[0], "x-ov-author-sort-string", "kept");
    size_t most = 0;
    const HcacheEntry* before_last = nullptr;
    for (int i = 0; i < count; ++i) {
        const HcacheEntry* e = mcache_get(f->mf_msgs[static_cast<size_t>(i)], "from");
        ASSERT_NE(e, nullptr);
        ASSERT_TRUE(e->raw.starts_with("Sender " + std::to_string(i) + "x")) << i;
        // Keeps the pointer across the read for the last message, to be dereferenced after the
        // loop.
        if (i == count - 2) before_last = e;
        most = std::max(most, mcache_read_bytes());
    }
    EXPECT_LE(most, hcache_read_bound + 1024);
    // Guards against a count that hardly moves, which would satisfy the upper limit without
    // testing it.
    EXPECT_GT(most, hcache_read_bound / 2);
    EXPECT_TRUE(before_last->raw.starts_with("Sender " + std::to_string(count - 2) + "x"));
    // Peek does not read, so null here means the entry was evicted; the mcache_get further down
    // then brings it back from the file.
    EXPECT_EQ(mcache_peek(f->mf_msgs[1], "from"), nullptr) << "the oldest entries stay";
    EXPECT_EQ(mcache_peek(f->mf_msgs[0], "x-ov-author-sort-string")->raw, "kept");
    EXPECT_TRUE(mcache_get(f->mf_msgs[1], "from")->raw.starts_with("Sender 1x"));
    // Records that go take what they held off the count.
    const size_t held = mcache_read_bytes();
    f->mf_msgs[1].m_hcache.reset();
    EXPECT_LT(mcache_read_bytes(), held);
}

TEST(Hcache, ReadsStopAtTheMessagesEnd) {
    MboxTest box;
    // The first message has no empty line: its block must not run into the
    // next message's headers.
    msg_folder* f =
        box.open(std::string(sep) + "Subject: one\n" + sep + "Subject: two\nTo: t\n\nx\n");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(f->mf_group.msg_cnt, 2);
    EXPECT_EQ(mcache_get(f->mf_msgs[0], "subject")->raw, "one");
    EXPECT_EQ(mcache_get(f->mf_msgs[0], "to"), nullptr);
    EXPECT_EQ(mcache_get(f->mf_msgs[1], "subject")->raw, "two");
    EXPECT_EQ(mcache_get(f->mf_msgs[1], "to")->raw, "t");
}

TEST(Hcache, AFailedReadIsNotRememberedAsAbsence) {
    MboxTest box;
    msg_folder* f = box.open(std::string(sep) + "X-Note: s\n\nbody\n");
    ASSERT_NE(f, nullptr);
    // Kept so that the folder gets its own descriptor back before the retry and before the fixture
    // is torn down.
    const int fd = f->mf_fd;
    f->mf_fd = ::open("/", O_RDONLY | O_DIRECTORY);  // reads fail with EISDIR
    ASSERT_GE(f->mf_fd, 0);
    EXPECT_EQ(mcache_get(f->mf_msgs[0], "x-note"), nullptr);
    // A remembered absence would show up here as an entry with an empty raw value; null means
    // nothing was recorded, so the next mcache_get tries the file again.
    EXPECT_EQ(mcache_peek(f->mf_msgs[0], "x-note"), nullptr);
    close(f->mf_fd);
    f->mf_fd = fd;
    ASSERT_NE(mcache_get(f->mf_msgs[0], "x-note"), nullptr);
    EXPECT_EQ(mcache_get(f->mf_msgs[0], "x-note")->raw, "s");
}

TEST(Hcache, EncodedWordsGetADecodedCopy) {
    MboxTest box;
    // The decoded text depends on this setting: in UTF-8 the encoded =C3=A9 comes out as the same
    // two bytes.
    set_header_display_charset("UTF-8");
    msg_folder* f =
        box.open(std::string(sep) + "Subject: =?utf-8?q?caf=C3=A9?=\nTo: plain\n\nbody\n");
    ASSERT_NE(f, nullptr);
    const HcacheEntry* s = mcache_get(f->mf_msgs[0], "subject");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->raw, "=?utf-8?q?caf=C3=A9?=");
    ASSERT_TRUE(s->decoded_copy);
    EXPECT_EQ(s->decoded(), "caf\xc3\xa9");
    const HcacheEntry* t = mcache_get(f->mf_msgs[0], "to");
    ASSERT_NE(t, nullptr);
    EXPECT_FALSE(t->decoded_copy);
    // Compares addresses, not text: without encoded words decoded() refers to raw itself and no
    // second string is held.
    EXPECT_EQ(&t->decoded(), &t->raw);
}

TEST(Hcache, StoredValuesReplaceAndNeedNoFile) {
    msg_rec m;  // no file behind it
    mcache_put(m, "X-Ov-Author-Sort-String", "ann");
    EXPECT_EQ(mcache_get(m, "x-ov-author-sort-string")->raw, "ann");
    mcache_put(m, "x-ov-author-sort-string", "bob");
    EXPECT_EQ(mcache_get(m, "X-OV-AUTHOR-SORT-STRING")->raw, "bob");
    // Two stores under different letter case share one slot, and the name kept is in lower case.
    EXPECT_EQ(m.m_hcache->table.size(), 1u);
    EXPECT_EQ(mcache_get(m, "x-ov-author-sort-string")->name, "x-ov-author-sort-string");
}

struct PseudoCase {
    uint32_t flags;
    // A set of bits where bit n means rank n and the highest one set decides: bits 2 and 5
    // together give rank 5, shown as "E".
    uint32_t pri;
    const char* name;
    const char* want;  // null: no entry
};

TEST(Hcache, PseudoHeadersComeFromTheRecord) {
    // Names rank 2, so x-ov-priority answers "urgent" for bit 2. Rank 5 has no name here and falls
    // back to its letter.
    priority_names().names[2] = "urgent";
    // The status letter for reading depends on two flags together: OLD alone gives R, UNREAD alone
    // N, and both give "UO". Letters come in a fixed order, whatever the order of the flags in the
    // expression.
    const PseudoCase cases[] = {
        {DELETED | OLD, 0, "status", "DR"},
        {UNREAD | OLD, 0, "Status", "UO"},
        {UNREAD, 0, "STATUS", "N"},
        {ARRIVED | SAVED | REPLIED | FORWARDED | PRINTED, 0, "status", "!Srfp"},
        {OLD | ATTACHMENT | MIME | HIDDEN | PRESERVED, 0, "status", "PRAMH"},
        {0, 0, "status", nullptr},  // no letters: empty, so no entry
        {0, 0, "priority", "+"},
        {0, 1u << 3, "priority", "C"},
        {0, (1u << 2) | (1u << 5), "X-Ov-Priority", "E"},
        {0, 1u << 2, "x-ov-priority", "urgent"},
        {0, 1u << 30, "priority", nullptr},  // beyond the named ranks
    };
    for (const PseudoCase& c : cases) {
        // A new record for each case, so m_hcache starts empty and the check that nothing was
        // stored means something.
        msg_rec m;
        m.m_flags = c.flags;
        m.m_pri = c.pri;
        const HcacheEntry* e = mcache_get(m, c.name);
        if (!c.want) {
            EXPECT_EQ(e, nullptr) << c.name << " " << c.flags;
            continue;
        }
        ASSERT_NE(e, nullptr) << c.name;
        EXPECT_EQ(e->raw, c.want) << c.name << " " << c.flags;
        EXPECT_FALSE(m.m_hcache) << "pseudo-headers are never stored";
    }
    msg_rec m;
    // Null for an ordinary header name, asked directly so that no file is involved.
    EXPECT_EQ(mcache_pseudo(m, "subject"), nullptr);
}

}  // namespace
