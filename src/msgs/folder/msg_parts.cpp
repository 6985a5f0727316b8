/*
 * Finds the bytes a message occupies in its file and turns them into a list of parts. For a MIME
 * message, message_parts trims the range with msg_content_range and has the tree parsed through a
 * folder_reader. Other messages take their parts from the attachment records already loaded.
 */
#include "msgs/folder/msg_parts.h"

#include <unistd.h>

#include <cerrno>
#include <string>

#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/mail_check.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/mime_types.h"

byte_reader folder_reader(const msg_folder& folder, const msg_rec& msg) {
    const int fd = msg_fd(folder, msg);
    // The descriptor is fetched once and the records are held by reference, so the message record
    // must also stay in place while the reader is used.
    return [fd, &folder, &msg](int64_t offset, char* buf, size_t n) -> int64_t {
        for (;;) {
            const ssize_t got = pread(fd, buf, n, offset);
            if (got < 0 && errno == EINTR) continue;
            // Tested after the read, so bytes fetched while the file was being replaced are
            // refused too; end of file (0) passes without the test.
            if (got > 0 && !folder_read_valid(folder, msg)) {
                errno = ESTALE;
                return -1;
            }
            return got;
        }
    };
}

std::pair<int64_t, int64_t> msg_content_range(const msg_folder& folder, const msg_rec& msg) {
    int64_t start = msg.m_offset;
    int64_t end = msg.m_offset + msg.m_size;
    const byte_reader read = folder_reader(folder, msg);
    // The first line, as far as a separator line can reach.
    std::string head(std::min<int64_t>(msg.m_size, 4096), '\0');
    const int64_t got = head.empty() ? 0 : read(start, head.data(), head.size());
    head.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
    const size_t nl = head.find('\n');
    if (nl != std::string::npos) {
        const std::string_view first(head.data(), nl + 1);
        if (may_be_from_line(first, folder.mf_type) && is_from_line(first, folder.mf_type))
            start += static_cast<int64_t>(nl + 1);
    }
    // The tail: a delimited folder's closing line, or a standard folder's
    // empty line before the next separator.  A directory folder's message
    // is its file, every byte of it.
    std::string tail(static_cast<size_t>(std::min<int64_t>(end - start, 64)), '\0');
    const int64_t tgot =
        tail.empty() ? 0 : read(end - static_cast<int64_t>(tail.size()), tail.data(), tail.size());
    // After a short or failed read the buffer does not hold the message's last bytes, so the end
    // stays where it is.
    if (tgot == static_cast<int64_t>(tail.size())) {
        const std::string_view t(tail);
        if (folder.mf_type == FK_DELIMITED && t.ends_with(msg_separator)) {
            end -= static_cast<int64_t>(msg_separator.size());
        } else if (folder.mf_type != FK_DELIMITED && !is_dir_kind(folder.mf_type) &&
                   t.ends_with("\n\n")) {
            // Drops one of the two newlines: "text\n\n" keeps the LF that ends its last line.
            end -= 1;
        }
    }
    return {start, std::max(start, end)};
}

std::optional<msg_parts> message_parts(const msg_folder& folder, int n) {
    if (n < 0 || n >= folder.mf_group.msg_cnt || static_cast<size_t>(n) >= folder.mf_msgs.size())
        return std::nullopt;
    const msg_rec& msg = folder.mf_msgs[static_cast<size_t>(n)];
    msg_parts out;
    if (msg.m_flags & MIME) {
        const auto [start, end] = msg_content_range(folder, msg);
        out.mime = true;
        out.tree = mime_tree_parse(folder_reader(folder, msg), start, end);
        for (int i : out.tree.leaves)
            out.parts.push_back(out.tree.nodes[static_cast<size_t>(i)].part.get());
        return out;
    }
    attach_rec* head = msg.m_attach.get();
    if (!head) return out;
    attach_rec* rec = head;
    do {
        // A multipart head only describes the container, so it gets no number; a multipart record
        // later in the list does.
        if (!(rec == head && part_is_multipart(*rec))) out.parts.push_back(rec);
        // The list may end in null or lead back to its head; either ends the walk.
        rec = attach_next(rec);
    } while (rec && rec != head);
    return out;
}
