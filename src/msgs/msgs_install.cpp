#include "msgs/msgs_install.h"

#include "msgs/aliases.h"
#include "shell/engine_main.h"

namespace {

void register_msgs_commands() {
}

}  // namespace

void msgs_install() {
    StartupSeams& seams = startup_seams();
    seams.register_commands.push_back(register_msgs_commands);
    install_alias_hooks();
}
