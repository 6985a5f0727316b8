/*
 * Turns a tagged list into the record a message copy runs on, and answers the questions the copy
 * asks line by line. make_copy_opts stores the given values first, then fills defaults and derives
 * flags, current part, squeeze, line limit and boundary from the result, so its later steps depend
 * on the earlier ones. Range state is set by parse_range and rearm_range and then moved on by
 * range_test, which must see the lines in order. status_header and header_ignored keep no state
 * between calls; they work from the flags, the message record, the option lists and the priority
 * names.
 */
#include "msgs/folder/copy_opts.h"

#include <array>
#include <cstdlib>

#include "general/catalog.h"
#include "general/glob.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/folder/copy_msg.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/header_access.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"
#include "shell/engine_state.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/var_effects.h"

namespace {

bool var_set(std::string_view name) {
    return get_var(name) != nullptr;
}

// The words of a list separated by any of `seps`, compared without regard
// to case with `name` (itself cut at the first separator).
bool in_word_list(std::string_view list, std::string_view name, std::string_view seps) {
    // When no separator occurs, find_first_of gives npos, the largest size_t, so the minimum keeps
    // the whole name. "Status: RO" is cut to "Status".
    name = name.substr(0, std::min(name.size(), name.find_first_of(seps)));
    size_t i = 0;
    while (i < list.size()) {
        size_t j = list.find_first_of(seps, i);
        if (j == std::string_view::npos) j = list.size();
        // The j > i test skips empty words between adjacent separators, so an empty name matches
        // nothing.
        if (j > i && ci_equal(list.substr(i, j - i), name)) return true;
        i = j + 1;
    }
    return false;
}

// An entry of the ignore or retain list names the header: the same name
// without regard to case, or a pattern that matches it.
bool list_names(OptionListId list, std::string_view name) {
    // glob_match takes C strings, and a string_view need not end in a null byte, hence the copy.
    const std::string text(name);
    for (const Option* o : option_list_entries(list)) {
        if (ci_equal(o->name, name) || glob_match(text.c_str(), o->name.c_str())) return true;
    }
    return false;
}

// The part-structure headers of the attachment header table: hidden while
// a part stands for them.
bool part_header(std::string_view name) {
    for (std::size_t i = 0; i < attach_header_count; ++i) {
        std::string_view h = attach_header_table[i].header;
        // Table entries may carry their colon while the name asked about does not, so it is cut
        // before comparing.
        if (!h.empty() && h.back() == ':') h.remove_suffix(1);
        if (ci_equal(h, name)) return true;
    }
    return ci_equal(name, "mime-version");
}

bool type_is_text(const attach_rec& part) {
    return ci_starts_with(part.type, "text");
}

// The kind of value a tag takes.
enum class Want { none, number, text, record };

// Gives none for tags that are not accepted, which make_copy_opts then reports and passes over. A
// new tag needs a case here as well as in the switch that stores it.
Want wanted(uint16_t tag) {
    switch (tag) {
        case CT_FLAGS:
        case CT_KINDS:
        case CT_SRC_KIND:
        case CT_DST_KIND:
        case CT_TO_PAGER:
        case CT_GIVEN:
            return Want::number;
        case CT_PREFIX:
        case CT_RANGE:
        case CT_BUFFER:
            return Want::text;
        case CT_MSG:
        case CT_DEST:
            return Want::record;
        default:
            return Want::none;
    }
}

// Checked before std::get is called, which would throw if the variant held another kind.
bool holds(const CopyTag& t, Want want) {
    switch (want) {
        case Want::number:
            return std::holds_alternative<uint32_t>(t.value);
        case Want::text:
            return std::holds_alternative<std::string_view>(t.value);
        case Want::record:
            return std::holds_alternative<msg_rec*>(t.value);
        case Want::none:
            break;
    }
    return false;
}

}  // namespace

copy_opts& make_copy_opts(copy_opts& opts, std::initializer_list<CopyTag> tags) {
    // Indexed by tag and separate from the values: it records which fields the defaults below must
    // leave alone. A CT_GIVEN entry sets only this mark, so a reused record keeps the field's
    // value from its previous copy.
    std::array<bool, CT_END + 1> given{};
    bool buffer_given = false;
    for (const CopyTag& t : tags) {
        if (t.tag == CT_END) break;
        const Want want = wanted(t.tag);
        // The bound on a CT_GIVEN value matters because that value is used as an index into
        // `given`.
        if (want == Want::none || !holds(t, want) ||
            (t.tag == CT_GIVEN && std::get<uint32_t>(t.value) >= CT_END)) {
            error_message(MSG_ERROR, CATMSG(23712), static_cast<int>(t.tag));
            continue;
        }
        const uint32_t num = want == Want::number ? std::get<uint32_t>(t.value) : 0;
        const std::string_view text = want == Want::text ? std::get<std::string_view>(t.value) : "";
        msg_rec* rec = want == Want::record ? std::get<msg_rec*>(t.value) : nullptr;
        if (t.tag != CT_GIVEN) given[t.tag] = true;
        switch (t.tag) {
            case CT_FLAGS:
                opts.flags = num;
                break;
            case CT_KINDS:
                opts.src_kind = opts.dst_kind = num;
                // Without these marks the standard kind would overwrite both fields further down.
                given[CT_SRC_KIND] = given[CT_DST_KIND] = true;
                break;
            case CT_SRC_KIND:
                opts.src_kind = num;
                break;
            case CT_DST_KIND:
                opts.dst_kind = num;
                break;
            case CT_PREFIX:
                opts.prefix.assign(text);
                break;
            case CT_MSG:
                opts.msg = rec;
                break;
            case CT_TO_PAGER:
                opts.to_pager = num != 0;
                break;
            case CT_RANGE:
                parse_range(opts.range, text);
                break;
            case CT_DEST:
                opts.dest = rec;
                break;
            case CT_BUFFER:
                opts.buffer.assign(text);
                buffer_given = true;
                break;
            case CT_GIVEN:
                given[num] = true;
                // A kept range still has the state its last copy left, perhaps ended; its patterns
                // stay and only the matching starts over.
                if (num == CT_RANGE) rearm_range(opts.range);
                break;
            default:
                break;
        }
    }

    if (!given[CT_FLAGS]) opts.flags = 0;
    if (!given[CT_MSG]) opts.msg = nullptr;
    // Settled before squeeze is chosen below, since that choice reads COPY_ALL_HEADERS as it
    // stands after this step.
    if (opts.flags & COPY_UPDATE_STATUS) {
        opts.flags |= COPY_ALL_HEADERS;
    } else if ((opts.flags & COPY_ALL_HEADERS) && !(opts.flags & COPY_STRIP_LOCAL)) {
        const char* always = get_var("alwaysignore");
        if (always && !*always) opts.flags &= ~COPY_ALL_HEADERS;
    }

    opts.part = nullptr;
    if (opts.msg && opts.msg->m_attach && !type_is_text(*opts.msg->m_attach)) {
        attach_rec* first = opts.msg->m_attach.get();
        opts.part = first;
        // The flag is stored in the message's part, not in the copy options, so it outlasts this
        // copy and later copies skip the marking.
        if (!(first->flags & AF_PRIMARY)) {
            first->flags |= AF_PRIMARY;
            attach_rec* next = attach_next(first);
            // The next != first test covers a multipart head with no other part after it.
            if (part_is_multipart(*first) && next != first &&
                ci_starts_with(next->type, "text/plain"))
                next->flags |= AF_PRIMARY;
        }
    }
    // Progress fields are reset whatever tags were given, so one record can serve several copies
    // in turn.
    opts.position = 0;
    opts.lines = 0;
    if (!given[CT_SRC_KIND]) opts.src_kind = FK_STANDARD;
    if (!given[CT_DST_KIND]) opts.dst_kind = FK_STANDARD;
    opts.skip_header = false;
    if (!given[CT_TO_PAGER]) opts.to_pager = false;
    if (!given[CT_PREFIX]) opts.prefix.clear();
    if (!given[CT_DEST]) opts.dest = nullptr;
    if (!given[CT_RANGE]) opts.range = line_range{};
    opts.state = copy_state{};
    if (opts.flags & COPY_ALL_HEADERS)
        opts.squeeze = 0;
    else
        opts.squeeze = var_set("squeeze") ? 1 : 0;
    if (opts.flags & COPY_TOP_LINES) {
        const char* top = get_var("toplines");
        // strtol yields 0 for text that does not start with a number. Without COPY_TOP_LINES,
        // line_limit keeps whatever value it had.
        opts.line_limit = top && *top ? std::strtol(top, nullptr, 10) : var_words().crt_lines;
    }
    // Has to follow the prefix default, or a stale prefix would be copied.
    if (!buffer_given) opts.buffer = opts.prefix;

    if (!opts.range.first.empty()) opts.flags &= ~COPY_DISPLAY;

    opts.boundary.clear();
    if (opts.msg && (opts.msg->m_flags & MIME) && opts.part && (opts.flags & COPY_REMOVE_PARTS)) {
        if (const std::string* b = mime_param_get("boundary", opts.part->params))
            opts.boundary = *b;
    }
    return opts;
}

void parse_range(line_range& range, std::string_view text) {
    range = line_range{};
    // "/From/,/--/" has its second slash at index 5 and a comma at 6, so first is "From"; the
    // rest, "/--/", closes at index 3 and last is "--". Text without that comma, such as "/abc/",
    // becomes the first pattern with its slashes included.
    size_t second = text.size() > 1 && text[0] == '/' ? text.find('/', 1) : std::string_view::npos;
    if (second != std::string_view::npos && second + 1 < text.size() && text[second + 1] == ',') {
        range.first.assign(text.substr(1, second - 1));
        std::string_view rest = text.substr(second + 2);
        if (rest.size() > 1 && rest[0] == '/') {
            size_t close = rest.find('/', 1);
            if (close != std::string_view::npos) {
                range.last.assign(rest.substr(1, close - 1));
                range.has_last = true;
            }
        }
    } else {
        range.first.assign(text);
    }
    rearm_range(range);
}

void rearm_range(line_range& range) {
    // An empty first pattern starts the range at the first line, which then
    // awaits the last pattern at once.
    range.active = range.first.empty();
    range.ended = false;
    range.match_len = range.active ? range.last.size() : range.first.size();
}

bool range_test(line_range& range, std::string_view line) {
    const int debug = ov_engine().debug_level;
    if (!range.active) {
        // A default line_range is inactive with nothing awaited: no range was asked for, and every
        // line passes.
        if (range.match_len == 0) return true;
        if (debug) debug_print(CATMSG(23718), range.first.c_str(), std::string(line).c_str());
        if (!line.starts_with(std::string_view(range.first).substr(0, range.match_len)))
            return false;
        range.active = true;
        // The starting line returns here without being tested against the last pattern, so a range
        // started by a match spans at least two lines if more follow. With no last pattern the
        // length is 0 and the range runs to the end.
        range.match_len = range.has_last ? range.last.size() : 0;
        return true;
    }
    if (range.ended) return false;
    if (range.match_len != 0) {
        if (debug) debug_print(CATMSG(23717), range.last.c_str(), std::string(line).c_str());
        // Only the mark is set here; the matching line itself still counts as inside, and the next
        // call returns false.
        if (line.starts_with(std::string_view(range.last).substr(0, range.match_len)))
            range.ended = true;
    }
    return true;
}

int status_header(const msg_rec& msg, uint32_t flags, std::string& out) {
    int lines = 0;
    std::string pri = "X-Ov-Priority:";
    bool named = false;
    // Bit 0 is not looked at. Bits without a name are passed over, and if none has one the line is
    // left out.
    for (int i = 1; i <= 31; ++i) {
        if (!(msg.m_pri & (uint32_t{1} << i))) continue;
        std::string name = priority_name(i).value_or("");
        if (name.empty()) continue;
        pri += ' ';
        pri += name;
        named = true;
    }
    if (named) {
        out += pri;
        out += '\n';
        ++lines;
    }
    if (flags & COPY_PRIORITY_ONLY) return lines;

    const uint32_t f = msg.m_flags;
    const bool keep_new = flags & COPY_KEEP_NEW;
    const bool headers_only = flags & COPY_HEADERS_ONLY;
    // With COPY_KEEP_NEW, an unread message with none of the listed flags gets no "Status:" line,
    // unless headers are being measured; the blank line is still added.
    if (!keep_new || headers_only || (f & (SAVED | REPLIED | FORWARDED | PRINTED | OLD)) ||
        !(f & UNREAD)) {
        out += "Status: ";
        if (headers_only) {
            if (f & ATTACHMENT) out += 'A';
            if (f & DELETED) out += 'D';
            if (f & MIME) out += 'M';
        }
        // The order of the letters is fixed by these steps. A read, saved message without
        // COPY_KEEP_NEW gives "ORS"; an unread, saved one with it, and not OLD, gives "NS".
        out += (!keep_new || (f & OLD) || !(f & UNREAD)) ? 'O' : 'N';
        if (!(f & UNREAD)) out += 'R';
        if (f & SAVED) out += 'S';
        if (f & REPLIED) out += 'r';
        if (f & PRINTED) out += 'p';
        if (f & FORWARDED) out += 'f';
        out += '\n';
        ++lines;
    }
    out += '\n';
    return lines + 1;
}

bool header_ignored(std::string_view name, uint32_t flags, bool has_part) {
    // Comes before the COPY_ALL_HEADERS test, so the local headers are hidden even when all others
    // are shown.
    if (flags & COPY_STRIP_LOCAL) {
        if (name.starts_with("From ")) return true;
        if (in_word_list("status,priority,return-receipt-to,x-replied,x-forwarded,x-key-digest",
                         name, ", \t:"))
            return true;
    }
    if (flags & COPY_ALL_HEADERS) return false;
    // Once the retain list decides, neither the part headers nor the ignore list is consulted.
    // With COPY_RETAIN_ONLY and an empty list, every header that gets this far is hidden.
    if (!(flags & COPY_NO_RETAIN) &&
        (option_list_size(OptionListId::retain_list) != 0 || (flags & COPY_RETAIN_ONLY)))
        return !list_names(OptionListId::retain_list, name);
    if (has_part && part_header(name)) return true;
    return list_names(OptionListId::ignore_list, name);
}
