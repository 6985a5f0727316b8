#pragma once
// The definitions the windows read, as the command language makes them:
// the buttons and menus (buttons.h) and the key maps of the command line
// and of compositions (bind_cmds.h).  Installs their commands and their
// categories of saved options as rows the start registers right after the
// command language's own.  Called once by a program before the other
// layers' installs, so that their saved options keep their order, and
// before engine_main.

void uidefs_install();
