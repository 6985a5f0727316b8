#pragma once
// The key-binding commands:
//   bind [keys [function [words ...]]]     bind-macro [keys [text ...]]
//   unbind [keys]   unbind-macro [keys]
//   map [keys [text ...]]   map! [keys [text ...]]   unmap [keys]   unmap! [keys]
// bind and bind-macro fill the bind map, map the command map and map! the
// compose map (keybind.h).  Keys and macro texts are written in key notation
// ("\E", "^X", "\033", ...).  A key sequence alone shows its binding; no key
// sequence asks for one, and an empty answer lists the map.  bind without a
// function name asks for one (an empty answer lists the names); a macro
// command without a text asks for the text.  Conflicting bindings (one
// sequence beginning the other) are reported and made all the same.
//
// 0 on success; -1 for an unknown function name, a cancelled question, an
// empty map listed, or while the command's input or output is piped.

#include "general/strvec.h"

struct msg_group;

int ov_bind(int argc, strvec& argv, msg_group* group);

// The lines that make `map` (compose: `map!`) hold its bindings again when
// read after system.rc: "map keys text" for each binding made or changed
// since the snapshot (each with `all`), oldest first, and "unmap keys" for
// each of the snapshot's that is gone.  Keys and texts are written in key
// notation, each quoted as one word.
[[nodiscard]] std::string write_map_defs(bool compose, bool all);

// Registers the eight commands and the saveopts writers of "map" and "map!".
void register_bind_commands();
