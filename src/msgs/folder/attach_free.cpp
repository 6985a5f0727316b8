// The release of a message's part list, for the message record's owner.

#include "msgs/mime/attach_rec.h"
#include "msgs/folder/folder_rec.h"

// A part whose file belongs to its record (a temporary copy) takes the file
// with it.
void AttachListFree::operator()(attach_rec* head) const noexcept {
    free_attach_list(head, true);
}
