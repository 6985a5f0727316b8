// The one-pass header reading of searches and sorts: the values it stores
// are those the header cache reads for itself, on the fixtures of the
// summaries and of sort and pick, and on blocks longer than a read.
#include "msgs/folder/search_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "msgs/folder_fixture.h"
#include "msgs/mbox_fixture.h"
#include "msgs/folder/hcache.h"
#include "msgs/folder/msg_group.h"

namespace {

const std::vector<std::string_view> names = {"subject",      "from",       "to",   "cc",
                                             "received",     "message-id", "date", "x-nothing",
                                             "content-type", "in-reply-to"};

// The values the cache holds for every message and name, one line each.
std::string cached_values(msg_folder& f, bool prefetched) {
    std::string out;
    for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
        msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        for (std::string_view n : names) {
            const HcacheEntry* e = prefetched ? mcache_peek(m, n) : mcache_get(m, n);
            if (prefetched && !e) return "not prefetched: " + std::string(n);
            out += std::to_string(i) + " " + std::string(n) + ": " + (e ? e->raw : std::string()) +
                   "\n";
        }
    }
    return out;
}

TEST(SearchWindow, PrefetchedHeadersAreWhatTheCacheReads) {
    std::string long_header = "X-Long: ";
    for (int i = 0; i < 2000; ++i) long_header += "word" + std::to_string(i) + "\n ";
    long_header += "end";
    const std::vector<std::string> texts = {
        ScratchDir::read(std::string(OV_TEST_DATA_DIR) + "/summaries/twenty.mbox"),
        ScratchDir::read(std::string(OV_TEST_DATA_DIR) + "/search/fifty.mbox"),
        mbox_of(
            {long_header + "\nSubject: after a long header\nCc: a@b,\n  c@d", "Subject: crlf\r"}) +
            mbox_sep() + "\nno headers at all\n" + mbox_sep() + "Subject: no body",
    };
    int k = 0;
    for (const std::string& text : texts) {
        ASSERT_FALSE(text.empty());
        MboxTest a, b;
        msg_folder* fa = a.open(text, "a" + std::to_string(++k));
        ASSERT_NE(fa, nullptr);
        msg_group all;
        ASSERT_TRUE(msg_group_init(all, fa->mf_group.msg_cnt));
        for (int i = 0; i < fa->mf_group.msg_cnt; ++i) (void)msg_group_add(all, i);
        prefetch_headers(all, names);
        const std::string prefetched = cached_values(*fa, true);
        msg_folder* fb = b.open(text, "b" + std::to_string(k));
        ASSERT_NE(fb, nullptr);
        EXPECT_EQ(prefetched, cached_values(*fb, false)) << k;
    }
}

}  // namespace
