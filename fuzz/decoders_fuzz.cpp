// Feeds arbitrary bytes to the Base64, quoted-printable (in each of its
// modes) and uudecode block decoders, whole and cut in two at a point the
// input chooses: the output and the error count must not depend on the cut,
// and no decoder makes more bytes than it was given.
#include <cstddef>
#include <cstdint>
#include <string>

#include "msgs/encode/base64.h"
#include "msgs/encode/quoted_printable.h"
#include "msgs/encode/uucode.h"

namespace {

// An empty block finishes a stream, so only non-empty pieces are fed.  With
// `summed`, each call returns its own errors and only their sum is fixed;
// without, the finishing call returns the stream's total.
template <typename State, typename Decode>
void check(std::string_view in, size_t cut, bool summed, Decode decode) {
    State whole_state{};
    std::string whole;
    int64_t whole_errors = in.empty() ? 0 : decode(in, whole, whole_state);
    int64_t whole_final = decode(std::string_view(), whole, whole_state);

    State cut_state{};
    std::string pieces;
    int64_t cut_errors = 0;
    for (std::string_view piece : {in.substr(0, cut), in.substr(cut)})
        if (!piece.empty()) cut_errors += decode(piece, pieces, cut_state);
    int64_t cut_final = decode(std::string_view(), pieces, cut_state);
    if (whole != pieces) __builtin_trap();
    if (whole.size() > in.size()) __builtin_trap();
    if (summed ? whole_errors + whole_final != cut_errors + cut_final : whole_final != cut_final)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t cut = data[0] % size;
    std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (cut > in.size()) cut = in.size();
    check<base64_decode_state>(in, cut, true, [](std::string_view b, std::string& o, base64_decode_state& s) {
        return base64_decode_block(b, o, s);
    });
    for (qp_mode mode : {qp_mode::plain, qp_mode::q_words, qp_mode::strict}) {
        check<qp_decode_state>(in, cut, true,
                               [mode](std::string_view b, std::string& o, qp_decode_state& s) {
                                   s.mode = mode;
                                   return qp_decode_block(b, o, s);
                               });
    }
    check<uu_decode_state>(in, cut, false, [](std::string_view b, std::string& o, uu_decode_state& s) {
        return uudecode_line(b, o, s);
    });
    return 0;
}
