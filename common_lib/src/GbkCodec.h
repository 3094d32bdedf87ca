#pragma once
// Conversion between code page 936 (GBK) and UTF-8, through the C library's iconv. Shared by the
// library (file names, keyword tables) and by the program's client wrapper.

#include <optional>
#include <string>
#include <string_view>

namespace ravl {

// A character that GBK cannot hold becomes "?" (as the Windows conversion does).
std::string utf8ToGbk(std::string_view utf8);
// A byte sequence that is not GBK becomes U+FFFD, one per byte.
std::string gbkToUtf8(std::string_view gbk);
// The same conversion without replacement: nullopt when any byte sequence is not GBK (a truncated
// last character included). File names go through it, so that no other name stands in for one.
std::optional<std::string> gbkToUtf8Exact(std::string_view gbk);

} // namespace ravl
