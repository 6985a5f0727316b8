/*
 * Reads and changes the subject, recipients, priority and return receipt of a composition, and
 * asks for header values on the terminal. CF_FIELDS_APART decides whether a field lives in the
 * text array or in the header list, so field access goes through functions that test the flag. An
 * added address passes from add_compose_field through set_compose_field, which normalizes and
 * folds it, to store_field and then notify_field. store_field and drop_field announce nothing, so
 * whoever calls them directly must also call notify_field. Priority and receipt are kept in
 * headers whatever the flag says.
 */
#include "msgs/compose/compose_fields.h"

#include <algorithm>

#include "general/callback.h"
#include "general/catalog.h"
#include "general/ov_strings.h"
#include "msgs/addr/addrs.h"
#include "msgs/compose/recipients.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/macros.h"
#include "shell/msgout.h"
#include "shell/task.h"

namespace {

// Both CF_FORWARD and CF2_UNEDITED are needed. CF2_FROM_QUEUE rules a resend out, so a queued
// message keeps its plain To, Cc and Bcc names.
bool is_resend(const Composition& comp) {
    return (comp.comp_flags & CF_FORWARD) && (comp.comp_flags2 & CF2_UNEDITED) &&
           !(comp.comp_flags2 & CF2_FROM_QUEUE);
}

Composition* or_current(Composition* comp) {
    return comp ? comp : comp_current();
}

void notify_compose_state() {
    (void)call_callbacks("compose_state", CB_VARIABLE, 1, nullptr);
}

// A line end and the blanks after it become one blank.
std::string unfold(std::string_view text) {
    // Keeps a folded value on one input line: "a,\n\t b" becomes "a, b".
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            while (i + 1 < text.size() && is_blank(text[i + 1])) ++i;
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

std::string field_header_name(const Composition& comp, int n) {
    // n must be 0 to 4, as it indexes the table unchecked. Subject and Fcc keep their names even
    // in a resend.
    const std::string_view base = field_names[static_cast<size_t>(n)];
    if ((n == FIELD_TO || n == FIELD_CC || n == FIELD_BCC) && is_resend(comp))
        return "Resent-" + std::string(base);
    return std::string(base);
}

std::string field_text(const Composition& comp, int n) {
    if (comp.comp_flags & CF_FIELDS_APART) return comp.fields[static_cast<size_t>(n)];
    const HeaderNode* h = find_header(comp.headers, field_header_name(comp, n));
    return h ? h->value : std::string();
}

void store_field(Composition& comp, int n, std::string text) {
    if (comp.comp_flags & CF_FIELDS_APART) {
        comp.fields[static_cast<size_t>(n)] = std::move(text);
        return;
    }
    const std::string name = field_header_name(comp, n);
    // Repeated headers of this name are merged first, so that the assignment at the end leaves no
    // second one holding an older value.
    HeaderNode* h = merge_headers(comp.headers, name, n == FIELD_SUBJECT ? "\n\t" : ", ");
    if (!h) {
        comp.headers.push_back(new_header(name, ""));
        h = &comp.headers.back();
    }
    h->value = std::move(text);
}

void drop_field(Composition& comp, int n) {
    if (comp.comp_flags & CF_FIELDS_APART) {
        comp.fields[static_cast<size_t>(n)].clear();
        return;
    }
    (void)remove_headers(comp.headers, field_header_name(comp, n));
}

void notify_field(Composition& comp, int n) {
    (void)call_callbacks(n == FIELD_SUBJECT ? "subject" : "recipients", CB_COMPOSITION, n, &comp);
}

void set_compose_field(Composition& comp, int n, const std::optional<strvec>& values) {
    // Once the headers are assembled, a header with an empty value still counts as text here:
    // clearing such a field goes on to store and announce.
    const bool has_text = (comp.comp_flags & CF_FIELDS_APART)
                              ? !comp.fields[static_cast<size_t>(n)].empty()
                              : find_header(comp.headers, field_header_name(comp, n)) != nullptr;
    if (!values && !has_text) return;
    TaskScope quiet(TASK_START | TASK_QUIET, nullptr, 0, TASK_END | TASK_QUIET);
    std::string text;
    if (values && !values->empty()) {
        if (n == FIELD_SUBJECT) {
            text = values->front();
        } else {
            const std::string name = field_header_name(comp, n);
            // The width leaves room for the header name on the first line: 73 columns for To, 65
            // for Resent-Bcc.
            text = fold_addresses(normalize_address_list(vec_join(*values, ", ")), 75 - name.size(),
                                  true);
        }
    }
    // Stored before it is announced, because the callbacks are handed the composition and may read
    // the new value from it.
    store_field(comp, n, std::move(text));
    notify_field(comp, n);
}

std::optional<strvec> get_compose_field(const Composition& comp, int n) {
    const std::string text = field_text(comp, n);
    if (text.find_first_not_of(" \t\n\r") == std::string::npos) return std::nullopt;
    // The subject goes back as stored, with its folds and outer blanks.
    if (n == FIELD_SUBJECT) return strvec{text};
    strvec v = address_list_to_vec(text);
    // unique drops only neighbouring repeats, so the sort has to come first: "b, a, b" gives a, b.
    // The order in the header is lost.
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    // Text that is not blank can still yield no address, and then counts as an empty field.
    if (v.empty()) return std::nullopt;
    return v;
}

void add_compose_field(Composition& comp, int n, std::string_view value) {
    // The subject is refused because set_compose_field keeps only the first value of field 0, so
    // the addition would be lost.
    if (n < FIELD_TO || n >= field_count) return;
    strvec values;
    std::string current = field_text(comp, n);
    // A blank field is left out, or the joined list would begin with an empty entry before ", ".
    if (!skip_blanks(current).empty()) values.push_back(std::move(current));
    values.emplace_back(value);
    set_compose_field(comp, n, values);
}

void set_priority(Composition* comp, std::optional<std::string_view> text) {
    comp = or_current(comp);
    if (!comp) return;
    HeaderList& list = comp->headers;
    (void)merge_headers(list, "Priority", " ");
    (void)merge_headers(list, "X-Ov-Priority", " ");
    if (!text || text->empty()) {
        (void)remove_headers(list, "Priority");
        (void)remove_headers(list, "X-Ov-Priority");
    } else {
        // The size counts leading blanks: "1" goes to Priority, while "high" and " 1" go to
        // X-Ov-Priority, the latter stored as "1". The other header must go, since get_priority
        // looks at X-Ov-Priority first and a leftover there would hide a new Priority.
        const bool long_form = text->size() >= 2;
        const std::string_view keep = long_form ? "X-Ov-Priority" : "Priority";
        (void)remove_headers(list, long_form ? "Priority" : "X-Ov-Priority");
        HeaderNode* h = find_header(list, keep);
        if (!h) {
            list.push_back(new_header(keep, ""));
            h = &list.back();
        }
        h->value = std::string(skip_blanks(*text));
    }
    notify_compose_state();
}

std::string get_priority(const Composition* comp) {
    if (!comp) comp = comp_current();
    if (!comp) return {};
    const HeaderNode* h = find_header(comp->headers, "X-Ov-Priority");
    if (!h) h = find_header(comp->headers, "Priority");
    return h ? std::string(skip_blanks(h->value)) : std::string();
}

void set_return_receipt(Composition* comp, bool on, std::optional<std::string_view> address) {
    comp = or_current(comp);
    if (!comp) return;
    HeaderList& list = comp->headers;
    HeaderNode* h = merge_headers(list, "Return-Receipt-To", ", ");
    if (on) {
        // The two flags are kept opposite. Neither is set until the receipt is first turned on or
        // off, which is distinct from an explicit off.
        comp->comp_flags2 |= CF2_RETURN_RECEIPT;
        comp->comp_flags2 &= ~CF2_RETURN_RECEIPT_OFF;
        if (!h) {
            auto at = std::find_if(list.begin(), list.end(),
                                   [](const HeaderNode& n) { return ci_equal(n.name, "Date"); });
            // Steps past Date so that the insertion lands after it; without a Date header, end()
            // stays and the new header goes last.
            if (at != list.end()) ++at;
            h = &*list.insert(at, new_header("Return-Receipt-To", ""));
        }
        if (address && !skip_blanks(*address).empty())
            comp->receipt_address = std::string(*address);
        // Also overwrites the value of a header that was already there. With no address given, the
        // remembered one is used, so off followed by on restores it.
        h->value = comp->receipt_address;
    } else {
        comp->comp_flags2 &= ~CF2_RETURN_RECEIPT;
        comp->comp_flags2 |= CF2_RETURN_RECEIPT_OFF;
        (void)remove_headers(list, "Return-Receipt-To");
    }
    notify_compose_state();
}

std::optional<std::string> prompt_header(std::string_view prompt, std::string_view initial,
                                         bool editable) {
    EngineState& st = ov_engine();
    if (!gui_on_terminal()) return std::nullopt;
    std::string answer;
    // Remembered so that a prompt made from within compose mode does not switch that mode off when
    // it returns.
    const bool was_composing = (st.engine_flags & EF_COMPOSE_MODE) != 0;
    st.engine_flags |= EF_COMPOSE_MODE;
    long n;
    if (editable) {
        if (!initial.empty()) {
            if (st.engine_flags & EF_TERM_MODES)
                print(CATMSG(23704));
            else
                (void)push_macro(unfold(initial));
        }
        // The pushed text is already waiting as input, so the read begins with it as if the user
        // had typed it.
        n = gui_read_line(prompt, answer);
    } else {
        // The precision arguments are needed because a string_view need not end in a null
        // character.
        print("%.*s%.*s", static_cast<int>(prompt.size()), prompt.data(),
              static_cast<int>(initial.size()), initial.data());
        std::string rest;
        n = gui_read_line("", rest);
        if (n >= 0) answer = std::string(initial) + rest;
    }
    if (!was_composing) st.engine_flags &= ~EF_COMPOSE_MODE;
    // End of input still returns a string, though an empty one; nullopt is kept for the case where
    // no terminal is read.
    if (n < 0) {
        print("\n");
        answer.clear();
    }
    if (st.debug_level > 1) debug_print(CATMSG(23705), answer.c_str());
    return answer;
}
