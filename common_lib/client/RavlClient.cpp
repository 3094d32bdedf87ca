/*
 * Lets QString callers use RAVLLib32 functions. Each input text goes to UTF-8, then to GBK through
 * ravl::utf8ToGbk, and is copied into a CountedString that owns one reference and releases it when
 * it goes out of scope. The library reads these strings only for the length of the call. A text
 * result comes back through a CountedString variable, whose bytes are converted back with fromGbk.
 */
#include "RavlClient.h"

#include "GbkCodec.h"
#include "RAVLLib32.h"

namespace vantrel::ravl {
namespace {

// A counted string owned by this side, released through the shared manager.
class CountedString {
public:
    CountedString() = default;
    explicit CountedString(const QByteArray& bytes)
        : s_(RavlStrNew(bytes.constData(), static_cast<int32_t>(bytes.size())))
    {
    }
    ~CountedString() { RavlStrRelease(s_); }
    CountedString(const CountedString&) = delete;
    CountedString& operator=(const CountedString&) = delete;

    const char* get() const { return s_; }
    // The library releases the variable's old value and stores its new one here, so the destructor
    // later releases the final result.
    char** out() { return &s_; }
    // Takes the length from the stored count rather than scanning for a NUL, so embedded NUL bytes
    // survive; null gives an empty array.
    QByteArray bytes() const { return QByteArray(s_ ? s_ : "", RavlStrLength(s_)); }

private:
    char* s_ = nullptr;
};

} // namespace

QByteArray toGbk(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    const std::string gbk = ::ravl::utf8ToGbk(std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
    return QByteArray(gbk.data(), static_cast<qsizetype>(gbk.size()));
}

QString fromGbk(const QByteArray& text)
{
    const std::string utf8 = ::ravl::gbkToUtf8(std::string_view(text.constData(), static_cast<size_t>(text.size())));
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QString firstCharOutsideGbk(const QString& text)
{
    for (qsizetype i = 0; i < text.size();) {
        // A high surrogate followed by another unit is taken with it as one character of two
        // units; a lone high surrogate at the end is tested alone.
        const qsizetype n = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QString c = text.mid(i, n);
        // A character that does not come back unchanged from the GBK round trip cannot be held.
        if (fromGbk(toGbk(c)) != c)
            return c;
        i += n;
    }
    return {};
}

bool deleteDir(const QString& folder)
{
    const CountedString name(toGbk(folder));
    return DeleteDir(name.get()) != 0;
}

QString getPossibleSearchKeySql(const QString& column, const QString& searchKeys)
{
    const CountedString col(toGbk(column)), keys(toGbk(searchKeys));
    // Starts null, the empty text, because the library releases whatever the variable holds before
    // it stores the result.
    CountedString result;
    GetPossibleSearchKeySql(result.out(), col.get(), keys.get());
    return fromGbk(result.bytes());
}

} // namespace vantrel::ravl
