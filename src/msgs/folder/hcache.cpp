#include "msgs/folder/hcache.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "general/engine_record.h"
#include "general/ov_strings.h"
#include "msgs/encode/mimehead.h"
#include "msgs/folder/folder_state.h"
#include "msgs/folder/header_access.h"
#include "msgs/folder/mail_check.h"
#include "msgs/mime/header_words.h"
#include "msgs/folder/msg_flags.h"
#include "shell/task.h"

namespace {

// What the cache keeps for the whole engine: the header block of the last
// message read, the entry of the last pseudo-header asked for, and the
// caches holding entries read from the file, in a ring from the latest
// asked about to the oldest, with the memory their entries take.
struct HcacheState {
    HcacheState() = default;
    HcacheState(const HcacheState&) = delete;
    HcacheState& operator=(const HcacheState&) = delete;
    // The caches outlive the engine's state at a reset: they leave the ring
    // first, so that none is left pointing into it.
    ~HcacheState() {
        if (!ring.newer) return;
        for (msg_hcache* c = ring.older; c != &ring;) {
            msg_hcache* next = c->older;
            c->newer = c->older = nullptr;
            c = next;
        }
        ring.newer = ring.older = nullptr;
    }

    std::string block;
    const msg_folder* block_folder = nullptr;
    int block_fd = -1;
    int64_t block_offset = -1;
    bool block_valid = false;
    HcacheEntry pseudo;
    msg_hcache ring;  // the ring's own place: newer is the latest cache
    size_t read_bytes = 0;
};

HcacheState& hstate() {
    return ov_state<HcacheState>();
}

void unlink(msg_hcache& c) {
    if (!c.newer) return;
    c.newer->older = c.older;
    c.older->newer = c.newer;
    c.newer = c.older = nullptr;
}

// Puts `c` first in the ring: the latest asked about.
void touch(HcacheState& st, msg_hcache& c) {
    if (!st.ring.newer) st.ring.newer = st.ring.older = &st.ring;
    if (st.ring.older == &c) return;
    unlink(c);
    c.older = st.ring.older;
    c.newer = &st.ring;
    st.ring.older->newer = &c;
    st.ring.older = &c;
}

// What an entry takes: its texts and the list's node around it.
size_t cost(const HcacheEntry& e) {
    size_t n = sizeof(HcacheEntry) + 2 * sizeof(void*) + 16;
    for (const std::string* s : {&e.name, &e.raw})
        if (s->capacity() > 15) n += s->capacity() + 1;
    if (e.decoded_copy && e.decoded_copy->capacity() > 15) n += e.decoded_copy->capacity() + 1;
    return n;
}

// Lets go of the entries read from the file of the caches asked about
// longest ago while they take more than the bound; the two latest caches
// keep theirs (a caller may hold an entry of each).
void trim(HcacheState& st) {
    while (st.read_bytes > hcache_read_bound) {
        msg_hcache* oldest = st.ring.newer;
        if (oldest == &st.ring || oldest == st.ring.older || oldest->newer == st.ring.older) return;
        oldest->table.remove_if([](const HcacheEntry& e) { return e.read; });
        st.read_bytes -= std::min(st.read_bytes, oldest->read_bytes);
        oldest->read_bytes = 0;
        unlink(*oldest);
    }
}

// Stops counting the memory of `e`, read from the file, in `c` (the entry
// goes, or is replaced by a stored value).
void forget_read(msg_hcache& c, const HcacheEntry& e) {
    if (!e.read) return;
    const size_t n = std::min(c.read_bytes, cost(e));
    c.read_bytes -= n;
    HcacheState& st = hstate();
    st.read_bytes -= std::min(st.read_bytes, n);
    if (c.read_bytes == 0) unlink(c);
}

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

HcacheEntry* find_entry(msg_hcache& cache, std::string_view name) {
    for (HcacheEntry& e : cache.table)
        if (ci_equal(e.name, name)) return &e;
    return nullptr;
}

bool blank(char c) {
    return c == ' ' || c == '\t';
}
bool space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void trim_trailing(std::string& s) {
    while (!s.empty() && space(s.back())) s.pop_back();
}

HcacheEntry make_entry(std::string name, std::string_view value) {
    HcacheEntry e;
    e.raw.assign(value);
    if (e.raw.find("=?") != std::string::npos) e.decoded_copy = decode_header_value(name, e.raw);
    e.name = std::move(name);
    return e;
}

// Reads the header block of `msg` from the current folder's file: from its
// first byte to the first empty line (a line of nothing, or of a lone CR),
// never past the message's end.  False when the file cannot be read or a
// stop was asked for while reading.
bool read_block(const msg_rec& msg, std::string& block) {
    const msg_folder& f = current_folder();
    block.clear();
    const int fd = msg_fd(f, msg);
    if (fd < 0 || msg.m_offset < 0) return false;
    const int64_t end = msg.m_size > 0 ? msg.m_offset + msg.m_size : INT64_MAX;
    TaskScope task(TASK_START | TASK_QUIET, nullptr, 0);
    int64_t pos = msg.m_offset;
    size_t scanned = 0;  // the start of the first line not yet judged
    char buf[4096];
    while (pos < end) {
        const size_t want = static_cast<size_t>(std::min<int64_t>(sizeof buf, end - pos));
        const ssize_t got = pread(fd, buf, want, pos);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        block.append(buf, static_cast<size_t>(got));
        pos += got;
        // Judge every complete line read so far.
        for (size_t nl; (nl = block.find('\n', scanned)) != std::string::npos; scanned = nl + 1) {
            const size_t len = nl - scanned;
            if (len == 0 || (len == 1 && block[scanned] == '\r')) {
                block.resize(scanned);
                return folder_read_valid(f, msg);
            }
        }
        if (task.update(TASK_UPDATE, nullptr, 0)) return false;
    }
    // The last line of the message or file, without a line end: an empty
    // one ends the block as well.
    if (scanned < block.size() && block.size() - scanned == 1 && block[scanned] == '\r')
        block.resize(scanned);
    return folder_read_valid(f, msg);
}

}  // namespace

namespace {
std::optional<std::string> fetch(const msg_rec& msg, std::string_view name, bool& failed);
}  // namespace

msg_hcache::~msg_hcache() {
    if (!newer) return;
    HcacheState& st = hstate();
    st.read_bytes -= std::min(st.read_bytes, read_bytes);
    unlink(*this);
}

void HcacheFree::operator()(msg_hcache* cache) const noexcept {
    delete cache;
}

size_t mcache_read_bytes() {
    return hstate().read_bytes;
}

std::unique_ptr<msg_hcache, HcacheFree> mcache_new() {
    return std::unique_ptr<msg_hcache, HcacheFree>(new msg_hcache);
}

void mcache_free(msg_hcache* cache) {
    HcacheFree{}(cache);
}

const HcacheEntry* mcache_pseudo(const msg_rec& msg, std::string_view name) {
    std::string text;
    if (ci_equal(name, "status")) {
        text = flags_to_text(msg.m_flags, false);
    } else if (ci_equal(name, "priority") || ci_equal(name, "x-ov-priority")) {
        int bit = 0;
        for (int b = 31; b >= 1; --b) {
            if (msg.m_pri & (uint32_t{1} << b)) {
                bit = b;
                break;
            }
        }
        text = priority_name(bit).value_or("");
    } else {
        return nullptr;
    }
    HcacheEntry& e = hstate().pseudo;
    e.name.assign(name);
    e.raw = std::move(text);
    e.decoded_copy.reset();
    return &e;
}

std::shared_ptr<const HcacheEntry> mcache_shared_entry(std::string name, std::string_view value) {
    return std::make_shared<const HcacheEntry>(make_entry(std::move(name), value));
}

const HcacheEntry* mcache_peek(const msg_rec& msg, std::string_view name) {
    if (msg.m_subject && ci_equal(name, "subject")) return msg.m_subject.get();
    return msg.m_hcache ? find_entry(*msg.m_hcache, name) : nullptr;
}

const HcacheEntry* mcache_get(msg_rec& msg, std::string_view name) {
    if (const HcacheEntry* p = mcache_pseudo(msg, name)) return p->raw.empty() ? nullptr : p;
    if (msg.m_subject && ci_equal(name, "subject"))
        return msg.m_subject->raw.empty() ? nullptr : msg.m_subject.get();
    if (!msg.m_hcache) msg.m_hcache = mcache_new();
    msg_hcache& cache = *msg.m_hcache;
    HcacheState& st = hstate();
    if (cache.newer) touch(st, cache);
    const HcacheEntry* e = find_entry(cache, name);
    if (!e) {
        std::string lname = lower_strcpy(name);
        // A file that cannot be read now says nothing of the header: it is
        // not remembered as absent.
        bool failed = false;
        std::optional<std::string> value = fetch(msg, lname, failed);
        if (failed) return nullptr;
        HcacheEntry& added = cache.table.emplace_back(make_entry(std::move(lname), value ? *value : std::string()));
        added.read = true;
        const size_t n = cost(added);
        cache.read_bytes += n;
        st.read_bytes += n;
        touch(st, cache);
        trim(st);
        e = &added;
    }
    return e->raw.empty() ? nullptr : e;
}

void mcache_put(msg_rec& msg, std::string_view name, std::string_view value) {
    if (ci_equal(name, "subject")) msg.m_subject.reset();
    if (!msg.m_hcache) msg.m_hcache = mcache_new();
    HcacheEntry e = make_entry(lower_strcpy(name), value);
    if (HcacheEntry* old = find_entry(*msg.m_hcache, name)) {
        forget_read(*msg.m_hcache, *old);
        *old = std::move(e);
    } else
        msg.m_hcache->table.push_back(std::move(e));
}

void mcache_put_read(msg_rec& msg, std::string_view name, std::string_view value) {
    mcache_put(msg, name, value);
    msg_hcache& cache = *msg.m_hcache;
    HcacheEntry* e = find_entry(cache, name);
    e->read = true;
    const size_t n = cost(*e);
    cache.read_bytes += n;
    HcacheState& st = hstate();
    st.read_bytes += n;
    touch(st, cache);
    trim(st);
}

std::optional<std::string> scan_header_block(std::string_view block, std::string_view name) {
    std::string value;
    const bool address = is_address_header(name);
    bool matching = false;
    size_t pos = 0;
    while (pos < block.size()) {
        size_t nl = block.find('\n', pos);
        if (nl == std::string_view::npos) nl = block.size();
        std::string_view line = block.substr(pos, nl - pos);
        pos = nl + 1;
        if (line.empty() || (line.size() == 1 && line[0] == '\r')) break;
        std::string_view piece;
        if (blank(line[0])) {
            size_t k = 0;
            while (k < line.size() && space(line[k])) ++k;
            if (k == line.size()) break;
            if (!matching) continue;
            piece = line.substr(k);
        } else {
            matching = line.size() > name.size() && line[name.size()] == ':';
            for (size_t k = 0; matching && k < name.size(); ++k)
                if (lower(line[k]) != lower(name[k])) matching = false;
            if (!matching) continue;
            if (!value.empty()) {
                if (address) value += ',';
                value += '\n';
            }
            piece = line.substr(name.size() + 1);
            while (!piece.empty() && blank(piece.front())) piece.remove_prefix(1);
        }
        if (!value.empty()) value += ' ';
        value.append(piece);
        trim_trailing(value);
    }
    if (value.empty()) return std::nullopt;
    return value;
}

namespace {

// mcache_fetch_header; `failed` tells a file that could not be read from a
// header that is absent.
std::optional<std::string> fetch(const msg_rec& msg, std::string_view name, bool& failed) {
    HcacheState& st = hstate();
    const msg_folder& f = current_folder();
    failed = false;
    if (!st.block_valid || st.block_folder != &f || st.block_fd != msg_fd(f, msg) ||
        st.block_offset != msg.m_offset) {
        st.block_valid = false;
        if (!read_block(msg, st.block)) {
            failed = true;
            return std::nullopt;
        }
        st.block_folder = &f;
        st.block_fd = msg_fd(f, msg);
        st.block_offset = msg.m_offset;
        st.block_valid = true;
    }
    if (st.block.empty()) return std::nullopt;
    try {
        return scan_header_block(st.block, name);
    } catch (...) {
        st.block_valid = false;
        throw;
    }
}

}  // namespace

std::optional<std::string> mcache_fetch_header(const msg_rec& msg, std::string_view name) {
    bool failed = false;
    return fetch(msg, name, failed);
}

void mcache_reset() {
    hstate().block_valid = false;
}
