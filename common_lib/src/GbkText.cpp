/*
 * Implements the GBK text helpers. Each scan advances with charLength, so positions stay on
 * character boundaries, and a lead byte that is the last byte of a string counts as a one-byte
 * character.
 */
#include "GbkText.h"

#include "GbkCodec.h"

namespace ravl {

std::vector<std::string_view> splitChars(std::string_view s)
{
    std::vector<std::string_view> chars;
    chars.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t n = charLength(s, i);
        chars.push_back(s.substr(i, n));
        i += n;
    }
    return chars;
}

size_t findAligned(std::string_view haystack, std::string_view needle, size_t from)
{
    if (needle.empty() || needle.size() > haystack.size())
        return npos;
    // Stepping by character means the second byte of a pair is never tried. In the bytes B0 41, a
    // search for "A" finds nothing, because 41 there is the trail byte of B0.
    for (size_t i = from; i + needle.size() <= haystack.size(); i += charLength(haystack, i))
        if (haystack.compare(i, needle.size(), needle) == 0)
            return i;
    return npos;
}

std::string replaceAll(std::string_view s, std::string_view what, std::string_view with)
{
    std::string out;
    if (what.empty())
        return std::string(s);
    size_t start = 0;
    for (size_t at = findAligned(s, what); at != npos; at = findAligned(s, what, start)) {
        out.append(s.substr(start, at - start));
        out.append(with);
        start = at + what.size();
    }
    out.append(s.substr(start));
    return out;
}

std::string_view trimmed(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 0x20)
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 0x20)
        --e;
    return s.substr(b, e - b);
}

std::string asciiUpper(std::string_view s)
{
    std::string out(s);
    for (size_t i = 0; i < out.size();) {
        const size_t n = charLength(out, i);
        // Only one-byte characters change. GBK trail bytes run 0x40-0xFE, so a trail byte that
        // falls in a-z is skipped with its lead byte and left alone.
        if (n == 1 && out[i] >= 'a' && out[i] <= 'z')
            out[i] = static_cast<char>(out[i] - 'a' + 'A');
        i += n;
    }
    return out;
}

std::string gbk(std::string_view utf8) { return utf8ToGbk(utf8); }

} // namespace ravl
