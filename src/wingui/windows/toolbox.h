#pragma once
// The Toolbox frame: the script-defined button list as a grid of
// buttons in a small window kept on top.

// Registers the unit's makers with the frame database.
void toolbox_install();
