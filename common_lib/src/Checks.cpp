// Check characters of organisation codes (GB 11714) and identity numbers (GB 11643), and the
// keyword checks of bank information and postal addresses.
#include "Functions.h"
#include "GbkText.h"

#include <array>

namespace ravl {
namespace {

using Table = std::vector<std::string>;

// Converts each word to GBK, keeping the order given.
Table toGbk(std::initializer_list<std::string_view> words)
{
    Table t;
    for (std::string_view w : words)
        t.push_back(gbk(w));
    return t;
}

// The keyword tables, in GBK. Their order decides ties in the keyword search.
struct KeywordTables {
    Table banks = toGbk({"招商", "招行", "工商", "工行", "中国银行", "中行", "建设", "建行", "人民", "人行", "农业",
                         "农行", "北京银行", "兴业", "广东发展", "广发", "中信实业", "中信", "光大", "交通", "交行",
                         "民生", "浦东发展", "浦发", "商业银行", "北京银行", "深圳发展", "深发", "上海银行",
                         "厦门国际", "进出口", "华夏银行", "国家开发银行", "城市信用社", "农村信用社",
                         "城乡信用社", "信用社"});
    // "内蒙古" stands before "内蒙": both match at the same position and the earlier entry wins, so the
    // longer name is the one removed.
    Table provinces = toGbk({"北京", "天津", "河北", "山西", "内蒙古", "内蒙", "辽宁", "吉林", "江苏",
                             "浙江", "安徽", "福建", "江西", "山东", "河南", "湖北", "湖南", "广东",
                             "广西", "海南", "重庆", "四川", "贵州", "云南", "西藏", "陕西", "甘肃",
                             "青海", "宁夏", "新疆", "黑龙江", "上海", "香港", "澳门", "台湾"});
    // Removed one after another in this order, so "支行", "分行" and "银行" go before the lone "行",
    // which would otherwise leave their first character behind.
    Table accountFillers = toGbk({"中国", "省", "市", "自治区", "回族", "壮族", "藏族", "维吾尔", "族",
                                  "特别行政区", "支行", "分行", "银行", "行", "分理处", "储蓄所", "信用社",
                                  "办事处", "营业部", "营业厅"});
    // Addresses drop only the first ten fillers, the region words up to "特别行政区"; the bank words
    // stay in the text.
    Table addressFillers = Table(accountFillers.begin(), accountFillers.begin() + 10);
    std::string icbc1 = gbk("工商"), icbc2 = gbk("工行"), headOffice = gbk("总行");
};

const KeywordTables& tables()
{
    // Built once, on first use, and shared by all later calls.
    static const KeywordTables t;
    return t;
}

// The keyword found first in the text (on equal positions the earlier one of the table); nullptr
// when none occurs.
const std::string* searchKeyword(std::string_view text, const Table& table)
{
    const std::string* best = nullptr;
    size_t bestAt = npos;
    for (const std::string& k : table) {
        const size_t at = findAligned(text, k);
        if (at != npos && at < bestAt) {
            best = &k;
            bestAt = at;
        }
    }
    return best;
}

// Cuts the text so that it begins at the keyword, then removes every occurrence of the keyword.
std::string cutAtAndRemove(std::string_view text, const std::string& keyword)
{
    // Callers pass only a keyword that searchKeyword found in this text. Everything before the
    // keyword is dropped.
    return replaceAll(text.substr(findAligned(text, keyword)), keyword, "");
}

std::string removeAll(std::string text, const Table& fillers)
{
    for (const std::string& f : fillers)
        text = replaceAll(text, f, "");
    return text;
}

void appendPart(std::string& message, std::string_view part)
{
    // Parts are joined with ';', with none before the first.
    if (!message.empty())
        message += ';';
    message += part;
}

} // namespace

std::string orgReptCheckCode(std::string_view code)
{
    // Example: "12345678" sums 3+14+27+40+25+48+28+16 = 201; 201 % 11 = 3, so the check is 11 - 3
    // = "8".
    static constexpr std::array<int, 8> weights{3, 7, 9, 10, 5, 8, 4, 2};
    code = trimmed(code);
    // After trimming, only eight characters are accepted; any other length returns empty.
    if (code.size() != 8)
        return {};
    int sum = 0;
    for (size_t i = 0; i < 8; ++i) {
        const char c = code[i];
        int value;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'A' && c <= 'Z')
            value = c - 'A' + 10;
        else {
            sum = 0;
            break;
        }
        sum += value * weights[i];
    }
    const int r = sum % 11;
    // Remainder 1 would need 10 and is written "X"; remainder 0 is "0".
    if (r == 1)
        return "X";
    if (r == 0)
        return "0";
    return std::to_string(11 - r);
}

int32_t verifyOrgReptCode(std::string_view code, std::string& message)
{
    // Every outcome, success included, goes through fail, which sets message and returns the code.
    auto fail = [&](int32_t result, std::string_view text) {
        message = gbk(text);
        return result;
    };
    if (code.empty())
        return fail(-2, "机构代码校验值不能为空");
    if (asciiUpper(code) != code)
        return fail(-3, "机构代码只可以包含半角数字与大写英文字母");
    // Only the first eight characters and the last one are read, so a ten-character code may carry
    // a separator. Example: "12345678-8" passes.
    if (code.size() != 9 && code.size() != 10)
        return fail(-4, "机构代码长度无效，校验失败");
    const std::string check = orgReptCheckCode(code.substr(0, 8));
    if (!check.empty() && code.substr(code.size() - 1) == check)
        return fail(1, "机构代码校验通过");
    return fail(-1, "机构代码校验失败");
}

std::string idCardNoCheckCode(std::string_view first17)
{
    // Example: "10000000000000000" sums 1 * 7 = 7, and checkChars[7] is "5". Remainder 0 gives "1"
    // and remainder 2 gives "X".
    static constexpr std::array<int, 17> weights{7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    static constexpr std::string_view checkChars = "10X98765432";
    first17 = trimmed(first17);
    if (first17.size() != 17)
        return {};
    int sum = 0;
    for (size_t i = 0; i < 17; ++i) {
        const char c = first17[i];
        if (c < '0' || c > '9') {
            sum = 0;
            break;
        }
        sum += (c - '0') * weights[i];
    }
    // A zero sum, from a non-digit or from seventeen zeros, returns empty.
    if (sum == 0)
        return {};
    return std::string(1, checkChars[static_cast<size_t>(sum % 11)]);
}

int32_t verifyAccountInfo(std::string_view bankInfo, std::string_view accountNo, std::string& message)
{
    const KeywordTables& t = tables();
    message.clear();
    // Missing data returns 0 at once, and this message gets no closing "！".
    if (trimmed(accountNo).empty() || trimmed(bankInfo).empty()) {
        message = gbk("账户信息不完整，无法完成审核");
        return 0;
    }
    // code adds one value per failed check: 2 for no bank, 4 for an ICBC account that is too
    // short, 8 for no province and 16 for no city. The value 1 alone means passed.
    int32_t code = 0;
    std::string work(bankInfo);
    if (const std::string* bank = searchKeyword(work, t.banks)) {
        // Every occurrence of the bank word is removed, so it cannot count as city text later.
        work = replaceAll(work, *bank, "");
        if (*bank == t.icbc1 || *bank == t.icbc2) {
            const std::string account =
                std::string(trimmed(replaceAll(replaceAll(accountNo, "-", ""), gbk("－"), "")));
            if (account.size() < 19) {
                message = gbk("工商银行账号长度应不小于19位");
                code += 4;
            }
        }
    } else {
        message = gbk("开户银行信息中无有效的银行信息");
        code += 2;
    }
    // Text naming the head office skips the province and filler steps and keeps its words.
    if (findAligned(work, t.headOffice) == npos) {
        if (const std::string* province = searchKeyword(work, t.provinces)) {
            work = cutAtAndRemove(work, *province);
        } else {
            appendPart(message, gbk("开户银行信息中无有效的省级地域信息"));
            code += 8;
        }
        work = removeAll(std::move(work), t.accountFillers);
    }
    // The city check runs only when no earlier check failed. Example: "招商银行广东省深圳市分行" loses "招商",
    // is cut at "广东", then loses "省", "市" and "分行". That leaves "深圳", which is 4 GBK bytes, so it
    // passes with 1.
    if (code == 0) {
        // Four bytes are two GBK characters.
        if (work.size() < 4) {
            appendPart(message, gbk("开户银行信息中无有效的地市级地域信息"));
            code += 16;
        } else {
            message = gbk("审核通过");
            code = 1;
        }
    }
    message += gbk("！");
    return code;
}

std::string verifyAddress(std::string_view address)
{
    const KeywordTables& t = tables();
    // An empty result means the address passed; otherwise it holds the first message found.
    if (trimmed(address).empty())
        return gbk("地址信息不能为空！");
    std::string result;
    std::string work(address);
    if (const std::string* province = searchKeyword(work, t.provinces))
        work = cutAtAndRemove(work, *province);
    else
        result = gbk("地址信息中无有效的省级地域信息");
    work = removeAll(std::move(work), t.addressFillers);
    // Without a province, the city check is skipped, so at most one message is returned.
    if (result.empty() && work.size() < 4)
        result = gbk("地址信息中无有效的地市级地域信息！");
    return result;
}

} // namespace ravl
