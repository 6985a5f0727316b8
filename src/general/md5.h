#pragma once
// MD5 message digests (RFC 1321), and the digest writer, which digests text
// with every line end made CR LF first, so that the digest of a message does
// not depend on how its lines were stored.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct MD5_CTX {
    std::uint32_t state[4];    // A, B, C, D
    std::uint32_t count[2];    // bits digested so far, low word first
    unsigned char buffer[64];  // input not yet transformed
};

// The operations of RFC 1321.  MD5Init starts a digest; MD5Update adds n
// bytes (n may be 0, which changes nothing); MD5Final writes the 16-byte
// digest and then clears the whole context, so a new digest needs MD5Init.
void MD5Init(MD5_CTX& context);
void MD5Update(MD5_CTX& context, const void* bytes, std::size_t n);
void MD5Final(unsigned char digest[16], MD5_CTX& context);

// The MD5 digest of `bytes` as 32 lower-case hexadecimal digits.
[[nodiscard]] std::string md5_hex(std::string_view bytes);
// Finishes the digest `context` (as MD5Final does) and gives it as 32
// lower-case hexadecimal digits.
[[nodiscard]] std::string md5_hex(MD5_CTX& context);

struct digest_writer {
    bool last_cr = false;             // the text digested so far ended in a CR
    unsigned char* digest = nullptr;  // the caller's 16 bytes for the result; borrowed
    MD5_CTX context{};
};

// Starts a digest into `digest` (16 bytes, which must outlive the writer's
// use) and returns the writer.
digest_writer& dpDigest_Init(digest_writer& writer, unsigned char* digest);

// Digests the next piece of a text with its line ends normalised: a CR, an LF
// and a CR LF each count as CR LF, also when the CR ends one piece and the LF
// begins the next.
void dpDigest_Write(digest_writer& writer, std::string_view text);

struct dpipe;

// A pipe reader (its reader data is the writer): digests what was written
// into the pipe, as dpDigest_Write does.  One call takes at most the bytes
// the pipe holds (up to 128, which it asks the pipe's writer for, when it
// holds none) and at most 4096 of them; the pipe's flush calls it again while
// bytes remain.
void dpDigest_Filter(dpipe& pipe, void* writer);

// Writes the digest of everything written into the caller's 16 bytes and
// clears the context; writing again needs dpDigest_Init.
void dpDigest_Final(digest_writer& writer);
