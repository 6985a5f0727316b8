/*
 * Turns the header lines of one message into fields of its msg_rec, both for messages being loaded
 * and for the entries of a folder index. scan_header takes one complete header per call and uses
 * its first letter to choose the few names worth comparing; a header not taken there is tried as a
 * part header and then as "Status:". The HeaderScan handed from call to call carries what later
 * headers depend on, such as whether a date was read. After the block, settle_dates fills in
 * missing dates and reduce_part_names shortens the part names.
 */
#include "msgs/folder/folder_headers.h"

#include <string>

#include "general/report.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/folder/dates.h"
#include "msgs/folder/folder_format.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"

namespace {

// Folds ASCII letters only, so header names compare the same under any locale.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// The value of `header` when its name is `name` (with the colon, any
// case), white space before the value skipped; nothing otherwise.
std::optional<std::string_view> header_value(std::string_view header, std::string_view name) {
    if (header.size() < name.size()) return std::nullopt;
    for (size_t i = 0; i < name.size(); ++i)
        if (lower(header[i]) != lower(name[i])) return std::nullopt;
    std::string_view value = header.substr(name.size());
    while (!value.empty() && (value[0] == ' ' || value[0] == '\t')) value.remove_prefix(1);
    return value;
}

// header_value leaves the end of a value alone, so values that are stored or compared whole come
// through here first.
std::string_view trim_end(std::string_view s) {
    while (!s.empty() &&
           (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// First letters of the headers the attachment reader stores, so that most
// headers are passed over without a walk through its table.
struct PartHeaderLetters {
    bool letters[256] = {};
    PartHeaderLetters() {
        for (size_t i = 0; i < attach_header_count; ++i) {
            const attach_header_row& row = attach_header_table[i];
            // A row that stores into neither field takes no header, so its letter is not marked
            // for it.
            if (row.header.empty() || (!row.text_field && !row.number_field)) continue;
            const auto c = static_cast<unsigned char>(row.header[0]);
            letters[c] = true;
            // Both cases are marked because the lookup uses the first byte of the header as it
            // came.
            letters[static_cast<unsigned char>(lower(static_cast<char>(c)))] = true;
            if (c >= 'a' && c <= 'z') letters[c - 'a' + 'A'] = true;
        }
    }
};

bool may_be_part_header(std::string_view header) {
    // Built at the first call and kept, so a later change to the attachment table would not be
    // seen.
    static const PartHeaderLetters table;
    return !header.empty() && table.letters[static_cast<unsigned char>(header[0])];
}

}  // namespace

namespace {

// The letters of a "Status:" value and what each does to a message.
struct StatusLetter {
    char letter;
    uint32_t set;
    uint32_t clear;
    bool index_only;  // honoured in index entries only
};

// O carries no bits because scan_header sets OLD before the letters are applied; its row keeps it
// from being reported as unknown.
constexpr StatusLetter status_letters[] = {
    {'N', UNREAD, OLD, false},  {'O', 0, 0, false},       {'R', 0, UNREAD, false},
    {'P', UNREAD, 0, false},    {'S', SAVED, 0, false},   {'r', REPLIED, 0, false},
    {'f', FORWARDED, 0, false}, {'p', PRINTED, 0, false}, {'A', ATTACHMENT, 0, true},
    {'D', DELETED, 0, true},    {'M', MIME, 0, true},
};

}  // namespace

MailResult apply_status_letters(std::string_view value, msg_rec& msg, bool index_entry) {
    MailResult said;
    for (char c : value) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        const StatusLetter* known = nullptr;
        for (const StatusLetter& row : status_letters)
            if (row.letter == c && (index_entry || !row.index_only)) known = &row;
        if (!known) {
            if (ov_engine().engine_flags & EF_WARNING) said.note("unknown msg status flag: %c\n", c);
            continue;
        }
        // Each letter works on the result of the one before. From UNREAD | OLD, "RO" leaves just
        // OLD, while "N" leaves just UNREAD.
        msg.m_flags = (msg.m_flags | known->set) & ~known->clear;
    }
    return said;
}

uint32_t scan_header(std::string_view header, HeaderScan& scan) {
    msg_rec& msg = *scan.msg;
    if (header.empty()) return 0;
    std::optional<std::string_view> v;
    switch (lower(header[0])) {
        case 'd':
            // A date that does not parse still uses up the header: the refusal is noted, and the
            // sent date and date_set stay as they were.
            if ((v = header_value(header, "Date:"))) {
                if (std::optional<std::string> date = parse_date(*v)) {
                    msg.m_date_sent = *date;
                    scan.date_set = true;
                } else {
                    scan.said.add(date_refusal(*v));
                }
                return 0;
            }
            break;
        case 'r':
            if ((v = header_value(header, "Resent-Date:"))) {
                // The order of the headers matters: a "Resent-Date:" ahead of the "Date:" is
                // passed over, and the later "Date:" stands.
                if (scan.date_set) {
                    if (std::optional<std::string> date = parse_date(*v))
                        msg.m_date_sent = *date;
                    else
                        scan.said.add(date_refusal(*v));
                }
                return 0;
            }
            break;
        case 'x':
            if (scan.allow_index && (v = header_value(header, "X-Ov-Folder-Index:"))) {
                msg.m_flags |= FOLDER_INDEX;
                // An index of another version is still marked as the index message; the second bit
                // leaves it to the caller what to do with it.
                return trim_end(*v) == version_text(false) ? HDR_FOLDER_INDEX
                                                           : HDR_FOLDER_INDEX | HDR_INDEX_VERSION;
            }
            if (scan.status && (v = header_value(header, "X-Ov-Priority:"))) {
                msg.m_pri |= parse_priorities(*v);
                return 0;
            }
            break;
        case 'm':
            if (header_value(header, "MIME-version:")) {
                msg.m_flags |= MIME;
                return 0;
            }
            if ((v = header_value(header, "Message-Id:"))) {
                msg.m_msgid.assign(trim_end(*v));
                return 0;
            }
            break;
        case 'p':
            if (scan.status && (v = header_value(header, "Priority:"))) {
                msg.m_pri |= parse_priorities(*v);
                return 0;
            }
            break;
        default:
            break;
    }
    // Headers that left the switch by break arrive here too, since a part header may share its
    // first letter with the names above.
    if (scan.parts && may_be_part_header(header) &&
        parse_attach_header(trim_end(header), *scan.parts)) {
        msg.m_flags |= ATTACHMENT;
        return HDR_PART;
    }
    if (scan.status && (v = header_value(header, "Status:"))) {
        // OLD goes in before the letters so that an N can take it away again. A null part record
        // means an index entry, and only then do A, D and M count.
        msg.m_flags |= HAD_STATUS | OLD;
        scan.said.add(apply_status_letters(*v, msg, scan.parts == nullptr));
    }
    return 0;
}

MailResult settle_dates(msg_rec& msg, int index) {
    if (msg.m_date_sent.empty() && !msg.m_date_recv.empty())
        msg.m_date_sent = msg.m_date_recv;
    else if (msg.m_date_recv.empty() && !msg.m_date_sent.empty())
        msg.m_date_recv = msg.m_date_sent;
    // Here the dates are either both filled or both empty, so testing one is enough.
    if (!msg.m_date_sent.empty()) return {};
    msg.m_date_sent = no_date;
    msg.m_date_recv = no_date;
    return std::move(MailResult().note(CATMSG(24001), index + 1));
}

void reduce_part_names(msg_rec& msg) {
    attach_rec* head = msg.m_attach.get();
    if (!head) return;
    attach_rec* rec = head;
    // The list may be closed into a ring or end in null; the walk stops at either.
    do {
        attach_text& name = rec->content_name;
        const size_t slash = name.rfind('/');
        // The path goes first and the dot names are tested on what is left: "a/b.txt" becomes
        // "b.txt", and "a/.." becomes ".." and is then cleared.
        if (slash != std::string::npos) name = name.substr(slash + 1);
        if (name == "." || name == "..") name.clear();
        rec = attach_next(rec);
    } while (rec && rec != head);
}
