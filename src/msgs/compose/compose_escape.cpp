/*
 * Takes one line fed into a message being composed and either stores it in the body or carries it
 * out as an escape such as "~s subject". compose_escape splits the line with parse_escape_line,
 * expands its argument, refuses message text where a file or program is named, lets a compose
 * window answer first, then calls carry_out, which picks a group function by letter. Body work
 * goes through the composition's edit stream, which body_stream opens and sets to its end. Layers
 * above plug in through escape_hooks. An escape can end the composition, so afterwards the object
 * is touched only once its address is found again.
 */
#include "msgs/compose/compose_escape.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compat/process.h"
#include "compat/runtime.h"
#include "compat/tempfile.h"
#include "general/callback.h"
#include "general/catalog.h"
#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "general/report.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/dirserv_recipients.h"
#include "msgs/compose/edit_file.h"
#include "msgs/compose/header_list.h"
#include "msgs/compose/recipients.h"
#include "msgs/folder/copy_msg.h"
#include "msgs/folder/folder_rec.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/header_access.h"
#include "msgs/folder/msg_group.h"
#include "msgs/mime/header_words.h"
#include "shell/argv.h"
#include "shell/cmdline.h"
#include "shell/delivery.h"
#include "shell/delivery_copy.h"
#include "shell/engine_state.h"
#include "shell/expand.h"
#include "shell/front_end.h"
#include "shell/interpose.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/pager.h"
#include "shell/script.h"
#include "shell/var_assign.h"

namespace {

// Not printf formats: escape_help_text replaces each "%c" with the escape character and copies the
// rest. With '~', "%cc [cc list]" comes out as "~c [cc list]", since the second c is already the
// letter of the escape.
constexpr const char* help_lines[] = {
    "%ccommands: [OPTIONAL argument]\n",
    "\n",
    "%c%c            Begin a line with a single %c\n",
    "\n",
    "Modify [set] headers:                %ch             All headers\n",
    "%ct [to list]  To                     %cs [subject]   Subject\n",
    "%cc [cc list]  Cc                     %cb [bcc list]  Bcc\n",
    "\n",
    "%cH header-name [header-value]   Add an arbitrary header\n",
    "\n",
    "%cC           Check all addresses against address lookup immediately\n",
    "%cD[!]        Check [do not check] each address as it is entered\n",
    "\n",
    "View or edit message text:           %cu           Edit previous line\n",
    "%ce [editor]    Enter editor          %cv [editor]  Visual editor\n",
    "%cp [pager]     View message body and headers using pager\n",
    "%c| cmd [args]  Pass the message body through the unix command \"cmd\"\n",
    "\n",
    "%cE[!]          Erase message body after [not] saving to dead.letter\n",
    "\n",
    "Include other text:\n",
    "%ci [msg#'s]  Bodies of messages [msg#'s], indented by \"indent_str\"\n",
    "%cI [msg#'s]  Bodies and headers of messages, indented\n",
    "%cf [msg#'s]  Bodies and headers of messages, marked \"forwarded\"\n",
    "%cr filename  Contents of file \"filename\" (not indented)\n",
    "\n",
    "%cS[!]        Add [suppress] signature when sending message\n",
    "%cF[!]        Add [suppress] fortune when sending message\n",
    "%cR[!]        Request [do not request] a return receipt\n",
    "%c$variable   Insert the string value of \"variable\" into message\n",
    "\n",
    "%cA           List the current attachments, if any\n",
    "%cA filename  Add the file \"filename\" as an attachment\n",
    "%cA! number   Remove the attachment indicated by \"number\"\n",
    "%cM [msg#'s]  Attach messages as message/rfc822 attachment parts\n",
    "%cP number    Preview the attachment indicated by \"number\"\n",
    "\n",
    "Store message in file:\n",
    "%cw file      Write to file           %ca file      Append to file\n",
    "\n",
    "%cl[!] file   Record [or not] the entire message on send (see $record)\n",
    "%cL[!] file   Log [or not] the outgoing headers on send (see $logfile)\n",
    "\n",
    "Leave compose mode:\n",
    "%c.  Send the message\n",
    "%cq  Quit, save message               %cx  Exit without saving\n",
    "%cz  Suspend, to be resumed later via \"resume\" command\n",
    "\n",
    "%c:cmd [args]  Run \"cmd\", then return immediately to compose mode\n",
};

// Bytes read at a time when page_composition feeds the body to the pager: a body of 12000 bytes
// goes in blocks of 5120, 5120 and 1760.
constexpr size_t text_block = 5120;

// Held in the engine's state through ov_state, so the hooks belong to an engine and not to this
// source file.
struct EscapeState {
    EscapeHooks hooks;
};

// The escape line, taken apart.
struct Escape {
    char letter = 0;
    bool off = false;     // a "!" after the letter
    std::string arg;      // the rest, leading blanks and tabs skipped
    // Set from the source of the line, then raised by expanded_arg if a "$" reference brought in
    // message text. It decides both the refusal in compose_escape and the origin given to
    // recipient fields.
    bool arg_is_message;  // the argument holds text taken from a message
};

// The letters whose argument is looked at for a "!".
bool takes_bang(char c) {
    // For letters not listed here a "!" is an ordinary first character of the argument. A letter
    // added to the table that should have an off form must be added here too, or parse_escape_line
    // leaves off false.
    return std::string_view("HCDOSFRlLEA").find(c) != std::string_view::npos;
}

// The escapes whose argument the command reader or the shell reads itself.
bool runs_program(char c) {
    // compose_escape leaves these arguments unexpanded, so that "$" is not expanded here and then
    // read again by the program or command reader. Every letter here also stands in
    // names_something, so message text is refused for them as well.
    return std::string_view(":|evp\x03").find(c) != std::string_view::npos;
}

// The escapes whose argument names a file, a program or a service.
bool names_something(char c) {
    // The order in this literal matters: a hex escape swallows all hex digits after it. The r
    // behind \x03 ends the escape, while an a or d in its place would join it, and "\x03a" would
    // be the single character 0x3a, a colon.
    return std::string_view(":|evp\x03rwadAlLTD\x01\x02\x04$").find(c) != std::string_view::npos;
}

std::string blanks_off(std::string_view s) {
    return std::string(skip_blanks(s));
}

// Runs the callbacks registered on the variable name "compose_state", so that displays of the
// switches can follow a change.
void notify_state() {
    (void)call_callbacks("compose_state", CB_VARIABLE, 1, nullptr);
}

// The edit stream set to its end, opened first if need be, or nullptr when opening or seeking
// fails. The composition keeps ownership, so callers must not close it. The seek also gives the
// repositioning C demands between reading and writing one update stream, so call this before each
// new piece of work on the body.
FILE* body_stream(Composition& comp) {
    if (!comp.edit_stream && open_edit_file(comp) != 0) return nullptr;
    FILE* f = comp.edit_stream.get();
    if (std::fseek(f, 0, SEEK_END) != 0) return nullptr;
    return f;
}

// Appends a text line to the body.  False after a report.
bool store_line(Composition& comp, std::string_view text) {
    FILE* f = body_stream(comp);
    if (!f) return false;
    // The flush is part of the test: buffered output may fail only when it reaches the disk, and a
    // full disk should be reported with the line that was lost.
    if (std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fputc('\n', f) == EOF ||
        std::fflush(f) != 0) {
        error_message(MSG_SYS_ERROR, "%s", comp.edit_file.c_str());
        return false;
    }
    return true;
}

// The argument with its "$" references expanded: words of the result that
// hold text from a message mark the whole argument as such.  Nothing after
// a failed expansion (reported).
std::optional<std::string> expanded_arg(const std::string& arg, bool& from_message) {
    // Without a "$" the argument is returned untouched, spacing included. With one it is split and
    // joined again, so a run of unquoted blanks between words shrinks to one space.
    if (arg.find('$') == std::string::npos) return arg;
    std::optional<ExpandedPart> part = expand_part(arg, 0);
    if (!part) return std::nullopt;
    std::optional<SplitResult> split = mk_argv_marked(part->text, part->data_ranges, true);
    if (!split || split->count < 0) return std::nullopt;
    std::string out;
    for (const Word& w : split->words) {
        // One marked word is enough, and the flag is never lowered here: a caller that already
        // passed true keeps it.
        if (is_data(w)) from_message = true;
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

// The words of an argument, split as a command line is (quotes honoured).
std::vector<std::string> arg_words(const std::string& arg) {
    // A failed split gives the same empty list as an empty argument; call_hook tells the two apart
    // by looking at the argument itself.
    std::vector<std::string> out;
    if (std::optional<SplitResult> split = mk_argv(arg, true)) {
        for (const Word& w : split->words) out.emplace_back(w);
    }
    return out;
}

// A variable set to the empty string counts as unset, so the chains of defaults in run_on_body
// move on to the next name.
const char* nonempty_var(const char* name) {
    const char* v = get_var(name);
    return v && *v ? v : nullptr;
}

// The answer for an escape whose hook has not been installed: a warning with the escape as typed,
// after which the callers return ESCAPE_REFUSED.
void not_here(const Escape& e) {
    error_message(MSG_WARNING, CATMSG(23801), escape_char(), e.letter);
}

// Records that message n (counted from 0) was used. The folder is marked for update only when this
// turns an unread or newly arrived message into a read one; for one already read just the message
// flags are set.
void mark_included(msg_folder& folder, int n) {
    msg_rec& m = folder.mf_msgs[static_cast<size_t>(n)];
    m.m_flags |= OLD | UPDATE;
    if (m.m_flags & (UNREAD | ARRIVED)) {
        m.m_flags &= ~(UNREAD | ARRIVED);
        folder.mf_flags |= MF_NEEDS_UPDATE;
    }
}

// The sender of message n for the forward lines: its reply address, with
// encoded words decoded.
std::string sender_of(int n) {
    std::string out;
    decode_header_text(reply_to(n, false), false, out);
    return out;
}

// The escapes i, I, m, f and M: copies messages of the current folder into the body, or for M into
// temporary files that become attachments. Messages are handled one by one, so a failure in the
// middle returns at once and leaves those before it included and marked.
int include_messages(Composition& comp, const Escape& e) {
    msg_folder& folder = current_folder();
    if (folder.mf_group.msg_cnt <= 0) {
        error_message(MSG_WARNING, "%s", CATMSG(26595));
        return ESCAPE_REFUSED;
    }
    msg_group set;
    if (!msg_group_init(set, folder.mf_group.msg_cnt)) return ESCAPE_REFUSED;
    std::vector<Word> words;
    if (std::optional<SplitResult> split = mk_argv(e.arg, true)) words = std::move(split->words);
    if (get_msg_list(words, set) < 0) return ESCAPE_REFUSED;
    // An argument that selects no message means the current one, so a bare "~i" quotes the message
    // being read. With no current message either, the set stays empty and the loop below does
    // nothing.
    if (msg_group_count(set) == 0 && folder.mf_group.mg_current >= 0)
        (void)msg_group_add(set, folder.mf_group.mg_current);

    uint32_t flags = COPY_DROP_SEPARATORS;
    switch (e.letter) {
        case 'i': flags |= COPY_INDENT | COPY_DISPLAY | COPY_BODY_ONLY; break;
        case 'I':
        case 'm':
            flags |= COPY_INDENT | COPY_DISPLAY;
            // Quoted as print shows it, unless every header was asked for:
            // then the separator line comes too.
            flags |= var_has_word("alwaysignore", "include") ? COPY_STRIP_LOCAL : COPY_ALL_HEADERS;
            break;
        case 'f':
            flags |= COPY_DISPLAY | COPY_STRIP_LOCAL;
            if (!var_has_word("alwaysignore", "forward")) flags |= COPY_ALL_HEADERS;
            break;
        default: flags |= COPY_ALL_HEADERS | COPY_STRIP_LOCAL; break;  // M
    }
    // Sized to the folder's message count before any copying, so that every number the loop adds
    // to the group has its place.
    if (!msg_group_resize(comp.forwarded, folder.mf_group.msg_cnt)) return ESCAPE_REFUSED;

    for (int n = msg_group_next(-1, set); n >= 0; n = msg_group_next(n, set)) {
        // Message numbers are 0-based inside and 1-based for the user: n of 4 is announced as
        // message 5.
        print(CATMSG(23814), n + 1);
        if (e.letter == 'M') {
            std::optional<TmpFile> tmp = open_tmp_file("msg");
            if (!tmp) {
                error_message(MSG_SYS_ERROR, "%s", CATMSG(24308));
                return ESCAPE_REFUSED;
            }
            const MailValue<int64_t> copied = copy_msg(n, tmp->file.get(), flags);
            // fclose comes first in the test so the file is closed even after a failed copy, and
            // its result catches write errors still held in the buffer. release() gives up
            // ownership beforehand, as the smart pointer would otherwise close the file a second
            // time. The attachment hook gets the file by name, so its contents must be complete by
            // then.
            if (std::fclose(tmp->file.release()) != 0 || !copied.ok()) {
                if (!copied.ok()) (void)mail_report(copied.result());
                error_message(MSG_WARNING, "Unable to close temporary file %s for forwarded message.\n"
                                           "Attachment not added.", tmp->name.c_str());
                (void)remove_tmp_file(tmp->name);
                return ESCAPE_REFUSED;
            }
            print(CATMSG(26631), static_cast<long long>(copied.value()));
            const EscapeHooks& h = escape_hooks();
            if (!h.add_attachment) {
                not_here(e);
                (void)remove_tmp_file(tmp->name);
                return ESCAPE_REFUSED;
            }
            // The hook returns the text of a failure, or nothing on success; the description lets
            // the reader of the attachment list see whose message it is.
            const std::string description = "Message from " + sender_of(n);
            if (std::optional<std::string> failed = h.add_attachment(comp, tmp->name, "message/rfc822", "",
                                                                     description)) {
                error_message(MSG_WARNING, "%s", failed->c_str());
                return ESCAPE_REFUSED;
            }
        } else {
            FILE* f = body_stream(comp);
            if (!f) return ESCAPE_ENDED;
            if (e.letter == 'f') std::fprintf(f, CATMSG(23813), sender_of(n).c_str());
            const MailValue<int64_t> copied = copy_msg(n, f, flags);
            if (!copied.ok()) {
                (void)mail_report(copied.result());
                return ESCAPE_REFUSED;
            }
            if (e.letter == 'f') {
                std::fputs(CATMSG(23816), f);
            } else {
                std::fputc('\n', f);
            }
            std::fflush(f);
            print(CATMSG(26631), static_cast<long long>(copied.value()));
            // A forwarded text may leave the original's attachments behind, so a hook, if
            // installed, is asked to bring them over for this message.
            if (e.letter == 'f' && escape_hooks().attach_messages) escape_hooks().attach_messages(comp, n);
        }
        (void)msg_group_add(comp.forwarded, n);
        mark_included(folder, n);
    }
    return ESCAPE_DONE;
}

// ~| command: the body runs through the command, and its output becomes
// the body only when the command ended with status 0; otherwise the body
// stays as it was.
int filter_body(Composition& comp, const std::string& command) {
    FILE* f = body_stream(comp);
    if (!f) return ESCAPE_ENDED;
    std::optional<TmpFile> in = open_tmp_file("ov.pipe");
    std::optional<TmpFile> out = open_tmp_file("ov.pipe");
    if (!in || !out) return ESCAPE_REFUSED;
    // The edit file may start with a header block of header_len bytes. The body begins behind it,
    // and a length of zero or less means there is no such block. Filtering must leave those bytes
    // alone.
    const int64_t body_at = comp.header_len > 0 ? comp.header_len : 0;
    if (copy_bytes_binary(f, body_at, -1, in->file.get()) < 0 || std::fflush(in->file.get()) != 0) {
        error_message(MSG_SYS_ERROR, "%s", in->name.c_str());
        (void)remove_tmp_file(in->name);
        (void)remove_tmp_file(out->name);
        return ESCAPE_REFUSED;
    }
    // The child inherits the descriptor together with its file offset, which the copy left at the
    // end. Without going back to the start the command would read an empty input.
    std::rewind(in->file.get());
    // The shell runs the command, so pipes and quotes in it work. Output goes to a temporary file
    // and not straight into the body, which is what allows the old body to survive a failing
    // command.
    const run_result run = run_program({"/bin/sh", "-c", command},
                                       {.stdin_fd = fileno(in->file.get()), .stdout_fd = fileno(out->file.get())});
    int result = ESCAPE_DONE;
    if (!run.started) {
        // The reason for the failed start comes back in the result, and errno may have changed
        // since, so it is put back for the system error report.
        errno = run.error;
        error_message(MSG_SYS_ERROR, CATMSG(23806), command.c_str());
        result = ESCAPE_REFUSED;
    } else if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
        error_message(MSG_WARNING, CATMSG(23807), command.c_str());
        // The body is cut to its start before the output is copied in, and the || keeps that
        // order. A failure at this point has already cost the old text, so the result is
        // ESCAPE_ENDED and not a mere refusal.
        result = ESCAPE_REFUSED;
    } else if (truncate_body(comp, body_at) != 0 || copy_bytes_binary(out->file.get(), 0, -1, body_stream(comp)) < 0) {
        error_message(MSG_SYS_ERROR, CATMSG(23808), command.c_str());
        result = ESCAPE_ENDED;
    }
    (void)remove_tmp_file(in->name);
    (void)remove_tmp_file(out->name);
    return result;
}

// Shows headers and body through the pager. An empty program name or "internal" leaves the program
// pager_start chose. Reading moves the edit stream away from its end; compose_escape puts it back
// after ESCAPE_DONE.
int page_composition(Composition& comp, const std::string& program) {
    FILE* f = body_stream(comp);
    if (!f) return ESCAPE_ENDED;
    std::unique_ptr<Pager> pager = pager_start(PAGER_PROGRAM);
    if (!program.empty() && program != "internal") pager->program = program;
    char* buf = nullptr;
    size_t len = 0;
    // The headers are written to memory because write_headers wants a stream while the pager takes
    // text. buf and len are valid only after the fclose, and the buffer must be released with
    // free.
    if (FILE* mem = open_memstream(&buf, &len)) {
        (void)write_headers(comp.headers, mem, false);
        std::fclose(mem);
        pager_write(*pager, std::string_view(buf, len));
        std::free(buf);
    }
    pager_write(*pager, CATMSG(23804));
    const int64_t body_at = comp.header_len > 0 ? comp.header_len : 0;
    if (std::fseek(f, body_at, SEEK_SET) == 0) {
        std::string block(text_block, '\0');
        size_t n = 0;
        // The stop test comes before the read, so a user who leaves the pager early does not make
        // the rest of a long body be read.
        while (!pager_stopped(*pager) && (n = std::fread(block.data(), 1, block.size(), f)) > 0)
            pager_write(*pager, std::string_view(block.data(), n));
    }
    (void)pager_end(std::move(pager));
    return ESCAPE_DONE;
}

// Saves the body to the dead letter file first, unless "~E!" was given or the nosave variable is
// set. When the save hook fails, nothing is erased.
int erase_body(Composition& comp, bool no_save) {
    if (!no_save && !get_var("nosave")) {
        const EscapeHooks& h = escape_hooks();
        if (h.save_dead_letter && h.save_dead_letter(comp) != 0) return ESCAPE_REFUSED;
    }
    if (!body_stream(comp) || truncate_body(comp, comp.header_len > 0 ? comp.header_len : 0) != 0) {
        error_message(MSG_SYS_ERROR, "%s", comp.edit_file.c_str());
        return ESCAPE_ENDED;
    }
    print("%s", CATMSG(23832));
    return ESCAPE_DONE;
}

// ~u: the last line of the body offered for editing.
int edit_last_line(Composition& comp) {
    FILE* f = body_stream(comp);
    if (!f) return ESCAPE_ENDED;
    const long size = std::ftell(f);
    const long body_at = comp.header_len > 0 ? static_cast<long>(comp.header_len) : 0;
    if (size <= body_at) {
        error_message(MSG_WARNING, "%s", CATMSG(23828));
        return ESCAPE_REFUSED;
    }
    // Looks at no more than the last 256 bytes. If a line is longer than that window, its end
    // alone is offered and its beginning stays in the file, since the cut below is made from the
    // start of the window.
    const long from = std::max(body_at, size - 256);
    std::string tail(static_cast<size_t>(size - from), '\0');
    if (std::fseek(f, from, SEEK_SET) != 0 || std::fread(tail.data(), 1, tail.size(), f) != tail.size())
        return ESCAPE_REFUSED;
    // The size test above guarantees at least one byte, so back() is valid. The final newline is
    // taken off for editing and store_line puts one back; a last line without one gains it, after
    // a warning.
    if (tail.back() != '\n') {
        error_message(MSG_WARNING, "%s", CATMSG(23829));
    } else {
        tail.pop_back();
    }
    // With the body "ab\ncde\n" starting at offset 0, tail is "ab\ncde", nl is 2 and start is 3.
    // "cde" is offered, the file is cut at 3 and the new line is written there.
    const size_t nl = tail.rfind('\n');
    const size_t start = nl == std::string::npos ? 0 : nl + 1;
    const std::string old = tail.substr(start);
    std::optional<std::string> answer = prompt_header("", old, true);
    // A cancelled prompt and an empty answer both keep the old line, with a warning. This escape
    // therefore cannot blank out the last line.
    std::string line = answer && !answer->empty() ? *answer : old;
    if (!answer || answer->empty()) error_message(MSG_WARNING, "%s", CATMSG(23830));
    // A warning and no more: the line goes straight to store_line, so an escape character at its
    // front stays text and is not carried out.
    if (!line.empty() && line[0] == escape_char()) error_message(MSG_WARNING, "%s", CATMSG(23831));
    if (truncate_body(comp, from + static_cast<long>(start)) != 0 || !store_line(comp, line))
        return ESCAPE_ENDED;
    return ESCAPE_DONE;
}

// Runs an engine command from compose mode. The pipe flags are cleared so that it does not take
// the surrounding command's pipes for its own, and the flags are then restored whole, dropping
// changes the command made to them.
int run_command_line(const std::string& command) {
    EngineState& st = ov_engine();
    const uint32_t saved = st.engine_flags;
    st.engine_flags |= EF_IN_LIST;
    st.engine_flags &= ~(EF_OUTPUT_PIPED | EF_INPUT_PIPED);
    (void)cmd_line(command, nullptr);
    st.engine_flags = saved;
    // The command may itself have ended the composition, so the current one is asked for again
    // instead of relying on a pointer held from before.
    return comp_current() ? ESCAPE_DONE : ESCAPE_ENDED;
}

// Sets the named variable to the size of the whole edit file in kilobytes, header block included.
// The name must be one run of letters, digits and underscores, with nothing but blanks behind it.
int size_into_variable(Composition& comp, const std::string& arg) {
    size_t end = 0;
    while (end < arg.size() && (std::isalnum(static_cast<unsigned char>(arg[end])) || arg[end] == '_')) ++end;
    if (end == 0 || arg.find_first_not_of(" \t", end) != std::string::npos) {
        error_message(MSG_WARNING, CATMSG(26928), arg.c_str());
        return ESCAPE_REFUSED;
    }
    struct stat sb {};
    int64_t bytes = 0;
    // stat sees only what has reached the file, so buffered text is flushed first. A missing or
    // unreadable file counts as 0 bytes.
    if (comp.edit_stream) std::fflush(comp.edit_stream.get());
    if (!comp.edit_file.empty() && stat(comp.edit_file.c_str(), &sb) == 0) bytes = sb.st_size;
    (void)set_var_num(arg.substr(0, end), "=", static_cast<long>((bytes + 1023) / 1024));
    return ESCAPE_DONE;
}

// The pointer to member lets one function serve both flag words; the bit passed must belong to the
// word named with it.
int toggle(Composition& comp, uint32_t Composition::*word, uint32_t bit, bool off) {
    if (off)
        comp.*word &= ~bit;
    else
        comp.*word |= bit;
    notify_state();
    return ESCAPE_DONE;
}

// Inside a send hook the composition is in use by the sending code, so q and x just leave a flag
// in it and z sets the script's thwart flag. Outside one, q and x end it at once, and the caller's
// reference must then be taken as dead. "." merely asks the caller to send.
int leave(Composition& comp, char letter) {
    EngineState& st = ov_engine();
    const bool in_hook = (comp.comp_flags & CF_IN_SEND_HOOK) != 0;
    switch (letter) {
        case '.': return ESCAPE_SEND;
        case 'q':
            if (in_hook) {
                comp.comp_flags2 |= CF2_KEPT;
                return ESCAPE_DONE;
            }
            end_composition(-2);
            return ESCAPE_ENDED;
        case 'x':
            if (in_hook) {
                comp.comp_flags2 |= CF2_KILLED;
                return ESCAPE_DONE;
            }
            end_composition(0);
            return ESCAPE_ENDED;
        default:  // z
            if (in_hook) {
                script_state().thwart_flag = 1;
                return ESCAPE_DONE;
            }
            // Suspending makes sense only where someone can resume later, so without a ready GUI
            // or an interactive session it is refused and the composition goes on.
            if (st.engine_flags & (EF_GUI_READY | EF_INTERACTIVE)) {
                suspend_composition(comp);
                if (gui_on_terminal()) print(CATMSG(23833), comp.name.c_str());
                return ESCAPE_SUSPENDED;
            }
            error_message(MSG_WARNING, "%s", CATMSG(23834));
            return ESCAPE_REFUSED;
    }
}

// The escapes that set a header field.
int set_header_field(Escape& e) {
    const RecipientOrigin origin = e.arg_is_message ? RecipientOrigin::message : RecipientOrigin::user;
    switch (e.letter) {
        case 's': set_field_value(FIELD_SUBJECT, e.arg, origin); return ESCAPE_DONE;
        case 't': set_field_value(FIELD_TO, e.arg, origin); return ESCAPE_DONE;
        case 'c': set_field_value(FIELD_CC, e.arg, origin); return ESCAPE_DONE;
        case 'b': set_field_value(FIELD_BCC, e.arg, origin); return ESCAPE_DONE;
        case 'h':
            for (int n : {FIELD_TO, FIELD_SUBJECT, FIELD_CC, FIELD_BCC}) set_field_value(n, "");
            return ESCAPE_DONE;
        case 'H': {
            // The name ends at the first colon or blank, so "X-Note: hi" and "X-Note hi" both give
            // name "X-Note" and value "hi". Just one colon is skipped, so a value may contain
            // others. A name alone gives an empty value.
            const size_t end = e.arg.find_first_of(": \t");
            const std::string name = e.arg.substr(0, end);
            if (name.empty()) {
                error_message(MSG_WARNING, "%s", CATMSG(23817));
                return ESCAPE_REFUSED;
            }
            std::string value = end == std::string::npos ? std::string() : blanks_off(e.arg.substr(end + (e.arg[end] == ':' ? 1 : 0)));
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
            set_header(name, value, e.off);
            return ESCAPE_DONE;
        }
        // -100 marks a letter the function does not handle. It travels up through carry_out to
        // compose_escape, which answers with the help text, so it must stay different from every
        // ESCAPE_ result.
        default: return -100;
    }
}

// The escapes that turn a switch of the composition on or off.
int set_switch(Composition& comp, Escape& e) {
    switch (e.letter) {
        case 'C':
            // "~C!" clears the same flag as "~D!". Without the "!" the check runs now and the flag
            // is left as it is.
            if (e.off) return toggle(comp, &Composition::comp_flags, CF_DIRECTORY_CHECK, true);
            // The check says itself what it found; a stopped check leaves
            // the fields it had not reached as they were.
            (void)check_recipients(comp, true);
            notify_state();
            return ESCAPE_DONE;
        case 'D':
            // A bare "~D" turns checking on and keeps the service named before. l and L treat
            // their file names the same way, while O replaces its argument even with an empty one.
            if (!e.off && !e.arg.empty()) comp.directory_service = e.arg;
            return toggle(comp, &Composition::comp_flags, CF_DIRECTORY_CHECK, e.off);
        case 'O':
            if (!e.off) comp.sort_argument = e.arg;
            return toggle(comp, &Composition::comp_flags, CF_SORT_ADDRESSES, e.off);
        case 'S':
        case 'F': {
            (void)toggle(comp, &Composition::comp_flags2, e.letter == 'S' ? CF2_AUTOSIGN : CF2_FORTUNE, e.off);
            if (gui_on_terminal()) {
                print("%s", e.letter == 'F' ? CATMSG(23821) : CATMSG(23822));
                print("%s", e.off ? CATMSG(23819) : CATMSG(23820));
            }
            return ESCAPE_DONE;
        }
        case 'R':
            set_return_receipt(&comp, !e.off, e.arg.empty() ? std::nullopt : std::optional<std::string_view>(e.arg));
            if (!gui_windows_up()) print("%s", e.off ? CATMSG(23826) : CATMSG(23827));
            return ESCAPE_DONE;
        case 'l':
            if (!e.off && !e.arg.empty()) comp.record_file = e.arg;
            return toggle(comp, &Composition::comp_flags2, CF2_RECORD_MSG, e.off);
        case 'L':
            if (!e.off && !e.arg.empty()) comp.log_file = e.arg;
            return toggle(comp, &Composition::comp_flags2, CF2_LOG_MSG, e.off);
        case 'T':
            // An empty argument clears the transport, without the message that confirms a new one.
            comp.transport = e.arg;
            if (!e.arg.empty()) print(CATMSG(23824), e.arg.c_str());
            return ESCAPE_DONE;
        default: return -100;
    }
}

// The escapes that put text into the body, write it out or take it back.
int change_body(Composition& comp, Escape& e) {
    const EscapeHooks& hooks = escape_hooks();
    switch (e.letter) {
        case '$': {
            // The argument is the variable's name without its "$", which is why compose_escape
            // skips expansion for this letter. The value goes through put_escaped_line, not
            // store_line.
            const char* value = get_var(e.arg);
            if (!value) {
                error_message(MSG_WARNING, CATMSG(23810), e.arg.c_str());
                return ESCAPE_REFUSED;
            }
            FILE* f = body_stream(comp);
            if (!f || !put_escaped_line(value, f)) return ESCAPE_ENDED;
            return ESCAPE_DONE;
        }
        case 'r':
        case 'w':
        case 'a': {
            if (e.arg.empty()) {
                error_message(MSG_WARNING, "%s", CATMSG(23823));
                return ESCAPE_REFUSED;
            }
            FILE* f = body_stream(comp);
            if (!f) return ESCAPE_ENDED;
            // The letter itself is the mode string: r reads the file into the body, w and a write
            // or append the body to the file. They must therefore stay valid modes of
            // copy_stream_file.
            const char mode[2] = {e.letter, 0};
            return copy_stream_file(e.arg, f, mode, e.letter == 'r') == 0 ? ESCAPE_DONE : ESCAPE_REFUSED;
        }
        case 'd':
            if (e.arg.empty()) {
                error_message(MSG_WARNING, "%s", CATMSG(23823));
                return ESCAPE_REFUSED;
            }
            if (!hooks.write_message_file) {
                not_here(e);
                return ESCAPE_REFUSED;
            }
            return hooks.write_message_file(comp, e.arg) == 0 ? ESCAPE_DONE : ESCAPE_ENDED;
        case 'E': return erase_body(comp, e.off);
        case 'u': return edit_last_line(comp);
        default: return -100;
    }
}

// The escapes that run a program over the composition.
int run_on_body(Composition& comp, Escape& e) {
    switch (e.letter) {
        case 'e':
        case 'v': {
            // "i" as the argument stands for no argument, so the default is looked up: for v the
            // visual variable, then editor, then vi; e leaves visual out.
            std::string editor = e.arg == "i" ? std::string() : e.arg;
            if (editor.empty()) {
                const char* v = e.letter == 'v' ? nonempty_var("visual") : nullptr;
                if (!v) v = nonempty_var("editor");
                editor = v ? v : "vi";
            }
            return edit_composition(editor) == 0 ? ESCAPE_DONE : ESCAPE_ENDED;
        }
        case 'p': {
            std::string program = e.arg;
            if (program.empty()) {
                const char* v = get_var("pager");
                // "more" is used only when the variable is unset. A pager variable set to nothing
                // gives an empty name, with which page_composition keeps the pager's own program.
                program = v ? v : "more";
            }
            return page_composition(comp, program);
        }
        case '|': {
            if (e.arg.empty() || e.arg == "i") {
                error_message(MSG_WARNING, "%s", CATMSG(23803));
                return ESCAPE_REFUSED;
            }
            return filter_body(comp, e.arg);
        }
        case '\x03': {
            const char* speller = nonempty_var("ispeller");
            if (!speller) speller = nonempty_var("speller");
            const std::string program = speller ? speller : "spell";
            return edit_composition(program) == 0 ? ESCAPE_DONE : ESCAPE_ENDED;
        }
        default: return -100;
    }
}

// The escapes that reach the attachments and interposers, through the
// hooks of the layers above.
int call_hook(Composition& comp, Escape& e) {
    const EscapeHooks& hooks = escape_hooks();
    switch (e.letter) {
        case 'A': {
            const std::vector<std::string> words = arg_words(e.arg);
            // Words missing although an argument was given mean that the split failed, for
            // instance on bad quoting. Going on would call the hook as if nothing had been typed.
            if (!e.arg.empty() && words.empty()) return ESCAPE_REFUSED;
            if (e.off) {
                if (!hooks.remove_attachment) {
                    not_here(e);
                    return ESCAPE_REFUSED;
                }
                return hooks.remove_attachment(comp, words.empty() ? e.arg : words[0]) == 0 ? ESCAPE_DONE
                                                                                         : ESCAPE_REFUSED;
            }
            if (!hooks.add_attachment) {
                not_here(e);
                return ESCAPE_REFUSED;
            }
            // Missing words become empty strings, so "~A report.txt" passes the file name and
            // three empty texts. include_messages fills the same places with file, type, an empty
            // text and a description.
            auto at = [&](size_t i) { return i < words.size() ? words[i] : std::string(); };
            if (std::optional<std::string> failed = hooks.add_attachment(comp, at(0), at(1), at(2), at(3))) {
                error_message(MSG_WARNING, "%s", failed->c_str());
                return ESCAPE_REFUSED;
            }
            return ESCAPE_DONE;
        }
        case '\x01': {
            const std::vector<std::string> words = arg_words(e.arg);
            // The first two words are required, the third is optional and passed as an empty text.
            if (words.size() < 2) return ESCAPE_REFUSED;
            if (!hooks.part_info) {
                not_here(e);
                return ESCAPE_REFUSED;
            }
            return hooks.part_info(comp, words[0], words[1], words.size() > 2 ? words[2] : "") == 0
                       ? ESCAPE_DONE
                       : ESCAPE_REFUSED;
        }
        case '\x02': {
            // Interposers on the composition's own operations: the words as
            // the interpose command takes them, on its list.
            strvec words{Word("interpose")};
            if (std::optional<SplitResult> split = mk_argv(e.arg, true))
                for (const Word& w : split->words) words.push_back(w);
            return interpose_on_list(static_cast<int>(words.size()), words, comp.interposers) == 0
                       ? ESCAPE_DONE
                       : ESCAPE_REFUSED;
        }
        default: return -100;
    }
}

// Routes by letter alone. A new escape needs its case both here and in the group function; if the
// second is forgotten, the group's -100 makes it look like an unknown escape.
int carry_out(Composition& comp, Escape& e) {
    switch (e.letter) {
        case 's':
        case 't':
        case 'c':
        case 'b':
        case 'h':
        case 'H': return set_header_field(e);
        case 'C':
        case 'D':
        case 'O':
        case 'S':
        case 'F':
        case 'R':
        case 'l':
        case 'L':
        case 'T': return set_switch(comp, e);
        case '$':
        case 'r':
        case 'w':
        case 'a':
        case 'd':
        case 'E':
        case 'u': return change_body(comp, e);
        case 'e':
        case 'v':
        case 'p':
        case '|':
        case '\x03': return run_on_body(comp, e);
        case 'A':
        case '\x01':
        case '\x02': return call_hook(comp, e);
        case ':': return run_command_line(e.arg);
        case 'i':
        case 'I':
        case 'f':
        case 'm':
        case 'M': return include_messages(comp, e);
        case 'P': error_message(MSG_WARNING, "%s", CATMSG(24340)); return ESCAPE_DONE;
        case '.':
        case 'q':
        case 'x':
        case 'z': return leave(comp, e.letter);
        case '\x04': return size_into_variable(comp, e.arg);
        default: return -100;  // not an escape of this table
    }
}

}  // namespace

// Splits a line without carrying it out. "~A! 2" gives letter A, off, argument "2"; "~S !" is also
// read as off. "~l !file" is not, since the "!" after a blank must stand alone, and the argument
// is "!file". The escape character alone yields letter '\0', which compose_escape answers with
// help.
EscapeLine parse_escape_line(std::string_view line, char escape) {
    EscapeLine out;
    if (line.empty() || line[0] != escape) return out;
    out.is_escape = true;
    out.letter = line.size() > 1 ? line[1] : '\0';
    std::string_view rest = line.size() > 2 ? line.substr(2) : std::string_view();
    if (takes_bang(out.letter) && !rest.empty() && rest[0] == '!') {
        out.off = true;
        rest.remove_prefix(1);
    }
    rest = skip_blanks(rest);
    if (takes_bang(out.letter) && !out.off && (rest == "!" || rest.starts_with("! "))) {
        out.off = true;
        rest = skip_blanks(rest.substr(1));
    }
    out.arg = std::string(rest);
    return out;
}

// Returns a reference so that the layers owning attachments and saving can fill the hooks in.
// Entries may be empty, hence the test before each call.
EscapeHooks& escape_hooks() {
    return ov_state<EscapeState>().hooks;
}

// The first character of the escape variable, or '~' when it is unset or empty. It is read afresh
// on each call, so a change works from the next line on.
char escape_char() {
    const char* v = get_var("escape");
    return v && *v ? *v : '~';
}

std::string escape_help_text(char escape) {
    std::string out;
    for (const char* line : help_lines) {
        for (const char* p = line; *p; ++p) {
            if (p[0] == '%' && p[1] == 'c') {
                out += escape;
                ++p;
            } else {
                out += *p;
            }
        }
    }
    return out;
}

// Ends the current composition, if there is one. The signal is handed to the finishing hook, which
// may free the composition or make another current. From then on the old pointer is compared but
// not followed, and freeing happens only if it is still both current and listed.
void end_composition(int signal) {
    Composition* before = comp_current();
    if (!before) return;
    if (const ComposeHooks& h = compose_hooks(); h.finish_composition) h.finish_composition(signal);
    if (comp_current() != before) return;
    for (const std::unique_ptr<Composition>& c : compose_state().comp_list)
        if (c.get() == before) {
            // free_composition may change the list being walked, so the function returns
            // immediately and does not take another step of the loop.
            free_composition();
            return;
        }
}

// Entry point for a line of input, working on the current composition. With expand false the
// argument is used as given. Text lines and escapes share the ESCAPE_ results; after ESCAPE_ENDED
// the caller must not count on the composition still being there.
int compose_escape(std::string_view line, bool expand, EscapeSource source) {
    const bool from_message = source == EscapeSource::message_text;
    Composition* current = comp_current();
    if (!current) return ESCAPE_ENDED;
    Composition& comp = *current;
    EngineState& st = ov_engine();
    const char esc = escape_char();

    // Tested before CF_EDITED is set, so a dot that sends does not mark the message as edited. A
    // dot inside message text stays an ordinary line.
    if (line == "." && get_var("dot") && !from_message) return ESCAPE_SEND;
    comp.comp_flags |= CF_EDITED;

    // Message text is stored before any look at its first character, so a quoted line that reads
    // "~x" cannot leave compose mode. The same holds for all lines while EF_PENDING_INPUT is set.
    if (from_message || line.empty() || line[0] != esc || (st.engine_flags & EF_PENDING_INPUT))
        return store_line(comp, line) ? ESCAPE_DONE : ESCAPE_ENDED;

    const EscapeLine parsed = parse_escape_line(line, esc);
    Escape e;
    e.arg_is_message = source == EscapeSource::message_argument;
    e.letter = parsed.letter;
    e.off = parsed.off;
    e.arg = parsed.arg;

    // A doubled escape character stores the line with one of them removed: "~~home" becomes
    // "~home". It works with whatever character the escape variable names.
    if (e.letter == esc) return store_line(comp, line.substr(1)) ? ESCAPE_DONE : ESCAPE_ENDED;
    if (e.letter == '?' || e.letter == '\0') {
        std::unique_ptr<Pager> pager = pager_start(PAGER_BINDINGS);
        const std::string dashes(70, '-');
        pager_write(*pager, dashes + "\n" + escape_help_text(esc));
        (void)pager_end(std::move(pager));
        print("%s\n", dashes.c_str());
        if (e.letter == '\0') print(CATMSG(23835), esc, esc, esc);
        return e.letter == '?' ? ESCAPE_DONE : ESCAPE_REFUSED;
    }

    // Must run before the refusal below, because expansion can reveal that the argument holds
    // message text. "~r $name" typed by the user is refused if the value of name came from a
    // message.
    if (expand && e.letter != '$' && !runs_program(e.letter)) {
        std::optional<std::string> expanded = expanded_arg(e.arg, e.arg_is_message);
        if (!expanded) return ESCAPE_REFUSED;
        e.arg = std::move(*expanded);
    }
    // Letters outside names_something, such as s or t, still accept message text; set_header_field
    // passes its origin on with it.
    if (e.arg_is_message && names_something(e.letter)) {
        error_message(MSG_WARNING, CATMSG(23802), esc, e.letter);
        return ESCAPE_REFUSED;
    }

    // A composition shown in a compose window: the window acts on the
    // escape first, and says whether the engine carries it out after it
    // (1: and the window reloads the composition then, 2: without).
    int window_answer = 2;
    if (comp.window && gui_windows_up()) {
        window_answer = gui_compose_escape(static_cast<unsigned char>(e.letter), e.arg.c_str(), comp);
        if (window_answer == 0) return ESCAPE_DONE;
        if (window_answer < 0) return ESCAPE_REFUSED;
    }
    // From here on comp may refer to a freed object. Nothing may read its members until
    // still_there, or the comparison with comp_current() below, has shown it to be alive.
    const int result = carry_out(comp, e);
    const auto& list = compose_state().comp_list;
    // Compares addresses only, so the search is valid even when the composition is gone.
    const bool still_there =
        std::any_of(list.begin(), list.end(), [&](const std::unique_ptr<Composition>& c) { return c.get() == &comp; });
    if (window_answer == 1 && still_there && comp.window) {
        // The window reloads the composition, so buffered text has to reach the edit file before
        // the refresh.
        if (comp.edit_stream) (void)std::fflush(comp.edit_stream.get());
        gui_compose_refresh(comp);
    }
    if (result == -100) {
        std::unique_ptr<Pager> pager = pager_start(PAGER_BINDINGS);
        pager_write(*pager, escape_help_text(esc));
        (void)pager_end(std::move(pager));
        print(CATMSG(23835), e.letter, esc, esc);
        return ESCAPE_REFUSED;
    }
    if (result == ESCAPE_DONE) {
        // Paging and line editing leave the stream somewhere inside the body. It goes back to the
        // end so that the next text is appended, provided this composition is still the current
        // one.
        if (Composition* still = comp_current(); still == &comp && comp.edit_stream)
            (void)std::fseek(comp.edit_stream.get(), 0, SEEK_END);
        if (gui_on_terminal() && expand) print("%s", CATMSG(23836));
    }
    return result;
}
