#pragma once
// The Mail Headers and Custom Headers dialogs: the ignored, retained
// and custom header lists edited by running the engine's commands.

// Registers the unit's makers with the frame database.
void hdrdlgs_install();
