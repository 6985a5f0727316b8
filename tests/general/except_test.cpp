#include "general/except.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace {

TEST(Except, HandlerMatchesByTextNotAddress) {
    std::string copy = "dpipe_err_Closed";
    try {
        except_Raise(copy.c_str(), "dpipe_Put");
        FAIL();
    } catch (const except_error& e) {
        EXPECT_TRUE(except_Catch(e, "dpipe_err_Closed"));
        EXPECT_TRUE(except_Catch(e, except_ANY));
        EXPECT_FALSE(except_Catch(e, "dpipe_err_NoReader"));
        EXPECT_STREQ(e.value(), "dpipe_Put");
    }
}

TEST(Except, RaiseWithNullNameRaisesTheHandledOneAgain) {
    try {
        try {
            except_Raise("inner", "op");
        } catch (const except_error&) {
            except_Raise(nullptr, nullptr);
        }
        FAIL();
    } catch (const except_error& e) {
        EXPECT_EQ(e.name(), "inner");
        EXPECT_STREQ(e.value(), "op");
        EXPECT_STREQ(except_GetRaised(), "inner");
    }
}

TEST(Except, AllocationFailureRaisesTheOutOfMemoryText) {
    try {
        (void)emalloc(SIZE_MAX / 2, "glist_Grow");
        FAIL();
    } catch (const except_error& e) {
        EXPECT_EQ(e.name(), std::strerror(ENOMEM));
        EXPECT_STREQ(e.value(), "glist_Grow");
    }
}

TEST(Except, ReadAtEndOfFileIsNoErrorButAShortWriteIs) {
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    char buf[4];
    EXPECT_EQ(efread(buf, 1, sizeof buf, f, "t"), 0u);
    std::fclose(f);

    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::setvbuf(full, nullptr, _IONBF, 0);
    EXPECT_THROW(efwrite("abc", 1, 3, full, "t"), except_error);
    std::fclose(full);
}

TEST(Except, FopenOfAMissingFileRaisesItsErrnoText) {
    try {
        efopen("/nonexistent/x", "r", "open_it");
        FAIL();
    } catch (const except_error& e) {
        EXPECT_EQ(e.name(), std::strerror(ENOENT));
        EXPECT_STREQ(e.value(), "open_it");
    }
}

TEST(Except, SignalScopeRecordsAndThePollRaises) {
    {
        except_SignalScope scope({SIGINT});
        raise(SIGINT);
        try {
            except_PollSignals();
            FAIL();
        } catch (const except_error& e) {
            EXPECT_EQ(e.name(), "INT");
        }
        except_PollSignals();  // forgotten after the first poll
    }
    EXPECT_EQ(except_SignalName(9999), nullptr);
}

}  // namespace
