#pragma once
// The saveopts sections of user functions and interposers.

// Installs the writers of the "function" and "interpose" categories of
// saveopts: the functions defined or changed since the snapshot (every one
// with -A) in the form that defines them again, "unfunction" lines for the
// start-up functions removed since; the interposers added since (all with
// -A) and "uninterpose" lines for the start-up interposers removed since.
void register_definition_writers();
