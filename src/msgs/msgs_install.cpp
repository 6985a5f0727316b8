/*
 * Connects the message code to start-up, variable changes and MIME handling by storing callbacks
 * in shared hook tables.
 */
#include "msgs/msgs_install.h"

#include "msgs/header_words.h"
#include "msgs/mime_types.h"
#include "shell/engine_main.h"
#include "shell/var_hooks.h"

namespace {

void register_msgs_commands() {}

}  // namespace

void msgs_install() {
    StartupSeams& seams = startup_seams();
    // Appends, so a second call would add the entry twice; the hooks below are just reassigned.
    seams.register_commands.push_back(register_msgs_commands);
    seams.mime_init = mime_init;
    var_hooks().textpart_charset = textpart_charset_changed;
    mime_hooks().decode_header_value = [](std::string_view value) {
        std::string out;
        decode_header_text(value, false, out);
        return out;
    };
}
