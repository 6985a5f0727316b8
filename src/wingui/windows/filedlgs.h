#pragma once
// The folder, save and print dialogs: folders made, opened, removed
// and renamed, messages saved and printed.

// Registers the unit's makers with the frame database.
void filedlgs_install();
