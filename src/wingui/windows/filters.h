#pragma once
// The Filters frame: the engine's filters listed, shown for editing,
// installed, replaced and removed through the engine's filter commands.

// Registers the unit's makers with the frame database.
void filters_install();
