#pragma once
// Moves the process into a directory for the lifetime of the object.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class InDirectory {
public:
    explicit InDirectory(const std::string& dir) : old_(get_current_dir_name()) {
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~InDirectory() {
        if (chdir(old_) != 0) ADD_FAILURE() << "cannot go back to " << old_;
        std::free(old_);
    }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    char* old_;
};
