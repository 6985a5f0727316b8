#pragma once
// The language core's answers to the utilities below it, which cannot
// reach the variables, the debug level or the screen themselves: the
// tracked heap's trace and dump, and the directory the variable tmpdir
// names for temporary files.

// Installs them into the engine record; msgout_init calls it with the
// report sink, so that every fresh engine has them.
void util_hooks_install();
