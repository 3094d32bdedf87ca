// The statement workspace of each module: open, edit, save; and the stored totals of a base
// project's year (表5), which must equal the detail they total whatever sheet the user was on.
#include "InputData.h"
#include "StatementFixture.h"

#include "Common.h"
#include "Datam.h"
#include "PublicVar.h"

#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <functional>
#include <memory>

namespace {

const QString kProject = QStringLiteral("2013ZX01001");

struct Module {
    const char* code;
    std::function<TfrmInputData*()> make;
};

const Module kModules[] = {
    {"N", [] { return static_cast<TfrmInputData*>(new TfrmInputDataN); }},
    {"M", [] { return static_cast<TfrmInputData*>(new TfrmInputDataM); }},
    {"P", [] { return static_cast<TfrmInputData*>(new TfrmInputDataP); }},
};

std::string moduleName(const ::testing::TestParamInfo<Module>& info) { return info.param.code; }
void PrintTo(const Module& m, std::ostream* os) { *os << m.code; }

class WorkspaceTest : public StatementFixture, public ::testing::WithParamInterface<Module> {
protected:
    std::unique_ptr<TfrmInputData> window;

    void SetUp() override
    {
        StatementFixture::SetUp();
        gsModuleCode = QString::fromLatin1(GetParam().code);
        addProject(kProject, QStringLiteral("测试项目"), 1);
        addYears(kProject, {2011, 2012, 2013});
        window.reset(GetParam().make());
        window->show();
    }
    void TearDown() override
    {
        window.reset();
        StatementFixture::TearDown();
    }
    QString module() const { return gsModuleCode; }

    void open(const QString& id, const QString& year = QString())
    {
        QTreeWidgetItem* found = nullptr;
        for (QTreeWidgetItemIterator it(window->UnitTree); *it; ++it)
            if ((*it)->data(0, TCommon::StringDataRole).toString() == id &&
                (*it)->data(0, TCommon::StringData2Role).toString() == year)
                found = *it;
        ASSERT_NE(found, nullptr) << id.toStdString() << " " << year.toStdString();
        window->UnitTree->setCurrentItem(found);
        window->UnitTreeDblClick();
    }
    // Types into a cell as the user does: select it, type, press Enter.
    void type(int col, int row, const QString& text)
    {
        window->Cell1->setFocus();
        window->Cell1->MoveToCell(col, row);
        QTest::keyClicks(window->Cell1, text);
        QTest::keyClick(window->Cell1, Qt::Key_Return);
    }
    int sheetOf(const QString& label) const { return window->Cell1->workbook().indexOfLabel(label); }
    static double stored(const QString& table, const QString& field, int year)
    {
        return userValue(QStringLiteral("select ") + field + QStringLiteral(" from ") + table +
                             QStringLiteral(" where sProjID=? and iYear=?"),
                         {kProject, year})
            .toDouble();
    }
};

} // namespace

// Open a project, edit, type an amount into the first bound amount cell of a fixed table, save:
// the amount is stored as shown.
TEST_P(WorkspaceTest, OpensEditsAndSaves)
{
    open(kProject);
    ASSERT_EQ(window->sProjID, kProject);
    ASSERT_GT(window->Cell1->GetTotalSheets(), 0);
    window->cmdEditClick();
    ASSERT_TRUE(window->cmdSave->isEnabled());

    QString table, field;
    int sheet = -1, col = 0, row = 0;
    vantrel::db::DataSet ds(&Datam->cnLib);
    for (int s = 0; s < window->Cell1->GetTotalSheets() && table.isEmpty(); ++s) {
        window->Cell1->SetCurSheet(s);
        ds.open(QStringLiteral("select sTableName, sFieldName, iRow, iCol from tDescribeCell where sFileName=? and "
                               "iSheetIndex=? and iFixedTable=1 and iSave=1 and sFieldName like 'F%' order by iRow, iCol"),
                {window->sLoadFileName, s});
        for (; !ds.eof() && table.isEmpty(); ds.next()) {
            const int c = ds.asInteger(QStringLiteral("iCol")), r = ds.asInteger(QStringLiteral("iRow"));
            if (window->Cell1->GetCellInput(c, r, s) != 2 || !window->Cell1->GetCellFormula(c, r, s).isEmpty())
                continue;
            table = ds.asString(QStringLiteral("sTableName"));
            field = ds.asString(QStringLiteral("sFieldName"));
            sheet = s;
            col = c;
            row = r;
        }
    }
    ASSERT_FALSE(table.isEmpty()) << "no amount cell to type into";
    window->Cell1->SetCurSheet(sheet);
    type(col, row, QStringLiteral("12.345"));
    EXPECT_DOUBLE_EQ(window->Cell1->GetCellDouble(col, row, sheet), 12.35);

    prompts.clear();
    window->cmdSaveClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("报表数据保存成功！"));
    EXPECT_DOUBLE_EQ(stored(table, field, 0), 12.35) << table.toStdString() << "." << field.toStdString();
    EXPECT_FALSE(window->cmdSave->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Modules, WorkspaceTest, ::testing::ValuesIn(kModules), moduleName);

namespace {

using YearTotalsTest = WorkspaceTest;

QString two(int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); }

// Checks every total of the twelve yearly tables of a year against its detail, computed here from
// the stored cells: the total column of a subject is the sum of its four funding sources, and the
// subject rows add up as 01 = 02 + 24, 02 = 03 + 07..16 + 23, 03 = 04..06, 16 = 17..22.
void expectTotalsEqualTheirDetail(const QString& module, int year)
{
    for (int t = 1; t <= 12; ++t) {
        const QString table = QStringLiteral("tB") + module + QStringLiteral("DF") + two(t);
        vantrel::db::DataSet ds(&Datam->cn);
        ds.open(QStringLiteral("select * from ") + table + QStringLiteral(" where sProjID=? and iYear=?"), {kProject, year});
        if (ds.eof())
            continue;
        const auto F = [&](int r, int c) { return ds.asFloat(QStringLiteral("F") + two(r) + two(c)); };
        const auto where = [&](int r, int c) { return (table + QStringLiteral(".F") + two(r) + two(c)).toStdString(); };
        for (int r = 4; r <= 24; ++r) {
            if (r != 16) {
                EXPECT_NEAR(F(r, 1), F(r, 2) + F(r, 3) + F(r, 4) + F(r, 5), 0.005) << where(r, 1);
            }
        }
        for (int c = 1; c <= 5; ++c) {
            double direct = F(3, c) + F(23, c);
            double building = 0;
            for (int r = 7; r <= 16; ++r)
                direct += F(r, c);
            for (int r = 17; r <= 22; ++r)
                building += F(r, c);
            EXPECT_NEAR(F(3, c), F(4, c) + F(5, c) + F(6, c), 0.005) << where(3, c);
            EXPECT_NEAR(F(16, c), building, 0.005) << where(16, c);
            EXPECT_NEAR(F(2, c), direct, 0.005) << where(2, c);
            EXPECT_NEAR(F(1, c), F(2, c) + F(24, c), 0.005) << where(1, c);
        }
    }
}

} // namespace

// Typing into a detail list (表5-1-1, the first unit group's approved budget, central funds) and
// saving once stores the totals of 表5 at once: they do not lag one save behind.
TEST_P(YearTotalsTest, ADetailAmountReachesEveryTotalInOneSave)
{
    const QString m = module();
    open(kProject, QStringLiteral("2012"));
    const int sheet = sheetOf(QStringLiteral("表5-1-1"));
    ASSERT_GT(sheet, 0);
    window->Cell1->SetCurSheet(sheet);
    window->cmdEditClick();
    type(10, 7, QStringLiteral("30"));
    window->cmdSaveClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("报表数据保存成功！"));
    const QString t01 = QStringLiteral("tB") + m + QStringLiteral("DF01");
    EXPECT_DOUBLE_EQ(stored(t01, QStringLiteral("F0402"), 2012), 30);
    EXPECT_DOUBLE_EQ(stored(t01, QStringLiteral("F0101"), 2012), 30);
    expectTotalsEqualTheirDetail(m, 2012);
    // The window's own 表5 shows the same totals.
    EXPECT_DOUBLE_EQ(window->Cell1->GetCellDouble(3, 9, 0), 30);
}

// A row of the capital construction list (表5-5) changed from 10 to 20: its category's row and
// every total above it follow.
TEST_P(YearTotalsTest, ACapitalConstructionRowReachesItsTotals)
{
    const QString m = module();
    user(QStringLiteral("insert into tB") + m + QStringLiteral("DF19 (sProjID, iYear, iRowID, C03, C04, F09, F10) "
                                                                "values (?, 2012, 1, 'A', 'A', 10, 10)"),
         {kProject});
    open(kProject, QStringLiteral("2012"));
    const int sheet = sheetOf(QStringLiteral("表5-5"));
    ASSERT_GT(sheet, 0);
    window->Cell1->SetCurSheet(sheet);
    int row = 0;
    for (int r = 1; r < window->Cell1->GetRows(sheet) && row == 0; ++r)
        if (window->Cell1->GetCellDouble(11, r, sheet) == 10)
            row = r;
    ASSERT_GT(row, 0);
    window->cmdEditClick();
    type(11, row, QStringLiteral("20"));
    window->cmdSaveClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("报表数据保存成功！"));
    const QString t01 = QStringLiteral("tB") + m + QStringLiteral("DF01");
    EXPECT_DOUBLE_EQ(stored(t01, QStringLiteral("F1702"), 2012), 20);
    EXPECT_DOUBLE_EQ(stored(t01, QStringLiteral("F1701"), 2012), 20);
    EXPECT_DOUBLE_EQ(stored(t01, QStringLiteral("F0101"), 2012), 20);
    expectTotalsEqualTheirDetail(m, 2012);
}

// A year whose totals were right, opened on a detail sheet so that 表5 is never shown: a save
// keeps its right totals and adds the new amount.
TEST_P(YearTotalsTest, TotalsStayRightWhenTheYearSheetIsNeverShown)
{
    const QString m = module();
    open(kProject, QStringLiteral("2011"));
    const int sheet = sheetOf(QStringLiteral("表5-1-1"));
    ASSERT_GT(sheet, 0);
    window->Cell1->SetCurSheet(sheet);
    // Year 2012 with right totals: 20 of fuel and power (row 09), central funds.
    const QString t01 = QStringLiteral("tB") + m + QStringLiteral("DF01");
    user(QStringLiteral("insert into ") + t01 +
             QStringLiteral(" (sProjID, iYear, F0901, F0902, F0201, F0202, F0101, F0102) values (?, 2012, 20, 20, 20, 20, 20, 20)"),
         {kProject});
    open(kProject, QStringLiteral("2012"));
    ASSERT_EQ(window->Cell1->GetCurSheet(), sheet);
    ASSERT_FALSE(window->sheetLoaded(0));
    window->cmdEditClick();
    type(10, 7, QStringLiteral("30"));
    window->cmdSaveClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("报表数据保存成功！"));
    EXPECT_DOUBLE_EQ(stored(t01, QStringLiteral("F0901"), 2012), 20);
    EXPECT_DOUBLE_EQ(stored(t01, QStringLiteral("F0402"), 2012), 30);
    EXPECT_DOUBLE_EQ(stored(t01, QStringLiteral("F0101"), 2012), 50);
    expectTotalsEqualTheirDetail(m, 2012);
}

INSTANTIATE_TEST_SUITE_P(YearModules, YearTotalsTest, ::testing::Values(kModules[0], kModules[1]), moduleName);
