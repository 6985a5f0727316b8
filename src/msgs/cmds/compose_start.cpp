#include "msgs/cmds/compose_start.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compat/runtime.h"
#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/report.h"
#include "msgs/addr/addrs.h"
#include "msgs/addr/aliases.h"
#include "msgs/addr/msgid.h"
#include "msgs/cmds/attach_cmd.h"
#include "msgs/cmds/compose_actions.h"
#include "msgs/compose/compose_escape.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/copies.h"
#include "msgs/compose/edit_file.h"
#include "msgs/compose/header_assembly.h"
#include "msgs/compose/header_list.h"
#include "msgs/compose/outgoing_parts.h"
#include "msgs/compose/recipients.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/compose/uucp.h"
#include "msgs/folder/copy_msg.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/header_access.h"
#include "msgs/folder/msg_group.h"
#include "msgs/mime/header_words.h"
#include "msgs/send/deliver.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/delivery_copy.h"
#include "shell/engine_state.h"
#include "shell/exit.h"
#include "shell/functions.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/signals.h"
#include "shell/task.h"

namespace {

constexpr int end_of_input_limit = 100;

// The header files that let a composition outlive a crash: beside each
// edit file, a file holding the edit file's name and the composition's
// headers, written whenever the terminal loop changed them.
struct StartState {
    std::map<const Composition*, std::string> header_files;
};

StartState& start_state() {
    return ov_state<StartState>();
}

bool tty_input() {
    return !(ov_engine().engine_flags & (EF_NOT_TTY | EF_STARTUP));
}

std::string base_name(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes the header file of `comp`; with `durable` the edit file and the
// header file are synced first and last, so that what a crash leaves is
// the composition whole.  False when it could not be written.
bool save_draft_headers(Composition& comp, bool durable = false) {
    if (comp.edit_file.empty()) return false;
    if (FILE* edit = comp.edit_stream.get();
        durable && edit && (std::fflush(edit) != 0 || ::fsync(::fileno(edit)) != 0))
        return false;
    std::string& path = start_state().header_files[&comp];
    if (path.empty()) {
        std::optional<std::string> name = tmp_file_name("eh");
        if (!name) return false;
        path = *name;
    }
    unique_file f(std::fopen(path.c_str(), "w"));
    if (!f) return false;
    std::fprintf(f.get(), "%s\n", base_name(comp.edit_file).c_str());
    assemble_headers(comp);
    // The id the message is to go with is fixed before it goes, so that
    // the copy a crash leaves is known for the message on the wire.
    if (durable && comp.message_id.empty() && !(comp.comp_flags & CF_FORWARD))
        comp.message_id = "<" + make_message_id() + ">";
    if (write_headers(comp.headers, f.get(), true) != 0 ||
        (!comp.message_id.empty() && !find_header(comp.headers, "Message-Id") &&
         std::fprintf(f.get(), "Message-Id: %s\n", comp.message_id.c_str()) < 0) ||
        std::fflush(f.get()) != 0)
        return false;
    return !durable || ::fsync(::fileno(f.get())) == 0;
}

void forget_draft_headers(const Composition* comp) {
    StartState& s = start_state();
    if (auto it = s.header_files.find(comp); it != s.header_files.end()) {
        (void)remove_tmp_file(it->second);
        s.header_files.erase(it);
    }
}

// The delivery of the current composition through the sending part.
int send_current(Composition& comp) {
    const ComposeActionHooks& h = compose_action_hooks();
    if (!h.send_composition) {
        error_message(MSG_WARNING, "%s", CATMSG(24354));
        return -1;
    }
    const Composition* before = &comp;
    // A crash from here on, before the server took the message, must leave
    // the composition to come back with its recipients and subject.
    (void)save_draft_headers(comp, true);
    const int r = h.send_composition(comp);
    if (r == 0) forget_draft_headers(before);
    return r;
}

// Copies the whole standard input into the edit file.
bool copy_input(Composition& comp) {
    FILE* f = comp.edit_stream.get();
    if (!f || std::fseek(f, 0, SEEK_END) != 0) return false;
    std::string text;
    if (!gui_read_input(text)) return false;
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size()) return false;
    return std::fflush(f) == 0;
}

bool includes_something(const Composition& c) {
    return (c.comp_flags & (CF_INCLUDE | CF_INCLUDE_HEADERS | CF_FORWARD | CF_ATTACH_MESSAGES)) != 0;
}

uint32_t copy_flags_for(const Composition& c) {
    const bool unedited = (c.comp_flags2 & (CF2_UNEDITED | CF2_FROM_QUEUE)) != 0;
    if ((c.comp_flags & CF_ATTACH_MESSAGES) || ((c.comp_flags & CF_FORWARD) && unedited))
        return COPY_ALL_HEADERS | COPY_STRIP_LOCAL | COPY_DROP_SEPARATORS;
    if (c.comp_flags & CF_FORWARD) {
        uint32_t f = COPY_DISPLAY | COPY_STRIP_LOCAL | COPY_DROP_SEPARATORS;
        if (!var_has_word("alwaysignore", "forward")) f |= COPY_ALL_HEADERS;
        return f;
    }
    if (c.comp_flags & CF_INCLUDE_HEADERS) {
        uint32_t f = COPY_INDENT | COPY_DISPLAY | COPY_DROP_SEPARATORS;
        if (!var_has_word("alwaysignore", "include")) f |= COPY_ALL_HEADERS;
        return f;
    }
    return COPY_INDENT | COPY_DISPLAY | COPY_DROP_SEPARATORS | COPY_BODY_ONLY;
}

std::string decoded_from(int n) {
    std::string out;
    decode_header_text(header_field(n, "from").value_or(reply_to(n, false)), false, out);
    return out;
}

// Includes, forwards or attaches the messages of `group`.  False when the
// composition is to end.
bool include_group(Composition& comp, const msg_group& group) {
    msg_folder& folder = current_folder();
    const bool forward = (comp.comp_flags & CF_FORWARD) != 0;
    const bool attach = (comp.comp_flags & CF_ATTACH_MESSAGES) != 0;
    const bool unedited = (comp.comp_flags2 & (CF2_UNEDITED | CF2_FROM_QUEUE)) != 0;
    const uint32_t flags = copy_flags_for(comp);
    if (!msg_group_resize(comp.forwarded, folder.mf_group.msg_cnt)) return false;
    for (int n = msg_group_next(-1, group); n >= 0; n = msg_group_next(n, group)) {
        FILE* out = comp.edit_stream.get();
        std::optional<TmpFile> part;
        if (attach) {
            part = open_tmp_file("msg");
            if (!part) {
                error_message(MSG_SYS_ERROR, "%s", CATMSG(24308));
                return false;
            }
            out = part->file.get();
        } else if (forward && !unedited) {
            std::fprintf(out, CATMSG(23813), decoded_from(n).c_str());
        }
        print(forward || attach ? CATMSG(24068) : CATMSG(24069), n + 1);
        if (ov_engine().engine_flags & EF_STOP) return false;
        const MailValue<int64_t> copied = copy_msg(n, out, flags);
        if (!copied.ok()) {
            (void)mail_report(copied.result());
            return false;
        }
        print(CATMSG(24070), static_cast<long long>(copied.value()));
        msg_rec& m = folder.mf_msgs[static_cast<size_t>(n)];
        m.m_flags |= OLD | UPDATE;
        if (m.m_flags & (UNREAD | ARRIVED)) {
            m.m_flags &= ~(UNREAD | ARRIVED);
            folder.mf_flags |= MF_NEEDS_UPDATE;
        }
        (void)msg_group_add(comp.forwarded, n);
        if (attach) {
            const std::string name = part->name;
            if (std::fclose(part->file.release()) != 0) {
                error_message(MSG_SYS_ERROR, CATMSG(24311), name.c_str());
                return false;
            }
            const EscapeHooks& h = escape_hooks();
            if (!h.add_attachment) {
                error_message(MSG_WARNING, CATMSG(23801), escape_char(), 'M');
                return false;
            }
            if (std::optional<std::string> failed =
                    h.add_attachment(comp, name, "message/rfc822", "", "Message from " + decoded_from(n))) {
                error_message(MSG_WARNING, "%s", failed->c_str());
                return false;
            }
        } else if (forward && !unedited) {
            std::fputs(CATMSG(24071), out);
            if (escape_hooks().attach_messages) escape_hooks().attach_messages(comp, n);
        } else if (!forward) {
            std::fputc('\n', out);
        }
        std::fflush(out);
    }
    return true;
}

// The signature and fortune put in at the start, where the writer sees
// them, when `presign` asks for it; sending then adds them no more.  For a
// message to no one yet, `presign` itself stands for the recipients the
// signature is chosen by.
void add_early_signature(Composition& comp) {
    const EngineState& st = ov_engine();
    if (!(comp.comp_flags2 & (CF2_AUTOSIGN | CF2_FORTUNE))) return;
    if (st.engine_flags & (EF_NOT_TTY | EF_STARTUP)) return;
    if (gui_on_terminal() && !(comp.comp_flags & CF_AUTOEDIT)) return;
    if (comp.comp_flags & CF_FORWARD) return;
    const char* presign = get_var("presign");
    if (!presign || !comp.edit_stream) return;
    std::string list = field_text(comp, FIELD_TO);
    const std::string cc = field_text(comp, FIELD_CC);
    if (!cc.empty()) list += list.empty() ? cc : ", " + cc;
    if (!address_list_to_vec(strip_names(list)).empty()) {
        std::optional<std::string> expanded = expand_aliases(list);
        list = strip_names(expanded ? *expanded : list);
    } else {
        list = presign;
    }
    add_signature(comp.edit_stream.get(), list, comp.comp_flags2);
    comp.comp_flags2 &= ~(CF2_AUTOSIGN | CF2_FORTUNE);
}

int fail(int signal) {
    end_composition(signal);
    return -1;
}

}  // namespace

int start_compose(msg_group* group, const std::string& insert_file) {
    Composition* current = comp_current();
    if (!current) return -1;
    Composition& comp = *current;
    EngineState& st = ov_engine();
    if (new_edit_file(comp) != 0) {
        free_composition();
        return -1;
    }

    // Sent from a script: the input is the body, nothing is asked.
    const bool scripted = (st.engine_flags & (EF_NOT_TTY | EF_STARTUP)) != 0;
    if (scripted && !(st.engine_flags & EF_NO_REFRESH) && comp.draft_file.empty() &&
        comp.template_file.empty() && insert_file.empty() && !includes_something(comp) && !comp.attachments) {
        if (load_composition_headers(comp, nullptr, 0) < 0 || !copy_input(comp)) return fail(-1);
        // An empty input sent unedited is far more often a mistake (a
        // redirection gone wrong) than a message: it goes only when a user
        // at the terminal says so.
        FILE* f = comp.edit_stream.get();
        if ((comp.comp_flags2 & CF2_UNEDITED) && !(comp.comp_flags & CF_FORWARD) &&
            ::ftello(f) <= comp.header_len &&
            (!gui_interactive() || ask_confirm(1, "%s", CATMSG(24124)) != 1)) {
            error_message(MSG_WARNING, "%s", CATMSG(24126));
            end_composition(0);
            return -1;
        }
        if (send_current(comp) != 0) {
            print("%s", CATMSG(24065));
            if (comp_current() == &comp) end_composition(-1);
            return -1;
        }
        return 0;
    }

    if (!((comp.comp_flags & CF_FORWARD) && (comp.comp_flags2 & CF2_UNEDITED)) && get_var("edit_hdrs"))
        comp.comp_flags |= CF_EDIT_HEADERS;

    FILE* stream = comp.edit_stream.get();
    const std::string draft = !comp.draft_file.empty() ? comp.draft_file : comp.template_file;
    if (!draft.empty()) {
        if (copy_stream_file(draft, stream, "r", true) != 0) return fail(-1);
        if (load_composition_headers(comp, stream, 1) < 0) return fail(-1);
        comp.draft_file.clear();
        comp.template_file.clear();
    } else if (load_composition_headers(comp, nullptr, 0) < 0) {
        return fail(-1);
    }

    if (!insert_file.empty() && copy_stream_file(insert_file, stream, "r", true) != 0) return fail(-1);
    if (includes_something(comp) && group) {
        if (!include_group(comp, *group)) return fail(-1);
    }
    if (comp.comp_flags2 & CF2_FROM_QUEUE) {
        const uint32_t had = comp.comp_flags & CF_EDIT_HEADERS;
        comp.comp_flags |= CF_EDIT_HEADERS;
        if (reopen_edit_file() != 0) return -1;
        if (!(comp.comp_flags2 & CF2_UNEDITED)) {
            comp.comp_flags = (comp.comp_flags & ~CF_EDIT_HEADERS) | had;
            comp.comp_flags2 &= ~CF2_FROM_QUEUE;
        }
    }
    if (!(comp.comp_flags2 & CF2_UNEDITED)) comp.comp_flags &= ~CF_FORWARD;
    add_early_signature(comp);

    if (comp.comp_flags2 & CF2_UNEDITED) {
        if (send_current(comp) == 0) return 0;
        if (comp_current() == &comp) end_composition((comp.comp_flags & CF_FORWARD) ? -1 : 0);
        return -1;
    }
    if (gui_windows_up()) {
        // A compose window takes the composition over: it works on the
        // complete edit file by name, and the composition waits suspended.
        if (make_edit_file() != 0) return fail(-1);
        suspend_composition(comp);
        if (gui_compose_open(comp) < 0) {
            if (Composition* still = comp_current(); still == &comp) {
                resume_composition(comp);
                return fail(-1);
            }
            return -1;
        }
        return 0;
    }
    if (comp.comp_flags & CF_AUTOEDIT) {
        if (edit_composition(std::nullopt) != 0) return -1;
        comp.comp_flags |= CF_EDITED;
    } else if (!draft.empty()) {
        print(CATMSG(24074), escape_char() + 64);
    } else if (comp.comp_flags & CF_BACKGROUND) {
        print("[%s]\n", comp.name.c_str());
    }
    if (!tty_input() && !(comp.comp_flags & CF_BACKGROUND)) {
        // No one to type the text: the input is read as the text.
        return compose_loop();
    }
    if (find_function("compose_mode_hook")) (void)cmd_line("compose_mode_hook", nullptr);
    if (comp.comp_flags & CF_BACKGROUND) {
        suspend_composition(comp);
        return 0;
    }
    return compose_loop();
}

int compose_loop() {
    EngineState& st = ov_engine();
    if (!gui_on_terminal()) {
        error_message(MSG_ERROR, "%s", CATMSG(24075));
        return -1;
    }
    int ends = 0;
    int interrupts = 0;
    for (;;) {
        Composition* comp = comp_current();
        if (!comp) return -1;
        resume_composition(*comp);
        int result = ESCAPE_DONE;
        std::string line;
        while (result >= ESCAPE_DONE) {
            long n = -1;
            bool interrupted = false;
            try {
                // A signal that came while the last line was handled is
                // acted on before the next read waits.
                poll_signals();
                n = gui_read_line("", line);
            } catch (const ov_recovery_jump&) {
                // The compose loop is the recovery point of an interrupt
                // while the text is read: the text stays.
                interrupted = true;
            } catch (const ov_exit_request& request) {
                // Terminated or hung up while the text is written: the text
                // is kept as the dead letter (unless nosave), and then the
                // program ends as the signal asks.
                if (request.code > 0 && comp_current() == comp) {
                    forget_draft_headers(comp);
                    end_composition(request.code);
                }
                throw;
            }
            if (interrupted || (n < 0 && ((st.engine_flags & EF_STOP) || take_interrupt()))) {
                // An interrupt is no end of the text: the first one says
                // what a second would do, the second ends the composition
                // with its dead letter.
                st.engine_flags &= ~EF_STOP;
                if (++interrupts > 1) return fail(SIGINT);
                print("%s", CATMSG(24077));
                std::fflush(stdout);
                continue;
            }
            if (n < 0) {
                if (++ends > end_of_input_limit) return fail(-2);
                result = ESCAPE_SEND;
                break;
            }
            ends = 0;
            interrupts = 0;
            const bool escape_line = !line.empty() && line[0] == escape_char();
            result = compose_escape(line, true);
            if (escape_line && result == ESCAPE_DONE && comp_current() == comp)
                (void)save_draft_headers(*comp);
        }
        if (result == ESCAPE_SUSPENDED) return 0;
        if (result != ESCAPE_SEND) return -1;
        Composition* sending = comp_current();
        if (!sending) return -1;
        if (send_current(*sending) == 0) return 0;
        if (!comp_current()) return -1;
        // Not sent: the text stays for correction.  At the end of the input
        // there is nothing more to read: the composition ends with its dead
        // letter.
        if (gui_input_ended() || !tty_input()) return fail(-2);
        // What is typed next is text of the message again: say so, or the
        // commands a user types to mend the send end up in the body.
        const char esc = escape_char();
        print(CATMSG(24112), esc, esc, esc);
    }
}

int recover_drafts() {
    const std::string dir = private_tmp_path();
    DIR* d = opendir(dir.c_str());
    if (!d) return 0;
    std::vector<std::string> edits;
    std::map<std::string, std::string> headers;  // edit file base name -> header file
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        const std::optional<FileOwner> owner = tmp_name_owner(name);
        if (!owner || !owner_gone(*owner)) continue;
        if (name.ends_with(".ed")) edits.push_back(name);
        if (name.ends_with(".eh")) {
            unique_file f(std::fopen((dir + "/" + name).c_str(), "r"));
            char first[512];
            if (f && std::fgets(first, sizeof first, f.get())) {
                std::string edit(first);
                if (!edit.empty() && edit.back() == '\n') edit.pop_back();
                headers[edit] = dir + "/" + name;
            }
        }
    }
    closedir(d);
    int recovered = 0;
    for (const std::string& name : edits) {
        const std::string old_path = dir + "/" + name;
        struct stat sb {};
        if (lstat(old_path.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode) || sb.st_uid != geteuid()) continue;
        if (new_composition() != 0) break;
        Composition& comp = *comp_current();
        if (new_edit_file(comp) != 0 || copy_stream_file(old_path, comp.edit_stream.get(), "r", false) != 0) {
            free_composition();
            continue;
        }
        if (auto it = headers.find(name); it != headers.end()) {
            unique_file hf(std::fopen(it->second.c_str(), "r"));
            char skip[512];
            if (hf && std::fgets(skip, sizeof skip, hf.get())) {
                HeaderList list;
                if (read_headers(list, hf.get()) > 0) {
                    if (const HeaderNode* id = find_header(list, "Message-Id"))
                        comp.message_id = id->value;
                    comp.headers = std::move(list);
                    comp.comp_flags &= ~CF_FIELDS_APART;
                }
            }
            (void)unlink(it->second.c_str());
        }
        (void)std::fseek(comp.edit_stream.get(), 0, SEEK_END);
        (void)unlink(old_path.c_str());
        comp.comp_flags |= CF_EDITED;
        suspend_composition(comp);
        (void)save_draft_headers(comp);
        ++recovered;
    }
    if (recovered > 0) print(CATMSG(24076), recovered);
    return recovered;
}

namespace {

// The UUCP hand-off of a delivery: the spool file behind its envelope, the
// headers, the body, and the mail program run on it.
MailResult uucp_hand_off(const std::vector<std::string>& recipients, const std::string& headers,
                         const std::string& body) {
    std::unique_ptr<UucpTransport> t = uucp_new(recipients);
    if (!t) return mail_failure(MailCode::refused, 0, MSG_WARNING, CATMSG(24602), "");
    std::optional<TmpFile> text = open_tmp_file("ucb");
    if (!text) return mail_failure(MailCode::system, errno, MSG_SYS_ERROR, CATMSG(24602), "");
    const bool body_written = std::fwrite(body.data(), 1, body.size(), text->file.get()) == body.size() &&
                              std::fclose(text->file.release()) == 0;
    t->message_file = text->name;
    unique_file spool = uucp_write_envelope(*t);
    bool ok = body_written && spool &&
              std::fwrite(headers.data(), 1, headers.size(), spool.get()) == headers.size();
    if (spool && std::fclose(spool.release()) != 0) ok = false;
    const char* program = get_var("uucp_rmail");
    ok = ok && uucp_send(*t) == 0;
    (void)remove_tmp_file(text->name);
    if (!ok) return mail_failure(MailCode::refused, 0, MSG_WARNING, CATMSG(24602), program ? program : "rmail");
    return {};
}

}  // namespace

void install_compose_start_hooks() {
    ComposeActionHooks& h = compose_action_hooks();
    if (!h.compose_loop) h.compose_loop = compose_loop;
    // The composition the actions send is the current one.
    if (!h.send_composition) h.send_composition = [](Composition& comp) {
        if (comp_current() != &comp) resume_composition(comp);
        return send_composition();
    };
    SendHooks& send = send_hooks();
    if (!send.send_interposers) send.send_interposers = run_send_interposers;
    if (!send.uucp_send) send.uucp_send = uucp_hand_off;
    // Taken by the server: a crash must not bring the composition back to
    // be sent a second time, so its edit file and header file go now (the
    // delivery holds what it still needs).
    if (!send.handed_over) send.handed_over = [](Composition& comp) {
        forget_draft_headers(&comp);
        if (!comp.edit_file.empty()) (void)::unlink(comp.edit_file.c_str());
    };
    EscapeHooks& e = escape_hooks();
    // Both work on the current composition, which the escapes act on.
    e.save_dead_letter = [](Composition&) {
        save_dead_letter(-1);
        return 0;
    };
    e.write_message_file = [](Composition&, const std::string& path) {
        return write_message_file(path, std::nullopt);
    };
    e.add_attachment = [](Composition& comp, const std::string& file, const std::string& type,
                          const std::string& encoding, const std::string& description) {
        AttachRequest r;
        r.file = file;
        if (!type.empty()) r.type = type;
        if (!encoding.empty()) r.encoding = encoding;
        if (!description.empty()) r.description = description;
        return add_attachment(comp, r);
    };
    e.remove_attachment = [](Composition& comp, const std::string& which) {
        return remove_attachment(comp, which.empty() ? std::nullopt : std::optional<std::string_view>(which));
    };
    e.attach_messages = [](Composition&, int n) { (void)attach_messages(n); };
}
