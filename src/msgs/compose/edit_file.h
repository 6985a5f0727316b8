#pragma once
// Edit files: the file that holds a composition's text while it is
// written, and, when its headers are edited as text (CF_EDIT_HEADERS), its
// header block before the text, ended by an empty line.  header_len tells
// how many bytes of the file the header part takes; the body follows.
//
// An edit file is a temporary file (compat/tempfile.h: made exclusively,
// mode 0600, in the private temporary directory).  It is never rewritten
// in place: make_edit_file writes the new file whole, makes it durable and
// only then gives up the old one, so a failure or a crash at any point
// leaves the file the composition had, unchanged, or the complete new one.
//
// For an external edit: make_edit_file (the stream is closed, the file
// complete), the editor or the window works on the file by name, then
// reopen_edit_file (the headers read back, the stream at the end).

#include <cstdint>
#include <optional>
#include <string_view>

#include "msgs/compose/composition.h"

// Makes the current composition's edit file complete for an editor: with
// edit_headers on, a new file holding the header list as text, an empty
// line and the body; the old file is removed and the new one takes its
// place.  With edit_headers off and no header part the stream is only
// closed.  The stream is closed afterwards in every case of success.  0,
// or -1 after reporting (the composition keeps its old file, unchanged, and
// no new file is left).
[[nodiscard]] int make_edit_file();

// Opens the edit file of `comp` for reading and writing when its stream is
// not open.  0 (already open, or opened), -1 after reporting (24135).
[[nodiscard]] int open_edit_file(Composition& comp);

// Closes the stream when one is open.  0, or -1 when the close failed.
[[nodiscard]] int close_edit_file(Composition& comp);

// Reads the header part of the open edit file back into `comp` when
// edit_headers is on (its header list and receipt flags are replaced by
// what the file says), else only sets header_len to 0.  0, or -1 without a
// stream or when memory ran out.
[[nodiscard]] int read_edit_headers(Composition& comp);

// open_edit_file and read_edit_headers on the current composition, the
// stream then at the end of the file for appending.  0, or -1; after a
// failure outside the windows the composition is freed.
[[nodiscard]] int reopen_edit_file();

// Cuts the edit file of `comp` (its stream must be open) to `length` bytes.
// A length inside the header part shortens the header part, and when it is
// above 0 says so (24134).  0, or -1 when the file could not be cut.
[[nodiscard]] int truncate_body(Composition& comp, int64_t length);

// Runs the external editor on the current composition's edit file: the
// editor `editor` names, else the variables visual, editor, else vi.  When
// it ran, autoedit is turned off.
void run_edit_file_editor(std::optional<std::string_view> editor);

// The compose escapes that start the editor: make_edit_file, the editor,
// reopen_edit_file, then the continue notice (24136).  0, or -1 when one
// of the steps failed.
[[nodiscard]] int edit_composition(std::optional<std::string_view> editor);

// The current composition's edit file made when it has none yet: a new
// empty temporary file, open.  0, or -1 after reporting.
[[nodiscard]] int new_edit_file(Composition& comp);
