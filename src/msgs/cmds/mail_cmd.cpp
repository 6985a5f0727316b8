/*
 * Fills in a composition from command words and starts it. ov_mail works in a set order: variables
 * give the defaults, options override them, messages and attachments are gathered, conflicting
 * flags are settled, and the recipients come last. ov_reply chooses the messages and the command
 * word and passes both to ov_mail, while send_from_command_line builds a word vector and runs it
 * through the command table. There is one current composition, so once new_composition has
 * succeeded, a path that gives up before start_compose must free it.
 */
#include "msgs/cmds/mail_cmd.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "general/catalog.h"
#include "general/report.h"
#include "msgs/addr/addrs.h"
#include "msgs/cmds/compose_start.h"
#include "msgs/cmds/mail_options.h"
#include "msgs/compose/compose_escape.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/recipients.h"
#include "msgs/folder/folder_format.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/msg_group.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/interpose.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/paths.h"
#include "shell/startup_options.h"
#include "shell/task.h"

namespace {

// stat follows links, so a link to a regular file counts, while a directory or a device does not.
bool exists(const std::string& path) {
    struct stat sb {};
    return stat(path.c_str(), &sb) == 0 && S_ISREG(sb.st_mode);
}

// The number of words at the start that form a message list.
int list_words(std::span<const Word> words) {
    // A word that holds message text never opens a list, so such text cannot select messages.
    if (words.empty() || is_data(words[0])) return 0;
    const char c = words[0].empty() ? '\0' : words[0][0];
    // A comma or a "-" may continue a list but cannot open one.
    const bool starts = (c >= '0' && c <= '9') || c == '.' || c == '^' || c == '$' || c == '*' || c == '`';
    if (!starts) return 0;
    // Further words belong to the list while they read as its parts: a
    // number, a range's "-" alone, or one of the list's own marks; an
    // option word ("-s") ends it.
    size_t n = 1;
    // Only the first character of a further word is looked at. For "3 5-7 - 9 bob" the count is 4,
    // and "bob" is left as a recipient.
    while (n < words.size() && !is_data(words[n]) && !words[n].empty() &&
           (std::string_view("0123456789.^$*`,").find(words[n][0]) != std::string_view::npos ||
            words[n] == "-"))
        ++n;
    return static_cast<int>(n);
}

// The answer is the front end's; the descriptor itself is not tested. It decides whether the
// Ctrl-D letter may take the body from the input.
bool stdin_tty() {
    return gui_interactive();
}

// A bit in neither mask keeps the value the variables gave it. With autosign set, "-u" puts
// CF2_AUTOSIGN in the clear mask and so overrides the variable for this message.
void apply_flags(Composition& c, const MailOptions& o) {
    c.comp_flags = (c.comp_flags | o.set_flags) & ~o.clear_flags;
    c.comp_flags2 = (c.comp_flags2 | o.set_flags2) & ~o.clear_flags2;
}

// Takes an address list of an option into field n: normalised, and when it
// is text from a message, recorded as addresses taken from a message.
void add_list(Composition& c, int n, const Word& list) {
    const std::string normal = normalize_address_list(list);
    // An empty result adds nothing, which keeps a stray ", " out of the field.
    if (normal.empty()) return;
    // The mark is tested on the word as given, but the normalised text is recorded, the same text
    // that enters the field.
    if (is_data(list)) note_message_addresses(c, normal);
    std::string& field = c.fields[static_cast<size_t>(n)];
    // Repeated options add up: "-t ann -t bob" gives "ann, bob".
    if (!field.empty()) field += ", ";
    field += normal;
}

// This only turns flags on, and it must run before apply_flags, or an option such as "-F!" could
// not switch a variable's default off.
void variable_defaults(Composition& c, bool reply) {
    auto on = [](const char* name) { return get_var(name) != nullptr; };
    if (on("autosign")) c.comp_flags2 |= CF2_AUTOSIGN;
    if (on("fortune")) c.comp_flags2 |= CF2_FORTUNE;
    if (on("record")) c.comp_flags2 |= CF2_RECORD_MSG;
    if (on("record_users")) c.comp_flags2 |= CF2_RECORD_USER;
    if (on("logfile")) c.comp_flags2 |= CF2_LOG_MSG;
    if (on("autoclear")) c.comp_flags |= CF_AUTOCLEAR;
    if (on("address_sort")) c.comp_flags |= CF_SORT_ADDRESSES;
    if (on("autoformat") && var_has_word("autoformat", "compose") && *get_var("autoformat"))
        c.comp_flags |= CF_AUTOFORMAT;
    if (const char* v = get_var("address_check"); v && *v) {
        if (var_has_word("address_check", "compose")) c.comp_flags |= CF_DIRECTORY_CHECK;
        if (var_has_word("address_check", "send")) c.comp_flags |= CF_SENDTIME_CHECK;
    }
    if (const char* v = get_var("verify"); v && *v && (var_has_word("verify", "mail") || var_has_word("verify", "addresses")))
        c.comp_flags |= CF_CONFIRM_SEND;
    // An empty autoedit holds for both kinds of message; otherwise "new" is needed for a new
    // message and "reply" for a reply.
    if (const char* v = get_var("autoedit")) {
        if (!*v || (!reply && var_has_word("autoedit", "new")) || (reply && var_has_word("autoedit", "reply")))
            c.comp_flags |= CF_AUTOEDIT;
    }
}

// Stops the command: the composition goes, -1.
int stop_command(int catalogue, char letter) {
    EngineState& st = ov_engine();
    st.engine_flags |= EF_STOP;
    // Zero prints nothing. It serves callers such as the attachment loop, which has already shown
    // its own message.
    if (catalogue != 0) {
        // With a letter the catalogue text is itself the format and takes the letter; without one
        // it goes through "%s", so a percent sign in it prints as it stands.
        if (letter)
            error_message(MSG_WARNING, win_catlookup(catalogue, __FILE__, __LINE__), letter);
        else
            error_message(MSG_WARNING, "%s", win_catlookup(catalogue, __FILE__, __LINE__));
    }
    free_composition();
    return -1;
}

// Resends each message of `group` on its own, with the settings of the
// prepared composition `pattern`.
int resend_each(Composition& pattern, const msg_group& group) {
    // The pattern is set aside first, so that new_composition and comp_current below deal with the
    // working copy and not with the pattern.
    suspend_composition(pattern);
    int status = 0;
    int count = 0;
    for (int n = msg_group_next(-1, group); n >= 0; n = msg_group_next(n, group)) {
        // The flag goes on the pattern, so it reaches this copy and all later ones: of five
        // messages, the fourth and fifth are sent with CF2_SYNCHRONOUS set by this line.
        if (++count > 3) pattern.comp_flags2 |= CF2_SYNCHRONOUS;
        if (new_composition() != 0) {
            status = -1;
            break;
        }
        Composition& working = *comp_current();
        if (copy_composition(working, pattern) != 0) {
            free_composition();
            status = -1;
            break;
        }
        // A group of one, sized like the folder because it is filled by message number.
        msg_group one;
        if (!msg_group_init(one, current_folder().mf_group.msg_cnt)) {
            free_composition();
            status = -1;
            break;
        }
        (void)msg_group_add(one, n);
        print(CATMSG(24064), n + 1);
        // Tested once per message, so a stop takes effect between two messages; those already
        // started are not undone.
        if (ov_engine().engine_flags & EF_STOP) {
            free_composition();
            status = -1;
            break;
        }
        // A failed start is not followed by free_composition here, unlike the failures above,
        // which happen before the working copy is handed over.
        if (start_compose(&one) < 0) {
            status = -1;
            break;
        }
    }
    // Every way out of the loop comes through here. The pattern is freed, so the caller must not
    // use its reference to it afterwards.
    resume_composition(pattern);
    free_composition();
    return status;
}

}  // namespace

std::optional<std::string> expand_file_arg(std::string_view name) {
    if (name.empty()) return std::nullopt;
    // Such a path is never looked up in the template directories, even when it does not exist.
    if (name[0] == '/' || name[0] == '~' || name[0] == '+') {
        const ExpandedPath p = expand_path(name);
        if (p.kind == PathKind::other && exists(p.text)) return p.text;
        return std::nullopt;
    }
    std::optional<std::string> found;
    if (const char* dirs = get_var("templates")) {
        std::string_view rest(dirs);
        while (!rest.empty()) {
            const size_t end = rest.find_first_of(" \t:");
            const std::string_view dir = rest.substr(0, end);
            // Neighbouring separators give empty pieces, which are skipped: "/a: /b" yields "/a",
            // an empty piece and "/b".
            if (!dir.empty()) {
                const ExpandedPath p = expand_dir_file(dir, name);
                // The search goes on after a hit and overwrites it, which is why a later directory
                // wins over an earlier one.
                if (p.kind == PathKind::other && exists(p.text)) found = p.text;
            }
            if (end == std::string_view::npos) break;
            rest.remove_prefix(end + 1);
        }
    }
    // The name relative to the working directory is tried only when no template directory has it.
    if (!found && exists(std::string(name))) found = std::string(name);
    return found;
}

void add_forward_ref(Composition& comp, int n, RefKind kind) {
    msg_folder& f = current_folder();
    // The message is identified by folder and offset rather than by its number. The caller must
    // pass a valid index, as n is not checked.
    comp.references.push_back(
        ReferenceNode{&f, f.mf_name, f.mf_msgs[static_cast<size_t>(n)].m_offset, kind});
}

int ov_mail(int argc, strvec& argv, msg_group* group) {
    EngineState& st = ov_engine();
    // Only the first letter of the command word counts, so ov_reply can ask for a reply to all
    // just by passing "Replyall".
    const char letter = argv.empty() || argv[0].empty() ? 'm' : argv[0][0];
    const bool reply = letter == 'r' || letter == 'R';
    // These three refusals come before new_composition, so they have nothing to free and return
    // directly.
    if (st.engine_flags & EF_COMPOSE_MODE) {
        error_message(MSG_WARNING, "%s", CATMSG(24046));
        return -1;
    }
    if (st.engine_flags & EF_OUTPUT_PIPED) {
        error_message(MSG_WARNING, "%s", CATMSG(24047));
        return -1;
    }
    if (!(st.engine_flags & (EF_INTERACTIVE | EF_SEND_MODE))) {
        error_message(MSG_WARNING, "%s", CATMSG(24048));
        return -1;
    }
    // A negative hook result ends the command with 0, not with an error, and no composition is
    // begun.
    if (run_operation_hooks("mail", -1, nullptr) < 0) return 0;
    if (new_composition() != 0) {
        error_message(MSG_WARNING, "%s", CATMSG(24049));
        return -1;
    }
    Composition& comp = *comp_current();
    if (reply) comp.comp_flags |= CF_REPLY;
    variable_defaults(comp, reply);

    // The "default" template is looked for only when templates is set, although expand_file_arg
    // would also accept such a file in the working directory. A "-p" below replaces it.
    if (get_var("templates")) {
        if (std::optional<std::string> file = expand_file_arg("default")) comp.template_file = *file;
    }

    msg_folder& folder = current_folder();
    msg_group selected;
    if (!msg_group_init(selected, folder.mf_group.msg_cnt)) return stop_command(24049, 0);
    // Piped messages, and the group of a reply under autoinclude, are included without an option
    // asking for it. An option that names messages below discards this choice.
    if ((st.engine_flags & EF_INPUT_PIPED) || (reply && get_var("autoinclude"))) {
        comp.comp_flags |= CF_INCLUDE;
        if (group) msg_group_combine(selected, MgOp::MG_ADD, *group);
    }

    const std::span<const Word> words = std::span<const Word>(argv).subspan(1, static_cast<size_t>(argc - 1));
    MailOptions o;
    {
        TaskScope task(TASK_START | TASK_QUIET, nullptr, 0);
        o = parse_mail_options(words, reply, list_words, stdin_tty());
    }
    // Help ends the command without raising EF_STOP, so it does not go through stop_command.
    if (o.help) {
        free_composition();
        return print_help(0, "mail", command_help_file());
    }
    if (o.refused) return stop_command(o.refused, o.refused_letter);
    apply_flags(comp, o);
    if (st.engine_flags & EF_STARTUP) comp.comp_flags2 |= CF2_UNEDITED;

    for (const Word& w : o.to) add_list(comp, FIELD_TO, w);
    for (const Word& w : o.cc) add_list(comp, FIELD_CC, w);
    for (const Word& w : o.bcc) add_list(comp, FIELD_BCC, w);
    if (o.subject) comp.fields[FIELD_SUBJECT] = *o.subject;
    if (o.ask_subject) comp.comp_flags |= CF_ASK_SUBJECT;
    if (o.comment) comp.remarks = *o.comment;
    if (o.mailer) comp.transport = *o.mailer;
    if (o.draft) {
        comp.draft_file = *o.draft;
        if (o.draft_from_queue) {
            // The draft name is kept whatever the test says; only the two flags depend on it.
            if (test_folder(*o.draft) & 0x8)
                comp.comp_flags2 |= CF2_FROM_QUEUE | CF2_UNEDITED;
            else
                error_message(MSG_WARNING, CATMSG(24391), 'Q');
        }
    }
    if (o.template_name) {
        std::optional<std::string> file = expand_file_arg(*o.template_name);
        // A template that was asked for by name must exist, whereas a missing "default" is passed
        // over in silence.
        if (!file) return stop_command(24390, 'p');
        comp.template_file = *file;
    }

    const bool wants_messages = o.include != MailInclude::none || o.attach_messages;
    if (wants_messages) {
        if (folder.mf_group.msg_cnt <= 0) return stop_command(24056, 0);
        // The option's own way of including replaces the one set for piped input, and the
        // selection is rebuilt to match.
        comp.comp_flags &= ~(CF_INCLUDE | CF_INCLUDE_HEADERS);
        if (o.include == MailInclude::include) comp.comp_flags |= CF_INCLUDE;
        if (o.include == MailInclude::include_headers) comp.comp_flags |= CF_INCLUDE_HEADERS;
        if (o.include == MailInclude::forward) comp.comp_flags |= CF_FORWARD;
        if (o.from_queue) comp.comp_flags2 |= CF2_FROM_QUEUE;
        if (o.attach_messages) comp.comp_flags |= CF_ATTACH_MESSAGES;
        msg_group_clear(selected);
        if (get_msg_list(o.message_list, selected) < 0) return stop_command(0, 0);
        // The chosen messages are also added to the caller's group, which is why ov_reply keeps a
        // copy of its own.
        if (group) msg_group_combine(*group, MgOp::MG_ADD, selected);
        const RefKind kind = o.from_queue ? RefKind::deleted : RefKind::forwarded;
        // Messages that are merely included get no reference, so sending does not mark them
        // through this list.
        if (o.include == MailInclude::forward || o.attach_messages)
            for (int n = msg_group_next(-1, selected); n >= 0; n = msg_group_next(n, selected))
                add_forward_ref(comp, n, kind);
    }

    for (const std::string& a : o.attachments) {
        const EscapeHooks& h = escape_hooks();
        // The first colon divides type from file: "text/plain:a:b" gives the type "text/plain" and
        // the file "a:b". Without a colon the type is empty.
        const size_t colon = a.find(':');
        const std::string type = colon == std::string::npos ? std::string() : a.substr(0, colon);
        const std::string file = colon == std::string::npos ? a : a.substr(colon + 1);
        // With no hook installed, a catalogue text stands in as the failure, so both cases take
        // the same way out.
        std::optional<std::string> failed =
            h.add_attachment ? h.add_attachment(comp, file, type, "", "")
                             : std::optional<std::string>(win_catlookup(23801, __FILE__, __LINE__));
        if (failed) {
            error_message(MSG_WARNING, "%s", failed->c_str());
            return stop_command(0, 0);
        }
    }

    if ((comp.comp_flags & CF_FORWARD) && folder.mf_group.msg_cnt <= 0)
        error_message(stdin_tty() ? MSG_WARNING : MSG_FATAL, "%s", CATMSG(24438));

    const bool unedited = (comp.comp_flags2 & CF2_UNEDITED) != 0;
    if (unedited) {
        if (comp.comp_flags & CF_SENDTIME_CHECK) comp.comp_flags |= CF_DIRECTORY_CHECK;
        const bool extra = !comp.draft_file.empty() || o.insert_file || comp.attachments;
        // An unedited message needs its content from somewhere: a draft, an inserted file, an
        // attachment, messages or the input. Without one the command stops, unless EF_NOT_TTY is
        // set.
        if (!extra && !(comp.comp_flags & (CF_INCLUDE | CF_INCLUDE_HEADERS | CF_FORWARD)) && !comp.attachments &&
            !(comp.comp_flags2 & CF2_BODY_FROM_INPUT) && !(st.engine_flags & EF_NOT_TTY))
            return stop_command(24062, 0);
        // An unedited forward takes no further content: "mail -U -f 3 -H notes" stops here.
        if ((comp.comp_flags & CF_FORWARD) && extra) return stop_command(24392, 0);
        // Editing the headers wins over a body from the input; the command warns and carries on.
        if ((comp.comp_flags & CF_EDIT_HEADERS) && (comp.comp_flags2 & CF2_BODY_FROM_INPUT)) {
            error_message(MSG_WARNING, "%s", CATMSG(24063));
            comp.comp_flags2 &= ~CF2_BODY_FROM_INPUT;
        }
        comp.comp_flags &= ~CF_AUTOEDIT;
        if (comp.attachments) comp.comp_flags2 &= ~(CF2_AUTOSIGN | CF2_FORTUNE);
    }
    if (get_var("verbose")) comp.comp_flags2 |= CF2_VERBOSE;

    // The recipients: the words after the options, each with where it came
    // from.
    std::vector<Recipient> recipients;
    // The index in operands counts within words, which lacks the command word, so it must not be
    // applied to argv.
    for (size_t i = o.operands; i < words.size(); ++i)
        recipients.push_back({words[i], is_data(words[i]) ? RecipientOrigin::message : RecipientOrigin::user});
    msg_group answered;
    const msg_group* answered_ptr = nullptr;
    // A reply answers the group passed in, or the current message when that group is absent or
    // empty.
    if (reply) {
        if (!msg_group_init(answered, folder.mf_group.msg_cnt)) return stop_command(24049, 0);
        if (group && msg_group_count(*group) > 0)
            msg_group_combine(answered, MgOp::MG_ADD, *group);
        else if (folder.mf_group.mg_current >= 0)
            (void)msg_group_add(answered, folder.mf_group.mg_current);
        answered_ptr = &answered;
        // A reply that includes text quotes exactly the messages it answers, whatever was selected
        // before.
        if (comp.comp_flags & CF_INCLUDE) {
            msg_group_clear(selected);
            msg_group_combine(selected, MgOp::MG_ADD, answered);
        }
    }
    if (setup_recipients(recipients, std::nullopt, letter == 'R', answered_ptr) != 0) {
        free_composition();
        return -1;
    }

    // With a body from the input there is one common message, so it takes the ordinary path
    // instead of being resent message by message.
    if ((comp.comp_flags & CF_FORWARD) && unedited && !(comp.comp_flags2 & CF2_BODY_FROM_INPUT))
        return resend_each(comp, selected);
    return start_compose(&selected, o.insert_file.value_or(""));
}

int ov_reply(int argc, strvec& argv, msg_group* group) {
    msg_folder& folder = current_folder();
    const int remembered = folder.mf_group.mg_current;
    if (folder.mf_group.msg_cnt <= 0) return -1;
    msg_group list;
    // This is the caller's group when there is one, so changes to it are seen outside.
    msg_group& set = group ? *group : list;
    if (!group && !msg_group_init(list, folder.mf_group.msg_cnt)) return -1;
    std::span<const Word> all(argv);
    const int used = get_msg_list(all.subspan(1, static_cast<size_t>(argc - 1)), set);
    if (used < 0) return -1;
    // ov_mail may add messages to the group through options such as "-i"; the copy lets the listed
    // ones be put back afterwards.
    msg_group kept;
    if (!msg_group_init(kept, folder.mf_group.msg_cnt)) return -1;
    msg_group_combine(kept, MgOp::MG_ADD, set);

    strvec words;
    words.emplace_back(argv[0] == "replyall" || argv[0] == "R" ? "Replyall" : "reply");
    // The words of the list are dropped: "reply 3 bob" uses one word and passes on "reply bob".
    for (size_t i = 1 + static_cast<size_t>(used); i < argv.size(); ++i) words.push_back(argv[i]);
    const int first = msg_group_next(-1, set);
    if (first < 0) {
        folder.mf_group.mg_current = remembered;
        return -1;
    }
    // The first listed message becomes the current one and stays so after the reply.
    folder.mf_group.mg_current = first;
    const int r = ov_mail(static_cast<int>(words.size()), words, &set);
    msg_group_clear(set);
    msg_group_combine(set, MgOp::MG_ADD, kept);
    return r < 0 ? -1 : 0;
}

int send_from_command_line(const CmdLineOptions& opts) {
    strvec words;
    words.emplace_back("mail");
    // An absent value adds neither word; an empty one is still passed, so the option keeps its
    // argument.
    auto add = [&](const char* option, const std::optional<std::string>& value) {
        if (!value) return;
        words.emplace_back(option);
        words.emplace_back(*value);
    };
    add("-s", opts.subject);
    add("-c", opts.cc);
    add("-b", opts.bcc);
    add("-A", opts.attachment);
    add("-h", opts.draft);
    if (opts.flags & CLO_SEND_NOW) words.emplace_back("-U");
    if (opts.flags & CLO_VERBOSE) words.emplace_back("-v");
    // A recipient word that begins with "-" is an address, not an option:
    // the options end before the first recipient.
    const bool dash = std::any_of(opts.recipients.begin(), opts.recipients.end(),
                                  [](const Word& w) { return w.starts_with("-"); });
    // The option reader stops at a word marked as data, so "-x@host" is not read as letters. When
    // one recipient needs the mark all get it, and ov_mail then treats them as addresses from a
    // message.
    if (dash) {
        for (const Word& r : opts.recipients) words.emplace_back(data_word(r));
    } else {
        for (const Word& r : opts.recipients) words.push_back(r);
    }
    EngineState& st = ov_engine();
    // This must be set before the command runs, because ov_mail refuses to work when neither this
    // flag nor EF_INTERACTIVE is set.
    st.engine_flags |= EF_SEND_MODE;
    const int r = exec_argv(static_cast<int>(words.size()), words, nullptr);
    return r < 0 ? -1 : 0;
}

namespace {

// Both reply names lead to ov_reply, which tells them apart by argv[0].
constexpr CommandEntry mail_rows[] = {
    {"mail", ov_mail, 0},
    {"reply", ov_reply, 0x4002},
    {"replyall", ov_reply, 0x4002},
};

}  // namespace

void register_mail_commands() {
    register_commands(mail_rows);
}
