#pragma once
// The header cache of a message: what the header access has read of the
// message's headers.  A record owns its cache (msg_rec::m_hcache); it holds
// nothing yet.

#include "msgs/folder_rec.h"

struct msg_hcache {};
