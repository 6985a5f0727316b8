#pragma once
// The mail layer's entry: installs the commands of the folders, messages,
// MIME and addresses, and the seams of the command language they fill.
// Called once by a program before engine_main; a test that needs the mail
// layer's seams calls it after the engine record was reset.

void msgs_install();
