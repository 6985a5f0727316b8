#pragma once
// The GUI API: the only way the engine reaches the user's screen.
//
// The functions below forward to the installed table.  The terminal table
// (gui_mode 0) writes to standard output and standard error through the
// display sink (shell/display_sink.h), so that text reaches a terminal
// rendered, each message box on a line of its own (a line the printed text
// left open is ended first); the window application installs its own table;
// tests install a
// recording one.

#include <cstdint>
#include <string>
#include <string_view>

struct GuiApi {
    // Shows ordinary output (already formatted), every byte of it: a NUL
    // is text like any other.
    void (*print)(std::string_view text);
    // Sends the engine's own terminal controls (the erasing of the more
    // prompt), which the terminal table writes unchanged (see
    // display_controls in shell/display_sink.h).  A window table has no use
    // for them.
    void (*send_controls)(std::string_view controls);
    // Collects status text and shows it a line at a time.
    void (*print_status)(const char* text);
    // Shows `text` in a box whose caption and icon follow the MsgLevel.
    int (*message_box)(int level, const char* text, void* owner);
    // Asks a question of type 0 to 8; 1 yes or OK, 2 no, 4 otherwise.
    int (*confirm)(int type, const char* text);
    // Shows a help topic; 0, or -1 when there is no help to show.
    int (*show_help)(const char* topic, uint32_t flags);
    // Rings the bell.
    void (*bell)();
    // The counted wait cursor.
    void (*wait_cursor)(bool on);
    // Ends the program with `status`; does not return.
    void (*exit)(int status);
};

// The table in use; the terminal table until another is installed.
const GuiApi& gui_api();
// Installs `api` (null: the terminal table) and returns the one before.
const GuiApi* gui_api_install(const GuiApi* api);
// The terminal implementation.
const GuiApi& gui_terminal_api();

void gui_print(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Shows `text` as it stands, NUL bytes included.
void gui_print_text(std::string_view text);
void gui_send_controls(std::string_view controls);
void gui_print_status(const char* text);
int gui_message_box(int level, const char* text, void* owner);
int gui_confirm(int type, const char* text);
int gui_show_help(const char* topic, uint32_t flags);
void gui_bell();
void gui_wait_cursor(bool on);
[[noreturn]] void gui_exit(int status);
// The hooks the engine calls that have nothing to do on this platform.
inline void gui_cleanup() {}
