#include "msgs/msgs_install.h"

#include "msgs/aliases.h"
#include "msgs/mime_types.h"
#include "shell/engine_main.h"
#include "shell/var_hooks.h"

namespace {

void register_msgs_commands() {}

}  // namespace

void msgs_install() {
    StartupSeams& seams = startup_seams();
    seams.register_commands.push_back(register_msgs_commands);
    seams.mime_init = mime_init;
    var_hooks().textpart_charset = textpart_charset_changed;
    install_alias_hooks();
}
