#pragma once
// Rewriting a folder file in place, so that it keeps its inode: a program
// that opened the file before it waited for the lock (many mail readers do)
// writes into the file that is the folder afterwards, never into a file
// that was replaced.
//
// The new content is first written to a stage, a private file
// (mode 0600) beside the folder, or in the private temporary directory
// where the folder's directory takes no new file from us.  Its name
// carries its owner: ".ov-<folder>.XXXXXX.<pid>@<host>" beside the folder,
// "ovXXXXXX.<pid>@<host>.stg" in the private directory.  Once the stage is
// durable, a marker says that a rewrite is under way: ".ov-<folder>.rewrite"
// beside the folder (in the private directory "ovrw-<digest of the
// path>.rewrite"), holding the folder's path, the stage's name and size,
// the folder's size before the rewrite, a digest of the old bytes the
// rewrite cuts off, and how many bytes at the start of the folder the new
// content keeps as they are (the stage holds what follows them: an update
// that changes only the last messages writes only those).  Only then is
// the folder touched: extended to its new size (so that a full disk stops
// the rewrite before a byte changes), the stage written over it after the
// bytes kept, cut to its new length once every byte is there, and synced;
// then the marker goes, then the stage.
//
// A rewrite found under way (its writer killed, or stopped by a failed
// write) is rolled forward from the stage, under the folder's write lock,
// before the folder is read, appended to or written again: so a kill at any
// moment ends in the old folder or the new one.  Mail another program
// appended to the file after the writer died is kept after the new
// content.  Stages whose owner is gone (a process of this host that no
// longer runs) and that no marker names are removed at the next open of
// their folder, and at the start of the program for the private directory.
//
// The whole protocol runs under the mailbox lock (msgs/mbox_lock.h).

#include <cstdint>
#include <string>

#include "msgs/mime/mail_result.h"

// The steps of a rewrite, in order.  A test hook may stop the writer at
// one (to kill it there).
enum class RewriteStep {
    staged,        // the stage is complete and synced; nothing else exists yet
    marked,        // the marker is durable; the folder is untouched
    extended,      // the folder has its new size (when it grows)
    half_written,  // about half of the new content is over the folder
    written,       // all of it is
    synced,        // the folder is cut to its new length and synced
    unmarked,      // the marker is gone; only the stage is left
};

struct RewriteSeams {
    // Called as each step is reached (null: nothing).
    void (*at_step)(RewriteStep step) = nullptr;
};
[[nodiscard]] RewriteSeams& rewrite_seams();

// The stage of one rewrite: a new private file for the new content.  It is
// removed when the object goes, unless a failed rewrite left it for the
// roll-forward (apply_stage then says so).
class RewriteStage {
public:
    RewriteStage() = default;
    RewriteStage(const RewriteStage&) = delete;
    RewriteStage& operator=(const RewriteStage&) = delete;
    ~RewriteStage();

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    friend MailResult open_stage(const std::string& real, RewriteStage& stage);
    friend MailResult apply_stage(RewriteStage& stage, const std::string& real, int folder_fd,
                                  int64_t old_size, int64_t new_size, int64_t head);
    std::string path_;
    int fd_ = -1;
    bool kept_ = false;
};

// Makes the stage for a rewrite of the folder file `real` (a resolved path).
// A failure (system, with the errno) when no file could be made in either
// place.
[[nodiscard]] MailResult open_stage(const std::string& real, RewriteStage& stage);

// Rewrites the folder file `real` in place from the stage: the new content
// is `new_size` bytes, of which the first `head` are the folder's bytes
// there already (the stage holds the rest, from its start); `folder_fd` is
// the folder, open for reading and writing (not for appending), under the
// write lock, and `old_size` its size now.  A success when the folder
// holds the new content, synced.  A failure before the folder was touched (the marker
// could not be written, no room) leaves it as it was (code system or
// no_space, with the errno); one after leaves the marker and the stage for
// the roll-forward, and says so (note 24207 with the stage's name).
[[nodiscard]] MailResult apply_stage(RewriteStage& stage, const std::string& real, int folder_fd,
                                     int64_t old_size, int64_t new_size, int64_t head = 0);

// Whether a marker says that a rewrite of the folder file at `path` is
// under way.
[[nodiscard]] bool rewrite_pending(const std::string& path);

// Rolls forward a rewrite of the folder file at `path` found under way.
// The caller holds the folder's write lock; `locked_fd` is the locked
// descriptor (the file at `path`).  The value is true when a rewrite was
// finished (note 24208 rides on it); false when none was under way.  A
// marker without a complete stage is dropped with a warning (24213); a
// failure when the folder could not be written (it is then left with its
// marker for a later try).
[[nodiscard]] MailValue<bool> finish_rewrite(const std::string& path, int locked_fd);

// Removes the stages beside the folder file `path` whose owner is gone and
// that no marker names.
void sweep_stages_beside(const std::string& path);

// The start of the program: rolls forward the rewrites whose markers lie in
// the private directory (each under its folder's lock; a folder that cannot
// be locked now is left for its next open), then removes the temporary
// files there whose owner is gone, stages that a remaining marker names
// excepted.
void sweep_private_leftovers();
