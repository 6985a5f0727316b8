// Feeds arbitrary bytes to every encoder and decodes the result: the decoder
// must give back exactly the bytes encoded, with no error, and the encoded
// text must keep its line layout.  The input is also encoded cut in two at a
// point it chooses, which must not change the text.
//
// Layout of the input: one byte for the cut, one for the line end and the
// length of the uuencoded file name taken from the front of the rest, then
// the data.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "msgs/encode/base64.h"
#include "msgs/encode/quoted_printable.h"
#include "msgs/encode/uucode.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

// Encodes `in` whole and cut at `cut`; both must give the same text.
template <typename State, typename Encode>
std::string encode_both(std::string_view in, std::size_t cut, const State& fresh, Encode encode) {
    State whole_state = fresh;
    std::string whole;
    if (!in.empty()) encode(in, whole, whole_state);
    encode(std::string_view(), whole, whole_state);

    State cut_state = fresh;
    std::string pieces;
    for (std::string_view piece : {in.substr(0, cut), in.substr(cut)})
        if (!piece.empty()) encode(piece, pieces, cut_state);
    encode(std::string_view(), pieces, cut_state);
    check(whole == pieces);
    return whole;
}

// The lines of `text` split at `line_end`.
template <typename F>
void each_line(std::string_view text, std::string_view line_end, F f) {
    while (!text.empty()) {
        const std::size_t at = text.find(line_end);
        f(text.substr(0, at));
        if (at == std::string_view::npos) break;
        text.remove_prefix(at + line_end.size());
    }
}

void base64(std::string_view in, std::size_t cut, std::string_view line_end) {
    const std::string text = encode_both(
        in, cut, base64_encode_state{},
        [&](std::string_view b, std::string& o, base64_encode_state& s) {
            base64_encode_block(b, o, line_end, s);
        });
    // Every line but the last holds 68 characters, and no line end follows
    // the last one.
    std::size_t lines = 0;
    each_line(text, line_end, [&](std::string_view line) {
        ++lines;
        check(line.size() == 68 || line.data() + line.size() == text.data() + text.size());
    });
    check(text.size() == (in.size() + 2) / 3 * 4 + (lines ? lines - 1 : 0) * line_end.size());
    check(!std::string_view(text).ends_with(line_end));

    base64_decode_state st;
    std::string out;
    std::int64_t errors = text.empty() ? 0 : base64_decode_block(text, out, st);
    errors += base64_decode_block({}, out, st);
    check(errors == 0 && out == in);
}

// With LF line ends a CR LF of the text is copied as it stands; with CR LF
// line ends every line end of the text comes back as CR LF, written once.
void quoted_printable(std::string_view in, std::size_t cut, std::string_view line_end) {
    const std::string text = encode_both(in, cut, qp_encode_state{},
                                         [&](std::string_view b, std::string& o, qp_encode_state& s) {
                                             qp_encode_block(b, o, line_end, s);
                                         });
    each_line(text, line_end, [&](std::string_view line) {
        if (line_end == "\n" && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        check(line.size() <= 76);
        check(!line.starts_with("From ") && line != ".");
        check(line.empty() || (line.back() != ' ' && line.back() != '\t'));
        check(line.find('\r') == std::string_view::npos);
    });

    std::string want;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (line_end == "\r\n" && in[i] == '\n' && (i == 0 || in[i - 1] != '\r')) want += '\r';
        want += in[i];
    }
    qp_decode_state st;
    std::string out;
    std::int64_t errors = text.empty() ? 0 : qp_decode_block(text, out, st);
    errors += qp_decode_block({}, out, st);
    check(errors == 0 && out == want);
}

// Q words: a line feed only closes a word and opens the next, so the text
// without its line feeds comes back once the words are joined.
void q_words(std::string_view in, std::size_t cut) {
    qp_encode_state fresh;
    fresh.q_mode = true;
    fresh.charset = "utf-8";
    fresh.column = 10;
    const std::string text =
        encode_both(in, cut, fresh, [](std::string_view b, std::string& o, qp_encode_state& s) {
            qp_encode_block(b, o, "\n", s);
        });
    constexpr std::string_view reopen = "?=\n =?utf-8?Q?";
    std::string joined;
    std::size_t first = 10;
    each_line(text, "\n", [&](std::string_view line) {
        check(first + line.size() <= 76);
        first = 0;
    });
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t at = rest.find(reopen);
        joined.append(rest.substr(0, at));
        if (at == std::string_view::npos) break;
        rest.remove_prefix(at + reopen.size());
    }
    check(joined.find_first_of(" ?\n") == std::string::npos);

    std::string plain;
    for (char c : in)
        if (c != '\n') plain += c;
    qp_decode_state st;
    st.mode = qp_mode::q_words;
    std::string out;
    std::int64_t errors = joined.empty() ? 0 : qp_decode_block(joined, out, st);
    errors += qp_decode_block({}, out, st);
    // A NUL byte is an error in Q words by design; it is still kept.
    if (plain.find('\0') == std::string::npos) check(errors == 0);
    check(out == plain);
}

void uuencode(std::string_view in, std::size_t cut, std::string_view line_end,
              std::string_view name) {
    uu_encode_state fresh;
    fresh.name = std::string(name);
    const std::string text =
        encode_both(in, cut, fresh, [&](std::string_view b, std::string& o, uu_encode_state& s) {
            uu_encode_block(b, o, line_end, s);
        });
    bool first = true;
    each_line(text, line_end, [&](std::string_view line) {
        if (!first) check(line.size() <= 61);
        first = false;
    });

    uu_decode_state st;
    std::string out;
    (void)uudecode_line(text, out, st);
    check(uudecode_line({}, out, st) == 0);
    check(out == in);
    check(!st.name.empty());
    for (char c : st.name) check(static_cast<unsigned char>(c) >= 32 && c != 127);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::string_view in(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::string_view line_end = (data[1] & 1) ? "\r\n" : "\n";
    const std::size_t name_len = std::min<std::size_t>((data[1] >> 1) % 24, in.size());
    const std::string_view name = in.substr(0, name_len);
    const std::size_t cut = in.empty() ? 0 : data[0] % (in.size() + 1);

    base64(in, cut, line_end);
    quoted_printable(in, cut, line_end);
    q_words(in, cut);
    const std::string_view file = in.substr(name_len);
    uuencode(file, std::min(cut, file.size()), line_end, name);
    return 0;
}
