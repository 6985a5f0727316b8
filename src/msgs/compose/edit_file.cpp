/*
 * Keeps a composition's text in a temporary file and moves it between the open stream and an
 * external editor. edit_composition shows the full round: make_edit_file writes and closes a
 * complete file, the editor works on it by name, and reopen_edit_file reads the headers back and
 * seeks to the end. The composition's edit_file, edit_stream and header_len belong together, and
 * header_len must match the file for the body to be found.
 */
#include "msgs/compose/edit_file.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "compat/tempfile.h"
#include "general/catalog.h"
#include "general/report.h"
#include "msgs/compose/header_assembly.h"
#include "shell/delivery.h"
#include "shell/delivery_copy.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/help.h"
#include "shell/msgout.h"
#include "shell/task.h"
#include "shell/var_effects.h"

namespace {

// Gives up a new file that did not become the edit file.
int drop_new_file(TmpFile& tmp) {
    // Reporting, closing and removing can each change errno, so the caller gets back the value of
    // the first failure.
    const int saved = errno;
    error_message(MSG_SYS_ERROR, "%s", tmp.name.c_str());
    tmp.file.reset();
    (void)remove_tmp_file(tmp.name);
    errno = saved;
    return -1;
}

// fflush hands the bytes to the system and fsync puts them on disk; make_edit_file needs both
// before it removes the old file.
bool durable(FILE* f) {
    return std::fflush(f) == 0 && fsync(fileno(f)) == 0;
}

// The escape character as it is shown: a control character by its letter.
std::string shown_escape() {
    const std::string& e = var_words().escape;
    const unsigned char c = e.empty() ? '~' : static_cast<unsigned char>(e.front());
    // Escape, code 27, becomes 27 + 64 = 91 and is shown as "^[".
    if (c < 0x20) return std::string("^") + static_cast<char>(c + 64);
    return std::string(1, static_cast<char>(c));
}

}  // namespace

int new_edit_file(Composition& comp) {
    if (!comp.edit_file.empty()) return open_edit_file(comp);
    std::optional<TmpFile> tmp = open_tmp_file("ed");
    if (!tmp) return -1;
    comp.edit_file = tmp->name;
    comp.edit_stream = std::move(tmp->file);
    comp.header_len = 0;
    return 0;
}

int make_edit_file() {
    Composition* comp = comp_current();
    if (!comp) return -1;
    TaskScope quiet(TASK_START | TASK_QUIET, nullptr, 0, TASK_END | TASK_QUIET);
    const bool edit_headers = comp->comp_flags & CF_EDIT_HEADERS;
    // The file already holds nothing but the body, so no copy is needed. The test takes in -1,
    // which load_composition_headers leaves after a failed read.
    if (!edit_headers && comp->header_len <= 0) {
        comp->edit_stream.reset();
        comp->header_len = 0;
        return 0;
    }
    if (!comp->edit_file.empty() && open_edit_file(*comp) != 0) return -1;
    FILE* old = comp->edit_stream.get();
    int64_t old_header = comp->header_len > 0 ? comp->header_len : 0;
    int64_t body = 0;
    if (old) {
        // The flush comes first so that text still in the buffer counts in the size and is copied.
        if (std::fflush(old) != 0 || fseeko(old, 0, SEEK_END) != 0) {
            error_message(MSG_SYS_ERROR, "%s", comp->edit_file.c_str());
            return -1;
        }
        const int64_t size = static_cast<int64_t>(ftello(old));
        // A header length past the end of the file would make the body negative. With 500 bytes
        // and a header of 120 the body is 380; with a header of 600 it is 0.
        if (old_header > size) old_header = size;
        body = size - old_header;
    }

    std::optional<TmpFile> tmp = open_tmp_file("ed");
    if (!tmp) return -1;
    FILE* out = tmp->file.get();
    int64_t header_len = 0;
    if (edit_headers) {
        if (write_headers(comp->headers, out, true) != 0 || std::fputc('\n', out) == EOF)
            return drop_new_file(*tmp);
        // Measured after the empty line, so header_len includes it and the body starts exactly
        // there.
        const off_t at = ftello(out);
        if (at < 0) return drop_new_file(*tmp);
        header_len = at;
    }
    if (old && copy_bytes_binary(old, old_header, body, out) != body) return drop_new_file(*tmp);
    if (!durable(out)) return drop_new_file(*tmp);
    // Released and closed by hand because the result of fclose counts here: a late write error
    // must still keep the old file.
    if (std::fclose(tmp->file.release()) != 0) {
        const int saved = errno;
        error_message(MSG_SYS_ERROR, "%s", tmp->name.c_str());
        (void)remove_tmp_file(tmp->name);
        errno = saved;
        return -1;
    }
    // The composition changes only from here on, when the new file is complete and closed.
    comp->edit_stream.reset();
    if (!comp->edit_file.empty()) (void)remove_tmp_file(comp->edit_file);
    comp->edit_file = tmp->name;
    comp->header_len = header_len;
    return 0;
}

int open_edit_file(Composition& comp) {
    if (comp.edit_stream) return 0;
    if (comp.edit_file.empty()) return -1;
    comp.edit_stream.reset(fopen_shared(comp.edit_file, "r+b"));
    if (!comp.edit_stream) {
        error_message(MSG_SYS_ERROR, CATMSG(24135), comp.edit_file.c_str());
        return -1;
    }
    return 0;
}

int close_edit_file(Composition& comp) {
    if (!comp.edit_stream) return 0;
    // The stream is given up even when closing fails, so a second call finds none and returns 0.
    return fclose_shared(comp.edit_stream.release()) == 0 ? 0 : -1;
}

int read_edit_headers(Composition& comp) {
    if (!comp.edit_stream) return -1;
    if (!(comp.comp_flags & CF_EDIT_HEADERS)) {
        comp.header_len = 0;
        return 0;
    }
    // The old list would otherwise be merged into what the file says. The receipt flags go too,
    // since assemble_headers sets the receipt again from a Return-Receipt-To header it finds.
    comp.headers.clear();
    comp.comp_flags2 &= ~(CF2_RETURN_RECEIPT | CF2_RETURN_RECEIPT_OFF);
    return load_composition_headers(comp, comp.edit_stream.get(), 1) < 0 ? -1 : 0;
}

int reopen_edit_file() {
    Composition* comp = comp_current();
    if (!comp) return -1;
    if (open_edit_file(*comp) != 0 || read_edit_headers(*comp) != 0) {
        if (gui_on_terminal()) free_composition();
        return -1;
    }
    return fseeko(comp->edit_stream.get(), 0, SEEK_END) == 0 ? 0 : -1;
}

int truncate_body(Composition& comp, int64_t length) {
    if (!comp.edit_stream || length < 0) return -1;
    // With a header part of 120 bytes, a length of 80 makes header_len 80 and warns; a length of 0
    // empties the file silently.
    if (length < comp.header_len) {
        comp.header_len = length;
        if (length > 0) error_message(MSG_WARNING, CATMSG(24134));
    }
    FILE* f = comp.edit_stream.get();
    // Flushed before the cut, or buffered text could be written behind the new end afterwards.
    if (std::fflush(f) != 0 || fseeko(f, length, SEEK_SET) != 0) return -1;
    return ftruncate(fileno(f), length) == 0 ? 0 : -1;
}

void run_edit_file_editor(std::optional<std::string_view> editor) {
    Composition* comp = comp_current();
    if (!comp || comp->edit_file.empty()) return;
    const std::string program = editor ? std::string(*editor) : std::string();
    // An empty name is passed as null, the same as no name. Autoedit stays on unless run_editor
    // returns 0.
    if (run_editor(comp->edit_file.c_str(), program.empty() ? nullptr : program.c_str(), false) ==
        0)
        comp->comp_flags &= ~CF_AUTOEDIT;
}

int edit_composition(std::optional<std::string_view> editor) {
    if (make_edit_file() != 0) return -1;
    run_edit_file_editor(editor);
    if (reopen_edit_file() != 0) return -1;
    print(CATMSG(24136), shown_escape().c_str());
    return 0;
}
