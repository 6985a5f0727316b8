#pragma once
// The tracked heap: blocks that can be released in bulk back to a mark.
//
// Every block handed out here is linked, newest first, into one chain of
// tracked blocks.  The mark protocol: a caller takes a mark with
// ovMemMalloc(0), allocates freely, and later calls ovMemFreeToMark(mark) to
// release every block allocated since, keeping the mark.  The command loop
// takes its mark at start, keeps it for the program's lifetime and frees back
// to it after each line that failed; other callers release the mark itself
// afterwards with ovMemFree.
//
// The caller owns each block until it hands it back (ovMemFree,
// ovMemRealloc) or a mark older than it is freed to.  The chain is part of
// the engine record: a reset of the record frees every block still tracked.  Inconsistencies (a
// block that was not allocated here, a mark that is not in the chain) are
// reported at MSG_ERROR and survived; they never stop the program.  While
// the installed output says so (the language core's: the engine's
// debug_level above 4) every call writes a trace and dumps the chain.

#include <cstddef>
#include <string>

// A block of `size` bytes, aligned for any type, linked at the head of the
// chain.  Size 0 is allowed and gives a mark.  Null when the heap is
// exhausted (nothing is linked then).
[[nodiscard]] void* ovMemMalloc(size_t size);

// ovMemMalloc of count times size bytes, zero-filled.  Null when the heap is
// exhausted or the product does not fit in a size_t.
[[nodiscard]] void* ovMemCalloc(size_t count, size_t size);

// Unlinks `block` from the chain and frees it; null does nothing.  A block
// that is not in the chain is reported (26968) with a dump of the chain, and
// nothing is freed.
void ovMemFree(void* block);

// Resizes `block` to `size` bytes, keeping its place in the chain and its
// contents up to the smaller size.  A null block is ovMemMalloc(size).
// Returns the new address, or null: when the block is not in the chain
// (reported, 26973) or the heap cannot give the new size (reported, 26974;
// the old block stays valid and tracked).
[[nodiscard]] void* ovMemRealloc(void* block, size_t size);

// Frees every block allocated after `mark`, newest first, and keeps the mark
// itself; a null mark does nothing.  A mark that is not in the chain is
// reported (26971) after every tracked block has been freed.
void ovMemFreeToMark(void* mark);

// Shows the heading 26966 and one line per tracked block header, newest
// first, through the installed output.
void ovMemDump();

// Where the trace and the dump go; each entry may be null.  `tracing` says
// whether every call is traced now, `trace` takes a piece of the trace,
// `show` a piece of the dump.  The language core installs its own into
// each fresh engine record (msgout_init); with none, nothing is traced and
// the dump is dropped.
struct OvMemOutput {
    bool (*tracing)() = nullptr;
    void (*trace)(const std::string& text) = nullptr;
    void (*show)(const std::string& text) = nullptr;
};
void ovmem_set_output(const OvMemOutput& out);
