/*
 * Fetches from a real Dovecot server are judged from three sides: the count the fetch returns, the
 * messages left on the server, and the in-box itself, which the oracle compares with a dump of the
 * server. A dump has to be taken while the server still holds the mail, since a fetch without
 * preserve deletes it. The tests at the end need no server and pin down the bytes put into the
 * in-box and the sender named in the separator line.
 */
#include "custom/pop_fetch.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "custom/fetch_fixture.h"
#include "support/gui_fake.h"

namespace {

TEST(PopFetch, TwoHundredMessagesReachAnEmptyInBoxAsTheServerHasThem) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    GuiFake gui;
    FetchSetup f;
    ASSERT_TRUE(f.ok());
    f.deliver(fixture_messages(200));
    const std::string dumped = f.dump("server");
    ASSERT_FALSE(dumped.empty());
    // Starts as true so that the check below proves the fetch cleared it.
    bool failed = true;
    EXPECT_EQ(f.fetch(false, &failed), 200);
    EXPECT_FALSE(failed) << gui.rec().printed;
    EXPECT_EQ(f.server.count(), 0);
    EXPECT_EQ(f.oracle("compare", dumped), "");
    // No leading empty line, and the envelope sender from the From header.
    const std::string box = ScratchDir::read(f.inbox);
    // rfind with position 0 matches at the very start only, so a newline before the first
    // separator would fail here.
    EXPECT_EQ(box.rfind("From example.org!sender0.0 ", 0), 0u) << box.substr(0, 80);
    EXPECT_NE(box.find("\nFrom example.org!lower "), std::string::npos);
    // Nothing new: the in-box stays as it is.
    EXPECT_EQ(f.fetch(false, &failed), 0);
    EXPECT_FALSE(failed);
    EXPECT_NE(gui.rec().printed.find("No new mail since the last check."), std::string::npos);
    EXPECT_EQ(ScratchDir::read(f.inbox), box);
}

TEST(PopFetch, PreserveKeepsTheMailOnTheServerAndFetchesEachMessageOnce) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    GuiFake gui;
    FetchSetup f;
    ASSERT_TRUE(f.ok());
    f.deliver(fixture_messages(12));
    EXPECT_EQ(f.fetch(true), 12);
    EXPECT_EQ(f.server.count(), 12);
    EXPECT_EQ(f.fetch(true), 0);
    f.deliver(fixture_messages(3, 1), 100);
    EXPECT_EQ(f.fetch(true), 3);
    EXPECT_EQ(f.server.count(), 15);
    // The server still holds all 15 messages here. The same dump is used again after they are
    // deleted, to show that the last fetch neither lost nor repeated one.
    const std::string dumped = f.dump("server");
    EXPECT_EQ(f.oracle("compare", dumped), "");
    // Turning preserve off deletes what was fetched without fetching it again.
    EXPECT_EQ(f.fetch(false), 0);
    EXPECT_EQ(f.server.count(), 0);
    EXPECT_EQ(f.oracle("compare", dumped), "");
}

TEST(PopFetch, AnInBoxThatCannotBeOpenedLeavesTheMailOnTheServer) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    GuiFake gui;
    FetchSetup f;
    ASSERT_TRUE(f.ok());
    f.deliver(fixture_messages(3));
    ASSERT_EQ(::mkdir(f.inbox.c_str(), 0700), 0);  // a directory is no in-box
    // A count of 0 is also what a fetch with nothing new returns; only this flag tells the two
    // apart.
    bool failed = false;
    EXPECT_EQ(f.fetch(false, &failed), 0);
    EXPECT_TRUE(failed);
    EXPECT_EQ(f.server.count(), 3);
}

TEST(PopFetch, AWriteThatFailsPartWayCutsTheInBoxBackAndLosesNothing) {
    if (!DovecotServer::available()) GTEST_SKIP() << "no dovecot";
    GuiFake gui;
    FetchSetup f;
    ASSERT_TRUE(f.ok());
    f.deliver(fixture_messages(60));  // two of them hold 100 KB each, one 95 KB
    const std::string dumped = f.dump("server");
    ASSERT_FALSE(dumped.empty());
    // The file system fills up while the messages are written.
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    // Only the soft limit is lowered, so the old one can be put back without privileges. The three
    // large messages come to about 295 KB, well over 150 KB, so the limit is bound to be hit
    // before all 60 are written.
    small.rlim_cur = 150 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    const int first = f.fetch(false, &failed);
    // The limit holds for every file this process writes, so it is lifted before anything else is
    // checked.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_TRUE(failed);
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 60);
    // The deletions are not committed (RSET, never QUIT, after a failed
    // append); the next fetch deletes what it finds in the record.
    EXPECT_EQ(f.server.count(), 60);
    // The in-box ends with the last whole message, nothing of the next.
    const std::string box = ScratchDir::read(f.inbox);
    // The match begins with the newline before the closing line, so the search for that line's own
    // newline starts one further on. It has to be the last byte of the in-box.
    const std::size_t last = box.rfind("\nend of 0.");
    ASSERT_NE(last, std::string::npos);
    EXPECT_EQ(box.find('\n', last + 1), box.size() - 1);
    // The first fetch's messages are still on the server but already in the record, so they are
    // deleted without being counted again.
    EXPECT_EQ(f.fetch(false, &failed), 60 - first);
    EXPECT_FALSE(failed);
    EXPECT_EQ(f.server.count(), 0);
    EXPECT_EQ(f.oracle("compare", dumped), "");
}

TEST(PopFetch, TheMboxPieceEscapesAndSeparatesAsEveryWriterDoes) {
    struct Case {
        const char* name;
        std::string message;
        // How many newlines must precede the next separator to leave an empty line before it: 0
        // for an empty file, 1 after a whole line, 2 after a cut one. end_after counts the same
        // way, so a message ending in an empty line gives 0.
        int file_end;
        std::string want;
        int end_after;
    } cases[] = {
        {"into an empty file", "From: a@b.c\n\nFrom the start\nx\n", 0,
         "From b.c!a DATE\nFrom: a@b.c\n\n>From the start\nx\n", 1},
        {"after a message", "Subject: s\n\nbody\n", 1, "\nFrom unknown-sender DATE\nSubject: s\n\nbody\n", 1},
        {"after a cut line", "Subject: s\n\nbody", 2, "\n\nFrom unknown-sender DATE\nSubject: s\n\nbody\n", 1},
        {"a separator of its own stays",
         "From x@y Tue Dec 29 09:24:03 2026\nSubject: s\n\nFrom x\n", 0,
         "From x@y Tue Dec 29 09:24:03 2026\nSubject: s\n\n>From x\n", 1},
        {"a first line that only looks like one is escaped", "From nobody\nSubject: s\n\n\n", 0,
         "From unknown-sender DATE\n>From nobody\nSubject: s\n\n\n", 0},
        {"a sender with blanks cannot break the line",
         "From: \"a b\"@c.d\n\n", 0, "From c.d!\"a_b\" DATE\nFrom: \"a b\"@c.d\n\n", 0},
    };
    for (const Case& c : cases) {
        MboxPiece p = mbox_piece(c.message, c.file_end, "DATE");
        EXPECT_EQ(p.bytes, c.want) << c.name;
        EXPECT_EQ(p.file_end, c.end_after) << c.name;
    }
}

TEST(PopFetch, TheEnvelopeSenderIsTakenFromTheHeaderBlockOnly) {
    struct Case {
        const char* text;
        // The field name matches in either case but only at the start of a line, so X-From and
        // Reply-From do not count, and the search ends at the first empty line.
        const char* sender;
    } cases[] = {
        {"Subject: x\nFROM: Big <big@example.org>\n\n", "example.org!big"},
        {"Subject: x\nX-From: spoof@evil\n\nFrom: body@evil\n", "unknown-sender"},
        {"Reply-From: r@x\nFrom: real@x\n\n", "x!real"},
        {"From:\n\n", "unknown-sender"},
    };
    for (const Case& c : cases) EXPECT_EQ(envelope_sender(c.text), c.sender) << c.text;
    // A date such as "Tue Dec 29 09:24:03 2026" has 24 characters, without the newline that
    // ctime() adds.
    EXPECT_EQ(ctime_now().size(), 24u);
}

}  // namespace
