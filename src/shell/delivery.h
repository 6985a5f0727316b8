#pragma once
// Delivery files: opening files and programs that mail is delivered to,
// and picking the file and program recipients out of an address list.
//
// A recipient that names a file ("+folder", "~/file", "/path") or a program
// ("|command") is honoured only when it comes from the user: typed, or
// from the user's own aliases and settings.  An address taken from a
// message (a sender to reply to, a header's address) is data and stays an
// address whatever it looks like.  Where an address came from travels with
// it as its origin, beside the text.

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

// Where a recipient's text came from.
enum class RecipientOrigin {
    user,     // typed, or from the user's aliases and settings
    message,  // taken out of a message
};

struct Recipient {
    std::string address;
    RecipientOrigin origin = RecipientOrigin::user;
};

// A file or program to deliver to, and its stream once opened.  It owns
// the stream: one still open when it goes is closed (a program waited
// for).
struct DeliveryFile {
    std::string name;      // the expanded path, or the command line of a program
    bool is_pipe = false;  // a program, started with its input on the stream
    FILE* stream = nullptr;

    DeliveryFile() = default;
    DeliveryFile(std::string n, bool pipe) : name(std::move(n)), is_pipe(pipe) {}
    DeliveryFile(DeliveryFile&& other) noexcept;
    DeliveryFile& operator=(DeliveryFile&& other) noexcept;
    DeliveryFile(const DeliveryFile&) = delete;
    DeliveryFile& operator=(const DeliveryFile&) = delete;
    ~DeliveryFile();
};

// Opens a file for update with the mode as fopen reads it ("r", "w", "a",
// each optionally with "+" and "b"); "w" empties the file.  A file that
// does not exist is created, mode 0600, by every mode but "r".  The
// descriptor is closed in programs the engine starts.  Null with errno set
// on failure (EINVAL for another mode).
[[nodiscard]] FILE* open_update(std::string_view path, std::string_view mode);

// Opens one delivery file: a program through ov_popen (mode "w"; failure
// reported, 26833); a file, expanded with a missing file allowed, for
// appending ("wb" when it does not exist yet).  A directory (26641) and an
// expansion error ("name: reason") are printed; a file the user may not
// write is reported (26834, EACCES) and not opened, as is one that cannot
// be opened.  `plain_open`: the system's fopen (the creation mask decides
// the mode) instead of open_update.  The stream, or null.
[[nodiscard]] FILE* open_out_file(const DeliveryFile& file, bool plain_open);

// Opens every file of the list that has no stream yet, each positioned at
// its end; one that fails keeps a null stream and the others are still
// opened.  Returns the number opened.
int open_out_files(std::vector<DeliveryFile>& files);

// Closes the file's stream: for a program the wait status of its end (the
// exit code in the high byte), for a file 0, or -1 when the last bytes
// could not be written.  A file without a stream gives 0.
int close_out_file(DeliveryFile& file);

// The recipients of an address list sorted into files and addresses.
struct FileRecipients {
    std::vector<DeliveryFile> files;   // in the order of the list
    std::vector<Recipient> addresses;  // what stays an address, in order
};

// How file_recipients treats ordinary addresses: as addresses only, or
// also as the folder "+user" of each (the user part of the address in
// path form, after its last "!"), to keep a copy of the mail there: only
// folders that exist already, or also new ones.
enum class RecordFolders { none, existing, all };

// Sorts the recipients: from the user, "|command" is a program; a name
// beginning "+", "~" followed by a name with "/", and an absolute path
// (but for one shaped like an X.400 address, "/key=value/...") are files,
// and with `all_files` every entry that is no program is a file.  File
// names are expanded (a missing file allowed); a directory (26641) and an
// expansion error ("name: reason") are printed and the entry dropped.
// Every other entry, and every one from a message, stays an address; with
// `record` each also adds its folder as a file (for an address from a
// message only when the user part is a plain name, no path).  Empty
// entries are dropped.
[[nodiscard]] FileRecipients file_recipients(const std::vector<Recipient>& list, bool all_files,
                                             RecordFolders record);

// The addresses joined by ", ", as they go back into an address list.
[[nodiscard]] std::string join_addresses(const std::vector<Recipient>& addresses);

// Makes sure the file exists (opens it for appending and closes it).  0,
// or -1 with errno set.
int touch_file(std::string_view path);

// Whether the process may access the file described by `sb` with the
// permission bits `wanted` (the owner's, group's or others' bits, by the
// process's identity; any bit for the superuser but execution, which
// needs one x bit).  0, or -1 with errno EACCES (EINVAL for a null record).
[[nodiscard]] int check_access(const struct stat* sb, mode_t wanted);

// The size of the open file, 0 when it cannot be asked.
[[nodiscard]] int64_t file_size(FILE* file);
