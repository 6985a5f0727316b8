#include "msgs/cmds/folder_cmd.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "msgs/cmds/display_cmds.h"
#include "msgs/cmds/folder_change.h"
#include "msgs/cmds/folder_cmds.h"
#include "msgs/cmds/folder_title.h"
#include "msgs/cmds/msgs_install.h"
#include "msgs/cmds/save_cmds.h"
#include "msgs/cmds/sort.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_keep.h"
#include "msgs/folder/hcache.h"
#include "msgs/folder/mail_check.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/folder/folder_load.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_flags.h"
#include "msgs/folder_fixture.h"
#include "shell/cmdline.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/quit.h"
#include "shell/var_assign.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

using namespace std::chrono_literals;

const std::string peer_script = std::string(OV_TEST_DATA_DIR) + "/writeback/mbox_peer.py";

std::string message(const std::string& id, const std::string& status = "") {
    std::string m = "From sender@example.com Mon Jan  1 09:00:00 2024\n";
    m += "From: sender@example.com\nSubject: message " + id + "\n";
    m += "Message-Id: <" + id + "@test>\n";
    if (!status.empty()) m += "Status: " + status + "\n";
    m += "\nBody of " + id + ".\n>From the escaped line\n\n";
    return m;
}

std::string mbox_of(const std::vector<std::string>& ids) {
    std::string out;
    for (const std::string& id : ids) out += message(id, id == "a1" ? "RO" : "");
    return out;
}

// The Message-Ids Python's mailbox module reads from `path`, in order.
std::vector<std::string> python_ids(const std::string& path) {
    const ToolRun run = run_tool({find_tool("python3"), peer_script, "count", path}, "");
    EXPECT_EQ(run.status, 0);
    std::vector<std::string> ids;
    std::istringstream in(run.output);
    for (std::string line; std::getline(in, line);) ids.push_back(line);
    return ids;
}

// The files of `dir` whose names contain ".kept".
std::vector<std::string> kept_files(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::string(e->d_name).find(".kept") != std::string::npos)
                out.push_back(dir + "/" + e->d_name);
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

class FolderCmd : public testing::Test {
protected:
    void SetUp() override {
        if (find_tool("python3").empty()) GTEST_SKIP() << "python3 is not installed";
        register_folder_cmd_commands();
        register_quit_commands();
        register_msg_flags_commands();
        msgs_install();
        ov_engine().engine_flags |= EF_INTERACTIVE;
        mail_dir = dir.path() + "/Mail";
        ASSERT_EQ(mkdir(mail_dir.c_str(), 0700), 0);
        ASSERT_EQ(set_var("folder", "=", mail_dir), 0);
        init_state().mailbox_path = dir.path() + "/inbox";
    }

    // Runs a command line that ends the program: it must ask for the end,
    // which then runs as the program's end does.
    void run_to_end(const std::string& line) {
        bool ended = false;
        try {
            (void)cmd_line(line, nullptr);
        } catch (const ov_exit_request& request) {
            try {
                cleanup_and_exit(request.code);
            } catch (const FakeExit&) {
                ended = true;
            }
        }
        EXPECT_TRUE(ended) << line << " did not end the program";
    }

    GuiFake gui;
    ScratchDir dir;
    std::string mail_dir;
};

// A message only the temporary copy holds, made as merging does (a second
// file appended to the folder) or by hand (its bytes appended to the copy
// and a record for them).
enum class Extra { none, merged, appended };

void add_copy_only_message(msg_folder& f, Extra how, const std::string& other) {
    if (how == Extra::merged) {
        ASSERT_TRUE(load_folder(f, other, LOAD_APPEND, 0, nullptr).ok());
    } else if (how == Extra::appended) {
        const std::string bytes = message("x1");
        const int fd = open_private_file(f);
        ASSERT_GE(fd, 0);
        struct stat st {};
        ASSERT_EQ(fstat(fd, &st), 0);
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), st.st_size),
                  static_cast<ssize_t>(bytes.size()));
        msg_rec rec;
        rec.m_offset = st.st_size;
        rec.m_size = static_cast<int64_t>(bytes.size());
        rec.m_lines = 7;
        rec.m_flags = UNREAD | IN_PRIVATE;
        f.mf_msgs.insert(f.mf_msgs.begin() + f.mf_group.msg_cnt, std::move(rec));
        ++f.mf_group.msg_cnt;
        f.mf_flags |= MF_NEEDS_UPDATE;
    }
}

struct EndCase {
    const char* end;
    Extra extra;
    std::vector<std::string> in_folder;  // afterwards, by Python
    std::vector<std::string> kept;       // in the kept file; empty: no file
};

class FolderEnd : public FolderCmd, public testing::WithParamInterface<EndCase> {};

// exit leaves the folder file byte for byte as it was, status changes and
// all; what only the temporary copy held is kept in a file of the folder
// directory, and said so.  quit writes everything back, the copy's own
// messages with it, and keeps nothing aside.
TEST_P(FolderEnd, NoMessageOfTheCopyIsLost) {
    const EndCase& c = GetParam();
    const std::string original = mbox_of({"a1", "a2", "a3"});
    const std::string box = dir.write("box", original);
    const std::string other = dir.write("other", mbox_of({"m1", "m2"}));
    ASSERT_EQ(cmd_line("folder " + box, nullptr), 0);
    msg_folder& f = current_folder();
    ASSERT_EQ(f.mf_name, box);
    add_copy_only_message(f, c.extra, other);
    ASSERT_EQ(cmd_line("flags +D 2", nullptr), 0);
    ASSERT_EQ(cmd_line("flags +R 3", nullptr), 0);
    gui.rec().boxes.clear();
    run_to_end(c.end);

    EXPECT_EQ(python_ids(box), c.in_folder);
    if (std::string(c.end) == "exit") {
        EXPECT_EQ(ScratchDir::read(box), original);
    }
    const std::vector<std::string> kept = kept_files(mail_dir);
    if (c.kept.empty()) {
        EXPECT_TRUE(kept.empty());
        return;
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], mail_dir + "/box.kept");
    EXPECT_EQ(python_ids(kept[0]), c.kept);
    std::string said;
    for (const auto& b : gui.rec().boxes) said += b.text;
    EXPECT_NE(said.find(kept[0]), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Ends, FolderEnd,
    testing::Values(
        EndCase{"exit", Extra::none, {"<a1@test>", "<a2@test>", "<a3@test>"}, {}},
        EndCase{"exit",
                Extra::merged,
                {"<a1@test>", "<a2@test>", "<a3@test>"},
                {"<m1@test>", "<m2@test>"}},
        EndCase{"exit", Extra::appended, {"<a1@test>", "<a2@test>", "<a3@test>"}, {"<x1@test>"}},
        EndCase{"quit", Extra::merged, {"<a1@test>", "<a3@test>", "<m1@test>", "<m2@test>"}, {}},
        EndCase{"quit", Extra::appended, {"<a1@test>", "<a3@test>", "<x1@test>"}, {}}));

// Reading a message and quitting writes its status back; every other
// message keeps its bytes.  Reading it and leaving by exit writes nothing.
TEST_F(FolderCmd, QuitAfterReadingWritesTheStatusBack) {
    register_display_commands();
    for (const char* end : {"quit", "exit"}) {
        SCOPED_TRACE(end);
        const std::string box = dir.write(std::string("box-") + end, mbox_of({"a1", "a2", "a3"}));
        const std::string before = ScratchDir::read(box);
        const ToolRun listed = run_tool({find_tool("python3"), peer_script, "list", box}, "");
        ASSERT_EQ(cmd_line("folder " + box, nullptr), 0);
        ASSERT_EQ(cmd_line("print 2", nullptr), 0);
        run_to_end(end);
        const ToolRun after = run_tool({find_tool("python3"), peer_script, "list", box}, "");
        std::vector<std::string> was, now;
        for (std::istringstream in(listed.output); std::getline(in, was.emplace_back());) {
        }
        for (std::istringstream in(after.output); std::getline(in, now.emplace_back());) {
        }
        ASSERT_EQ(now.size(), was.size());
        if (std::string(end) == "exit") {
            EXPECT_EQ(ScratchDir::read(box), before);
            continue;
        }
        // Message-Id and digest as before for every message; the one read
        // now says so.
        for (size_t k = 0; k + 1 < now.size(); ++k) {
            std::istringstream w(was[k]), n(now[k]);
            std::string wid, wst, wdig, nid, nst, ndig;
            w >> wid >> wst >> wdig;
            n >> nid >> nst >> ndig;
            EXPECT_EQ(nid, wid);
            EXPECT_EQ(ndig, wdig);
            if (k == 1) {
                EXPECT_EQ(wst, "-");
                EXPECT_NE(nst.find('R'), std::string::npos) << nst;
            }
        }
        // A new start for the second round.
        ASSERT_EQ(cmd_line("folder -N " + box, nullptr), 0);
        ASSERT_EQ(cmd_line("close", nullptr), 0);
    }
}

// Leaving a folder without writing it back ("folder !") keeps what only its
// copy holds; a second time the new file does not replace the first.  New
// mail the check loaded into the copy is in the file and is no loss.
TEST_F(FolderCmd, LeavingWithoutWritingKeepsTheCopysMessages) {
    const std::string box = dir.write("box", mbox_of({"a1", "a2"}));
    const std::string other = dir.write("other", mbox_of({"m1"}));
    const std::string third = dir.write("third", mbox_of({"t1"}));
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(cmd_line("folder " + box, nullptr), 0);
        add_copy_only_message(current_folder(), Extra::merged, other);
        ASSERT_EQ(cmd_line("folder ! " + third, nullptr), 0);
        EXPECT_EQ(current_folder().mf_name, third);
    }
    EXPECT_EQ(kept_files(mail_dir),
              (std::vector<std::string>{mail_dir + "/box.kept", mail_dir + "/box.kept.1"}));
    for (const std::string& k : kept_files(mail_dir))
        EXPECT_EQ(python_ids(k), (std::vector<std::string>{"<m1@test>"}));

    ASSERT_EQ(cmd_line("folder " + box, nullptr), 0);
    const std::string more = message("n1");
    const int fd = open(box.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
    close(fd);
    ASSERT_EQ(cmd_line("folder " + box, nullptr), 0);  // made current: the check runs
    ASSERT_EQ(current_folder().mf_group.msg_cnt, 3);
    EXPECT_EQ(keep_copy_only_messages(current_folder()).value(), std::nullopt);
    EXPECT_EQ(kept_files(mail_dir).size(), 2u);
}

// The file of a folder changed under it: its loaded state becomes a
// read-only preserved copy in a new slot, named by the first ten characters
// of the file name and the slot in three digits; the folder itself is
// empty, ready to be read again, and leaving it asks nothing without a text.
TEST_F(FolderCmd, PreservedCopyOfTheLoadedState) {
    const std::string box = dir.write("averylongfoldername", mbox_of({"a1", "a2"}));
    for (const char* other : {"b", "c", "d", "e", "f"})
        ASSERT_EQ(cmd_line("open " + dir.write(other, mbox_of({other})), nullptr), 0);
    ASSERT_EQ(cmd_line("open " + box, nullptr), 0);
    msg_folder& f = current_folder();
    ASSERT_EQ(f.mf_slot, 6);
    save_status_index();
    ASSERT_NE(f.mf_copy, nullptr);
    msg_folder& copy = *f.mf_copy;
    EXPECT_EQ(copy.mf_slot, 7);
    EXPECT_EQ(copy.mf_name, mail_dir + "/averylongf.007");
    EXPECT_EQ(copy.mf_flags & (MF_READONLY | MF_PRESERVED_COPY | MF_IN_USE),
              uint32_t{MF_READONLY | MF_PRESERVED_COPY | MF_IN_USE});
    EXPECT_EQ(copy.mf_orig, &f);
    EXPECT_EQ(copy.mf_group.msg_cnt, 2);
    EXPECT_EQ(f.mf_group.msg_cnt, 0);
    EXPECT_FALSE(f.mf_tmpname.empty());
    EXPECT_NE(f.mf_tmpname, copy.mf_tmpname);
    EXPECT_EQ(format_folder_title(7, nullptr).substr(0, 4), "[7] ");
    // Closing the folder closes its copy first, without writing it.
    ASSERT_TRUE(leave_folder(false, nullptr).ok());
    EXPECT_EQ(f.mf_copy, nullptr);
    EXPECT_FALSE(copy.mf_flags & MF_IN_USE);
}

// With every slot taken the copy has nowhere to go: the user reads why in
// one line, not the table's message and then this one.
TEST_F(FolderCmd, NoSlotForThePreservedCopyIsSaidOnce) {
    const std::string box = dir.write("full", mbox_of({"a1", "a2"}));
    for (const char* other : {"b", "c", "d", "e", "f", "g", "h"})
        ASSERT_EQ(cmd_line("open " + dir.write(other, mbox_of({other})), nullptr), 0);
    ASSERT_EQ(cmd_line("open " + box, nullptr), 0);
    msg_folder& f = current_folder();
    ASSERT_EQ(f.mf_slot, 8);
    GuiFake shown;
    save_status_index();
    EXPECT_EQ(f.mf_copy, nullptr);
    std::string all = shown.rec().printed;
    for (const GuiRecord::Box& b : shown.rec().boxes) all += b.text + "\n";
    const std::string why = "You can only have 9 folders open at one time.";
    ASSERT_NE(all.find(why), std::string::npos) << all;
    EXPECT_EQ(all.find(why), all.rfind(why)) << all;
    EXPECT_NE(shown.rec().printed.find("No slot for a preserved copy of " + box + ": " + why),
              std::string::npos)
        << all;
}

// A folder made current shows its summaries, around its current message,
// unless -N says not to, the command updates, the folder is empty or the
// command's output goes down a pipe.
TEST_F(FolderCmd, SummariesOfTheFolderMadeCurrent) {
    std::vector<std::string> shown;
    folder_cmd_seams().show_headers = [&](int current) {
        shown.push_back(current_folder().mf_name + " " + std::to_string(current));
    };
    const std::string box = dir.write("box", mbox_of({"b1", "b2"}));
    const std::string other = dir.write("other", mbox_of({"a1", "o2", "o3"}));
    const std::string empty = dir.write("empty", "");
    struct Case {
        std::string line;
        std::vector<std::string> shown;
    };
    const Case cases[] = {
        {"folder " + box, {box + " 1"}},
        {"folder -N " + other, {}},
        {"folder " + box, {box + " 1"}},
        {"folder " + other, {other + " 2"}},  // the first unread message is current
        {"update", {}},
        {"folder " + empty, {}},
        {"folder " + box + " | msg_list", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        shown.clear();
        (void)cmd_line(c.line, nullptr);
        EXPECT_EQ(shown, c.shown);
    }
    EXPECT_EQ(current_folder().mf_name, box);  // the piped folder command ran
}

// Titles of what is in no slot, and of a slot with no folder.
TEST_F(FolderCmd, TitlesOutsideTheTable) {
    msg_folder stray;
    EXPECT_EQ(format_folder_title(-1, &stray), "Internal error");
    EXPECT_EQ(format_folder_title(-1, &folder_state().empty_folder), catalogue_text(23912));
    EXPECT_EQ(format_folder_title(5, nullptr), "[5]  " + catalogue_text(23911));
    EXPECT_EQ(format_folder_title(0, nullptr).substr(0, 4), "[0] ");
}

// A message whose last line has no line end stands last in its file; when
// a write-back puts it before another message (sorted, merged, moved to an
// mbox file that already ends so), it ends with its line end and an empty
// line, and the next separator stays a separator: every reader counts the
// same messages.
TEST_F(FolderCmd, AMessageWithoutItsLastLineEndNeverSwallowsTheNext) {
    register_sort_commands();
    register_folder_cmds();
    auto msg = [](const std::string& id, int day, bool line_end) {
        std::string m = "From " + id + "@example.com Mon Jan  " + std::to_string(day) +
                        " 09:00:00 2024\nFrom: " + id + "@example.com\nMessage-Id: <" + id +
                        "@test>\nDate: Mon, 0" + std::to_string(day) + " Jan 2024 09:00:00 +0000\n\n";
        return m + (line_end ? "body\n\n" : "no line end at the end");
    };
    struct Case {
        const char* what;
        std::vector<std::string> lines;  // run on the folder "box" (the system mailbox)
        std::string mbox;                // the mbox file before; empty: none
        std::vector<std::string> in_box, in_mbox;
    };
    const Case cases[] = {
        {"sorted", {"sort r d", "update"}, "", {"<b@test>", "<a@test>"}, {}},
        {"merged", {"merge -N " + dir.path() + "/other", "update"}, "",
         {"<a@test>", "<b@test>", "<c@test>"}, {}},
        {"moved to an mbox file that ends inside a line", {"flags +R *", "quit"},
         msg("m", 3, false), {}, {"<m@test>", "<a@test>", "<b@test>"}},
    };
    int n = 0;
    // quit ends the session: its case comes last.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string box = dir.write("box" + std::to_string(n), msg("a", 1, true) + msg("b", 2, false));
        const std::string mbox = dir.path() + "/mbox" + std::to_string(n++);
        (void)dir.write("other", msg("c", 4, true));
        init_state().mailbox_path = box;
        if (!c.mbox.empty()) (void)dir.write(mbox.substr(dir.path().size() + 1), c.mbox);
        ASSERT_EQ(set_var("mbox", "=", mbox), 0);
        ASSERT_EQ(cmd_line("folder " + box, nullptr), 0);
        for (const std::string& line : c.lines) {
            if (line == "quit") {
                run_to_end(line);
            } else {
                ASSERT_EQ(cmd_line(line, nullptr), 0) << line << "\n" << reported(gui);
            }
        }
        EXPECT_EQ(python_ids(box), c.in_box);
        if (!c.in_mbox.empty()) {
            EXPECT_EQ(python_ids(mbox), c.in_mbox);
        }
        if (c.lines.back() != "quit") {
            ASSERT_EQ(cmd_line("close", nullptr), 0);
        }
    }
}

// Deliveries by procmail into the system mailbox, while the engine opens
// it, deletes one message and updates it, again and again: in the end
// every delivered message that was not deleted is there exactly once.
TEST_F(FolderCmd, DeliveriesByProcmailWhileUpdating) {
    const std::string procmail = find_tool("procmail");
    if (procmail.empty()) GTEST_SKIP() << "procmail is not installed";
    const std::string spool = dir.path() + "/inbox";
    init_state().mailbox_path = spool;
    ASSERT_EQ(set_var("hold"), 0);
    const std::string seed = dir.write("inbox", message("0"));
    const std::string rc = dir.write("rc", "LOGFILE=/dev/null\nLOCKSLEEP=1\n:0:\n" + spool + "\n");
    chmod(rc.c_str(), 0600);
    // New mail met by an update is a question on a terminal: go on.
    struct Answer {
        line_reader_fn before = msgout_set_line_reader([](const char*, std::string& line) {
            line = "yes";
            return true;
        });
        ~Answer() { msgout_set_line_reader(before); }
    } yes;
    constexpr int deliveries = 1000;
    const std::string script =
        "i=1; while [ $i -le " + std::to_string(deliveries) +
        " ]; do "
        "printf 'From sender@example.com Mon Jan  1 09:00:00 2024\\nFrom: s@example.com\\n"
        "Message-Id: <%d@test>\\nSubject: %d\\n\\nBody %d\\nFrom a line\\n' $i $i $i | " +
        procmail + " -m " + rc + " || exit 1; i=$((i+1)); done";
    int delivered_status = -1;
    std::atomic<bool> mta_done{false};
    std::thread mta([&] {
        delivered_status = run_tool({find_tool("sh"), "-c", script}, "").status;
        mta_done = true;
    });
    struct Joiner {
        std::thread& t;
        ~Joiner() {
            if (t.joinable()) t.join();
        }
    } joiner{mta};

    // A write-back that met new mail round after round gives up, leaving
    // the file as it was; it is tried again.
    auto until_done = [&](const char* line) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (cmd_line(line, nullptr) == 0) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    };
    std::set<std::string> deleted;
    const std::regex id_line("(^|\n)Message-Id: (<[^>\n]*>)", std::regex::icase);
    auto size_of = [&] {
        struct stat st {};
        return stat(spool.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1LL;
    };
    bool drained = false;  // every message delivered so far is deleted
    for (int round = 0; round < 100; ++round) {
        // Most rounds meet new deliveries; a delivery agent that found the
        // lock taken sleeps a second before it tries again.  A round that
        // has nothing left to delete waits for the next delivery: under load
        // the rounds can use up what was delivered.
        const long long was = size_of();
        for (int wait = 0; wait < (drained ? 6000 : 30) && !mta_done && size_of() == was; ++wait)
            std::this_thread::sleep_for(5ms);
        ASSERT_EQ(cmd_line("folder -N " + spool, nullptr), 0) << round;
        msg_folder& f = current_folder();
        ASSERT_EQ(f.mf_name, spool);
        // The message to delete: the last one that is not deleted yet.
        int victim = -1;
        for (int i = f.mf_group.msg_cnt - 1; i >= 0 && victim < 0; --i)
            if (!(f.mf_msgs[static_cast<size_t>(i)].m_flags & DELETED)) victim = i;
        if (victim >= 0) {
            const msg_rec& m = f.mf_msgs[static_cast<size_t>(victim)];
            std::string bytes(static_cast<size_t>(m.m_size), '\0');
            ASSERT_EQ(pread(msg_fd(f, m), bytes.data(), bytes.size(), m.m_offset),
                      static_cast<ssize_t>(bytes.size()));
            std::smatch match;
            ASSERT_TRUE(std::regex_search(bytes, match, id_line)) << bytes;
            ASSERT_TRUE(deleted.insert(match[2]).second) << match[2];
            ASSERT_EQ(cmd_line("flags +D " + std::to_string(victim + 1), nullptr), 0)
                << round << " " << victim << " " << f.mf_group.msg_cnt << "\n"
                << gui.rec().printed
                << (gui.rec().boxes.empty() ? "" : gui.rec().boxes.back().text);
        }
        ASSERT_TRUE(until_done("update")) << round << "\n" << reported(gui);
        drained = true;
        for (int i = 0; i < current_folder().mf_group.msg_cnt; ++i)
            if (!(current_folder().mf_msgs[static_cast<size_t>(i)].m_flags & DELETED)) drained = false;
        // Now and then the folder is closed, so that the next round opens
        // it afresh.
        if (round % 10 == 9) {
            ASSERT_TRUE(until_done("close")) << round << "\n" << reported(gui);
        }
    }
    mta.join();
    ASSERT_EQ(delivered_status, 0);
    ASSERT_EQ(cmd_line("folder -N " + spool, nullptr), 0);
    ASSERT_EQ(cmd_line("close", nullptr), 0);

    std::map<std::string, int> seen;
    for (const std::string& id : python_ids(spool)) ++seen[id];
    std::vector<std::string> wrong;
    for (int i = 0; i <= deliveries; ++i) {
        const std::string id = "<" + std::to_string(i) + "@test>";
        const int want = deleted.count(id) ? 0 : 1;
        if (seen[id] != want) wrong.push_back(id + " " + std::to_string(seen[id]));
        seen.erase(id);
    }
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, first " << wrong.front();
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(deleted.size(), 100u);
    EXPECT_TRUE(kept_files(mail_dir).empty());
}

// What orvex-term did when run under a file-size limit.
struct LimitedRun {
    bool signalled = false;  // ended by a signal
    int status = -1;         // its exit status otherwise
    std::string output;      // standard output and error together
};

// Runs orvex-term in `home` with `input` on standard input and its files
// limited to `limit` bytes.
LimitedRun run_under_size_limit(const std::string& home, const std::vector<std::string>& args,
                                const std::string& input, rlim_t limit) {
    int in[2], out[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(out[1], 2);
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        const struct rlimit r = {limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        const std::string prog = std::string(OV_BIN_DIR) + "/orvex-term";
        std::vector<std::string> words{prog};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        std::vector<std::string> env = {"HOME=" + home, "MAIL=" + home + "/inbox",
                                        "ORVEX_WINDIR=" + home + "/cfg", "TMPDIR=" + home + "/tmp",
                                        "USER=tester", "PATH=/usr/bin:/bin"};
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(prog.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(in[1]);
    LimitedRun run;
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) run.output.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    run.signalled = WIFSIGNALED(status);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

// Every file below `dir`, by its path from there.
std::set<std::string> files_below(const std::string& dir) {
    std::set<std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (!e.is_directory()) out.insert(std::filesystem::relative(e.path(), dir).string());
    return out;
}

// A write past the file-size limit fails like any failed write: the program
// says so and ends on its own, and leaves the folder as it was, unlocked,
// with no temporary copy and no staged content behind.
TEST(FileSizeLimit, WritesFailAndTheProgramCleansUp) {
    std::string small;  // 300 short unread messages: their statuses lengthen them
    for (int i = 0; i < 300; ++i)
        small += "From a@x Mon Jan  1 09:00:00 2024\nSubject: m" + std::to_string(i) + "\n\nbody\n\n";
    std::string large;
    for (int i = 0; i < 12; ++i)
        large += "From a@x Mon Jan  1 09:00:00 2024\nSubject: m" + std::to_string(i) + "\n\n" +
                 std::string(3000, 'x') + "\n\n";
    const struct {
        const char* what;
        std::string folder;
        rlim_t limit;
        const char* input;
        const char* report;  // the line of the error, up to the reason
        bool updating;       // whether the error ends a write-back begun
    } cases[] = {
        {"the temporary copy", large, 20000, "delete 1\nquit\n", "cannot write ", false},
        {"the write-back", small, small.size() + 100, "type *\nquit\n", "cannot write back ",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir home;
        std::filesystem::create_directories(home.path() + "/tmp");
        std::filesystem::create_directories(home.path() + "/cfg");
        const std::string box = home.write("box", c.folder);
        const LimitedRun run = run_under_size_limit(home.path(), {"-n", "-f", box}, c.input, c.limit);
        EXPECT_FALSE(run.signalled);
        EXPECT_NE(run.status, -1);
        // The error begins its own line and gives the reason.
        const std::string text = "\n" + run.output;
        const size_t at = text.find(std::string("\n") + c.report);
        const size_t end = at == std::string::npos ? at : text.find('\n', at + 1);
        EXPECT_TRUE(at != std::string::npos &&
                    text.substr(at, end - at).ends_with(": File too large."))
            << text.substr(text.size() - std::min<size_t>(text.size(), 2000));
        if (c.updating) {
            // The line that the write-back began is ended before the error.
            EXPECT_NE(text.find("\nUpdating " + box + "\n" + c.report), std::string::npos);
        }
        EXPECT_EQ(ScratchDir::read(box), c.folder);
        EXPECT_EQ(files_below(home.path()), (std::set<std::string>{"box"}));
    }
}

}  // namespace

namespace {

// What a load makes of message i of `f`: its bytes, lines, status and
// the place and measure of its parts, relative to the message.
std::string record_text(const msg_folder& f, int i) {
    const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
    std::string bytes(static_cast<size_t>(m.m_size), '\0');
    const ssize_t got = pread(msg_fd(f, m), bytes.data(), bytes.size(), m.m_offset);
    bytes.resize(static_cast<size_t>(std::max<ssize_t>(got, 0)));
    constexpr uint32_t shown = SAVED | REPLIED | DELETED | UNREAD | OLD | HAD_STATUS | MIME | ATTACHMENT;
    std::string out = bytes + "|" + std::to_string(m.m_lines) + "|" + std::to_string(m.m_flags & shown);
    if (const attach_rec* head = m.m_attach.get()) {
        const attach_rec* rec = head;
        do {
            out += "|" + std::to_string(rec->offset - m.m_offset) + "+" + std::to_string(rec->length) + " " +
                   rec->type.str();
            rec = attach_next(rec);
        } while (rec && rec != head);
    }
    return out;
}

}  // namespace

// An update that stays in the folder reads on in records rebuilt from what
// it wrote (nothing read again: what the header cache held stays): they
// are what a load of the file gives, statuses, parts and current message
// included.  A second update works from them.
TEST_F(FolderCmd, UpdateReadsOnInTheRecordsItRebuilt) {
    auto msg = [](int i, const std::string& extra, const std::string& body) {
        return "From s" + std::to_string(i) + "@example.com Mon Jan  1 09:00:00 2024\nFrom: s" +
               std::to_string(i) + "@example.com\nMessage-Id: <" + std::to_string(i) + "@test>\n" + extra +
               "\n" + body + "\n";
    };
    const std::string parts = "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b\"\n";
    const std::string parts_body =
        "--b\nContent-Type: text/plain\n\nText.\n--b\nContent-Type: application/octet-stream\n\nAAAA\n--b--\n";
    const std::string box =
        dir.write("Mail/upd", msg(1, "", "one\n") + msg(2, "Status: RO\n", "two\n") + msg(3, parts, parts_body) +
                                  msg(4, "", "four\n") + msg(5, parts, parts_body));
    ASSERT_EQ(cmd_line("folder " + box, nullptr), 0) << reported(gui);
    msg_folder& f = current_folder();
    ASSERT_EQ(f.mf_group.msg_cnt, 5);
    f.mf_group.mg_current = 3;
    msg_rec& read = f.mf_msgs[2];  // its header block grows by a status line
    read.m_flags = (read.m_flags & ~UNREAD) | UPDATE;
    f.mf_flags |= MF_NEEDS_UPDATE;
    mcache_put(f.mf_msgs[4], "x-kept", "yes");
    f.mf_msgs[1].m_flags |= DELETED | UPDATE;
    ASSERT_EQ(cmd_line("update", nullptr), 0) << reported(gui);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        msg_folder& now = current_folder();
        ASSERT_EQ(&now, &f);
        ASSERT_EQ(f.mf_group.msg_cnt, 4 - round);
        EXPECT_NE(mcache_peek(f.mf_msgs[static_cast<size_t>(3 - round)], "x-kept"), nullptr);
        msg_folder* plain = slot_shown(1, test_folder(box));
        ASSERT_NE(plain, nullptr);
        plain->mf_name = box;
        plain->mf_flags |= MF_READONLY;
        ASSERT_TRUE(load_folder(*plain, box, LOAD_FOLDER, 0, nullptr).ok());
        ASSERT_EQ(plain->mf_group.msg_cnt, f.mf_group.msg_cnt);
        for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(record_text(f, i), record_text(*plain, i));
        }
        plain->mf_flags &= ~MF_IN_USE;
        plain->mf_name.clear();
        if (round == 0) {
            EXPECT_EQ(f.mf_group.mg_current, 2);  // message 4
            f.mf_msgs[0].m_flags |= DELETED | UPDATE;
            f.mf_flags |= MF_NEEDS_UPDATE;
            ASSERT_EQ(cmd_line("update", nullptr), 0) << reported(gui);
        }
    }
}

namespace {

// The bytes message i of `f` holds, read from the file its record names.
std::string bytes_of(const msg_folder& f, int i) {
    const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
    std::string bytes(static_cast<size_t>(m.m_size), '\0');
    const ssize_t got = pread(msg_fd(f, m), bytes.data(), bytes.size(), m.m_offset);
    bytes.resize(static_cast<size_t>(std::max<ssize_t>(got, 0)));
    return bytes;
}

// Rewrites `path` in place (its inode kept, as a program that does not
// replace the file does), with a modification time of its own.
void rewrite_in_place(const std::string& path, const std::string& text) {
    const int fd = open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(text.size())), 0);
    const struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    ASSERT_EQ(futimens(fd, times), 0);
    close(fd);
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// Another program changes the folder file after the open: no message is
// copied out with the bytes the file holds now.  A rewrite refuses the
// copy (reported) and the next check for new mail reads the folder again,
// after which the message copies as the file has it; mail appended
// behind our back changes nothing of what is copied.
TEST_F(FolderCmd, AFolderChangedBehindOurBackIsNeverCopiedWrong) {
    register_save_commands();
    const std::string original = mbox_of({"a1", "a2", "a3"});
    struct Change {
        const char* name;
        std::string now;
        bool refused;
    };
    const Change changes[] = {
        {"rewritten at the same size", replaced(original, "a2", "b2"), true},
        {"rewritten shorter", mbox_of({"a1", "b2"}), true},
        {"rewritten longer", mbox_of({"a1", "b2", "a3", "a4"}), true},
        {"mail appended", original + message("n1"), false},
    };
    int round = 0;
    for (const char* command : {"save", "copy", "write"}) {
        for (const Change& c : changes) {
            SCOPED_TRACE(std::string(command) + ", " + c.name);
            const std::string box = dir.write("box" + std::to_string(round), original);
            const std::string out = dir.path() + "/out" + std::to_string(round++);
            ASSERT_EQ(cmd_line("folder ! " + box, nullptr), 0) << reported(gui);
            rewrite_in_place(box, c.now);
            gui.rec().boxes.clear();
            const int status = cmd_line(std::string(command) + " 2 " + out, nullptr);
            const std::string got = ScratchDir::read(out);
            EXPECT_EQ(got.find("b2"), std::string::npos) << got;
            if (c.refused) {
                EXPECT_NE(status, 0);
                EXPECT_EQ(got.find("Body of a2."), std::string::npos) << got;
                EXPECT_NE(reported(gui).find("changed by another program since it was read"), std::string::npos)
                    << reported(gui);
                // Read again at the next check: message 2 is the file's own now.
                (void)check_new_mail();
                ASSERT_GE(current_folder().mf_group.msg_cnt, 2);
                EXPECT_NE(bytes_of(current_folder(), 1).find("Body of b2."), std::string::npos);
            } else {
                EXPECT_EQ(status, 0) << reported(gui);
                EXPECT_NE(got.find("Body of a2."), std::string::npos) << got;
            }
        }
    }
}

// A message that lives only in the private file (merged from another
// file, or edited) is never lost: an update writes it into the folder, and
// a rewrite of the folder behind our back keeps it in "<name>.kept" before
// the folder is read again.
TEST_F(FolderCmd, MessagesOfThePrivateFileSurviveUpdatesAndChanges) {
    const std::string other = dir.write("other", mbox_of({"m1"}));
    const std::string edit = dir.write("edit", message("e2"));
    struct Case {
        const char* name;
        bool merge;  // else message 2 is edited
        bool behind;  // the folder is rewritten behind our back (else updated)
        std::vector<std::string> in_folder;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"merged, updated", true, false, {"<a1@test>", "<a2@test>", "<m1@test>"}, {}},
        {"edited, updated", false, false, {"<a1@test>", "<e2@test>"}, {}},
        {"merged, changed behind", true, true, {"<z1@test>"}, {"<m1@test>"}},
        {"edited, changed behind", false, true, {"<z1@test>"}, {"<e2@test>"}},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = "box" + std::to_string(round++);
        const std::string box = dir.write(name, mbox_of({"a1", "a2"}));
        ASSERT_EQ(cmd_line("folder " + box, nullptr), 0) << reported(gui);
        msg_folder& f = current_folder();
        if (c.merge) {
            ASSERT_TRUE(load_folder(f, other, LOAD_APPEND, 0, nullptr).ok());
        } else {
            ASSERT_TRUE(load_folder(f, edit, LOAD_REPLACE, 1, nullptr).ok());
            f.mf_msgs[1].m_flags |= UPDATE;
            f.mf_flags |= MF_NEEDS_UPDATE;
        }
        if (c.behind) {
            rewrite_in_place(box, mbox_of({"z1"}));
            (void)check_new_mail();
        } else {
            ASSERT_EQ(cmd_line("update", nullptr), 0) << reported(gui);
        }
        EXPECT_EQ(python_ids(box), c.in_folder);
        const std::vector<std::string> kept = kept_files(mail_dir);
        std::vector<std::string> mine;
        for (const std::string& k : kept)
            if (k.find("/" + name + ".kept") != std::string::npos) mine.push_back(k);
        if (c.kept.empty()) {
            EXPECT_TRUE(mine.empty());
        } else {
            ASSERT_EQ(mine.size(), 1u);
            EXPECT_EQ(python_ids(mine[0]), c.kept);
        }
        // Whatever happened, the folder reads each of its messages whole.
        for (int i = 0; i < current_folder().mf_group.msg_cnt; ++i)
            EXPECT_TRUE(bytes_of(current_folder(), i).starts_with("From ")) << i;
    }
}

// The folder file removed while the folder is open: its descriptor still
// holds the file, and an update puts back every message, the ones of the
// private file with them.
TEST_F(FolderCmd, AFolderRemovedWhileOpenIsPutBackWhole) {
    const std::string box = dir.write("box", mbox_of({"a1", "a2", "a3"}));
    const std::string other = dir.write("other", mbox_of({"m1"}));
    ASSERT_EQ(cmd_line("folder " + box, nullptr), 0) << reported(gui);
    msg_folder& f = current_folder();
    ASSERT_TRUE(load_folder(f, other, LOAD_APPEND, 0, nullptr).ok());
    f.mf_msgs[1].m_flags = (f.mf_msgs[1].m_flags & ~UNREAD) | UPDATE;
    f.mf_flags |= MF_NEEDS_UPDATE;
    ASSERT_EQ(unlink(box.c_str()), 0);
    // Read while removed: the open file still holds what was loaded.
    EXPECT_NE(bytes_of(f, 2).find("Body of a3."), std::string::npos);
    ASSERT_EQ(cmd_line("update", nullptr), 0) << reported(gui);
    EXPECT_EQ(python_ids(box),
              (std::vector<std::string>{"<a1@test>", "<a2@test>", "<a3@test>", "<m1@test>"}));
    const std::string now = ScratchDir::read(box);
    EXPECT_NE(now.find("Body of a3.\n>From the escaped line\n"), std::string::npos) << now;
}

// A preserved copy has bytes of its own: its messages read as loaded after
// the folder's file is written anew.
TEST_F(FolderCmd, APreservedCopyReadsItsMessagesAfterTheFolderChanges) {
    const std::string box = dir.write("box", mbox_of({"a1", "a2"}));
    const std::string edit = dir.write("edit", message("e2"));
    ASSERT_EQ(cmd_line("folder " + box, nullptr), 0) << reported(gui);
    msg_folder& f = current_folder();
    ASSERT_TRUE(load_folder(f, edit, LOAD_REPLACE, 1, nullptr).ok());
    const std::string first = bytes_of(f, 0);
    const std::string second = bytes_of(f, 1);
    save_status_index();
    ASSERT_NE(f.mf_copy, nullptr);
    const msg_folder& copy = *f.mf_copy;
    rewrite_in_place(box, mbox_of({"z1", "z2", "z3"}));
    ASSERT_TRUE(load_folder(f, box, LOAD_FOLDER, 0, nullptr).ok());
    ASSERT_EQ(copy.mf_group.msg_cnt, 2);
    EXPECT_EQ(bytes_of(copy, 0), first);
    EXPECT_EQ(bytes_of(copy, 1), second);
    EXPECT_NE(second.find("Body of e2."), std::string::npos);
    ASSERT_TRUE(leave_folder(false, nullptr).ok());
}
