/*
 * Builds the header lines that describe a composition's body, as strings: body_top_headers for the
 * message's own header, first_part_header for the text before the first attachment. With
 * attachments, mime_boundary alone decides the layout: MIME when it is set, Sun when it is not.
 * Both functions take the character set from body_charset, and the installed hook chooses between
 * them. Measuring the text moves the edit stream's position, so code that reads the stream
 * afterwards must seek first.
 */
#include "msgs/compose/body_layout.h"

#include <string_view>

#include "msgs/mime/attach_rec.h"
#include "msgs/mime/content_scan.h"
#include "msgs/mime/part_class.h"

namespace {

// The offset counts from the end of the header, so 0 means that no text stands before the first
// attachment.
bool text_first(const Composition& comp) {
    const attach_rec* first = comp.attachments;
    return first && first->offset > 0 && is_multipart(first);
}

// Lines of the edit file between two offsets.
int64_t lines_between(Composition& comp, int64_t from, int64_t to) {
    FILE* edit = comp.edit_stream.get();
    // The flush makes pending edits readable and is required between writing and reading on one
    // stream. If any step fails the count is 0.
    if (!edit || std::fflush(edit) != 0 || ::fseeko(edit, from, SEEK_SET) != 0) return 0;
    int64_t lines = 0;
    // A negative `to` means up to the end of the file; from 200 to 250 at most 50 bytes are read,
    // so line ends past the range are not counted.
    int64_t left = to < 0 ? INT64_MAX : to - from;
    std::string buf(1 << 16, '\0');
    size_t n = 0;
    while (left > 0 &&
           (n = std::fread(buf.data(), 1, static_cast<size_t>(std::min<int64_t>(left, 1 << 16)),
                           edit)) > 0) {
        for (size_t i = 0; i < n; ++i) lines += buf[i] == '\n';
        left -= static_cast<int64_t>(n);
    }
    return lines;
}

// Dereferences the first attachment unchecked; its caller has made sure through text_first that
// there is one.
std::string sun_first_part(Composition& comp) {
    const attach_rec* first = comp.attachments;
    const int64_t lines = lines_between(comp, comp.header_len, comp.header_len + first->offset);
    return "----------\nX-Sun-Data-Type: text\nX-Sun-Data-Description: text\n"
           "X-Sun-Data-Name: text\nX-Sun-Charset: " +
           body_charset(comp) + "\nX-Sun-Content-Lines: " + std::to_string(lines) + "\n\n";
}

}  // namespace

std::string body_charset(Composition& comp) {
    // A character set already chosen wins. Otherwise the text is scanned again on each call, as
    // the result is not stored.
    if (!comp.body_charset.empty()) return comp.body_charset;
    ContentScan scan;
    FILE* edit = comp.edit_stream.get();
    if (edit && std::fflush(edit) == 0 && ::fseeko(edit, comp.header_len, SEEK_SET) == 0) {
        const int64_t end = comp.attachments && comp.attachments->offset > 0
                                ? comp.header_len + comp.attachments->offset
                                : -1;
        int64_t left = end < 0 ? INT64_MAX : end - comp.header_len;
        std::string buf(1 << 16, '\0');
        size_t n = 0;
        while (left > 0 &&
               (n = std::fread(buf.data(), 1,
                               static_cast<size_t>(std::min<int64_t>(left, 1 << 16)), edit)) > 0) {
            scan_block(scan, std::string_view(buf.data(), n));
            left -= static_cast<int64_t>(n);
        }
        scan_finish(scan);
    }
    return text_charset(scan);
}

std::string first_part_header(Composition& comp) {
    if (!text_first(comp)) return {};
    if (!comp.mime_boundary) return sun_first_part(comp);
    std::string h = "--" + *comp.mime_boundary + "\nContent-Type: text/plain; charset=" +
                    body_charset(comp) + "\n";
    if (comp.comp_flags2 & CF2_BODY_QUOTED_PRINTABLE)
        h += "Content-Transfer-Encoding: quoted-printable\n";
    // The added line end makes the blank line that closes the part's header.
    return h + "\n";
}

std::string body_top_headers(Composition& comp) {
    const bool forward = comp.comp_flags & CF_FORWARD;
    const bool from_queue = comp.comp_flags2 & CF2_FROM_QUEUE;
    if (!comp.attachments) {
        if (forward || from_queue) return {};
        std::string h = "Mime-Version: 1.0\nContent-Type: text/plain; charset=" +
                        body_charset(comp) + "\n";
        // Quoted-printable goes first: a body encoded that way is not labelled 8bit even if
        // MTA_EIGHT_BIT is set.
        if (comp.comp_flags2 & CF2_BODY_QUOTED_PRINTABLE)
            h += "Content-Transfer-Encoding: quoted-printable\n";
        else if (comp.mta_flags & MTA_EIGHT_BIT)
            h += "Content-Transfer-Encoding: 8bit\n";
        return h;
    }
    if (comp.mime_boundary)
        return "Mime-Version: 1.0\nContent-Type: multipart/mixed;\n\tboundary=\"" +
               *comp.mime_boundary + "\"\n";
    // The Sun layout counts the first part's header as part of the body.
    const int64_t length = comp.attachments->length +
                           static_cast<int64_t>(first_part_header(comp).size());
    // An attachment length of 1000 with a first part header of 150 bytes gives 1150; without
    // leading text that header is empty and adds nothing.
    return "Content-Type: X-sun-attachment\nContent-Length: " + std::to_string(length) + "\n";
}

void install_body_layout_hooks() {
    compose_hooks().body_headers = [](Composition& comp, FILE* out, bool first_part) {
        const std::string text = first_part ? first_part_header(comp) : body_top_headers(comp);
        // Having nothing to write counts as success; only a short write gives -1.
        if (text.empty()) return 0;
        return std::fwrite(text.data(), 1, text.size(), out) == text.size() ? 0 : -1;
    };
}
