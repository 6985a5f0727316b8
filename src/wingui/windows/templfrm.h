#pragma once
// The Templates frame: the message templates listed, composed from,
// edited and created.

// Registers the unit's makers with the frame database.
void templfrm_install();
