// The shipped audit rules against the generated workbook: every rule of every scope prepares and
// runs, a consistent project entered through the binding (with known totals) yields no finding,
// and each perturbation of a stored amount yields exactly the rule that guards it.

#include "StatementFixture.h"

#include "Common.h"
#include "Datam.h"
#include "DayNumber.h"
#include "ProgramFolder.h"
#include "PublicVar.h"
#include "TCell.h"

#include <QDate>
#include <QSet>

using vantrel::db::DataSet;

namespace {

const QString kProject = QStringLiteral("2013ZX01001");
const int kYear = 2012;

// One row of the findings grid: the code from column 7 and the explanation from column 2.
struct Finding {
    QString code, message;
};

class RuleLintTest : public StatementFixture {
protected:
    // Findings grid that VerifyFunction writes into; line is the next row it will fill, starting
    // at 2.
    TCell grid;
    int line = 2;

    void SetUp() override
    {
        StatementFixture::SetUp();
        gsTaskCode = QStringLiteral("B");
        addProject(kProject, QStringLiteral("测试项目"), 1);
        addYears(kProject, {kYear});
        grid.OpenFile(programPath(QStringLiteral("cell/errors.cll")));
    }

    // Reloads the findings template so earlier rows are gone, resets line to 2, then runs the
    // rules with intension 0 and then 1 into the same grid; each call advances line, so rows 2 to
    // line-1 are exactly this run's findings. The error and warning flags are not looked at.
    QList<Finding> runRules(const QString& type, const QString& module, int year)
    {
        grid.OpenFile(programPath(QStringLiteral("cell/errors.cll")));
        line = 2;
        bool error = false, warning = false;
        for (int intension : {0, 1})
            EXPECT_TRUE(Common->VerifyFunction(kProject, year, type, module, intension, nullptr, &grid, line, error, warning));
        QList<Finding> out;
        for (int r = 2; r < line; ++r)
            out << Finding{grid.GetCellString(7, r), grid.GetCellString(2, r)};
        return out;
    }
    // Joins findings as one "code message" line each; no finding gives an empty string, so
    // EXPECT_EQ against QString() prints every finding on mismatch.
    static QString describe(const QList<Finding>& f)
    {
        QStringList s;
        for (const Finding& x : f)
            s << x.code + QLatin1Char(' ') + x.message;
        return s.join(QLatin1Char('\n'));
    }

    // Every input cell of one sheet gets value(table, field); then the sheet computes and saves.
    void enterSheet(const QString& file, int sheet, int year, const std::function<QVariant(const QString&, const QString&)>& value)
    {
        TCell cell;
        // The template is opened by the lowercased file name, while tDescribeCell is queried with
        // the name as given.
        cell.OpenFile(programPath(QStringLiteral("cell/Input/") + file.toLower()));
        // GetTableValue runs before any value is set, so whatever it places in the sheet stays
        // wherever value() answers with an invalid QVariant.
        Common->GetTableValue(kProject, year, file, QStringLiteral("tDescribeCell"), 0, sheet, &cell);
        DataSet ds(&Datam->cnLib);
        ds.open(QStringLiteral("select sTableName, sFieldName, iRow, iCol, coalesce(sFormat,'') as sFormat from tDescribeCell "
                               "where sFileName=? and iSheetIndex=?"),
                {file, sheet});
        for (ds.first(); !ds.eof(); ds.next()) {
            // Bindings with a format are skipped, the same filter isInput applies.
            if (!ds.asString(QStringLiteral("sFormat")).isEmpty())
                continue;
            const QVariant v = value(ds.asString(QStringLiteral("sTableName")), ds.asString(QStringLiteral("sFieldName")));
            if (!v.isValid())
                continue;
            const int col = ds.asInteger(QStringLiteral("iCol")), row = ds.asInteger(QStringLiteral("iRow"));
            // QString variants are written as text and every other type as a double, so dates
            // passed as day numbers land as numbers.
            if (v.typeId() == QMetaType::QString)
                cell.SetCellString(col, row, sheet, v.toString());
            else
                cell.SetCellDouble(col, row, sheet, v.toDouble());
        }
        // Formulas are computed before saving so derived cells are stored consistent with the
        // entered ones.
        cell.CalculateAll();
        ASSERT_TRUE(Common->SaveTableValue(kProject, year, file, QStringLiteral("tDescribeCell"), 0, sheet, &cell));
    }

    // True when the file binds table.field to at least one cell without a format, that is, a cell
    // enterSheet would fill.
    static bool isInput(const QString& file, const QString& table, const QString& field)
    {
        return Datam->cnLib
                   .scalar(QStringLiteral("select count(*) from tDescribeCell where sFileName=? and sTableName=? and sFieldName=? "
                                          "and coalesce(sFormat,'')=''"),
                           {file, table, field})
                   .toInt() > 0;
    }

    // The yearly grid: approved and adjusted budget 2(r + c), expenditure r + c, balance their
    // difference wherever the cell is entered.
    void enterYear()
    {
        const QString file = QStringLiteral("BNF.cll");
        // base adds the two digit pairs after the letter: F0201 gives 2 + 1 = 3.
        const auto base = [](const QString& field) { return field.mid(1, 2).toInt() + field.mid(3, 2).toInt(); };
        // Expenditure (kind 3) gets base, approved and adjusted budget twice base; a field that is
        // not an input cell counts as 0, so a balance matches what was really stored for its
        // counterparts.
        const auto amount = [&](int kind, const QString& table, const QString& field) -> double {
            if (!isInput(file, table, field))
                return 0;
            return kind == 3 ? base(field) : 2 * base(field);
        };
        enterSheet(file, 0, kYear, [&](const QString& table, const QString& field) -> QVariant {
            // Only tables named tBNDF plus two digits take part; anything else gets an invalid
            // QVariant and is left as is.
            if (!table.startsWith(QStringLiteral("tBNDF"), Qt::CaseInsensitive) || table.size() != 7)
                return {};
            const int n = table.mid(5, 2).toInt();
            // Table numbers cycle through four kinds: n = 5 gives kind 1, n = 8 gives kind 4, the
            // balance.
            const int kind = (n - 1) % 4 + 1;
            if (kind < 4)
                return amount(kind, table, field);
            // A balance table n takes the adjusted budget from n-2 and the expenditure from n-1:
            // for tBNDF08 and F0201 that is 2·3 − 3 = 3 when both are input cells.
            const QString adjusted = QStringLiteral("tBNDF") + QStringLiteral("%1").arg(n - 2, 2, 10, QLatin1Char('0'));
            const QString spent = QStringLiteral("tBNDF") + QStringLiteral("%1").arg(n - 1, 2, 10, QLatin1Char('0'));
            return amount(2, adjusted, field) - amount(3, spent, field);
        });
    }
};

} // namespace

// Every rule of every scope runs on a project without any statement row: nothing is broken.
TEST_F(RuleLintTest, EveryRulePreparesAgainstTheGeneratedWorkbook)
{
    DataSet scopes(&Datam->cnLib);
    scopes.open(QStringLiteral("select distinct sProjType, sModuleCode from vRelation"));
    // Floors on the size of the rule catalogue; the distinct verify numbers of the view must match
    // the row count of tRelation.
    ASSERT_GT(scopes.recordCount(), 10);
    const int rules = Datam->cnLib.scalar(QStringLiteral("select count(*) from tRelation")).toInt();
    EXPECT_GT(rules, 300);
    EXPECT_EQ(Datam->cnLib.scalar(QStringLiteral("select count(distinct iVerifyNo) from vRelation")).toInt(), rules);
    for (scopes.first(); !scopes.eof(); scopes.next()) {
        const QString type = scopes.asString(QStringLiteral("sProjType"));
        const QString module = scopes.asString(QStringLiteral("sModuleCode"));
        // Scopes of type F run for kYear, all others for year 0.
        const QList<Finding> f = runRules(type, module, type == QStringLiteral("F") ? kYear : 0);
        // An empty project may raise findings; only messages starting with 规则错误 fail the test.
        for (const Finding& x : f)
            EXPECT_FALSE(x.message.startsWith(QStringLiteral("规则错误"))) << x.message.toStdString();
    }
    // Each explanation names its sheet in brackets.
    DataSet all(&Datam->cnLib);
    all.open(QStringLiteral("select iVerifyNo, sExplanation from tRelation"));
    for (all.first(); !all.eof(); all.next())
        EXPECT_TRUE(all.asString(QStringLiteral("sExplanation")).startsWith(QLatin1Char('['))) << all.asInteger(QStringLiteral("iVerifyNo"));
}

TEST_F(RuleLintTest, ConsistentYearHasNoFindingAndEachPerturbationItsRule)
{
    enterYear();
    // Known totals: 支出合计 of the adjusted budget is twice that of the expenditure.
    const double spent = userValue(QStringLiteral("select F0101 from tBNDF03 where sProjID=? and iYear=?"), {kProject, kYear}).toDouble();
    // A total above 100 rules out a save in which every amount stayed 0.
    EXPECT_GT(spent, 100.0);
    EXPECT_DOUBLE_EQ(userValue(QStringLiteral("select F0101 from tBNDF02 where sProjID=? and iYear=?"), {kProject, kYear}).toDouble(),
                     2 * spent);
    // With every balance equal to adjusted budget minus expenditure, the F rules of module N
    // report nothing.
    EXPECT_EQ(describe(runRules(QStringLiteral("F"), QStringLiteral("N"), kYear)), QString());

    const QString t5 = QStringLiteral("[项目（课题）分年度支出情况表（表5）]");
    struct Case {
        const char* update;
        QStringList expected; // the explanations of the findings, in the order written
    } cases[] = {
        // A subject that does not add up: the direct costs of the approved budget.
        {"update tBNDF01 set F0201 = F0201 + 1",
         {t5 + QStringLiteral("承担单位预算批复数：支出合计不等于直接费用与间接费用之和"),
          t5 + QStringLiteral("承担单位预算批复数：直接费用不等于各直接费用科目之和"),
          t5 + QStringLiteral("承担单位预算批复数：合计不等于中央财政、地方财政、单位自筹和其他资金之和")}},
        // A balance that adds up in itself but not against adjusted budget less expenditure.
        {"update tBNDF08 set F0901 = F0901 + 0.01, F0902 = F0902 + 0.01, F0201 = F0201 + 0.01, F0202 = F0202 + 0.01, "
         "F0101 = F0101 + 0.01, F0102 = F0102 + 0.01",
         {t5 + QStringLiteral("总计的结余不等于三类单位之和"), t5 + QStringLiteral("参与单位结余不等于预算调整数减实际支出数")}},
        // Expenditure above the adjusted budget, entered in the central funds only.
        {"update tBNDF11 set F1001 = F1001 + 1000, F1002 = F1002 + 1000, F0201 = F0201 + 1000, F0101 = F0101 + 1000",
         {t5 + QStringLiteral("总计的实际支出数不等于三类单位之和"),
          t5 + QStringLiteral("合作单位实际支出数：合计不等于中央财政、地方财政、单位自筹和其他资金之和"),
          t5 + QStringLiteral("合作单位结余不等于预算调整数减实际支出数"), t5 + QStringLiteral("合作单位实际支出数超过预算调整数")}},
    };
    for (const Case& c : cases) {
        // Each perturbation runs inside a transaction rolled back after the rules have run, so
        // every case starts from the consistent year.
        Datam->cn.beginTransaction();
        // The update is limited to the test project by an appended where clause.
        user(QString::fromLatin1(c.update) + QStringLiteral(" where sProjID='") + kProject + QStringLiteral("'"));
        const QList<Finding> f = runRules(QStringLiteral("F"), QStringLiteral("N"), kYear);
        Datam->cn.rollback();
        QStringList messages;
        for (const Finding& x : f)
            messages << x.message;
        // Messages are compared as an ordered list, so the right findings in another order also
        // fail; the update text is printed on mismatch.
        EXPECT_EQ(messages, c.expected) << c.update;
    }
}

TEST_F(RuleLintTest, ConsistentBaseProjectAndTheTwoDeliberateErrors)
{
    enterYear();
    // The project's start and end go in as day numbers for the first and last day of 2012.
    const double start = vantrel::db::toDayNumber(QDateTime(QDate(2012, 1, 1), QTime()));
    const double end = vantrel::db::toDayNumber(QDateTime(QDate(2012, 12, 31), QTime()));
    const QString file = QStringLiteral("BNE.cll");
    enterSheet(file, 0, 0, [&](const QString& table, const QString& field) -> QVariant {
        // On sheet 0 only the table named TBNDE0 exactly, in any case, is filled: F05 and F06 with
        // the dates, every other field with a unit name.
        if (table.compare(QStringLiteral("TBNDE0"), Qt::CaseInsensitive) != 0)
            return {};
        if (field == QStringLiteral("F05"))
            return start;
        if (field == QStringLiteral("F06"))
            return end;
        return QStringLiteral("甲单位");
    });
    enterSheet(file, 1, 0, [&](const QString&, const QString& field) -> QVariant {
        // Sheet 1 fills only fields whose names start with C, with text.
        return field.startsWith(QLatin1Char('C')) ? QVariant(QStringLiteral("甲")) : QVariant();
    });
    // 表2's funding totals are stored by the workspace's own save of data type E.
    user(QStringLiteral("insert into tBNDE10 (sProjID, iYear, F01, F02, F03, F04) values (?, 0, 10000, 10000, 10000, 10000)"),
         {kProject});
    DataSet sheets(&Datam->cnLib);
    // The index of 表6 is looked up in tSheetSetupCell rather than assumed.
    sheets.open(QStringLiteral("select iSheetIndex from tSheetSetupCell where sFileName=? and sSheetName='表6'"), {file});
    ASSERT_FALSE(sheets.eof());
    enterSheet(file, sheets.asInteger(QStringLiteral("iSheetIndex")), 0, [&](const QString& table, const QString& field) -> QVariant {
        if (!table.startsWith(QStringLiteral("tBNDE0"), Qt::CaseInsensitive))
            return {};
        // Each tBNDE0 field gets half of its first digit pair modulo 3: F0401 gives 0.5, F0301
        // gives 0.
        return 0.5 * (field.mid(1, 2).toInt() % 3);
    });
    // Entered this way, the base project passes every E rule of module N.
    EXPECT_EQ(describe(runRules(QStringLiteral("E"), QStringLiteral("N"), 0)), QString());

    // A missing unit name on 表1 and a later expenditure subject that does not add up.
    user(QStringLiteral("update tBNDE01 set C03 = '' where sProjID=?"), {kProject});
    // Raising F0301 of tBNDE04 by 1 breaks a sum; together with the cleared name the run must give
    // three findings, of which only the name message is checked by its text.
    user(QStringLiteral("update tBNDE04 set F0301 = F0301 + 1 where sProjID=?"), {kProject});
    const QList<Finding> f = runRules(QStringLiteral("E"), QStringLiteral("N"), 0);
    QStringList messages;
    for (const Finding& x : f)
        messages << x.message;
    EXPECT_TRUE(messages.contains(QStringLiteral("[项目(课题)基本情况表（表1）]承担单位名称不能为空"))) << describe(f).toStdString();
    EXPECT_EQ(f.size(), 3) << describe(f).toStdString();
}
