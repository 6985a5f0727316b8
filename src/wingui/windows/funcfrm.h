#pragma once
// The Functions frame: the user's functions listed, shown, defined,
// replaced and removed.

// Registers the unit's makers with the frame database.
void funcfrm_install();
