/*
 * Gathers the indexes of changed messages with their lowest, highest and count, so that notify can
 * choose between a range and a set without walking the set.
 */
#include "msgs/folder/msg_notices.h"

#include "shell/front_end.h"

void MsgChanges::note(int i, uint32_t flags, uint32_t pri) {
    if (i < 0 || static_cast<size_t>(i) >= folder_.mf_msgs.size()) return;
    const msg_rec& m = folder_.mf_msgs[static_cast<size_t>(i)];
    if (((m.m_flags ^ flags) & ~uint32_t{UPDATE}) == 0 && m.m_pri == pri) return;
    add(i);
}

void MsgChanges::add(int i) {
    if (i < 0 || static_cast<size_t>(i) >= folder_.mf_msgs.size()) return;
    // Keeps an index already in the set from raising count_: 3, 4, 5 span 3 and count 3, a range;
    // 3, 5 span 3 but count 2, a set.
    if (msg_group_test(changed_, i)) return;
    // A set that cannot grow still gets its notice: the range covers it.
    if (!msg_group_add(changed_, i)) whole_ = false;
    if (first_ < 0 || i < first_) first_ = i;
    if (i > last_) last_ = i;
    ++count_;
}

void MsgChanges::notify() {
    if (count_ == 0) return;
    if (last_ - first_ + 1 == count_ || !whole_)
        gui_refresh_msg_range(folder_, first_, last_);
    else
        gui_msgs_changed(folder_, changed_);
    msg_group_clear(changed_);
    first_ = last_ = -1;
    count_ = 0;
    whole_ = true;
}
