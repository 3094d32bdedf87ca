#pragma once
// Test helpers for calling the library through its C interface: owned counted strings made from
// UTF-8 literals (converted to GBK) and lists read back and freed.

#include "GbkCodec.h"
#include "RAVLLib32.h"

#include <string>
#include <string_view>
#include <vector>

namespace ravltest {

class Str {
public:
    Str() = default;
    // A GBK counted string holding the UTF-8 text converted.
    static Str gbk(std::string_view utf8) { return bytes(ravl::utf8ToGbk(utf8)); }
    // A counted string holding exactly these bytes.
    static Str bytes(std::string_view b)
    {
        Str s;
        s.s_ = RavlStrNew(b.data(), static_cast<int32_t>(b.size()));
        return s;
    }
    ~Str() { RavlStrRelease(s_); }
    Str(Str&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
    Str& operator=(Str&& o) noexcept
    {
        std::swap(s_, o.s_);
        return *this;
    }
    Str(const Str&) = delete;
    Str& operator=(const Str&) = delete;

    const char* get() const { return s_; }
    char** out() { return &s_; }
    std::string raw() const { return std::string(s_ ? s_ : "", static_cast<size_t>(RavlStrLength(s_))); }
    std::string utf8() const { return ravl::gbkToUtf8(raw()); }

private:
    char* s_ = nullptr;
};

// The items of a list (converted to UTF-8); the list is freed.
inline std::vector<std::string> takeList(RavlList* list)
{
    std::vector<std::string> items;
    for (int32_t i = 0; i < RavlListCount(list); ++i) {
        const char* item = RavlListItem(list, i);
        items.push_back(ravl::gbkToUtf8(std::string_view(item ? item : "", static_cast<size_t>(RavlStrLength(item)))));
    }
    RavlListFree(list);
    return items;
}

} // namespace ravltest
