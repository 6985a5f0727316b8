/*
 * Lets scripts and front ends work on compositions by named actions, and gives the state of
 * composition, message and folder as comma-separated words. ov_compcmd picks a composition, finds
 * the action in a table, joins the arguments as its row says and usually passes an escape line to
 * compose_escape, with that composition resumed around the call. Sending and the compose loop are
 * reached through ComposeActionHooks. compose_state_value and set_compose_state share one table of
 * names and flag bits, and install_compose_action_hooks ties these values to the shell's
 * variables.
 */
#include "msgs/cmds/compose_actions.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "general/callback.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "general/quote.h"
#include "general/strfmt.h"
#include "general/report.h"
#include "msgs/compose/compose_escape.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/header_list.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "msgs/folder/msg_list.h"
#include "msgs/mime/part_class.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/interpose.h"
#include "shell/msgout.h"
#include "shell/pager.h"
#include "shell/script.h"
#include "shell/var_assign.h"
#include "shell/var_hooks.h"

namespace {

constexpr CompAction actions[] = {
    {' ', "append-text", 0x20},
    {' ', "insert-text", 0x20},
    {'\n', "append-line", 0x120},
    {'\n', "insert-line", 0x120},
    {'\x01', "attach-info", 0x0},
    {'\x02', "interpose", 0x0},
    {'\x03', "spell", 0x40},
    {'\x04', "approx-size", 0x80},
    {'$', nullptr, 0x1},
    {'.', "send", 0x40},
    {'.', "send-message", 0x40},
    {':', nullptr, 0x1},
    {'A', "attach", 0x12},
    {'A', "attach-file", 0x12},
    {'a', "save", 0x82},
    {'a', "save-to-file", 0x82},
    {'b', "bcc", 0x120},
    {'b', "blind-carbon", 0x120},
    {'c', "cc", 0x120},
    {'c', "carbon-copy", 0x120},
    {'C', "check", 0x40},
    {'C', "address-check", 0x40},
    {'C', "directory-check", 0x40},
    {'D', "address-book", 0x108},
    {'D', "directory", 0x108},
    {'D', "directory-service", 0x108},
    {'d', "draft", 0x82},
    {'d', "save-draft", 0x82},
    {'E', "erase", 0x40},
    {'e', "edit", 0x108},
    {'e', "edit-message", 0x108},
    {'F', "use-fortune", 0x102},
    {'F', "fortune", 0x102},
    {'f', "forward", 0x104},
    {'f', "forward-unindented", 0x104},
    {'H', "insert-header", 0x20},
    {'H', "set-header", 0x20},
    {'H', "header", 0x20},
    {'h', nullptr, 0x1},
    {'I', "insert-message", 0x104},
    {'i', "include-message", 0x104},
    {'i', "include", 0x104},
    {'L', "log", 0x182},
    {'L', "logging", 0x182},
    {'l', "record", 0x182},
    {'M', "forward-attached", 0x104},
    {'M', "message-attached", 0x104},
    {'m', "insert-message", 0x104},
    {'O', "sort-addresses", 0x108},
    {'P', "preview", 0x2},
    {'p', "pager", 0x108},
    {'q', "cancel", 0x40},
    {'q', "quit", 0x40},
    {'R', "return-receipt", 0x1a0},
    {'R', "return-receipt-to", 0x1a0},
    {'R', "receipt", 0x1a0},
    {'r', "insert-file", 0x82},
    {'S', "use-signature", 0x182},
    {'S', "signature", 0x182},
    {'s', "subject", 0x120},
    {'T', "transport-via", 0x8},
    {'t', "to", 0x120},
    {'u', nullptr, 0x1},
    {'v', "edit-visual", 0x108},
    {'w', "write", 0x82},
    {'w', "write-to-file", 0x82},
    {'x', "kill", 0x40},
    {'z', "suspend", 0x40},
    {'|', "pipe", 0x8},
    {'\0', "get-header", 0x80},
};
// Adding or removing a row means changing this number as well.
static_assert(std::size(actions) == 70);

// Tells which of a composition's two flag words holds the bit; flag_word turns the number into the
// field.
struct StateName {
    const char* name;
    int word;  // 0 comp_flags, 1 comp_flags2
    uint32_t bit;
};

// The order here is the order of the words in compose_state_value, and matching in
// set_compose_state uses the same names.
constexpr StateName state_names[] = {
    {"active", 0, CF_ACTIVE},
    {"autosign", 1, CF2_AUTOSIGN},
    {"autoformat", 0, CF_AUTOFORMAT},
    {"return_receipt", 1, CF2_RETURN_RECEIPT},
    {"edit_headers", 0, CF_EDIT_HEADERS},
    {"record_msg", 1, CF2_RECORD_MSG},
    {"sort_addresses", 0, CF_SORT_ADDRESSES},
    {"directory_check", 0, CF_DIRECTORY_CHECK},
    {"sendtime_check", 0, CF_SENDTIME_CHECK},
    {"log_msg", 1, CF2_LOG_MSG},
    {"verbose", 1, CF2_VERBOSE},
    {"synchronous", 1, CF2_SYNCHRONOUS},
    {"autoclear", 0, CF_AUTOCLEAR},
    {"record_user", 1, CF2_RECORD_USER},
    {"confirm_send", 0, CF_CONFIRM_SEND},
};

struct ActionState {
    ComposeActionHooks hooks;
};

// Returns a reference, so the same call serves for testing a bit and for changing it.
uint32_t& flag_word(Composition& c, int word) {
    return word == 0 ? c.comp_flags : c.comp_flags2;
}

bool piped() {
    return (ov_engine().engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED)) != 0;
}

// The composition stays owned by comp_list. Names are compared exactly, and null means that none
// has this name.
Composition* composition_named(std::string_view name) {
    for (const std::unique_ptr<Composition>& c : compose_state().comp_list)
        if (c->name == name) return c.get();
    return nullptr;
}

// The argument words joined as the row says.
std::string joined(const CompAction& row, std::span<const Word> words) {
    if (words.empty()) return std::string();
    if (row.flags & CA_FIRST_WORD) return words[0];
    std::string out;
    for (const Word& w : words) {
        if (!out.empty()) out += ' ';
        if ((row.flags & CA_JOIN_ESCAPED) && words.size() > 1)
            out += quote_specials(w);
        else if ((row.flags & CA_JOIN_QUOTED) && !(row.flags & CA_JOIN_BLANKS))
            out += quote_word(w, 0).value_or(std::string(w));
        else
            out += w;
    }
    return out;
}

std::string field_or_empty(const Composition& c, int n) {
    return field_text(c, n);
}

// Keeps the columns aligned: a one-character name gets an extra blank, and the To text is cut or
// padded to 20 characters and followed by "..." or three blanks. A To of 25 characters thus shows
// its first 20 and the dots.
std::string job_line(const Composition& c, bool marker) {
    const std::string to = field_or_empty(c, FIELD_TO);
    const std::string subject = field_or_empty(c, FIELD_SUBJECT);
    const bool current = &c == comp_current();
    if (marker)
        return str_format(" [%s]%s %c To: %-20.20s%s   %-36.36s\n", c.name.c_str(), c.name.size() == 1 ? " " : "",
                          current ? '+' : ' ', to.c_str(), to.size() > 20 ? "..." : "   ", subject.c_str());
    return str_format(" [%s]%s   To: %-20.20s%s   %-36.36s\n", c.name.c_str(), c.name.size() == 1 ? " " : "",
                      to.c_str(), to.size() > 20 ? "..." : "   ", subject.c_str());
}

int list_jobs() {
    std::vector<std::string> lines;
    for (const std::unique_ptr<Composition>& c : compose_state().comp_list) lines.push_back(job_line(*c, true));
    if (lines.empty()) {
        print("%s", CATMSG(23839));
        return piped() ? -1 : 0;
    }
    // Sorted as text, and the lines begin with the name, so job 10 comes before job 2.
    std::sort(lines.begin(), lines.end());
    std::unique_ptr<Pager> pager = pager_start(PAGER_BINDINGS);
    for (const std::string& l : lines) pager_write(*pager, l);
    (void)pager_end(std::move(pager));
    return piped() ? -1 : 0;
}

// Refused while a composition is already being written at the terminal. The argument may be
// written "%2" or "2"; without one the current composition is taken.
int resume_job(const strvec& argv) {
    if (!gui_on_terminal()) return -1;
    if (in_compose_mode()) {
        print("%s", CATMSG(23840));
        return -1;
    }
    Composition* target = nullptr;
    if (argv.size() > 1) {
        std::string_view name = argv[1];
        if (name.starts_with("%")) name.remove_prefix(1);
        target = composition_named(name);
        if (!target) {
            error_message(MSG_WARNING, CATMSG(23844), std::string(name).c_str());
            return -1;
        }
    } else {
        target = comp_current();
        if (!target) {
            error_message(MSG_WARNING, "%s", CATMSG(23842));
            return -1;
        }
    }
    // Has to come before the compose loop, which is given no composition and so depends on the one
    // made current here.
    resume_composition(*target);
    print("%s", job_line(*target, false).c_str());
    print("%s", CATMSG(23836));
    const ComposeActionHooks& h = compose_action_hooks();
    // Without a loop installed, the composition stays resumed and the command counts as done.
    if (!h.compose_loop) return 0;
    return h.compose_loop();
}

}  // namespace

ComposeActionHooks& compose_action_hooks() {
    return ov_state<ActionState>().hooks;
}

const CompAction* find_compose_action(std::string_view name) {
    for (const CompAction& row : actions)
        if (row.name && ci_equal(row.name, name)) return &row;
    return nullptr;
}

// Accepts "compcmd action words" for the current composition and "compcmd % name action words" for
// a named one. The checks come first and change nothing. After them the target is resumed if
// needed, the escape is run, a send is carried out through the hook, and a target resumed here is
// suspended again.
int ov_compcmd(int argc, strvec& argv, msg_group* group) {
    EngineState& st = ov_engine();
    // Index of the action word: 1 in the short form, 3 after "% name".
    size_t at = 1;
    Composition* target = comp_current();
    if (static_cast<size_t>(argc) > 2 && argv[1] == "%") {
        target = composition_named(argv[2]);
        if (!target) {
            error_message(MSG_WARNING, CATMSG(24348), argv[2].c_str());
            return -1;
        }
        at = 3;
    }
    if (!target) {
        error_message(MSG_WARNING, "%s", CATMSG(24349));
        return -1;
    }
    if (at >= argv.size()) {
        error_message(MSG_WARNING, "%s", CATMSG(24350));
        return -1;
    }
    Composition* current = comp_current();
    // While the send hooks of the current composition run, commands for another composition are
    // refused, as they would switch the current one in the middle of the send.
    if (current && (current->comp_flags & CF_IN_SEND_HOOK) && target != current) return -1;
    if (target->busy) {
        error_message(MSG_WARNING, CATMSG(23837), target->name.c_str());
        return -1;
    }

    std::string action = argv[at];
    bool off = false;
    // "return-receipt:off" becomes the action "return-receipt" with `off` set, which later puts
    // "!" after the escape letter. Other text after the colon is cut away and has no effect.
    if (const size_t colon = action.find(':'); colon != std::string::npos) {
        off = ci_equal(std::string_view(action).substr(colon + 1), "off");
        action.erase(colon);
    }
    const CompAction* row = find_compose_action(action);
    if (!row) {
        error_message(MSG_WARNING, CATMSG(24351), action.c_str());
        return -1;
    }
    std::span<const Word> words = std::span<const Word>(argv).subspan(at + 1);
    // One word that is message data is enough to mark the whole argument, which then is given to
    // compose_escape with a source other than the user.
    bool message_text = false;
    for (const Word& w : words) message_text = message_text || is_data(w);

    std::string text;
    if (!(row->flags & CA_NO_ARGUMENTS)) {
        // The words are read as a message list and written back as plain text. That text is built
        // here from message numbers, so the mark for message data is dropped.
        if (row->flags & CA_MESSAGE_LIST) {
            msg_group list;
            if (!msg_group_init(list, current_folder().mf_group.msg_cnt)) return -1;
            if (!words.empty() && get_msg_list(words, list) < 0) return -1;
            if (!words.empty()) text = msg_group_to_str(list);
            message_text = false;
        } else if (!words.empty()) {
            text = joined(*row, words);
        } else if (!(row->flags & CA_OPTIONAL_ARG)) {
            error_message(MSG_WARNING, CATMSG(24352), row->name);
            return -1;
        }
    }

    // Taken before the escape runs, because the composition may no longer exist afterwards.
    const bool in_hook = (target->comp_flags & CF_IN_SEND_HOOK) != 0;
    // The escape may end the composition (a compose window sends or
    // closes it): afterwards it is known only by its name.
    const std::string target_name = target->name;
    // Looks the name up again and compares pointers, so `target` is not dereferenced unless it is
    // still in the list. Code after the escape has to ask this before using it.
    const auto alive = [&] { return composition_named(target_name) == target; };
    // Remembers whether the target was already being written; only one resumed by this command is
    // suspended again at the end.
    const bool was_composing = in_compose_mode() && comp_current() == target;
    if (!was_composing) resume_composition(*target);

    int result = ESCAPE_DONE;
    if (row->escape == '\0') {
        // Gives its answer through the variable header_value. The variable is unset when the
        // header is absent, so a value from an earlier call does not remain.
        if (std::optional<std::string> value = merged_value(target->headers, text, ", "))
            (void)set_data_var("header_value", *value);
        else
            (void)unset_var(OptionListId::set_options, "header_value");
    } else {
        const char esc = escape_char();
        std::string line;
        EscapeSource source = EscapeSource::user;
        if (row->escape == ' ' || row->escape == '\n') {
            line = text;
            if (message_text) {
                // Text of the user that begins with the escape character gets it doubled, so that
                // it is taken as text: with "~" as the character, "~hi" is passed as "~~hi".
                // Message data is not doubled; its source tells compose_escape how to treat it.
                source = EscapeSource::message_text;
            } else if (!line.empty() && line[0] == esc) {
                line.insert(line.begin(), esc);
            }
            if (row->escape == '\n') {
                // The line forms pass the text and then an empty line, the second one only if the
                // first went through. The common call below is skipped for them, so the text is
                // not entered twice.
                result = compose_escape(line, false, source);
                if (result == ESCAPE_DONE) result = compose_escape("", false, EscapeSource::message_text);
                line.clear();
            }
        } else {
            // Builds what a user would type: with "~" as the escape character, "subject" with "Hi"
            // gives "~s Hi", and "return-receipt:off" gives "~R! " with nothing after the blank.
            line = std::string(1, esc) + row->escape + (off ? "!" : "") + " " + text;
            if (message_text) source = EscapeSource::message_argument;
        }
        if (st.debug_level != 0) print(CATMSG(23838), line.c_str());
        if (row->escape != '\n') result = compose_escape(line, false, source);
    }

    // A send asked for from inside the composition's own send hooks is not started again here.
    // After a successful send the command returns at once, without touching `target`.
    if (!in_hook && result == ESCAPE_SEND && alive()) {
        const ComposeActionHooks& h = compose_action_hooks();
        if (!h.send_composition) {
            error_message(MSG_WARNING, "%s", CATMSG(24354));
            result = ESCAPE_REFUSED;
        } else if (h.send_composition(*target) == 0) {
            return 0;
        }
    }
    // Puts things back as they were, unless the escape has already suspended or ended the
    // composition or it has left the list.
    if (!was_composing && result != ESCAPE_SUSPENDED && result != ESCAPE_ENDED && alive())
        suspend_composition(*target);
    (void)group;
    return (result == ESCAPE_SEND || result == ESCAPE_DONE || result == ESCAPE_SUSPENDED) ? 0 : -1;
}

int ov_jobs(int, strvec& argv, msg_group*) {
    // One handler serves both commands: a command name beginning with "j" lists, another one
    // resumes.
    if (!argv.empty() && argv[0].starts_with("j")) return list_jobs();
    return resume_job(argv);
}

// Returns 0 when there is no hook, 1 when the hooks ran and let the send go on, and -1 when one of
// them stopped it or when the hooks of this composition are already running.
int run_send_interposers(Composition& comp) {
    if (comp.comp_flags & CF_IN_SEND_HOOK) return -1;
    Interposer* global = operation_interposers("send", operation_list());
    Interposer* own = operation_interposers("send", comp.interposers);
    const bool any = (global && !global->nodes.empty()) || (own && !own->nodes.empty());
    if (!any) return 0;
    // Set for as long as the hooks run, so that a send started by a hook is turned away by the
    // test at the top instead of recursing.
    comp.comp_flags |= CF_IN_SEND_HOOK;
    const strvec argv = {Word("send"), Word(comp.edit_file)};
    if (global) (void)run_interposers(global, argv, nullptr);
    // The composition's own hooks come after the global ones and are skipped when those have
    // already stopped the send.
    if (own && !script_state().thwart_flag) (void)run_interposers(own, argv, nullptr);
    comp.comp_flags &= ~CF_IN_SEND_HOOK;
    if (script_state().thwart_flag) {
        // The stop has been taken up by this send; left set, the flag would also stop a later
        // operation.
        script_state().thwart_flag = 0;
        return -1;
    }
    return 1;
}

// Gives for example "active,edit_headers,pri_none,attachments". Priority and attachments are added
// only if at least one state word is on; otherwise the value is empty, as it is without a
// composition.
std::string compose_state_value() {
    Composition* c = comp_current();
    if (!c) return std::string();
    std::string out;
    for (const StateName& s : state_names) {
        if (flag_word(*c, s.word) & s.bit) {
            if (!out.empty()) out += ',';
            out += s.name;
        }
    }
    if (out.empty()) return out;
    const std::string pri = get_priority(c);
    out += ",pri_" + (pri.empty() ? std::string("none") : pri);
    if (c->attachments) out += ",attachments";
    return out;
}

std::string message_state_value() {
    const msg_folder& f = current_folder();
    const int cur = f.mf_group.mg_current;
    if (f.mf_group.msg_cnt <= 0 || cur < 0) return std::string();
    std::string out;
    auto add = [&](const char* w) {
        if (!out.empty()) out += ',';
        out += w;
    };
    // next_msg returns the message it was given when there is none further in that direction, so a
    // different number means that one exists.
    if (next_msg(cur, 1) != cur) add("is_next");
    if (next_msg(cur, -1) != cur) add("is_prev");
    const msg_rec& m = f.mf_msgs[static_cast<size_t>(cur)];
    if (m.m_attach) add("attachments");
    if (is_plain_text(m.m_attach.get())) add("plain_text");
    return out;
}

std::string folder_state_value() {
    const msg_folder& f = current_folder();
    // A folder without a name counts as no folder and gives an empty value; otherwise the value
    // begins with "has_folder".
    if (f.mf_name.empty()) return std::string();
    std::string out = "has_folder";
    if (!(f.mf_flags & MF_READONLY)) out += ",folder_writable";
    if (f.mf_group.msg_cnt > 0) out += ",folder_has_messages";
    if (f.mf_flags & MF_QUEUE) out += ",folder_is_queue";
    if (f.mf_flags & MF_NEEDS_UPDATE) out += ",folder_needs_update";
    return out;
}

// Changes just the states named in `text` and leaves the others alone: "autosign,verbose" with
// mode 1 turns both on, with another nonzero mode both off. Mode 0 does nothing. Words that are
// not in the table have no effect.
int set_compose_state(std::string_view text, int mode) {
    Composition* c = comp_current();
    if (!c || mode == 0) return 0;
    if (c->busy) {
        error_message(MSG_WARNING, CATMSG(24389), c->name.c_str(), "compose_state");
        return -1;
    }
    // A priority is given as the whole text: "pri_high" sets "high". "pri_none", or mode -1 with
    // any priority, removes it.
    if (text.starts_with("pri_")) {
        if (text != "pri_none" && mode != -1)
            set_priority(c, text.substr(4));
        else
            set_priority(c, std::nullopt);
        return 0;
    }
    std::vector<std::string> words;
    std::string w;
    for (char ch : text) {
        if (ch == ',' || ch == ' ' || ch == '\t') {
            if (!w.empty()) words.push_back(std::move(w));
            // The string has been moved from and its content is unspecified, so it is cleared
            // before the next word is collected.
            w.clear();
        } else {
            w += ch;
        }
    }
    if (!w.empty()) words.push_back(std::move(w));
    for (const StateName& s : state_names) {
        const bool named = std::any_of(words.begin(), words.end(), [&](const std::string& x) { return ci_equal(x, s.name); });
        // "active" can be read from the value but not changed through it.
        if (!named || std::string_view(s.name) == "active") continue;
        // Goes through set_return_receipt instead of changing the bit directly, as the loop does
        // for the other states.
        if (std::string_view(s.name) == "return_receipt") {
            set_return_receipt(c, mode == 1, std::nullopt);
            continue;
        }
        if (mode == 1)
            flag_word(*c, s.word) |= s.bit;
        else
            flag_word(*c, s.word) &= ~s.bit;
    }
    (void)call_callbacks("compose_state", CB_VARIABLE, 1, nullptr);
    return 0;
}

namespace {

constexpr CommandEntry action_rows[] = {
    {"compcmd", ov_compcmd, 0},
    {"jobs", ov_jobs, 0},
    {"resume", ov_jobs, 0},
};

}  // namespace

void register_compose_action_commands() {
    register_commands(action_rows);
}

void install_compose_action_hooks() {
    VarHooks& hooks = var_hooks();
    hooks.compose_state = [](std::string_view value, int mode) { (void)set_compose_state(value, mode); };
    // The capture copies the earlier hook before the assignment replaces it, so names not answered
    // here still reach it. Without that copy, computed variables installed before would stop
    // working. The earlier hook may be empty, hence the test before the call.
    hooks.computed_var = [before = hooks.computed_var](std::string_view name) -> std::optional<std::string> {
        if (name == "compose_state") return compose_state_value();
        if (name == "message_state") return message_state_value();
        if (name == "main_state") return folder_state_value();
        if (before) return before(name);
        return std::nullopt;
    };
}
