// The fixed audit checks written into the program: field rules on 表1, the project period, the
// organisation codes of 表7, the stale yearly summary, duplicate rows and the internal consistency
// of the statement tables. Modules N and M run one implementation (M reads its tB M D twins and
// differs in a few steps, see ModuleChecks); module P has its own short list. The consistency
// checks are tables of statements run by one loop; the other checks are named steps.

#include "Common.h"
#include "ProjectLevels.h"

#include "Amounts.h"
#include "Datam.h"
#include "DayNumber.h"
#include "ErrorLog.h"
#include "Progress.h"
#include "Prompts.h"
#include "PublicVar.h"

#include <functional>

using vantrel::db::DataSet;

namespace {

const QString kError = QStringLiteral("请修改");
const QString kWarning = QStringLiteral("请核实");
const QString kBasic = QStringLiteral("[项目(课题)基本情况表（表1）]");
const QString kInconsistent = QStringLiteral("的数据表内部存在数据不一致情况，请切换到相应页签进行编辑保存以保证数据的正确性。");
const QString kOrgCodeAdvice = QStringLiteral("组织机构代码不符合要求，请输入有效的9位组织机构代码，如果是字母请输入大写格式，"
                                              "如果单位性质特殊，请填入“00000000-0”");

// The statements name the project as ?1 and the year as ?2, so that one prepared statement serves
// every record of a batch.
const QString Q = QStringLiteral("?1");
const QString Y = QStringLiteral("?2");

// What module M does differently from module N.
struct ModuleChecks {
    QString module;
    int progressMaximum;
    bool extraAuditFields; // 表1 C45 (accountant's e-mail) and C37 (firm's address)
    bool periodCheck;      // the cover's dates against the project's years
    bool assetsCheck;      // 表8
};

const ModuleChecks kModuleN{
    .module = QStringLiteral("N"), .progressMaximum = 18, .extraAuditFields = false, .periodCheck = true, .assetsCheck = true};
const ModuleChecks kModuleM{
    .module = QStringLiteral("M"), .progressMaximum = 16, .extraAuditFields = true, .periodCheck = false, .assetsCheck = false};

// The values for a statement text: the year only when the text names it.
QVariantList projectParameters(const QString& sql, const QString& sProjID, int iYear)
{
    if (sql.contains(QStringLiteral("?2")))
        return {sProjID, iYear};
    return {sProjID};
}

QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// A statement cell as an amount: a cell never written (Null) reads 0, so that a sum or a total
// holding one is still compared instead of making the whole comparison Null, that is silent.
QString amount(const QString& cell)
{
    return QStringLiteral("coalesce(") + cell + QStringLiteral(",0)");
}

// T.F04cc+…+T.F15cc+T.F17cc+…+T.F24cc: the leaf subjects of column cc (row 16 is a total).
QString leafSum(const QString& table, const QString& cc)
{
    QStringList terms;
    for (int r = 4; r <= 24; ++r)
        if (r != 16)
            terms << amount(table + QStringLiteral(".F") + two(r) + cc);
    return terms.join(QLatin1Char('+'));
}

QString ne(const QString& a, const QString& b) { return QLatin1Char('(') + roundedDiffers(a, b) + QLatin1Char(')'); }

// "F04tt <> F04(tt+1)+…+F04(tt+4)": a group total of row 04 against its four parts.
QString groupTotalDiffers(int total)
{
    return ne(QStringLiteral("F04") + two(total), QStringLiteral("F04") + two(total + 1) + QStringLiteral("+F04") +
                                                      two(total + 2) + QStringLiteral("+F04") + two(total + 3) +
                                                      QStringLiteral("+F04") + two(total + 4));
}

// ---- The statements of the consistency checks, written with module N's table names ----

// The project twice in a pair of tables (once as summary, once as base data).
QString duplicateSql(const QString& summaryTable, const QString& baseTable)
{
    return QStringLiteral("select v.sProjID from (select sProjID from ") + summaryTable +
           QStringLiteral(" union all select sProjID from ") + baseTable + QStringLiteral(")v where v.sProjID = ") + Q +
           QStringLiteral(" group by v.sProjID having count(v.sProjID) > 1");
}

// 表8: the list against its totals.
QString assetsSql()
{
    return QStringLiteral("select TBNDE09F.sProjID from TBNDE09F left join (select sProjID, sum(F05) as F05Sum from TBNDE09 "
                          "where iYear=0 and sProjID = ?1 group by sProjID)v on TBNDE09F.sProjID = v.sProjID where "
                          "TBNDE09F.sProjID = ") +
           Q + QStringLiteral(" and TBNDE09F.iYear=0 and (") +
           ne(QStringLiteral("TBNDE09F.F0305"), QStringLiteral("v.F05Sum + TBNDE09F.F0205")) + QStringLiteral(" or ") +
           ne(QStringLiteral("TBNDE09F.F0105"), QStringLiteral("v.F05Sum")) +
           QStringLiteral(") union select TBNDE09F.sProjID from TBNDE09F left join TBNDE09 on TBNDE09F.sProjID = "
                          "TBNDE09.sProjID "
                          "where TBNDE09F.sProjID = ") +
           Q + QStringLiteral(" and round(TBNDE09F.F0105,2)>0 and TBNDE09.sProjID is null");
}

// 表6: the later expenditure totals against the three unit groups.
QString expenditureTotalsSql()
{
    QStringList parts;
    for (const QString& cc : {QStringLiteral("01"), QStringLiteral("02")}) {
        parts << QStringLiteral("select tBNDE01F.sProjID from tBNDE01F,tBNDE02,tBNDE04,tBNDE06 where tBNDE01F.sProjID = ") + Q +
                     QStringLiteral(" and tBNDE01F.sProjID = tBNDE02.sProjID and tBNDE01F.sProjID = tBNDE04.sProjID"
                                    " and tBNDE01F.sProjID = tBNDE06.sProjID and tBNDE01F.iYear = 0 and tBNDE02.iYear = 0"
                                    " and tBNDE04.iYear = 0 and tBNDE06.iYear = 0 and ") +
                     ne(amount(QStringLiteral("tBNDE01F.F") +
                               (cc == QStringLiteral("01") ? QStringLiteral("07") : QStringLiteral("08"))),
                        leafSum(QStringLiteral("tBNDE02"), cc) + QLatin1Char('+') + leafSum(QStringLiteral("tBNDE04"), cc) +
                            QLatin1Char('+') + leafSum(QStringLiteral("tBNDE06"), cc));
    }
    return parts.join(QStringLiteral(" union "));
}

// 表6: the central funds of a subject never above its total.
QString centralFundsSql()
{
    QStringList parts;
    for (const QString& t : {QStringLiteral("tBNDE02"), QStringLiteral("tBNDE04"), QStringLiteral("tBNDE06")}) {
        QStringList terms;
        for (int r = 4; r <= 24; ++r)
            if (r != 16)
                terms << QStringLiteral("(round(F") + two(r) + QStringLiteral("02,2)>round(F") + two(r) +
                             QStringLiteral("01,2))");
        parts << QStringLiteral("select sProjID from ") + t + QStringLiteral(" where sProjID = ") + Q +
                     QStringLiteral(" and iYear = 0 and (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
    }
    return parts.join(QStringLiteral(" union "));
}

// 表7: the list against its total line and each total against its four parts.
QString paymentsSql()
{
    QStringList sums, diffs;
    for (int c = 3; c <= 17; ++c) {
        sums << QStringLiteral("sum(F") + two(c) + QStringLiteral(") as F") + two(c) + QStringLiteral("Sum");
        diffs << ne(QStringLiteral("tBNDE08F.F01") + two(c), QStringLiteral("v.F") + two(c) + QStringLiteral("Sum"));
    }
    return QStringLiteral("select tBNDE08F.sProjID from tBNDE08F left join (select sProjID, ") + sums.join(QStringLiteral(", ")) +
           QStringLiteral(" from tBNDE08 where iYear=0 and sProjID = ") + Q +
           QStringLiteral(" group by sProjID)v on tBNDE08F.sProjID = v.sProjID where tBNDE08F.sProjID = ") + Q +
           QStringLiteral(" and tBNDE08F.iYear=0 and (") + diffs.join(QStringLiteral(" or ")) +
           QStringLiteral(") union select sProjID from tBNDE08F where sProjID = ") + Q + QStringLiteral(" and iYear=0 and (") +
           ne(QStringLiteral("F0108"), QStringLiteral("F0109+F0110+F0111+F0112")) + QStringLiteral(" or ") +
           ne(QStringLiteral("F0113"), QStringLiteral("F0114+F0115+F0116+F0117")) + QStringLiteral(" or ") +
           ne(QStringLiteral("F0103"), QStringLiteral("F0104+F0105+F0106+F0107")) +
           QStringLiteral(") union select tBNDE08F.sProjID from tBNDE08F left join tBNDE08 on tBNDE08F.sProjID = tBNDE08.sProjID "
                          "where tBNDE08F.sProjID = ") +
           Q + QStringLiteral(" and round(tBNDE08F.F0103,2)>0 and tBNDE08.sProjID is null");
}

// A yearly detail sheet: its fixed part tBNDF<table>F and its floating rows tBNDF<table>.
struct DetailSheet {
    const char* label;
    int table;
    QList<int> columns; // the 15 columns in order
    int firstGroup;     // first of the three group totals (each followed by its four parts)
};

QList<int> columnRange(int from, int to)
{
    QList<int> out;
    for (int c = from; c <= to; ++c)
        out << c;
    return out;
}

const QList<DetailSheet>& detailSheets()
{
    static const QList<DetailSheet> sheets{
        {.label = "表5-1-1", .table = 13, .columns = columnRange(8, 22), .firstGroup = 8},
        {.label = "表5-1-2", .table = 14, .columns = columnRange(8, 20) + QList<int>{6, 7}, .firstGroup = 6},
        {.label = "表5-1-3", .table = 15, .columns = columnRange(8, 22), .firstGroup = 8},
        {.label = "表5-2", .table = 16, .columns = columnRange(8, 18) + columnRange(4, 7), .firstGroup = 4},
        {.label = "表5-3", .table = 17, .columns = columnRange(8, 19) + columnRange(5, 7), .firstGroup = 5},
        {.label = "表5-4", .table = 18, .columns = columnRange(8, 18) + columnRange(4, 7), .firstGroup = 4},
        {.label = "表5-5", .table = 19, .columns = QList<int>{23} + columnRange(9, 22), .firstGroup = 9},
    };
    return sheets;
}

// A detail sheet: its fixed part against its rows, its totals against their parts, and a positive
// total without rows.
QString detailSheetSql(const DetailSheet& d)
{
    const QString TF = QStringLiteral("tBNDF") + QString::number(d.table) + QLatin1Char('F');
    const QString T = QStringLiteral("tBNDF") + QString::number(d.table);
    const QString key = QStringLiteral(" where ") + TF + QStringLiteral(".sProjID = ") + Q + QStringLiteral(" and ") + TF +
                        QStringLiteral(".iYear = ") + Y;
    QStringList sums, vsRows, vsFixed;
    for (int c : d.columns) {
        const QString cc = two(c);
        sums << QStringLiteral("sum(F") + cc + QStringLiteral(") as F") + cc + QStringLiteral("Sum");
        vsRows << ne(TF + QStringLiteral(".F04") + cc, QStringLiteral("v.F") + cc + QStringLiteral("Sum"));
        vsFixed << ne(QStringLiteral("F04") + cc,
                      QStringLiteral("F01") + cc + QStringLiteral("+F02") + cc + QStringLiteral("+F03") + cc);
    }
    QStringList groups;
    for (int g = 0; g < 3; ++g)
        groups << groupTotalDiffers(d.firstGroup + 5 * g);
    return QStringLiteral("select ") + TF + QStringLiteral(".sProjID, ") + TF + QStringLiteral(".iYear from ") + TF +
           QStringLiteral(" left join (select sProjID, iYear, ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" from ") +
           T + QStringLiteral(" where sProjID = ") + Q + QStringLiteral(" and iYear = ") + Y +
           QStringLiteral(" group by sProjID,iYear)v on ") + TF + QStringLiteral(".sProjID = v.sProjID and ") + TF +
           QStringLiteral(".iYear = v.iYear") + key + QStringLiteral(" and (") + vsRows.join(QStringLiteral(" or ")) +
           QStringLiteral(")") + QStringLiteral(" union select sProjID, iYear from ") + TF + key + QStringLiteral(" and (") +
           vsFixed.join(QStringLiteral(" or ")) + QStringLiteral(") union select sProjID, iYear from ") + TF + key +
           QStringLiteral(" and (") + groups.join(QStringLiteral(" or ")) + QStringLiteral(") union select ") + TF +
           QStringLiteral(".sProjID, ") + TF + QStringLiteral(".iYear from ") + TF + QStringLiteral(" left join ") + T +
           QStringLiteral(" on ") + TF + QStringLiteral(".sProjID = ") + T + QStringLiteral(".sProjID and ") + TF +
           QStringLiteral(".iYear = ") + T + QStringLiteral(".iYear") + key + QStringLiteral(" and round(") + TF +
           QStringLiteral(".F04") + two(d.firstGroup) + QStringLiteral(",2)>0 and ") + T + QStringLiteral(".sProjID is null");
}

// 表5-5 (capital construction) against row 16 of the yearly tables.
QString capitalConstructionSql()
{
    const QPair<int, const char*> pairs[] = {{1, "F0109"}, {2, "F0114"}, {3, "F0119"},  {5, "F0209"}, {6, "F0214"},
                                             {7, "F0219"}, {9, "F0309"}, {10, "F0314"}, {11, "F0319"}};
    QStringList parts;
    for (const auto& [n, cell] : pairs) {
        const QString T = QStringLiteral("tBNDF") + two(n);
        parts << QStringLiteral("select tBNDF19F.sProjID,tBNDF19F.iYear from tBNDF19F,") + T +
                     QStringLiteral(" where tBNDF19F.sProjID = ") + T + QStringLiteral(".sProjID and tBNDF19F.iYear = ") + T +
                     QStringLiteral(".iYear and tBNDF19F.sProjID = ") + Q + QStringLiteral(" and tBNDF19F.iYear = ") + Y +
                     QStringLiteral(" and ") +
                     ne(QStringLiteral("tBNDF19F.") + QString::fromLatin1(cell), T + QStringLiteral(".F1601"));
    }
    return parts.join(QStringLiteral(" union "));
}

// 表5-6: each total over the three groups and over its four parts.
QString yearTotalsSql()
{
    QStringList terms;
    for (int block = 0; block < 3; ++block) {
        const int first = 1 + 5 * block;
        for (int c = first; c < first + 5; ++c)
            terms << ne(QStringLiteral("F04") + two(c),
                        QStringLiteral("F01") + two(c) + QStringLiteral("+F02") + two(c) + QStringLiteral("+F03") + two(c));
        terms << groupTotalDiffers(first);
    }
    return QStringLiteral("select sProjID, iYear from tBNDF20 where sProjID = ") + Q + QStringLiteral(" and iYear = ") + Y +
           QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

// 表5: the grand totals of one part (0 to 2) against its three unit groups and against its parts.
QString yearSummaryPartSql(int part)
{
    const int tables[3][3] = {{1, 5, 9}, {2, 6, 10}, {3, 7, 11}};
    const QString total = amount(QStringLiteral("tBNDF01F.F") + two(1 + 5 * part));
    QString from = QStringLiteral("tBNDF01F");
    QString join;
    QStringList sum;
    for (int t : tables[part]) {
        const QString T = QStringLiteral("tBNDF") + two(t);
        from += QLatin1Char(',') + T;
        join += QStringLiteral(" and tBNDF01F.sProjID = ") + T + QStringLiteral(".sProjID and tBNDF01F.iYear = ") + T +
                QStringLiteral(".iYear");
        sum << leafSum(T, QStringLiteral("01"));
    }
    QStringList inner;
    for (int k = 2; k <= 5; ++k)
        inner << amount(QStringLiteral("tBNDF01F.F") + two(k + 5 * part));
    return QStringLiteral("select tBNDF01F.sProjID, tBNDF01F.iYear from ") + from + QStringLiteral(" where tBNDF01F.sProjID = ") +
           Q + QStringLiteral(" and tBNDF01F.iYear = ") + Y + join + QStringLiteral(" and (") +
           ne(total, sum.join(QLatin1Char('+'))) + QStringLiteral(" or ") + ne(total, inner.join(QLatin1Char('+'))) +
           QLatin1Char(')');
}

QString yearSummarySql()
{
    QStringList parts;
    for (int part = 0; part < 3; ++part)
        parts << yearSummaryPartSql(part);
    return parts.join(QStringLiteral(" union "));
}

// ---- The tables of consistency checks ----

// A consistency check: a statement that finds a row when the sheet it reads is inconsistent, and the
// error finding it then gives (after the project prefix).
struct TableCheck {
    QString label;                        // the sheet read
    std::function<QString()> sql;         // module N's table names, the project ?1, the year ?2
    QString message;                      // the finding after the project prefix
    bool endsGroup = true;                // the progress window advances after the check
    bool ModuleChecks::*onlyIf = nullptr; // a module flag the check needs
};

QString inconsistentSheet(const QString& label)
{
    return QStringLiteral(" 页签名为[") + label + QLatin1Char(']') + kInconsistent;
}

QString duplicateRows(const QString& label)
{
    return QStringLiteral(" 页签名为[") + label + QStringLiteral("]的数据表内部存在数据冗余情况，请进行检查。");
}

// Data types D and E: the project twice on the cover or on 表1; one progress group.
const QList<TableCheck>& duplicateChecks()
{
    static const QList<TableCheck> checks{
        {.label = QStringLiteral("封面"),
         .sql = [] { return duplicateSql(QStringLiteral("TBNDD0"), QStringLiteral("TBNDE0")); },
         .message = duplicateRows(QStringLiteral("封面")),
         .endsGroup = false},
        {.label = QStringLiteral("表1"),
         .sql = [] { return duplicateSql(QStringLiteral("tBNDD01"), QStringLiteral("tBNDE01")); },
         .message = duplicateRows(QStringLiteral("表1"))},
    };
    return checks;
}

// Data type E: the totals of 表8 (module N only), 表6 and 表7.
const QList<TableCheck>& baseTotalsChecks()
{
    static const QList<TableCheck> checks{
        {.label = QStringLiteral("表8"),
         .sql = assetsSql,
         .message = inconsistentSheet(QStringLiteral("表8")),
         .onlyIf = &ModuleChecks::assetsCheck},
        {.label = QStringLiteral("表6"), .sql = expenditureTotalsSql, .message = inconsistentSheet(QStringLiteral("表6"))},
        {.label = QStringLiteral("表6"),
         .sql = centralFundsSql,
         .message = QStringLiteral(" 页签名为[表6]的后续支出部分的各个科目的中央财政资金 应小于等于 合计。")},
        {.label = QStringLiteral("表7"), .sql = paymentsSql, .message = inconsistentSheet(QStringLiteral("表7"))},
    };
    return checks;
}

// Data type F before the shared cells: the seven detail sheets (one progress group), 表5-5 against
// the yearly tables, and 表5-6.
const QList<TableCheck>& yearSheetChecks()
{
    static const QList<TableCheck> checks = [] {
        QList<TableCheck> out;
        for (const DetailSheet& d : detailSheets()) {
            const QString label = QString::fromUtf8(d.label);
            out << TableCheck{.label = label,
                              .sql = [d] { return detailSheetSql(d); },
                              .message = inconsistentSheet(label),
                              .endsGroup = &d == &detailSheets().back()};
        }
        out << TableCheck{.label = QStringLiteral("表5-5"),
                          .sql = capitalConstructionSql,
                          .message =
                              QStringLiteral(" 数据表内部存在数据不一致情况，请切换到相应页签进行编辑保存以保证数据的正确性。")};
        out << TableCheck{
            .label = QStringLiteral("表5-6"), .sql = yearTotalsSql, .message = inconsistentSheet(QStringLiteral("表5-6"))};
        return out;
    }();
    return checks;
}

// Data type F after the shared cells: 表5.
const QList<TableCheck>& yearSummaryChecks()
{
    static const QList<TableCheck> checks{
        {.label = QStringLiteral("表5"), .sql = yearSummarySql, .message = inconsistentSheet(QStringLiteral("表5"))},
    };
    return checks;
}

// ---- Findings and the run of one call ----

// The findings of one call: codes "ot" + n counted from 1, and the flags they set.
class Findings {
public:
    Findings(vantrel::sheet::TCell* grid, int& line, bool& error, bool& warning)
        : grid_(grid), line_(line), error_(error), warning_(warning)
    {
    }
    void add(const QString& message, const QString& kind)
    {
        (kind == kError ? error_ : warning_) = true;
        TCommon::ShowErrMsg(grid_, line_, QStringLiteral("ot") + QString::number(++count_), message, kind);
    }

private:
    vantrel::sheet::TCell* grid_;
    int& line_;
    bool& error_;
    bool& warning_;
    int count_ = 0;
};

// Whether a check's statement (the project as ?1, the year as ?2) finds a row.
bool anyRowFor(TCommon& common, const QString& sql, const QString& sProjID, int iYear)
{
    DataSet ds(&Datam->cn);
    common.ExecSQLQuery(ds, sql, projectParameters(sql, sProjID, iYear));
    return !ds.eof();
}

// Thrown when the bank word list is missing: the checks end at once, after the message box.
struct BrokenWordList {};

// A field of 表1 and the finding its rule gives.
struct FieldRule {
    const char* field;
    QString message;
};

// The fixed checks of one project record (and year) of module N or M, in the order they run.
class FixedCheckRun {
public:
    FixedCheckRun(TCommon& common, const ModuleChecks& module, const QString& sProjID, int iYear, Findings& findings,
                  ProgressRun& progress)
        : common_(common), module_(module), sProjID_(sProjID), iYear_(iYear), findings_(findings), progress_(progress),
          prefix_(QStringLiteral("项目（课题）编号为") + sProjID)
    {}

    // Data types D and E.
    void runBaseRecord(const QString& sDataType)
    {
        checkBasicSheet(sDataType);
        if (module_.periodCheck)
            checkProjectPeriod(sDataType);
        progress_.step();
        checkPaymentOrgCodes();
        progress_.step();
        checkStaleYearSummary();
        progress_.step();
        runTable(duplicateChecks(), prefix_);
        if (sDataType == QStringLiteral("E"))
            runTable(baseTotalsChecks(), prefix_);
    }

    // Data type F: one project year.
    void runYear()
    {
        const QString prefix = prefix_ + QStringLiteral(" 分年度为") + QString::number(iYear_);
        runTable(yearSheetChecks(), prefix);
        if (!sharedCellsAgree())
            findings_.add(prefix +
                              QStringLiteral(" 数据表内部存在不一致情况，请在编辑状态下切换所有页签后保存，以保证数据的正确性。"),
                          kError);
        progress_.step();
        runTable(yearSummaryChecks(), prefix);
    }

private:
    // Every text is written with module N's names; module M reads its twins.
    QString tables(QString sql) const
    {
        if (module_.module == QStringLiteral("M"))
            sql.replace(QStringLiteral("BND"), QStringLiteral("BMD"));
        return sql;
    }
    void query(DataSet& ds, const QString& sql) { common_.ExecSQLQuery(ds, sql, projectParameters(sql, sProjID_, iYear_)); }
    // The project's rows of a statement table (module N's name) in the record's year.
    void openRows(DataSet& ds, const QString& table, const QString& order = QString())
    {
        query(ds, tables(QStringLiteral("select * from ") + table + QStringLiteral(" where sProjID=") + Q +
                         QStringLiteral(" and iYear=") + Y + order));
    }

    // The one loop of the consistency checks: each statement that finds a row gives its error.
    void runTable(const QList<TableCheck>& checks, const QString& prefix)
    {
        for (const TableCheck& check : checks) {
            if (check.onlyIf && !(module_.*check.onlyIf))
                continue;
            if (anyRowFor(common_, tables(check.sql()), sProjID_, iYear_))
                findings_.add(prefix + check.message, kError);
            if (check.endsGroup)
                progress_.step();
        }
    }

    // 表1: e-mail addresses, mobile numbers, the organisation code, the bank account and the
    // addresses, one progress group each; nothing when the sheet has no row.
    void checkBasicSheet(const QString& sDataType)
    {
        DataSet basic(&Datam->cn);
        openRows(basic, QStringLiteral("tBND") + sDataType + QStringLiteral("01"));
        if (basic.eof())
            return;
        checkEmails(basic);
        progress_.step();
        checkMobiles(basic);
        progress_.step();
        if (!TCommon::OrgCodeValid(basic.asString(QStringLiteral("C08")), basic.asString(QStringLiteral("C08F"))))
            findings_.add(kBasic + QStringLiteral("项目（课题）承担单位") + kOrgCodeAdvice, kError);
        progress_.step();
        checkBankAccount(basic);
        progress_.step();
        checkAddresses(basic);
        progress_.step();
    }

    void checkEmails(const DataSet& basic)
    {
        QList<FieldRule> rules{{"C23", QStringLiteral("项目（课题）负责人 电子邮箱填写错误")},
                               {"C30", QStringLiteral("项目（课题）联系人 电子邮箱填写错误")},
                               {"C35", QStringLiteral("财务部门负责人 电子邮箱填写错误")}};
        if (module_.extraAuditFields)
            rules << FieldRule{"C45", QStringLiteral("签字注册会计师 电子邮箱填写错误")};
        for (const FieldRule& r : rules) {
            const QString value = basic.asString(QString::fromLatin1(r.field));
            if (!value.trimmed().isEmpty() && !TCommon::EmailValid(value))
                findings_.add(kBasic + r.message, kError);
        }
    }

    void checkMobiles(const DataSet& basic)
    {
        const FieldRule rules[] = {{"C22", QStringLiteral("相关责任人中项目（课题）负责人 手机号码填写错误")},
                                   {"C28", QStringLiteral("相关责任人中项目（课题）联系人 手机号码填写错误")},
                                   {"C34", QStringLiteral("相关责任人中财务部门负责人 手机号码填写错误")}};
        for (const FieldRule& r : rules) {
            const QString value = basic.asString(QString::fromLatin1(r.field));
            if (!value.trimmed().isEmpty() && !TCommon::MobileValid(value))
                findings_.add(kBasic + r.message, kWarning);
        }
    }

    void checkBankAccount(const DataSet& basic)
    {
        const QString bank = basic.asString(QStringLiteral("C11"));
        const QString number = basic.asString(QStringLiteral("C12"));
        if (bank.trimmed().isEmpty() || number.trimmed().isEmpty())
            return;
        int code = 0;
        const QString mask = common_.VerifyAccountInfo(bank, number, -1, code);
        if (code == -1)
            throw BrokenWordList{};
        if (code > 1)
            findings_.add(kBasic + QStringLiteral("课题承担单位") + TCommon::AccountMessage(mask), kWarning);
    }

    void checkAddresses(const DataSet& basic)
    {
        QList<FieldRule> rules{{"C16", QStringLiteral("课题承担单位通信地址不能为空")},
                               {"C25", QStringLiteral("项目（课题）负责人通信地址不能为空")}};
        if (module_.extraAuditFields)
            rules << FieldRule{"C37", QStringLiteral("会计师事务所通信地址不能为空")};
        for (const FieldRule& r : rules)
            if (basic.asString(QString::fromLatin1(r.field)).isEmpty())
                findings_.add(kBasic + r.message, kError);
    }

    // The cover's dates against the first and last year of the project and its descendants.
    void checkProjectPeriod(const QString& sDataType)
    {
        DataSet cover(&Datam->cn);
        openRows(cover, QStringLiteral("TBND") + sDataType + QStringLiteral("0"));
        if (cover.eof())
            return;
        // The expense years of the subtree's projects (the rows of vProjYear with a year), read from
        // the tables by their keys: the view is a union, which a condition on the ID does not reach,
        // so that it would read every project of the workbook for each record.
        DataSet years(&Datam->cn);
        query(years, QStringLiteral("select max(y.iYear) as iMaxYear, min(y.iYear) as iMinYear from tProjYear y "
                                    "join tProjInfo p on p.sProjID = y.sProjID and p.iYearLX = y.iYearLX where ") +
                         inSubtreeSql(QStringLiteral("y.sProjID"), Q) + QStringLiteral(" and y.iYear<>0"));
        if (years.eof())
            return;
        if (yearOfDate(cover, "F05") != yearBound(years, "iMinYear"))
            findings_.add(QStringLiteral("[封面]的项目（课题）起始日期和项目实际实施期间不符合"), kError);
        if (yearOfDate(cover, "F06") != yearBound(years, "iMaxYear"))
            findings_.add(QStringLiteral("[封面]的项目（课题）结束日期和项目实际实施期间不符合"), kError);
    }
    // The year of a cover date; -1 for an empty date, so that it never equals a year.
    static int yearOfDate(const DataSet& cover, const char* name)
    {
        const vantrel::db::Field f = cover.field(QString::fromLatin1(name));
        return f.isNull() || f.asFloat() == 0 ? -1 : vantrel::db::fromDayNumber(f.asFloat()).date().year();
    }
    // The first or last year of the project; -2 when it has none, so that it never equals a date's year.
    static int yearBound(const DataSet& years, const char* name)
    {
        const vantrel::db::Field f = years.field(QString::fromLatin1(name));
        return f.isNull() ? -2 : f.asInteger();
    }

    // 表7: the organisation code of every payment row.
    void checkPaymentOrgCodes()
    {
        DataSet payments(&Datam->cn);
        openRows(payments, QStringLiteral("tBNDE08"), QStringLiteral(" order by iRowID"));
        for (payments.first(); !payments.eof(); payments.next())
            if (!TCommon::OrgCodeValid(payments.asString(QStringLiteral("C02")), payments.asString(QStringLiteral("C0201"))))
                findings_.add(QStringLiteral("[项目(课题)经费对外拨付明细表（表7）]第") +
                                  payments.asString(QStringLiteral("iRowID")) + QStringLiteral("行") + kOrgCodeAdvice,
                              kError);
    }

    // Yearly data changed since 表6 was last refreshed.
    void checkStaleYearSummary()
    {
        QString stale;
        int result = 0;
        common_.GetDataStatusValue(sProjID_, gsTaskCode, gsModuleCode, TCommon::StatusYearDetailChanged, stale, result);
        if (result == 1 && stale == QStringLiteral("1"))
            findings_.add(
                QStringLiteral(
                    "由于您修改了分年度明细数据，导致汇总数据可能出现不一致，请先切换到表6，然后再审核，系统会自动校核数据。"),
                kError);
    }

    // Cells shown by a detail sheet and a yearly table hold the same value in both; the comparison
    // stops at the first pair that differs.
    bool sharedCellsAgree()
    {
        const QPair<const char*, int> sheets[] = {{"表5-1-1", 13}, {"表5-1-2", 14}, {"表5-1-3", 15}, {"表5-2", 16},
                                                  {"表5-3", 17},   {"表5-4", 18},   {"表5-6", 20}};
        for (const auto& [label, table] : sheets) {
            const QString TF =
                tables(QStringLiteral("tBNDF") + QString::number(table) + (table == 20 ? QString() : QStringLiteral("F")));
            for (const int other : {1, 2, 3, 5, 6, 7, 9, 10, 11})
                if (!sameSharedCells(QString::fromUtf8(label), TF, tables(QStringLiteral("tBNDF") + two(other))))
                    return false;
        }
        return true;
    }
    bool sameSharedCells(const QString& sheet, const QString& first, const QString& second)
    {
        return module_.module == QStringLiteral("M") ? common_.VerifyRelationByTag_M(sProjID_, iYear_, sheet, first, second)
                                                     : common_.VerifyRelationByTag_N(sProjID_, iYear_, sheet, first, second);
    }

    TCommon& common_;
    const ModuleChecks& module_;
    const QString sProjID_;
    const int iYear_;
    Findings& findings_;
    ProgressRun& progress_;
    const QString prefix_;
};

// A block of 附表2 (module P): its fixed-part columns against the three unit tables and the block
// total against its four parts.
struct AcceptanceBlock {
    int tables[3];
    int firstColumn;
    const char* part;
};

const AcceptanceBlock kAcceptanceBlocks[] = {
    {.tables = {1, 7, 13}, .firstColumn = 1, .part = "预算批复数"},
    {.tables = {2, 8, 14}, .firstColumn = 6, .part = "预算调整数"},
    {.tables = {3, 9, 15}, .firstColumn = 11, .part = "财务验收认定支出"},
    {.tables = {5, 11, 17}, .firstColumn = 21, .part = "财务验收认定后续支出"},
};

QString acceptanceBlockSql(const AcceptanceBlock& b)
{
    QString from = QStringLiteral("tBPDE01F");
    QString join;
    for (int t : b.tables) {
        from += QStringLiteral(",tBPDE") + two(t);
        join += QStringLiteral(" and tBPDE01F.sProjID = tBPDE") + two(t) + QStringLiteral(".sProjID");
    }
    const auto fixedCell = [](int c) { return amount(QStringLiteral("tBPDE01F.F") + two(c)); };
    QStringList terms;
    for (int j = 1; j <= 5; ++j) {
        QStringList sum;
        for (int t : b.tables)
            sum << leafSum(QStringLiteral("tBPDE") + two(t), two(j));
        terms << ne(fixedCell(b.firstColumn + j - 1), sum.join(QLatin1Char('+')));
    }
    terms << ne(fixedCell(b.firstColumn), fixedCell(b.firstColumn + 1) + QLatin1Char('+') + fixedCell(b.firstColumn + 2) +
                                              QLatin1Char('+') + fixedCell(b.firstColumn + 3) + QLatin1Char('+') +
                                              fixedCell(b.firstColumn + 4));
    return QStringLiteral("select tBPDE01F.sProjID from ") + from + QStringLiteral(" where tBPDE01F.sProjID = ") + Q + join +
           QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

} // namespace

bool TCommon::VerifyOtherRelations_N(const QString& sProjID, int iYear, const QString& sDataType,
                                     vantrel::sheet::TCell* CellGrid, int& iCurrentLine, bool& bError, bool& bWarning)
{
    return verifyOtherRelations(QStringLiteral("N"), sProjID, iYear, sDataType, CellGrid, iCurrentLine, bError, bWarning);
}

bool TCommon::VerifyOtherRelations_M(const QString& sProjID, int iYear, const QString& sDataType,
                                     vantrel::sheet::TCell* CellGrid, int& iCurrentLine, bool& bError, bool& bWarning)
{
    return verifyOtherRelations(QStringLiteral("M"), sProjID, iYear, sDataType, CellGrid, iCurrentLine, bError, bWarning);
}

bool TCommon::verifyOtherRelations(const QString& sModuleCode, const QString& sProjID, int iYear, const QString& sDataType,
                                   vantrel::sheet::TCell* CellGrid, int& iCurrentLine, bool& bError, bool& bWarning)
{
    if (sDataType != QStringLiteral("D") && sDataType != QStringLiteral("E") && sDataType != QStringLiteral("F"))
        return true;
    const ModuleChecks& module = sModuleCode == QStringLiteral("M") ? kModuleM : kModuleN;
    Findings findings(CellGrid, iCurrentLine, bError, bWarning);
    ProgressRun progress(QStringLiteral("正在审核特殊数据关系..."), module.progressMaximum);
    FixedCheckRun run(*this, module, sProjID, iYear, findings, progress);
    try {
        if (sDataType == QStringLiteral("F"))
            run.runYear();
        else
            run.runBaseRecord(sDataType);
        return true;
    } catch (const BrokenWordList&) {
        bError = true;
        progress.finish();
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle,
                                   QStringLiteral("数据访问错误,请在＂系统功能＂中更新审核信息后再进行审核"));
        return false;
    } catch (...) {
        bError = true;
        RecordClientError(QStringLiteral("COMMON"), QStringLiteral("TCommon.VerifyOtherRelations"),
                          exceptionText(std::current_exception()));
        return false;
    }
}

bool TCommon::VerifyOtherRelations_P(const QString& sProjID, int, const QString& sDataType, vantrel::sheet::TCell* CellGrid,
                                     int& iCurrentLine, bool& bError, bool& bWarning)
{
    if (sDataType != QStringLiteral("D") && sDataType != QStringLiteral("E"))
        return true;
    const auto anyRow = [&](const QString& sql) { return anyRowFor(*this, sql, sProjID, 0); };
    const QString prefix = QStringLiteral("项目（课题）编号为") + sProjID;
    Findings findings(CellGrid, iCurrentLine, bError, bWarning);
    ProgressRun progress(QStringLiteral("正在审核特殊数据关系..."), 5);
    try {
        if (anyRow(duplicateSql(QStringLiteral("tBPDD0"), QStringLiteral("tBPDE0"))))
            findings.add(prefix + duplicateRows(QStringLiteral("封面")), kError);
        progress.step();
        if (sDataType != QStringLiteral("E"))
            return true;
        for (const AcceptanceBlock& b : kAcceptanceBlocks) {
            if (anyRow(acceptanceBlockSql(b)))
                findings.add(prefix + QStringLiteral(" 页签名为[附表2]的数据表的“") + QString::fromUtf8(b.part) +
                                 QStringLiteral("”部分存在数据不一致情况，请切换到相应页签进行编辑保存以保证数据的正确性。"),
                             kError);
            progress.step();
        }
        return true;
    } catch (...) {
        bError = true;
        RecordClientError(QStringLiteral("COMMON"), QStringLiteral("TCommon.VerifyOtherRelations"),
                          exceptionText(std::current_exception()));
        return false;
    }
}
