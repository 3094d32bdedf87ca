#pragma once
// Byte-level text work on code page 936 (GBK) strings: a lead byte 0x81-0xFE and the byte after it
// form one double-byte character. Searches never match from the second byte of a character.

#include <string>
#include <string_view>
#include <vector>

namespace ravl {

constexpr size_t npos = std::string_view::npos;

inline bool isLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// Length in bytes (1 or 2) of the character starting at byte i.
inline size_t charLength(std::string_view s, size_t i)
{
    return isLeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
}

// The characters of s, each a view of one or two bytes.
std::vector<std::string_view> splitChars(std::string_view s);

// First byte position >= from at which `needle` starts on a character boundary; npos if none.
// `from` must itself be a character boundary.
size_t findAligned(std::string_view haystack, std::string_view needle, size_t from = 0);

// Every occurrence of `what` (exact bytes, on character boundaries) replaced by `with`.
std::string replaceAll(std::string_view s, std::string_view what, std::string_view with);

// Without leading and trailing bytes <= 0x20 (blanks and control characters).
std::string_view trimmed(std::string_view s);

// ASCII letters of single-byte characters upper-cased; double-byte characters left alone.
std::string asciiUpper(std::string_view s);

// A UTF-8 literal in GBK (for the library's own fixed texts).
std::string gbk(std::string_view utf8);

} // namespace ravl
