#pragma once
// The Window menu: one popup, shared by every menu bar whose script menu
// has an item of the windows-menu type, with the four commands that arrange
// the windows inside the main window and, after them, one entry per frame
// (GuiState::window_menu) that raises it.  The popup follows the entries
// whenever they change and before it opens.

#include "platform/qt/native.h"

// The child-window commands, at positions 0 to 3 of the popup.
inline constexpr int ID_WINDOW_ARRANGE = 57649;
inline constexpr int ID_WINDOW_CASCADE = 57650;
inline constexpr int ID_WINDOW_TILE_HORZ = 57651;
inline constexpr int ID_WINDOW_TILE_VERT = 57652;

// Makes the popup once (with the main window); it stays until
// DestroyWindowMenu.
NativeMenu BuildWindowMenu();
void DestroyWindowMenu();
// Puts the frames' entries into the popup, the current frame's checked.
void SyncWindowMenu();
// Runs a child-window command chosen from the popup; false for another id.
bool RunWindowMenuCommand(int id);
