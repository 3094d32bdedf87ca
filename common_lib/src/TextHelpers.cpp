// Text helpers: URL splitting, HTML highlighting and tag removal, substrings, SQL search
// conditions, quoted character lists, random passwords and GUIDs. Texts are GBK; where a helper
// works character by character, a double-byte character counts as one.
#include "Functions.h"
#include "GbkText.h"

#include <algorithm>
#include <cstdio>
#include <random>
#include <sys/random.h>

namespace ravl {
namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

// Byte position of the last occurrence of c on a character boundary; npos if none.
size_t lastAligned(std::string_view s, char c)
{
    size_t last = npos;
    for (size_t i = 0; i < s.size(); i += charLength(s, i))
        if (s[i] == c)
            last = i;
    return last;
}

size_t firstAligned(std::string_view s, char c) { return findAligned(s, std::string_view(&c, 1)); }

// Length of `keys` matched at byte `at` of `source`, letters compared without regard to case;
// 0 when it does not match there.
size_t matchIgnoringCase(std::string_view source, size_t at, std::string_view keys)
{
    size_t i = at, k = 0;
    while (k < keys.size()) {
        if (i >= source.size())
            return 0;
        const size_t ns = charLength(source, i), nk = charLength(keys, k);
        if (ns != nk)
            return 0;
        if (nk == 1 ? lowerAscii(source[i]) != lowerAscii(keys[k]) : source.compare(i, 2, keys.substr(k, 2)) != 0)
            return 0;
        i += ns;
        k += nk;
    }
    return i - at;
}

} // namespace

UrlParts parseUrl(std::string_view url)
{
    UrlParts p;
    if (url.empty())
        return p;
    std::string_view rest;
    if (const size_t at = findAligned(url, "://"); at != npos) {
        p.protocol = url.substr(0, at);
        rest = url.substr(at + 3);
    } else if (url[0] == '/') {
        p.protocol = "http";
        if (url.size() > 1 && url[1] != '/') {
            p.path = url;
            return p;
        }
        rest = url.substr(1);
    } else if (lowered(url.substr(0, 5)) == "http:") {
        p.protocol = "http";
        if (url.size() > 6 && url[6] != '/') {
            p.path = url.substr(5);
            return p;
        }
        rest = url.substr(std::min<size_t>(6, url.size()));
    } else if (lowered(url.substr(0, 7)) == "mailto:") {
        p.protocol = "mailto";
        rest = url.substr(firstAligned(url, ':') + 1);
    } else {
        rest = url;
    }
    if (const size_t slash = firstAligned(rest, '/'); slash != npos) {
        p.path = rest.substr(slash);
        rest = rest.substr(0, slash);
    }
    const size_t colon = lastAligned(rest, ':'), atSign = lastAligned(rest, '@');
    if (colon == npos && atSign == npos) {
        p.host = rest;
        return p;
    }
    if (colon != npos && (atSign == npos || colon > atSign)) {
        p.port = rest.substr(colon + 1);
        const size_t hostStart = atSign == npos ? 0 : atSign + 1;
        p.host = rest.substr(hostStart, colon - hostStart);
        if (atSign == npos)
            return p;
    } else {
        p.host = rest.substr(atSign + 1);
    }
    const std::string_view userInfo = rest.substr(0, atSign);
    if (const size_t c = firstAligned(userInfo, ':'); c != npos) {
        p.user = userInfo.substr(0, c);
        p.password = userInfo.substr(c + 1);
    } else {
        p.user = userInfo;
    }
    return p;
}

std::string changeFontColor(std::string_view source, std::string_view keys, std::string_view colour,
                            bool byCharacter)
{
    const std::string open = "<b><font color=\"" + std::string(colour) + "\">";
    static constexpr std::string_view close = "</font></b>";
    std::string out;
    if (byCharacter) {
        const std::vector<std::string_view> keyChars = splitChars(keys);
        for (std::string_view c : splitChars(source)) {
            if (std::find(keyChars.begin(), keyChars.end(), c) != keyChars.end())
                out.append(open).append(c).append(close);
            else
                out.append(c);
        }
        return out;
    }
    if (keys.empty())
        return std::string(source);
    for (size_t i = 0; i < source.size();) {
        if (const size_t n = matchIgnoringCase(source, i, keys)) {
            out.append(open).append(keys).append(close);
            i += n;
        } else {
            const size_t n1 = charLength(source, i);
            out.append(source.substr(i, n1));
            i += n1;
        }
    }
    return out;
}

std::vector<std::string> possibleSubStrings(std::string_view text, int32_t divisor)
{
    // The result grows with the square of the text: 40,000 characters with N = 2 would make 20,001
    // runs of 20,000. A search text is a few words; a text past 2,048 characters gives the empty
    // list, which keeps any result within about a million characters.
    constexpr size_t kMaxChars = 2048;
    std::vector<std::string> out;
    size_t n = 0;
    for (size_t i = 0; i < text.size() && n <= kMaxChars; i += charLength(text, i))
        ++n;
    if (divisor <= 0 || n > kMaxChars)
        return out;
    if (divisor == 1) {
        out.emplace_back(text);
        return out;
    }
    const std::vector<std::string_view> chars = splitChars(text);
    const size_t N = static_cast<size_t>(divisor);
    if (n == 0)
        return out;
    const size_t length = n > N ? n / N : 1;
    for (size_t start = 0; start + length <= n; ++start) {
        std::string run;
        for (size_t k = start; k < start + length; ++k)
            run.append(chars[k]);
        out.push_back(std::move(run));
    }
    return out;
}

std::string possibleSearchKeySql(std::string_view column, std::string_view keys)
{
    keys = trimmed(keys);
    if (keys.empty())
        return {};
    std::string sql;
    for (size_t start = 0;;) {
        const size_t blank = keys.find(' ', start);
        const std::string_view piece = trimmed(keys.substr(start, blank == npos ? npos : blank - start));
        // A typed quote must stay inside the literal: every quote byte is doubled, also one that
        // follows a lone lead byte (SQL reads bytes, not GBK characters). The LIKE wildcards stay.
        sql.append(" And ").append(column).append(" like '%");
        for (const char c : piece) {
            sql += c;
            if (c == '\'')
                sql += '\'';
        }
        sql.append("%'");
        if (blank == npos)
            break;
        start = blank + 1;
    }
    return sql.substr(5);
}

std::string commaParsed(std::string_view text)
{
    std::string out;
    for (char c : asciiUpper(text)) {
        out += '\'';
        out += c;
        out += "',";
    }
    if (!out.empty())
        out.pop_back();
    return out;
}

std::string nonHtml(std::string_view text)
{
    std::string out;
    bool inTag = false;
    for (char c : text) {
        if (c == '<')
            inTag = true;
        else if (inTag && c == '>')
            inTag = false;
        else if (!inTag)
            out += c;
    }
    return out;
}

std::string generatePassword(int32_t length)
{
    static constexpr std::string_view kChars = "123456789123456789ABCDEFGHIJKLMNPQRSTUVWXYZ";
    // A password is a few dozen characters; a length past 65,536 is refused as the empty text
    // rather than drawing billions of characters.
    constexpr int32_t kMaxLength = 65536;
    if (length <= 0 || length > kMaxLength)
        return {};
    std::random_device source; // the system's random source, not a clock-seeded generator
    std::uniform_int_distribution<size_t> pick(0, kChars.size() - 1);
    std::string out(static_cast<size_t>(length), '\0');
    for (char& c : out)
        c = kChars[pick(source)];
    return out;
}

std::string newGuid()
{
    unsigned char b[16];
    size_t got = 0;
    while (got < sizeof b) {
        const ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    if (got < sizeof b) {
        std::random_device fallback;
        for (unsigned char& x : b)
            x = static_cast<unsigned char>(fallback());
    }
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40); // version 4
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80); // RFC 4122 variant
    char text[39];
    std::snprintf(text, sizeof text, "{%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X}", b[0],
                  b[1], b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}

} // namespace ravl
