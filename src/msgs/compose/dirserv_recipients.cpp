/*
 * Passes the To, Cc and Bcc text of a composition through the directory check, and puts the last
 * question before sending. check_recipients stores each result before it looks at the next field,
 * so a stop at Cc leaves To already replaced. confirm_addresses only reads the composition.
 */
#include "msgs/compose/dirserv_recipients.h"

#include "general/callback.h"
#include "general/catalog.h"
#include "msgs/addr/dirserv.h"
#include "msgs/compose/compose_fields.h"
#include "msgs/compose/composition.h"
#include "shell/engine_state.h"
#include "shell/front_end.h"
#include "shell/msgout.h"
#include "shell/option_list.h"

int check_recipients(Composition& comp, bool stop_on_cancel) {
    const bool expand = get_var("alwaysexpand") && !get_var("no_expand");
    print(CATMSG(23865));
    int status = 0;
    constexpr int fields[] = {FIELD_TO, FIELD_CC, FIELD_BCC};
    // The event is both the 1-based place in fields and the number the callbacks get: 1 for To, 2
    // for Cc, 3 for Bcc.
    for (int event = 1; event <= 3; ++event) {
        const int n = fields[event - 1];
        const DirservResult r = dirserv_check(field_text(comp, n), expand, stop_on_cancel);
        if (!r.ok) {
            status = -1;
            break;
        }
        if (!r.list.empty()) {
            store_field(comp, n, r.list);
            (void)call_callbacks("recipients", CB_COMPOSITION, event, &comp);
        }
        // A stop raised during the check or a callback ends the loop after this field was stored.
        if (ov_engine().engine_flags & EF_STOP) {
            status = -1;
            break;
        }
    }
    // Cleared on every way out of the loop, so the stop ends this check only.
    ov_engine().engine_flags &= ~EF_STOP;
    return status;
}

int confirm_addresses(const Composition& comp, int type) {
    if (type < 0) type = (comp.comp_flags2 & CF2_UNEDITED) ? 3 : 1;
    // What is about to be sent, then the question: printed at the
    // terminal, in the question's own box in the windows.
    std::string shown = "From: " + comp.receipt_address + "\n";
    for (const int n : {FIELD_SUBJECT, FIELD_TO, FIELD_CC, FIELD_BCC}) {
        const std::string text = field_text(comp, n);
        if (!text.empty()) shown += field_header_name(comp, n) + ": " + text + "\n";
    }
    if (!gui_windows_up()) {
        print("%s", shown.c_str());
        return ask_confirm(type, "%s", CATMSG(23866));
    }
    return ask_confirm(type, "%s\n%s", shown.c_str(), CATMSG(23866));
}
