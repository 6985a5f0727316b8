#pragma once
// A small mailbox written for one test and opened read-only as the current
// folder, for the tests of header access, summaries and the headers
// command.

#include <string>
#include <vector>

#include "msgs/cmds/folder_open.h"
#include "msgs/folder/folder_state.h"
#include "support/gui_fake.h"
#include "support/outside_tool.h"

// A separator line of sender `who`.
inline std::string mbox_sep(const std::string& who = "sender@example.org") {
    return "From " + who + " Mon Jan  1 09:00:00 2024\n";
}

// A mailbox of messages, each a header block (its lines without the
// separator) and a body.
inline std::string mbox_of(const std::vector<std::string>& headers,
                           const std::string& body = "body\n") {
    std::string out;
    for (const std::string& h : headers) out += mbox_sep() + h + "\n" + body;
    return out;
}

class MboxTest {
public:
    // Writes `text` as the mailbox and opens it; null when the open failed.
    msg_folder* open(const std::string& text, const std::string& name = "box") {
        path_ = dir_.write(name, text);
        return open_folder_path(path_, true, nullptr);
    }
    const std::string& path() const { return path_; }
    GuiFake& gui() { return gui_; }

private:
    ScratchDir dir_;
    GuiFake gui_;
    std::string path_;
};
