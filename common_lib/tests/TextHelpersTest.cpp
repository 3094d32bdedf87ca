#include "RavlTestSupport.h"

#include <chrono>
#include <climits>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sqlite3.h>
#include <utility>

using ravltest::Str;
using ravltest::takeList;

namespace {

struct Url {
    std::string protocol, user, password, host, port, path;
    bool operator==(const Url&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Url& u)
{
    return os << u.protocol << '|' << u.user << '|' << u.password << '|' << u.host << '|' << u.port << '|' << u.path;
}

Url parse(std::string_view url)
{
    Str p[6];
    for (Str& s : p)
        s = Str::gbk("stale"); // every output is overwritten
    ParseURL(Str::gbk(url).get(), p[0].out(), p[1].out(), p[2].out(), p[3].out(), p[4].out(), p[5].out());
    return {p[0].utf8(), p[1].utf8(), p[2].utf8(), p[3].utf8(), p[4].utf8(), p[5].utf8()};
}

std::string searchSql(std::string_view column, std::string_view keys)
{
    Str r;
    GetPossibleSearchKeySql(r.out(), Str::gbk(column).get(), Str::gbk(keys).get());
    return r.utf8();
}

std::string wrap(std::string_view piece) { return "<b><font color=\"red\">" + std::string(piece) + "</font></b>"; }

std::string fontColor(std::string_view source, std::string_view keys, bool byCharacter)
{
    Str r;
    ChangeFontColor(r.out(), Str::gbk(source).get(), Str::gbk(keys).get(), Str::gbk("red").get(), byCharacter);
    return r.utf8();
}

} // namespace

TEST(ParseURL, SplitsTheParts)
{
    struct Case {
        const char* url;
        Url parts;
    } cases[] = {
        {"http://www.example.com/a/b", {"http", "", "", "www.example.com", "", "/a/b"}},
        {"www.example.com:8080", {"", "", "", "www.example.com", "8080", ""}},
        {"/local/page", {"http", "", "", "", "", "/local/page"}},
        {"", {}},
        {"ftp://user:pass@host.cn:21/dir/file.txt", {"ftp", "user", "pass", "host.cn", "21", "/dir/file.txt"}},
        {"ftp://user:pass@host.cn/dir", {"ftp", "user", "pass", "host.cn", "", "/dir"}},
        {"mailto:someone@example.com", {"mailto", "someone", "", "example.com", "", ""}},
        {"HTTP:/x/y", {"http", "", "", "", "", "/x/y"}},
        {"user@host", {"", "user", "", "host", "", ""}},
        {"https://服务器.中国/路径", {"https", "", "", "服务器.中国", "", "/路径"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse(c.url), c.parts) << c.url;
}

TEST(ChangeFontColor, WrapsWholeKeysWithoutRegardToCase)
{
    EXPECT_EQ(fontColor("AbcABC", "abc", false), wrap("abc") + wrap("abc"));
    EXPECT_EQ(fontColor("x中文Ay", "文a", false), "x中" + wrap("文a") + "y");
    EXPECT_EQ(fontColor("abc", "", false), "abc");
    EXPECT_EQ(fontColor("", "abc", false), "");
}

TEST(ChangeFontColor, ByCharacterWrapsEachMatchingCharacterOnce)
{
    EXPECT_EQ(fontColor("a中b中", "中aa", true), wrap("a") + wrap("中") + "b" + wrap("中"));
    EXPECT_EQ(fontColor("ABC", "abc", true), "ABC");
}

TEST(GetPossibleSubStr, RunsOfCharacters)
{
    using V = std::vector<std::string>;
    struct Case {
        const char* text;
        int32_t divisor;
        V runs;
    } cases[] = {
        {"abcdef", 2, {"abc", "bcd", "cde", "def"}},
        {"abcdef", 10, {"a", "b", "c", "d", "e", "f"}},
        {"abcdef", 1, {"abcdef"}},
        {"中文字符", 2, {"中文", "文字", "字符"}},
        {"", 2, {}},
        {"abc", 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(takeList(GetPossibleSubStr(Str::gbk(c.text).get(), c.divisor)), c.runs) << c.text << c.divisor;
}

// Inputs whose result would take seconds and gigabytes are refused with the empty result at once;
// the largest accepted ones still give their whole result.
TEST(TextBounds, OversizedRequestsAreRefusedQuickly)
{
    // The number of items and the length of the last one; the list is freed.
    const auto shape = [](RavlList* list) {
        const int32_t n = RavlListCount(list);
        const int32_t last = n > 0 ? RavlStrLength(RavlListItem(list, n - 1)) : -1;
        RavlListFree(list);
        return std::pair(n, last);
    };
    const auto start = std::chrono::steady_clock::now();
    const std::string zhong = ravl::utf8ToGbk("中");
    const struct {
        std::string text;
        int32_t divisor;
        std::pair<int32_t, int32_t> shape;
    } cases[] = {
        {std::string(40000, 'a'), 2, {0, -1}},
        {std::string(2049, 'a'), 2, {0, -1}},
        {std::string(2049, 'a'), 1, {0, -1}},
        {std::string(2048, 'a'), 2, {1025, 1024}},
        {std::string(2048, 'a'), 1000000, {2048, 1}},
        {[&] {
             std::string t;
             for (int i = 0; i < 2048; ++i)
                 t += zhong;
             return t;
         }(),
         1,
         {1, 4096}}, // characters are counted, not bytes
    };
    for (const auto& c : cases)
        EXPECT_EQ(shape(GetPossibleSubStr(Str::bytes(c.text).get(), c.divisor)), c.shape)
            << c.text.size() << " bytes, N " << c.divisor;

    Str password;
    GeneratePassword(password.out(), INT_MAX);
    EXPECT_EQ(password.get(), nullptr);
    GeneratePassword(password.out(), 65537);
    EXPECT_EQ(password.get(), nullptr);
    GeneratePassword(password.out(), 65536);
    EXPECT_EQ(password.raw().size(), 65536u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(GetCommaParsedStrAndNonHTML, Bytes)
{
    auto comma = [](std::string_view t) {
        Str r;
        GetCommaParsedStr(r.out(), Str::gbk(t).get());
        return r.raw();
    };
    EXPECT_EQ(comma("ab1"), "'A','B','1'");
    EXPECT_EQ(comma(""), "");
    EXPECT_EQ(comma("中"), "'\xD6','\xD0'"); // a double-byte character is split into its bytes

    auto plain = [](std::string_view t) {
        Str r;
        GetNonHTMLStr(r.out(), Str::gbk(t).get());
        return r.utf8();
    };
    EXPECT_EQ(plain("<b>粗体</b> a>b"), "粗体 a>b");
    EXPECT_EQ(plain("text<br"), "text");
    EXPECT_EQ(plain("<p><i>x</i></p>"), "x");
}

TEST(GeneratePassword, DrawsFromTheSetWithoutZeroOrO)
{
    Str a, b;
    GeneratePassword(a.out(), 2000);
    const std::string drawn = a.raw();
    ASSERT_EQ(drawn.size(), 2000u);
    EXPECT_TRUE(std::regex_match(drawn, std::regex("[1-9A-NP-Z]+")));
    EXPECT_EQ(std::set<char>(drawn.begin(), drawn.end()).size(), 34u); // 9 digits + 25 letters all drawn
    // Two calls in quick succession give different texts.
    GeneratePassword(a.out(), 24);
    GeneratePassword(b.out(), 24);
    EXPECT_NE(a.raw(), b.raw());
    GeneratePassword(a.out(), 0);
    EXPECT_EQ(a.get(), nullptr);
    GeneratePassword(a.out(), -5);
    EXPECT_EQ(a.get(), nullptr);
}

TEST(GetGUID, RandomVersion4InBraces)
{
    Str a, b;
    GetGUID(a.out());
    GetGUID(b.out());
    const std::regex form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    EXPECT_TRUE(std::regex_match(a.raw(), form)) << a.raw();
    EXPECT_EQ(a.raw().size(), 38u);
    EXPECT_NE(a.raw(), b.raw());
}

TEST(GetPossibleSearchKeySql, ConditionsPerKey)
{
    const char* col = "vProjInfoWithYear.sProjName";
    EXPECT_EQ(searchSql(col, "a b"),
              "vProjInfoWithYear.sProjName like '%a%' And vProjInfoWithYear.sProjName like '%b%'");
    EXPECT_EQ(searchSql("c", " a  b "), "c like '%a%' And c like '%%' And c like '%b%'");
    EXPECT_EQ(searchSql("c", "   "), "");
    EXPECT_EQ(searchSql("c", ""), "");
    EXPECT_EQ(searchSql("c", "课题 经费"), "c like '%课题%' And c like '%经费%'");
    EXPECT_EQ(searchSql("c", "50%_x"), "c like '%50%_x%'"); // wildcards stay as typed
    EXPECT_EQ(searchSql("c", "O'Brien"), "c like '%O''Brien%'");
}

TEST(GetPossibleSearchKeySql, TypedQuotesCannotRewriteTheFilter)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE t(name TEXT, secret INTEGER);"
                           "INSERT INTO t VALUES ('O''Brien lab', 0), ('other', 0), ('hidden', 1);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto count = [&](std::string_view keys) {
        const std::string sql = "SELECT count(*) FROM t WHERE secret = 0 AND " + searchSql("name", keys);
        sqlite3_stmt* stmt = nullptr;
        int n = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            n = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        return n;
    };
    EXPECT_EQ(count("O'Brien"), 1);
    EXPECT_EQ(count("x%' OR secret=1 OR name LIKE '"), 0); // stays one literal, matches nothing
    EXPECT_EQ(count("'"), 1);

    // A quote after a lone GBK lead byte is a quote to SQL all the same: it is doubled too.
    for (const std::string_view raw : {std::string_view("\x81'or(1=1)--"), std::string_view("\xFE'"),
                                       std::string_view("ab\xB1'or'1'='1")}) {
        Str r;
        GetPossibleSearchKeySql(r.out(), Str::bytes("name").get(), Str::bytes(raw).get());
        const std::string sql = "SELECT count(*) FROM t WHERE " + r.raw();
        sqlite3_stmt* stmt = nullptr;
        int n = -1;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
            n = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        EXPECT_EQ(n, 0) << sql;
    }
    sqlite3_close(db);
}
