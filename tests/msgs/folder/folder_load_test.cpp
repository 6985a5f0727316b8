#include "msgs/folder/folder_load.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "compat/tempfile.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_headers.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/mbox_lock.h"
#include "msgs/folder_fixture.h"
#include "msgs/mime/attach_rec.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

using namespace std::chrono_literals;

const std::string data_dir = std::string(OV_TEST_DATA_DIR) + "/folders";

struct Rec {
    int64_t offset;
    int64_t lines;
    int64_t size;
    bool operator==(const Rec&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rec& r) {
    return os << "{" << r.offset << " " << r.lines << " " << r.size << "}";
}

std::vector<Rec> records(const msg_folder& f) {
    std::vector<Rec> out;
    for (int i = 0; i < f.mf_group.msg_cnt; ++i) {
        const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
        out.push_back({m.m_offset, m.m_lines, m.m_size});
    }
    return out;
}

// The records Python's mailbox module sees (three numbers a line).
std::vector<Rec> python_view(const std::vector<std::string>& args) {
    const std::string python = find_tool("python3");
    std::vector<std::string> argv{python, data_dir + "/folder_peer.py"};
    argv.insert(argv.end(), args.begin(), args.end());
    const ToolRun run = run_tool(argv, "");
    EXPECT_EQ(run.status, 0);
    std::vector<Rec> out;
    std::istringstream in(run.output);
    Rec r{};
    while (in >> r.offset >> r.lines >> r.size) out.push_back(r);
    return out;
}

int64_t lines_of(std::string_view s) {
    return std::count(s.begin(), s.end(), '\n') + (!s.empty() && s.back() != '\n' ? 1 : 0);
}

// A folder outside the table, of `kind`, writable (with a private file)
// or read-only.
struct TestFolder {
    msg_folder f;
    TestFolder(uint32_t kind, bool readonly, int slot = 1) {
        f.mf_type = kind;
        f.mf_slot = slot;
        f.mf_flags = MF_IN_USE;
        if (readonly) f.mf_flags |= MF_READONLY;
        f.mf_msgs.resize(1);
        if (!readonly || is_dir_kind(kind)) f.mf_tmpname = tmp_file_name("fld").value_or("");
    }
    ~TestFolder() {
        close_folder_files(f);
        if (!f.mf_tmpname.empty()) (void)remove_tmp_file(f.mf_tmpname);
    }
    // The code of the load's result; its texts are left unshown, kept in
    // `said`.
    MailCode load(const std::string& path, int mode = LOAD_FOLDER, int index = 0) {
        const MailResult loaded = load_folder(f, path, mode, index, nullptr);
        said = loaded.text();
        return loaded.code();
    }
    std::string said;
    // The private file, as its name has it.
    std::string copy() const { return ScratchDir::read(f.mf_tmpname); }
    // Message i's bytes, read from the file its record names.
    std::string message_bytes(int i) const {
        const msg_rec& m = msg(i);
        std::string out(static_cast<size_t>(m.m_size), '\0');
        const ssize_t got = pread(msg_fd(f, m), out.data(), out.size(), m.m_offset);
        out.resize(static_cast<size_t>(std::max<ssize_t>(got, 0)));
        return out;
    }
    // Every message's bytes, in order.
    std::string all_messages() const {
        std::string out;
        for (int i = 0; i < f.mf_group.msg_cnt; ++i) out += message_bytes(i);
        return out;
    }
    const msg_rec& msg(int i) const { return f.mf_msgs[static_cast<size_t>(i)]; }
};

TEST(FolderLoad, StandardFolderMatchesPython) {
    if (find_tool("python3").empty()) GTEST_SKIP() << "needs python3";
    const std::string path = data_dir + "/std.mbox";
    const std::vector<Rec> want = python_view({"mbox", path});
    ASSERT_EQ(want.size(), 4u);
    const std::string file = ScratchDir::read(path);
    for (bool readonly : {true, false}) {
        SCOPED_TRACE(readonly ? "read-only" : "writable");
        GuiFake gui;
        TestFolder t(FK_STANDARD, readonly);
        EXPECT_EQ(t.load(path), MailCode::ok);
        EXPECT_EQ(records(t.f), want);
        // The spare record tells how far the file was read; the stamp is
        // the file's.
        EXPECT_EQ(t.f.mf_msgs[4].m_offset, static_cast<int64_t>(file.size()));
        EXPECT_EQ(t.f.mf_csize, static_cast<int64_t>(file.size()));
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(t.f.mf_stamp.size, st.st_size);
        EXPECT_EQ(t.f.mf_stamp.ino, st.st_ino);
        EXPECT_EQ(t.f.mf_stamp.mtime.tv_nsec, st.st_mtim.tv_nsec);
        // Writable, the folder copies nothing: its records point into the
        // file.
        EXPECT_EQ(t.all_messages(), file);
        if (!readonly) {
            EXPECT_EQ(t.copy(), "");
        }
        // Headers parsed once, at load.
        EXPECT_EQ(t.msg(0).m_msgid, "<1@example.com>");
        EXPECT_EQ(t.msg(0).m_flags & (UNREAD | OLD | HAD_STATUS), OLD | HAD_STATUS);
        EXPECT_EQ(t.msg(1).m_flags & (UNREAD | OLD), UNREAD | OLD);
        EXPECT_EQ(t.msg(3).m_flags & (UNREAD | OLD | HAD_STATUS), UNREAD);
        EXPECT_EQ(t.msg(2).m_pri, 0x3u);
        EXPECT_NE(t.msg(0).m_date_sent, t.msg(0).m_date_recv);
        EXPECT_FALSE(t.msg(0).m_date_sent.empty());
    }
}

TEST(FolderLoad, DirectoryFolderMatchesPython) {
    if (find_tool("python3").empty()) GTEST_SKIP() << "needs python3";
    ScratchDir dir;
    const std::string mh = dir.path() + "/mh";
    const std::vector<Rec> files = python_view({"mh", mh});  // key, lines, bytes
    ASSERT_EQ(files.size(), 11u);
    dir.write("mh/02", "Subject: not a message file name\n\n");
    dir.write("mh/1x", "Subject: nor this\n\n");
    GuiFake gui;
    TestFolder t(FK_DIRECTORY, true);
    EXPECT_EQ(t.load(mh), MailCode::ok);
    ASSERT_EQ(t.f.mf_group.msg_cnt, 11);
    EXPECT_EQ(t.f.mf_csize, files.back().offset);  // the highest number loaded
    const std::string copy = t.copy();
    int64_t offset = 0;
    for (size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].offset);
        const msg_rec& m = t.msg(static_cast<int>(i));
        EXPECT_EQ(m.m_offset, offset);
        // Each message is its file behind a separator line of our making.
        const std::string body = ScratchDir::read(mh + "/" + std::to_string(files[i].offset));
        const int64_t sep = m.m_size - files[i].size;
        ASSERT_GT(sep, 5);
        EXPECT_EQ(copy.compare(static_cast<size_t>(m.m_offset), 5, "From "), 0);
        EXPECT_EQ(copy[static_cast<size_t>(m.m_offset + sep - 1)], '\n');
        EXPECT_EQ(copy.substr(static_cast<size_t>(m.m_offset + sep), body.size()), body);
        EXPECT_EQ(m.m_lines, files[i].lines + 1);
        offset += m.m_size;
    }
    EXPECT_EQ(offset, static_cast<int64_t>(copy.size()));
    // Files numbered at or below the highest loaded are not read again; new
    // ones are.
    dir.write("mh/40", "Subject: later\n\nnew\n");
    EXPECT_EQ(t.load(mh), MailCode::ok);
    EXPECT_EQ(t.f.mf_group.msg_cnt, 12);
    EXPECT_EQ(t.f.mf_csize, 40);
}

// A directory in maildir layout is refused with one error that says so;
// a directory folder that merely has such a subdirectory is read.
TEST(FolderLoad, MaildirIsRefusedAndSaysWhy) {
    const struct {
        const char* what;
        std::vector<std::string> files;
        MailCode result;
        int messages;
    } cases[] = {
        {"maildir", {"cur/.keep", "new/1700000000.1.host", "tmp/.keep"}, MailCode::not_folder, 0},
        {"empty maildir", {"cur/.keep", "new/.keep", "tmp/.keep"}, MailCode::not_folder, 0},
        {"numbered files beside new", {"1", "2", "new/.keep"}, MailCode::ok, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchDir dir;
        const std::string box = dir.path() + "/box";
        for (const std::string& f : c.files) {
            std::filesystem::create_directories(std::filesystem::path(box + "/" + f).parent_path());
            dir.write("box/" + f, "Subject: s\n\nbody\n");
        }
        GuiFake gui;
        TestFolder t(FK_DIRECTORY, true);
        MailResult r = load_folder(t.f, box, LOAD_FOLDER, 0, nullptr);
        EXPECT_EQ(r.code(), c.result);
        EXPECT_EQ(t.f.mf_group.msg_cnt, c.messages);
        EXPECT_EQ(mail_report(std::move(r)), c.result == MailCode::ok ? 0 : -1);
        if (c.result != MailCode::ok) {
            ASSERT_EQ(gui.rec().boxes.size(), 1u);
            EXPECT_EQ(gui.rec().boxes[0].text, box + " is a maildir; that layout is not read");
        } else {
            EXPECT_TRUE(gui.rec().boxes.empty());
        }
    }
}

// The damaged fixture: where each message must begin, by the text it
// begins with.
TEST(FolderLoad, DamagedFolderKeepsEveryByte) {
    const std::string path = data_dir + "/damaged.mbox";
    const std::string file = ScratchDir::read(path);
    std::vector<int64_t> starts{0};
    for (const char* who : {"cl@", "long@", "crlf@", "nodate@", "nul@", "last@"})
        starts.push_back(static_cast<int64_t>(file.find(std::string("\nFrom ") + who)) + 1);
    std::vector<Rec> want;
    for (size_t i = 0; i < starts.size(); ++i) {
        const int64_t end =
            i + 1 < starts.size() ? starts[i + 1] : static_cast<int64_t>(file.size());
        const std::string_view text(file.data() + starts[i], static_cast<size_t>(end - starts[i]));
        want.push_back({starts[i], lines_of(text), end - starts[i]});
    }
    EXPECT_EQ(test_folder(path), FK_HEADERS_FIRST);
    for (bool readonly : {true, false}) {
        SCOPED_TRACE(readonly ? "read-only" : "writable");
        GuiFake gui;
        TestFolder t(FK_HEADERS_FIRST, readonly);
        EXPECT_EQ(t.load(path), MailCode::ok);
        EXPECT_EQ(records(t.f), want);
        EXPECT_EQ(t.all_messages(), file);
        if (!readonly) {
            EXPECT_EQ(t.copy(), "");
        }
        // The CR LF message's header block ended at its empty line.
        EXPECT_FALSE(t.msg(3).m_date_sent.empty());
    }
}

std::string sep(int day) {
    char buf[64];
    snprintf(buf, sizeof buf, "From sender@example.com Mon Jan %2d 09:00:00 2024\n", day);
    return buf;
}

TEST(FolderLoad, ContentLengthCountsOnlyWhenItEndsAtASeparator) {
    // A body holding a separator line; its declared length decides.
    const std::string body = "one\n" + sep(9) + "two\n";
    struct Case {
        const char* name;
        int64_t length;
        int messages;
    } cases[] = {
        {"exact, then a separator", static_cast<int64_t>(body.size()), 2},
        {"one short of it", static_cast<int64_t>(body.size()) - 1, 3},
        {"one past it", static_cast<int64_t>(body.size()) + 1, 3},
        {"a line start that is no separator", 4, 3},
        {"far past the end", 1 << 20, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const std::string text = sep(1) +
                                 "Subject: a\nContent-Length: " + std::to_string(c.length) +
                                 "\n\n" + body + sep(2) + "Subject: b\n\nlast\n";
        const std::string path = dir.write("box", text);
        GuiFake gui;
        TestFolder t(FK_STANDARD, false);
        EXPECT_EQ(t.load(path), MailCode::ok);
        EXPECT_EQ(t.f.mf_group.msg_cnt, c.messages);
        EXPECT_EQ(t.all_messages(), text);
        EXPECT_EQ(t.copy(), "");
        const msg_rec& last = t.msg(t.f.mf_group.msg_cnt - 1);
        EXPECT_EQ(last.m_offset + last.m_size, static_cast<int64_t>(text.size()));
    }
    // A length that ends exactly at the end of the file counts too.
    ScratchDir dir;
    const std::string text =
        sep(1) + "Content-Length: " + std::to_string(body.size()) + "\n\n" + body;
    GuiFake gui;
    TestFolder t(FK_STANDARD, true);
    EXPECT_EQ(t.load(dir.write("box", text)), MailCode::ok);
    EXPECT_EQ(t.f.mf_group.msg_cnt, 1);
    EXPECT_EQ(t.msg(0).m_lines, lines_of(text));
}

TEST(FolderLoad, SeparatorsOnlyAtTrueLineStarts) {
    // Lines far longer than any buffer, with separator text at every place
    // a fixed buffer would cut them.
    std::string text = sep(1) + "Subject: long\n\n";
    for (size_t cut : {511u, 512u, 4095u, 65536u}) text += std::string(cut, 'x') + sep(2);
    text += sep(3) + "Subject: next\n\n" + std::string(100000, 'y') + "\n";
    ScratchDir dir;
    GuiFake gui;
    TestFolder t(FK_STANDARD, true);
    EXPECT_EQ(t.load(dir.write("box", text)), MailCode::ok);
    ASSERT_EQ(t.f.mf_group.msg_cnt, 2);
    EXPECT_EQ(t.msg(0).m_lines, 3 + 4);
    EXPECT_EQ(t.msg(1).m_lines, 4);
    EXPECT_EQ(t.msg(1).m_offset, static_cast<int64_t>(text.find(sep(3))));
}

TEST(FolderLoad, FoldedHeadersAreJoinedWhole) {
    // A boundary that comes only after 600 bytes of a folded Content-Type
    // still makes the body's parts.
    const std::string text =
        sep(1) + "MIME-Version: 1.0\nX-Ov-Priority: a,\n\t" + std::string(600, 'x') + ",\n  b\n" +
        "Content-Type: multipart/mixed;\n x-filler=\"" + std::string(600, 'f') +
        "\";\n boundary=\"bnd\"\n\n" + "--bnd\nContent-Type: text/plain\n\none\n--bnd\n" +
        "Content-Type: text/plain\n\ntwo\n--bnd--\n";
    ScratchDir dir;
    GuiFake gui;
    TestFolder t(FK_STANDARD, true);
    EXPECT_EQ(t.load(dir.write("box", text)), MailCode::ok);
    ASSERT_EQ(t.f.mf_group.msg_cnt, 1);
    EXPECT_EQ(t.msg(0).m_pri, 0x2u | 0x4u | 0x80000000u);
    const attach_rec* head = t.msg(0).m_attach.get();
    ASSERT_NE(head, nullptr);
    int parts = 0;
    for (const attach_rec* rec = attach_next(head); rec && rec != head; rec = attach_next(rec))
        ++parts;
    EXPECT_EQ(parts, 2);
    EXPECT_EQ(t.msg(0).m_lines, lines_of(text));
}

TEST(FolderLoad, FolderIndexMessageOnlyFirstInAFullLoad) {
    const std::string index = sep(1) + "X-Ov-Folder-Index: " + version_text(false) + "\n\nindex\n";
    const std::string other = sep(1) + "X-Ov-Folder-Index: 0.1\n\nindex\n";
    const std::string plain = sep(2) + "Subject: plain\n\ntext\n";
    ScratchDir dir;
    GuiFake gui;
    struct Case {
        const char* name;
        std::string text;
        int slot;
        bool readonly;
        // FOLDER_INDEX of message 1: an index message whose index cannot
        // be used stays as an ordinary message, without the mark.
        uint32_t flags_of_first;
        // MF_INDEX | MF_NO_INDEX of the folder: an index message that
        // cannot be used switches neither on.
        uint32_t folder_flags;
    } cases[] = {
        {"first, full load", index + plain, 1, false, 0, 0},
        {"first, read-only", index + plain, 1, true, 0, 0},
        {"another version", other + plain, 1, false, 0, 0},
        {"not first", plain + index, 1, false, 0, 0},
        {"in the system mailbox", index + plain, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestFolder t(FK_STANDARD, c.readonly, c.slot);
        msg_folder& f = c.slot == 0 ? folder_state().spool_folder : t.f;
        if (c.slot == 0) {
            f.mf_type = FK_STANDARD;
            f.mf_flags = MF_IN_USE;
            f.mf_msgs.resize(1);
            f.mf_tmpname = t.f.mf_tmpname;
        }
        EXPECT_TRUE(load_folder(f, dir.write("box", c.text), LOAD_FOLDER, 0, nullptr).ok());
        ASSERT_EQ(f.mf_group.msg_cnt, 2);
        EXPECT_EQ(f.mf_msgs[0].m_flags & FOLDER_INDEX, c.flags_of_first);
        EXPECT_EQ(f.mf_msgs[1].m_flags & FOLDER_INDEX, 0u);
        EXPECT_EQ(f.mf_flags & (MF_INDEX | MF_NO_INDEX), c.folder_flags);
        if (c.slot == 0 && f.mf_fd >= 0) {
            close(f.mf_fd);
            f.mf_fd = -1;
        }
    }
    // Appending another folder never takes its first message for an index.
    TestFolder t(FK_STANDARD, false);
    EXPECT_EQ(t.load(dir.write("first", plain)), MailCode::ok);
    EXPECT_EQ(t.load(dir.write("second", index), LOAD_APPEND), MailCode::ok);
    ASSERT_EQ(t.f.mf_group.msg_cnt, 2);
    EXPECT_EQ(t.msg(1).m_flags & FOLDER_INDEX, 0u);
    // The folder's own file was read as far as before.
    EXPECT_EQ(t.f.mf_msgs[2].m_offset, static_cast<int64_t>(plain.size()));
}

TEST(FolderLoad, PartFileNamesAreBaseNames) {
    const std::string text = sep(1) +
                             "MIME-Version: 1.0\n"
                             "Content-Type: multipart/mixed; boundary=\"b\"\n\n"
                             "--b\nContent-Type: text/plain; name=\"../../etc/passwd\"\n\nhi\n"
                             "--b\nContent-Type: application/octet-stream; name=\"/tmp/evil\"\n"
                             "Content-Disposition: attachment; filename=\"..\"\n\nxx\n"
                             "--b--\n";
    ScratchDir dir;
    GuiFake gui;
    TestFolder t(FK_STANDARD, true);
    EXPECT_EQ(t.load(dir.write("box", text)), MailCode::ok);
    ASSERT_EQ(t.f.mf_group.msg_cnt, 1);
    const attach_rec* head = t.msg(0).m_attach.get();
    ASSERT_NE(head, nullptr);
    int parts = 0;
    const attach_rec* rec = head;
    do {
        ++parts;
        EXPECT_EQ(rec->content_name.find('/'), std::string::npos) << rec->content_name;
        EXPECT_NE(rec->content_name, "..");
        rec = attach_next(rec);
    } while (rec && rec != head);
    EXPECT_GE(parts, 3);
}

// Parts that say the same things share their texts and parameter lists,
// and a change to one part leaves the others as they were.
TEST(FolderLoad, EqualPartTextsAreStoredOnce) {
    std::string text;
    for (int i = 0; i < 3; ++i)
        text += sep(i + 1) +
                "MIME-Version: 1.0\n"
                "Content-Type: multipart/mixed; boundary=\"b\"\n\n"
                "--b\nContent-Type: text/plain; charset=utf-8\n\nhi\n"
                "--b\nContent-Type: application/octet-stream; name=\"f" + std::to_string(i) +
                ".bin\"\nContent-Transfer-Encoding: base64\n\neHg=\n"
                "--b--\n\n";
    ScratchDir dir;
    GuiFake gui;
    TestFolder t(FK_STANDARD, true);
    EXPECT_EQ(t.load(dir.write("box", text)), MailCode::ok);
    ASSERT_EQ(t.f.mf_group.msg_cnt, 3);
    auto part = [&](int msg, int n) { return attach_nth(t.msg(msg).m_attach.get(), n); };
    for (int n = 1; n <= 3; ++n) {
        ASSERT_NE(part(0, n), nullptr);
        ASSERT_NE(part(2, n), nullptr);
    }
    EXPECT_TRUE(part(2, 2)->content_type_full.shares(part(0, 2)->content_type_full));
    EXPECT_TRUE(part(2, 2)->params.pairs.shares(part(0, 2)->params.pairs));
    EXPECT_TRUE(part(2, 3)->encoding.shares(part(0, 3)->encoding));
    EXPECT_EQ(part(0, 3)->content_name, "f0.bin");
    EXPECT_EQ(part(2, 3)->content_name, "f2.bin");
    EXPECT_FALSE(part(2, 3)->params.pairs.shares(part(0, 3)->params.pairs));
    part(2, 2)->content_type_full = "text/html";
    mime_param_add(part(2, 2)->params, "format", "flowed");
    EXPECT_EQ(part(0, 2)->content_type_full, "text/plain; charset=utf-8");
    EXPECT_EQ(part(1, 2)->params.pairs.size(), 1u);
    EXPECT_EQ(part(2, 2)->params.pairs.size(), 2u);
}

TEST(FolderLoad, TemporaryCopyIsPrivate) {
    ScratchDir dir;
    GuiFake gui;
    const std::string box = dir.write("box", sep(1) + "Subject: a\n\nbody\n");
    msg_folder* f = open_folder_path(box, false, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(&current_folder(), f);
    std::string error;
    const std::optional<std::string> priv = private_tmp_dir(error);
    ASSERT_TRUE(priv);
    ASSERT_FALSE(f->mf_tmpname.empty());
    EXPECT_EQ(f->mf_tmpname.substr(0, priv->size() + 1), *priv + "/");
    struct stat st {};
    ASSERT_EQ(lstat(f->mf_tmpname.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_uid, getuid());
    // Nothing is copied: the record points into the folder file.
    EXPECT_EQ(ScratchDir::read(f->mf_tmpname), "");
    EXPECT_GE(f->mf_fd, 0);
    EXPECT_FALSE(f->mf_msgs[0].m_flags & IN_PRIVATE);
    // Read-only: no copy; the records point into the file.
    const std::string other = dir.write("other", sep(1) + "Subject: b\n\nbody\n");
    msg_folder* ro = open_folder_path(other, true, nullptr);
    ASSERT_NE(ro, nullptr);
    EXPECT_TRUE(ro->mf_tmpname.empty());
    EXPECT_TRUE(ro->mf_flags & MF_READONLY);
    EXPECT_GE(ro->mf_fd, 0);
}

TEST(FolderLoad, ContinuesAfterWhatWasLoaded) {
    ScratchDir dir;
    GuiFake gui;
    const std::string first = sep(1) + "Subject: a\n\none\n" + sep(2) + "Subject: b\n\ntwo\n";
    const std::string box = dir.write("box", first);
    for (bool readonly : {true, false}) {
        SCOPED_TRACE(readonly ? "read-only" : "writable");
        dir.write("box", first);
        TestFolder t(FK_STANDARD, readonly);
        EXPECT_EQ(t.load(box), MailCode::ok);
        ASSERT_EQ(t.f.mf_group.msg_cnt, 2);
        const std::string more = sep(3) + "Subject: c\n\nthree\n" + sep(4) + "Subject: d\n\nfour\n";
        dir.write("box", first + more);
        EXPECT_EQ(t.load(box), MailCode::ok);
        ASSERT_EQ(t.f.mf_group.msg_cnt, 4);
        EXPECT_EQ(t.msg(2).m_offset, static_cast<int64_t>(first.size()));
        EXPECT_EQ(t.msg(3).m_offset + t.msg(3).m_size,
                  static_cast<int64_t>(first.size() + more.size()));
        EXPECT_EQ(t.f.mf_msgs[4].m_offset, static_cast<int64_t>(first.size() + more.size()));
        EXPECT_EQ(t.all_messages(), first + more);
        if (!readonly) {
            EXPECT_EQ(t.copy(), "");
        }
        // Text where a message should begin, in the new part, starts a
        // message with a made-up header block (in the private file, from
        // its first byte).
        const std::string junk = "stray text\n";
        dir.write("box", first + more + junk);
        EXPECT_EQ(t.load(box), MailCode::ok);
        ASSERT_EQ(t.f.mf_group.msg_cnt, 5);
        const msg_rec& m = t.msg(4);
        if (readonly) {
            EXPECT_EQ(m.m_offset, static_cast<int64_t>((first + more).size()));
            EXPECT_EQ(m.m_size, static_cast<int64_t>(junk.size()));
        } else {
            EXPECT_TRUE(m.m_flags & IN_PRIVATE);
            const std::string made = t.message_bytes(4);
            EXPECT_EQ(t.copy().substr(static_cast<size_t>(m.m_offset)), made);
            EXPECT_EQ(made.size(), static_cast<size_t>(m.m_size));
            EXPECT_EQ(made.compare(0, 5, "From "), 0);
            EXPECT_NE(made.find("(Orvex Error Correction)"), std::string::npos);
            EXPECT_TRUE(made.ends_with("\n\n" + junk)) << made;
            EXPECT_EQ(m.m_lines, lines_of(made));
        }
        EXPECT_FALSE(m.m_date_sent.empty());
        // A file shorter than what was read from it is no continuation.
        dir.write("box", first);
        EXPECT_EQ(t.load(box), MailCode::changed);
        EXPECT_TRUE(t.f.mf_flags & MF_LOAD_ERRORS);
        EXPECT_EQ(t.f.mf_group.msg_cnt, 5);
    }
}

// The private file removed while a message lives in it is made again
// from the open file before anything more goes there.
TEST(FolderLoad, RemovedCopyIsMadeAgain) {
    ScratchDir dir;
    GuiFake gui;
    const std::string first = sep(1) + "Subject: a\n\none\n";
    const std::string edited = sep(3) + "Subject: edited\n\nnew\n";
    const std::string more = sep(2) + "Subject: b\n\ntwo\n";
    const std::string box = dir.write("box", first);
    TestFolder t(FK_STANDARD, false);
    EXPECT_EQ(t.load(box), MailCode::ok);
    EXPECT_EQ(t.load(dir.write("edit", edited), LOAD_REPLACE, 0), MailCode::ok);
    ASSERT_TRUE(t.msg(0).m_flags & IN_PRIVATE);
    ASSERT_EQ(unlink(t.f.mf_tmpname.c_str()), 0);
    // A success that carries the warning, shown once it is reported.
    MailResult loaded = load_folder(t.f, dir.write("other", more), LOAD_APPEND, 0, nullptr);
    EXPECT_TRUE(loaded.ok());
    EXPECT_TRUE(gui.rec().boxes.empty());
    EXPECT_EQ(mail_report(loaded), 0);
    ASSERT_EQ(t.f.mf_group.msg_cnt, 2);
    EXPECT_EQ(t.copy(), edited + more);
    ASSERT_EQ(gui.rec().boxes.size(), 1u);
    EXPECT_NE(gui.rec().boxes[0].text.find(t.f.mf_tmpname), std::string::npos);
    EXPECT_NE(gui.rec().printed.find(catalogue_text(24002)), std::string::npos);
    // The folder reads from the file made again.
    EXPECT_EQ(t.message_bytes(0), edited);
    EXPECT_EQ(t.message_bytes(1), more);
    struct stat open_st {}, named_st{};
    ASSERT_EQ(fstat(t.f.mf_tmpfd, &open_st), 0);
    ASSERT_EQ(stat(t.f.mf_tmpname.c_str(), &named_st), 0);
    EXPECT_EQ(open_st.st_ino, named_st.st_ino);
}

TEST(FolderLoad, ReplacesOneMessageEscapingSeparators) {
    ScratchDir dir;
    GuiFake gui;
    const std::string text = sep(1) + "Subject: a\n\none\n" + sep(2) + "Subject: b\n\ntwo\n";
    TestFolder t(FK_STANDARD, false);
    EXPECT_EQ(t.load(dir.write("box", text)), MailCode::ok);
    const std::string edited = sep(5) + "Subject: edited\n\nnew text\n" + sep(6) + "more\n";
    EXPECT_EQ(t.load(dir.write("edit", edited), LOAD_REPLACE, 0), MailCode::ok);
    ASSERT_EQ(t.f.mf_group.msg_cnt, 2);
    const msg_rec& m = t.msg(0);
    // The edited message alone lives in the private file.
    EXPECT_TRUE(m.m_flags & IN_PRIVATE);
    EXPECT_EQ(m.m_offset, 0);
    const std::string got = t.copy().substr(static_cast<size_t>(m.m_offset));
    EXPECT_EQ(t.message_bytes(0), got);
    EXPECT_EQ(got, sep(5) + "Subject: edited\n\nnew text\n>" + sep(6) + "more\n");
    EXPECT_EQ(m.m_size, static_cast<int64_t>(got.size()));
    EXPECT_EQ(m.m_lines, lines_of(got));
    // The other message stays as it was.
    EXPECT_EQ(t.msg(1).m_offset, static_cast<int64_t>(text.find(sep(2))));
    // A file of no message leaves the message as it was.
    EXPECT_EQ(t.load(dir.write("empty", "\n\n"), LOAD_REPLACE, 1), MailCode::not_folder);
    EXPECT_EQ(t.msg(1).m_offset, static_cast<int64_t>(text.find(sep(2))));
}

TEST(FolderLoad, DelimitedFolder) {
    std::string text;
    for (int i = 0; i < 5; ++i)
        text += std::string(msg_separator) + "Subject: m" + std::to_string(i) + "\n\nbody\n" +
                std::string(msg_separator) + (i == 2 ? "text between messages\n" : "");
    ScratchDir dir;
    GuiFake gui;
    const std::string path = dir.write("box", text);
    EXPECT_EQ(test_folder(path), FK_DELIMITED);
    TestFolder t(FK_DELIMITED, true);
    EXPECT_EQ(t.load(path), MailCode::ok);
    ASSERT_EQ(t.f.mf_group.msg_cnt, 5);
    int64_t offset = 0;
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(t.msg(i).m_offset, offset);
        // The opening delimiter is not counted, the closing one is.
        EXPECT_EQ(t.msg(i).m_lines, 4 + (i == 2 ? 1 : 0));
        offset += t.msg(i).m_size;
    }
    EXPECT_EQ(offset, static_cast<int64_t>(text.size()));
}

TEST(FolderLoad, UucpRouteRebuildsTheSeparatorInTheCopy) {
    ScratchDir dir;
    GuiFake gui;
    const std::string text =
        "From bob Mon Jan  1 09:00:00 2024\n"
        ">From carol Mon Jan  1 08:00:00 2024 remote from hub\n"
        "Subject: routed\n\nbody\n" +
        sep(2) + "Subject: b\n\nx\n";
    TestFolder t(FK_STANDARD, false);
    EXPECT_EQ(t.load(dir.write("box", text)), MailCode::ok);
    ASSERT_EQ(t.f.mf_group.msg_cnt, 2);
    const std::string copy = t.copy();
    EXPECT_EQ(copy.substr(0, static_cast<size_t>(t.msg(0).m_size)),
              "From hub!carol Mon Jan  1 09:00:00 2024\nSubject: routed\n\nbody\n");
    EXPECT_EQ(t.msg(0).m_lines, 4);
    // The next message is the file's own.
    EXPECT_TRUE(t.msg(0).m_flags & IN_PRIVATE);
    EXPECT_FALSE(t.msg(1).m_flags & IN_PRIVATE);
    EXPECT_EQ(copy.size(), static_cast<size_t>(t.msg(0).m_size));
    EXPECT_EQ(t.message_bytes(1), sep(2) + "Subject: b\n\nx\n");
}

TEST(FolderLoad, DatesAndKindsOfFiles) {
    ScratchDir dir;
    GuiFake gui;
    TestFolder t(FK_STANDARD, true);
    // A message with neither date gets the zero date, and says so.
    EXPECT_EQ(t.load(dir.write("box", "From someone Mon Jan  1 09:00:00 2024\nSubject: x\n\n")),
              MailCode::ok);
    TestFolder none(FK_HEADERS_FIRST, true);
    EXPECT_EQ(none.load(dir.write("nodate", "Subject: x\n\nbody\n")), MailCode::ok);
    ASSERT_EQ(none.f.mf_group.msg_cnt, 1);
    EXPECT_EQ(none.msg(0).m_date_sent, no_date);
    EXPECT_EQ(none.msg(0).m_date_recv, no_date);
    EXPECT_NE(none.said.find("message 1"), std::string::npos) << none.said;
    // The separator's date stands in for a missing Date: header.
    EXPECT_EQ(t.msg(0).m_date_sent, t.msg(0).m_date_recv);
    EXPECT_FALSE(t.msg(0).m_date_sent.empty());
    // An empty file loads nothing; a folder of another kind is refused.
    TestFolder empty(FK_STANDARD, false);
    EXPECT_EQ(empty.load(dir.write("empty", ""), LOAD_APPEND), MailCode::ok);
    EXPECT_EQ(empty.f.mf_group.msg_cnt, 0);
    TestFolder other(FK_STANDARD, false);
    EXPECT_EQ(other.load(dir.write("delim", std::string(msg_separator) + "\n"), LOAD_APPEND),
              MailCode::not_folder);
    EXPECT_EQ(other.load(dir.path() + "/missing"), MailCode::missing);
}

TEST(FolderLoad, WarningsMakeTheFolderReadOnly) {
    ScratchDir dir;
    GuiFake gui;
    ov_engine().engine_flags |= EF_WARNING;
    TestFolder t(FK_STANDARD, false);
    EXPECT_EQ(t.load(dir.write("box", sep(1) + "Date: yesterday\nStatus: RZ\n\nbody\n")),
              MailCode::ok);
    EXPECT_EQ(t.f.mf_group.msg_cnt, 1);
    EXPECT_TRUE(t.f.mf_flags & MF_READONLY);
    EXPECT_TRUE(t.f.mf_flags & MF_LOAD_ERRORS);
    // The load says so in its result, after the refused date and the
    // unknown status letter it met, in the order met; the separator test
    // said nothing of the dates it tried.
    EXPECT_EQ(t.said, "not a date: yesterday\nunknown msg status flag: Z\n" +
                          std::string(catalogue_text(24025)));
    EXPECT_EQ(gui.rec().printed, "");
    EXPECT_TRUE(ov_engine().engine_flags & EF_WARNING);
}

// Another process's lock keeps the load waiting; a load never sees half
// of what a delivery writes under its lock.
TEST(FolderLoad, WaitsForTheMailboxLock) {
    const std::string python = find_tool("python3");
    const std::string dotlock = find_tool("dotlockfile");
    if (python.empty() || dotlock.empty()) GTEST_SKIP() << "needs python3 and dotlockfile";
    ScratchDir dir;
    GuiFake gui;
    const std::string first = sep(1) + "Subject: a\n\none\n";
    const std::string box = dir.write("box", first);
    ov_mbox_lock_settings().timeout = 300ms;
    ASSERT_EQ(run_tool({dotlock, "-l", box + ".lock"}, "").status, 0);
    {
        TestFolder t(FK_STANDARD, false);
        EXPECT_EQ(t.load(box), MailCode::busy);
        EXPECT_EQ(t.f.mf_group.msg_cnt, 0);
    }
    ASSERT_EQ(run_tool({dotlock, "-u", box + ".lock"}, "").status, 0);

    // A lock file left by a process that is gone is taken over at once.
    const ToolRun gone = run_tool({python, "-c", "import os; print(os.getpid())"}, "");
    ASSERT_EQ(gone.status, 0);
    dir.write("box.lock", gone.output);
    {
        TestFolder t(FK_STANDARD, false);
        EXPECT_EQ(t.load(box), MailCode::ok);
        EXPECT_EQ(t.f.mf_group.msg_cnt, 1);
    }
    EXPECT_NE(access((box + ".lock").c_str(), F_OK), 0);

    // A delivery: the fcntl lock, half a message, a pause, the rest.
    const std::string second = sep(2) + "Subject: b\n\n" + std::string(5000, 'z') + "\n";
    const char* deliver =
        "import fcntl, sys, time\n"
        "f = open(sys.argv[1], 'ab')\n"
        "fcntl.lockf(f, fcntl.LOCK_EX)\n"
        "print('locked', flush=True)\n"
        "data = sys.argv[2].encode()\n"
        "f.write(data[:len(data)//2]); f.flush()\n"
        "time.sleep(0.6)\n"
        "f.write(data[len(data)//2:]); f.flush()\n"
        "fcntl.lockf(f, fcntl.LOCK_UN)\n";
    ov_mbox_lock_settings().timeout = 10s;
    std::string out;
    std::thread writer([&] { out = run_tool({python, "-c", deliver, box, second}, "").output; });
    // Wait for the writer to hold its lock and to have written half (the
    // interpreter can take a while to start on a loaded machine).
    for (int i = 0; i < 6000 && ScratchDir::read(box).size() == first.size(); ++i)
        std::this_thread::sleep_for(5ms);
    EXPECT_GT(ScratchDir::read(box).size(), first.size());
    TestFolder t(FK_STANDARD, true);
    EXPECT_EQ(t.load(box), MailCode::ok);
    writer.join();
    EXPECT_EQ(out, "locked\n");
    ASSERT_EQ(t.f.mf_group.msg_cnt, 2);
    EXPECT_EQ(t.msg(1).m_size, static_cast<int64_t>(second.size()));
}

}  // namespace

namespace {

// The parts of a message Python's email package made: where each part of
// the message begins and how long it is (a nested multipart is one part).
TEST(FolderLoad, MimePartsMatchPython) {
    const std::string python = find_tool("python3");
    if (python.empty()) GTEST_SKIP() << "needs python3";
    ScratchDir dir;
    const std::string box = dir.path() + "/mime.mbox";
    const ToolRun run = run_tool({python, data_dir + "/mime_parts.py", box}, "");
    ASSERT_EQ(run.status, 0);
    struct Part {
        int depth;
        int64_t offset;
        int64_t length;
        std::string type;
    };
    std::vector<Part> want;
    std::istringstream in(run.output);
    Part p;
    while (in >> p.depth >> p.offset >> p.length >> p.type)
        if (p.depth <= 1) want.push_back(p);
    ASSERT_EQ(want.size(), 4u);
    for (bool readonly : {true, false}) {
        SCOPED_TRACE(readonly ? "read-only" : "writable");
        GuiFake gui;
        TestFolder t(FK_STANDARD, readonly);
        ASSERT_EQ(t.load(box), MailCode::ok);
        ASSERT_EQ(t.f.mf_group.msg_cnt, 1);
        EXPECT_TRUE(t.msg(0).m_flags & ATTACHMENT);
        std::vector<Part> got;
        const attach_rec* head = t.msg(0).m_attach.get();
        ASSERT_NE(head, nullptr);
        const attach_rec* rec = head;
        do {
            got.push_back({rec == head ? 0 : 1, rec->offset, rec->length, rec->content_type});
            rec = attach_next(rec);
        } while (rec && rec != head);
        ASSERT_EQ(got.size(), want.size());
        // The message's own record begins where its body does.
        EXPECT_EQ(got[0].offset, want[0].offset);
        for (size_t i = 1; i < want.size(); ++i) {
            SCOPED_TRACE(want[i].type);
            EXPECT_EQ(got[i].type, want[i].type);
            EXPECT_EQ(got[i].offset, want[i].offset);
            EXPECT_EQ(got[i].length, want[i].length);
        }
    }
}

}  // namespace
