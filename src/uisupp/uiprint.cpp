/*
 * Builds and runs the lpr command line from the print choices, and saves or loads the preferences.
 * The printing defaults are read from variables at each call, nothing being kept here. ui_prefs
 * tries the mail host first when prefs_on_host allows it and the user agrees, and otherwise works
 * with a file through prefs_in_file.
 */
#include "uisupp/uiprint.h"

#include "custom/opop_client.h"
#include "general/catalog.h"
#include "msgs/compose/uucp.h"
#include "shell/ask.h"
#include "shell/front_end.h"
#include "shell/init.h"
#include "shell/msgout.h"
#include "shell/option_list.h"
#include "uisupp/ui_cmd.h"

std::optional<std::string> uiprint_command(std::string* how) {
    const char* v = get_var("print_cmd");
    if (how) *how = v ? CATMSG(22272) : CATMSG(22273);
    if (!v) return std::nullopt;
    return std::string(v);
}

// Names are split at commas, blanks and tabs, runs of them counting as one: "lp1, lp2" gives two
// names. A variable that is set but holds only separators gives an empty list, not "lp".
strvec uiprint_printers() {
    const char* v = get_var("printer");
    if (!v) return {"lp"};
    strvec out;
    const std::string_view s = v;
    size_t i = 0;
    while (i < s.size()) {
        const size_t start = s.find_first_not_of(", \t", i);
        if (start == std::string_view::npos) break;
        const size_t end = std::min(s.find_first_of(", \t", start), s.size());
        out.emplace_back(std::string(s.substr(start, end - start)));
        i = end;
    }
    return out;
}

bool uiprint_ignores_headers() {
    const char* v = get_var("alwaysignore");
    // A variable that is set but empty counts as yes, unlike one that is not set.
    return (v && !*v) || var_has_word("alwaysignore", "print") || var_has_word("alwaysignore", "printer");
}

std::string uiprint_line(const PrintOptions& o) {
    std::string line = "lpr ";
    // Any mode other than 0 and 2 gives "-h", the headers as displayed.
    line += o.header_mode == 0 ? " -a " : o.header_mode == 2 ? " -n " : " -h ";
    if (o.options & PRINT_ONE_JOB) line += " -s ";
    if (o.printer) line += " -P" + ui_word(*o.printer);
    if (o.command) line += " -c" + ui_word(*o.command);
    return line;
}

bool uiprint_run(const PrintOptions& o) {
    return gui_cmd_line(uiprint_line(o)) == 0;
}

namespace {

// Whether the preferences may go to or come from the mail host: asked for
// in oync_options, connected, and not sending through UUCP.
bool prefs_on_host() {
    return var_has_word("oync_options", "prefs") && get_var("connected") && !using_uucp();
}

bool prefs_in_file(bool save) {
    const std::optional<std::string> proposed = user_rc_path(false, save, save);
    std::string answer;
    // Cancelling and an empty answer both end here, before any command runs.
    if (choose_one(answer, save ? CATMSG(22657) : CATMSG(22658), proposed ? proposed->c_str() : nullptr, {}, 0,
                   CHOOSE_FILE_LIST) < 0 ||
        answer.empty())
        return false;
    return gui_cmd_line(std::string(save ? "\\saveopts " : "\\source ") + ui_word(answer)) == 0;
}

}  // namespace

bool ui_prefs(bool save) {
    if (prefs_on_host()) {
        const int answer = save ? ask_confirm(1, "%s", CATMSG(32510)) : ask_confirm(1, "%s", CATMSG(32511));
        // 4 is cancel and 1 is yes; any other answer goes on to the file below.
        if (answer == 4) return false;
        if (answer == 1) {
            // Lives until the return, so it covers the whole exchange with the host.
            const GuiWaitCursor busy;
            return mail_report(save ? opop_save_prefs() : opop_get_prefs(nullptr)) == 0;
        }
    }
    // Whatever is thrown while asking for the file or running the command is reported to the
    // caller as false.
    try {
        return prefs_in_file(save);
    } catch (...) {
        return false;
    }
}
