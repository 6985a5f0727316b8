#pragma once
// Multipart bodies for the synchronisation store: a stack of open boundaries
// with a copier that stops at a boundary line, and the writer of a
// multipart body from part pipes.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct dpipe;

struct MimeBoundary {
    std::string boundary;            // without the leading "--"
    std::function<void()> on_pop;    // called when the level is popped; may be empty
};
using MimeBoundaryStack = std::vector<MimeBoundary>;  // innermost level last

void mime_PushBoundary(MimeBoundaryStack& stack, std::string_view boundary,
                       std::function<void()> on_pop);

// When `line` (without its line end; trailing blanks and tabs ignored) is a
// delimiter of a level, answers the number of levels inside it; when it is
// the level's close delimiter, that number plus one.  Answers -1 for any
// other line.  The innermost matching level counts.
[[nodiscard]] int mime_IsBoundary(std::string_view line, const MimeBoundaryStack& stack);

// Pops `count` levels, innermost first, calling their pop functions.
void mime_PopBoundaries(MimeBoundaryStack& stack, std::size_t count);

// Copies lines from `input` to `output` (null: discards them) up to the
// next boundary line of `stack` (null or empty: to the end), which is read
// but not copied.  Each copied line gets `line_end`, or its own line end
// when that is empty.  The levels the boundary closes are popped, and all
// of them at the end of the input; answers how many were popped.
std::size_t mime_CopyToBoundary(dpipe& input, dpipe* output, MimeBoundaryStack* stack,
                                std::string_view line_end);

// Writes a parameter value: as it is when it is made only of token
// characters (the empty text too), else quoted with backslashes before
// quotes and backslashes.
void mime_WriteParamValue(dpipe& output, std::string_view text);

// Appends a boundary text unique within the process and the second.
void mime_MakeBoundary(std::string& out);

// Writes a Content-Type line for multipart/`subtype` with a new boundary,
// the empty line, each part's bytes after its delimiter, and the close
// delimiter, every line end written being CR LF.  The parts are drained.
void mime_WriteMultipart(dpipe& output, std::string_view subtype, const std::vector<dpipe*>& parts);
