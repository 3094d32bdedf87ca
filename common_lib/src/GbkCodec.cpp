#include "GbkCodec.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <optional>

namespace ravl {
namespace {

// Length of the UTF-8 sequence that starts with byte c (1 for a stray byte).
size_t utf8SequenceLength(unsigned char c)
{
    if (c >= 0xF0 && c <= 0xF4)
        return 4;
    if (c >= 0xE0)
        return c <= 0xEF ? 3 : 1;
    if (c >= 0xC2)
        return 2;
    return 1;
}

// Converts `in` with iconv; on a byte that cannot be converted appends `replacement` and skips
// `skip(byte)` input bytes, or gives nullopt when there is no replacement.
template <typename Skip>
std::optional<std::string> convert(const char* to, const char* from, std::string_view in,
                                   std::optional<std::string_view> replacement, Skip skip)
{
    std::string out;
    if (in.empty())
        return out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return replacement ? std::optional<std::string>(out) : std::nullopt;
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[4096];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, sizeof buffer - dstLeft);
        if (rc != static_cast<size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (a truncated sequence at the end): replace and step over it.
        if (!replacement) {
            iconv_close(cd);
            return std::nullopt;
        }
        out.append(*replacement);
        const size_t n = std::min(srcLeft, skip(static_cast<unsigned char>(*src)));
        src += n;
        srcLeft -= n;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return out;
}

size_t oneByte(unsigned char)
{
    return 1;
}

} // namespace

std::string utf8ToGbk(std::string_view utf8)
{
    return *convert("CP936", "UTF-8", utf8, "?", utf8SequenceLength);
}

std::string gbkToUtf8(std::string_view gbk)
{
    return *convert("UTF-8", "CP936", gbk, "\xEF\xBF\xBD", oneByte);
}

std::optional<std::string> gbkToUtf8Exact(std::string_view gbk)
{
    return convert("UTF-8", "CP936", gbk, std::nullopt, oneByte);
}

} // namespace ravl
