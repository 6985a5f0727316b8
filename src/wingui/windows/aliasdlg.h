#pragma once
// The Mail Aliases dialog: the engine's aliases listed, defined,
// removed and mailed to, every change an engine command line.

// Registers the unit's makers with the frame database.
void aliasdlg_install();
