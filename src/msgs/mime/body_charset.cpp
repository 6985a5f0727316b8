#include "msgs/mime/body_charset.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "general/display_render.h"
#include "general/ov_strings.h"
#include "msgs/mime/header_words.h"
#include "msgs/mime/mime_types.h"

namespace {

constexpr std::string_view replacement = "\xef\xbf\xbd";

// A name that can go to iconv as it stands, so that no option suffix
// ("//...") rides along from a message.
bool plain_charset_name(std::string_view name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-_.:+()").find(c) != std::string_view::npos;
    });
}

bool is_utf8_name(std::string_view name) {
    return ci_equal(name, "utf-8") || ci_equal(name, "utf8");
}

// A descriptor for the conversion, or null when iconv has none for it
// (iconv_open's failure value is turned into null here, once).
iconv_t open_iconv(const std::string& to, const std::string& from) {
    iconv_t cd = iconv_open(to.c_str(), from.c_str());
    return reinterpret_cast<std::intptr_t>(cd) == -1 ? nullptr : cd;
}

bool valid(iconv_t cd) {
    return cd != nullptr;
}

}  // namespace

struct body_charset_converter::Impl {
    enum class Mode { utf8, iconv, unknown };
    Mode mode = Mode::unknown;
    iconv_t to_utf8 = nullptr;
    iconv_t to_display = nullptr;  // none: the display is UTF-8
    std::string pending;
    std::string utf8;          // stage one's output while a second stage follows
    std::string chunk;         // iconv's output buffer
    bool ascii_based = false;  // ASCII text reads the same in the charset

    ~Impl() {
        if (valid(to_utf8)) iconv_close(to_utf8);
        if (valid(to_display)) iconv_close(to_display);
    }

    // Valid UTF-8 through, every other byte replaced; a character cut at the
    // end waits unless `final`.
    void check_utf8(std::string_view in, std::string& out, bool final, int64_t& replaced) {
        size_t i = 0;
        size_t run = 0;  // start of the valid bytes not yet copied
        while (i < in.size()) {
            const auto b = static_cast<unsigned char>(in[i]);
            if (b < 0x80) {
                ++i;
                continue;
            }
            const Utf8Char u = utf8_char_at(in, i);
            const int n = u.valid ? static_cast<int>(u.length) : u.truncated ? 0 : -1;
            if (n > 0) {
                i += static_cast<size_t>(n);
                continue;
            }
            out.append(in.substr(run, i - run));
            if (n == 0 && !final) {
                pending.assign(in.substr(i));
                return;
            }
            out += replacement;
            ++replaced;
            // A character cut off by the end of the text is one replacement.
            i = n == 0 ? in.size() : i + 1;
            run = i;
        }
        out.append(in.substr(run));
    }

    // Runs `in` through `cd`; a refused sequence becomes `bad`, skipping one
    // byte (or, from UTF-8, the whole character).  An incomplete sequence
    // at the end waits in `pending` unless `final`.
    void run(iconv_t cd, std::string_view in, std::string& out, bool final, std::string_view bad,
             bool skip_utf8, int64_t& replaced, std::string* keep) {
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        if (chunk.size() < 65536) chunk.resize(65536);
        while (left > 0) {
            char* dst = chunk.data();
            size_t room = chunk.size();
            const size_t r = iconv(cd, &src, &left, &dst, &room);
            const int err = errno;
            out.append(chunk.data(), chunk.size() - room);
            if (r != static_cast<size_t>(-1)) break;
            if (err == E2BIG) continue;
            if (err == EINVAL && !final && keep) {
                keep->assign(src, left);
                return;
            }
            out += bad;
            ++replaced;
            size_t skip = 1;
            if (err == EINVAL) {
                skip = left;
            } else if (skip_utf8) {
                while (skip < left && (static_cast<unsigned char>(src[skip]) & 0xc0) == 0x80)
                    ++skip;
            }
            src += skip;
            left -= skip;
        }
        if (final) {
            char* dst = chunk.data();
            size_t room = chunk.size();
            (void)iconv(cd, nullptr, nullptr, &dst, &room);
            out.append(chunk.data(), chunk.size() - room);
        }
    }
};

body_charset_converter::body_charset_converter(std::string_view charset)
    : impl_(std::make_unique<Impl>()) {
    const std::string from =
        charset.empty() ? std::string("us-ascii") : std::string(iconv_charset_name(charset));
    const std::string& display = header_display_charset();
    if (!is_utf8_name(display)) impl_->to_display = open_iconv(display + "//TRANSLIT", "UTF-8");
    impl_->ascii_based = charset_is_ascii_based(from);
    if (is_utf8_name(from)) {
        impl_->mode = Impl::Mode::utf8;
    } else if (plain_charset_name(from) && valid(impl_->to_utf8 = open_iconv("UTF-8", from))) {
        impl_->mode = Impl::Mode::iconv;
    } else {
        impl_->mode = Impl::Mode::unknown;
        unknown_ = true;
    }
}

body_charset_converter::~body_charset_converter() = default;

namespace {

bool all_ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return (static_cast<unsigned char>(c) & 0x80) == 0; });
}

}  // namespace

void body_charset_converter::feed(std::string_view in, std::string& out) {
    Impl& m = *impl_;
    const bool final = in.empty();
    std::string joined;
    if (!m.pending.empty()) {
        joined = std::move(m.pending);
        m.pending.clear();
        joined.append(in);
        in = joined;
    }
    const bool two_stages = valid(m.to_display);
    std::string& first = two_stages ? m.utf8 : out;
    if (two_stages) m.utf8.clear();
    if (all_ascii(in) && (m.mode != Impl::Mode::iconv || m.ascii_based)) {
        first.append(in);
    } else {
        switch (m.mode) {
            case Impl::Mode::utf8:
                m.check_utf8(in, first, final, replaced_);
                break;
            case Impl::Mode::iconv:
                m.run(m.to_utf8, in, first, final, replacement, false, replaced_, &m.pending);
                break;
            case Impl::Mode::unknown:
                for (char c : in) {
                    if (static_cast<unsigned char>(c) & 0x80) {
                        first += replacement;
                        ++replaced_;
                    } else {
                        first += c;
                    }
                }
                break;
        }
    }
    if (two_stages) {
        int64_t unheld = 0;  // characters the display cannot show are no fault of the part
        m.run(m.to_display, m.utf8, out, final, "?", true, unheld, nullptr);
    }
}

void body_charset_converter::finish(std::string& out) {
    feed({}, out);
}
