#pragma once
// The windows and dialogs of the window application: what the program
// installs of them before the session starts.

// Registers the window layer's panes with the frames (the makers of
// GuiState::pane_makers: the summaries, the folder list, the message
// field and label), the Text Pager as the pager's text window, the pager
// rows' maker of message windows, the compose window's hooks, the makers
// of its companions with the frame database (Compose Options, Search and
// Replace, Choose Aliases) and the priority popup with the button items.
// Before the main frame is built.
void windows_install();
