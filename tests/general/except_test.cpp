#include "general/except.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <csignal>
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
        EXPECT_EQ(e.error_number(), ENOMEM);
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

// Each system error is named by its text and carries its number, from the
// raise through a handler that raises it again.
TEST(Except, SystemErrorsCarryTheirNumber) {
    struct Case {
        const char* what;
        void (*raise)();
        int error_number;
        const char* value;
    };
    const Case cases[] = {
        {"fopen of a missing file", [] { (void)efopen("/nonexistent/x", "r", "open_it"); }, ENOENT,
         "open_it"},
        {"stat of a path through a file",
         [] {
             struct stat st;
             (void)estat("/dev/null/x", &st, "stat_it");
         },
         ENOTDIR, "stat_it"},
        {"seek on a bad descriptor", [] { (void)elseek(-1, 0, SEEK_SET, "seek_it"); }, EBADF,
         "seek_it"},
        {"an error number without a text", [] { except_RaiseErrno(99999, "odd"); }, 99999, "odd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            try {
                c.raise();
            } catch (const except_error&) {
                except_Raise(nullptr, nullptr);
            }
            ADD_FAILURE() << "nothing raised";
        } catch (const except_error& e) {
            EXPECT_EQ(e.error_number(), c.error_number);
            EXPECT_STREQ(e.value(), c.value);
            EXPECT_EQ(except_GetErrno(), c.error_number);
            const char* text = strerrordesc_np(c.error_number);
            EXPECT_EQ(e.name(), text ? text : "unknown error");
        }
    }
}

TEST(Except, NamedExceptionsCarryNoNumber) {
    try {
        except_RaiseErrno(ENOENT, "first");
    } catch (const except_error&) {
    }
    try {
        except_Raise("dpipe_err_Closed", "dpipe_Put");
    } catch (const except_error& e) {
        EXPECT_EQ(e.error_number(), 0);
    }
    EXPECT_EQ(except_GetErrno(), 0);
}

TEST(Except, SignalNames) {
    EXPECT_STREQ(except_SignalName(SIGINT), "INT");
    EXPECT_STREQ(except_SignalName(SIGTERM), "TERM");
    EXPECT_EQ(except_SignalName(9999), nullptr);
}

}  // namespace
