/*
 * Builds a composition's header list from its separate fields, the user's my_hdr entries, the
 * replied messages and the header part of an edit file. load_composition_headers is the way in: it
 * adds the initial headers while the fields are still apart, merges the file's headers in, and
 * always ends in assemble_headers. That step joins the field texts into the list, clears
 * CF_FIELDS_APART and empties the fields, after which the list alone holds the text. A later load
 * therefore starts from the list and does not add the initial headers again.
 */
#include "msgs/compose/header_assembly.h"

#include <algorithm>
#include <new>

#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/addr/addrs.h"
#include "msgs/addr/msgid.h"
#include "msgs/addr/reply_addrs.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/dynamic_headers.h"
#include "msgs/folder/dates.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/header_access.h"
#include "msgs/folder/summary.h"
#include "msgs/mime/attach_rec.h"
#include "shell/engine_state.h"
#include "shell/expand_magic.h"
#include "shell/option_list.h"
#include "shell/var_hooks.h"

namespace {

// Commas count as blank because taking addresses out of a list can leave only its separators: " ,
// " names nobody.
bool blank_text(std::string_view s) {
    return s.find_first_not_of(" \t\n\r,") == std::string_view::npos;
}

bool var_is_set(const char* name) {
    return get_var(name) != nullptr;
}

// Says nothing about the queue; assemble_headers tests that flag itself before it uses the
// "Resent-" prefix.
bool is_resend(const Composition& comp) {
    return (comp.comp_flags & CF_FORWARD) && (comp.comp_flags2 & CF2_UNEDITED);
}

// Whether the list names nothing but the user's own addresses.
bool only_mine(std::string_view list) {
    return blank_text(take_me_off(list));
}

void add_to_field(Composition& comp, int n, std::string_view value) {
    std::string& f = comp.fields[static_cast<size_t>(n)];
    // A blank value is passed over so that no stray comma is added: "a" and " b" give "a, b",
    // while "a" and " " stay "a".
    if (skip_blanks(value).empty()) return;
    if (!skip_blanks(f).empty()) f += ", ";
    f.append(skip_blanks(value));
}

// The header list takes its my_hdr entries here, in list order.
void add_my_headers(Composition& comp, bool resend, std::string& in_reply_format) {
    bool from_taken = false;
    for (const Option* o : option_list_entries(OptionListId::my_hdr_list)) {
        // An entry can hold its text after a colon in the name. "X-A:b" gives the name X-A and the
        // value b, which then takes the place of the entry's own value.
        const size_t colon = o->name.find(':');
        const std::string name = o->name.substr(0, colon);
        std::string value = o->value;
        if (colon != std::string::npos && colon + 1 < o->name.size())
            value = o->name.substr(colon + 1);
        if (name.empty() || ci_starts_with(name, "Resent-")) continue;
        bool dynamic = value.empty() || value.front() == '[' || value.front() == ':';
        // A leading backslash is removed and makes the rest literal: "\[x" becomes the plain value
        // "[x" instead of a list of choices.
        if (!value.empty() && value.front() == '\\') {
            value.erase(0, 1);
            dynamic = false;
        }
        std::string header_name = name;
        // These cases are for literal values only. A dynamic one goes into the list under its own
        // name, whatever that is, once it has been evaluated.
        if (!dynamic) {
            if (ci_equal(name, "Subject")) {
                // An entry never competes with a subject that is already there, in the field or in
                // the list.
                if (!comp.fields[FIELD_SUBJECT].empty() || find_header(comp.headers, "Subject"))
                    continue;
            } else if (ci_equal(name, "Fcc")) {
                // Fcc, To, Cc and Bcc go to the fields, not the list; assemble_headers joins them
                // into their headers later.
                add_to_field(comp, FIELD_FCC, value);
                continue;
            } else if (ci_equal(name, "In-Reply-To")) {
                // Kept as a format, not a header, because add_reply_headers fills it in anew for
                // each replied message. With several entries the last one counts.
                in_reply_format = value;
                continue;
            } else if (ci_equal(name, "X-Face")) {
                if (resend) continue;
            } else if (ci_equal(name, "From")) {
                // The first From that names only the user's own addresses is used; later ones and
                // those with a foreign address are passed over.
                if (from_taken || !only_mine(value)) continue;
                from_taken = true;
                header_name = resend ? "Resent-From" : "From";
            } else if (ci_equal(name, "Date")) {
                // assemble_headers puts in the current date itself.
                continue;
            } else if (ci_equal(name, "To") || ci_equal(name, "Cc") || ci_equal(name, "Bcc")) {
                add_to_field(comp,
                             ci_equal(name, "To")   ? FIELD_TO
                             : ci_equal(name, "Cc") ? FIELD_CC
                                                    : FIELD_BCC,
                             value);
                continue;
            }
        }
        HeaderNode node = new_header(header_name, value);
        if (dynamic && !evaluate_dynamic_header(node)) continue;
        comp.headers.push_back(std::move(node));
    }
}

// The In-Reply-To and References of a reply, and its references.
void add_reply_headers(Composition& comp, const std::optional<std::string>& in_reply_format) {
    msg_folder& folder = current_folder();
    // The group can be larger than the folder now is, so the smaller count keeps the index inside
    // mf_msgs.
    const int count = std::min(folder.mf_group.msg_cnt, comp.replied.mg_max);
    // Runs backwards because everything is put at the front. For messages 2 and 5, number 5 goes
    // in first and 2 before it, which leaves them in folder order.
    for (int i = count; i-- > 0;) {
        if (!msg_group_test(comp.replied, i)) continue;
        try {
            comp.references.push_front(
                ReferenceNode{&folder, folder.mf_name,
                              folder.mf_msgs[static_cast<size_t>(i)].m_offset, RefKind::replied});
        } catch (const std::bad_alloc&) {
            // Without memory for the reference the reply goes on: the loss is reported with the
            // 1-based message number and the headers are still made.
            error_message(MSG_ERROR, CATMSG(23693), i + 1);
        }
        const std::string refs = format_hdr_fmt(i, "%?references? %i", false);
        if (refs.size() > 1) {
            const std::string cleaned = rm_redundant_addrs(normalize_address_list(refs), "").to;
            if (!blank_text(cleaned)) comp.headers.push_front(new_header("References", cleaned));
        }
        if (in_reply_format)
            comp.headers.push_front(
                new_header("In-Reply-To", format_hdr_fmt(i, *in_reply_format, false)));
    }
    // Each replied message may have added its own References, so they are made into one before
    // duplicates are taken out across all of them.
    HeaderNode* refs = merge_headers(comp.headers, "References", ", ");
    if (!refs) return;
    // One identifier after another, each once, separated by blanks; the
    // writer folds the line.
    const std::string cleaned = rm_redundant_addrs(refs->value, "").to;
    std::string joined;
    for (const AddressEntry& e : address_entries(cleaned, false)) {
        // Only complete identifiers are kept, in their raw spelling; other entries and the commas
        // between them are dropped.
        if (e.kind != AddressKind::mailbox) continue;
        if (!joined.empty()) joined += ' ';
        joined.append(e.raw(cleaned));
    }
    refs->value = std::move(joined);
}

uint32_t picky_mta_flags() {
    uint32_t flags = 0;
    const char* v = get_var("picky_mta");
    if (!v) return 0;
    // An unset variable gives no flags, while one set to nothing means omit_from.
    // "uucp_style,eight_bit" sets those two flags and not omit_from.
    if (!*v || word_in_list("omit_from", v, " \t,")) flags |= MTA_OMIT_FROM;
    if (word_in_list("uucp_style", v, " \t,")) flags |= MTA_UUCP_STYLE;
    if (word_in_list("omit_commas", v, " \t,")) flags |= MTA_OMIT_COMMAS;
    if (word_in_list("eight_bit", v, " \t,")) flags |= MTA_EIGHT_BIT;
    return flags;
}

std::string built_from(const Composition& comp) {
    const bool uucp = comp.mta_flags & MTA_UUCP_STYLE;
    const std::string host = local_host_name(!uucp, false);
    const std::string user = var_login_name();
    // User u on host h gives "u@h", or "h!u" in UUCP style; without a host name it is just "u".
    std::string from = host.empty() ? user : uucp ? host + "!" + user : user + "@" + host;
    const char* real = get_var("realname");
    // An empty realname counts as unset, so name is tried next. A name N gives "u@h (N)".
    if (!real || !*real) real = get_var("name");
    if (real && *real) from.append(" (").append(real).append(")");
    return format_address(from);
}

// Takes the node out of the list (or makes an empty one).
HeaderNode take_out(HeaderList& list, HeaderNode* node, std::string_view name) {
    if (!node) return new_header(name, "");
    for (auto it = list.begin(); it != list.end(); ++it) {
        // Compared by address, not by name, so the pointer must come from this very list. A null
        // or foreign pointer gives an empty header of the given name, which lets callers go on
        // without a test.
        if (&*it == node) {
            HeaderNode out = std::move(*it);
            list.erase(it);
            return out;
        }
    }
    return new_header(name, "");
}

// Puts the field's text into its header: appended after the value a
// header of the list already had, or the whole value of a new one.
void join_field(HeaderNode& node, std::string_view field) {
    // An empty field leaves the header as it is, with no trailing comma.
    if (skip_blanks(field).empty()) return;
    if (!skip_blanks(node.value).empty())
        node.value.append(", ").append(skip_blanks(field));
    else
        node.value = std::string(skip_blanks(field));
}

}  // namespace

void add_initial_headers(Composition& comp) {
    // Works only while the fields are apart, a state assemble_headers ends, so my_hdr commands and
    // questions do not run again on a reload. A queued message already has its headers.
    if (!(comp.comp_flags & CF_FIELDS_APART) || (comp.comp_flags2 & CF2_FROM_QUEUE)) return;
    const bool resend = is_resend(comp);
    std::optional<std::string> in_reply_format;
    // Set to nothing, in_reply_to means "%i". Unset, a reply gets an In-Reply-To only when my_hdr
    // supplies a format, which otherwise replaces this one.
    if (const char* v = get_var("in_reply_to")) in_reply_format = *v ? v : "%i";
    if (!var_is_set("no_hdrs")) {
        std::string from_my_hdr;
        add_my_headers(comp, resend, from_my_hdr);
        if (!from_my_hdr.empty()) in_reply_format = from_my_hdr;
    }
    if (comp.comp_flags & CF_REPLY) add_reply_headers(comp, in_reply_format);
    if (!comp.remarks.empty())
        comp.headers.push_back(new_header(resend ? "X-Resent-Remarks" : "X-Remarks", comp.remarks));
}

void assemble_headers(Composition& comp) {
    // Pointers to headers are held below while others are added and removed, so this code relies
    // on the list keeping its nodes in place.
    HeaderList& list = comp.headers;
    const bool apart = comp.comp_flags & CF_FIELDS_APART;
    const bool from_queue = comp.comp_flags2 & CF2_FROM_QUEUE;
    if (!apart) comp.mta_flags = picky_mta_flags();
    // For a resend, "Resent-" + "To" works on Resent-To and leaves the original To header alone.
    const std::string prefix = is_resend(comp) && !from_queue ? "Resent-" : "";

    // The standard headers, each merged into one.
    HeaderNode* from_node = merge_headers(list, prefix + "From", ", ");
    HeaderNode* date_node = merge_headers(list, prefix + "Date", ", ");
    HeaderNode* to_node = merge_headers(list, prefix + "To", ", ");
    HeaderNode* cc_node = merge_headers(list, prefix + "Cc", ", ");
    HeaderNode* bcc_node = merge_headers(list, prefix + "Bcc", ", ");
    // From and Date are taken out here and put back at the front further down, once their values
    // are settled.
    HeaderNode from = take_out(list, from_node, prefix + "From");
    HeaderNode date = take_out(list, date_node, prefix + "Date");
    // A From that names anybody but the user is emptied, and built_from fills it in below.
    if (!only_mine(from.value)) from.value.clear();
    // A Cc header can be made with no text in it, when the fields are apart or the headers are
    // edited; a new Bcc header needs text.
    const bool want_cc = apart || (comp.comp_flags & CF_EDIT_HEADERS) ||
                         !field_text(comp, FIELD_CC).empty() || var_is_set("askcc");
    const bool want_bcc = !field_text(comp, FIELD_BCC).empty();
    HeaderNode* mailer_node = merge_headers(list, "X-Mailer", "");
    // With Reply-To gone, a resend cannot take its receipt address from the original sender's
    // header and falls back to the From value.
    if (!prefix.empty()) (void)remove_headers(list, "Reply-To");

    // Return-Receipt-To, then Date, then From, at the front.
    HeaderNode* rrt_node = merge_headers(list, "Return-Receipt-To", ", ");
    std::optional<HeaderNode> rrt;
    // A Return-Receipt-To header supplies the receipt address and turns the receipt on. With the
    // off flag set, the address is still kept but the header is not put back.
    if (rrt_node) {
        rrt = take_out(list, rrt_node, "Return-Receipt-To");
        comp.receipt_address = rrt->value;
        rrt->value.clear();
        if (!(comp.comp_flags2 & CF2_RETURN_RECEIPT_OFF)) comp.comp_flags2 |= CF2_RETURN_RECEIPT;
    } else if (comp.comp_flags2 & CF2_RETURN_RECEIPT) {
        rrt = new_header("Return-Receipt-To", "");
    }
    // Placed before its address is known, since that can depend on the From value settled below;
    // the pointer lets it be filled in afterwards.
    HeaderNode* rrt_placed = nullptr;
    if (rrt && !(comp.comp_flags2 & CF2_RETURN_RECEIPT_OFF)) {
        list.push_front(std::move(*rrt));
        rrt_placed = &list.front();
    }
    // A queued message keeps the date it was given when it was written.
    if (!from_queue) date.value = rfc822_date();
    // Each header is put in front of the last, so the finished list starts with From, Date,
    // Return-Receipt-To.
    list.push_front(std::move(date));
    if (skip_blanks(from.value).empty()) from.value = built_from(comp);
    list.push_front(std::move(from));
    const std::string from_value = list.front().value;
    // The receipt address is the one already known, else the Reply-To value, else From.
    if (skip_blanks(comp.receipt_address).empty()) {
        std::optional<std::string> reply = merged_value(list, "Reply-To", ", ");
        comp.receipt_address = reply && !skip_blanks(*reply).empty() ? *reply : from_value;
    }
    if (rrt_placed) rrt_placed->value = comp.receipt_address;

    if (!mailer_node) {
        list.push_back(new_header("X-Mailer", ""));
        mailer_node = &list.back();
    }
    // Overwritten on every pass, so an X-Mailer from my_hdr or an edited file does not last.
    mailer_node->value = get_magic_var("version").value_or("");

    {
        InCommand busy;
        if (!to_node) {
            list.push_back(new_header(prefix + "To", ""));
            to_node = &list.back();
        }
        // The field's text goes after what the header holds: header "a" and field "b" give "a, b".
        // Once the fields are no longer apart the header is left as it is.
        if (apart) join_field(*to_node, comp.fields[FIELD_TO]);
        notify_field(comp, FIELD_TO);

        HeaderNode* subject = merge_headers(list, "Subject", "\n\t");
        const std::string& subject_field = comp.fields[FIELD_SUBJECT];
        if (subject && apart) {
            // The subject field replaces the header's text and is not joined to it, unlike the
            // address fields.
            if (!subject_field.empty())
                subject->value = subject_field;
            else if (!(comp.comp_flags & CF_ASK_SUBJECT))
                (void)remove_headers(list, "Subject");
        } else if (!subject && apart &&
                   (!subject_field.empty() || (comp.comp_flags & CF_ASK_SUBJECT))) {
            list.push_back(new_header("Subject", subject_field));
        }
        notify_field(comp, FIELD_SUBJECT);

        if (!cc_node && want_cc) {
            list.push_back(new_header(prefix + "Cc", ""));
            cc_node = &list.back();
        }
        if (cc_node && apart) join_field(*cc_node, comp.fields[FIELD_CC]);
        notify_field(comp, FIELD_CC);

        if (!bcc_node && want_bcc) {
            list.push_back(new_header(prefix + "Bcc", ""));
            bcc_node = &list.back();
        }
        if (bcc_node && apart) join_field(*bcc_node, comp.fields[FIELD_BCC]);
        notify_field(comp, FIELD_BCC);

        HeaderNode* fcc = merge_headers(list, "Fcc", ", ");
        if (!fcc && apart && !skip_blanks(comp.fields[FIELD_FCC]).empty())
            list.push_back(new_header("Fcc", comp.fields[FIELD_FCC]));
        else if (fcc && apart)
            join_field(*fcc, comp.fields[FIELD_FCC]);
        notify_field(comp, FIELD_FCC);

        // The parts' own headers are never taken from the user's.
        if (!(comp.comp_flags2 & CF2_UNEDITED)) {
            // An unedited message keeps these headers. The table's names may end in a colon, which
            // is cut off because header names in the list have none.
            for (size_t i = 0; i < attach_header_count; ++i) {
                std::string_view h = attach_header_table[i].header;
                if (!h.empty() && h.back() == ':') h.remove_suffix(1);
                (void)remove_headers(list, h);
            }
        }
        // From here the list is the only holder of the text. With the flag still set or the fields
        // still filled, the next pass would join the same addresses in a second time.
        comp.comp_flags &= ~CF_FIELDS_APART;
        for (std::string& f : comp.fields) f.clear();
    }
    // A field is its header's text, without the blank a header line puts
    // after the colon.
    for (int n = FIELD_SUBJECT; n < field_count; ++n) {
        const std::string name = field_header_name(comp, n);
        HeaderNode* h = find_header(list, name);
        if (!h) continue;
        h->value = std::string(skip_blanks(h->value));
        // The subject is no address list and is not folded. The width leaves room for the name: 73
        // for "Cc", 65 for "Resent-Bcc".
        if (n != FIELD_SUBJECT && !h->value.empty())
            h->value = fold_addresses(h->value, 75 - name.size(), true);
    }
}

int64_t load_composition_headers(Composition& comp, FILE* stream, int mode) {
    // Done before the file is read, so that the initial headers take part in the merge below.
    if (comp.comp_flags & CF_FIELDS_APART) add_initial_headers(comp);
    int64_t len = 0;
    if (stream) {
        HeaderList file;
        if (std::fseek(stream, 0, SEEK_SET) != 0) return -1;
        len = read_headers(file, stream);
        // A failed read empties the header list and marks the length with -1, whereas a failed
        // seek above returns with both untouched.
        if (len < 0) {
            comp.headers.clear();
            comp.header_len = -1;
            return -1;
        }
        // The mode says which list receives the other: below 0 and at 0 the composition's list
        // takes the file's headers, differing only in the last argument; above 0 the file's list
        // takes the composition's and then replaces it.
        if (mode < 0) {
            merge_header_lists(comp.headers, file, "\n\t", 1);
        } else if (mode > 0) {
            merge_header_lists(file, comp.headers, "\n\t", 1);
            comp.headers = std::move(file);
        } else {
            merge_header_lists(comp.headers, file, "\n\t", 0);
        }
        (void)std::fseek(stream, 0, SEEK_END);
    }
    // Without a stream the length is 0, and the headers are assembled all the same.
    comp.header_len = len;
    assemble_headers(comp);
    return len;
}
