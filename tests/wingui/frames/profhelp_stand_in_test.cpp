// Until the profile helpers are in this tree, the frames' tests see a
// profile that keeps no window state.
#include <optional>
#include <string>

#include "wingui/frames/profhelp.h"

std::optional<std::string> GetStateFile() { return std::nullopt; }
std::optional<WindowPlacement> ReadWindowPlacement(const std::string&, std::string_view) { return std::nullopt; }
