#include "uisupp/ui_cmd.h"

#include "general/except.h"
#include "general/quote.h"
#include "general/report.h"
#include "shell/cmdline.h"
#include "shell/cmdtab.h"
#include "shell/exit.h"
#include "shell/front_end.h"
#include "shell/msgout.h"

std::string ui_word(std::string_view text) {
    return command_word(text);
}

std::string ui_unword(std::string_view text) {
    std::string out;
    char open = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (open) {
            if (c == open) open = 0;
            else out += c;
        } else if (c == '\'' || c == '"') {
            open = c;
        } else if (c == '\\' && i + 1 < text.size()) {
            out += text[++i];
        } else {
            out += c;
        }
    }
    return out;
}

int gui_cmd_line(std::string_view line, uint32_t flags) {
    if (std::optional<int> status = gui_window_cmd_line(line, flags)) return *status;
    return ui_guarded_cmd_line(line, nullptr);
}

int ui_command_boundary(const std::function<int()>& command) {
    int code = 0;
    try {
        return command();
    } catch (const ov_exit_request& request) {
        code = request.code;
    } catch (const ov_exit_unwind&) {
        // The end ran further in (a command line inside this one).
        return -1;
    } catch (const ov_recovery_jump&) {
        // The signal that jumped was told where it was acted on; the line
        // is abandoned as a command is at its recovery point.
        return -1;
    } catch (const except_error& e) {
        error_message(MSG_ERROR, CATMSG(26598), e.name().c_str(), e.value() ? e.value() : "");
        return -1;
    }
    // Outside the handler, with the command's frames gone: the exit hooks
    // run user command lines, and the front end's exit may never return
    // into the toolkit that called us: the windows' exit comes back here
    // unwinding, and the toolkit's loop ends after the call.
    try {
        cleanup_and_exit(code);
    } catch (const ov_exit_unwind&) {
    }
    return -1;
}

int ui_guarded_cmd_line(std::string_view line, msg_group* group) {
    return ui_command_boundary([&] { return cmd_line(line, group); });
}
