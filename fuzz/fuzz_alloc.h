#pragma once
// Counts the bytes the code under test asks the allocator for, so that a
// target can hold a parser to a bound in proportion to its input.  The
// count comes from the sanitizer's allocation hooks (the fuzz build always
// runs under AddressSanitizer), so it sees malloc and operator new alike,
// from our code and from the library's.

#include <sanitizer/allocator_interface.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fuzz_alloc {

inline std::size_t bytes = 0;
inline bool counting = false;

inline void on_malloc(const volatile void*, std::size_t size) {
    if (counting) bytes += size;
}
inline void on_free(const volatile void*) {}

// Installs the hooks and checks that they see an allocation: a meter that
// counted nothing would pass every bound.
inline void install() {
    if (__sanitizer_install_malloc_and_free_hooks(on_malloc, on_free) == 0) {
        std::fprintf(stderr, "fuzz_alloc: no allocation hooks\n");
        std::exit(2);
    }
    counting = true;
    bytes = 0;
    auto probe = std::make_unique<volatile char[]>(100);
    counting = false;
    if (bytes < 100) {
        std::fprintf(stderr, "fuzz_alloc: the hooks count nothing\n");
        std::exit(2);
    }
}

// The bytes allocated between its making and bytes_so_far().
class Meter {
public:
    Meter() {
        bytes = 0;
        counting = true;
    }
    Meter(const Meter&) = delete;
    Meter& operator=(const Meter&) = delete;
    ~Meter() { counting = false; }
    [[nodiscard]] std::size_t bytes_so_far() const { return bytes; }
};

}  // namespace fuzz_alloc
