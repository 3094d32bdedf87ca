#include "RavlTestSupport.h"

#include <gtest/gtest.h>

using ravltest::Str;

namespace {

std::string orgCheck(std::string_view code)
{
    Str r;
    GetOrgReptCheckCode(r.out(), Str::gbk(code).get());
    return r.utf8();
}

std::string idCheck(std::string_view digits)
{
    Str r;
    GetIDCardNoCheckCode(r.out(), Str::gbk(digits).get());
    return r.utf8();
}

} // namespace

TEST(CheckCharacters, OrganisationCode)
{
    struct Case {
        const char* code;
        const char* check;
    } cases[] = {
        {"D2143569", "X"},   // sum 199, remainder 1
        {"0000000B", "0"},   // sum 22, a multiple of 11
        {"12345678", "8"},
        {" 12345678\t", "8"}, // trimmed first
        {"1234567", ""},     // seven characters
        {"123456789", ""},
        {"1234567a", "0"},   // a character outside 0-9 and A-Z makes the sum 0
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(orgCheck(c.code), c.check) << c.code;
}

TEST(CheckCharacters, VerifyOrganisationCodeResultsAndMessages)
{
    struct Case {
        const char* code;
        int32_t result;
        const char* message;
    } cases[] = {
        {"", -2, "机构代码校验值不能为空"},
        {"d2143569X", -3, "机构代码只可以包含半角数字与大写英文字母"},
        {"D2143569X", 1, "机构代码校验通过"},
        {"D21435690", -1, "机构代码校验失败"},
        {"D2143569-X", 1, "机构代码校验通过"},
        {"D2143569?X", 1, "机构代码校验通过"}, // the ninth character of the long form is not examined
        {"D2143569-1", -1, "机构代码校验失败"},
        {"D2143569XX1", -4, "机构代码长度无效，校验失败"},
        {"D214356", -4, "机构代码长度无效，校验失败"},
        {" D214356X", -1, "机构代码校验失败"}, // characters 1-8 trim to seven
    };
    for (const Case& c : cases) {
        Str message = Str::gbk("old");
        int32_t result = 99;
        VerifyOrgReptCode(Str::gbk(c.code).get(), message.out(), &result);
        EXPECT_EQ(result, c.result) << c.code;
        EXPECT_EQ(message.utf8(), c.message) << c.code;
    }
}

TEST(CheckCharacters, IdentityNumber)
{
    struct Case {
        const char* digits;
        const char* check;
    } cases[] = {
        {"11010519491231002", "X"},
        {"00000000000000001", "X"}, // sum 2
        {"44052418800101001", "4"},
        {"00000000000000002", "8"},
        {"00000000000000000", ""},  // sum 0
        {"0000000000000000A", ""},  // a non-digit
        {"1101051949123100", ""},   // sixteen digits
        {" 11010519491231002 ", "X"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(idCheck(c.digits), c.check) << c.digits;
}

TEST(AccountCheck, ResultCodesAndMessages)
{
    struct Case {
        const char* bank;
        const char* account;
        int32_t result;
        const char* message;
    } cases[] = {
        {"中国工商银行北京市海淀区支行", "1234567890123456789", 1, "审核通过！"},
        {"中国工商银行北京市海淀区支行", "123456789012345678", 4, "工商银行账号长度应不小于19位！"},
        {"中国工商银行北京市海淀区支行", "1234-5678－9012-3456-78", 4, "工商银行账号长度应不小于19位！"},
        {"某某储蓄所", "123", 10, "开户银行信息中无有效的银行信息;开户银行信息中无有效的省级地域信息！"},
        {"中国建设银行总行", "123", 1, "审核通过！"},
        {"招商银行深圳分行", "123", 8, "开户银行信息中无有效的省级地域信息！"},
        {"招商银行广东省市支行", "123", 16, "开户银行信息中无有效的地市级地域信息！"},
        {"工行上海分行", "12", 4, "工商银行账号长度应不小于19位！"}, // no city check once a code is set
        {"  ", "123", 0, "账户信息不完整，无法完成审核"},
        {"中国银行北京分行", " ", 0, "账户信息不完整，无法完成审核"},
    };
    for (const Case& c : cases) {
        Str message = Str::gbk("old");
        EXPECT_EQ(VerifyAccountInfo(Str::gbk(c.bank).get(), Str::gbk(c.account).get(), message.out()), c.result)
            << c.bank;
        EXPECT_EQ(message.utf8(), c.message) << c.bank;
    }
}

TEST(AddressCheck, Messages)
{
    struct Case {
        const char* address;
        const char* message;
    } cases[] = {
        {"北京市", "地址信息中无有效的地市级地域信息！"},
        {"内蒙古呼和浩特市", ""}, // 内蒙古 wins over 内蒙
        {"中国北京市海淀区中关村", ""},
        {"海淀区中关村", "地址信息中无有效的省级地域信息"},
        {"  ", "地址信息不能为空！"},
        {"广西壮族自治区", "地址信息中无有效的地市级地域信息！"},
    };
    for (const Case& c : cases) {
        Str result = Str::gbk("old");
        VerifyAddress(result.out(), Str::gbk(c.address).get());
        EXPECT_EQ(result.utf8(), c.message) << c.address;
    }
}

TEST(AddressCheck, KeywordsMatchOnlyWholeCharacters)
{
    // 氨本─ is B0 B1 | B1 BE | A9 A4 in GBK: the bytes of 北京 (B1 B1 BE A9) occur from the second
    // byte of 氨, but no province name is there.
    Str result;
    VerifyAddress(result.out(), Str::gbk("氨本─海淀区").get());
    EXPECT_EQ(result.utf8(), "地址信息中无有效的省级地域信息");
}
