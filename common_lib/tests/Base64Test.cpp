/*
 * Tests the four Base64 exports. The alphabet is a 64-character argument, so the standard,
 * URL-safe and reversed alphabets all go through the same code. The encode and decode helpers pass
 * raw bytes through Str::bytes and read the result back with raw(). The tests cover which
 * malformed input decoding tolerates, that an alphabet not exactly 64 characters long gives empty
 * output and no file, and that large files are encoded and decoded correctly, including a missing
 * input and an unwritable output.
 */
#include "RavlTestSupport.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using ravltest::Str;

namespace {

const std::string kStandard = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const std::string kUrlSafe = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string encode(std::string_view data, std::string_view alphabet = kStandard)
{
    Str r;
    Base64Encode(r.out(), Str::bytes(data).get(), Str::bytes(alphabet).get());
    return r.raw();
}

std::string decode(std::string_view text, std::string_view alphabet = kStandard)
{
    Str r;
    Base64Decode(r.out(), Str::bytes(text).get(), Str::bytes(alphabet).get());
    return r.raw();
}

} // namespace

TEST(Base64, StandardAndCustomAlphabets)
{
    struct Case {
        std::string data, standard, urlSafe;
    } cases[] = {
        {"abc", "YWJj", "YWJj"},
        {"ab", "YWI=", "YWI="},
        {"a", "YQ==", "YQ=="},
        {"", "", ""},
        {"\xFB\xFF", "+/8=", "-_8="},
        {std::string("\0\0\0", 3), "AAAA", "AAAA"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encode(c.data), c.standard);
        EXPECT_EQ(encode(c.data, kUrlSafe), c.urlSafe);
        EXPECT_EQ(decode(c.standard), c.data);
        EXPECT_EQ(decode(c.urlSafe, kUrlSafe), c.data);
    }
    // Every byte value survives a round trip through a scrambled alphabet.
    std::string all;
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    const std::string reversed(kStandard.rbegin(), kStandard.rend());
    // 256 bytes form 86 groups of at most three, each written as four characters: 344 with
    // padding.
    EXPECT_EQ(encode(all, reversed).size(), 4u * ((256 + 2) / 3));
    EXPECT_EQ(decode(encode(all, reversed), reversed), all);
}

TEST(Base64, DecodeReadsWholeGroupsAndSkipsLineBreaks)
{
    EXPECT_EQ(decode("YWI"), "");            // fewer than four characters
    EXPECT_EQ(decode("YWJjZA"), "abc");      // the incomplete group at the end is ignored
    EXPECT_EQ(decode("YW*="), "a");          // a character outside the alphabet is padding
    // Both CRLF and bare LF between groups are skipped.
    EXPECT_EQ(decode("YWJj\r\nZGVm\r\nZw=="), "abcdefg");
    EXPECT_EQ(decode("YWJj\nZGVm\n"), "abcdef");
}

TEST(Base64, ShortAlphabetGivesTheEmptyText)
{
    // Sixty-three characters, one short of a full alphabet.
    const std::string shortAlphabet = kStandard.substr(0, 63);
    EXPECT_EQ(encode("abc", shortAlphabet), "");
    EXPECT_EQ(decode("YWJj", shortAlphabet), "");
    EXPECT_EQ(encode("abc", ""), "");
    QTemporaryDir tmp;
    const Str file = Str::gbk(tmp.filePath(QStringLiteral("out.bin")).toStdString());
    EXPECT_FALSE(Base64DecodeFile(Str::bytes("YWJj").get(), file.get(), Str::bytes(shortAlphabet).get()));
    // A refused decode creates no output file.
    EXPECT_FALSE(QFile::exists(tmp.filePath(QStringLiteral("out.bin"))));
}

TEST(Base64, FileVariants)
{
    QTemporaryDir tmp;
    // 1 800 001 bytes: two whole chunks of 900 000 and one byte more.
    std::string content(1800001, '\0');
    // Varied byte values, starting with zero, so every byte position carries data.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>(i * 131 % 251);
    const QString path = tmp.filePath(QStringLiteral("数据.bin"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.data(), static_cast<qint64>(content.size()));
    }
    const Str name = Str::gbk(path.toStdString());
    const Str alphabet = Str::bytes(kStandard);
    Str encoded;
    Base64EncodeFile(encoded.out(), name.get(), alphabet.get());
    // 900 000 is a multiple of three, so the chunked file encoding must equal encoding the whole
    // content at once.
    EXPECT_EQ(encoded.raw(), encode(content));

    Base64EncodeFile(encoded.out(), Str::gbk(tmp.filePath(QStringLiteral("missing")).toStdString()).get(),
                     alphabet.get());
    // For a missing file the result becomes NULL, replacing the previous text.
    EXPECT_EQ(encoded.get(), nullptr);

    const QString copy = tmp.filePath(QStringLiteral("副本.bin"));
    Str text = Str::bytes(encode(content));
    ASSERT_TRUE(Base64DecodeFile(text.get(), Str::gbk(copy.toStdString()).get(), alphabet.get()));
    QFile f(copy);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), content);

    // A path under folders that do not exist cannot be written, so decoding reports failure.
    EXPECT_FALSE(Base64DecodeFile(text.get(), Str::gbk(tmp.filePath(QStringLiteral("no/such/dir/x.bin")).toStdString()).get(),
                                  alphabet.get()));
}
