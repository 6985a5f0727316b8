#include "msgs/cmds/folder_rename.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "msgs/cmds/folder_open.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mbox_lock.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/init.h"
#include "shell/var_assign.h"
#include "shell/paths.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"
#include "msgs/folder_fixture.h"

namespace {

const std::string mail_text =
    "From ann@example.com Mon Jan  1 09:00:00 2024\nSubject: a\n\nbody\n\n"
    "From bob@example.com Tue Jan  2 09:00:00 2024\nSubject: b\n\nbody\n\n";

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

int run_rename(strvec argv) {
    return ov_rename(static_cast<int>(argv.size()), argv, nullptr);
}

struct Interactive {
    Interactive() { ov_engine().engine_flags |= EF_INTERACTIVE; }
};

}  // namespace

// Every refusal reports its message, returns -1 and leaves both files as
// they were; a file of the new name is never replaced.
TEST(FolderRename, RefusalsLeaveFilesAlone) {
    struct Case {
        const char* what;
        uint32_t flags;
        std::vector<std::string> args;  // "OLD" and "NEW" stand for the paths
        int id;                         // catalogue message; 0: silent
        const char* arg;                // its argument
    };
    const Case cases[] = {
        {"outside the shell", 0, {"OLD", "FREE"}, 23960, "rename"},
        {"piped message set", EF_INTERACTIVE | EF_INPUT_PIPED, {"OLD", "FREE"}, 23961, "rename"},
        {"refreshing off", EF_INTERACTIVE | EF_NO_REFRESH, {"OLD", "FREE"}, 0, ""},
        {"no name", EF_INTERACTIVE, {}, 23962, "rename"},
        {"three names", EF_INTERACTIVE, {"OLD", "NEW", "FREE"}, 23963, "rename"},
        {"new name taken", EF_INTERACTIVE, {"OLD", "NEW"}, 23967, "NEW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        GuiFake gui;
        const std::string old_path = dir.write("old", mail_text);
        const std::string new_path = dir.write("new", "keep me\n");
        const std::string free_path = dir.path() + "/free";
        ov_engine().engine_flags = c.flags;
        strvec argv = {"rename"};
        for (const std::string& a : c.args)
            argv.push_back(a == "OLD" ? old_path : a == "NEW" ? new_path : free_path);
        EXPECT_EQ(run_rename(argv), -1);
        EXPECT_EQ(ScratchDir::read(old_path), mail_text);
        EXPECT_EQ(ScratchDir::read(new_path), "keep me\n");
        EXPECT_FALSE(exists(free_path));
        if (c.id == 0) {
            EXPECT_EQ(reported(gui), "");
        } else {
            const std::string arg = std::string(c.arg) == "NEW" ? new_path : c.arg;
            EXPECT_NE(reported(gui).find(catalogue_text(c.id, arg.c_str())), std::string::npos)
                << reported(gui);
        }
        ov_engine().engine_flags = 0;
    }
}

// A folder that is not open moves on disk, byte for byte, and no lock file
// is left behind under either name.
TEST(FolderRename, ClosedFolderMovesOnDisk) {
    ScratchDir dir;
    GuiFake gui;
    Interactive on;
    const std::string old_path = dir.write("old", mail_text);
    const std::string new_path = dir.path() + "/renamed";
    EXPECT_EQ(run_rename({"rename", old_path, new_path}), 0) << reported(gui);
    EXPECT_FALSE(exists(old_path));
    EXPECT_EQ(ScratchDir::read(new_path), mail_text);
    EXPECT_FALSE(exists(old_path + ".lock"));
    EXPECT_FALSE(exists(new_path + ".lock"));
    // A directory folder moves the same way.
    ASSERT_EQ(::mkdir((dir.path() + "/d").c_str(), 0700), 0);
    (void)dir.write("d/1", "Subject: x\n\nbody\n");
    EXPECT_EQ(rename_folder(dir.path() + "/d", dir.path() + "/e"), 0);
    EXPECT_EQ(ScratchDir::read(dir.path() + "/e/1"), "Subject: x\n\nbody\n");
    // A missing folder is reported.
    EXPECT_EQ(rename_folder(dir.path() + "/none", dir.path() + "/other"), -1);
    EXPECT_FALSE(exists(dir.path() + "/other"));
}

// The rename waits for the mailbox lock; while a delivery holds it the
// folder is not renamed.
TEST(FolderRename, HeldLockStopsTheRename) {
    ScratchDir dir;
    GuiFake gui;
    const std::string old_path = dir.write("old", mail_text);
    const std::string new_path = dir.path() + "/renamed";
    MailValue<MailboxLock> held = mbox_lock_acquire(old_path, MboxLockKind::Append);
    ASSERT_TRUE(held.ok());
    ov_mbox_lock_settings().timeout = std::chrono::milliseconds(0);
    EXPECT_EQ(rename_folder(old_path, new_path), -1);
    EXPECT_EQ(ScratchDir::read(old_path), mail_text);
    EXPECT_FALSE(exists(new_path));
    // The lock's own words, once.
    const std::string busy = catalogue_text(27500, old_path.c_str(), 0.0);
    EXPECT_EQ(gui.rec().boxes.size(), 1u) << reported(gui);
    EXPECT_NE(reported(gui).find(busy), std::string::npos) << reported(gui);
    held->release();
    EXPECT_EQ(rename_folder(old_path, new_path), 0) << reported(gui);
    EXPECT_EQ(ScratchDir::read(new_path), mail_text);
}

// An open folder keeps its slot and messages and takes the new name; the
// index seam hears of the move; a folder open under the new name, or open
// read-only, is refused.
TEST(FolderRename, OpenFolderTakesTheNewName) {
    ScratchDir dir;
    GuiFake gui;
    Interactive on;
    const std::string old_path = dir.write("old", mail_text);
    const std::string new_path = dir.path() + "/renamed";
    msg_folder* f = open_folder_path(old_path, false, nullptr);
    ASSERT_NE(f, nullptr);
    const int slot = f->mf_slot;
    std::vector<std::string> moved;
    folder_rename_seams().rename_index = [&](const std::string& a, const std::string& b) {
        moved = {a, b};
        return 0;
    };
    EXPECT_EQ(run_rename({"rename", new_path}), 0) << reported(gui);
    EXPECT_EQ(f->mf_name, new_path);
    EXPECT_EQ(f->mf_slot, slot);
    EXPECT_EQ(f->mf_group.msg_cnt, 2);
    EXPECT_EQ(&current_folder(), f);
    EXPECT_EQ(ScratchDir::read(new_path), mail_text);
    EXPECT_FALSE(exists(old_path));
    EXPECT_EQ(moved, (std::vector<std::string>{old_path, new_path}));

    const std::string other = dir.write("other", mail_text);
    EXPECT_EQ(run_rename({"rename", other, new_path}), -1);
    EXPECT_NE(reported(gui).find(catalogue_text(23964, abbrev_path(new_path).c_str())),
              std::string::npos);
    EXPECT_EQ(ScratchDir::read(other), mail_text);

    msg_folder* ro = open_folder_path(other, true, nullptr);
    ASSERT_NE(ro, nullptr);
    EXPECT_EQ(rename_folder(other, dir.path() + "/third"), -1);
    EXPECT_EQ(ro->mf_name, other);
    EXPECT_TRUE(exists(other));
}

// remove_folder removes a mail file and an empty directory, refuses a
// directory with entries, and reports a missing file unless told not to.
TEST(FolderRename, RemoveFolder) {
    ScratchDir dir;
    GuiFake gui;
    const std::string box = dir.write("box", mail_text);
    const std::string empty_dir = dir.path() + "/empty";
    const std::string full_dir = dir.path() + "/full";
    ASSERT_EQ(::mkdir(empty_dir.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(full_dir.c_str(), 0700), 0);
    (void)dir.write("full/1", "Subject: x\n\nbody\n");
    std::vector<std::string> indexes;
    folder_rename_seams().remove_index = [&](const std::string& p, bool) {
        indexes.push_back(p);
        return 0;
    };
    EXPECT_EQ(remove_folder(box, 0), 0);
    EXPECT_FALSE(exists(box));
    EXPECT_EQ(remove_folder(empty_dir, 0), 0);
    EXPECT_FALSE(exists(empty_dir));
    EXPECT_EQ(remove_folder(full_dir, 0), 1);
    EXPECT_TRUE(exists(full_dir + "/1"));
    EXPECT_EQ(remove_folder(dir.path() + "/none", 0), 1);
    // RF_KEEP_OPEN goes on past a missing file to its index.
    EXPECT_EQ(remove_folder(dir.path() + "/none", RF_KEEP_OPEN), 0);
    EXPECT_EQ(indexes, (std::vector<std::string>{box, empty_dir, dir.path() + "/none"}));
    // An open folder that nothing can write back first is not removed.
    const std::string open_box = dir.write("open", mail_text);
    ASSERT_NE(open_folder_path(open_box, false, nullptr), nullptr);
    EXPECT_EQ(remove_folder(open_box, 0), 1);
    EXPECT_EQ(ScratchDir::read(open_box), mail_text);
    std::vector<std::string> closed;
    folder_rename_seams().close_folder = [&](msg_folder& f) {
        closed.push_back(f.mf_name);
        return 0;
    };
    EXPECT_EQ(remove_folder(open_box, 0), 0);
    EXPECT_EQ(closed, (std::vector<std::string>{open_box}));
    EXPECT_FALSE(exists(open_box));
    // Interactive: a mail file goes only when the user says yes.
    const std::string kept = dir.write("kept", mail_text);
    gui.rec().confirm_answer = 0;
    EXPECT_EQ(remove_folder(kept, RF_INTERACTIVE), 1);
    EXPECT_TRUE(exists(kept));
    // A file that is no folder is asked about with RF_ASK_NOT_FOLDER.
    const std::string text = dir.write("text", "just words\n");
    EXPECT_EQ(remove_folder(text, RF_ASK_NOT_FOLDER), 1);
    EXPECT_TRUE(exists(text));
}

// sort_new_mail clears the queued flag and sorts the system mailbox only
// when always_sort and sort are both set; the current folder stays
// current, and the note is left out when quiet lists "newmail".
TEST(FolderRename, SortNewMailOnlyWhenAsked) {
    ScratchDir dir;
    GuiFake gui;
    const std::string box = dir.write(
        "box", "From bob@example.com Tue Jan  2 09:00:00 2024\nSubject: zebra\n\nbody\n\n"
               "From ann@example.com Mon Jan  1 09:00:00 2024\nSubject: apple\n\nbody\n\n");
    init_state().mailbox_path = box;
    msg_folder* spool = open_folder_path(box, false, nullptr);
    ASSERT_EQ(spool, &folder_state().spool_folder);
    const std::string other = dir.write("other", mail_text);
    msg_folder* f = open_folder_path(other, false, nullptr);
    ASSERT_NE(f, nullptr);
    const int64_t first = spool->mf_msgs[0].m_offset;
    struct Step {
        const char* what;
        std::vector<std::pair<const char*, const char*>> vars;
        bool sorted;
        bool noted;
    };
    const Step steps[] = {
        {"nothing set", {}, false, false},
        {"only sort", {{"sort", "s"}}, false, false},
        {"quiet newmail", {{"always_sort", ""}, {"quiet", "newmail"}}, true, false},
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        for (const auto& [name, value] : st.vars) ASSERT_EQ(set_var(name, "=", value), 0) << name;
        gui.rec().printed.clear();
        spool->mf_flags |= MF_SORT_QUEUED;
        sort_new_mail();
        EXPECT_FALSE(spool->mf_flags & MF_SORT_QUEUED);
        EXPECT_FALSE(spool->mf_flags & MF_SORTING);
        EXPECT_EQ(&current_folder(), f);
        EXPECT_EQ(spool->mf_msgs[0].m_offset != first, st.sorted);
        EXPECT_EQ(gui.rec().printed.find(catalogue_text(24353)) != std::string::npos, st.noted)
            << gui.rec().printed;
    }
    // Without "newmail" in quiet the sort is announced.
    ASSERT_EQ(set_var("quiet", "=", "bell"), 0);
    ASSERT_EQ(set_var("sort", "=", "r s"), 0);
    gui.rec().printed.clear();
    sort_new_mail();
    EXPECT_EQ(spool->mf_msgs[0].m_offset, first);
    EXPECT_NE(gui.rec().printed.find(catalogue_text(24353)), std::string::npos);
}
