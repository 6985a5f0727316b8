#pragma once
// The Variables frame: the engine's variables browsed with their
// descriptions, and set or unset by their kind.

// Registers the unit's makers with the frame database.
void varsfrm_install();
