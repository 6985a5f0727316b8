/*
 * Turns a file, with its type, description and encoding, into an attachment record of a
 * composition, and edits the configuration those types come from. Records are made in
 * add_attachment; attach_messages extracts a message's parts into temporary files, passes them
 * through it and then restores the parts' own details. A composition's records form a ring entered
 * at comp.attachments, null when empty, so a walk ends on coming back to the head. Questions go
 * through ask, which yields nothing when nobody can answer. ov_attach works on the shared
 * attachment types, not on a composition.
 */
#include "msgs/cmds/attach_cmd.h"

#include <sys/stat.h>

#include <cstdlib>

#include "compat/pathname.h"
#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/ov_strings.h"
#include "general/strfmt.h"
#include "general/report.h"
#include "msgs/cmds/detach.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/header_access.h"
#include "msgs/folder/msg_parts.h"
#include "msgs/mime/part_class.h"
#include "shell/front_end.h"
#include "msgs/mime/attach_rec.h"
#include "msgs/mime/attach_types.h"
#include "msgs/mime/content_scan.h"
#include "msgs/mime/mime_params.h"
#include "msgs/mime/mime_types.h"
#include "msgs/mime/type_guess.h"
#include "shell/ask.h"
#include "shell/cmdtab.h"
#include "shell/engine_state.h"
#include "shell/glob_expand.h"
#include "shell/help.h"
#include "shell/init.h"
#include "shell/interpose.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "shell/pager.h"
#include "shell/paths.h"

namespace {

bool in_gui() {
    return gui_windows_up();
}

// Whether a question may be put: only at a terminal outside the windows,
// not while start-up files are read or after a stop request.
bool may_ask() {
    const uint32_t f = ov_engine().engine_flags;
    return !in_gui() && !(f & (EF_NOT_TTY | EF_STARTUP | EF_STOP)) && gui_interactive();
}

// Nothing comes back both when no question may be put and when choose_one returns nonzero, so a
// caller that must tell the two apart tests may_ask first. An empty proposal is passed as a null
// pointer.
std::optional<std::string> ask(const char* question, const std::string& proposal) {
    if (!may_ask()) return std::nullopt;
    std::string answer;
    const int r = choose_one(answer, question, proposal.empty() ? nullptr : proposal.c_str(),
                             strvec(), 0, 0);
    if (r != 0) return std::nullopt;
    return answer;
}

// An absent encoding and the word "none" count as the same choice here, in any letter case.
bool is_none(std::string_view s) {
    return s.empty() || ci_equal(s, "none");
}

// Makes the path independent of later directory changes and comparable by find_attached. When the
// working directory cannot be read, or does not fit the buffer, the relative path is returned as
// it is.
std::string absolute(const std::string& path) {
    if (is_absolute_path(path)) return path;
    char buf[4096];
    if (!::getcwd(buf, sizeof buf)) return path;
    return std::string(buf) + "/" + path;
}

// Compares paths as exact text, so two spellings of one file do not match. The do-while form is
// needed because the ring has no null end: the walk stops when it meets the head again.
attach_rec* find_attached(Composition& comp, std::string_view path) {
    attach_rec* head = comp.attachments;
    if (!head) return nullptr;
    attach_rec* r = head;
    do {
        if (r->path.view() == path) return r;
        r = attach_next(r);
    } while (r != head);
    return nullptr;
}

// Takes the record out of the ring without freeing it; the caller still owns it and calls
// free_attach. The head is passed by reference because it may change: to null for a ring of one,
// to the next record when the head itself goes.
void unlink_rec(attach_rec*& head, attach_rec* rec) {
    if (rec->next == rec) {
        head = nullptr;
    } else {
        if (head == rec) head = attach_next(rec);
        rec->prev->next = rec->next;
        rec->next->prev = rec->prev;
    }
    rec->next = rec->prev = nullptr;
}

// Flattens the ring into a vector in ring order. The pointers stay owned by the composition.
std::vector<attach_rec*> records(Composition& comp) {
    std::vector<attach_rec*> out;
    attach_rec* head = comp.attachments;
    if (!head) return out;
    attach_rec* r = head;
    do {
        out.push_back(r);
        r = attach_next(r);
    } while (r != head);
    return out;
}

void show_list(Composition& comp) {
    for (const std::string& line : list_parts(records(comp), -1)) print("%s\n", line.c_str());
}

}  // namespace

// Works in stages: find the file, run the hooks, settle a clash with an existing attachment, scan
// the bytes, then choose type, description and encoding. The composition is not touched until the
// new record is complete, so a return with a reason leaves its attachments as they were. The type
// and encoding stages are loops: a refused value is asked for again where someone can answer, and
// ends the call with a reason otherwise.
std::optional<std::string> add_attachment(Composition& comp, const AttachRequest& req,
                                          attach_rec** made) {
    const bool gui = in_gui();
    // A file name that is present but empty asks for the list; an absent one leads to the question
    // below. In the windows, a composition without CF2_UNEDITED gets a reason text instead of the
    // list.
    if (req.file && req.file->empty()) {
        if (gui && !(comp.comp_flags2 & CF2_UNEDITED)) return std::string(CATMSG(23523));
        if (comp.attachments)
            show_list(comp);
        else
            error_message(MSG_WARNING, CATMSG(23524));
        return std::nullopt;
    }
    // The file.
    std::string file;
    // Goes round again only for a name typed at the prompt. A name from the request would fail the
    // same way each time, so its error is returned at once.
    while (true) {
        std::optional<std::string> name = req.file;
        if (!name) name = ask(CATMSG(23527), "");
        if (!name || name->empty()) return std::string(CATMSG(23547));
        const ExpandedPath p = expand_path(*name, IfMissing::error);
        if (p.kind == PathKind::error) {
            const std::string why = str_format("%s: %s", name->c_str(), p.text.c_str());
            if (req.file || gui) return why;
            error_message(MSG_WARNING, "%s", why.c_str());
            continue;
        }
        if (p.kind == PathKind::directory) {
            if (req.file || gui) return str_format(CATMSG(26641), p.text.c_str());
            error_message(MSG_WARNING, CATMSG(26641), p.text.c_str());
            continue;
        }
        // Made absolute before the hooks and the search for an existing attachment, since both
        // work with this text.
        file = absolute(p.text);
        break;
    }
    // A negative result from the hooks refuses the attachment before anything is scanned or asked.
    if (run_operation_hooks("attach", -1, file.c_str()) < 0) return std::string(CATMSG(23525));
    // The record to be replaced is only remembered here. It stays in the ring until the new one is
    // ready, so a cancelled question or refused encoding further down does not lose it.
    attach_rec* replace = nullptr;
    if (attach_rec* existing = find_attached(comp, file)) {
        const int answer =
            confirm_if_answerable(2, 1, str_format(CATMSG(23526), file.c_str()));
        // 4 is cancel and 1 is yes. Other answers leave `replace` null, and the file is attached a
        // second time.
        if (answer == 4) return std::string(CATMSG(23547));
        if (answer == 1) replace = existing;
    }
    const ContentScan scan = scan_file(file);
    if (!scan.readable) return str_format(CATMSG(24376), file.c_str());
    // Means that the bytes are not plain 7-bit text: a byte above the 7-bit range or a low control
    // character is enough.
    const bool binary = scan.eight_bit || scan.low_control;
    const bool sun = get_var("sun_attachment") != nullptr;
    // The type.
    attach_type_entry* entry = nullptr;
    std::string type;
    // The requested type is tried in the first round alone. Later rounds start from the type
    // guessed by content, which is proposed at a terminal and taken without a question elsewhere.
    for (bool first = true;; first = false) {
        std::optional<std::string> t = first ? req.type : std::nullopt;
        if (!t) {
            const std::string guess = uichoose_attach_type(file);
            t = gui || !may_ask() ? std::optional<std::string>(guess) : ask(CATMSG(23530), guess);
            if (!t) return std::string(CATMSG(23547));
        }
        entry = lookup_attach_type(ATTACH_TYPE, nullptr, *t);
        if (!entry) {
            // "?" is not reported as an unknown type; at a terminal the question simply comes
            // again.
            if (*t != "?") error_message(MSG_WARNING, CATMSG(23533), t->c_str());
            if (gui || !may_ask()) return std::string(CATMSG(23534));
            continue;
        }
        const int code = mime_type_code(entry->name);
        // Codes below 2 are refused unless the variable sun_attachment is set. The entry exists in
        // the configuration at this point, but its name is not accepted as a type to send.
        if (code < 2 && !sun) {
            if (gui || !may_ask()) return std::string(CATMSG(23531));
            error_message(MSG_WARNING, CATMSG(23532), entry->name.c_str());
            continue;
        }
        // Settles the spelling that is recorded: "text/plain" becomes "text", a code above 2 takes
        // the name from the table whatever the letter case of the entry, and the remaining codes
        // keep the entry's own name.
        if (ci_equal(entry->name, "text/plain"))
            type = "text";
        else if (code > 2)
            type = mime_type_names[code];
        else
            type = entry->name;
        break;
    }
    // The description.
    std::string description;
    if (req.description) {
        description = *req.description;
    } else if (gui || !may_ask()) {
        description = entry->description;
    } else {
        // A cancelled question falls back to the entry's description instead of ending the call,
        // unlike the questions for type and encoding.
        description = ask(CATMSG(23536), entry->description).value_or(entry->description);
    }
    // The encoding.  Text in any charset is encoded when it is sent, as
    // its bytes need; anything else that is not 7-bit needs an encoding now.
    const bool text_type = mime_type_primary(mime_type_code(type_alias_target(type))) == MP_TEXT;
    // Both conditions must hold to do without an encoding for such bytes: a file with 8-bit
    // letters passes as text when its type is a text type and its content reads as text, but the
    // same file under an image type needs an encoding.
    const bool needs_encoding = binary && !(text_type && is_text_content(scan));
    std::string encoding;
    for (bool first = true;; first = false) {
        std::optional<std::string> e = first ? req.encoding : std::nullopt;
        // Without a requested encoding the first round asks nothing for a file that needs none,
        // and the encoding stays empty. After a refusal the question is put in any case, as the
        // refused value cannot be used again.
        if (!e && (needs_encoding || !first)) {
            const std::string proposal =
                is_none(entry->default_encoding) ? attach_default_encoding : entry->default_encoding;
            // The entry's default encoding serves as the proposal at a terminal. Where no one can
            // answer, attach_default_encoding is taken instead.
            e = gui || !may_ask() ? std::optional<std::string>(attach_default_encoding)
                                  : ask(CATMSG(23538), proposal);
            if (!e) return std::string(CATMSG(23547));
        }
        encoding = e.value_or("");
        if (needs_encoding && is_none(encoding)) {
            const char* why = text_type ? CATMSG(24337) : CATMSG(23542);
            if (gui || !may_ask()) return std::string(why);
            error_message(MSG_WARNING, "%s", why);
            continue;
        }
        // An encoding has to be known to the configuration, and its program has to pass
        // check_program_spec, before the record is made. Both checks are skipped for "none" and
        // for an empty encoding.
        if (!is_none(encoding)) {
            attach_type_entry* code = lookup_attach_type(ATTACH_CODE, nullptr, encoding);
            if (!code) {
                if (encoding != "?") error_message(MSG_WARNING, CATMSG(23543), encoding.c_str());
                if (gui || !may_ask()) return std::string(CATMSG(23544));
                continue;
            }
            if (std::optional<std::string> why = check_program_spec(code->read_program, true)) {
                if (gui || !may_ask()) return *why;
                error_message(MSG_WARNING, "%s", why->c_str());
                continue;
            }
        }
        break;
    }
    auto* rec = new (std::nothrow) attach_rec();
    if (!rec) return std::string(CATMSG(23546));
    attach_set_name(*rec, file);
    // The chosen type goes into data_type, while type is set to "text" whatever was chosen. Code
    // that wants the chosen type reads data_type first, as attach_messages does.
    rec->type = "text";
    rec->data_type = type;
    rec->description = description;
    // Only an empty encoding leaves the field unset; the word "none" is stored as written.
    if (!encoding.empty()) rec->encoding = encoding;
    rec->flags |= req.flags;
    rec->type_code = mime_type_code(type_alias_target(type));
    rec->encoding_code = encoding.empty() ? 0 : mime_encoding_code(encoding);
    // The charset comes from the scanned bytes. It is recorded twice, as a parameter and as a
    // code, and the two have to agree.
    if (mime_type_primary(rec->type_code) == MP_TEXT) {
        const std::string charset = text_charset(scan);
        mime_param_add(rec->params, "charset", charset);
        rec->charset_code = mime_charset_code(charset);
    }
    // The old record leaves the ring before it is freed; otherwise its neighbours would keep
    // pointers to freed memory. The new record is appended, so it does not take over the old one's
    // position.
    if (replace) {
        unlink_rec(comp.attachments, replace);
        free_attach(replace, true);
    }
    attach_append(comp.attachments, rec);
    if (made) *made = rec;
    return std::nullopt;
}

// The text is tried as a path first and as a number second, so a file whose recorded path equals
// the text wins over a position. With "2" and no such path, the second record is removed; "2x" is
// not wholly a number and is reported as an unknown name.
int remove_attachment(Composition& comp, std::optional<std::string_view> name) {
    if (!comp.attachments) {
        error_message(MSG_WARNING, CATMSG(23558));
        return -1;
    }
    std::string chosen;
    if (!name) {
        // In the windows no question is put, and a call without a name changes nothing.
        if (in_gui()) return 0;
        show_list(comp);
        std::optional<std::string> answer = ask(CATMSG(23559), "");
        if (!answer || answer->empty()) return 0;
        chosen = *answer;
    } else {
        chosen = std::string(*name);
    }
    attach_rec* rec = find_attached(comp, chosen);
    if (!rec) {
        char* end = nullptr;
        const long n = std::strtol(chosen.c_str(), &end, 10);
        // The number counts only when strtol has read the text to its end. The test for empty text
        // is needed because strtol leaves `end` at the terminator there too, which would pass as
        // the number 0.
        if (!chosen.empty() && end && *end == '\0') {
            rec = attach_nth(comp.attachments, n);
            if (!rec) {
                error_message(MSG_WARNING, CATMSG(23555), static_cast<int>(n));
                return -1;
            }
        } else {
            error_message(MSG_WARNING, CATMSG(23556), chosen.c_str());
            return -1;
        }
    }
    // Unlinked first, because free_attach gives up the record whose neighbours still point to it.
    unlink_rec(comp.attachments, rec);
    free_attach(rec, true);
    return 0;
}

// Handles the parts one by one: extract to a temporary file, attach that file, then copy the
// part's details over what add_attachment worked out. A failure costs that part alone, and the
// result is 0 in every case, so callers learn of failures from the messages shown.
int attach_messages(int msg) {
    Composition* comp = comp_current();
    if (!comp) return 0;
    std::optional<msg_parts> parts = message_parts(current_folder(), msg);
    if (!parts || parts->parts.empty()) return 0;
    if (parts->parts.size() == 1 && is_plain_text(parts->parts[0])) return 0;
    // Tested once before the loop, so that a missing temporary directory gives one message and not
    // one for each part.
    const std::optional<std::string> dir = tmp_dir();
    if (!dir) {
        error_message(MSG_SYS_ERROR, CATMSG(23699));
        return 0;
    }
    const std::string sender = reply_to(msg, false);
    for (size_t i = 0; i < parts->parts.size(); ++i) {
        attach_rec& p = *parts->parts[i];
        // A file of our own, in the private directory, named with the
        // part's extension.
        std::optional<std::string> made_name = tmp_file_name("prt");
        if (!made_name) {
            error_message(MSG_SYS_ERROR, CATMSG(23699));
            continue;
        }
        // The content name is preferred as the source of the extension; the part's path serves
        // when there is none.
        const std::string source = p.content_name.empty() ? std::string(p.path.view())
                                                          : std::string(p.content_name.view());
        std::string ext;
        // The extension is kept when it has at most 4 characters with its dot: "plan.pdf" gives
        // ".pdf" (4), while "page.html" would give 5 and gets none. The last dot counts, so
        // "a.tar.gz" gives ".gz".
        if (const size_t dot = source.rfind('.'); dot != std::string::npos && source.size() - dot <= 4)
            ext = part_file_name(source.substr(dot));
        // The file is written under the extended name, so the plain name obtained above is given
        // up before the extraction.
        const std::string target = *made_name + ext;
        (void)remove_tmp_file(*made_name);
        // detach_part takes part numbers from 1, the loop counts from 0.
        if (detach_part(msg, static_cast<int>(i) + 1, {}, target, {}, {}, 0) != 0) {
            error_message(MSG_SYS_ERROR, CATMSG(23699));
            continue;
        }
        AttachRequest req;
        req.file = target;
        req.type = !p.data_type.empty() ? std::string(p.data_type.view()) : std::string(p.type.view());
        std::string encoding(p.encoding.view());
        // A part without an encoding gets the default of its type. If that is empty too, "none" is
        // passed, which add_attachment stores in the record where an empty text would leave the
        // field unset.
        if (encoding.empty()) encoding = default_encoding_for_type(*req.type);
        req.encoding = encoding.empty() ? "none" : encoding;
        req.description = std::string(p.description.view());
        // Marks the file as belonging to the record, so that it is removed together with it.
        req.flags = AF_TEMPORARY;
        attach_rec* rec = nullptr;
        // After a refusal no record owns the extracted file, so it is deleted here.
        if (std::optional<std::string> why = add_attachment(*comp, req, &rec)) {
            error_message(MSG_WARNING, "%s", why->c_str());
            (void)::unlink(target.c_str());
            continue;
        }
        // A name that was made up for the part is not passed on as if the sender had given it.
        if (!(p.flags & AF_NAME_MADE_UP)) rec->content_name = p.content_name;
        // The sender is worked into the description, except for a composition that comes from the
        // queue, which keeps the description as it was.
        if (!p.description.empty() && !(comp->comp_flags2 & CF2_FROM_QUEUE))
            rec->description = str_format(CATMSG(24335), sender.c_str(), p.description.str().c_str());
        // These values replace what add_attachment derived from the extracted bytes with what the
        // original part stated. encoding_code is the exception: it is computed from the new
        // record's encoding, which may have come from the type's default and not from the part.
        rec->transfer_encoding = p.transfer_encoding;
        rec->content_id = p.content_id;
        rec->mime_version = p.mime_version;
        rec->type_code = p.type_code;
        rec->encoding_code = mime_encoding_code(rec->encoding.view());
        rec->charset_code = p.charset_code;
        mime_params_copy(rec->params, p.params);
    }
    return 0;
}

// Builds one brace pattern over the directories and lets the glob expansion do the search. `out`
// is emptied first, so earlier contents are lost even when the call fails.
int find_template(std::vector<std::string>& out, std::string_view name, bool quiet) {
    out.clear();
    const std::string n = name.empty() ? "*" : std::string(name);
    const std::string forms = init_state().library_dir + "/forms";
    std::string pattern;
    const char* dirs = get_var("templates");
    std::string list = dirs ? std::string(trim_trailing_space(trim_leading_space(dirs))) : std::string();
    if (!list.empty()) {
        // Blanks become the commas of the brace list: with templates set to "/a /b" and the name
        // "memo", the pattern is "{forms,/a,/b}/memo", where forms stands for the library's forms
        // directory.
        for (char& c : list)
            if (c == ' ' || c == '\t') c = ',';
        pattern = "{" + forms + "," + list + "}/" + n;
    } else {
        pattern = forms + "/" + n;
    }
    std::optional<strvec> found = glob_expand(pattern);
    if (!found) {
        if (!quiet) error_message(MSG_SYS_ERROR, CATMSG(23691), pattern.c_str());
        return -1;
    }
    for (const Word& f : *found) {
        struct stat st {};
        // stat follows symbolic links, so a link to a readable regular file is kept, while
        // directories and unreadable files are dropped.
        if (::stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(f.c_str(), R_OK) == 0)
            out.emplace_back(f);
    }
    if (out.empty() && !quiet) {
        if (n != "*")
            error_message(MSG_WARNING, CATMSG(23689), n.c_str());
        else
            error_message(MSG_WARNING, CATMSG(23690));
    }
    return static_cast<int>(out.size());
}

namespace {

bool is_keyword(std::string_view w) {
    for (const char* k : {"ALIAS", "CODE", "DEFAULT", "ENCODE", "PATH", "TYPE"})
        if (ci_equal(w, k)) return true;
    return false;
}

// A word as an attachment types file writes it: in double quotes when it
// holds blanks.
std::string as_file_word(const std::string& w) {
    // An empty word is quoted as well; bare, it would vanish from the line and shift the words
    // after it.
    if (!w.empty() && w.find_first_of(" \t") == std::string::npos) return w;
    return "\"" + w + "\"";
}

// The text is built completely before the pager starts, in the order path, types, the two pair
// listings, encodings.
void list_configuration() {
    AttachTypes& c = attach_types();
    std::string text = "PATH=" + c.search_path + "\n";
    text += CATMSG(23687);
    text += attach_types_listing(ATTACH_TYPE, false, false);
    text += CATMSG(24334);
    text += attach_pairs_listing(false, false);
    text += CATMSG(24405);
    text += attach_pairs_listing(true, false);
    text += CATMSG(23688);
    text += attach_types_listing(ATTACH_CODE, false, false);
    std::unique_ptr<Pager> pager = pager_start(PAGER_LISTING);
    pager_write(*pager, text);
    (void)pager_end(std::move(pager));
}

}  // namespace

// Reads options from left to right. Loading, merging, reloading and saving go on to the next
// option, while the configuration keywords use up the rest of the line and end the command. An
// error also ends it at once, leaving the options before it carried out.
int ov_attach(int argc, strvec& argv, msg_group* /*group*/) {
    if (argc > 1 && argv[1] == "-?") return print_help(0, "attach", command_help_file());
    (void)attach_types();
    const uint32_t piped = ov_engine().engine_flags & (EF_OUTPUT_PIPED | EF_INPUT_PIPED);
    if (argc <= 1) {
        list_configuration();
        // A listing inside a pipeline returns -1 although it succeeded.
        return piped ? -1 : 0;
    }
    int result = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string& word = argv[static_cast<size_t>(i)];
        // A lone "-" is refused here too, which makes word[1] valid below.
        if (word.size() < 2 || word[0] != '-') {
            error_message(MSG_WARNING, CATMSG(23686), word.c_str());
            return -1;
        }
        // The first letter alone selects the option, so "-l", "-L" and "-load" are the same. The
        // cast to unsigned char is needed because tolower is undefined for negative values.
        const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(word[1])));
        const bool has_next = i + 1 < argc;
        switch (letter) {
            case 'a':
            case 'c':
            case 'd':
            case 'e':
            case 'p':
            case 't': {
                if (!has_next) {
                    // Without a value, "-p" shows the search path; the other letters of this group
                    // need one.
                    if (letter == 'p') {
                        print("PATH=%s\n", attach_types().search_path.c_str());
                        return 0;
                    }
                    error_message(MSG_WARNING, CATMSG(23684), word.c_str());
                    return -1;
                }
                const std::string keyword = word.substr(1);
                if (is_keyword(keyword)) {
                    // Rebuilds a line as a configuration file would hold it and applies that, so
                    // the command and the file share one parser. The words have lost their shell
                    // quotes by now, which is why those with blanks are quoted again.
                    std::string line = keyword;
                    for (int j = i + 1; j < argc; ++j)
                        line += " " + as_file_word(argv[static_cast<size_t>(j)]);
                    apply_attach_types_line(line);
                }
                return 0;
            }
            case 'h':
                return print_help(0, "attach", command_help_file());
            case 'l':
            case 'm': {
                if (!has_next) {
                    error_message(MSG_WARNING, CATMSG(23694));
                    return -1;
                }
                // The increment consumes the file name, so the loop does not read it as an option.
                const std::string& file = argv[static_cast<size_t>(++i)];
                const ExpandedPath p = expand_path(file, IfMissing::error);
                if (p.kind != PathKind::other) {
                    error_message(MSG_WARNING, "%s: %s", file.c_str(),
                                  p.kind == PathKind::error ? p.text.c_str() : "is a directory");
                    return -1;
                }
                // "-l" replaces the configuration and so clears it first; "-m" loads the file on
                // top of what is there.
                if (letter == 'l') clear_attach_types();
                const std::string default_path = init_state().library_dir + "/bin";
                (void)load_attach_types(p.text);
                // A search path still equal to the library's bin directory after the load has not
                // been changed by the file, so the directories of the environment's PATH are
                // joined to it. A different path set by the file is left alone.
                if (letter == 'l' && attach_types().search_path == default_path)
                    if (const char* env = std::getenv("PATH"); env && *env)
                        attach_types().search_path = join_search_paths(default_path, env);
                attach_types_changed();
                break;
            }
            case 'r':
                reload_attach_types();
                break;
            case 's': {
                if (!has_next) {
                    error_message(MSG_WARNING, CATMSG(23695));
                    return -1;
                }
                const int saved = save_attach_types(argv[static_cast<size_t>(++i)]);
                // save_attach_types reports success as 1. In a pipeline the result is one lower:
                // -1 after a successful save, -2 after a failed one.
                result = (saved == 1 ? 0 : -1) - (piped ? 1 : 0);
                break;
            }
            default:
                error_message(MSG_WARNING, CATMSG(23686), word.c_str());
                return -1;
        }
    }
    return result;
}

namespace {

constexpr CommandEntry attach_rows[] = {
    {"attach", ov_attach, 0},
};

}  // namespace

void register_attach_commands() {
    register_commands(attach_rows);
}
