#include "wingui/frames/pager.h"

OPagerFrame::OPagerFrame(int frame_type, int resource_id) : OFrame(frame_type, resource_id) {}

OPagerFrame::~OPagerFrame() = default;

void OPagerFrame::Popup() { Show(); }

PagerWindowMakers& pager_window_makers() {
    static PagerWindowMakers makers;
    return makers;
}

void pager_install_window_rows() {}
