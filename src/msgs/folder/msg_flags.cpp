/*
 * Reads, prints and changes the status bits and priorities of the current folder's messages,
 * decides which messages are hidden, and shows a message through the pager. Tables tie letters and
 * words to status bits. The command handler turns its words into one request, which is then either
 * applied to each listed message or, when it asks for no change, answered with a description of
 * each. Status changes made by the command or by displaying a message go through MsgChanges, which
 * takes the values from before the change, so these must be read first. The hidden group is not
 * touched by those paths; update_hidden works it out again from the status bits and the variable
 * hidden.
 */
#include "msgs/folder/msg_flags.h"

#include <strings.h>

#include <array>
#include <memory>
#include <span>

#include "general/catalog.h"
#include "general/report.h"
#include "general/strfmt.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/folder/copy_msg.h"
#include "msgs/folder/dates.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/header_access.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/msg_notices.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/interpose.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/pager.h"
#include "shell/var_effects.h"

namespace {

// What one letter does: the bits it turns on and the opposite ones it turns off. Removing a letter
// swaps the two roles (see apply).
struct LetterRow {
    char letter;
    uint32_t sets;
    uint32_t clears;
};

constexpr LetterRow letter_rows[] = {
    {'!', ARRIVED, 0},       {'x', ARRIVED, 0},       {'A', ATTACHMENT, 0},
    {'a', ATTACHMENT, 0},    {'D', DELETED, 0},       {'d', DELETED, 0},
    {'H', HIDDEN, UNHIDDEN}, {'h', HIDDEN, UNHIDDEN}, {'M', MIME, 0},
    {'N', UNREAD, OLD},      {'n', UNREAD, OLD},      {'O', OLD, 0},
    {'o', OLD, 0},           {'P', PRESERVED, 0},     {'R', OLD, UNREAD},
    {'S', SAVED, 0},         {'s', SAVED, 0},         {'U', UNREAD | OLD, 0},
    {'u', UNREAD | OLD, 0},  {'V', UNHIDDEN, HIDDEN}, {'v', UNHIDDEN, HIDDEN},
    {'f', FORWARDED, 0},     {'p', PRINTED, 0},       {'r', REPLIED, 0},
};

// The status text: one row per bit, from 0x1 upward.
struct TextRow {
    uint32_t bit;
    char letter;
    const char* name;  // null: catalogue text 24219
};
// The row order is the order of the letters in the text. UNREAD and OLD are absent because their
// letters depend on both bits together; flags_to_text handles them itself.
constexpr TextRow text_rows[] = {
    {ARRIVED, '!', nullptr},       {SAVED, 'S', "SAVED"},     {REPLIED, 'r', "REPLIED"},
    {FORWARDED, 'f', "FORWARDED"}, {PRINTED, 'p', "PRINTED"}, {DELETED, 'D', "DELETED"},
    {PRESERVED, 'P', "PRESERVED"},
};

// The words of the variable hidden and the status bits they hide.
struct HiddenWord {
    const char* word;
    uint32_t bits;
};
// ARRIVED in the row for "new" serves as a marker: update_hidden does not add it to its mask but
// switches on a test of its own.
constexpr HiddenWord hidden_words[] = {
    {"deleted", DELETED}, {"forwarded", FORWARDED}, {"preserved", PRESERVED},
    {"replied", REPLIED}, {"new", ARRIVED},         {"saved", SAVED},
    {"old", OLD},         {"unread", UNREAD},
};

// How the letters act: replace the nameable status, add to it, or take away from it.
enum class Mode { assign, add, remove };

// What the argument words of flags, hide or unhide asked for.
struct FlagsRequest {
    Mode mode = Mode::assign;
    uint32_t set = 0;
    uint32_t clear = 0;
    // True once a status letter was seen; without one, and without a mark to add or remove, the
    // messages are only described.
    bool letters = false;
    // The letter m was given: it stands for bit 0 of m_pri, not for a status bit.
    bool mark = false;
    bool list_given = false;
};

void describe(int i, const msg_rec& m) {
    gui_print(CATMSG(24221), i + 1, static_cast<long long>(m.m_offset),
              static_cast<long long>(m.m_lines), static_cast<long long>(m.m_size));
    (void)flags_to_text(m.m_flags, true);
    print_priorities(m);
    gui_print("\n");
    auto date = [](const std::string& packed) {
        // The newline at the end of the date text is cut off, so that both dates fit into one
        // formatted message.
        std::string text = date_to_ctime(packed);
        while (!text.empty() && text.back() == '\n') text.pop_back();
        return text;
    };
    gui_print(CATMSG(24222), date(m.m_date_sent).c_str(), date(m.m_date_recv).c_str());
}

// Changes one message in memory. In a read-only folder the bits change as well, but neither the
// folder nor the message is marked as needing an update.
void apply(const FlagsRequest& r, msg_folder& folder, msg_rec& m) {
    if (!(folder.mf_flags & MF_READONLY)) {
        folder.mf_flags |= MF_NEEDS_UPDATE;
        m.m_flags |= UPDATE;
    }
    switch (r.mode) {
        case Mode::assign:
            // Only the status the letters can name is replaced; what the message
            // is and where it lies stays.
            m.m_flags = ((m.m_flags & ~status_letter_bits()) | r.set) & ~r.clear;
            break;
        case Mode::add:
            m.m_flags = (m.m_flags | r.set) & ~r.clear;
            if (r.mark) m.m_pri |= 1;
            break;
        case Mode::remove:
            // The roles are swapped: removing R takes OLD away and sets UNREAD, so a read message
            // becomes new again.
            m.m_flags = (m.m_flags & ~r.set) | r.clear;
            if (r.mark) m.m_pri &= ~uint32_t{1};
            break;
    }
}

}  // namespace

// The bits that an assignment may wipe. It is derived from letter_rows, so a new row there widens
// it; ATTACHMENT and MIME are left out because they describe the content of the message.
uint32_t status_letter_bits() {
    uint32_t bits = 0;
    for (const LetterRow& r : letter_rows) bits |= r.sets | r.clears;
    return bits & ~(ATTACHMENT | MIME);
}

// Adds the bits of one letter to what `set` and `clear` already hold, so a caller can feed it a
// whole word. With a null `clear` the opposite bits are dropped from `set` at once, and the later
// letter wins: O then N leaves UNREAD alone. An unknown letter returns false and changes nothing.
bool flag_letter_to_bits(char letter, uint32_t& set, uint32_t* clear) {
    for (const LetterRow& r : letter_rows) {
        if (r.letter != letter) continue;
        set |= r.sets;
        if (clear)
            *clear |= r.clears;
        else
            set &= ~r.clears;
        return true;
    }
    return false;
}

// Returns the status letters; with `verbose` it also prints the names, separated by blanks, and
// prints nothing when there are none.
std::string flags_to_text(uint32_t status, bool verbose) {
    std::string text;
    std::string names;
    auto add = [&](char letter, const char* name) {
        text += letter;
        if (!verbose) return;
        if (!names.empty()) names += ' ';
        names += name;
    };
    for (const TextRow& r : text_rows) {
        if (status & r.bit) add(r.letter, r.name ? r.name : CATMSG(24219));
    }
    // The two bits together give the state: UNREAD alone yields N, both yield UO, OLD alone yields
    // R, and neither yields no letter.
    if (status & UNREAD) {
        if (status & OLD)
            add('U', "UNREAD");
        else
            add('N', "NEW");
    }
    if (status & OLD) {
        if (status & UNREAD)
            add('O', "OLD");
        else
            add('R', "READ");
    }
    if (status & ATTACHMENT) add('A', "ATTACHMENT");
    if (status & MIME) add('M', "MIME");
    if (status & HIDDEN) add('H', "HIDDEN");
    if (verbose && !names.empty()) gui_print("%s ", names.c_str());
    return text;
}

// Bit 0 is the mark, shown as a plus sign; bits 1 to 31 are numbered priorities, and one without a
// name is skipped.
void print_priorities(const msg_rec& msg) {
    if (msg.m_pri & 1) gui_print("+ ");
    for (int i = 1; i <= 31; ++i) {
        if (!(msg.m_pri & (uint32_t{1} << i))) continue;
        const std::string name = priority_name(i).value_or("");
        if (!name.empty()) gui_print("%s ", name.c_str());
    }
}

// Handles flags, hide and unhide, told apart by argv[0]. The last two start with HIDDEN already in
// the request and differ only in the mode.
int ov_flags(int argc, strvec& argv, msg_group* group) {
    const std::string_view command = argv[0];
    FlagsRequest r;
    if (command == "hide" || command == "unhide") {
        r.set = HIDDEN;
        r.clear = UNHIDDEN;
        r.letters = true;
        r.mode = command == "hide" ? Mode::add : Mode::remove;
    }
    msg_group local;
    msg_group& g = group ? *group : local;
    // At least 1, so that the subtraction below cannot wrap around to a huge size.
    const size_t count = static_cast<size_t>(std::max(argc, 1));
    std::span<const Word> words(argv.data() + 1, count - 1);
    for (size_t w = 0; w < words.size();) {
        const std::string& word = words[w];
        size_t c = 0;
        // Reads the word as modes and letters up to the first character that is neither. In "flags
        // +r 3-5" the word "+r" is used up here, while "3-5" stops at its first character and goes
        // to get_msg_list.
        for (; c < word.size(); ++c) {
            const char ch = word[c];
            if (ch == '+') {
                r.mode = Mode::add;
            } else if (ch == '-') {
                r.mode = Mode::remove;
            } else if (ch == '\\') {
            } else if (ch == 'm') {
                r.mark = true;
            } else if (flag_letter_to_bits(ch, r.set, &r.clear)) {
                r.letters = true;
            } else {
                break;
            }
        }
        if (c == word.size()) {
            ++w;
            continue;
        }
        const int used = get_msg_list(words.subspan(w), g);
        if (used < 0) return -1;
        if (used == 0) {
            // word[c] exists here: a word read to its end has already been skipped above.
            error_message(MSG_WARNING, CATMSG(24220), word[c]);
            return -1;
        }
        r.list_given = true;
        // A message list may span several words; go on after those it used.
        w += static_cast<size_t>(used);
    }
    // Taking HIDDEN away would otherwise set UNHIDDEN through the swapped roles in apply, and
    // update_hidden would then show the message whatever the variable hidden says.
    if (r.mode == Mode::remove && (r.set & HIDDEN)) r.clear &= ~UNHIDDEN;
    // With piped input and no list, the group is used as it came in.
    if (!r.list_given && !(ov_engine().engine_flags & EF_INPUT_PIPED)) {
        if (get_msg_list({}, g) < 0) return -1;
    }

    msg_folder& folder = current_folder();
    // A mark without + or - changes nothing by itself, so "flags m" only describes.
    const bool change = r.letters || (r.mark && r.mode != Mode::assign);
    const int cnt = folder.mf_group.msg_cnt;
    MsgChanges changes(folder);
    for (int i = msg_group_next(-1, g); i >= 0 && i < cnt; i = msg_group_next(i, g)) {
        msg_rec& m = folder.mf_msgs[static_cast<size_t>(i)];
        if (change) {
            const uint32_t was = m.m_flags, was_pri = m.m_pri;
            apply(r, folder, m);
            changes.note(i, was, was_pri);
        } else {
            describe(i, m);
        }
    }
    changes.notify();
    return 0;
}

// Brings mf_hidden in line with the status bits. `count` receives the number of messages newly
// hidden, and the result is the number that came back into view; with the GUI on the terminal both
// are 0 and the group stays as it is.
int update_hidden(msg_folder& folder, int& count) {
    count = 0;
    if (gui_on_terminal()) return 0;
    uint32_t mask = HIDDEN;
    bool hide_new = false;
    if (const char* value = get_var("hidden")) {
        std::string_view v(value);
        size_t i = 0;
        while (i < v.size()) {
            size_t j = v.find_first_of("\t ,", i);
            if (j == std::string_view::npos) j = v.size();
            std::string_view word = v.substr(i, j - i);
            for (const HiddenWord& h : hidden_words) {
                // The lengths must agree first, since strncasecmp looks only at the length of the
                // word: "ne" would otherwise match "new". The empty word between two separators
                // matches nothing for the same reason.
                if (word.size() != std::char_traits<char>::length(h.word) ||
                    strncasecmp(word.data(), h.word, word.size()) != 0)
                    continue;
                if (h.bits == ARRIVED)
                    hide_new = true;
                else
                    mask |= h.bits;
            }
            i = j + 1;
        }
    }
    int left = 0;
    const int cnt = folder.mf_group.msg_cnt;
    for (int i = 0; i < cnt && static_cast<size_t>(i) < folder.mf_msgs.size(); ++i) {
        const uint32_t f = folder.mf_msgs[static_cast<size_t>(i)].m_flags;
        // The word new hides a message with ARRIVED or UNREAD, but not one that is also OLD or
        // DELETED: UNREAD with OLD needs the word unread or old.
        bool hide = (f & mask) || (hide_new && (f & (ARRIVED | UNREAD)) && !(f & (DELETED | OLD)));
        // An explicit UNHIDDEN overrides both the mask and HIDDEN itself.
        if (f & UNHIDDEN) hide = false;
        if (hide) {
            if (!msg_group_add(folder.mf_hidden, i)) continue;
            ++count;
        } else if (msg_group_test(folder.mf_hidden, i)) {
            msg_group_remove(folder.mf_hidden, i);
            ++left;
        }
    }
    return left;
}

// Shows message n (counted from 0) and marks it read. Gives -1 for a number out of range, 0 when
// no message frame is available, the answer or hook result that stopped it, else the result of
// pager_end.
int display_msg(int n, uint32_t copy_flags, uint32_t pager_flags) {
    msg_folder& folder = current_folder();
    if (n < 0 || n >= folder.mf_group.msg_cnt) return -1;
    if (!gui_msg_frame_available()) return 0;
    msg_rec* m = &folder.mf_msgs[static_cast<size_t>(n)];
    // Taken before a possible undelete, so that the notice below covers that change too.
    const uint32_t was = m->m_flags;
    if ((m->m_flags & DELETED) && !get_var("show_deleted")) {
        const int answer = ask_confirm(7, CATMSG(24150), n + 1);
        if (answer != 1) return answer;
        const int hooks = run_operation_hooks("undelete", n, nullptr);
        if (hooks < 0) return hooks;
        // The hook may have changed the folder or its message list, so the old pointer must not be
        // used; the same holds after the display hook.
        m = &current_folder().mf_msgs[static_cast<size_t>(n)];
        m->m_flags &= ~DELETED;
    }
    if (const int hooks = run_operation_hooks("display", n, nullptr); hooks < 0) return hooks;
    msg_folder& f = current_folder();
    if (n >= f.mf_group.msg_cnt) return -1;
    m = &f.mf_msgs[static_cast<size_t>(n)];
    m->m_flags |= OLD | UPDATE;
    if (m->m_flags & (UNREAD | ARRIVED)) {
        m->m_flags &= ~(UNREAD | ARRIVED);
        f.mf_flags |= MF_NEEDS_UPDATE;
    }
    // Only a folder that stayed the one the message was taken from has it
    // changed (a hook may have moved to another).
    if (&f == &folder) {
        MsgChanges read(f);
        read.note(n, was, m->m_pri);
        read.notify();
    }

    uint32_t flags = copy_flags | COPY_DISPLAY | COPY_DROP_SEPARATORS;
    if (flags & COPY_TOP_LINES) flags |= COPY_BODY_ONLY;
    std::unique_ptr<Pager> pager = pager_start(PAGER_MESSAGE);
    // No paging for a message that fits in crt_lines or when only the top lines are wanted. The
    // pager's flags are set before pager_open, so they are in place when it starts.
    if ((copy_flags & DISPLAY_NO_PAGING) || m->m_lines <= var_words().crt_lines ||
        (flags & COPY_TOP_LINES))
        pager->flags |= PAGER_NO_PAGING;
    if (pager_flags & DISPLAY_NEW_WINDOW) pager->flags |= PAGER_NEW_WINDOW;
    pager_open(*pager);
    if (gui_on_terminal()) {
        // Only the first ten characters count, in either case, so a type that merely begins with
        // text/plain is not announced as having parts.
        const bool parts =
            m->m_attach && strncasecmp(m->m_attach->type.c_str(), "text/plain", 10) != 0;
        const char* with = parts ? CATMSG(24154) : "";
        const std::string head =
            (flags & COPY_TOP_LINES)
                ? str_format(CATMSG(24152), n + 1, static_cast<long long>(m->m_lines), with)
                : str_format(CATMSG(24153), n + 1, static_cast<long long>(m->m_lines), with);
        pager_write(*pager, head);
    }
    (void)copy_msg(n, nullptr, flags);
    return pager_end(std::move(pager));
}

namespace {

// The three names share one handler, which compares argv[0] with "hide" and "unhide"; under
// another name it would act as flags does.
constexpr CommandEntry msg_flags_rows[] = {
    {"flags", ov_flags, CMD_NEEDS_MSGS},
    {"hide", ov_flags, CMD_NEEDS_MSGS},
    {"unhide", ov_flags, CMD_NEEDS_MSGS},
};

}  // namespace

void register_msg_flags_commands() {
    register_commands(msg_flags_rows);
}
