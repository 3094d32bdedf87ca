// Base64 (RFC 4648 bit layout) with a caller-supplied alphabet, for texts and files.
#include "Functions.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ravl {
namespace {

// Both coders use only the first 64 characters of the alphabet. A shorter alphabet makes every
// public function fail, and any further characters are ignored.
constexpr size_t kAlphabetSize = 64;
constexpr size_t kFileChunk = 900000; // a multiple of 3: no padding inside the encoded file

// Appends to out rather than replacing it, so the file encoder can add chunk after chunk. Example:
// "Ma" (0x4D 0x61) gives v = 0x4D6100, so the indices are 19, 22 and 4, followed by one '='; in
// the standard alphabet that is "TWE=".
void encodeInto(std::string& out, std::string_view data, std::string_view alphabet)
{
    // Four characters for every started group of three bytes: 4 bytes reserve (4 + 2) / 3 * 4 = 8.
    out.reserve(out.size() + (data.size() + 2) / 3 * 4);
    for (size_t i = 0; i < data.size(); i += 3) {
        const size_t n = std::min<size_t>(3, data.size() - i);
        uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << 16;
        if (n > 1)
            v |= static_cast<uint32_t>(static_cast<unsigned char>(data[i + 1])) << 8;
        if (n > 2)
            v |= static_cast<unsigned char>(data[i + 2]);
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += n > 1 ? alphabet[v >> 6 & 63] : '=';
        out += n > 2 ? alphabet[v & 63] : '=';
    }
}

// Reads up to `size` bytes, retrying short reads; -1 on an error.
ssize_t readFull(int fd, char* buffer, size_t size)
{
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, buffer + got, size - got);
        // A return of 0 means end of file, so fewer than size bytes come back only at the end;
        // callers take a short count as the last chunk.
        if (n == 0)
            break;
        if (n < 0) {
            // A read cut off by a signal is tried again, not reported.
            if (errno == EINTR)
                continue;
            return -1;
        }
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

} // namespace

std::optional<std::string> base64Encode(std::string_view data, std::string_view alphabet)
{
    if (alphabet.size() < kAlphabetSize)
        return std::nullopt;
    std::string out;
    encodeInto(out, data, alphabet);
    return out;
}

std::optional<std::string> base64Decode(std::string_view text, std::string_view alphabet)
{
    if (alphabet.size() < kAlphabetSize)
        return std::nullopt;
    // Maps each byte to its 6-bit value, or -1 outside the alphabet. When a character appears
    // twice in the alphabet, its first position wins.
    std::array<int, 256> value;
    value.fill(-1);
    for (size_t i = 0; i < kAlphabetSize; ++i) {
        int& v = value[static_cast<unsigned char>(alphabet[i])];
        if (v < 0)
            v = static_cast<int>(i);
    }
    // '=' always counts as missing, even if the alphabet contains it, so padding ends a group's
    // bytes.
    value['='] = -1;
    // Line breaks of wrapped input are skipped, not taken as padding.
    std::string chars;
    chars.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            chars += c;
    std::string out;
    out.reserve(chars.size() / 4 * 3);
    // Input is taken in groups of four, and a last group of one to three characters yields
    // nothing. An unknown character in place three gives one byte; in place four it gives two.
    for (size_t i = 0; i + 4 <= chars.size(); i += 4) {
        int v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = value[static_cast<unsigned char>(chars[i + static_cast<size_t>(k)])];
        if (v[0] < 0 || v[1] < 0)
            continue; // a group without its first two values holds no byte
        out += static_cast<char>(v[0] << 2 | v[1] >> 4);
        if (v[2] < 0)
            continue;
        out += static_cast<char>((v[1] & 0x0F) << 4 | v[2] >> 2);
        if (v[3] < 0)
            continue;
        out += static_cast<char>((v[2] & 0x03) << 6 | v[3]);
    }
    return out;
}

std::string base64EncodeFile(std::string_view fileName, std::string_view alphabet)
{
    if (alphabet.size() < kAlphabetSize)
        return {};
    struct stat st;
    const int fd = openRegularFile(fileName, st);
    if (fd < 0)
        return {};
    std::string out;
    {
        std::string chunk(kFileChunk, '\0');
        for (;;) {
            // An empty file and a read error both end with an empty result.
            const ssize_t n = readFull(fd, chunk.data(), chunk.size());
            if (n < 0) {
                out.clear();
                break;
            }
            encodeInto(out, std::string_view(chunk.data(), static_cast<size_t>(n)), alphabet);
            // A short read is the end of the file. When the size is a multiple of the chunk, one
            // more read returns 0 and adds nothing.
            if (static_cast<size_t>(n) < chunk.size())
                break;
        }
    }
    ::close(fd);
    return out;
}

bool base64DecodeFile(std::string_view text, std::string_view fileName, std::string_view alphabet)
{
    const std::optional<std::string> data = base64Decode(text, alphabet);
    if (!data)
        return false;
    const std::optional<std::string> path = localPath(fileName);
    if (!path)
        return false;
    // A pipe or device in the file's place is not written to: it could block or go anywhere.
    const int fd = ::open(path->c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
    if (fd < 0)
        return false;
    struct stat st;
    // The type is checked before ftruncate, so only a regular file is ever emptied.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    // A write that returns 0 counts as a failure, so the loop cannot spin. Empty data leaves an
    // empty file and succeeds.
    for (size_t done = 0; ok && done < data->size();) {
        const ssize_t n = ::write(fd, data->data() + done, data->size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    // The result of close counts too, as a write error can first be reported there.
    return ::close(fd) == 0 && ok;
}

} // namespace ravl
