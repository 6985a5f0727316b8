// Queues arbitrary messages through the queue writer and reads the queue
// folder back with the reader of the queue.  The first byte picks the
// folder format (bit 0: delimited) and where each body is cut into the
// pieces the writer gets; the rest is the bodies, divided by the two bytes
// FF FE, each queued after a header line and the empty line, as a sent
// message is.  Whatever the bytes, the reader finds the messages written,
// in order, each its envelope header, its header and its body (with its
// line end), and their places lie inside the folder in order without
// overlapping.
//
// Not compared: a delimited message holding a line of its delimiter (that
// format has no escape for it), and the ">" of a ">From " line the text
// had, which the reader of a folder of "From " lines takes off as it takes
// off the writer's own.
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_folder.h"
#include "msgs/compose/copies.h"
#include "msgs/send/mail_queue.h"
#include "shell/var_assign.h"

namespace {

// The text with the ">" of each line beginning ">From " taken off.
std::string unescaped(std::string_view text) {
    std::string out;
    for (std::string_view line : fuzz_folder::lines_of(text)) {
        if (line.starts_with(">From ")) line.remove_prefix(1);
        out.append(line);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const bool delimited = data[0] & 1;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string_view> messages;
    for (size_t pos = 0; pos <= input.size() && messages.size() < 8;) {
        const size_t cut = std::min(input.find("\xff\xfe", pos), input.size());
        messages.push_back(input.substr(pos, cut - pos));
        pos = cut + 2;
    }
    for (std::string_view m : messages) {
        // As written: with its line end.
        const std::string body = std::string(m) + (m.ends_with('\n') ? "" : "\n");
        if (delimited && (body.starts_with(msg_separator) ||
                          body.find("\n" + std::string(msg_separator)) != std::string::npos))
            return 0;
    }
    if (set_var("folder_type", "=", delimited ? "delimited" : "standard") != 0) std::abort();

    const std::string queue = fuzz_folder::path("queue");
    for (std::string_view m : messages) {
        MailValue<std::unique_ptr<CopyOutput>> out = open_copy_output(queue, false);
        if (!out.ok()) std::abort();
        CopyOutput& o = *out.value();
        o.is_queue = true;
        bool ok = begin_copy(o, "a@example.org") &&
                  std::fputs("Subject: queued\n\n", o.stream()) >= 0;
        const size_t piece = data[0] / 2 + 1;
        for (size_t at = 0; at < m.size(); at += piece) ok = copy_body(o, m.substr(at, piece)) && ok;
        if (!ok || !end_copy(o, true).ok()) std::abort();
    }

    const std::string text = fuzz_folder::read_file(queue);
    if (text.starts_with(msg_separator) != delimited) std::abort();  // not the format chosen
    const std::vector<QueuedMessage> got = split_queue(text);
    if (got.size() != messages.size()) std::abort();
    size_t last = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        const QueuedMessage& q = got[i];
        if (q.begin < last || q.end < q.begin || q.end > text.size()) std::abort();
        last = q.end;
        std::string want = "X-Ov-Envelope-To: a@example.org\nSubject: queued\n\n" + std::string(messages[i]);
        if (!want.ends_with('\n')) want += '\n';
        if (delimited ? q.text != want : unescaped(q.text) != unescaped(want)) std::abort();
    }
    fuzz_folder::finish();
    return 0;
}
