/*
 * Builds and changes the recipient lists and subject of the current composition. At the start
 * setup_recipients merges the fields, the command's words and the reply addresses, then stores or
 * asks for the result; later set_field_value and set_header change single fields. They share
 * Composition::message_addresses, a set of keys saying which addresses came out of a message.
 * Addresses must be recorded there before aliases are expanded, since expand_field_aliases picks
 * the alias source by looking each key up. Lists are taken apart with address_entries, and group
 * markers are passed over wherever single addresses are wanted.
 */
#include "msgs/compose/recipients.h"

#include <unordered_set>

#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "msgs/addr/addrs.h"
#include "msgs/addr/aliases.h"
#include "msgs/addr/reply_addrs.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/header_access.h"
#include "msgs/folder/msg_group.h"
#include "msgs/mime/header_words.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/task.h"

namespace {

// Whether the session was told that an offered To line is edited in place.
struct ToLineNote {
    // Starts false and is set the first time a To line that already holds text is offered; from
    // then on the plain prompt is used.
    bool told = false;
};

// Only the presence of the setting counts, not its value: one set to an empty string is still set.
bool var_is_set(const char* name) {
    return get_var(name) != nullptr;
}

// Takes blanks, commas and line ends off the end, in any mix: "a, b, " becomes "a, b", and a list
// of nothing but separators becomes empty.
void cut_trailing_separators(std::string& s) {
    while (!s.empty() && (is_blank(s.back()) || s.back() == ',' || s.back() == '\n')) s.pop_back();
}

// Appends `more` to `list` after ", " (nothing between when `list` is
// empty).
void append_list(std::string& list, std::string_view more) {
    // A blank addition is dropped before the separator is written, so a message without a Cc
    // leaves no dangling ", " behind.
    if (skip_blanks(more).empty()) return;
    if (!list.empty()) list += ", ";
    list.append(more);
}

// Only mailbox entries give a key, and an address repeated in the list gives just one.
std::unordered_set<std::string> keys_of(std::string_view list) {
    std::unordered_set<std::string> keys;
    for (const AddressEntry& e : address_entries(list, false))
        if (e.kind == AddressKind::mailbox) keys.insert(recipient_key(e.address));
    return keys;
}

// Records the addresses of `list` that are not among `user_keys`.
void note_new_addresses(Composition& comp, std::string_view list,
                        const std::unordered_set<std::string>& user_keys) {
    // Unlike note_message_addresses, this leaves out what the user gave. If the user typed "ann"
    // and the reply adds "ann" and "bob", only the key of "bob" is recorded and "ann" keeps its
    // user origin.
    const std::vector<AddressEntry> entries = address_entries(list, false);
    comp.message_addresses.reserve(comp.message_addresses.size() + entries.size());
    for (const AddressEntry& e : entries) {
        if (e.kind != AddressKind::mailbox) continue;
        std::string key = recipient_key(e.address);
        if (!user_keys.contains(key)) comp.message_addresses.insert(std::move(key));
    }
}

// The directory check of a list as it is entered; nothing when the
// directory dropped it.
std::optional<std::string> directory_checked(const Composition& comp, std::string list) {
    // Without the flag, or with no hook installed, the list passes through unchanged; only the
    // hook itself can give nothing back.
    if (!(comp.comp_flags & CF_DIRECTORY_CHECK)) return list;
    const ComposeHooks& h = compose_hooks();
    if (!h.directory_check) return list;
    return h.directory_check(list);
}

// Alias expansion and the directory check of an address field's new text.
std::string entered_addresses(const Composition& comp, std::string list) {
    // Expansion comes first, so the directory sees the names an alias stands for and not the
    // alias. A list the directory dropped comes back as an empty string, which callers treat as a
    // field without addresses.
    if (!list.empty() && expand_as_entered()) list = expand_field_aliases(comp, list);
    return directory_checked(comp, std::move(list)).value_or(std::string());
}

// The message a default subject is taken from: the folder's current one when its index is in
// range, else the first answered one, else -1. The range test matters because the index is then
// used to read a message.
int current_message_index(const msg_group* answered) {
    const msg_folder& f = current_folder();
    const int cur = f.mf_group.mg_current;
    if (cur >= 0 && cur < f.mf_group.msg_cnt) return cur;
    if (answered) {
        const int first = msg_group_next(-1, *answered);
        if (first >= 0 && first < f.mf_group.msg_cnt) return first;
    }
    return -1;
}

// Any one of these conditions is enough to keep setup_recipients from prompting; it then stores
// what it has worked out.
bool no_one_to_ask(const Composition& comp) {
    const EngineState& st = ov_engine();
    return !gui_on_terminal() || (st.engine_flags & EF_NOT_TTY) ||
           (comp.comp_flags & CF_BACKGROUND) || (comp.comp_flags2 & CF2_FROM_QUEUE) ||
           !comp.draft_file.empty();
}

}  // namespace

std::string recipient_key(std::string_view address) {
    // The whole bang form is lowered, user part included, so addresses that differ only in case
    // share a key. Recording and lookup must both go through here, or an address from a message
    // would be taken for the user's.
    return lower_strcpy(bang_address(address));
}

void note_message_addresses(Composition& comp, std::string_view list) {
    for (const AddressEntry& e : address_entries(list, false))
        if (e.kind == AddressKind::mailbox) comp.message_addresses.insert(recipient_key(e.address));
}

std::vector<Recipient> list_recipients(const Composition& comp, std::string_view list) {
    std::vector<Recipient> out;
    for (const AddressEntry& e : address_entries(list)) {
        if (e.kind != AddressKind::mailbox) continue;
        // The lookup uses the bare address, while the recipient handed out keeps the text as
        // written, with name and comments.
        const bool from_message = comp.message_addresses.contains(recipient_key(e.address));
        out.push_back({std::string(e.raw(list)),
                       from_message ? RecipientOrigin::message : RecipientOrigin::user});
    }
    return out;
}

std::vector<Recipient> field_recipients(const Composition& comp, int n) {
    return list_recipients(comp, field_text(comp, n));
}

bool expand_as_entered() {
    // When both are set, no_expand wins.
    return var_is_set("alwaysexpand") && !var_is_set("no_expand");
}

std::string expand_field_aliases(const Composition& comp, std::string_view list) {
    AddressListBuilder out;
    for (const AddressEntry& e : address_entries(list)) {
        // Group markers are copied through as they are, so a group keeps its shape around its
        // expanded members.
        if (e.kind != AddressKind::mailbox) {
            out.add(list, e);
            continue;
        }
        const std::string_view raw = e.raw(list);
        const ListSource source = comp.message_addresses.contains(recipient_key(e.address))
                                      ? ListSource::message
                                      : ListSource::user;
        // An entry that is no alias comes back empty here and is kept as written.
        if (std::optional<std::string> x = expand_aliases(raw, source))
            out.add(AddressKind::mailbox, *x);
        else
            out.add(AddressKind::mailbox, raw);
    }
    return out.take();
}

int setup_recipients(const std::vector<Recipient>& words, std::optional<std::string_view> route,
                     bool all, const msg_group* answered) {
    Composition* comp = comp_current();
    // Does nothing unless the fields are still held apart from the headers; that is also success,
    // so the caller gets 0.
    if (!comp || !(comp->comp_flags & CF_FIELDS_APART)) return 0;
    const bool metoo = var_is_set("metoo");

    // What the user gave: the fields as they stand and the words.
    std::string typed;
    std::string from_messages;
    for (const Recipient& w : words) {
        std::string& into = w.origin == RecipientOrigin::user ? typed : from_messages;
        if (!into.empty()) into += ' ';
        into += w.address;
    }
    std::string to = comp->fields[FIELD_TO];
    if (!to.empty() && !(typed.empty() && from_messages.empty())) to += ',';
    to += typed;
    if (!typed.empty() && !from_messages.empty()) to += ' ';
    to += from_messages;
    to = normalize_address_list(to);
    comp->fields[FIELD_TO].clear();
    std::string cc = std::move(comp->fields[FIELD_CC]);
    // A moved-from string has no promised content, so the field is cleared explicitly.
    comp->fields[FIELD_CC].clear();
    // Whatever the lists hold at the end that the user did not give came
    // out of a message.
    std::string given = to;
    append_list(given, cc);
    std::unordered_set<std::string> user_keys = keys_of(given);
    // The given list also contains the words that came from messages. Their keys are taken out
    // again, so an address that was both typed and taken from a message counts as the message's.
    for (const std::string& k : keys_of(from_messages)) user_keys.erase(k);
    RecipientLists lists = rm_redundant_addrs(to, cc);
    to = std::move(lists.to);
    cc = std::move(lists.cc);

    const msg_folder& folder = current_folder();
    if ((comp->comp_flags & CF_REPLY) && answered) {
        // Walks the answered messages in group order and stops at the first index outside the
        // folder. Each one is also marked in the composition's replied group.
        for (int i = msg_group_next(-1, *answered); i >= 0 && i < folder.mf_group.msg_cnt;
             i = msg_group_next(i, *answered)) {
            (void)msg_group_add(comp->replied, i);
            std::string reply = decode_address_header(reply_to(i, all));
            if (all) {
                if (std::optional<std::string> c = reply_cc(i))
                    append_list(cc, decode_address_header(*c));
                // Done for each reply address before it joins the list, and only for a reply to
                // all; addresses the user typed into To are not touched by this step.
                if (!metoo) reply = take_me_off(reply);
            }
            append_list(to, reply);
        }
        // One pass over the whole lists drops what repeats across them, as
        // a pass after each message would.
        lists = rm_redundant_addrs(to, cc);
        to = std::move(lists.to);
        cc = std::move(lists.cc);
        cut_trailing_separators(cc);
        // A given route is used even without auto_route; with auto_route alone an empty route is
        // passed. The rewritten lists then go through the redundancy pass again.
        if (route || var_is_set("auto_route")) {
            lists = route_addresses(to, cc, route.value_or(""));
            lists = rm_redundant_addrs(lists.to, lists.cc);
            to = std::move(lists.to);
            cc = std::move(lists.cc);
        }
        if (all && !metoo) to = format_address(to);
    }
    // Recorded after routing and trimming, so the keys match the addresses as the fields will hold
    // them, and before any prompt, so that the alias expansion of an answer already knows which
    // addresses are a message's.
    note_new_addresses(*comp, to, user_keys);
    note_new_addresses(*comp, cc, user_keys);

    // The subject.
    const bool forwards = comp->comp_flags & (CF_FORWARD | CF_ATTACH_MESSAGES);
    const bool unedited = comp->comp_flags2 & CF2_UNEDITED;
    std::string subject = std::move(comp->fields[FIELD_SUBJECT]);
    comp->fields[FIELD_SUBJECT].clear();
    // Remembered before the forward text is put in, because from then on the subject is no longer
    // empty even though the user gave none.
    const bool subject_given = !subject.empty();
    if (!subject_given && forwards && !unedited) subject = CATMSG(23709);
    // A forward not marked unedited, or a reply that is not to ask for its subject, gets one from
    // the message. A forward keeps its text in front and asks for no "Re: " form; with no usable
    // message the subject stays as it is.
    if (!subject_given && ((forwards && !unedited) || ((comp->comp_flags & CF_REPLY) &&
                                                       !(comp->comp_flags & CF_ASK_SUBJECT)))) {
        comp->comp_flags &= ~CF_ASK_SUBJECT;
        const int cur = current_message_index(answered);
        if (cur >= 0) {
            const bool re = !forwards && (comp->comp_flags & CF_REPLY);
            if (std::optional<std::string> s = reply_subject(cur, re)) subject += *s;
        }
    } else if (!(comp->comp_flags & (CF_ASK_SUBJECT | CF_FORWARD | CF_ATTACH_MESSAGES)) &&
               (var_is_set("ask") || var_is_set("asksub"))) {
        comp->comp_flags |= CF_ASK_SUBJECT;
    }

    if (no_one_to_ask(*comp)) {
        comp->fields[FIELD_SUBJECT] = subject;
        comp->fields[FIELD_TO] = to;
        // The windows are asked only when To holds nothing but blanks. To and Subject are stored
        // beforehand because the prompt is handed the composition and not the local strings.
        if (!gui_on_terminal() && unedited && !(comp->comp_flags2 & CF2_FROM_QUEUE) &&
            skip_blanks(to).empty()) {
            if (gui_prompt_recipients(*comp) < 0) return -1;
        }
        // A draft without a subject is only marked here, since nobody is asked on this path.
        if (!comp->draft_file.empty() && subject.empty()) comp->comp_flags |= CF_ASK_SUBJECT;
        comp->fields[FIELD_CC] = cc;
        return 0;
    }

    // Asking at the terminal.
    if (!(comp->comp_flags2 & CF2_FROM_QUEUE)) {
        const bool was_empty = to.empty();
        // An offered To line is edited in place: text typed after it must
        // never run into the last address.  The first offer of a session
        // says so.
        bool& told = ov_state<ToLineNote>().told;
        const std::string prompt = was_empty || told ? std::string("To: ") : std::string(CATMSG(23711));
        if (!was_empty) told = true;
        std::string answer = prompt_header(prompt, to, true).value_or(std::string());
        // Only a line typed from nothing is normalized; an edited one is taken as it stands. A
        // prompt without an answer counts as an empty one.
        if (was_empty) answer = normalize_address_list(answer);
        if (answer.empty() && forwards && unedited) {
            comp->comp_flags2 &= ~CF2_UNEDITED;
            print(CATMSG(23710));
        }
        comp->fields[FIELD_TO] = answer.empty() ? answer : entered_addresses(*comp, answer);
    }
    if (!subject.empty() || (comp->comp_flags & CF_ASK_SUBJECT)) {
        // Only a missing subject that is to be asked for is passed as editable; one already worked
        // out goes to the prompt with editable off.
        const bool editable = subject.empty() && (comp->comp_flags & CF_ASK_SUBJECT);
        comp->fields[FIELD_SUBJECT] =
            prompt_header("Subject: ", subject, editable).value_or(std::string());
    }
    // A Cc that holds something is put to the prompt without being editable. An empty one is asked
    // for only with both the edit-headers flag and askcc.
    if (!cc.empty() || ((comp->comp_flags & CF_EDIT_HEADERS) && var_is_set("askcc"))) {
        const bool was_empty = cc.empty();
        std::string answer = prompt_header("Cc: ", cc, was_empty).value_or(std::string());
        if (was_empty) answer = normalize_address_list(answer);
        comp->fields[FIELD_CC] = entered_addresses(*comp, answer);
    }
    // Bcc is never asked for here: what it holds is expanded and checked, then shown.
    if (!comp->fields[FIELD_BCC].empty()) {
        comp->fields[FIELD_BCC] = entered_addresses(*comp, comp->fields[FIELD_BCC]);
        print("Bcc: %s\n", comp->fields[FIELD_BCC].c_str());
    }
    return 0;
}

void set_field_value(int n, std::string_view text, RecipientOrigin origin) {
    Composition* comp = comp_current();
    if (!comp) return;
    TaskScope quiet(TASK_START | TASK_QUIET, nullptr, 0, TASK_END | TASK_QUIET);
    const std::string name = field_header_name(*comp, n);
    // Several headers of the same name are joined first, so that the value shown or added to below
    // is the whole field.
    if (!(comp->comp_flags & CF_FIELDS_APART)) (void)merge_headers(comp->headers, name, ", ");
    const bool prompted = text.empty();
    std::string value(text);
    bool have_value = true;
    if (prompted) {
        std::optional<std::string> answer = prompt_header(name + ": ", field_text(*comp, n), true);
        have_value = answer && !answer->empty();
        if (have_value) value = std::move(*answer);
    }
    if (have_value && n != FIELD_SUBJECT) {
        value = normalize_address_list(value);
        // Must come before the expansion, which looks these keys up to choose between the
        // message's and the user's alias source.
        if (origin == RecipientOrigin::message) note_message_addresses(*comp, value);
        if (!value.empty() && expand_as_entered()) value = expand_field_aliases(*comp, value);
        if (std::optional<std::string> checked = directory_checked(*comp, value);
            checked && !checked->empty()) {
            value = std::move(*checked);
        } else {
            have_value = false;
        }
        // An answer to the prompt already contains the old value, which was offered for editing,
        // so it replaces the field. Given text is added: "a" in the field and "b" given make "a,
        // b".
        if (have_value && !prompted) {
            std::string current = field_text(*comp, n);
            if (!skip_blanks(current).empty()) value = current + ", " + value;
        }
        // The header name takes its share of the width: a name of two letters leaves 75 - 2 = 73.
        if (have_value) value = fold_addresses(value, 75 - name.size(), true);
    }
    if (have_value) {
        store_field(*comp, n, std::move(value));
    } else {
        if (gui_on_terminal() && n == FIELD_TO) print(CATMSG(23706));
        drop_field(*comp, n);
    }
    // Runs after storing and after dropping alike, so a field that vanished is announced too.
    notify_field(*comp, n);
}

void set_header(std::string_view name, std::string_view value, bool remove) {
    // With remove set even a name like "To" skips the field handling and is taken out of the
    // headers directly.
    if (!remove) {
        for (int n = 0; n < field_count; ++n) {
            if (ci_equal(name, field_names[static_cast<size_t>(n)])) {
                set_field_value(n, value);
                return;
            }
        }
    }
    Composition* comp = comp_current();
    if (!comp) return;
    HeaderNode* h = merge_headers(comp->headers, name, ", ");
    if (remove) {
        (void)remove_headers(comp->headers, name);
        return;
    }
    std::string v(value);
    if (v.empty()) {
        std::optional<std::string> answer =
            prompt_header(std::string(name) + ": ", h ? h->value : std::string(), true);
        // Without an answer the header keeps its value, though duplicates have been merged by now.
        // An empty answer is different: it is stored as an empty value.
        if (!answer) return;
        v = std::move(*answer);
    }
    if (h)
        h->value = std::move(v);
    else
        comp->headers.push_back(new_header(name, v));
}

strvec address_list_to_vec(std::string_view list) {
    strvec out;
    for (const AddressEntry& e : address_entries(list))
        if (e.kind == AddressKind::mailbox) out.emplace_back(e.raw(list));
    return out;
}

// Uses the same mailbox test as address_list_to_vec, and the two must stay alike for the count to
// match the list.
size_t count_addresses(std::string_view list) {
    size_t n = 0;
    for (const AddressEntry& e : address_entries(list))
        if (e.kind == AddressKind::mailbox) ++n;
    return n;
}
