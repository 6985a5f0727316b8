#pragma once
// The header cache: the header values of a message, read from the folder
// file on demand and kept with the message record (msg_rec::m_hcache), so
// that summaries, sorting, replies and searches read each header of a
// message at most once.
//
// The cache also answers three pseudo-headers computed from the record
// ("status", "priority", "x-ov-priority"), keeps values other code
// computes once and wants to keep with the message (a made-up Message-Id,
// the joined recipients, sort strings), and remembers that a header is
// absent, so that the file is not read again for it.
//
// What is read from the file is kept within a bound: past it, the entries
// read for the messages asked about longest ago are let go (and read again
// when asked for), so that listing or searching every message of a large
// folder holds the headers of a few thousand messages, not of all of them.
// Values stored with mcache_put are kept.
//
// Every message passed here belongs to the current folder (folder_state.h);
// headers are read from the file the message lives in (msg_fd) at its
// offset, never past the message's last byte, and never from a folder
// file changed behind our back (folder_read_valid, msgs/mail_check.h).

#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "msgs/folder/folder_rec.h"

// One header of the cache.
struct HcacheEntry {
    std::string name;  // lower case
    std::string raw;   // as read or stored; empty: the message has no such header
    // The value with its RFC 1522 encoded words decoded; made only when raw
    // holds "=?" (decoded() is raw otherwise).
    std::optional<std::string> decoded_copy;

    [[nodiscard]] const std::string& decoded() const { return decoded_copy ? *decoded_copy : raw; }

    bool read = false;  // read from the file (let go past the bound), not stored
};

// A message holds a handful of entries: a list searched front to back,
// whose entries keep their place while others are added.
struct msg_hcache {
    msg_hcache() = default;
    msg_hcache(const msg_hcache&) = delete;
    msg_hcache& operator=(const msg_hcache&) = delete;
    ~msg_hcache();

    std::list<HcacheEntry> table;  // one entry per lower-case name
    // Its place among the caches that hold entries read from the file, the
    // latest asked about first (null: in no such place), and the memory
    // those entries take.
    msg_hcache* newer = nullptr;
    msg_hcache* older = nullptr;
    size_t read_bytes = 0;
};

// The memory the entries read from the file may take, all messages
// together, before the oldest are let go.
inline constexpr size_t hcache_read_bound = size_t{1} << 20;

// The memory the entries read from the file take now: for tests and
// benchmarks.
[[nodiscard]] size_t mcache_read_bytes();

// A new empty cache.
[[nodiscard]] std::unique_ptr<msg_hcache, HcacheFree> mcache_new();

// An entry of `name` (lower case) and `value` standing alone, to be shared
// by messages (msg_rec::m_subject): its decoded value is made once.
[[nodiscard]] std::shared_ptr<const HcacheEntry> mcache_shared_entry(std::string name,
                                                                    std::string_view value);

// Frees a cache and every entry; null is ignored.
void mcache_free(msg_hcache* cache);

// The entry of header `name` (any case) of `msg`, or null when the message
// has no such header or its value is empty.  A subject kept at the load
// (msg_rec::m_subject) answers "subject" without the file.  A pseudo-header is computed
// afresh on every call (mcache_pseudo); any other name is looked up in the
// message's cache (made on first use), and on a miss read from the file
// once and stored, an absent header as an empty value.  The entry belongs
// to the cache and stays valid until its name is stored again or the
// record is cleared, or (an entry read from the file) until the entries of
// two other messages were asked for after it and the bound lets it go; a
// pseudo-header's entry until the next call for a pseudo-header.
[[nodiscard]] const HcacheEntry* mcache_get(msg_rec& msg, std::string_view name);

// The entry stored under `name` (any case) without reading the file: null
// when nothing was stored for it yet.  An entry with an empty raw value
// records that the value is known to be empty.
[[nodiscard]] const HcacheEntry* mcache_peek(const msg_rec& msg, std::string_view name);

// Stores `value` under `name` (kept in lower case), replacing an entry of
// that name; makes the cache when the message has none.  Any name may be
// used, also one that is no header.
void mcache_put(msg_rec& msg, std::string_view name, std::string_view value);

// The same for a value made from what the file holds (headers joined, a
// value taken apart): kept like an entry read from the file, and let go
// like one past the bound.
void mcache_put_read(msg_rec& msg, std::string_view name, std::string_view value);

// The entry of a pseudo-header, or null when `name` (any case) is none of
// them: "status" gives the message's status letters; "priority" and
// "x-ov-priority" the name of the highest priority bit set in m_pri (bits
// 31 down to 1; the name of priority 0 when none is set).
[[nodiscard]] const HcacheEntry* mcache_pseudo(const msg_rec& msg, std::string_view name);

// The value of header `name` of `msg`, read from the current folder's file:
// every occurrence of the header, each folded line joined by one blank,
// occurrences joined by "\n " (",\n " for address headers), trailing white
// space of each line removed.  Nothing when the header is absent or empty,
// or when the file cannot be read.  The message's header block (up to its
// first empty line) is read once and remembered for the next fetch of the
// same message.
[[nodiscard]] std::optional<std::string> mcache_fetch_header(const msg_rec& msg,
                                                             std::string_view name);

// The same over a header block given as text (from its first line to its
// end; an empty line ends it).  Exposed for tests and fuzzing.
[[nodiscard]] std::optional<std::string> scan_header_block(std::string_view block,
                                                           std::string_view name);

// Forgets the remembered header block.  Called when a folder's messages
// are rebuilt and whenever the folder file may have changed.
void mcache_reset();

