/*
 * Provides the abstract message class and the two MD5 digests that a message is known by. The
 * header digest covers the unfolded headers; the key digest covers a fixed choice of headers and
 * the body, or is taken from an X-Key-Digest header when the caller allows it. A message object
 * gets its digests on first request by sending itself Stream, digesting the pipe and keeping both
 * results. Headers from a pipe or from memory go through the same digest_headers, and bodies
 * through the same BodyFeed, so both routes must give equal digests for equal messages.
 */
#include "syncstore/mmsg.h"

#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "general/dpipe.h"
#include "general/md5.h"
#include "general/ov_strings.h"
#include "syncstore/mime_read.h"

// Selectors stay at -1 until mmsg_InitializeClass registers the methods, so that call has to come
// before any send.
SpoorSelector m_mmsg_KeyHash = -1, m_mmsg_HeaderHash = -1, m_mmsg_Date = -1, m_mmsg_Size = -1,
              m_mmsg_Summary = -1, m_mmsg_Status = -1, m_mmsg_SetStatus = -1, m_mmsg_Stream = -1,
              m_mmsg_FromLine = -1;

namespace {

spClassObj* mmsg_class = nullptr;

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The digest of an X-Key-Digest value that has exactly the form the store
// writes (the count equal to `headers`), or nothing.
std::optional<msg_digest> key_from_value(std::string_view value, std::size_t headers) {
    value = trim(value);
    std::size_t open = value.rfind(" (");
    if (open == std::string_view::npos || value.back() != ')') return std::nullopt;
    std::string_view digits = value.substr(0, open);
    // The 3 stands for the blank and the two parentheses: in "ab (12)" open is 2 and the size 7,
    // which leaves 2 characters, "12".
    std::string_view count = value.substr(open + 2, value.size() - open - 3);
    // At most nine digits keep the sum below a thousand million, so it cannot overflow.
    if (count.empty() || count.size() > 9) return std::nullopt;
    std::size_t n = 0;
    for (char c : count) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    // The count ties the digest to the header list it was written for: a header added or removed
    // since makes the numbers differ, and the key is then computed afresh.
    if (n != headers) return std::nullopt;
    int hex = 0;
    for (char c : digits) {
        if (hex_value(c) >= 0)
            ++hex;
        else if (c != ' ')
            return std::nullopt;
    }
    // Sixteen bytes make 32 digits. This has to be checked here because text_to_digest accepts any
    // text and fills up with zeros.
    if (hex != 32) return std::nullopt;
    return text_to_digest(digits);
}

// The order and spelling here are part of the key digest, since the names are hashed as written in
// this table and in this sequence. Changing either changes the computed keys, which then no longer
// match keys stored before.
constexpr std::string_view key_headers[] = {
    "Apparently-To", "Cc",          "Date",      "From",    "Message-Id", "Resent-Cc",
    "Resent-Date",   "Resent-From", "Resent-To", "Subject", "To",
};

// Feeds text with every line end as CR LF, as dpDigest_Write does.  Text
// without a CR, the usual case of a local folder, goes from LF to LF by
// memchr in large pieces.
void feed_normalised(digest_writer& w, std::string_view text) {
    // last_cr carries a CR over from the text before, so an LF at the front of this text may
    // belong to it; such cases go to dpDigest_Write.
    if (w.last_cr || std::memchr(text.data(), '\r', text.size()) != nullptr) {
        dpDigest_Write(w, text);
        return;
    }
    char buf[65536];
    std::size_t len = 0;
    auto add = [&](const char* bytes, std::size_t n) {
        // What the buffer holds is hashed before the new bytes to keep their order; a piece larger
        // than the whole buffer then goes in directly. `len` does not exceed the buffer's size.
        if (n > sizeof buf - len) {
            MD5Update(w.context, buf, len);
            len = 0;
            if (n > sizeof buf) {
                MD5Update(w.context, bytes, n);
                return;
            }
        }
        std::memcpy(buf + len, bytes, n);
        len += n;
    };
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const auto* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (nl == nullptr) {
            add(p, static_cast<std::size_t>(end - p));
            break;
        }
        // The line and its LF go in together; the LF's place takes CR LF.
        const auto n = static_cast<std::size_t>(nl - p);
        if (n + 2 <= sizeof buf - len) {
            std::memcpy(buf + len, p, n);
            buf[len + n] = '\r';
            buf[len + n + 1] = '\n';
            len += n + 2;
        } else {
            add(p, n);
            add("\r\n", 2);
        }
        p = nl + 1;
    }
    MD5Update(w.context, buf, len);
}

// Feeds the body piece by piece with the run of line ends at its very end
// left out: a run is held back until a byte that is no line end shows that
// more follows.  The empty line that ended the header block is skipped
// first.
class BodyFeed {
public:
    explicit BodyFeed(digest_writer& w) : w_(w) {}

    // For the pieces "ab\n" and "\nc\n", the first feeds "ab" and holds back "\n"; the second
    // feeds the held "\n", then "\nc", and holds back the last "\n". That one is not fed, so the
    // number of line ends closing a body does not affect the key.
    void add(std::string_view b) {
        if (skip_ != Skip::done) b = skip_blank_line(b);
        if (b.empty()) return;
        const std::size_t last = b.find_last_not_of("\r\n");
        // Nothing but line ends: they join those held back, as the run may go on over several
        // pieces.
        if (last == std::string_view::npos) {
            pending_.append(b);
            return;
        }
        if (!pending_.empty()) {
            feed_normalised(w_, pending_);
            pending_.clear();
        }
        feed_normalised(w_, b.substr(0, last + 1));
        pending_.assign(b.substr(last + 1));
    }

private:
    std::string_view skip_blank_line(std::string_view b) {
        if (b.empty()) return b;
        if (skip_ == Skip::line) {
            if (b.front() == '\n') {
                skip_ = Skip::done;
                return b.substr(1);
            }
            // The header block may also have ended at a malformed line instead of an empty one;
            // that line then counts as body and nothing is skipped.
            if (b.front() != '\r') {
                skip_ = Skip::done;
                return b;
            }
            b.remove_prefix(1);
            // The CR may be the last byte of its piece, so the state remembers that an LF at the
            // front of the next piece still belongs to the skipped line.
            skip_ = Skip::lf_after_cr;
            if (b.empty()) return b;
        }
        skip_ = Skip::done;
        return b.front() == '\n' ? b.substr(1) : b;
    }

    enum class Skip { line, lf_after_cr, done };
    digest_writer& w_;
    Skip skip_ = Skip::line;
    std::string pending_;
};

// The unfolded value of a header as mime_Unfold(value, true) makes it.
void append_unfolded(std::string& out, std::string_view value) {
    for (std::size_t i = 0; i < value.size();) {
        const char* p = value.data() + i;
        std::size_t run = value.size() - i;
        if (const void* lf = std::memchr(p, '\n', run)) run = static_cast<std::size_t>(static_cast<const char*>(lf) - p);
        if (const void* cr = std::memchr(p, '\r', run)) run = static_cast<std::size_t>(static_cast<const char*>(cr) - p);
        out.append(p, run);
        i += run;
        // A value that stops without a line end gets no blank after it: "x" stays "x", while
        // "x\r\n" becomes "x ".
        if (i == value.size()) break;
        while (i < value.size() &&
               (value[i] == '\r' || value[i] == '\n' || value[i] == ' ' || value[i] == '\t'))
            ++i;
        out.push_back(' ');
    }
}

int key_header_index(std::string_view name) {
    for (std::size_t i = 0; i < std::size(key_headers); ++i)
        if (name.size() == key_headers[i].size() && ci_equal(name, key_headers[i])) return static_cast<int>(i);
    return -1;
}

// The header digest and the key digest of a header block: the key from a
// trusted X-Key-Digest header, or the start of its computed digest (the key
// headers and the empty line) in `kw`, whose body is then still to come.
// Answers whether it is.
bool digest_headers(std::span<const MimeSpan> headers, bool trust_key_header, message_digest_pair& out,
                    digest_writer& kw) {
    struct Unfolded {
        int key;                 // index in key_headers, or -1
        // Offsets are kept instead of views because `text` may move in memory as it grows.
        std::size_t at, length;  // the unfolded value in `text`
    };
    std::vector<Unfolded> values;
    values.reserve(headers.size());
    std::string text;  // what the header digest covers, the unfolded values within it
    text.reserve(1024);
    std::string scratch;
    for (const MimeSpan& h : headers) {
        if (h.name.size() == 12 && ci_equal(h.name, "x-key-digest")) {
            // An X-Key-Digest header stays out of the header digest whether or not it is used, so
            // adding one to a message leaves that digest as it was.
            if (!trust_key_header) continue;
            scratch.clear();
            append_unfolded(scratch, h.value);
            // The count compared is that of all headers, this one included. A value that does not
            // pass is ignored, and of several that pass the last one wins.
            if (auto d = key_from_value(scratch, headers.size())) {
                out.key = *d;
                out.key_from_header = true;
            }
            continue;
        }
        text.append(h.name);
        text.push_back(':');
        const std::size_t at = text.size();
        append_unfolded(text, h.value);
        values.push_back({key_header_index(h.name), at, text.size() - at});
        text.append("\r\n");
    }
    // Names and unfolded values hold no line end: the text is its own
    // normalised form.
    digest_writer hw;
    dpDigest_Init(hw, out.header.data());
    MD5Update(hw.context, text.data(), text.size());
    dpDigest_Final(hw);
    // `kw` has not been set up on this path, so a caller that gets false must neither feed nor
    // finish it. The body need not be read at all.
    if (out.key_from_header) return false;

    // The writer puts its result into out.key when the caller finishes it, so `out` must stay
    // where it is until then.
    dpDigest_Init(kw, out.key.data());
    std::string key;
    // Going by table order makes the key independent of the order of differently named headers;
    // repeated ones keep their own order. "To: b" followed by "FROM: a" gives
    // "From:a\r\nTo:b\r\n\r\n".
    for (int k = 0; k < static_cast<int>(std::size(key_headers)); ++k) {
        for (const Unfolded& v : values) {
            if (v.key != k) continue;
            key.append(key_headers[static_cast<std::size_t>(k)]);
            key.push_back(':');
            // Blanks at either end are dropped for the key only: "To:b" and "To: b" share a key
            // but differ in the header digest.
            key.append(trim(std::string_view(text).substr(v.at, v.length)));
            key.append("\r\n");
        }
    }
    // This is the empty line after the headers, always fed as CR LF; BodyFeed skips the message's
    // own so that it is not counted twice.
    key.append("\r\n");
    MD5Update(kw.context, key.data(), key.size());
    return true;
}

std::any key_hash(spoor_obj* self, sp_cursor& args);
std::any header_hash(spoor_obj* self, sp_cursor& args);

void ensure_digests(mmsg_obj* m) {
    if (m->key_valid && m->header_valid) return;
    mmsg_stream stream;
    spSend(m, m_mmsg_Stream, &stream);
    message_digest_pair d;
    try {
        // One pass yields both digests, so asking for one also makes the other available. An
        // accepted X-Key-Digest header spares reading the body.
        d = message_digests(*stream.pipe, true);
    } catch (...) {
        // The stream's cleanup has to run on failure too. The valid flags are still unset then, so
        // the next request tries again.
        mmsg_CloseStream(stream);
        throw;
    }
    mmsg_CloseStream(stream);
    m->key_digest = d.key;
    m->header_digest = d.header;
    m->key_valid = m->header_valid = true;
}

std::any key_hash(spoor_obj* self, sp_cursor& args) {
    auto* m = static_cast<mmsg_obj*>(self);
    auto* out = args.next<msg_digest*>();
    if (!m->key_valid) ensure_digests(m);
    *out = m->key_digest;
    return {};
}

std::any header_hash(spoor_obj* self, sp_cursor& args) {
    auto* m = static_cast<mmsg_obj*>(self);
    auto* out = args.next<msg_digest*>();
    if (!m->header_valid) ensure_digests(m);
    *out = m->header_digest;
    return {};
}

spoor_obj* make_mmsg() {
    return new mmsg_obj;
}

void mmsg_init(spoor_obj* o) {
    auto* m = static_cast<mmsg_obj*>(o);
    m->msgnum = -1;
    m->folder = nullptr;
    m->key_valid = m->header_valid = false;
}

}  // namespace

spClassObj* mmsg_InitializeClass() {
    if (mmsg_class != nullptr) return mmsg_class;
    spoor_Initialize();
    spClassObj* c = spoor_CreateClass("mmsg", "Abstract message object", nullptr, make_mmsg,
                                      mmsg_init, nullptr);
    // The two hashes are the only methods given a function here. Both depend on Stream, registered
    // below without one, so they work only for a class that supplies it.
    m_mmsg_KeyHash = spoor_AddMethod(c, "KeyHash", "KeyHash", key_hash);
    m_mmsg_HeaderHash = spoor_AddMethod(c, "HeaderHash", "HeaderHash", header_hash);
    m_mmsg_Date = spoor_AddMethod(c, "Date", "Date", nullptr);
    m_mmsg_Size = spoor_AddMethod(c, "Size", "Size", nullptr);
    m_mmsg_Summary = spoor_AddMethod(c, "Summary", "Summary", nullptr);
    m_mmsg_Status = spoor_AddMethod(c, "Status", "Status", nullptr);
    m_mmsg_SetStatus = spoor_AddMethod(c, "SetStatus", "SetStatus", nullptr);
    m_mmsg_Stream = spoor_AddMethod(c, "Stream", "Yield RFC822 stream", nullptr);
    m_mmsg_FromLine = spoor_AddMethod(c, "FromLine", "Yield RFC976-style \"From \" line", nullptr);
    // Set last, once every selector has its value, as a non-null pointer makes later calls return
    // at once.
    mmsg_class = c;
    return c;
}

// Null until mmsg_InitializeClass has run.
spClassObj* mmsg_Class() {
    return mmsg_class;
}

void mmsg_CloseStream(mmsg_stream& stream) {
    // The cleanup is taken out of the stream first, so closing the same stream twice runs it once.
    // It is called after the pipe has been let go.
    auto cleanup = std::move(stream.cleanup);
    stream.cleanup = nullptr;
    stream.pipe.reset();
    if (cleanup) cleanup();
}

message_digest_pair message_digests(dpipe& pipe, bool trust_key_header) {
    MimeFieldList headers;
    (void)mime_ReadHeaders(pipe, headers, "");
    std::vector<MimeSpan> spans;
    spans.reserve(headers.size());
    // The spans point into the strings of `headers`, which must stay unchanged until
    // digest_headers is done.
    for (const MimeField& h : headers) spans.push_back({h.name, h.value});
    message_digest_pair out;
    digest_writer kw;
    if (!digest_headers(spans, trust_key_header, out, kw)) return out;
    BodyFeed body(kw);
    // mime_ReadHeaders left the line that ended the block in the pipe, so the first bytes here are
    // normally the empty line that BodyFeed skips.
    for (dpipe_block block = dpipe_Get(pipe); !block.empty(); block = dpipe_Get(pipe)) body.add(block);
    dpDigest_Final(kw);
    return out;
}

message_digest_pair message_digests(std::span<const MimeSpan> headers,
                                    const std::function<std::string_view()>& body,
                                    bool trust_key_header) {
    message_digest_pair out;
    digest_writer kw;
    if (!digest_headers(headers, trust_key_header, out, kw)) return out;
    BodyFeed feed(kw);
    // An empty piece means the end, so `body` must not return one earlier. Each piece has to last
    // only until the next call, because BodyFeed copies what it holds back.
    for (std::string_view piece = body(); !piece.empty(); piece = body()) feed.add(piece);
    dpDigest_Final(kw);
    return out;
}

std::string digest_to_text(const msg_digest& d) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < 16; ++i) {
        // A blank goes before every second byte except the first: 0a ff 10 becomes "0aff 10". The
        // whole text has 39 characters, 32 digits and 7 blanks.
        if (i > 0 && i % 2 == 0) s.push_back(' ');
        s.push_back(digits[d[i] >> 4]);
        s.push_back(digits[d[i] & 0xf]);
    }
    return s;
}

// Reads what digest_to_text writes, and more loosely: characters that are no hex digits are passed
// over, digits after the 32nd are ignored, and missing ones leave zeros.
msg_digest text_to_digest(std::string_view text) {
    msg_digest d{};
    int half = 0;
    for (char c : text) {
        if (half == 32) break;
        int v = hex_value(c);
        if (v < 0) continue;
        // Even positions fill the high half of a byte and odd ones the low half: "0aff" gives 0x0a
        // and 0xff. Combining with "or" relies on the array starting as zeros.
        d[static_cast<std::size_t>(half / 2)] |=
            static_cast<unsigned char>(half % 2 == 0 ? v << 4 : v);
        ++half;
    }
    return d;
}
