/*
 * Turns header lines into fields of attachment records and keeps the circular lists that own those
 * records. A line is matched against the header table, whose member pointers say which field takes
 * the value, so a new header usually needs a row and no new branch. The parsers work on a plain
 * pointer that they may fill; the unique_ptr overloads run the same parsers through with_owned.
 * Releasing a list unlinks each record first, because free_attach accepts just records that are on
 * no list.
 */
#include "msgs/mime/attach_rec.h"

#include <unistd.h>

#include <cassert>
#include <limits>
#include <vector>

#include "compat/pathname.h"
#include "msgs/mime/mime_types.h"

namespace {

using A = AttachAction;
using R = attach_rec;

}  // namespace

// The first matching row wins. A number row needs number_field and a text or decoded row needs
// text_field, because parse_attach_header goes through the pointer for the row's action without
// testing it. Several headers share a field, so the line parsed last decides: "Content-Length:"
// after "X-Ov-Content-Length:" replaces the length.
const attach_header_row attach_header_table[] = {
    {A::text, "X-Ov-Content-Name:", &R::content_name, nullptr},
    {A::text, "X-Ov-Content-Type:", &R::type, nullptr},
    {A::number, "X-Ov-Content-Length:", nullptr, &R::length},
    {A::text, "X-Ov-Content-Abstract:", &R::description, nullptr},
    {A::text, "X-Ov-Data-Type:", &R::data_type, nullptr},
    {A::text, "X-Ov-Encoding-Algorithm:", &R::encoding, nullptr},
    {A::text, "X-Ov-Decoding-Hint:", &R::decoding_hint, nullptr},
    {A::text, "X-Ov-Target-Program:", &R::data_type, nullptr},
    {A::text, "Content-Type:", &R::content_type, nullptr},
    {A::number, "Content-Length:", nullptr, &R::length},
    {A::number, "Content-Lines:", nullptr, &R::lines},
    {A::number, "X-Lines:", nullptr, &R::lines},
    {A::text, "X-Sun-Data-Type:", &R::data_type, nullptr},
    {A::text, "X-Sun-Data-Name:", &R::content_name, nullptr},
    {A::text, "X-Sun-Data-Description:", &R::description, nullptr},
    {A::text, "X-Sun-Data-Encoding-Info:", &R::encoding, nullptr},
    {A::text, "X-Sun-Encoding-Info:", &R::encoding, nullptr},
    {A::number, "X-Sun-Content-Length:", nullptr, &R::length},
    {A::number, "X-Sun-Content-Lines:", nullptr, &R::lines},
    {A::text, "X-Sun-Text-Type:", nullptr, nullptr},
    {A::text, "X-Sun-Data-File:", nullptr, nullptr},
    {A::text, "X-Sun-Reference-File:", nullptr, nullptr},
    {A::text, "Content-Transfer-Encoding:", &R::transfer_encoding, nullptr},
    {A::text, "MIME-Version:", &R::mime_version, nullptr},
    {A::decoded, "Content-Description:", &R::description, nullptr},
    {A::text, "Content-Id:", &R::content_id, nullptr},
    {A::text, "Content-Disposition:", &R::disposition, nullptr},
    {A::rfc1154, "Encoding:", nullptr, nullptr},
};

// Must stay beside the table: the header declares the array without a bound, so other files cannot
// work out its size.
const std::size_t attach_header_count = std::size(attach_header_table);

namespace {

// Folds ASCII letters alone, so header matching does not depend on the locale.
char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower(b[i])) return false;
    return true;
}

bool begins_with(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && same_text(text.substr(0, prefix.size()), prefix);
}

bool stores(const attach_header_row& row) {
    return row.text_field || row.number_field;
}

// The first run of digits in the text as a number; 0 when there is none,
// the largest value when it is longer.
int64_t first_number(std::string_view text) {
    std::size_t at = text.find_first_of("0123456789");
    if (at == std::string_view::npos) return 0;
    int64_t n = 0;
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        int d = text[at] - '0';
        // Tests before multiplying, so n * 10 + d cannot overflow. With n at 922337203685477580, a
        // next digit 7 still fits and gives exactly the largest value, while an 8 returns the
        // largest value early.
        if (n > (top - d) / 10) return top;
        n = n * 10 + d;
    }
    return n;
}

std::string_view trimmed(std::string_view text) {
    return trim_leading_space(trim_trailing_space(text));
}

void make_record(attach_rec*& rec) {
    if (!rec) rec = new attach_rec;
}

// Runs a parse on a record held by a unique_ptr through its plain-pointer
// form, so that a record made on the way ends up owned.
template <typename Fn>
auto with_owned(std::unique_ptr<attach_rec>& rec, Fn fn) {
    // The parse replaces p just when it was null, so a record already owned by rec stays where it
    // is. If rec was empty, the new record is adopted on success and deleted when the parse
    // throws.
    attach_rec* p = rec.get();
    try {
        auto result = fn(p);
        if (!rec) rec.reset(p);
        return result;
    } catch (...) {
        if (!rec) delete p;
        throw;
    }
}

}  // namespace

void attach_set_name(attach_rec& rec, std::string_view path) {
    // The path must be assigned first: the assignment makes a new buffer and drops the old one,
    // and name points into that buffer. Assigning rec.path elsewhere without this function would
    // leave name on the old buffer.
    rec.path = path;
    rec.name = rec.path.empty() ? nullptr : rec.path.c_str();
}

void attach_append(attach_rec*& head, attach_rec* rec) {
    // An attach_rec** does not convert to a named_link**, so the head goes through a local copy
    // and is written back, as the append may change it.
    named_link* h = head;
    link_append(&h, rec);
    head = static_cast<attach_rec*>(h);
}

attach_rec* attach_nth(attach_rec* head, long n) {
    return static_cast<attach_rec*>(link_nth(head, n));
}

const attach_header_row* find_attach_header(std::string_view text, bool match_all) {
    // Under match_all every header begins with an empty text, so without this test an empty line
    // would match the first row.
    if (text.empty()) return nullptr;
    for (const attach_header_row& row : attach_header_table) {
        if (match_all) {
            // The two modes swap the roles of prefix and text. Here "X-Sun-Data-" finds
            // "X-Sun-Data-Type:"; in the other mode "content-type: text/plain" finds
            // "Content-Type:".
            if (begins_with(row.header, text)) return &row;
        } else if (stores(row) && begins_with(text, row.header)) {
            return &row;
        }
    }
    return nullptr;
}

bool parse_attach_header(std::string_view line, attach_rec*& rec) {
    const attach_header_row* row = find_attach_header(line, false);
    if (!row) return false;
    std::string_view value = line.substr(row->header.size());
    // For a value of blanks alone the search gives npos, which the minimum turns into the whole
    // size, leaving an empty value.
    value.remove_prefix(std::min(value.size(), value.find_first_not_of(" \t")));
    // Made after the match, so a line that matches no storable row leaves a null rec null.
    make_record(rec);
    switch (row->action) {
        case AttachAction::number:
            (*rec).*(row->number_field) = first_number(value);
            break;
        case AttachAction::text:
            (*rec).*(row->text_field) = trimmed(value);
            break;
        case AttachAction::decoded:
            (*rec).*(row->text_field) = trimmed(decode_part_header(value));
            break;
        case AttachAction::rfc1154:
            break;
    }
    return true;
}

// For "12 text, 230 uuencode" the item is "12 text": lines becomes 12, type becomes "text", and
// "230 uuencode" is returned for the next call.
std::optional<std::string_view> parse_encoding_item(std::string_view text, attach_rec*& rec) {
    make_record(rec);
    std::size_t comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    std::vector<std::string_view> words;
    for (std::size_t at = 0;;) {
        at = item.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) break;
        std::size_t end = std::min(item.size(), item.find_first_of(" \t", at));
        words.push_back(item.substr(at, end - at));
        at = end;
    }
    if (words.empty()) return std::nullopt;

    std::size_t w = 0;
    // Takes just the digits that open the first word, so "text7" gives 0 rather than 7.
    int64_t count = first_number(words[0].substr(0, words[0].find_first_not_of("0123456789")));
    rec->lines = count;
    // A count of 0 is ambiguous: the word was a number if it begins with "0"; otherwise it is the
    // type and must not be skipped.
    if (count != 0 || words[0].front() == '0') ++w;
    if (w < words.size()) rec->type = words[w++];
    // "signature" is left unread here, so it goes into the description: "5 text signature" gives
    // type "text" and description "signature".
    if (w < words.size() && !same_text(words[w], "signature")) rec->encoding = words[w++];
    if (w < words.size()) {
        std::string description;
        for (; w < words.size(); ++w) {
            if (!description.empty()) description += ' ';
            description += words[w];
        }
        rec->description = description;
    }

    // An empty view, not nullopt, marks the last item; nullopt is kept for an item without words.
    if (comma == std::string_view::npos) return text.substr(text.size());
    std::string_view rest = text.substr(comma + 1);
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(" \t")));
    return rest;
}

bool parse_attach_header(std::string_view line, std::unique_ptr<attach_rec>& rec) {
    // The attach_rec*& argument selects the plain-pointer overload, so this does not call itself.
    return with_owned(rec, [&](attach_rec*& p) { return parse_attach_header(line, p); });
}

std::optional<std::string_view> parse_encoding_item(std::string_view text,
                                                    std::unique_ptr<attach_rec>& rec) {
    return with_owned(rec, [&](attach_rec*& p) { return parse_encoding_item(text, p); });
}

void free_attach(attach_rec* rec, bool remove) {
    if (!rec) return;
    // Deleting a record that is still linked would leave its neighbours pointing at freed memory.
    assert(!rec->next && !rec->prev);
    // The file goes before the record, since the path lives in the record. A file without
    // AF_TEMPORARY, such as one the user attached, is left alone.
    if (remove && (rec->flags & AF_TEMPORARY) && !rec->path.empty() && is_absolute_path(rec->path))
        unlink(rec->path.c_str());
    delete rec;
}

void free_attach_list(attach_rec*& head, bool remove) {
    while (head) {
        attach_rec* first = head;
        named_link* h = head;
        link_remove(&h, first);
        // The head moves on before the record is released, so it never points at a freed record.
        head = static_cast<attach_rec*>(h);
        free_attach(first, remove);
    }
}
