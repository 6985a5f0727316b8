#include "general/ovmem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "general/catalog.h"
#include "general/strfmt.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "support/gui_fake.h"

namespace {

// The block headers a dump lists, newest first.
std::vector<void*> dumped(GuiFake& gui) {
    gui.rec().printed.clear();
    ovMemDump();
    std::vector<void*> headers;
    std::istringstream in(gui.rec().printed);
    std::string line;
    while (std::getline(in, line)) {
        void* p = nullptr;
        if (!line.empty() && line[0] == '\t' && std::sscanf(line.c_str(), "\t%p", &p) == 1)
            headers.push_back(p);
    }
    gui.rec().printed.clear();
    return headers;
}

// Runs `body` with the heap's traces going to a debug file; returns the file.
std::string traced(const std::function<void()>& body) {
    std::string path = testing::TempDir() + "ovmem_trace.txt";
    std::remove(path.c_str());
    setenv("DBFILE", path.c_str(), 1);
    ov_engine().debug_level = 5;
    body();
    ov_engine().debug_level = 0;
    unsetenv("DBFILE");
    debug_print("%s", "");  // closes the file
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path.c_str());
    return text.str();
}

TEST(OvMem, FreeToMarkReleasesTheNewerBlocksNewestFirstAndKeepsTheMark) {
    GuiFake gui;
    size_t base = dumped(gui).size();
    void* older = ovMemMalloc(8);
    void* mark = ovMemMalloc(0);
    ASSERT_NE(mark, nullptr);
    for (size_t size : {10, 20, 30}) {
        void* p = ovMemMalloc(size);
        ASSERT_NE(p, nullptr);
        std::memset(p, 'x', size);
    }
    std::vector<void*> before = dumped(gui);
    ASSERT_EQ(before.size(), base + 5);

    std::string trace = traced([&] { ovMemFreeToMark(mark); });
    size_t at = 0;
    for (int i = 0; i < 3; ++i) {
        std::string line = str_format(CATMSG(26970), before[i]);
        size_t found = trace.find(line, at);
        ASSERT_NE(found, std::string::npos) << "header " << i << " not released in order";
        at = found + line.size();
    }
    EXPECT_EQ(trace.find(str_format(CATMSG(26970), before[3])), std::string::npos);
    EXPECT_EQ(dumped(gui), std::vector<void*>(before.begin() + 3, before.end()));

    // The mark serves again.
    void* again = ovMemMalloc(40);
    ASSERT_NE(again, nullptr);
    ovMemFreeToMark(mark);
    EXPECT_EQ(dumped(gui), std::vector<void*>(before.begin() + 3, before.end()));
    EXPECT_TRUE(gui.rec().boxes.empty());

    ovMemFree(mark);
    ovMemFree(older);
    EXPECT_EQ(dumped(gui).size(), base);
    EXPECT_TRUE(gui.rec().boxes.empty());
}

TEST(OvMem, FreeUnlinksABlockFromTheMiddleOfTheChain) {
    GuiFake gui;
    size_t base = dumped(gui).size();
    void* a = ovMemMalloc(1);
    void* b = ovMemMalloc(2);
    void* c = ovMemMalloc(3);
    std::vector<void*> all = dumped(gui);
    ovMemFree(b);
    EXPECT_EQ(dumped(gui).size(), base + 2);
    EXPECT_EQ(dumped(gui)[0], all[0]);
    EXPECT_EQ(dumped(gui)[1], all[2]);
    ovMemFree(a);
    ovMemFree(c);
    ovMemFree(nullptr);
    EXPECT_EQ(dumped(gui).size(), base);
    EXPECT_TRUE(gui.rec().boxes.empty());
}

TEST(OvMem, ReallocKeepsContentsAndTheBlockTracked) {
    GuiFake gui;
    size_t base = dumped(gui).size();
    auto* a = static_cast<char*>(ovMemMalloc(4));
    void* b = ovMemMalloc(4);
    std::memcpy(a, "abc", 4);
    auto* grown = static_cast<char*>(ovMemRealloc(a, 1 << 20));
    ASSERT_NE(grown, nullptr);
    EXPECT_STREQ(grown, "abc");
    EXPECT_EQ(dumped(gui).size(), base + 2);

    void* fresh = ovMemRealloc(nullptr, 16);  // a null block is a new one
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(dumped(gui).size(), base + 3);

    ovMemFree(b);
    ovMemFree(grown);
    ovMemFree(fresh);
    EXPECT_EQ(dumped(gui).size(), base);
    EXPECT_TRUE(gui.rec().boxes.empty());
}

TEST(OvMem, ExhaustionGivesNullAndLinksNothing) {
    GuiFake gui;
    size_t base = dumped(gui).size();
    EXPECT_EQ(ovMemMalloc(SIZE_MAX / 2), nullptr);
    EXPECT_EQ(ovMemMalloc(SIZE_MAX), nullptr);
    EXPECT_EQ(ovMemCalloc(SIZE_MAX / 4, 8), nullptr);  // the product does not fit
    EXPECT_EQ(dumped(gui).size(), base);

    auto* zeroed = static_cast<unsigned char*>(ovMemCalloc(16, 4));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 64; ++i) EXPECT_EQ(zeroed[i], 0);
    ovMemFree(zeroed);

    // A failed resize reports and leaves the old block valid and tracked.
    auto* keep = static_cast<char*>(ovMemMalloc(4));
    std::memcpy(keep, "old", 4);
    EXPECT_EQ(ovMemRealloc(keep, SIZE_MAX / 2), nullptr);
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(gui.rec().boxes[0].level, MSG_ERROR);
    EXPECT_NE(gui.rec().boxes[0].text.find(str_format("%p", static_cast<void*>(keep))),
              std::string::npos);
    EXPECT_STREQ(keep, "old");
    ovMemFree(keep);
    EXPECT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_EQ(dumped(gui).size(), base);
}

// A pointer the heap never handed out: each operation reports it at
// MSG_ERROR and carries on.
TEST(OvMem, ForeignPointersAreReportedAndSurvived) {
    struct Case {
        const char* name;
        int id;
        std::function<void(void*)> op;
        bool chain_emptied;  // freeing to a lost mark releases everything
        bool dumps;
    };
    const Case cases[] = {
        {"free", 26968, [](void* p) { ovMemFree(p); }, false, true},
        {"realloc", 26973, [](void* p) { EXPECT_EQ(ovMemRealloc(p, 8), nullptr); }, false, false},
        {"free to mark", 26971, [](void* p) { ovMemFreeToMark(p); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GuiFake gui;
        void* a = ovMemMalloc(8);
        void* b = ovMemMalloc(8);
        std::vector<void*> before = dumped(gui);
        long foreign = 0;
        c.op(&foreign);
        ASSERT_EQ(gui.rec().boxes.size(), 1u);
        EXPECT_EQ(gui.rec().boxes[0].level, MSG_ERROR);
        EXPECT_EQ(gui.rec().boxes[0].text, str_format(win_catlookup(c.id, __FILE__, __LINE__),
                                                      static_cast<void*>(&foreign)));
        EXPECT_EQ(gui.rec().printed.find(CATMSG(26966)) != std::string::npos, c.dumps);
        if (c.chain_emptied) {
            EXPECT_TRUE(dumped(gui).empty());
        } else {
            EXPECT_EQ(dumped(gui), before);
            ovMemFree(b);
            ovMemFree(a);
        }
        EXPECT_EQ(gui.rec().boxes.size(), 1u);
    }
}

}  // namespace
