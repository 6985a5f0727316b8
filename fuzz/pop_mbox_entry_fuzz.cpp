// Appends an arbitrary fetched message to arbitrary in-box contents the way
// the POP download does (mbox_entry), and loads the in-box.  The first byte
// chooses how the in-box ends before (empty or with an empty line, with a
// line end, inside a line); the rest is the message.  Whatever the bytes:
// the entry's first line is a separator of the loader's reading, no other
// line of it begins "From ", the sender of a made separator holds no blank
// or control byte, the entry is the message (its "X-Key-Digest" headers
// left out, a ">" before its lines that began "From ", a line end at its
// end) and the in-box it is appended to loads it as one message more.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "custom/pop_fetch.h"
#include "fuzz_folder.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_folder::start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int file_end = data[0] % 3;
    const std::string_view message(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (message.find('\r') != std::string_view::npos) return 0;  // the download makes LF line ends
    const std::string sender = envelope_sender(message);
    for (char c : sender)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) std::abort();
    if (header_value(message, "Subject").find('\n') != std::string::npos) std::abort();

    const MboxEntry e = mbox_entry(message, file_end, "Tue Dec 29 09:24:03 2026");
    const char* const before[] = {"", "\n", "\n\n"};
    std::string_view bytes = e.bytes;
    if (!bytes.starts_with(before[file_end])) std::abort();
    bytes.remove_prefix(std::string_view(before[file_end]).size());
    const std::vector<std::string_view> lines = fuzz_folder::lines_of(bytes);
    if (lines.empty() || !is_from_line(lines[0], FK_STANDARD) || !bytes.ends_with('\n')) std::abort();
    std::string rest;
    for (size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].starts_with("From ")) std::abort();
        rest.append(lines[i].starts_with(">From ") ? lines[i].substr(1) : lines[i]);
    }
    // The message as the entry should carry it.
    std::string want;
    bool in_header = true, dropping = false;
    std::vector<std::string_view> msg_lines = fuzz_folder::lines_of(message);
    size_t first = 0;
    if (!msg_lines.empty() && lines[0] == std::string(msg_lines[0]) + (msg_lines[0].ends_with('\n') ? "" : "\n"))
        first = 1;  // the message's own separator
    for (size_t i = first; i < msg_lines.size(); ++i) {
        std::string_view l = msg_lines[i];
        if (in_header) {
            if (l == "\n") {
                in_header = false;
            } else if (dropping && (l[0] == ' ' || l[0] == '\t')) {
                continue;
            } else {
                dropping = l.size() >= 13 && fuzz_folder::named(l, "x-key-digest:");
                if (dropping) continue;
            }
        }
        if (l.starts_with(">From ")) l.remove_prefix(1);
        want.append(l);
    }
    if (!want.ends_with('\n')) want += '\n';
    if (rest != want && !(rest.empty() && want == "\n")) std::abort();

    // Appended to an in-box of one message that ends as file_end says.
    const char* const inbox[] = {"From a@b Mon Jan  1 09:00:00 2024\n\nold\n\n",
                                 "From a@b Mon Jan  1 09:00:00 2024\n\nold\n",
                                 "From a@b Mon Jan  1 09:00:00 2024\n\nold"};
    const std::string box = fuzz_folder::path("inbox");
    if (!fuzz_folder::write_file(box, std::string(inbox[file_end]) + e.bytes)) std::abort();
    const std::optional<std::vector<std::string>> loaded = fuzz_folder::load_messages(box);
    if (!loaded || loaded->size() != 2) std::abort();
    fuzz_folder::finish();
    return 0;
}
