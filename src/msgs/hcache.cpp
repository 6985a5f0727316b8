/*
 * Deletes a message's header cache where msg_hcache is a complete type.
 */
#include "msgs/hcache.h"

void HcacheFree::operator()(msg_hcache* cache) const noexcept {
    delete cache;
}
