// The fixed audit checks written into the program: field rules on 表1, the project period, the
// organisation codes of 表7, the stale yearly summary, duplicate rows and the internal consistency
// of the statement tables. Modules N and M run one implementation (M reads its tB M D twins and
// differs in a few steps, see ModuleChecks); module P has its own short list.

#include "Common.h"

#include "AuditSql.h"
#include "DayNumber.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "Progress.h"
#include "Prompts.h"
#include "PublicVar.h"

using vantrel::db::DataSet;

namespace {

const QString kError = QStringLiteral("请修改");
const QString kWarning = QStringLiteral("请核实");
const QString kBasic = QStringLiteral("[项目(课题)基本情况表（表1）]");
const QString kInconsistent = QStringLiteral("的数据表内部存在数据不一致情况，请切换到相应页签进行编辑保存以保证数据的正确性。");

// What module M does differently from module N.
struct ModuleChecks {
    QString module;
    int progressMaximum;
    bool extraAuditFields;   // 表1 C45 (accountant's e-mail) and C37 (firm's address)
    bool periodCheck;        // the cover's dates against the project's years
    bool assetsCheck;        // 表8
};

const ModuleChecks kModuleN{QStringLiteral("N"), 18, false, true, true};
const ModuleChecks kModuleM{QStringLiteral("M"), 16, true, false, false};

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
    const ModuleChecks& mc = sModuleCode == QStringLiteral("M") ? kModuleM : kModuleN;
    // Every text below is written with module N's names; module M reads its twins.
    const auto tb = [&](QString sql) {
        if (mc.module == QStringLiteral("M"))
            sql.replace(QStringLiteral("BND"), QStringLiteral("BMD"));
        return sql;
    };
    // The statements name the project and the year as parameters; one prepared statement serves a batch.
    const QString Q = QStringLiteral("?1");
    const QString Y = QStringLiteral("?2");
    const auto anyRow = [&](const QString& sql) { return anyRowFor(*this, sql, sProjID, iYear); };
    const auto query = [&](DataSet& ds, const QString& sql) { ExecSQLQuery(ds, sql, projectParameters(sql, sProjID, iYear)); };
    const QString prefix = QStringLiteral("项目（课题）编号为") + sProjID;
    Findings findings(CellGrid, iCurrentLine, bError, bWarning);
    ProgressRun progress(QStringLiteral("正在审核特殊数据关系..."), mc.progressMaximum);
    try {
        if (sDataType != QStringLiteral("F")) {
            const QString T = sDataType; // D or E
            // D1 to D7: the basic-information sheet.
            DataSet basic(&Datam->cn);
            query(basic, tb(QStringLiteral("select * from tBND") + T + QStringLiteral("01 where sProjID=") + Q +
                            QStringLiteral(" and iYear=") + Y));
            if (!basic.eof()) {
                const auto field = [&](const char* name) { return basic.asString(QString::fromLatin1(name)); };
                struct Rule {
                    const char* field;
                    QString message;
                };
                QList<Rule> emails{{"C23", QStringLiteral("项目（课题）负责人 电子邮箱填写错误")},
                                   {"C30", QStringLiteral("项目（课题）联系人 电子邮箱填写错误")},
                                   {"C35", QStringLiteral("财务部门负责人 电子邮箱填写错误")}};
                if (mc.extraAuditFields)
                    emails << Rule{"C45", QStringLiteral("签字注册会计师 电子邮箱填写错误")};
                for (const Rule& r : emails)
                    if (!field(r.field).trimmed().isEmpty() && !EmailValid(field(r.field)))
                        findings.add(kBasic + r.message, kError);
                progress.step();
                const Rule mobiles[] = {{"C22", QStringLiteral("相关责任人中项目（课题）负责人 手机号码填写错误")},
                                        {"C28", QStringLiteral("相关责任人中项目（课题）联系人 手机号码填写错误")},
                                        {"C34", QStringLiteral("相关责任人中财务部门负责人 手机号码填写错误")}};
                for (const Rule& r : mobiles)
                    if (!field(r.field).trimmed().isEmpty() && !MobileValid(field(r.field)))
                        findings.add(kBasic + r.message, kWarning);
                progress.step();
                if (!OrgCodeValid(field("C08"), field("C08F")))
                    findings.add(kBasic + QStringLiteral("项目（课题）承担单位组织机构代码不符合要求，请输入有效的9位组织机构代码，"
                                                         "如果是字母请输入大写格式，如果单位性质特殊，请填入“00000000-0”"),
                                 kError);
                progress.step();
                if (!field("C11").trimmed().isEmpty() && !field("C12").trimmed().isEmpty()) {
                    int code = 0;
                    const QString mask = VerifyAccountInfo(field("C11"), field("C12"), -1, code);
                    if (code == -1)
                        throw BrokenWordList{};
                    if (code > 1)
                        findings.add(kBasic + QStringLiteral("课题承担单位") + AccountMessage(mask), kWarning);
                }
                progress.step();
                QList<Rule> addresses{{"C16", QStringLiteral("课题承担单位通信地址不能为空")},
                                      {"C25", QStringLiteral("项目（课题）负责人通信地址不能为空")}};
                if (mc.extraAuditFields)
                    addresses << Rule{"C37", QStringLiteral("会计师事务所通信地址不能为空")};
                for (const Rule& r : addresses)
                    if (field(r.field).isEmpty())
                        findings.add(kBasic + r.message, kError);
                progress.step();
            }
            // D8: the cover's dates against the first and last year of the project.
            if (mc.periodCheck) {
                DataSet cover(&Datam->cn);
                query(cover, tb(QStringLiteral("select * from TBND") + T + QStringLiteral("0 where sProjID=") + Q +
                                QStringLiteral(" and iYear=") + Y));
                if (!cover.eof()) {
                    DataSet years(&Datam->cn);
                    query(years, QStringLiteral("select max(iYear) as iMaxYear, min(iYear) as iMinYear from vProjYear "
                                                "where substr(sProjID,1,") +
                                     QString::number(sProjID.size()) + QStringLiteral(")=") + Q +
                                     QStringLiteral(" and iYear<>0 and iYear is not null"));
                    if (!years.eof()) {
                        const auto yearOf = [&](const char* name) {
                            const vantrel::db::Field f = cover.field(QString::fromLatin1(name));
                            return f.isNull() || f.asFloat() == 0 ? -1 : vantrel::db::fromDayNumber(f.asFloat()).date().year();
                        };
                        const auto bound = [&](const char* name) {
                            const vantrel::db::Field f = years.field(QString::fromLatin1(name));
                            return f.isNull() ? -2 : f.asInteger();
                        };
                        if (yearOf("F05") != bound("iMinYear"))
                            findings.add(QStringLiteral("[封面]的项目（课题）起始日期和项目实际实施期间不符合"), kError);
                        if (yearOf("F06") != bound("iMaxYear"))
                            findings.add(QStringLiteral("[封面]的项目（课题）结束日期和项目实际实施期间不符合"), kError);
                    }
                }
            }
            progress.step();
            // D9: organisation codes of 表7.
            DataSet payments(&Datam->cn);
            query(payments, tb(QStringLiteral("select * from tBNDE08 where sProjID=") + Q + QStringLiteral(" and iYear=") + Y +
                               QStringLiteral(" order by iRowID")));
            for (payments.first(); !payments.eof(); payments.next())
                if (!OrgCodeValid(payments.asString(QStringLiteral("C02")), payments.asString(QStringLiteral("C0201"))))
                    findings.add(QStringLiteral("[项目(课题)经费对外拨付明细表（表7）]第") + payments.asString(QStringLiteral("iRowID")) +
                                     QStringLiteral("行组织机构代码不符合要求，请输入有效的9位组织机构代码，如果是字母请输入大写格式，"
                                                    "如果单位性质特殊，请填入“00000000-0”"),
                                 kError);
            progress.step();
            // D10: yearly data changed since 表6 was last refreshed.
            QString stale;
            int result = 0;
            GetDataStatusValue(sProjID, gsTaskCode, gsModuleCode, StatusYearDetailChanged, stale, result);
            if (result == 1 && stale == QStringLiteral("1"))
                findings.add(QStringLiteral("由于您修改了分年度明细数据，导致汇总数据可能出现不一致，请先切换到表6，然后再审核，系统会自动校核数据。"),
                             kError);
            progress.step();
            // D11: the project twice on the cover or on 表1 (once as summary, once as base data).
            const QString dup = QStringLiteral(")v where v.sProjID = ") + Q + QStringLiteral(" group by v.sProjID having count(v.sProjID) > 1");
            if (anyRow(
                    tb(QStringLiteral("select v.sProjID from (select sProjID from TBNDD0 union all select sProjID from TBNDE0") +
                       dup)))
                findings.add(prefix + QStringLiteral(" 页签名为[封面]的数据表内部存在数据冗余情况，请进行检查。"), kError);
            if (anyRow(tb(
                    QStringLiteral("select v.sProjID from (select sProjID from tBNDD01 union all select sProjID from tBNDE01") +
                    dup)))
                findings.add(prefix + QStringLiteral(" 页签名为[表1]的数据表内部存在数据冗余情况，请进行检查。"), kError);
            progress.step();
            if (sDataType == QStringLiteral("E")) {
                // E1: 表8, the list against its totals.
                if (mc.assetsCheck) {
                    const QString sql =
                        QStringLiteral(
                            "select TBNDE09F.sProjID from TBNDE09F left join (select sProjID, sum(F05) as F05Sum from TBNDE09 "
                            "where iYear=0 and sProjID = ?1 group by sProjID)v on TBNDE09F.sProjID = v.sProjID where "
                            "TBNDE09F.sProjID = ") +
                        Q + QStringLiteral(" and TBNDE09F.iYear=0 and (") +
                        ne(QStringLiteral("TBNDE09F.F0305"), QStringLiteral("v.F05Sum + TBNDE09F.F0205")) +
                        QStringLiteral(" or ") + ne(QStringLiteral("TBNDE09F.F0105"), QStringLiteral("v.F05Sum")) +
                        QStringLiteral(") union select TBNDE09F.sProjID from TBNDE09F left join TBNDE09 on TBNDE09F.sProjID = "
                                       "TBNDE09.sProjID "
                                       "where TBNDE09F.sProjID = ") +
                        Q + QStringLiteral(" and round(TBNDE09F.F0105,2)>0 and TBNDE09.sProjID is null");
                    if (anyRow(sql))
                        findings.add(prefix + QStringLiteral(" 页签名为[表8]") + kInconsistent, kError);
                    progress.step();
                }
                // E2: 表6 later expenditure totals against the three unit groups.
                QStringList parts;
                for (const QString& cc : {QStringLiteral("01"), QStringLiteral("02")}) {
                    parts << QStringLiteral(
                                 "select tBNDE01F.sProjID from tBNDE01F,tBNDE02,tBNDE04,tBNDE06 where tBNDE01F.sProjID = ") +
                                 Q +
                                 QStringLiteral(
                                     " and tBNDE01F.sProjID = tBNDE02.sProjID and tBNDE01F.sProjID = tBNDE04.sProjID"
                                     " and tBNDE01F.sProjID = tBNDE06.sProjID and tBNDE01F.iYear = 0 and tBNDE02.iYear = 0"
                                     " and tBNDE04.iYear = 0 and tBNDE06.iYear = 0 and ") +
                                 ne(amount(QStringLiteral("tBNDE01F.F") +
                                           (cc == QStringLiteral("01") ? QStringLiteral("07") : QStringLiteral("08"))),
                                    leafSum(QStringLiteral("tBNDE02"), cc) + QLatin1Char('+') +
                                        leafSum(QStringLiteral("tBNDE04"), cc) + QLatin1Char('+') +
                                        leafSum(QStringLiteral("tBNDE06"), cc));
                }
                if (anyRow(tb(parts.join(QStringLiteral(" union ")))))
                    findings.add(prefix + QStringLiteral(" 页签名为[表6]") + kInconsistent, kError);
                progress.step();
                // E3: central funds of a subject never above its total.
                parts.clear();
                for (const QString& t : {QStringLiteral("tBNDE02"), QStringLiteral("tBNDE04"), QStringLiteral("tBNDE06")}) {
                    QStringList terms;
                    for (int r = 4; r <= 24; ++r)
                        if (r != 16)
                            terms << QStringLiteral("(round(F") + two(r) + QStringLiteral("02,2)>round(F") + two(r) + QStringLiteral("01,2))");
                    parts << QStringLiteral("select sProjID from ") + t + QStringLiteral(" where sProjID = ") + Q +
                                 QStringLiteral(" and iYear = 0 and (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
                }
                if (anyRow(tb(parts.join(QStringLiteral(" union ")))))
                    findings.add(prefix + QStringLiteral(" 页签名为[表6]的后续支出部分的各个科目的中央财政资金 应小于等于 合计。"), kError);
                progress.step();
                // E4: 表7, the list against its total line and each total against its four parts.
                QStringList sums, diffs;
                for (int c = 3; c <= 17; ++c) {
                    sums << QStringLiteral("sum(F") + two(c) + QStringLiteral(") as F") + two(c) + QStringLiteral("Sum");
                    diffs << ne(QStringLiteral("tBNDE08F.F01") + two(c), QStringLiteral("v.F") + two(c) + QStringLiteral("Sum"));
                }
                const QString sql =
                    QStringLiteral("select tBNDE08F.sProjID from tBNDE08F left join (select sProjID, ") +
                    sums.join(QStringLiteral(", ")) + QStringLiteral(" from tBNDE08 where iYear=0 and sProjID = ") + Q +
                    QStringLiteral(" group by sProjID)v on tBNDE08F.sProjID = v.sProjID where tBNDE08F.sProjID = ") + Q +
                    QStringLiteral(" and tBNDE08F.iYear=0 and (") + diffs.join(QStringLiteral(" or ")) +
                    QStringLiteral(") union select sProjID from tBNDE08F where sProjID = ") + Q +
                    QStringLiteral(" and iYear=0 and (") +
                    ne(QStringLiteral("F0108"), QStringLiteral("F0109+F0110+F0111+F0112")) + QStringLiteral(" or ") +
                    ne(QStringLiteral("F0113"), QStringLiteral("F0114+F0115+F0116+F0117")) + QStringLiteral(" or ") +
                    ne(QStringLiteral("F0103"), QStringLiteral("F0104+F0105+F0106+F0107")) +
                    QStringLiteral(
                        ") union select tBNDE08F.sProjID from tBNDE08F left join tBNDE08 on tBNDE08F.sProjID = tBNDE08.sProjID "
                        "where tBNDE08F.sProjID = ") +
                    Q + QStringLiteral(" and round(tBNDE08F.F0103,2)>0 and tBNDE08.sProjID is null");
                if (anyRow(tb(sql)))
                    findings.add(prefix + QStringLiteral(" 页签名为[表7]") + kInconsistent, kError);
                progress.step();
            }
            return true;
        }

        // Data type F: one project year.
        const QString fprefix = prefix + QStringLiteral(" 分年度为") + QString::number(iYear);
        struct Detail {
            const char* label;
            int table;
            QList<int> columns; // the 15 columns in order
            int firstGroup;     // first of the three group totals (each followed by its four parts)
        };
        const auto range = [](int from, int to) {
            QList<int> out;
            for (int c = from; c <= to; ++c)
                out << c;
            return out;
        };
        const Detail details[] = {
            {"表5-1-1", 13, range(8, 22), 8},
            {"表5-1-2", 14, range(8, 20) + QList<int>{6, 7}, 6},
            {"表5-1-3", 15, range(8, 22), 8},
            {"表5-2", 16, range(8, 18) + range(4, 7), 4},
            {"表5-3", 17, range(8, 19) + range(5, 7), 5},
            {"表5-4", 18, range(8, 18) + range(4, 7), 4},
            {"表5-5", 19, QList<int>{23} + range(9, 22), 9},
        };
        // F1: each detail sheet, its fixed part against its rows and its totals against their parts.
        for (const Detail& d : details) {
            const QString TF = QStringLiteral("tBNDF") + QString::number(d.table) + QLatin1Char('F');
            const QString T = QStringLiteral("tBNDF") + QString::number(d.table);
            const QString key = QStringLiteral(" where ") + TF + QStringLiteral(".sProjID = ") + Q + QStringLiteral(" and ") + TF +
                                QStringLiteral(".iYear = ") + Y;
            QStringList sums, vsRows, vsFixed;
            for (int c : d.columns) {
                const QString cc = two(c);
                sums << QStringLiteral("sum(F") + cc + QStringLiteral(") as F") + cc + QStringLiteral("Sum");
                vsRows << ne(TF + QStringLiteral(".F04") + cc, QStringLiteral("v.F") + cc + QStringLiteral("Sum"));
                vsFixed << ne(QStringLiteral("F04") + cc, QStringLiteral("F01") + cc + QStringLiteral("+F02") + cc + QStringLiteral("+F03") + cc);
            }
            QStringList groups;
            for (int g = 0; g < 3; ++g) {
                const int t = d.firstGroup + 5 * g;
                groups << ne(QStringLiteral("F04") + two(t), QStringLiteral("F04") + two(t + 1) + QStringLiteral("+F04") + two(t + 2) +
                                                                 QStringLiteral("+F04") + two(t + 3) + QStringLiteral("+F04") + two(t + 4));
            }
            const QString sql =
                QStringLiteral("select ") + TF + QStringLiteral(".sProjID, ") + TF + QStringLiteral(".iYear from ") + TF +
                QStringLiteral(" left join (select sProjID, iYear, ") + sums.join(QStringLiteral(", ")) +
                QStringLiteral(" from ") + T + QStringLiteral(" where sProjID = ") + Q + QStringLiteral(" and iYear = ") + Y +
                QStringLiteral(" group by sProjID,iYear)v on ") + TF + QStringLiteral(".sProjID = v.sProjID and ") + TF +
                QStringLiteral(".iYear = v.iYear") + key + QStringLiteral(" and (") + vsRows.join(QStringLiteral(" or ")) +
                QStringLiteral(")") + QStringLiteral(" union select sProjID, iYear from ") + TF + key + QStringLiteral(" and (") +
                vsFixed.join(QStringLiteral(" or ")) + QStringLiteral(") union select sProjID, iYear from ") + TF + key +
                QStringLiteral(" and (") + groups.join(QStringLiteral(" or ")) + QStringLiteral(") union select ") + TF +
                QStringLiteral(".sProjID, ") + TF + QStringLiteral(".iYear from ") + TF + QStringLiteral(" left join ") + T +
                QStringLiteral(" on ") + TF + QStringLiteral(".sProjID = ") + T + QStringLiteral(".sProjID and ") + TF +
                QStringLiteral(".iYear = ") + T + QStringLiteral(".iYear") + key + QStringLiteral(" and round(") + TF +
                QStringLiteral(".F04") + two(d.firstGroup) + QStringLiteral(",2)>0 and ") + T +
                QStringLiteral(".sProjID is null");
            if (anyRow(tb(sql)))
                findings.add(fprefix + QStringLiteral(" 页签名为[") + QString::fromUtf8(d.label) + QLatin1Char(']') + kInconsistent, kError);
        }
        progress.step();
        // F2: 表5-5 (capital construction) against row 16 of the yearly tables.
        {
            const QPair<int, const char*> pairs[] = {{1, "F0109"}, {2, "F0114"}, {3, "F0119"}, {5, "F0209"}, {6, "F0214"},
                                                     {7, "F0219"}, {9, "F0309"}, {10, "F0314"}, {11, "F0319"}};
            QStringList parts;
            for (const auto& [n, cell] : pairs) {
                const QString T = QStringLiteral("tBNDF") + two(n);
                parts << QStringLiteral("select tBNDF19F.sProjID,tBNDF19F.iYear from tBNDF19F,") + T + QStringLiteral(" where tBNDF19F.sProjID = ") +
                             T + QStringLiteral(".sProjID and tBNDF19F.iYear = ") + T + QStringLiteral(".iYear and tBNDF19F.sProjID = ") + Q +
                             QStringLiteral(" and tBNDF19F.iYear = ") + Y + QStringLiteral(" and ") +
                             ne(QStringLiteral("tBNDF19F.") + QString::fromLatin1(cell), T + QStringLiteral(".F1601"));
            }
            if (anyRow(tb(parts.join(QStringLiteral(" union ")))))
                findings.add(fprefix + QStringLiteral(" 数据表内部存在数据不一致情况，请切换到相应页签进行编辑保存以保证数据的正确性。"), kError);
        }
        progress.step();
        // F3: 表5-6, each total over the three groups and over its four parts.
        {
            QStringList terms;
            for (int block = 0; block < 3; ++block) {
                const int first = 1 + 5 * block;
                for (int c = first; c < first + 5; ++c)
                    terms << ne(QStringLiteral("F04") + two(c),
                                QStringLiteral("F01") + two(c) + QStringLiteral("+F02") + two(c) + QStringLiteral("+F03") + two(c));
                terms << ne(QStringLiteral("F04") + two(first), QStringLiteral("F04") + two(first + 1) + QStringLiteral("+F04") + two(first + 2) +
                                                                    QStringLiteral("+F04") + two(first + 3) + QStringLiteral("+F04") + two(first + 4));
            }
            if (anyRow(tb(QStringLiteral("select sProjID, iYear from tBNDF20 where sProjID = ") + Q +
                          QStringLiteral(" and iYear = ") + Y + QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) +
                          QLatin1Char(')'))))
                findings.add(fprefix + QStringLiteral(" 页签名为[表5-6]") + kInconsistent, kError);
        }
        progress.step();
        // F4: cells shown by a detail sheet and a yearly table hold the same value in both.
        {
            const QPair<const char*, int> sheets[] = {{"表5-1-1", 13}, {"表5-1-2", 14}, {"表5-1-3", 15}, {"表5-2", 16},
                                                      {"表5-3", 17},   {"表5-4", 18},   {"表5-6", 20}};
            bool equal = true;
            for (const auto& [label, table] : sheets) {
                const QString TF = tb(QStringLiteral("tBNDF") + QString::number(table) + (table == 20 ? QString() : QStringLiteral("F")));
                for (const int other : {1, 2, 3, 5, 6, 7, 9, 10, 11}) {
                    const QString T = tb(QStringLiteral("tBNDF") + two(other));
                    equal = mc.module == QStringLiteral("M")
                                ? VerifyRelationByTag_M(sProjID, iYear, QString::fromUtf8(label), TF, T)
                                : VerifyRelationByTag_N(sProjID, iYear, QString::fromUtf8(label), TF, T);
                    if (!equal)
                        break;
                }
                if (!equal)
                    break;
            }
            if (!equal)
                findings.add(fprefix + QStringLiteral(" 数据表内部存在不一致情况，请在编辑状态下切换所有页签后保存，以保证数据的正确性。"), kError);
        }
        progress.step();
        // F5: 表5's grand totals against the three unit groups and against their parts.
        {
            QStringList parts;
            const int tables[3][3] = {{1, 5, 9}, {2, 6, 10}, {3, 7, 11}};
            for (int part = 0; part < 3; ++part) {
                const QString total = amount(QStringLiteral("tBNDF01F.F") + two(1 + 5 * part));
                QString from = QStringLiteral("tBNDF01F");
                QString join;
                QStringList sum;
                for (int t : tables[part]) {
                    const QString T = QStringLiteral("tBNDF") + two(t);
                    from += QLatin1Char(',') + T;
                    join += QStringLiteral(" and tBNDF01F.sProjID = ") + T + QStringLiteral(".sProjID and tBNDF01F.iYear = ") + T + QStringLiteral(".iYear");
                    sum << leafSum(T, QStringLiteral("01"));
                }
                QStringList inner;
                for (int k = 2; k <= 5; ++k)
                    inner << amount(QStringLiteral("tBNDF01F.F") + two(k + 5 * part));
                parts << QStringLiteral("select tBNDF01F.sProjID, tBNDF01F.iYear from ") + from + QStringLiteral(" where tBNDF01F.sProjID = ") + Q +
                             QStringLiteral(" and tBNDF01F.iYear = ") + Y + join + QStringLiteral(" and (") + ne(total, sum.join(QLatin1Char('+'))) +
                             QStringLiteral(" or ") + ne(total, inner.join(QLatin1Char('+'))) + QLatin1Char(')');
            }
            if (anyRow(tb(parts.join(QStringLiteral(" union ")))))
                findings.add(fprefix + QStringLiteral(" 页签名为[表5]") + kInconsistent, kError);
        }
        progress.step();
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
    const QString Q = QStringLiteral("?1");
    const auto anyRow = [&](const QString& sql) { return anyRowFor(*this, sql, sProjID, 0); };
    const QString prefix = QStringLiteral("项目（课题）编号为") + sProjID;
    Findings findings(CellGrid, iCurrentLine, bError, bWarning);
    ProgressRun progress(QStringLiteral("正在审核特殊数据关系..."), 5);
    try {
        if (anyRow(QStringLiteral("select v.sProjID from (select sProjID from tBPDD0 union all select sProjID from tBPDE0)v "
                                  "where v.sProjID = ") +
                   Q + QStringLiteral(" group by v.sProjID having count(v.sProjID) > 1")))
            findings.add(prefix + QStringLiteral(" 页签名为[封面]的数据表内部存在数据冗余情况，请进行检查。"), kError);
        progress.step();
        if (sDataType != QStringLiteral("E"))
            return true;
        struct Block {
            int tables[3];
            int firstColumn;
            const char* part;
        };
        const Block blocks[] = {{{1, 7, 13}, 1, "预算批复数"},
                                {{2, 8, 14}, 6, "预算调整数"},
                                {{3, 9, 15}, 11, "财务验收认定支出"},
                                {{5, 11, 17}, 21, "财务验收认定后续支出"}};
        for (const Block& b : blocks) {
            QString from = QStringLiteral("tBPDE01F");
            QString join;
            for (int t : b.tables) {
                from += QStringLiteral(",tBPDE") + two(t);
                join += QStringLiteral(" and tBPDE01F.sProjID = tBPDE") + two(t) + QStringLiteral(".sProjID");
            }
            QStringList terms;
            for (int j = 1; j <= 5; ++j) {
                QStringList sum;
                for (int t : b.tables)
                    sum << leafSum(QStringLiteral("tBPDE") + two(t), two(j));
                terms << ne(amount(QStringLiteral("tBPDE01F.F") + two(b.firstColumn + j - 1)), sum.join(QLatin1Char('+')));
            }
            const auto fixedCell = [](int c) { return amount(QStringLiteral("tBPDE01F.F") + two(c)); };
            terms << ne(fixedCell(b.firstColumn), fixedCell(b.firstColumn + 1) + QLatin1Char('+') + fixedCell(b.firstColumn + 2) +
                                                      QLatin1Char('+') + fixedCell(b.firstColumn + 3) + QLatin1Char('+') +
                                                      fixedCell(b.firstColumn + 4));
            if (anyRow(QStringLiteral("select tBPDE01F.sProjID from ") + from + QStringLiteral(" where tBPDE01F.sProjID = ") + Q +
                       join + QStringLiteral(" and (") + terms.join(QStringLiteral(" or ")) + QLatin1Char(')')))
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
