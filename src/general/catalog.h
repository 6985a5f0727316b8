#pragma once
// The message catalogue: numbered texts, read from the library directory at
// start.  The loaded catalogue is part of the engine record, so a reset of
// the record drops it.
//
// Code names a message by number with CATMSG(n) where n is a literal number;
// the result is the text, usually a printf format for error_message or print.
// A build with OV_CATALOG_CHECK set substitutes the catalogue's texts as
// string literals, so the compiler checks every call's arguments against the
// text's conversions.

#include <string>

// The file name of the catalogue inside the library directory.
inline constexpr const char catalog_file_name[] = "messages.cat";

// Reads the catalogue at `path`, replacing any loaded before.  Returns false
// and a reason in `error` when the file cannot be read or an entry is
// malformed (a number that is not 0 to 65535 among them; nothing is replaced
// then).
[[nodiscard]] bool catalog_load(const std::string& path, std::string& error);

// True once a catalogue has been loaded.
bool catalog_loaded();

// The text of message `id`, valid until the catalogue is loaded again or
// the engine record is reset.  A missing id reports the failure, naming the
// source file and line of the call, and returns that failure text instead;
// it stays valid until 38 further lookups have failed.
const char* win_catlookup(int id, const char* file, int line);

#ifdef OV_CATALOG_CHECK
#include "catalog_formats.h"
#define CATMSG(id) OV_CATFMT_##id
#else
#define CATMSG(id) win_catlookup(id, __FILE__, __LINE__)
#endif
