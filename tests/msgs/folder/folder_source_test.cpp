#include "msgs/folder/folder_source.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "support/outside_tool.h"

namespace {

// A file whose every 8-byte group names its own offset, so that a byte read
// from the wrong place (or a page moved to the wrong place) shows.
std::string numbered(size_t size) {
    std::string s;
    s.reserve(size + 8);
    char buf[16];
    for (size_t at = 0; at < size; at += 8) {
        snprintf(buf, sizeof buf, "%07zx\n", at / 8 % 0xfffffff);
        s.append(buf, 8);
    }
    s.resize(size);
    return s;
}

class FileViewRead : public ::testing::Test {
protected:
    void SetUp() override {
        text_ = numbered((size_t{24} << 20) + 1234);
        const std::string file = dir_.write("box", text_);
        fd_ = open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override {
        if (fd_ >= 0) close(fd_);
    }

    ScratchDir dir_;
    std::string text_;
    int fd_ = -1;
};

// A reader that lets go of what it passed, as the load does, gets every
// byte of the file where it belongs, though the pages it reads into are
// the ones it let go; bytes asked for again after they were let go are
// read again.
TEST_F(FileViewRead, BytesLetGoAreReusedAndReadAgainWhenAsked) {
    FileView view;
    ASSERT_TRUE(view.open(fd_, static_cast<int64_t>(text_.size())));
    const std::string_view bytes = view.bytes();
    const int64_t size = static_cast<int64_t>(text_.size());
    // Steps that are no multiple of the page, reads of several sizes.
    const int64_t step = 300'001;
    for (int64_t at = 0; at < size; at += step) {
        const int64_t to = std::min(size, at + step);
        ASSERT_TRUE(view.ensure(at, to, at % 3 == 0 ? 1 << 18 : 1 << 20)) << at;
        ASSERT_EQ(bytes.substr(static_cast<size_t>(at), static_cast<size_t>(to - at)),
                  std::string_view(text_).substr(static_cast<size_t>(at), static_cast<size_t>(to - at)))
            << "at " << at;
        view.release_before(at - (1 << 20));
    }
    EXPECT_GT(view.pages_reused(), 0) << "every block was read into fresh memory";
    // Back to bytes long let go, then on again.
    for (const int64_t at : {int64_t{4096}, int64_t{5'000'000}, size - 10}) {
        ASSERT_TRUE(view.ensure(at, at + 9000));
        const size_t n = static_cast<size_t>(std::min<int64_t>(9000, size - at));
        EXPECT_EQ(bytes.substr(static_cast<size_t>(at), n),
                  std::string_view(text_).substr(static_cast<size_t>(at), n));
    }
    EXPECT_FALSE(view.shrank());
}

// A file cut short while it is read ends the reading with "shrank", never
// a signal; what was read before stays readable.
TEST_F(FileViewRead, AFileCutShortEndsTheReadingAsShrunk) {
    FileView view;
    ASSERT_TRUE(view.open(fd_, static_cast<int64_t>(text_.size())));
    ASSERT_TRUE(view.ensure(0, 3 << 20));
    view.release_before(2 << 20);
    const int cut = open((dir_.path() + "/box").c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(cut, 0);
    ASSERT_EQ(ftruncate(cut, 5 << 20), 0);
    close(cut);
    EXPECT_FALSE(view.ensure(3 << 20, 8 << 20));
    EXPECT_TRUE(view.shrank());
    EXPECT_EQ(view.bytes().substr(size_t{2} << 20, 100), std::string_view(text_).substr(size_t{2} << 20, 100));
}

}  // namespace
