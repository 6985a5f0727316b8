#pragma once
// The loader of folder files: its record, shared by the units of one load
// (folder_load.cpp reads the file; folder_index_match.cpp takes the
// folder's embedded index and matches the messages read against it).  No
// other unit includes it: the load's contract is folder_load.h.

#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "msgs/folder/body_scan.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_index.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_source.h"
#include "msgs/folder/hcache.h"
#include "msgs/folder/mbox_lock.h"
#include "msgs/folder/msg_group.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/mail_result.h"
#include "msgs/mime/mime_params.h"
#include "shell/task.h"

namespace folder_load {

// Equal texts and parameter lists of the part records of one load are
// stored once: most parts of a folder say the same few things ("text/plain",
// "7bit", "charset=utf-8"), and each record's fields are made to share the
// buffers of equal values met before.  The table stops growing at a bound,
// so a folder of ever new values costs no more than before.
class PartSharing {
public:
    void share(attach_rec& rec);

private:
    static constexpr size_t max_texts = 4096;
    static constexpr size_t max_text_size = 512;
    static constexpr size_t max_lists = 8;

    std::unordered_map<std::string_view, attach_text> texts_;
    std::vector<mime_pair_list> lists_;
    size_t next_list_ = 0;
};

// One load of one file.  What goes wrong on the way is gathered in a
// result of the caller's (so that it outlives a load cut short by an
// exception), fresh for each load: a failure that ends the load, a write
// to the copy that failed (the load stops there and keeps what it read),
// or a warning it went on past.
class Loader {
public:
    Loader(msg_folder& folder, int mode, int index, msg_group* group, MailResult& result)
        : f_(folder), mode_(mode), index_(index), group_(group), result_(result) {}
    ~Loader();
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;

    // Loads `path`; the outcome is in the result given to the constructor.
    void run(const std::string& path);

private:
    struct Line {
        int64_t start;
        int64_t end;  // after its newline (or the end of the data)
        std::string_view text;
    };

    // The line at `pos`, read first as far as it reaches (`ahead`: how much
    // to read at least when something must be read).
    [[nodiscard]] Line line_at(int64_t pos, int64_t ahead = 1 << 20);
    [[nodiscard]] std::string dir_file_separator();
    // The byte at `pos` ('\0' when it cannot be read).
    [[nodiscard]] char byte_at(int64_t pos);
    // The folder file ended early (cut short by a program that does not
    // lock) or could not be read: the load ends, and is undone.
    void source_failed();
    void undo_load();
    [[nodiscard]] int64_t out_of(int64_t src) const { return copy_ ? copy_->map(src) : src; }
    [[nodiscard]] bool readonly() const { return (f_.mf_flags & MF_READONLY) != 0; }

    // The steps of run, in their order.  Those that can end the load say so
    // with a failure.
    [[nodiscard]] std::optional<MailResult> start_load();
    [[nodiscard]] MailResult open_source();
    [[nodiscard]] std::optional<MailResult> finish_pending_rewrite(bool whole);
    [[nodiscard]] std::optional<MailResult> judge_kind();
    [[nodiscard]] MailResult place_start();
    [[nodiscard]] MailResult open_view();
    [[nodiscard]] MailResult prepare_copy();
    void start_meter();
    void begin_load();
    void read_messages();
    [[nodiscard]] int64_t finish_reading();
    void settle_records(int64_t read_to);
    void hand_over_copy();
    void end_result();

    [[nodiscard]] MailResult open_copy();
    [[nodiscard]] MailResult open_private();
    [[nodiscard]] bool go_private(int64_t src_start);
    void make_current_private();
    void end_private(int64_t src_end);
    [[nodiscard]] MailResult cannot_open(int err) const;
    void begin_message(int64_t offset, std::string_view date, int64_t lines, bool headers = true);
    void finish_message(int64_t end_out);
    void reserve_records(size_t need);
    void read_headers();
    [[nodiscard]] static bool header_named(std::string_view text, std::string_view name);
    void keep_keys(msg_rec& m);
    void keep_refs(msg_rec& m);
    void scan_parts();
    void body_lines();
    bool separator(const Line& line, std::optional<FromLine> from);
    void leading_text(const Line& line);
    bool meter(bool force);
    void tell_loaded();
    void write_failed();
    // Index-guided loading.
    bool take_index();
    [[nodiscard]] bool stream_index();
    [[nodiscard]] bool spots_hold(const std::vector<std::vector<msg_rec>>& blocks, int64_t base,
                                  bool unchanged);
    [[nodiscard]] bool trusted(const FolderIndex& ix, int64_t base);
    bool fast_load(FolderIndex& ix);
    [[nodiscard]] bool separator_at(int64_t src);
    void use_index(FolderIndex ix, int64_t base);
    void match_index();
    void give_up_index();
    [[nodiscard]] bool lands_on_separator(int64_t src);
    msg_rec& current() { return f_.mf_msgs[static_cast<size_t>(cur_)]; }

    msg_folder& f_;
    int mode_;
    int index_;
    msg_group* group_;
    MailResult& result_;
    std::string path_;
    uint32_t kind_ = FK_STANDARD;

    // The folder file: under its lock for new data of a mailbox, else a
    // descriptor of our own; and what it was once opened (locked).
    std::optional<MailboxLock> lock_;
    int src_fd_ = -1;
    bool own_src_fd_ = false;
    struct stat src_st_ {};
    uint32_t warning_ = 0;  // EF_WARNING as it was when the load began

    FileView view_;
    bool source_lost_ = false;
    int first_msg_ = 0;        // msg_cnt when the load began
    int64_t copy_start_ = 0;   // the copy's size when the load began
    std::string_view data_;
    int64_t start_ = 0;
    int64_t end_ = 0;
    int64_t pos_ = 0;
    // The private file (the folder's mf_tmpfd, once this load opened it)
    // and the writer of the message being put there.  A load of the folder
    // file of a writable folder shares its bytes (shared_): only a message
    // whose bytes the load changes goes to the private file, each from its
    // first byte; every other load writes all it reads there.
    int copy_fd_ = -1;
    std::optional<CopyWriter> copy_;
    bool shared_ = false;

    int errors_ = 0;
    int started_ = 0;
    bool in_msg_ = false;
    bool delim_open_ = false;
    bool stop_ = false;
    int cur_ = -1;
    int64_t lines_ = 0;
    int64_t measured_until_ = -1;   // an honoured length: lines before it are body text
    std::optional<msg_rec> aside_;  // mode 0: the record being replaced
    std::unique_ptr<TaskScope> task_;
    std::chrono::steady_clock::time_point last_meter_;
    // A full load tells the front end how many messages are read (told_:
    // how many it was last told), so that the windows show them meanwhile.
    bool tells_ = false;
    int told_ = 0;
    std::string meter_text_;
    BodySource body_source_;
    PartSharing sharing_;
    int unwinding_ = std::uncaught_exceptions();
    int64_t read_before_ = 0;  // the spare record's mark when the load began
    // The index in use: entries to match, offsets counted from ix_base_ in
    // the folder file; sep_src_ is where the message being read begins in
    // the folder file (-1: text the loader made up).
    // The kept keys: the lines of the headers they come from, and one
    // entry per distinct subject of the load.
    static constexpr size_t max_kept_subjects = size_t{1} << 20;
    std::string subject_lines_;
    std::string refs_lines_;
    std::vector<uint64_t> refs_;  // the hashes of the message being read
    bool subject_own_ = false;
    // Keyed by the text each entry holds.
    std::unordered_map<std::string_view, std::shared_ptr<const HcacheEntry>> subjects_;
    std::optional<FolderIndex> ix_;
    int64_t ix_base_ = 0;
    std::unordered_map<std::string, std::vector<size_t>> ix_by_id_;
    std::vector<bool> ix_used_;
    int64_t sep_src_ = -1;
};

}  // namespace folder_load
