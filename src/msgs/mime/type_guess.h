#pragma once
// The prompt record of the dialog support, and the type an attached file
// gets when nothing else names one.

#include <optional>
#include <string>
#include <string_view>

// One question with a proposed answer.  The question and the proposal are
// borrowed (usually catalogue texts); the answer is the record's own.
struct PromptRecord {
    std::string_view question;
    std::optional<std::string_view> proposal;
    std::string answer;
};

// Clears the record: no question, no proposal, an empty answer.
void uichoose_init(PromptRecord& prompt);
// Gives the answer's storage back.
void uichoose_free(PromptRecord& prompt);
// Asks the question through the choice prompt (shell/ask.h choose_one_dyn)
// with the proposal and no flags: 1 when the user answered (the answer is
// in the record), 0 when the user cancelled (the answer stays empty).
[[nodiscard]] int uichoose_ask(PromptRecord& prompt);

// A guesser: the MIME type of the file at the path, or nothing when it
// cannot tell.
using type_guesser = std::optional<std::string> (*)(const std::string& path);

// The guessers asked in order by uichoose_attach_type.
[[nodiscard]] const type_guesser* type_guessers(size_t& count);

// The type by the file's bytes (msgs/content_scan.h, the whole file):
// "text/plain" for text (7-bit, or 8-bit in any charset, with no control
// byte a text holds not), "application/octet-stream" for anything else.
// Nothing for a file that cannot be read or is empty.
[[nodiscard]] std::optional<std::string> guess_type_by_content(const std::string& path);

// The type of a file named `name` (the last part of a path) by the glob
// rules of a MIME database file in the "globs2" form of shared-mime-info:
// lines "weight:type:glob[:flags]", "#" lines being comments.  A glob with
// the flag "cs" matches case for case, any other whatever the case.  Of the
// globs that match, the heaviest wins, then the longest; nothing when none
// matches.  Lines of another form, and globs of more than two "*" (their
// match could cost more than linear time), are passed over.
[[nodiscard]] std::optional<std::string> mime_glob_type(std::string_view globs2,
                                                        std::string_view name);

// The type by the file's name in the MIME database of the system
// (shared-mime-info): mime/globs2 below $XDG_DATA_HOME (~/.local/share by
// default), then below each directory of $XDG_DATA_DIRS (/usr/local/share
// and /usr/share by default); the first database that knows the name
// answers.  Nothing when none does.
[[nodiscard]] std::optional<std::string> guess_type_by_name(const std::string& path);

// The type for a file attached without one: the attachment types are
// loaded, the guessers are asked in order (the MIME database, then the
// content) and the first answer that names an attachment type is taken;
// "application/octet-stream" when none answers.
[[nodiscard]] std::string uichoose_attach_type(const std::string& path);
