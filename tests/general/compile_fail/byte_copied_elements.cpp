// Compiled, never run, by the tests of tests/general/compile_fail: each
// OV_COPY_<name> is one operation that copies an element into a container
// byte for byte.  With OV_ELEMENT a type that is not trivially copyable, the
// compiler must refuse it; OV_COPY_ALL with a plain record must compile.
#include <cstdint>
#include <string>

#include "general/dlist.h"
#include "general/glist.h"
#include "general/hashtab.h"

namespace {

struct Plain {
    std::uint32_t a, b;
};

using Element = OV_ELEMENT;

size_t hash_any(const void*) {
    return 0;
}

[[maybe_unused]] void copy_in() {
    Element e{};
    glist g;
    glist_Init(&g, sizeof e, 4);
    dlist d;
    dlist_Init(&d, sizeof e, 4);
    std::ptrdiff_t node = dlist_detail::append(&d, nullptr);
    hashtab h;
    hashtab_Init(&h, hash_any, nullptr, sizeof e, 7);
#if defined(OV_COPY_ALL) || defined(OV_COPY_glist_Add)
    glist_Add(&g, &e);
#endif
#if defined(OV_COPY_ALL) || defined(OV_COPY_glist_Set)
    glist_Set(&g, 3, &e);
#endif
#if defined(OV_COPY_ALL) || defined(OV_COPY_glist_Insert)
    glist_Insert(&g, 0, &e);
#endif
#if defined(OV_COPY_ALL) || defined(OV_COPY_dlist_Append)
    dlist_Append(&d, &e);
#endif
#if defined(OV_COPY_ALL) || defined(OV_COPY_dlist_Prepend)
    dlist_Prepend(&d, &e);
#endif
#if defined(OV_COPY_ALL) || defined(OV_COPY_dlist_InsertAfter)
    dlist_InsertAfter(&d, node, &e);
#endif
#if defined(OV_COPY_ALL) || defined(OV_COPY_dlist_InsertBefore)
    dlist_InsertBefore(&d, node, &e);
#endif
#if defined(OV_COPY_ALL) || defined(OV_COPY_dlist_Replace)
    dlist_Replace(&d, node, &e);
#endif
#if defined(OV_COPY_ALL) || defined(OV_COPY_hashtab_Add)
    hashtab_Add(&h, &e);
#endif
}

}  // namespace
