// The window-free rules of the statement workspaces, as StatementRules.h lists them.

#include "StatementRules.h"

#include "ProjectFilter.h"

#include "ProjectLevels.h"
#include "Workbook.h"

#include <charconv>
#include <cmath>
#include <string>

using vantrel::sheet::Workbook;

// Lists the distinct years of the year set yearLX. A projID of "0" means every project; any other
// ID limits the list to that project's subtree through the numbered placeholder ?2.
BoundSql yearsQuery(const QString& projID, int yearLX)
{
    BoundSql q;
    q.sql = QStringLiteral("Select distinct iYear from tProjInfo,tProjYear Where tProjInfo.sProjID=tProjYear.sProjID"
                           " And tProjInfo.iYearLX=tProjYear.iYearLX And tProjInfo.iYearLX=?1");
    q.params << yearLX;
    if (projID != QStringLiteral("0")) {
        q.sql += QStringLiteral(" And ") + inSubtreeSql(QStringLiteral("tProjInfo.sProjID"), QStringLiteral("?2"));
        q.params << projID;
    }
    q.sql += QStringLiteral(" Order by iYear");
    return q;
}

void addYearCopies(Workbook& book, const QList<int>& years)
{
    // The last sheet is the template. One copy per year goes after it, named 表5-<year>, and the
    // template is then removed so the copies move down one place. With three sheets and two years,
    // the copies land at 3 and 4 and end at 2 and 3; with no years, only the template is removed.
    const int last = book.sheetCount() - 1;
    if (last < 0)
        return;
    for (int k = 1; k <= years.size(); ++k)
        book.copySheet(last, last + k, QStringLiteral("表5-") + QString::number(years[k - 1]));
    book.removeSheet(last);
}

QString statusOrZeros(const QString& status)
{
    static const QString zeros = QStringLiteral("0000000000");
    // Any status shorter than ten characters counts as all zeros; a longer one is kept whole.
    return status.size() < 10 ? zeros : status;
}

CommandStates commandStatesFor(const QString& projID, const QString& status)
{
    const QString s = statusOrZeros(status);
    CommandStates c;
    // Index 4 is status position 5. When it is not '0' the node is reported and only withdrawal is
    // offered. Otherwise edit depends on the project level, and report needs positions 1 and 2
    // both '1': "1100000000" can be reported, "1000000000" cannot.
    const bool reported = s[4] != QLatin1Char('0');
    if (reported) {
        c.unreport = true;
    } else {
        c.edit = isBelowProgramme(projID);
        c.report = s[0] == QLatin1Char('1') && s[1] == QLatin1Char('1');
    }
    c.print = c.exportExcel = true;
    c.text = c.verify = c.compareVerify = isBelowProgramme(projID);
    c.getData = isProgrammeOrBelow(projID);
    return c;
}

QList<BoundSql> clearTrashStatements(const StatementTraits& traits, const QString& projID, const QString& projType)
{
    const QString keepYear0 = QStringLiteral(" where sProjID = ? and iYear > 0");
    const QString all = QStringLiteral(" where sProjID = ?");
    // For type D, the D table keeps its year-0 rows and every E-table row of the project is
    // deleted; type E is the mirror image, and any other type gives no statements.
    if (projType == QStringLiteral("D"))
        return {{QStringLiteral("delete from ") + traits.trashTableD + keepYear0, {projID}},
                {QStringLiteral("delete from ") + traits.trashTableE + all, {projID}}};
    if (projType == QStringLiteral("E"))
        return {{QStringLiteral("delete from ") + traits.trashTableE + keepYear0, {projID}},
                {QStringLiteral("delete from ") + traits.trashTableD + all, {projID}}};
    return {};
}

// With class level X, flag 0, year 2 and month 6 the text is X★2年6个月. Flag 1 gives X★长期 whatever
// the year and month, and an empty level gives empty text.
QString coverClassText(const QString& classLevel, int periodFlag, int periodYear, int periodMonth)
{
    if (classLevel.isEmpty())
        return {};
    QString text = classLevel + QStringLiteral("★");
    if (periodFlag == 1)
        return text + QStringLiteral("长期");
    if (periodYear > 0)
        text += QString::number(periodYear) + QStringLiteral("年");
    if (periodMonth > 0)
        text += QString::number(periodMonth) + QStringLiteral("个月");
    return text;
}

QString coverBaseText(int baseFlag) { return baseFlag == 1 ? QStringLiteral("（基础）") : QStringLiteral("（汇总）"); }

QString coverLevelText(const QString& projID)
{
    const ProjectLevel* level = projectLevelOf(projID);
    return level ? level->coverLabel : QString();
}

QString coverOldIdText(const QString& projID, const QString& oldID)
{
    // A blank old ID gives empty text, so the cover cell is not written.
    if (oldID.trimmed().isEmpty())
        return {};
    return projID + QStringLiteral("（原") + oldID + QStringLiteral("）");
}

bool isMunicipality(const QString& province)
{
    return province == QStringLiteral("北京市") || province == QStringLiteral("天津市") ||
           province == QStringLiteral("上海市") || province == QStringLiteral("重庆市");
}

QString dropListText(const QStringList& entries)
{
    // Every entry, the last included, is followed by "\n\r"; an empty list gives empty text.
    QString text;
    for (const QString& e : entries)
        text += e + QStringLiteral("\n\r");
    return text;
}

BoundSql cityQuery(const StatementTraits& traits, const QString& province, bool atEditStart)
{
    // A city is a four-character region ID whose first two characters are its province's ID. On a
    // choice, the province must be a two-character region; at edit start, the trait's extra
    // condition is added with Len( rewritten as length(.
    const QString head = QStringLiteral("Select * from tRegion Where length(sRegionID)=4 And substr(sRegionID,1,2)=");
    if (!atEditStart)
        return {head + QStringLiteral("(Select sRegionID from tRegion Where length(sRegionID)=2 And sRegionName=?)"
                                      " Order by sRegionID"),
                {province}};
    QString inner = QStringLiteral("(Select sRegionID from tRegion Where sRegionName=?");
    if (!traits.cityStatementInnerLevel.isEmpty())
        inner += QString(traits.cityStatementInnerLevel).replace(QStringLiteral("Len("), QStringLiteral("length("));
    return {head + inner + QStringLiteral(") Order by sRegionID"), {province}};
}

long long RoundEx(double fIn)
{
    // Rounds half away from zero with a small bias: 2.5 gives 3, -2.5 gives -3, and 2.4999999995
    // also gives 2, since the bias takes it only to 2.9999999995 before the cut.
    if (fIn > 0)
        return static_cast<long long>(std::trunc(fIn + 0.500000001));
    return static_cast<long long>(std::trunc(fIn - 0.500000001));
}

namespace {

// The amount in cents as the user typed it: its shortest decimal text with the point moved two
// places. value × 100 in binary can fall just short of a typed half cent (1234567.005 × 100 is
// 123456700.49999999), which RoundEx would then round down.
double typedCents(double value)
{
    char buf[64];
    // The scientific form holds the shortest digits that read back as the value. For 1234567.005
    // that is "1.234567005e+06"; raising the exponent by two gives "1.234567005e8", which parses
    // to exactly 123456700.5. If parsing fails, cents stays value × 100.
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string text(buf, written.ptr);
    const std::size_t e = text.find('e');
    text = text.substr(0, e + 1) + std::to_string(std::stoi(text.substr(e + 1)) + 2);
    double cents = value * 100;
    std::from_chars(text.data(), text.data() + text.size(), cents);
    return cents;
}

} // namespace

// A typed amount rounds through RoundEx. Its result has two decimals at most, which the store's
// rounding keeps as they are, so the amount is stored as it was shown. From 2^53 cents on, the
// amount holds no fraction for RoundEx to round (and its 64-bit result would not hold every such
// amount): the amount stands.
double roundEntryAmount(double value)
{
    // The negated comparison also returns NaN unchanged.
    if (!(std::fabs(value * 100) < 0x1p53))
        return value;
    return static_cast<double>(RoundEx(typedCents(value))) / 100;
}

EntryCheck checkEntry(const QString& typed, bool numericCell)
{
    EntryCheck r;
    // A text cell is only recalculated. A number that cannot be parsed or is not finite counts as
    // 0, and 0 is left as typed with no recalculation.
    if (!numericCell) {
        r.recalc = true;
        return r;
    }
    double v = 0;
    if (!Workbook::parseNumber(typed, &v) || !std::isfinite(v))
        v = 0;
    if (v == 0)
        return r;
    if (std::fabs(v) > kAmountLimit) {
        r.replace = true;
        r.text = QStringLiteral("0");
        r.tooLarge = true;
        return r;
    }
    r.replace = true;
    // An amount is rewritten rounded to cents with up to fifteen significant digits: "12.345"
    // becomes 1234.5 cents, rounds to 1235 and is shown as "12.35".
    r.text = QString::number(roundEntryAmount(v), 'g', 15);
    r.recalc = true;
    return r;
}

QString pastedEntryRefusal(const QString& pasted, bool numericCell)
{
    return checkEntry(pasted, numericCell).tooLarge ? QStringLiteral("数目过大") : QString();
}

// With formatRow 5, dataRows 3 and endRow 10 the limit is 13. Current row 8 gives 7, current row
// 13 gives 11, any row up to 5 gives 5, and 14 or above gives -1.
int insertRowStart(int formatRow, int dataRows, int endRow, int currentRow)
{
    const int limit = endRow + dataRows;
    if (formatRow < currentRow && currentRow < limit)
        return currentRow - 1;
    if (formatRow < currentRow && currentRow - 1 < limit)
        return currentRow - 2;
    if (currentRow <= formatRow)
        return formatRow;
    return -1;
}

bool isFundingTotalLabel(const QString& label) { return label.trimmed().right(4) == QStringLiteral("资金合计"); }

std::optional<std::array<double, 4>> fundingTotals(const Workbook& book, int sheet)
{
    static const QString kLabels[4] = {QStringLiteral("中央财政资金合计"), QStringLiteral("地方财政资金合计"),
                                       QStringLiteral("单位自筹资金合计"), QStringLiteral("其他资金合计")};
    std::array<double, 4> values{};
    int count = 0;
    const int rows = book.sheet(sheet).rows();
    // Unlike fundingTotalsOpen, the scan includes the last row index.
    for (int r = 9; r <= rows; ++r) {
        const QString label = book.cellText(sheet, 1, r).trimmed();
        for (int k = 0; k < 4; ++k) {
            if (label != kLabels[k])
                continue;
            // Values are kept in the order they are found, not by label. A result exists only if
            // exactly four labels have been met when 其他资金合计 is reached. One missing label leaves
            // three, and an extra match makes five; either gives nullopt.
            if (count < 4)
                values[static_cast<std::size_t>(count)] = book.cellNumber(sheet, 3, r);
            ++count;
            if (k == 3)
                return count == 4 ? std::optional(values) : std::nullopt;
        }
    }
    return std::nullopt;
}

BoundSql filterQuery(int yearLX, const QString& id, const QString& name, const QString& unit, const QString& manager)
{
    const ProjectFilterQuery q = projectFilterQuery(yearLX, id, name, unit, manager);
    return {q.sql, q.params};
}
