/*
 * Queues the bind and button command registration on the startup seams; the commands are entered
 * when that list is run.
 */
#include "shell/uidefs_install.h"

#include "shell/bind_cmds.h"
#include "shell/buttons.h"
#include "shell/engine_main.h"

namespace {

void register_definition_commands() {
    register_bind_commands();
    register_button_commands();
}

}  // namespace

void uidefs_install() {
    startup_seams().register_commands.push_back(register_definition_commands);
}
