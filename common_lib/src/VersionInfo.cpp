// Reads one string of the version resource of a Windows executable (PE32 or PE32+): the resource
// of type RT_VERSION, its first name and language, then StringFileInfo\080403a8\<value name>.
// Every offset read from the file is checked; anything unexpected gives the empty text.
#include "Functions.h"
#include "GbkCodec.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace ravl {
namespace {

// Resource type ID of a version resource, matched at the first level of the resource tree.
// kMaxVersionResource caps the bytes read for it at 1 MiB, and kTableKey names the one string
// table searched.
constexpr uint32_t kResourceTypeVersion = 16;
constexpr uint32_t kMaxVersionResource = 1u << 20;
constexpr std::string_view kTableKey = "080403a8";

// Little-endian reads, and callers check first that the bytes exist. For example, bytes 34 12 give
// 0x1234.
uint16_t u16(std::string_view b, size_t at)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

uint32_t u32(std::string_view b, size_t at)
{
    return static_cast<uint32_t>(u16(b, at)) | static_cast<uint32_t>(u16(b, at + 2)) << 16;
}

struct Section {
    uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

class PeFile {
public:
    // A name that does not open as a regular file leaves fd_ at -1, so every later read is empty
    // and open() gives 0.
    explicit PeFile(std::string_view gbkName)
    {
        struct stat st;
        fd_ = openRegularFile(gbkName, st);
    }
    ~PeFile()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    PeFile(const PeFile&) = delete;
    PeFile& operator=(const PeFile&) = delete;

    // `size` bytes at a file offset; empty when the file is shorter.
    std::string at(uint64_t offset, uint32_t size)
    {
        // An offset beyond off_t cannot be passed to pread. Such a read, like a read past the end
        // of a short file, yields the empty string, not a partial buffer.
        if (fd_ < 0 || offset > static_cast<uint64_t>(std::numeric_limits<off_t>::max()))
            return {};
        std::string out(size, '\0');
        for (size_t done = 0; done < size;) {
            const ssize_t n = ::pread(fd_, out.data() + done, size - done, static_cast<off_t>(offset + done));
            // A read interrupted by a signal is retried; end of file or any other error gives
            // nothing.
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return {};
            done += static_cast<size_t>(n);
        }
        return out;
    }

    // `size` bytes at a relative virtual address, through the section table.
    std::string atRva(uint32_t rva, uint32_t size)
    {
        for (const Section& s : sections_) {
            // The section is located by the larger of its two sizes, but only bytes backed by the
            // file are read. A request reaching past rawSize is refused rather than zero-filled.
            const uint32_t span = std::max(s.virtualSize, s.rawSize);
            if (rva < s.virtualAddress || rva - s.virtualAddress >= span)
                continue;
            const uint64_t inSection = rva - s.virtualAddress;
            if (inSection + size > s.rawSize)
                return {};
            return at(s.rawOffset + inSection, size);
        }
        return {};
    }

    // The RVA of the resource directory, or 0.
    uint32_t open()
    {
        const std::string dos = at(0, 64);
        if (dos.size() != 64 || dos.compare(0, 2, "MZ") != 0)
            return 0;
        // Offset 0x3C of the DOS header holds the file offset of the PE signature. The 24 bytes
        // there hold the section count at 6 and the optional header's size at 20.
        const uint32_t peAt = u32(dos, 0x3C);
        const std::string pe = at(peAt, 24);
        if (pe.size() != 24 || pe.compare(0, 4, std::string_view("PE\0\0", 4)) != 0)
            return 0;
        const uint16_t sectionCount = u16(pe, 6);
        const uint16_t optionalSize = u16(pe, 20);
        const std::string opt = at(peAt + 24ull, optionalSize);
        if (opt.size() < 2)
            return 0;
        const uint16_t magic = u16(opt, 0);
        // Magic 0x20B (PE32+) puts the data-directory count at 108, and 0x10B (PE32) puts it at
        // 92. The resource directory is entry 2 of 8-byte entries, so the count must exceed 2 and
        // 24 bytes must follow it.
        const size_t countAt = magic == 0x20B ? 108 : magic == 0x10B ? 92 : 0;
        if (countAt == 0 || opt.size() < countAt + 4 || u32(opt, countAt) <= 2 || opt.size() < countAt + 4 + 24)
            return 0;
        const uint32_t resourceRva = u32(opt, countAt + 4 + 16);
        // Section rows are 40 bytes and follow the optional header. The fields at 12, 8, 16 and 20
        // fill Section in its declared order.
        const std::string table = at(peAt + 24ull + optionalSize, sectionCount * 40u);
        if (table.size() != sectionCount * 40u)
            return 0;
        for (uint16_t i = 0; i < sectionCount; ++i)
            sections_.push_back({u32(table, i * 40u + 12), u32(table, i * 40u + 8), u32(table, i * 40u + 16),
                                 u32(table, i * 40u + 20)});
        return resourceRva;
    }

private:
    int fd_ = -1;
    std::vector<Section> sections_;
};

// The offset-to-data field of a directory's entry: the entry with `id`, or the first entry when
// `id` is 0. 0 when not found.
uint32_t directoryEntry(PeFile& pe, uint32_t base, uint32_t dirOffset, uint32_t id)
{
    const std::string dir = pe.atRva(base + dirOffset, 16);
    if (dir.size() != 16)
        return 0;
    const uint32_t count = u16(dir, 12) + u16(dir, 14);
    const std::string entries = pe.atRva(base + dirOffset + 16, count * 8);
    if (entries.size() != count * 8)
        return 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t name = u32(entries, i * 8);
        // An entry whose name has the high bit set is named by a string, so it never matches an
        // ID. The value returned keeps its own high bit, which marks a subdirectory.
        if (id == 0 || (!(name & 0x80000000u) && name == id))
            return u32(entries, i * 8 + 4);
    }
    return 0;
}

std::string utf16ToUtf8(std::string_view bytes, size_t from, size_t end)
{
    std::string out;
    // Reads UTF-16LE units up to a null or the end. A high surrogate followed by a low one becomes
    // one code point: D83D DE00 gives 0x1F600. A lone surrogate is written as three bytes.
    for (size_t i = from; i + 1 < end; i += 2) {
        uint32_t c = u16(bytes, i);
        if (c == 0)
            break;
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < end) {
            const uint32_t low = u16(bytes, i + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | c >> 18);
            out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

bool sameKey(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

// One block of a version resource: [begin, end) with its key, value and children.
struct Block {
    size_t begin = 0, end = 0, valueAt = 0, childrenAt = 0;
    std::string key;
};

size_t align4(size_t n) { return (n + 3) & ~size_t{3}; }

bool readBlock(std::string_view data, size_t at, size_t limit, Block& b)
{
    if (at + 6 > limit)
        return false;
    // A block starts with its total length, its value length and a type. Type 1 means a text value
    // whose length counts UTF-16 units, hence the doubling below.
    const size_t length = u16(data, at);
    const size_t valueLength = u16(data, at + 2);
    const bool text = u16(data, at + 4) == 1;
    if (length < 6 || at + length > limit)
        return false;
    b.begin = at;
    b.end = at + length;
    size_t keyEnd = at + 6;
    // The key is null-terminated UTF-16 after the 6-byte header. The value starts at the next
    // 4-byte boundary after the terminator, and the children at the next one after the value, both
    // clamped to the block's end.
    while (keyEnd + 1 < b.end && u16(data, keyEnd) != 0)
        keyEnd += 2;
    b.key = utf16ToUtf8(data, at + 6, keyEnd);
    b.valueAt = std::min(align4(keyEnd + 2), b.end);
    b.childrenAt = std::min(align4(b.valueAt + (text ? valueLength * 2 : valueLength)), b.end);
    return true;
}

// The child of `parent` whose key is `key`.
bool findChild(std::string_view data, const Block& parent, std::string_view key, Block& child)
{
    for (size_t at = parent.childrenAt; at < parent.end;) {
        Block b;
        if (!readBlock(data, at, parent.end, b))
            return false;
        if (sameKey(b.key, key)) {
            child = b;
            return true;
        }
        // Siblings also start on 4-byte boundaries, and the first malformed sibling ends the
        // search.
        at = align4(b.end);
    }
    return false;
}

} // namespace

std::string exeVersionInfo(std::string_view fileName, std::string_view valueName)
{
    const std::string name = gbkToUtf8(valueName);
    if (name.empty())
        return {};
    PeFile pe(fileName);
    const uint32_t base = pe.open();
    if (base == 0)
        return {};
    // The resource tree has three levels: type, name, then language. The first two entries must
    // point to subdirectories (high bit set), and the third must point to a data entry, without
    // that bit.
    uint32_t entry = directoryEntry(pe, base, 0, kResourceTypeVersion);
    if (!(entry & 0x80000000u))
        return {};
    entry = directoryEntry(pe, base, entry & 0x7FFFFFFFu, 0);
    if (!(entry & 0x80000000u))
        return {};
    entry = directoryEntry(pe, base, entry & 0x7FFFFFFFu, 0);
    if (entry == 0 || (entry & 0x80000000u))
        return {};
    // A data entry holds the resource's address at 0, used as an RVA directly rather than added to
    // base, and its size at 4. Sizes past kMaxVersionResource are refused before any read.
    const std::string dataEntry = pe.atRva(base + entry, 16);
    if (dataEntry.size() != 16 || u32(dataEntry, 4) > kMaxVersionResource)
        return {};
    const std::string data = pe.atRva(u32(dataEntry, 0), u32(dataEntry, 4));
    Block root, strings, table, value;
    if (!readBlock(data, 0, data.size(), root) || !sameKey(root.key, "VS_VERSION_INFO") ||
        !findChild(data, root, "StringFileInfo", strings) || !findChild(data, strings, kTableKey, table) ||
        !findChild(data, table, name, value))
        return {};
    // The value text runs from valueAt toward the block's end and stops at the first null.
    return utf8ToGbk(utf16ToUtf8(data, value.valueAt, value.end));
}

} // namespace ravl
