#pragma once
// String vectors: the form of every argument vector.

#include <string>
#include <vector>

using strvec = std::vector<std::string>;
