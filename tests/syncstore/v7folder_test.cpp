#include "syncstore/v7folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "general/dpipe.h"
#include "general/dputil.h"
#include "general/except.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder_fixture.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"
#include "syncstore/mfldr.h"
#include "syncstore/tomb.h"

namespace {

const std::string oracle = std::string(OV_TEST_DATA_DIR) + "/../syncstore/digest_oracle.py";

// Message `id` of the generated folders: varied headers (folded ones, a
// Cc on some, CR LF line ends on some), a body of a few lines, one with a
// ">From " line, and a blank line before the next separator.
std::string message(int id, int variant = 0) {
    std::mt19937 rng(static_cast<unsigned>(id * 7919 + variant));
    const std::string n = std::to_string(id) + (variant ? "v" + std::to_string(variant) : "");
    std::string h = "From sender" + std::to_string(id % 97) + "@example.org Mon Jan  1 09:00:00 2024\n";
    std::string m = "Return-Path: <s" + n + "@example.org>\n";
    m += "From: Person " + n + " <p" + n + "@example.org>\n";
    m += "To: me@example.com";
    if (id % 3 == 0) m += ",\n    other@example.com";
    m += "\n";
    if (id % 4 == 0) m += "Cc: cc" + n + "@example.net\n";
    m += "Subject: message " + n + "\n";
    m += "Date: Mon, 01 Jan 2024 10:" + std::to_string(10 + id % 50) + ":00 +0000\n";
    m += "Message-Id: <" + n + "@test>\n";
    if (id % 5 == 0) m += "Status: RO\n";
    m += "\n";
    const int lines = 1 + static_cast<int>(rng() % 6);
    for (int i = 0; i < lines; ++i) m += "line " + std::to_string(i) + " of " + n + " " + std::to_string(rng()) + "\n";
    if (id % 11 == 0) m += ">From the escaped line\n";
    if (id % 7 == 0) {
        std::string crlf;
        for (char c : m) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        m = crlf;
    }
    return h + m + "\n";
}

struct OracleDigest {
    std::string key, header;
};

// The digests the oracle computes for each message of a mailbox, in order.
std::vector<OracleDigest> oracle_digests(const std::string& path) {
    const ToolRun run = run_tool({find_tool("python3"), oracle, path}, "");
    EXPECT_EQ(run.status, 0);
    std::vector<OracleDigest> out;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) {
        const std::size_t sp = line.find(' ');
        const std::size_t bar = line.find(" | ");
        out.push_back({line.substr(sp + 1, bar - sp - 1), line.substr(bar + 3)});
    }
    return out;
}

// A mailbox of `count` small messages.
std::string mbox_sep_text(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += "From sender" + std::to_string(i) + "@example.org Mon Jan  1 09:00:00 2024\nSubject: s" +
               std::to_string(i) + "\nFrom: f" + std::to_string(i) + "\n\nbody " + std::to_string(i) + "\n\n";
    return out;
}

// A test's seam on the folder class: counts the superhashes and bucket
// listings sent to any v7folder while it lives.
struct CountSends {
    static inline int superhashes = 0;
    static inline int listings = 0;
    static std::any superhash(spoor_obj* self, sp_cursor& args) {
        ++superhashes;
        int depth = args.next<int>();
        auto* set = args.next<const BucketSet*>();
        auto* out = args.next<std::vector<msg_digest>*>();
        bool key_only = args.next<bool>();
        auto* only = args.next<const MessageSet*>();
        spSuper(v7folder_InitializeClass(), self, m_mfldr_SuperHash, depth, set, out, key_only, only);
        return {};
    }
    static std::any hashbucket(spoor_obj* self, sp_cursor& args) {
        ++listings;
        int depth = args.next<int>();
        auto bucket = args.next<std::uint32_t>();
        bool key_only = args.next<bool>();
        auto* out = args.next<std::vector<BucketEntry>*>();
        spSuper(v7folder_InitializeClass(), self, m_mfldr_HashBucket, depth, bucket, key_only, out);
        return {};
    }
    CountSends() {
        spClassObj* c = v7folder_InitializeClass();
        saved_sh = c->methods[static_cast<std::size_t>(m_mfldr_SuperHash)];
        saved_hb = c->methods[static_cast<std::size_t>(m_mfldr_HashBucket)];
        spoor_AddOverride(c, m_mfldr_SuperHash, "", superhash);
        spoor_AddOverride(c, m_mfldr_HashBucket, "", hashbucket);
        superhashes = listings = 0;
    }
    ~CountSends() {
        spClassObj* c = v7folder_InitializeClass();
        c->methods[static_cast<std::size_t>(m_mfldr_SuperHash)] = saved_sh;
        c->methods[static_cast<std::size_t>(m_mfldr_HashBucket)] = saved_hb;
    }
    CountSends(const CountSends&) = delete;
    CountSends& operator=(const CountSends&) = delete;
    MethodDescriptor saved_sh, saved_hb;
};

class V7Folder : public testing::Test {
protected:
    void TearDown() override {
        for (auto* f : made) spoor_DestroyLater(f);
        mfldr_SetTomb({});
    }
    msg_folder& open(const std::string& name, const std::string& text, bool readonly = true) {
        const std::string path = dir.write(name, text);
        msg_folder* f = open_folder_path(path, readonly, nullptr);
        EXPECT_NE(f, nullptr);
        return f ? *f : current_folder();
    }
    v7folder_obj* wrap(msg_folder& f) {
        made.push_back(v7folder_New(f));
        return made.back();
    }
    // The whole stream of message i of a folder object.
    static std::string stream_of(v7folder_obj* f, std::size_t i) {
        mmsg_stream s;
        spSend(f->messages[i], m_mmsg_Stream, &s);
        std::string out;
        for (dpipe_block b = dpipe_Get(*s.pipe); !b.empty(); b = dpipe_Get(*s.pipe)) out += b;
        mmsg_CloseStream(s);
        return out;
    }
    void diff_against_oracle(int percent);
    GuiFake gui;
    ScratchDir dir;
    std::vector<v7folder_obj*> made;
};

std::string digest_text(mmsg_obj* m, SpoorSelector sel) {
    msg_digest d{};
    spSend(m, sel, &d);
    return digest_to_text(d);
}

// Two folders of 10,000 messages: the second has its messages in another
// order, and with `percent` of them replaced by others.  Diff answers
// exactly the set difference of the key digests the oracle computes; two
// folders that agree cost one superhash each.
void V7Folder::diff_against_oracle(int percent) {
    constexpr int count = 10000;
    std::vector<int> order(count);
    for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    std::string a, b;
    for (int i = 0; i < count; ++i) a += message(i);
    for (int i : order) b += message(i, percent > 0 && i % (100 / percent) == 3 ? 1 : 0);
    msg_folder& fa = open("a" + std::to_string(percent), a, true);
    msg_folder& fb = open("b" + std::to_string(percent), b, true);
    ASSERT_EQ(fa.mf_group.msg_cnt, count);
    ASSERT_EQ(fb.mf_group.msg_cnt, count);

    const std::vector<OracleDigest> da = oracle_digests(fa.mf_name), db = oracle_digests(fb.mf_name);
    ASSERT_EQ(da.size(), static_cast<std::size_t>(count));
    ASSERT_EQ(db.size(), static_cast<std::size_t>(count));
    std::set<std::string> keys_a, keys_b;
    for (const auto& d : da) keys_a.insert(d.key);
    for (const auto& d : db) keys_b.insert(d.key);
    std::set<int> want1, want2;
    for (int i = 0; i < count; ++i) {
        if (!keys_b.count(da[static_cast<std::size_t>(i)].key)) want1.insert(i);
        if (!keys_a.count(db[static_cast<std::size_t>(i)].key)) want2.insert(i);
    }
    EXPECT_EQ(want1.size(), static_cast<std::size_t>(count * percent / 100));

    const CountSends counted;
    v7folder_obj* va = wrap(fa);
    v7folder_obj* vb = wrap(fb);
    std::vector<SyncDiffEntry> only1, only2;
    spSend(va, m_mfldr_Diff, static_cast<mfldr_obj*>(vb), &only1, &only2);
    std::set<int> got1, got2;
    for (const auto& e : only1) got1.insert(e.msg);
    for (const auto& e : only2) got2.insert(e.msg);
    EXPECT_EQ(got1, want1);
    EXPECT_EQ(got2, want2);
    EXPECT_EQ(only1.size(), got1.size());
    if (percent == 0) {
        EXPECT_EQ(CountSends::superhashes, 2);  // one per side
        EXPECT_EQ(CountSends::listings, 0);
    }
    // The digests are the oracle's, message by message.
    for (int i : {0, 7, 11, 4242, count - 1}) {
        EXPECT_EQ(digest_text(va->messages[static_cast<std::size_t>(i)], m_mmsg_KeyHash),
                  da[static_cast<std::size_t>(i)].key) << i;
        EXPECT_EQ(digest_text(va->messages[static_cast<std::size_t>(i)], m_mmsg_HeaderHash),
                  da[static_cast<std::size_t>(i)].header) << i;
    }
}

TEST_F(V7Folder, DiffOfTenThousandWithOnePercentIsTheOraclesSetDifference) {
    if (find_tool("python3").empty()) GTEST_SKIP() << "python3 is not installed";
    diff_against_oracle(1);
}

TEST_F(V7Folder, DiffOfTenThousandThatAgreeCostsOneSuperhashPerSide) {
    if (find_tool("python3").empty()) GTEST_SKIP() << "python3 is not installed";
    diff_against_oracle(0);
}

// The stream leaves out the separator and rewrites the X-Key-Digest header:
// passed on as it is while the digest is unknown and its count holds,
// dropped when stale, and made to say the digest once it is known.
TEST_F(V7Folder, StreamCarriesOneCurrentKeyDigestHeader) {
    const std::string sep = "From a@example.org Mon Jan  1 09:00:00 2024\n";
    const std::string kd = "0123 4567 89ab cdef fedc ba98 7654 3210";
    msg_folder& f = open("kd", sep + "Subject: plain\nFrom: a\n\nbody\n\n" +
                                   sep + "Subject: kept\nX-Key-Digest: " + kd + " (2)\n\nbody\n\n" +
                                   sep + "Subject: stale\nX-Key-Digest: " + kd + " (5)\nFrom: a\n\nbody\n\n" +
                                   sep + "Subject: twice\nX-Key-Digest: " + kd + " (3)\nx-key-digest: " + kd +
                                   " (3)\n\nbody\n");
    ASSERT_EQ(f.mf_group.msg_cnt, 4);
    v7folder_obj* v = wrap(f);
    struct Case {
        std::size_t msg;
        std::string before;  // the stream before any digest was computed
        int count_after;     // the count of the header once the digest is known
    };
    const Case cases[] = {
        {0, "Subject: plain\nFrom: a\n\nbody\n\n", 3},
        {1, "Subject: kept\nX-Key-Digest: " + kd + " (2)\n\nbody\n\n", 2},
        {2, "Subject: stale\nFrom: a\n\nbody\n\n", 3},
        {3, "Subject: twice\nX-Key-Digest: " + kd + " (3)\n\nbody\n", 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stream_of(v, c.msg), c.before) << c.msg;
        const std::string key = digest_text(v->messages[c.msg], m_mmsg_KeyHash);
        // Two headers make the stored count stale once one is dropped: the
        // digest is computed.
        EXPECT_EQ(key == kd, c.msg == 1) << c.msg;
        const std::string after = stream_of(v, c.msg);
        const std::string header = "X-Key-Digest: " + key + " (" + std::to_string(c.count_after) + ")\n";
        EXPECT_NE(after.find(header), std::string::npos) << after;
        EXPECT_EQ(after.find("-Key-Digest", after.find(header) + 4), std::string::npos) << after;
    }
}

TEST_F(V7Folder, StatusSlotsMapOntoTheRecords) {
    msg_folder& f = open("st", mbox_sep_text(3), false);
    v7folder_obj* v = wrap(f);
    msg_rec& r = f.mf_msgs[0];
    r.m_flags |= mmsg_New;
    spSend(v->messages[0], m_mmsg_SetStatus, std::uint32_t{mmsg_New}, std::uint32_t{0});
    EXPECT_TRUE(r.m_flags & OLD);
    EXPECT_FALSE(r.m_flags & mmsg_New);
    EXPECT_TRUE(r.m_flags & UPDATE);
    EXPECT_TRUE(f.mf_flags & MF_NEEDS_UPDATE);
    spSend(v->messages[0], m_mmsg_SetStatus, std::uint32_t{0xFFFFFFFF},
           std::uint32_t{mmsg_New | mmsg_Replied | mmsg_Unread});
    EXPECT_EQ(spSend_ul(v->messages[0], m_mmsg_Status), std::uint32_t{mmsg_New | mmsg_Replied | mmsg_Unread});
    EXPECT_FALSE(r.m_flags & OLD);
    EXPECT_EQ(spSend_ul(v->messages[1], m_mmsg_Size), static_cast<std::uint32_t>(f.mf_msgs[1].m_size));

    std::string line;
    spSend(v->messages[2], m_mmsg_FromLine, &line);
    EXPECT_EQ(line, "From sender2@example.org Mon Jan  1 09:00:00 2024");

    // Deleting: a message being edited stays as it is.
    f.mf_msgs[1].m_flags |= MSG_MUST_STAY;
    const std::uint32_t before = f.mf_msgs[1].m_flags;
    spSend(v, m_mfldr_DeleteMsg, std::int32_t{1});
    EXPECT_EQ(f.mf_msgs[1].m_flags, before);
    EXPECT_NE(reported(gui).find(catalogue_text(27860, 1)), std::string::npos) << reported(gui);
    spSend(v, m_mfldr_DeleteMsg, std::int32_t{2});
    EXPECT_TRUE(f.mf_msgs[2].m_flags & DELETED);
}

// A message dated in the future is 0 days old, not thousands of years.
TEST_F(V7Folder, AgeOfAFutureMessageIsZero) {
    msg_folder& f = open("age", mbox_sep_text(2), true);
    v7folder_obj* v = wrap(f);
    const std::time_t now = 1704103200;  // 2024-01-01 10:00 UTC
    f.mf_msgs[0].m_date_recv = std::to_string(now - std::time_t{3} * 86400 - 5) + "MonUTC";
    f.mf_msgs[1].m_date_recv = std::to_string(now + std::time_t{86400} * 400) + "MonUTC";
    EXPECT_EQ(msg_age_days(v->messages[0], now), 3);
    EXPECT_EQ(msg_age_days(v->messages[1], now), 0);
    std::tm tm{};
    spSend(v->messages[0], m_mmsg_Date, &tm);
    EXPECT_EQ(tm.tm_mday, 29);
    EXPECT_EQ(tm.tm_mon, 11);
}

// A message of another back end: its separator line and text as given (two
// headers), with the X-Key-Digest header a stream carries once the digest is
// known.
struct text_msg : mmsg_obj {
    std::string from_line, text;
};
spoor_obj* make_text_msg() { return new text_msg; }
std::any text_stream(spoor_obj* self, sp_cursor& args) {
    auto* m = static_cast<text_msg*>(self);
    const std::string kd = m->key_valid ? "X-Key-Digest: " + digest_to_text(m->key_digest) + " (3)\n" : "";
    args.next<mmsg_stream*>()->pipe = dputil_StrToDpipe(kd + m->text);
    return {};
}
std::any text_from_line(spoor_obj* self, sp_cursor& args) {
    args.next<std::string*>()->append(static_cast<text_msg*>(self)->from_line);
    return {};
}
spClassObj* text_msg_class() {
    static spClassObj* c = [] {
        spClassObj* k = spoor_CreateClass("v7test_text_msg", "", mmsg_InitializeClass(), make_text_msg,
                                          nullptr, nullptr);
        spoor_AddOverride(k, m_mmsg_Stream, "", text_stream);
        spoor_AddOverride(k, m_mmsg_FromLine, "", text_from_line);
        return k;
    }();
    return c;
}

// Import copies a message of another folder to the end of this one with a
// separator of its own time (the sender kept), its body lines that would
// read as separators escaped; the key digest goes with it.
TEST_F(V7Folder, ImportAddsTheMessageWithItsKeyDigest) {
    struct Case {
        std::string separator;
        std::string sender;  // the start of the new separator; empty: refused
    };
    const Case cases[] = {
        {"From a@example.org Mon Jan  1 09:00:00 2024", "From a@example.org "},
        {"From a@example.org", "From a@example.org "},     // no date, but an address
        {"From  <b@example.org>  x", "From  <b@example.org>  "},
        {"From ", ""},                                     // neither
    };
    int n = 0;
    for (const Case& c : cases) {
        msg_folder& to = open("to" + std::to_string(n), mbox_sep_text(2), false);
        v7folder_obj* vt = wrap(to);
        auto* src = static_cast<text_msg*>(spoor_NewInstance(text_msg_class()));
        src->from_line = c.separator;
        src->text = "Subject: moving " + std::to_string(n) + "\nFrom: x\n\nFrom the body\n>From here\nline\n";
        const std::string key = digest_text(src, m_mmsg_KeyHash);
        ++n;
        if (c.sender.empty()) {
            try {
                (void)spSend_p(vt, m_mfldr_Import, static_cast<mmsg_obj*>(src), std::int32_t{-1});
                ADD_FAILURE() << c.separator;
            } catch (const except_error& e) {
                EXPECT_EQ(e.name(), "mfldr_err_FromSyntax");
                EXPECT_STREQ(e.value(), "v7folder_Import");
            }
            EXPECT_EQ(to.mf_group.msg_cnt, 2);
            spoor_DestroyLater(src);
            continue;
        }
        auto* got = static_cast<mmsg_obj*>(spSend_p(vt, m_mfldr_Import, static_cast<mmsg_obj*>(src), std::int32_t{-1}));
        spoor_DestroyLater(src);
        ASSERT_NE(got, nullptr) << c.separator;
        EXPECT_EQ(to.mf_group.msg_cnt, 3);
        EXPECT_EQ(got->msgnum, 2);
        EXPECT_EQ(vt->messages.size(), 3u);
        EXPECT_TRUE(to.mf_flags & MF_NEEDS_UPDATE);
        // The copy says the digest in its header and keeps it.
        EXPECT_EQ(digest_text(got, m_mmsg_KeyHash), key);
        const std::string copied = stream_of(vt, 2);
        EXPECT_NE(copied.find("X-Key-Digest: " + key + " (3)"), std::string::npos) << copied;
        EXPECT_NE(copied.find("\n>From the body\n>From here\n"), std::string::npos) << copied;
        std::string line;
        spSend(got, m_mmsg_FromLine, &line);
        EXPECT_EQ(line.rfind(c.sender, 0), 0u) << line;
        EXPECT_EQ(line.size(), c.sender.size() + 24) << line;
    }
}

TEST_F(V7Folder, ImportIntoACorruptedFolderIsRefused) {
    msg_folder& to = open("to", mbox_sep_text(1), false);
    msg_folder& from = open("from", mbox_sep_text(1), true);
    to.mf_flags |= MF_LOAD_ERRORS;
    v7folder_obj* vt = wrap(to);
    v7folder_obj* vf = wrap(from);
    EXPECT_EQ(spSend_p(vt, m_mfldr_Import, vf->messages[0], std::int32_t{-1}), nullptr);
    EXPECT_EQ(to.mf_group.msg_cnt, 1);
    EXPECT_EQ(vt->messages.size(), 1u);
    EXPECT_NE(reported(gui).find(catalogue_text(27861)), std::string::npos) << reported(gui);
}

}  // namespace
