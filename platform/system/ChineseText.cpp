/*
 * Converts text between QString and the Chinese code page through one GB18030 converter name. Each
 * call builds a fresh converter, so no state carries over, and yields nullopt when the system has
 * none.
 */
#include "ChineseText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace vantrel {

namespace {

const char* const kChineseEncoding = "GB18030";

} // namespace

std::optional<QString> decodeChinese(QByteArrayView bytes, bool* complete)
{
    QStringDecoder decoder(kChineseEncoding);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    // Read after the whole input is decoded, so it covers every byte.
    if (complete)
        *complete = !decoder.hasError();
    return text;
}

std::optional<QByteArray> encodeChinese(QStringView text)
{
    QStringEncoder encoder(kChineseEncoding);
    if (!encoder.isValid())
        return std::nullopt;
    return QByteArray(encoder.encode(text));
}

bool isChineseCharset(QStringView name)
{
    return name.compare(QLatin1String("gb2312"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("gbk"), Qt::CaseInsensitive) == 0;
}

} // namespace vantrel
