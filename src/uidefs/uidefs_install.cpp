#include "uidefs/uidefs_install.h"

#include "shell/engine_main.h"
#include "uidefs/bind_cmds.h"
#include "uidefs/buttons.h"

namespace {

void register_definition_commands() {
    register_bind_commands();
    register_button_commands();
}

}  // namespace

void uidefs_install() {
    startup_seams().register_commands.push_back(register_definition_commands);
}
