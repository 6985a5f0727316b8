/*
 * Sorts mail recipients into addresses and delivery targets, and opens and closes the streams of
 * those targets. file_recipients yields unopened DeliveryFile objects, open_out_files gives them
 * streams through open_out_file, and close_out_file or the destructor ends them. The is_pipe flag
 * decides both how a target is opened and how it has to be closed. open_update serves touch_file
 * and the file openings without plain_open, while check_access and file_size stand on their own.
 */
#include "shell/delivery.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "compat/pathname.h"
#include "compat/popen.h"
#include "compat/runtime.h"
#include "general/glob.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/paths.h"

namespace {

// An absolute name of this shape ("/C=US/O=.../") is an X.400 address;
// "=" quotes the "=" it stands before.
constexpr const char x400_pattern[] = "/?*==*?/*";

void trace(const char* format, const std::string& text) {
    if (ov_engine().debug_level) debug_print(format, text.c_str());
}

// Prints what keeps a name from being a delivery file: a directory, or the
// reason the expansion gave.
void print_refusal(std::string_view name, const ExpandedPath& e) {
    if (e.kind == PathKind::directory)
        print("%s\n", static_format(CATMSG(26641), e.text.c_str()));
    else
        print("%s: %s\n", std::string(name).c_str(), e.text.c_str());
}

// The user part of an address in path form: the text between "<" and ">"
// when there are any, without comments in parentheses and a source route
// ("@a,@b:"), with "user%b@a" and "a!b!user" alike giving "user".
std::string user_part(std::string_view address) {
    std::string text;
    // Comments may nest, hence a depth and not a flag. A ")" with none open is kept as text, and
    // an unclosed "(" drops the rest.
    int depth = 0;
    for (char c : address) {
        if (c == '(')
            ++depth;
        else if (c == ')' && depth > 0)
            --depth;
        else if (depth == 0)
            text += c;
    }
    // The steps below narrow this view: "Bob <@x,@y:joe%h@z>" becomes "@x,@y:joe%h@z", then
    // "joe%h@z", "joe%h" and "joe".
    std::string_view a = text;
    if (size_t lt = a.find('<'); lt != std::string_view::npos) {
        a.remove_prefix(lt + 1);
        a = a.substr(0, a.find('>'));
    }
    const size_t first = a.find_first_not_of(" \t");
    a = first == std::string_view::npos ? std::string_view() : a.substr(first);
    a = a.substr(0, a.find_last_not_of(" \t") + 1);
    if (!a.empty() && a.front() == '@') {
        const size_t colon = a.find(':');
        a = colon == std::string_view::npos ? std::string_view() : a.substr(colon + 1);
    }
    a = a.substr(0, a.rfind('@'));
    a = a.substr(0, a.find('%'));
    if (size_t bang = a.rfind('!'); bang != std::string_view::npos) a.remove_prefix(bang + 1);
    return std::string(a);
}

// A user part that names one folder: no path, nothing the prefixes read.
bool plain_folder_name(std::string_view name) {
    // The explicit length 2 makes the search cover the NUL character, at which a plain C string
    // would end.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\0", 0, 2) == std::string_view::npos &&
           std::string_view("~+%&=|").find(name.front()) == std::string_view::npos;
}

// Without all_files the first character is read, so the name must not be empty; file_recipients
// drops empty entries beforehand. "~bob", having no slash, stays an address.
bool names_file(std::string_view a, bool all_files) {
    if (all_files || a.front() == '+') return true;
    if (a.front() == '~') return a.find('/') != std::string_view::npos;
    return is_absolute_path(a) && !glob_match(std::string(a).c_str(), x400_pattern);
}

std::string_view trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\n");
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t\n") - first + 1);
}

}  // namespace

// Leaves the source without a stream, so its destructor closes nothing and the stream has one
// owner.
DeliveryFile::DeliveryFile(DeliveryFile&& other) noexcept
    : name(std::move(other.name)),
      is_pipe(other.is_pipe),
      stream(std::exchange(other.stream, nullptr)) {}

// The stream held so far is closed while is_pipe still describes it, since close_out_file picks
// ov_pclose or fclose by that flag. Without the self check, assigning an object to itself would
// close its own stream.
DeliveryFile& DeliveryFile::operator=(DeliveryFile&& other) noexcept {
    if (this != &other) {
        (void)close_out_file(*this);
        name = std::move(other.name);
        is_pipe = other.is_pipe;
        stream = std::exchange(other.stream, nullptr);
    }
    return *this;
}

DeliveryFile::~DeliveryFile() {
    (void)close_out_file(*this);
}

FILE* open_update(std::string_view path, std::string_view mode) {
    int flags = 0;
    const bool update = mode.find('+') != std::string_view::npos;
    const bool mode_ok =
        !mode.empty() && mode.substr(1).find_first_not_of("+b") == std::string_view::npos;
    switch (mode_ok ? mode.front() : '?') {
        case 'r':
            flags = update ? O_RDWR | O_CREAT : O_RDONLY;
            break;
        case 'w':
            flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
            break;
        case 'a':
            flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            break;
        default:
            errno = EINVAL;
            return nullptr;
    }
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        errno = ENOENT;
        return nullptr;
    }
    const int fd = open(std::string(path).c_str(), flags | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    std::string m(1, mode.front());
    if (update) m += '+';
    FILE* f = fdopen(fd, m.c_str());
    if (!f) {
        // close may change errno, so the cause from fdopen is kept across it.
        const int err = errno;
        close(fd);
        errno = err;
    }
    return f;
}

FILE* open_out_file(const DeliveryFile& file, bool plain_open) {
    if (file.is_pipe) {
        FILE* f = ov_popen(file.name, "w");
        if (!f)
            error_message(MSG_SYS_ERROR, CATMSG(26833), file.name.c_str());
        else
            trace("Successfully opened %s\n", file.name);
        return f;
    }
    const ExpandedPath e = expand_path(file.name, IfMissing::accept);
    if (e.kind != PathKind::other) {
        print_refusal(file.name, e);
        return nullptr;
    }
    const bool exists = access(e.text.c_str(), F_OK) == 0;
    if (exists && access(e.text.c_str(), W_OK) != 0) {
        errno = EACCES;
        error_message(MSG_SYS_ERROR, CATMSG(26834), e.text.c_str());
        return nullptr;
    }
    const char* mode = exists ? "ab" : "wb";
    FILE* f = plain_open ? fopen_shared(e.text, mode) : open_update(e.text, mode);
    if (!f) {
        // With plain_open, EAGAIN returns null without a message, so the caller has to deal with
        // it.
        if (!plain_open || errno != EAGAIN)
            error_message(MSG_SYS_ERROR, CATMSG(26834), e.text.c_str());
        return nullptr;
    }
    trace("Successfully opened %s\n", e.text);
    return f;
}

int open_out_files(std::vector<DeliveryFile>& files) {
    if (ov_engine().debug_level) {
        std::string names = "opening ";
        for (const DeliveryFile& f : files) names += (f.is_pipe ? "|" : "") + f.name + " ";
        debug_print("%s\n", names.c_str());
    }
    int opened = 0;
    for (DeliveryFile& f : files) {
        // Files already open are skipped and not counted, so a repeated call tries just those
        // still without a stream.
        if (f.stream) continue;
        f.stream = open_out_file(f, false);
        if (!f.stream) {
            trace("Failed to open %s\n", f.name);
            continue;
        }
        // An append stream may report position 0 until its first write; the seek puts it at the
        // end at once. A pipe cannot seek.
        if (!f.is_pipe) (void)fseeko(f.stream, 0, SEEK_END);
        ++opened;
    }
    return opened;
}

int close_out_file(DeliveryFile& file) {
    // Cleared before closing, so a second call, or the destructor, finds nothing left to close.
    FILE* f = std::exchange(file.stream, nullptr);
    if (!f) return 0;
    if (file.is_pipe) return ov_pclose(f);
    return std::fclose(f) == 0 ? 0 : -1;
}

FileRecipients file_recipients(const std::vector<Recipient>& list, bool all_files,
                               RecordFolders record) {
    FileRecipients out;
    for (const Recipient& r : list) {
        const std::string_view a = trimmed(r.address);
        if (a.empty()) continue;
        const bool from_user = r.origin == RecipientOrigin::user;
        if (from_user && a.front() == '|') {
            out.files.emplace_back(std::string(a.substr(1)), true);
            continue;
        }
        if (from_user && names_file(a, all_files)) {
            const ExpandedPath e = expand_path(a, IfMissing::accept);
            if (e.kind == PathKind::other)
                out.files.emplace_back(e.text, false);
            else
                print_refusal(a, e);
            continue;
        }
        out.addresses.push_back({std::string(a), r.origin});
        if (record == RecordFolders::none) continue;
        const std::string user = user_part(a);
        // An address from a message may not choose a path: "a/b@host" gives "a/b", which is passed
        // over, while from the user it becomes "+a/b".
        if (user.empty() || (!from_user && !plain_folder_name(user))) continue;
        const std::string folder = "+" + user;
        // With existing, a missing folder is asked for as an error and then skipped silently; with
        // all, an error is printed.
        const ExpandedPath e = expand_path(
            folder, record == RecordFolders::all ? IfMissing::accept : IfMissing::error);
        if (e.kind == PathKind::other)
            out.files.emplace_back(e.text, false);
        else if (e.kind == PathKind::error && record == RecordFolders::all)
            print("%s: %s\n", folder.c_str(), e.text.c_str());
    }
    return out;
}

// The origins are lost in the joined text, so reading it back cannot tell typed addresses from
// those of a message.
std::string join_addresses(const std::vector<Recipient>& addresses) {
    std::string out;
    for (const Recipient& r : addresses) {
        if (!out.empty()) out += ", ";
        out += r.address;
    }
    return out;
}

// Nothing is written, so an existing file keeps its contents and its modification time.
int touch_file(std::string_view path) {
    FILE* f = open_update(path, "a");
    if (!f) return -1;
    return std::fclose(f) == 0 ? 0 : -1;
}

int check_access(const struct stat* sb, mode_t wanted) {
    if (!sb) {
        errno = EINVAL;
        return -1;
    }
    // The request is read in the owner positions, such as 0600 for reading and writing; other bits
    // are dropped.
    wanted &= 0700;
    const uid_t uid = geteuid();
    mode_t granted;
    if (uid == 0) {
        granted = 0600 | ((sb->st_mode & 0111) ? 0100 : 0);
    } else if (sb->st_uid == uid) {
        // The classes exclude each other: an owner is refused under mode 0070, though the group
        // may do everything.
        granted = sb->st_mode & 0700;
    } else {
        bool member = sb->st_gid == getegid();
        if (!member) {
            const int n = getgroups(0, nullptr);
            std::vector<gid_t> groups(n > 0 ? static_cast<size_t>(n) : 0);
            if (n > 0 && getgroups(n, groups.data()) == n)
                for (gid_t g : groups) member = member || g == sb->st_gid;
        }
        // Group or other bits are shifted to the owner positions. For a member and mode 0640, 0040
        // becomes 0400, so a request for 0400 passes and one for 0600 fails.
        granted = member ? (sb->st_mode & 0070) << 3 : (sb->st_mode & 0007) << 6;
    }
    if ((granted & wanted) == wanted) return 0;
    errno = EACCES;
    return -1;
}

// Bytes still in the stream's buffer are not counted until they are flushed.
int64_t file_size(FILE* file) {
    struct stat sb {};
    if (!file || fstat(fileno(file), &sb) != 0) return 0;
    return sb.st_size;
}
