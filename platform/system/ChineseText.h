#pragma once
// Text in the Chinese code page of Windows (936, GBK; HTML declares it "gb2312" or "gbk"), as files
// written by Windows programs hold it. It is read and written as GB18030, which reads every byte
// sequence of that code page and holds every character on the way back.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace vantrel {

// The text of `bytes`; nullopt when the system has no converter for the code page. `complete` (when
// given) says whether every byte sequence was text in it.
std::optional<QString> decodeChinese(QByteArrayView bytes, bool* complete = nullptr);
// The bytes of `text`; nullopt when the system has no converter for the code page.
std::optional<QByteArray> encodeChinese(QStringView text);
// Whether a declared character set (an HTML charset, any letter case) names that code page.
bool isChineseCharset(QStringView name);

} // namespace vantrel
