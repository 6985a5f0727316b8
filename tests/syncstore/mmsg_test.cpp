#include "syncstore/mmsg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "general/dputil.h"
#include "general/except.h"

namespace {

std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The messages of a mailbox split at every line that begins "From ", each
// without its separator line (the rule digest_oracle.py follows).
std::vector<std::string> split_mbox(const std::string& data) {
    std::vector<std::size_t> starts;
    for (std::size_t at = 0; at < data.size();) {
        if (data.compare(at, 5, "From ") == 0) starts.push_back(at);
        std::size_t nl = data.find('\n', at);
        if (nl == std::string::npos) break;
        at = nl + 1;
    }
    std::vector<std::string> out;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::size_t end = i + 1 < starts.size() ? starts[i + 1] : data.size();
        std::size_t body = data.find('\n', starts[i]) + 1;
        out.push_back(data.substr(body, end - body));
    }
    return out;
}

message_digest_pair digests_of(std::string_view text, bool trust = true) {
    auto p = dputil_StrToDpipe(text);
    return message_digests(*p, trust);
}

// The fixture's answers come from the independent oracle (the test
// digest_oracle checks that they still do).
TEST(MessageDigests, AgreeWithTheOracleOverTheFixtureMailbox) {
    const std::string dir = std::string(OV_TEST_DATA_DIR) + "/syncstore/";
    auto msgs = split_mbox(slurp(dir + "digests.mbox"));
    std::istringstream want(slurp(dir + "digests.expected"));
    ASSERT_EQ(msgs.size(), 30u);
    std::string line;
    for (std::size_t i = 0; i < msgs.size(); ++i) {
        ASSERT_TRUE(std::getline(want, line));
        auto d = digests_of(msgs[i]);
        EXPECT_EQ(std::to_string(i + 1) + " " + digest_to_text(d.key) + " | " +
                      digest_to_text(d.header),
                  line);
    }
}

TEST(MessageDigests, TextForms) {
    msg_digest empty = digests_of("").header;
    EXPECT_EQ(digest_to_text(empty), "d41d 8cd9 8f00 b204 e980 0998 ecf8 427e");
    struct row {
        const char* text;
        const char* form;
    };
    const std::vector<row> rows = {
        {"D41D8CD98F00B204E9800998ECF8427E", "d41d 8cd9 8f00 b204 e980 0998 ecf8 427e"},
        {"d41d 8cd9 8f00 b204 e980 0998 ecf8 427e", "d41d 8cd9 8f00 b204 e980 0998 ecf8 427e"},
        {"x1-2:3", "1230 0000 0000 0000 0000 0000 0000 0000"},
        {"ffffffffffffffffffffffffffffffff99", "ffff ffff ffff ffff ffff ffff ffff ffff"},
    };
    for (const auto& r : rows) EXPECT_EQ(digest_to_text(text_to_digest(r.text)), r.form) << r.text;
}

// A digest header is believed only from the store's own messages, and only
// in exactly the form the store writes with the right header count; mail
// from outside is digested from its content whatever it carries.
TEST(MessageDigests, KeyDigestHeaderIsTrustedOnlyInItsExactForm) {
    const std::string head = "From: a\nSubject: s\n";
    const std::string body = "\nbody\n";
    const msg_digest content = digests_of(head + body).key;
    const std::string forged = "0123 4567 89ab cdef fedc ba98 7654 3210";
    struct row {
        std::string header;
        bool trust;
        bool from_header;
    };
    const std::vector<row> rows = {
        {"X-Key-Digest: " + forged + " (3)", true, true},
        {"X-Key-Digest: " + forged + " (3)", false, false},
        {"X-Key-Digest: " + forged + " (2)", true, false},
        {"X-Key-Digest: " + forged, true, false},
        {"X-Key-Digest: 0123 4567 (3)", true, false},
        {"X-Key-Digest: " + forged + "0 (3)", true, false},
        {"X-Key-Digest: " + forged + " (3) trailing", true, false},
        {"X-Key-Digest: " + forged + " (+3)", true, false},
    };
    for (const auto& r : rows) {
        auto d = digests_of(head + r.header + "\n" + body, r.trust);
        EXPECT_EQ(d.key_from_header, r.from_header) << r.header;
        EXPECT_EQ(d.key, r.from_header ? text_to_digest(forged) : content) << r.header;
        // The digest header never counts in the header digest.
        EXPECT_EQ(d.header, digests_of(head + body).header) << r.header;
    }
}

TEST(MessageDigests, ABodySplitAcrossBlocksKeepsItsLineEnds) {
    // The pipe hands the body over in blocks; a CR LF split between two of
    // them and a run of line ends that is not at the end must count.
    std::string big(20000, 'x');
    std::string text = "From: a\n\n" + big + "\r\n\r\n" + big + "\r\n\r\n\r\n";
    std::string lf = "From: a\n\n" + big + "\n\n" + big + "\n";
    EXPECT_EQ(digests_of(text).key, digests_of(lf).key);
    EXPECT_NE(digests_of(text).key, digests_of("From: a\n\n" + big + "\n" + big + "\n").key);
}

// A message class over a fixed text, counting the streams it opens.
struct text_msg : mmsg_obj {
    std::string text;
    int streams = 0;
    int closed = 0;
};

spoor_obj* make_text_msg() { return new text_msg; }

std::any text_stream(spoor_obj* self, sp_cursor& args) {
    auto* m = static_cast<text_msg*>(self);
    auto* out = args.next<mmsg_stream*>();
    ++m->streams;
    out->pipe = dputil_StrToDpipe(m->text);
    out->cleanup = [m] { ++m->closed; };
    return {};
}

spClassObj* text_msg_class() {
    static spClassObj* c = [] {
        spClassObj* base = mmsg_InitializeClass();
        spClassObj* k = spoor_CreateClass("text_msg", "", base, make_text_msg, nullptr, nullptr);
        spoor_AddOverride(k, m_mmsg_Stream, "", text_stream);
        return k;
    }();
    return c;
}

TEST(MmsgClass, DigestsAreComputedOnceFromOneStream) {
    auto* m = static_cast<text_msg*>(spoor_NewInstance(text_msg_class()));
    EXPECT_EQ(m->msgnum, -1);
    m->text = "Subject: a\nStatus: O\n\nbody\n";
    msg_digest key{}, header{};
    spSend(m, m_mmsg_HeaderHash, &header);
    m->text = "changed";
    spSend(m, m_mmsg_KeyHash, &key);
    EXPECT_EQ(m->streams, 1);
    EXPECT_EQ(m->closed, 1);
    auto d = digests_of("Subject: a\nStatus: O\n\nbody\n");
    EXPECT_EQ(key, d.key);
    EXPECT_EQ(header, d.header);
    spoor_DestroyLater(m);
}

TEST(MmsgClass, AbstractSlotsRaise) {
    spoor_obj* m = spoor_NewInstance(mmsg_InitializeClass());
    for (auto [sel, name] : {std::pair{m_mmsg_Size, "mmsg:Size"}, {m_mmsg_Stream, "mmsg:Stream"}}) {
        try {
            spSend(m, sel);
            ADD_FAILURE() << name;
        } catch (const except_error& e) {
            EXPECT_EQ(e.name(), "subclass responsibility");
            EXPECT_STREQ(e.value(), name);
        }
    }
    spoor_DestroyLater(m);
}

}  // namespace
