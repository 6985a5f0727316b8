#include "msgs/folder/folder_index.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "general/md5.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_load.h"
#include "msgs/cmds/folder_open.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/folder_write.h"
#include "msgs/mime/attach_rec.h"
#include "shell/init.h"
#include "shell/option_list.h"
#include "shell/var_assign.h"
#include "msgs/folder_fixture.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

namespace {

const std::string peer_script = std::string(OV_TEST_DATA_DIR) + "/writeback/mbox_peer.py";

std::string message(int i, const std::string& extra = "") {
    std::string m = "From sender" + std::to_string(i) + "@example.com Mon Jan  1 09:00:00 2024\n";
    m += "From: person" + std::to_string(i) + "@example.com\n";
    m += "Subject: message " + std::to_string(i) + "\n";
    m += "Date: Mon, 01 Jan 2024 10:00:00 +0000\n";
    m += "Message-Id: <" + std::to_string(i) + "@test>\n";
    if (i % 3 == 0) m += "Status: RO\n";
    m += extra;
    m += "\nBody of message " + std::to_string(i) + ".\n>From the escaped line\n\n";
    return m;
}

std::string mbox_of(int first, int last) {
    std::string out;
    for (int i = first; i <= last; ++i) out += message(i);
    return out;
}

constexpr uint32_t status_bits = SAVED | REPLIED | FORWARDED | PRINTED | DELETED | UNREAD | OLD;

// The folder at `path` loaded read-only into a slot of its own; with
// `no_index` the index is not used (its message is an ordinary one).
msg_folder& load_ro(const std::string& path, bool no_index = false) {
    msg_folder* f = slot_shown(1, test_folder(path));
    f->mf_name = path;
    f->mf_flags |= MF_READONLY | (no_index ? uint32_t{MF_NO_INDEX} : 0u);
    EXPECT_TRUE(load_folder(*f, path, LOAD_FOLDER, 0, nullptr).ok());
    return *f;
}

std::string bytes_of(const msg_folder& f, int i) {
    const msg_rec& m = f.mf_msgs[static_cast<size_t>(i)];
    std::string out(static_cast<size_t>(m.m_size), '\0');
    EXPECT_EQ(pread(msg_fd(f, m), out.data(), out.size(), m.m_offset), static_cast<ssize_t>(out.size()));
    return out;
}

// Every message of `got` is message i + shift of the plain load `plain`:
// the same bytes, lines, Message-Id, dates and status.
void expect_same_messages(const msg_folder& got, const msg_folder& plain, int shift, bool status = true) {
    ASSERT_EQ(got.mf_group.msg_cnt + shift, plain.mf_group.msg_cnt);
    for (int i = 0; i < got.mf_group.msg_cnt; ++i) {
        const msg_rec& a = got.mf_msgs[static_cast<size_t>(i)];
        const msg_rec& b = plain.mf_msgs[static_cast<size_t>(i) + static_cast<size_t>(shift)];
        SCOPED_TRACE("message " + std::to_string(i + 1));
        EXPECT_EQ(bytes_of(got, i), bytes_of(plain, i + shift));
        EXPECT_EQ(a.m_lines, b.m_lines);
        EXPECT_EQ(a.m_msgid, b.m_msgid);
        EXPECT_EQ(a.m_date_sent, b.m_date_sent);
        if (status) {
            EXPECT_EQ(a.m_flags & status_bits, b.m_flags & status_bits);
        }
        EXPECT_TRUE(a.m_flags & INDEXED);
    }
}

class FolderIndexTest : public testing::Test {
protected:
    // A folder of `count` messages, opened, messages 2 and 5 read and 4
    // deleted, written back with an index: the file's path.
    std::string indexed_folder(int count, const std::string& name = "box") {
        std::string box = dir.write(name, mbox_of(1, count));
        msg_folder* f = open_folder_path(box, false, nullptr);
        EXPECT_NE(f, nullptr);
        if (!f) return box;
        for (int i : {1, 4}) {
            msg_rec& m = f->mf_msgs[static_cast<size_t>(i)];
            m.m_flags = (m.m_flags & ~UNREAD) | UPDATE;
        }
        f->mf_msgs[3].m_flags |= DELETED | UPDATE;
        f->mf_flags |= MF_NEEDS_UPDATE | MF_INDEX;
        EXPECT_TRUE(wants_embedded_index(*f, false)) << std::hex << f->mf_flags << " " << f->mf_type;
        EXPECT_EQ(clean_value(update_folder(nullptr, false)), FolderUpdate::written);
        return box;
    }
    GuiFake gui;
    ScratchDir dir;
};

// Written back with an index, the folder begins with the index message
// (an ordinary message to other readers); a re-open builds every record
// from the index without reading a message, and the records are those a
// full read of the file gives, statuses included.
TEST_F(FolderIndexTest, ReopenBuildsTheRecordsFromTheIndex) {
    const std::string box = indexed_folder(40);
    const std::string text = ScratchDir::read(box);
    ASSERT_TRUE(text.starts_with("From Orvex ")) << text.substr(0, 200);
    EXPECT_NE(text.find("\nX-Ov-Folder-Index: 4.0\n"), std::string::npos);
    if (!find_tool("python3").empty()) {
        const ToolRun run = run_tool({find_tool("python3"), peer_script, "count", box}, "");
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 40);  // 39 and the index
    }

    const msg_folder& plain = load_ro(box, true);
    index_counts() = IndexCounts{};
    const msg_folder& fast = load_ro(box);
    EXPECT_EQ(index_counts().fast_records, 39);
    EXPECT_EQ(index_counts().given_up, 0);
    expect_same_messages(fast, plain, 1);
    EXPECT_FALSE(fast.mf_msgs[1].m_flags & UNREAD);  // read before the write-back
    EXPECT_TRUE(fast.mf_msgs[5].m_flags & UNREAD);  // message 7
    EXPECT_EQ(fast.mf_msgs[3].m_msgid, "<5@test>");

    // Writable (a second folder written back alike, and left): the
    // temporary copy holds the messages without the index.  Mail delivered
    // after the write-back follows the indexed messages.
    const std::string copy = indexed_folder(40, "copy");
    if (msg_folder* left = lookup_shown(copy.c_str(), -1, 0)) {
        left->mf_flags &= ~MF_IN_USE;
        left->mf_name.clear();
    }
    (void)dir.write("copy", ScratchDir::read(copy) + message(100));
    msg_folder* f = open_folder_path(copy, false, nullptr);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(index_counts().fast_records, 78);
    EXPECT_TRUE(f->mf_flags & MF_INDEX);
    ASSERT_EQ(f->mf_group.msg_cnt, 40);
    EXPECT_EQ(bytes_of(*f, 39), message(100));
    EXPECT_TRUE(f->mf_msgs[39].m_flags & UNREAD);
    f->mf_group.msg_cnt = 39;
    expect_same_messages(*f, plain, 1);
    f->mf_group.msg_cnt = 40;
}

// Statuses changed after the re-open survive the next write-back and
// re-open, which writes the index anew.
TEST_F(FolderIndexTest, StatusesSurviveUpdateAndReopen) {
    const std::string box = indexed_folder(12);
    msg_folder& open = current_folder();
    msg_rec& m = open.mf_msgs[7];
    m.m_flags = (m.m_flags & ~UNREAD) | REPLIED | UPDATE;
    open.mf_flags |= MF_NEEDS_UPDATE;
    ASSERT_EQ(clean_value(update_folder(nullptr, false)), FolderUpdate::written);
    index_counts() = IndexCounts{};
    const msg_folder& again = load_ro(box);
    EXPECT_EQ(index_counts().fast_records, 11);
    // Message 4 went at the first write-back: message 8 is the 7th.
    EXPECT_EQ(again.mf_msgs[6].m_msgid, "<8@test>");
    EXPECT_TRUE(again.mf_msgs[6].m_flags & REPLIED);
    EXPECT_FALSE(again.mf_msgs[6].m_flags & UNREAD);
    EXPECT_FALSE(again.mf_msgs[1].m_flags & UNREAD);
    expect_same_messages(again, load_ro(box, true), 1);
}

// Another program changes the folder and keeps the index message: the
// index no longer covers the file exactly, so it is no index of this
// folder.  It loads as the ordinary message it is to other readers, no
// record comes from it, nothing is skipped by it, every message loads whole,
// and the folder is not made to keep an index.
TEST_F(FolderIndexTest, IndexThatNoLongerFitsIsAnOrdinaryMessage) {
    if (find_tool("python3").empty()) GTEST_SKIP() << "python3 is not installed";
    struct Case {
        const char* name;
        bool grow;  // grow a body (else Python removes message 10)
        int count;
    };
    for (const Case& c : {Case{"python removes message 10", false, 29},
                          Case{"a body grows", true, 30}}) {
        SCOPED_TRACE(c.name);
        const std::string box = indexed_folder(30, c.grow ? "grown" : "removed");
        if (c.grow) {
            std::string text = ScratchDir::read(box);
            const size_t at = text.find("Body of message 7.");
            ASSERT_NE(at, std::string::npos);
            text.insert(at, "A line the index knows nothing of.\nFrom here on, more.\n");
            (void)dir.write("grown", text);
        } else {
            const ToolRun run = run_tool({find_tool("python3"), peer_script, "remove", box, "10"}, "");
            ASSERT_EQ(run.status, 0) << run.output;
        }
        const std::string plain_text = ScratchDir::read(box);
        index_counts() = IndexCounts{};
        const msg_folder& got = load_ro(box);
        EXPECT_EQ(index_counts().fast_records, 0);
        EXPECT_EQ(index_counts().skipped_bodies, 0);
        EXPECT_EQ(index_counts().given_up, 0);
        EXPECT_FALSE(got.mf_flags & MF_INDEX);
        const msg_folder& plain = load_ro(box, true);
        EXPECT_EQ(got.mf_group.msg_cnt, c.count);
        EXPECT_TRUE(bytes_of(got, 0).starts_with("From Orvex "));
        expect_same_messages(got, plain, 0);
        EXPECT_EQ(ScratchDir::read(box), plain_text);
        for (int i = 1; i < got.mf_group.msg_cnt; ++i)
            EXPECT_NE(got.mf_msgs[static_cast<size_t>(i)].m_msgid, c.grow ? "" : "<11@test>");
    }
}

// "X-Ov-Folder-Index:" makes an index only of the first message of a full
// load of a folder that is not the system mailbox: a mail carrying it in
// the spool, or anywhere but first, is an ordinary message, and what its
// body claims is never used.
TEST_F(FolderIndexTest, IndexHeaderElsewhereIsAnOrdinaryMessage) {
    const std::string fake_index =
        "From mallory@example.com Mon Jan  1 09:00:00 2024\nX-Ov-Folder-Index: 4.0\nSubject: Index\n\n"
        "Folder-Name: /x\n\nMessage-id: <1@test> (1, offset 0, size 9:2)\nOv-Data: 128 0 9 2 "
        "\"1704099600Mon+0000\" \"1704099600Mon+0000\"\n\n--\nFolder-Size: 9\nEnd-Index\n\n";
    struct Case {
        const char* name;
        bool spool;
        std::string text;
        int index_at;  // the message that carries the header (0-based)
    };
    for (const Case& c : {Case{"appended to the spool", true, mbox_of(1, 3) + fake_index, 3},
                          Case{"second in a folder", false, message(1) + fake_index + mbox_of(2, 3), 1}}) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write(std::string(c.spool ? "spool" : "folder") + std::to_string(c.index_at), c.text);
        if (c.spool) init_state().mailbox_path = path;
        index_counts() = IndexCounts{};
        msg_folder* f = open_folder_path(path, false, nullptr);
        ASSERT_NE(f, nullptr);
        if (c.spool) {
            EXPECT_EQ(f, &folder_state().spool_folder);
        }
        EXPECT_EQ(f->mf_group.msg_cnt, 4);
        EXPECT_EQ(index_counts().fast_records, 0);
        EXPECT_EQ(index_counts().skipped_bodies, 0);
        EXPECT_FALSE(f->mf_flags & MF_INDEX);
        EXPECT_TRUE(bytes_of(*f, c.index_at).starts_with("From mallory@"));
        EXPECT_FALSE(f->mf_msgs[static_cast<size_t>(c.index_at)].m_flags & FOLDER_INDEX);
    }
}

// A received message that carries "X-Ov-Folder-Index:" and stands first in
// a folder is an index only when it is ours and agrees with the file: any
// value of the header, an index naming another folder, one without its
// digest or with a wrong one, one whose entries do not cover the file.
// Such a message is an ordinary one, and the write-back adds no index.
TEST_F(FolderIndexTest, AReceivedIndexMessageSwitchesNothingOn) {
    if (find_tool("python3").empty()) GTEST_SKIP() << "python3 is not installed";
    const std::string rest = mbox_of(1, 2);
    const std::string first = message(1), second = message(2);
    auto index_message = [&](const std::string& name, const std::string& entries,
                             const std::string& digest_line) {
        const std::string body = "Folder-Name: " + name + "\n\n" + entries + "--\nFolder-Size: " +
                                 std::to_string(rest.size()) + "\n";
        return "From mallory@example.com Mon Jan  1 09:00:00 2024\nX-Ov-Folder-Index: 4.0\n"
               "Subject: Index\n\n" + body + digest_line + "End-Index\n\n";
    };
    auto digest_of = [](const std::string& text) {
        MD5_CTX ctx;
        MD5Init(ctx);
        MD5Update(ctx, text.data(), text.size());
        unsigned char d[16];
        MD5Final(d, ctx);
        char hex[33];
        for (size_t i = 0; i < 16; ++i) std::snprintf(hex + 2 * i, 3, "%02x", d[i]);
        return std::string(hex);
    };
    auto entry = [](int n, size_t offset, size_t size) {
        return "Message-id: <" + std::to_string(n) + "@test> (" + std::to_string(n) + ", offset " +
               std::to_string(offset) + ", size " + std::to_string(size) + ":7)\nStatus: RO\n\n";
    };
    const std::string covering = entry(1, 0, first.size()) + entry(2, first.size(), second.size());
    auto signed_body = [&](const std::string& name, const std::string& entries) {
        const std::string body = "Folder-Name: " + name + "\n\n" + entries + "--\nFolder-Size: " +
                                 std::to_string(rest.size()) + "\n";
        return "Index-Digest: " + digest_of(body) + "\n";
    };
    struct Case {
        const char* what;
        std::function<std::string(const std::string& path)> fake;
    };
    const Case cases[] = {
        {"any value of the header",
         [](const std::string&) {
             return std::string("From mallory@example.com Mon Jan  1 09:00:00 2024\n"
                                "X-Ov-Folder-Index: yes please\nSubject: hi\n\nhello\n\n");
         }},
        {"another folder's index",
         [&](const std::string&) { return index_message("/elsewhere", covering, signed_body("/elsewhere", covering)); }},
        {"no digest",
         [&](const std::string& path) { return index_message(path, covering, ""); }},
        {"a wrong digest",
         [&](const std::string& path) { return index_message(path, covering, "Index-Digest: 0123\n"); }},
        {"no entries",
         [&](const std::string& path) { return index_message(path, "", signed_body(path, "")); }},
        {"entries that do not cover the file",
         [&](const std::string& path) {
             const std::string short_of = entry(1, 0, first.size());
             return index_message(path, short_of, signed_body(path, short_of));
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.path() + "/first" + std::to_string(n++);
        const std::string fake = c.fake(path);
        (void)dir.write(path.substr(dir.path().size() + 1), fake + rest);
        index_counts() = IndexCounts{};
        msg_folder* f = open_folder_path(path, false, nullptr);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->mf_group.msg_cnt, 3);
        EXPECT_EQ(index_counts().fast_records, 0);
        EXPECT_FALSE(f->mf_flags & MF_INDEX);
        EXPECT_TRUE(bytes_of(*f, 0).starts_with("From mallory@"));
        EXPECT_FALSE(f->mf_msgs[0].m_flags & FOLDER_INDEX);
        msg_rec& m = f->mf_msgs[1];
        m.m_flags = (m.m_flags & ~UNREAD) | UPDATE;
        f->mf_flags |= MF_NEEDS_UPDATE;
        EXPECT_EQ(clean_value(update_folder(nullptr, false)), FolderUpdate::written);
        const ToolRun run = run_tool({find_tool("python3"), peer_script, "count", path}, "");
        EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 3) << run.output;
        EXPECT_TRUE(ScratchDir::read(path).starts_with(fake));
    }
}

// The separate index keeps the statuses of a folder that is not written
// back: written by a new file renamed into place, used while the folder
// file is the one it was written for, moved along when the folder is
// renamed, and gone when the folder has no messages.
TEST_F(FolderIndexTest, SeparateIndexFile) {
    const std::string box = dir.write("inbox", mbox_of(1, 6));
    ASSERT_EQ(set_var("folder", "=", dir.path()), 0);
    EXPECT_EQ(index_file_name(box), dir.path() + "/index.dir/inbox");
    ASSERT_EQ(set_var("index_dir", "=", dir.path()), 0);
    EXPECT_EQ(index_file_name(box), dir.path() + "/inbox.ix");
    (void)unset_var(OptionListId::set_options, "index_dir");

    msg_folder& f = load_ro(box);
    f.mf_msgs[1].m_flags = (f.mf_msgs[1].m_flags & ~UNREAD) | REPLIED;
    f.mf_msgs[4].m_flags |= DELETED;
    ASSERT_TRUE(write_index(f).ok());
    const std::string ix = index_file_name(box);
    EXPECT_TRUE(ScratchDir::read(ix).find("\nStatus: ") != std::string::npos);
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() + "/index.dir"))
        EXPECT_EQ(entry.path().filename(), "inbox");  // no temporary file left

    index_counts() = IndexCounts{};
    const msg_folder& again = load_ro(box);
    EXPECT_TRUE(again.mf_msgs[1].m_flags & REPLIED);
    EXPECT_FALSE(again.mf_msgs[1].m_flags & UNREAD);
    EXPECT_TRUE(again.mf_msgs[4].m_flags & DELETED);
    EXPECT_TRUE(again.mf_msgs[3].m_flags & UNREAD);
    EXPECT_EQ(index_counts().skipped_bodies, 6);
    expect_same_messages(again, load_ro(box, true), 0, false);

    // The write-back of a read-only folder that keeps an index writes the
    // index only, and leaves the folder file as it is.
    const std::string before = ScratchDir::read(box);
    msg_folder& ro = load_ro(box);
    ro.mf_msgs[2].m_flags |= FORWARDED;
    ro.mf_flags |= MF_WRITE_INDEX | MF_NEEDS_UPDATE;
    folder_state().current_folder = &ro;
    EXPECT_EQ(clean_value(update_folder(nullptr, false)), FolderUpdate::index_only);
    EXPECT_EQ(ScratchDir::read(box), before);
    EXPECT_TRUE(load_ro(box).mf_msgs[2].m_flags & FORWARDED);

    // Renamed along with the folder.
    const std::string moved = dir.path() + "/renamed";
    ASSERT_EQ(rename(box.c_str(), moved.c_str()), 0);
    ASSERT_TRUE(rename_index(box, moved).ok());
    EXPECT_FALSE(std::filesystem::exists(ix));
    EXPECT_TRUE(load_ro(moved).mf_msgs[1].m_flags & REPLIED);

    // A folder file changed since is not judged by the index.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, moved.c_str(), times, 0), 0);
    EXPECT_FALSE(load_ro(moved).mf_msgs[1].m_flags & REPLIED);

    msg_folder empty;
    empty.mf_name = moved;
    ASSERT_TRUE(write_index(empty).ok());
    EXPECT_FALSE(std::filesystem::exists(index_file_name(moved)));
}

// The reader refuses what deviates from the format: a cut-off index, an
// entry without its numbers, a size of 0, a separator inside the index.
TEST_F(FolderIndexTest, ReaderRefusesDamagedIndexes) {
    const std::string good =
        "Folder-Name: /f\n\nMessage-id: <a@b> (1, offset 0, size 120:5)\nStatus: RO\n\n"
        "Message-id: (2, offset 120, size 80:4)\nX-Ov-Priority: A\n\n--\nFolder-Size: 200\nEnd-Index\n\n";
    const std::optional<FolderIndex> ok = read_index(good, FK_STANDARD);
    ASSERT_TRUE(ok);
    ASSERT_EQ(ok->entries.size(), 2u);
    EXPECT_EQ(ok->entries[0].id, "<a@b>");
    EXPECT_FALSE(ok->entries[0].record.m_flags & UNREAD);
    EXPECT_EQ(ok->entries[1].record.m_size, 80);
    EXPECT_EQ(ok->folder_size, 200);
    EXPECT_FALSE(ok->full);
    EXPECT_EQ(ok->length, good.size());
    for (const std::string& bad :
         {good.substr(0, good.size() - 12),
          std::string("Folder-Name: /f\n\nMessage-id: <a@b> (1, offset 0)\n\n--\nEnd-Index\n"),
          std::string("Folder-Name: /f\n\nMessage-id: <a@b> (1, offset 0, size 0:0)\n\n--\nEnd-Index\n"),
          std::string("Folder-Name: /f\n\nMessage-id: <a@b> (1, offset 0, size 9:1)\n\n"
                      "From x@y Mon Jan  1 09:00:00 2024\n--\nEnd-Index\n"),
          std::string("Folder-Name: /f\nMessage-id: <a@b> (1, offset 0, size 9:1)\n\n--\nEnd-Index\n")}) {
        EXPECT_FALSE(read_index(bad, FK_STANDARD)) << bad;
    }
}

}  // namespace

namespace {

// A message of one text/plain part, one with two parts (text and a named
// base64 attachment), one in quoted-printable text/plain and an old-style
// plain one.
std::string mime_message(int i) {
    std::string m = "From sender" + std::to_string(i) + "@example.com Mon Jan  1 09:00:00 2024\n";
    m += "From: person" + std::to_string(i) + "@example.com\nSubject: mime " + std::to_string(i) + "\n";
    m += "Date: Mon, 01 Jan 2024 10:00:00 +0000\nMessage-Id: <m" + std::to_string(i) + "@test>\n";
    switch (i % 4) {
        case 0:
            m += "MIME-Version: 1.0\nContent-Type: text/plain; charset=utf-8\n"
                 "Content-Transfer-Encoding: 7bit\n\nOne part of text.\n\n";
            break;
        case 1:
            m += "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"b" + std::to_string(i) +
                 "\"\n\nPreamble.\n--b" + std::to_string(i) +
                 "\nContent-Type: text/plain; charset=us-ascii\n\nThe text part.\n--b" + std::to_string(i) +
                 "\nContent-Type: application/octet-stream; name=\"dir/data" + std::to_string(i) +
                 ".bin\"\nContent-Transfer-Encoding: base64\nContent-Disposition: attachment\n\n"
                 "AAECAwQFBgcICQoLDA0ODxAREhM=\nFBUWFxgZGhscHR4f\n--b" + std::to_string(i) + "--\n\n";
            break;
        case 2:
            m += "MIME-Version: 1.0\nContent-Type: text/plain; charset=iso-8859-1\n"
                 "Content-Transfer-Encoding: quoted-printable\n\nCaf=E9 =\nau lait.\n\n";
            break;
        default:
            m += "\nPlain text.\n\n";
            break;
    }
    return m;
}

struct PartSeen {
    int64_t offset, length, lines;
    std::string type, content_type, name, encoding, transfer_encoding, data_type;
    int type_code, encoding_code;
    bool made_up_name;
    bool operator==(const PartSeen&) const = default;
};

void PrintTo(const PartSeen& p, std::ostream* os) {
    *os << p.offset << "+" << p.length << ":" << p.lines << " " << p.type << " [" << p.content_type
        << "] name " << p.name << " enc " << p.encoding << "/" << p.transfer_encoding
        << " data " << p.data_type << " codes " << p.type_code << "/" << p.encoding_code << " made up "
        << p.made_up_name;
}

std::vector<PartSeen> parts_of(const msg_rec& m) {
    std::vector<PartSeen> out;
    const attach_rec* head = m.m_attach.get();
    if (!head) return out;
    const attach_rec* rec = head;
    do {
        out.push_back({rec->offset - m.m_offset, rec->length, rec->lines, rec->type.str(),
                       rec->content_type.str(), rec->content_name.str(), rec->encoding.str(),
                       rec->transfer_encoding.str(), rec->data_type.str(), rec->type_code,
                       rec->encoding_code, (rec->flags & AF_NAME_MADE_UP) != 0});
        rec = attach_next(rec);
    } while (rec && rec != head);
    return out;
}

}  // namespace

// A message of one text part has no parts; one with parts keeps them
// through the index: the re-open builds every record, parts and all, from
// the index, the same as a full read of the file.
TEST_F(FolderIndexTest, PartsComeBackFromTheIndex) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += mime_message(i);
    const std::string box = dir.write("parts", text);
    msg_folder* f = open_folder_path(box, false, nullptr);
    ASSERT_NE(f, nullptr);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const msg_rec& m = f->mf_msgs[static_cast<size_t>(i)];
        EXPECT_EQ((m.m_flags & ATTACHMENT) != 0, i % 4 == 1);
        EXPECT_EQ(m.m_attach != nullptr, i % 4 == 1);
    }
    ASSERT_EQ(parts_of(f->mf_msgs[1]).size(), 3u);
    EXPECT_EQ(parts_of(f->mf_msgs[1])[2].name, "data1.bin");
    f->mf_msgs[5].m_flags = (f->mf_msgs[5].m_flags & ~UNREAD) | UPDATE;  // its header block grows
    f->mf_flags |= MF_NEEDS_UPDATE | MF_INDEX;
    ASSERT_EQ(clean_value(update_folder(nullptr, false)), FolderUpdate::written);

    const msg_folder& plain = load_ro(box, true);
    index_counts() = IndexCounts{};
    const msg_folder& fast = load_ro(box);
    EXPECT_EQ(index_counts().fast_records, 12);
    expect_same_messages(fast, plain, 1);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const msg_rec& a = fast.mf_msgs[static_cast<size_t>(i)];
        const msg_rec& b = plain.mf_msgs[static_cast<size_t>(i) + 1];
        EXPECT_EQ(a.m_flags & (ATTACHMENT | MIME), b.m_flags & (ATTACHMENT | MIME));
        EXPECT_EQ(parts_of(a), parts_of(b));
    }
    EXPECT_EQ(parts_of(fast.mf_msgs[5]).size(), 3u);
}

// After the write-back the file's stamp is kept beside it: while the file
// keeps it, a few entries spread over the file are checked; once anything
// wrote to the file, every entry is, so that a message boundary moved
// behind our back (here one byte from one message to the next, the size of
// the file and its time as they were) is found and the folder read whole.
TEST_F(FolderIndexTest, AFileWrittenBehindOurBackIsCheckedEntryByEntry) {
    const std::string box = indexed_folder(200);
    index_counts() = IndexCounts{};
    const msg_folder& fast = load_ro(box);
    ASSERT_EQ(index_counts().fast_records, 199);
    EXPECT_EQ(index_counts().spot_checked, 1);
    // Message 3 loses a byte of its body, message 4 gains one: the entry of
    // message 4 no longer begins at a separator.
    const msg_rec& m3 = fast.mf_msgs[2];
    std::string text = ScratchDir::read(box);
    const size_t body3 = text.find("Body of message", static_cast<size_t>(m3.m_offset));
    text.erase(body3, 1);
    const size_t body4 = text.find("Body of message", body3 + 20);
    text.insert(body4, "B");
    struct stat before {};
    ASSERT_EQ(stat(box.c_str(), &before), 0);
    const int fd = open(box.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(futimens(fd, times), 0);
    close(fd);

    index_counts() = IndexCounts{};
    const msg_folder& again = load_ro(box);
    EXPECT_EQ(index_counts().fast_records, 0);
    EXPECT_EQ(index_counts().spot_checked, 0);
    expect_same_messages(again, load_ro(box, true), 0);
    EXPECT_NE(bytes_of(again, 2).find("ody of message"), std::string::npos);
}

namespace {

// The text of entry k (0-based) of the index at the start of `text`: from
// its "Message-id:" line through the empty line after it.
std::pair<size_t, size_t> entry_span(const std::string& text, int k) {
    size_t at = text.find("\nMessage-id: ");
    for (int i = 0; i < k && at != std::string::npos; ++i) at = text.find("\nMessage-id: ", at + 1);
    if (at == std::string::npos) return {std::string::npos, 0};
    const size_t end = text.find("\n\n", at + 1);
    return {at + 1, end + 2 - (at + 1)};
}

// Signs the index at the start of `text` again: its digest is made that of
// its text as it now stands.
std::string signed_again(std::string text) {
    const size_t body = text.find("\nFolder-Name: ") + 1;
    const size_t line = text.find("Index-Digest: ");
    text.replace(line + 14, 32, md5_hex(std::string_view(text).substr(body, line - body)));
    return text;
}

// The index text `t` with the size of entry k (in its "Message-id:" line
// and its "Ov-Data:" line) made `size(old size)`.
std::string with_entry_size(std::string t, int k, const std::function<int64_t(int64_t)>& size) {
    const auto [at, length] = entry_span(t, k);
    std::string entry = t.substr(at, length);
    const size_t s = entry.find(", size ") + 7;
    const std::string was = entry.substr(s, entry.find(':', s) - s);
    const std::string now = std::to_string(size(std::stoll(was)));
    entry.replace(s, was.size(), now);
    // "Ov-Data: flags offset size lines ..."
    const size_t data = entry.find("Ov-Data: ");
    const size_t third = entry.find(' ', entry.find(' ', entry.find(' ', data) + 1) + 1) + 1;
    EXPECT_EQ(entry.substr(third, was.size()), was);
    entry.replace(third, was.size(), now);
    t.replace(at, length, entry);
    return t;
}

void leave(msg_folder& f) {
    f.mf_flags &= ~MF_IN_USE;
    f.mf_name.clear();
}

}  // namespace

// An index is used only as a whole: the records built from its entries as
// they are read are kept only when every check holds, and an index that
// turns out to be anything else is read the way it would have been from
// the start.  The folder (parts, statuses) is the same as a full read of
// the file gives, whichever entry the reading stops at.
TEST_F(FolderIndexTest, RecordsBuiltFromAnIndexAreKeptOnlyWhenAllOfItHolds) {
    std::string text;
    for (int i = 0; i < 12; ++i) text += mime_message(i);
    const std::string box = dir.write("whole", text);
    msg_folder* f = open_folder_path(box, false, nullptr);
    ASSERT_NE(f, nullptr);
    f->mf_msgs[6].m_flags = (f->mf_msgs[6].m_flags & ~UNREAD) | REPLIED | UPDATE;
    f->mf_flags |= MF_NEEDS_UPDATE | MF_INDEX;
    ASSERT_EQ(clean_value(update_folder(nullptr, false)), FolderUpdate::written);
    leave(*f);
    const std::string indexed = ScratchDir::read(box);

    struct Case {
        const char* what;
        std::function<std::string(std::string)> edit;
        bool index_used;      // the index is honoured (its message is no message)
        int64_t fast_records; // records built from it without reading the messages
    };
    const Case cases[] = {
        {"as written", [](std::string t) { return t; }, true, 12},
        {"the part layout of entry 6 left out",
         [](std::string t) {
             const auto [at, size] = entry_span(t, 5);
             const size_t parts = t.find("\n\t\"", at);
             EXPECT_LT(parts, at + size);
             t.erase(parts + 1, at + size - 1 - (parts + 1));
             return signed_again(t);
         },
         true, 0},
        {"entries 2 and 3 in the other order",
         [](std::string t) {
             const auto [a, a_size] = entry_span(t, 1);
             const auto [b, b_size] = entry_span(t, 2);
             const std::string first = t.substr(a, a_size), second = t.substr(b, b_size);
             t.replace(a, a_size + b_size, second + first);
             return signed_again(t);
         },
         true, 12},
        {"a digest of other text, every entry whole",
         [](std::string t) {
             const size_t line = t.find("Index-Digest: ");
             t[line + 14] = t[line + 14] == '0' ? '1' : '0';
             return t;
         },
         false, 0},
        {"a folder size one byte more",
         [](std::string t) {
             const size_t line = t.find("\nFolder-Size: ") + 14;
             const size_t end = t.find('\n', line);
             t.replace(line, end - line, std::to_string(std::stoll(t.substr(line, end - line)) + 1));
             return signed_again(t);
         },
         false, 0},
        {"the last entry one byte short",
         [](std::string t) { return signed_again(with_entry_size(std::move(t), 11, [](int64_t s) { return s - 1; })); },
         false, 0},
        {"an entry as long as the largest size there is",
         [](std::string t) {
             return signed_again(with_entry_size(std::move(t), 3, [](int64_t) { return INT64_MAX; }));
         },
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        (void)dir.write("whole", c.edit(indexed));
        msg_folder& plain = load_ro(box, true);
        index_counts() = IndexCounts{};
        msg_folder& got = load_ro(box);
        EXPECT_EQ(index_counts().fast_records, c.fast_records);
        EXPECT_EQ(index_counts().given_up, 0);
        const int shift = c.index_used ? 1 : 0;
        ASSERT_EQ(got.mf_group.msg_cnt, c.index_used ? 12 : 13);
        EXPECT_EQ(bytes_of(got, 0).starts_with("From Orvex "), !c.index_used);
        expect_same_messages(got, plain, shift);
        for (int i = 0; i < got.mf_group.msg_cnt; ++i) {
            SCOPED_TRACE(i);
            const msg_rec& a = got.mf_msgs[static_cast<size_t>(i)];
            const msg_rec& b = plain.mf_msgs[static_cast<size_t>(i) + static_cast<size_t>(shift)];
            EXPECT_EQ(a.m_flags & (ATTACHMENT | MIME), b.m_flags & (ATTACHMENT | MIME));
            EXPECT_EQ(parts_of(a), parts_of(b));
        }
        // Message 7, replied to before the write-back.
        EXPECT_TRUE(got.mf_msgs[static_cast<size_t>(7 - shift)].m_flags & REPLIED);
        // The spare record behind the messages is a fresh one.
        EXPECT_EQ(got.mf_msgs.size(), static_cast<size_t>(got.mf_group.msg_cnt) + 1);
        EXPECT_EQ(got.mf_msgs.back().m_attach, nullptr);
        EXPECT_TRUE(got.mf_msgs.back().m_msgid.empty());
        leave(got);
        leave(plain);
    }
}

// A part layout is written only when it reads back the same: a part whose
// type holds a NUL (which would cut the written text short) goes without
// one, and its entry then carries no data.
TEST_F(FolderIndexTest, APartWithANulInItsTypeIsWrittenWithoutItsLayout) {
    using namespace std::string_literals;
    const std::string text =
        "Folder-Name: /f\n\nMessage-id: <a@b> (1, offset 0, size 120:5)\n"
        "Ov-Data: 512 0 120 5 \"1704099600Mon+0000\" \"1704099600Mon+0000\"\n"
        "\t\"a.bin\" 10 100 3 \"appl\0ication\"\n\t#\n\tbase64#\n\t#\n\t#\n\t#\n\n"
        "--\nFolder-Size: 120\nEnd-Index\n\n"s;
    const std::optional<FolderIndex> ix = read_index(text, FK_STANDARD);
    ASSERT_TRUE(ix);
    ASSERT_EQ(ix->entries.size(), 1u);
    const index_entry& e = ix->entries[0];
    ASSERT_TRUE(e.has_data);
    ASSERT_NE(e.record.m_attach, nullptr);
    EXPECT_EQ(e.record.m_attach->type.view(), "appl\0ication"s);
    EXPECT_EQ(part_blocks(*e.record.m_attach, 0), "");
    msg_rec rec;
    rec.m_flags = e.record.m_flags;
    rec.m_offset = e.record.m_offset;
    rec.m_size = e.record.m_size;
    rec.m_lines = e.record.m_lines;
    rec.m_msgid = e.id;
    rec.m_date_recv = e.record.m_date_recv;
    rec.m_date_sent = e.record.m_date_sent;
    const std::optional<FolderIndex> back = read_index(
        "Folder-Name: /f\n\n" + index_entry_text(0, rec, true, e.record.m_attach.get(), 0) + "--\nEnd-Index\n",
        FK_STANDARD);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->entries.size(), 1u);
    EXPECT_FALSE(back->entries[0].has_data);
}

// The text of a large index is let go as its entries are read; when the
// index then turns out not to be the folder's (its digest is wrong), the
// index message is read again from the file as an ordinary message, and
// the folder is what a full read gives.
TEST_F(FolderIndexTest, ALargeIndexRefusedAtItsEndIsReadAgainFromTheFile) {
    const std::string box = indexed_folder(9000, "large");
    std::string text = ScratchDir::read(box);
    const size_t body = text.find("\n\n") + 2;
    const size_t end = text.find("End-Index\n");
    ASSERT_GT(end - body, size_t{1} << 20);  // more than the reader lets go at a time
    const size_t line = text.find("Index-Digest: ");
    text[line + 14] = text[line + 14] == '0' ? '1' : '0';
    (void)dir.write("large", text);
    msg_folder& plain = load_ro(box, true);
    index_counts() = IndexCounts{};
    const msg_folder& got = load_ro(box);
    EXPECT_EQ(index_counts().fast_records, 0);
    ASSERT_EQ(got.mf_group.msg_cnt, 9000);  // the index and 8,999 messages (one went)
    EXPECT_TRUE(bytes_of(got, 0).starts_with("From Orvex "));
    EXPECT_EQ(got.mf_msgs[0].m_lines, plain.mf_msgs[0].m_lines);
    expect_same_messages(got, plain, 0);
    leave(plain);
}
