#pragma once
// printf-style formatting into a std::string of whatever length it takes.

#include <cstdarg>
#include <string>

std::string str_vformat(const char* format, va_list ap);
std::string str_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
