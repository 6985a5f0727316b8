/*
 * Copies lines from one byte pipe to another until a boundary line of an open multipart level
 * turns up, and writes multipart bodies under a freshly made boundary. The copier tests each line
 * against the caller's stack and pops the levels that the line closes, so on return the stack
 * matches the nesting at that point of the input. The writer sends the header line first, then
 * drains each part behind its delimiter.
 */
#include "syncstore/mime_multipart.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "general/dpipe.h"
#include "syncstore/mime_read.h"

namespace {

bool is_token_char(char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("`~!#$%^&*-_+{}|'").find(c) != std::string_view::npos;
}

void put(dpipe& out, std::string_view s) { dpipe_Write(out, s.data(), s.size()); }

void move_all(dpipe& from, dpipe& to) {
    char buf[4096];
    for (;;) {
        std::size_t n = dpipe_Read(from, buf, sizeof buf);
        if (n == 0) return;
        dpipe_Write(to, buf, n);
    }
}

}  // namespace

void mime_PushBoundary(MimeBoundaryStack& stack, std::string_view boundary,
                       std::function<void()> on_pop) {
    stack.push_back({std::string(boundary), std::move(on_pop)});
}

int mime_IsBoundary(std::string_view line, const MimeBoundaryStack& stack) {
    if (stack.empty() || line.size() < 2 || line.substr(0, 2) != "--") return -1;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
    std::string_view rest = line.substr(2);
    // The search goes from the innermost level outwards. With an outer level "a" and an inner
    // level "b", "--b" gives 0, "--b--" gives 1, "--a" gives 1 (b is abandoned) and "--a--" gives
    // 2.
    for (std::size_t i = stack.size(); i-- > 0;) {
        const std::string& b = stack[i].boundary;
        int inside = static_cast<int>(stack.size() - 1 - i);
        if (rest == b) return inside;
        if (rest.size() == b.size() + 2 && rest.substr(0, b.size()) == b &&
            rest.substr(b.size()) == "--")
            return inside + 1;
    }
    return -1;
}

void mime_PopBoundaries(MimeBoundaryStack& stack, std::size_t count) {
    for (; count > 0 && !stack.empty(); --count) {
        // The function is moved out and its level removed before the call, so it sees a stack
        // without its own level and may change that stack.
        auto fn = std::move(stack.back().on_pop);
        stack.pop_back();
        if (fn) fn();
    }
}

std::size_t mime_CopyToBoundary(dpipe& input, dpipe* output, MimeBoundaryStack* stack,
                                std::string_view line_end) {
    if (stack != nullptr && stack->empty()) stack = nullptr;
    if (stack == nullptr && line_end.empty()) {
        if (output != nullptr) {
            move_all(input, *output);
        } else {
            char buf[4096];
            while (dpipe_Read(input, buf, sizeof buf) > 0) {
            }
        }
        return 0;
    }
    for (;;) {
        std::string line;
        std::string_view end = mime_ReadLine(input, &line);
        // An empty line still has a line end; only when both are empty is the input used up. A
        // last line without a line end is copied, and the loop stops after it.
        if (end.empty() && line.empty()) break;
        if (stack != nullptr) {
            int levels = mime_IsBoundary(line, *stack);
            if (levels >= 0) {
                mime_PopBoundaries(*stack, static_cast<std::size_t>(levels));
                return static_cast<std::size_t>(levels);
            }
        }
        if (output != nullptr) {
            put(*output, line);
            if (!end.empty()) put(*output, line_end.empty() ? end : line_end);
        }
        if (end.empty()) break;
    }
    // The count is taken first because the pops empty the stack.
    std::size_t n = stack != nullptr ? stack->size() : 0;
    if (stack != nullptr) mime_PopBoundaries(*stack, n);
    return n;
}

void mime_WriteParamValue(dpipe& output, std::string_view text) {
    bool plain = true;
    for (char c : text) plain = plain && is_token_char(c);
    if (plain) {
        put(output, text);
        return;
    }
    std::string q = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') q.push_back('\\');
        q.push_back(c);
    }
    q.push_back('"');
    put(output, q);
}

void mime_MakeBoundary(std::string& out) {
    static int counter = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%ld.%d.%06d", static_cast<long>(std::time(nullptr)),
                  static_cast<int>(getpid()), counter++);
    out += buf;
}

void mime_WriteMultipart(dpipe& output, std::string_view subtype, const std::vector<dpipe*>& parts) {
    std::string b;
    mime_MakeBoundary(b);
    put(output, "Content-Type: multipart/");
    put(output, subtype);
    put(output, "; boundary=");
    // The dots in the made boundary are not among the token characters, so it is written in
    // quotes.
    mime_WriteParamValue(output, b);
    put(output, "\r\n\r\n");
    for (dpipe* p : parts) {
        // The leading CR LF puts the delimiter at the start of a line even when the part before it
        // does not end with one.
        put(output, "\r\n--" + b + "\r\n");
        move_all(*p, output);
    }
    put(output, "\r\n--" + b + "--\r\n");
}
