#pragma once
// Where a column header bar lives in its tests: a manager of the frame's
// window outside the frame's own layout, so that only the test sizes the
// bar.

#include "wingui/items/manager.h"

class Holder : public OManager {
public:
    Holder(ItemFrame* owner, NativeWnd parent_wnd) {
        frame = owner;
        id = 900;
        CreateManagerWindow(parent_wnd);
    }
    NativeSize ComputePreferredSize(const SizeRequest&) override { return {1, 1}; }
};
