#pragma once
// Attaching files to compositions, removing them, finding message
// templates, and the attach command, which loads, changes, lists and saves
// the attachment types configuration (msgs/mime/attach_types.h).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "general/strvec.h"
#include "msgs/compose/composition.h"

struct attach_rec;
struct msg_group;

// What add_attachment is given; an absent field is asked for where someone
// can answer (a terminal outside the windows), else chosen: the type by the
// file's content (msgs/mime/type_guess.h), the description of the type's
// entry, "base64" for a file that is not 7-bit text.
struct AttachRequest {
    std::optional<std::string> file;  // an empty file lists the attachments
    std::optional<std::string> type;
    std::optional<std::string> description;
    std::optional<std::string> encoding;
    uint32_t flags = 0;  // ORed into the record's flags
};

// Adds the file to the composition's attachments.  Nothing when it was
// attached (the record through `made` when given) or the list was shown;
// otherwise the reason, a catalogue text, not shown here.  A text file gets
// the charset its bytes are in.  A file already attached is attached again
// only when the user says no to replacing it (also when no one can
// answer); yes replaces the record; cancel attaches nothing.
[[nodiscard]] std::optional<std::string> add_attachment(Composition& comp,
                                                        const AttachRequest& request,
                                                        attach_rec** made = nullptr);

// Removes the attachment whose file is `name`, else the one at the
// position `name` reads as (from 1); its file goes too when it is
// temporary.  0, or -1 after reporting (no attachments 23558, no such
// number 23555 or name 23556).  Without a name the list is shown and a name
// asked for on a terminal; an empty answer is 0.
[[nodiscard]] int remove_attachment(Composition& comp, std::optional<std::string_view> name);

// Re-attaches the parts of message `msg` (0-based) of the current folder
// to the current composition, each extracted into a temporary file that
// belongs to its record, with its type, encoding, name and parameters.  A
// message that is one plain text part gets nothing.  0; a part that cannot
// be extracted is reported (23699) and passed over.
int attach_messages(int msg);

// The template files of `name` ("*" when empty): the forms directory of
// the library, then the directories of the variable templates, files that
// can be read only.  Returns their number (the paths in `out`), 0 when none
// (reported unless quiet: 23689, or 23690 for "*"), negative on a pattern
// error (23691).
[[nodiscard]] int find_template(std::vector<std::string>& out, std::string_view name, bool quiet);

// The attach command.
int ov_attach(int argc, strvec& argv, msg_group* group);

// Enters attach into the command table.
void register_attach_commands();
