#pragma once
// The engine commands that exist only under the windows: dialog,
// uniconify, redraw, textedit and get_server.

#include <cstdint>
#include <string>
#include <vector>

#include "general/strvec.h"

struct msg_group;

// The options and names of a dialog command.  Leading words that begin
// with "-" are options by their second letter: "i" iconify, "c" close,
// "p" make top-level, "P" make a child of the main window; any other
// letter (or none) ends the options, and that word is the first name.
struct DialogWords {
    bool iconify = false;
    bool close = false;
    bool top_level = false;
    bool child = false;
    std::vector<std::string> names;
};
[[nodiscard]] DialogWords parse_dialog_words(int argc, const strvec& argv);

// dialog [options] [names]: without names the options act on the current
// frame, in the order close, iconify, make top-level, make child (an
// option after a close that destroyed the frame has nothing left to act
// on).  With names, each name's frame type: an unknown name reports
// "unrecognized dialog name: %s" (the warning level) and answers -1 at
// once; with -c every frame of the type closes, else with -i every frame
// of the type is iconified, else the type's dialog opens (-p and -P are
// not used with names).  0.
int ov_dialog(int argc, strvec& argv, msg_group* group);

// uniconify: raises the main frame; -1 before the windows are up.
int ov_uniconify(int argc, strvec& argv, msg_group* group);

// redraw: every message of the current folder is shown again; 0.
int ov_redraw(int argc, strvec& argv, msg_group* group);

// textedit action [words]: "set-item name" makes the item of that
// resource name the text item the command acts on (-1 when there is no
// such item).  Any other action is looked up among the text actions, as
// written and then with "text-" before it (-1 when unknown); the text item
// gets the focus and carries it out with the words after the action as
// its arguments, and when it gives result texts the first and second word
// name the variables that receive them.  The item's answer; -1 without a
// text item or from an item that does not support the action.
int ov_textedit(int argc, strvec& argv, msg_group* group);

// get_server file variable: the viewer program of the attachment type
// whose file extension (its WINTYPE) the file name has is stored in the
// variable; -1 when a word is missing, the name has no extension, or no
// viewer is known for it.
int ov_get_server(int argc, strvec& argv, msg_group* group);

// The extension of a file name: from the last "." of its last component,
// the dot included; empty when there is none.
[[nodiscard]] std::string GetFileExtension(std::string_view name);

// Enters the five commands into the engine's command table.
void register_gui_commands();
// Has engine_main register them with the other subsystems' commands,
// before the start-up files are read (so startup_hook and the start-up
// files can use them).  The application calls it before engine_main.
void guicmds_install();
