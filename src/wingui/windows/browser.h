#pragma once
// The Address Browser: names looked up in the address-lookup service,
// remembered, forgotten, and handed to a message, a compose window or the
// Mail Aliases dialog.

// Registers the unit's makers with the frame database.
void browser_install();
