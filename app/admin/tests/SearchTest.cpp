/*
 * Tests the project search with Google Test: GetSearchSql and searchCondition, which turn a
 * template's condition cells into SQL with bound values; the TfrmSearch window, which lists, sorts
 * and exports results; and how the main window opens it. SearchWorkbook starts a fresh program
 * folder, makes 2013验收 the current workbook through the globals, and reopens Datam->cn on that
 * workbook's database. SearchWindow adds a TfrmSearch with helpers to pick a query kind, tick
 * result fields, set the level boxes and read the list. SearchSqlDictionary writes a small search
 * dictionary for the template T.cll and answers condition cells from a map. ScriptedPrompts
 * captures every message, and tests script its yes/no answers and file choices.
 */
#include "Common.h"
#include "Datam.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "PublicVar.h"
#include "ScriptedPrompts.h"
#include "Search.h"
#include "SearchSql.h"
#include "TCell.h"
#include "TestProgramFolder.h"
#include "WorkWindows.h"
#include "XlsxRead.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

using vantrel::sheet::TCell;
using xlsxtest::xlsxCells;

namespace {

// Topic codes are their project's code plus three digits: T1 and T2 sit under X1, and T3 under X2.
const QString X1 = QStringLiteral("2013ZX01001");
const QString X2 = QStringLiteral("2013ZX01002");
const QString T1 = QStringLiteral("2013ZX01001001");
const QString T2 = QStringLiteral("2013ZX01001002");
const QString T3 = QStringLiteral("2013ZX01002001");

// The shipped workbook 2013验收 of a fresh program folder, opened as the current workbook.
struct SearchWorkbook : ::testing::Test {
    // Declared before folder, so it is built first and destroyed last. Tests read recorded and
    // lastText() for the messages shown, and set yesNo and files to answer questions.
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;

    void SetUp() override
    {
        // The folder must exist before the workbook's database file can be opened from it.
        folder.start();
        gsWorkBook = QStringLiteral("2013验收");
        giYearLX = 2013;
        // Datam->cn is a shared global connection, so it is closed and reopened on this test's
        // workbook file rather than left on an earlier one.
        Datam->cn.close();
        Datam->cn.open(folder.file(QStringLiteral("UserData/2013验收/") + gsDBFileName));
    }
    static void exec(const QString& sql, const QVariantList& params = {}) { Datam->cn.execute(sql, params); }
    // A base of 0 adds a summary row with no years, because the loop guard tests base. A nonzero
    // base adds one tProjYear row per year from..to inclusive; for example, 2011 to 2013 gives
    // three rows.
    static void addProject(const QString& id, const QString& name, int base, int from = 0, int to = 0, int yearLX = 2013)
    {
        exec(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, sProjIDZX, iBaseFlag) values (?,?,?,'',?)"),
             {id, name, yearLX, base});
        for (int y = from; base && y <= to; ++y)
            exec(QStringLiteral("insert into tProjYear values (?,?,?)"), {id, y, yearLX});
    }
    // Statistics rows of one project: approved (01) and spent (03) totals, funding mode.
    static void addStatistics(const QString& id, double approved, double spent, const QString& mode)
    {
        // F0102 gets half the approved amount, so 100 gives 50. Every statistics row uses iYear 0.
        exec(QStringLiteral("insert into tBRDF01 (sProjID, iYear, F0101, F0102) values (?,0,?,?)"), {id, approved, approved / 2});
        exec(QStringLiteral("insert into tBRDF02 (sProjID, iYear, F0101) values (?,0,?)"), {id, approved});
        exec(QStringLiteral("insert into tBRDF03 (sProjID, iYear, F0101) values (?,0,?)"), {id, spent});
        // C21 holds the funding mode; it is the column behind the sFundMode result and the mode
        // condition on 表1.
        exec(QStringLiteral("insert into tBRDF01F (sProjID, iYear, C21) values (?,0,?)"), {id, mode});
    }
    // Projects: X1 (summary) over the topics T1 and T2, X2 (summary, acceptance year 2014) over T3.
    void addFixtureProjects()
    {
        // The 专项 row with code 2013ZX01 sits above both projects, and it has no years or
        // statistics.
        addProject(QStringLiteral("2013ZX01"), QStringLiteral("专项"), 0);
        addProject(X1, QStringLiteral("项目一"), 0);
        addProject(T1, QStringLiteral("课题一"), 1, 2011, 2013);
        addProject(T2, QStringLiteral("课题二"), 1, 2012, 2014);
        // X2 and T3 carry acceptance year 2014, so a year range of 2013..2013 leaves them out.
        addProject(X2, QStringLiteral("项目二"), 0, 0, 0, 2014);
        addProject(T3, QStringLiteral("课题三"), 1, 2013, 2014, 2014);
        // The projects' own statistics are zero, so their listed amounts come from their topics.
        // X1 shows 100 + 50.5 = 150.5 approved and 80 + 60 = 140 spent.
        addStatistics(X1, 0, 0, QStringLiteral("前补助"));
        addStatistics(T1, 100, 80, QStringLiteral("前补助"));
        addStatistics(T2, 50.5, 60, QStringLiteral("后补助"));
        addStatistics(X2, 0, 0, QStringLiteral("后补助"));
        addStatistics(T3, 300, 120, QStringLiteral("后补助"));
    }
};

struct SearchWindow : SearchWorkbook {
    // QPointer becomes null if the window is destroyed elsewhere, so TearDown's delete is then a
    // no-op.
    QPointer<TfrmSearch> win;

    void TearDown() override { delete win.data(); }
    void openWindow()
    {
        win = new TfrmSearch;
        win->show();
    }
    // Walks the tree nodes by index until one's string data equals the file. A null node means the
    // kind is missing, and the ASSERT ends the helper. Selecting the node and then calling the
    // double-click handler loads that kind.
    void openKind(const QString& file)
    {
        for (int i = 0;; ++i) {
            QTreeWidgetItem* node = TCommon::TreeNodeAt(win->tvSearchType, i);
            ASSERT_NE(node, nullptr) << file.toStdString();
            if (TCommon::NodeStringData(node) == file) {
                win->tvSearchType->setCurrentItem(node);
                win->tvSearchTypeDblClick();
                return;
            }
        }
    }
    QTreeWidgetItem* field(int i) const { return win->tvResultField->topLevelItem(i); }
    // Counts ticked result fields, which the window caps at 30.
    int checkedCount() const
    {
        int n = 0;
        for (int i = 0; i < win->tvResultField->topLevelItemCount(); ++i)
            n += field(i)->checkState(0) == Qt::Checked;
        return n;
    }
    // Checks exactly the result fields with these aliases.
    void showFields(const QStringList& aliases)
    {
        // Matches on the node's alias, NodeStringData2, and unticks every other field, so the
        // checked set is exactly the given list.
        for (int i = 0; i < win->tvResultField->topLevelItemCount(); ++i)
            field(i)->setCheckState(0, aliases.contains(TCommon::NodeStringData2(field(i))) ? Qt::Checked : Qt::Unchecked);
    }
    // Column 0 is left out, so each row holds the shown fields in order from column 1 on.
    QList<QStringList> listRows() const
    {
        QList<QStringList> rows;
        for (int i = 0; i < win->lvResult->topLevelItemCount(); ++i) {
            QStringList row;
            for (int c = 1; c < win->lvResult->columnCount(); ++c)
                row << win->lvResult->topLevelItem(i)->text(c);
            rows << row;
        }
        return rows;
    }
    // The four boxes are the levels searched: project, topic, sub-topic and task. With none
    // checked, a search is refused.
    void setLevels(bool project, bool topic, bool subTopic, bool task)
    {
        win->chkProject->setChecked(project);
        win->chkTopic->setChecked(topic);
        win->chkSubTopic->setChecked(subTopic);
        win->chkTask->setChecked(task);
    }
};

// ---- GetSearchSql over a small dictionary -----------------------------------------------------

struct SearchSqlDictionary : SearchWorkbook {
    // Keyed (sheet, col, row). The callback in sql() receives (col, row, sheet) and reorders them
    // for the lookup.
    std::map<std::tuple<int, int, int>, QString> cells;  // (sheet, col, row) -> text

    void SetUp() override
    {
        SearchWorkbook::SetUp();
        // Conditions of the template T.cll; tBRDF01F contains the name of tBRDF01.
        const QVariantList rows[] = {
            {0, 1, 1, QStringLiteral("tBRDF01F"), QStringLiteral("tBRDF01F.C21"), QStringLiteral("C"), QStringLiteral("like"), QString()},
            {0, 2, 1, QStringLiteral("vProjInfoWithYear"), QStringLiteral("vProjInfoWithYear.sProjName"), QStringLiteral("C"),
             QStringLiteral("LIKE"), QStringLiteral("全部")},
            {0, 3, 1, QStringLiteral("tBRDF01"), QStringLiteral("tBRDF01.F0101"), QStringLiteral("N"), QStringLiteral(">="), QStringLiteral("0")},
            {1, 1, 2, QStringLiteral("tBRDF01F"), QStringLiteral("tBRDF01F.F02"), QStringLiteral("D"), QStringLiteral(">="), QString()},
        };
        // The dictionary lives on the library connection cnLib, not on the workbook's cn.
        for (const QVariantList& r : rows)
            Datam->cnLib.execute(QStringLiteral("insert into tDescribeSearch (iSheetIndex, iRow, iCol, sTableName, sFieldName, "
                                                "sValueType, sOperate, sUnusedValue, sFileName) values (?,?,?,?,?,?,?,?,'T.cll')"),
                                 r);
        // vProjInfo is part of the key table's name.
        Datam->cnLib.execute(QStringLiteral("insert into tDescribeSearchResult (sFileName, iID, sTableName, sFieldName, sAliasName, "
                                            "sMemo, iShowFlag) values ('T.cll', 1, 'tBRDF03', 'tBRDF03.F0101', 'FC0101', '支出', 1),"
                                            "('T.cll', 2, 'vProjInfo', 'vProjInfo.sManager', 'sManager', '负责人', 0)"));
    }
    // By default the query asks for the key sProjID alone, with key type C. Conditions come from
    // the cells map, and an absent cell reads as empty.
    SearchQuery sql(const QList<SearchField>& fields = {{QStringLiteral("vProjInfoWithYear.sProjID"), QStringLiteral("sProjID")}},
                    const QString& keyType = QStringLiteral("C"))
    {
        return GetSearchSql(QStringLiteral("T.cll"), QStringLiteral("vProjInfoWithYear"), QStringLiteral("sProjID"), keyType, fields,
                            [this](int col, int row, int sheet) {
                                const auto it = cells.find({sheet, col, row});
                                return it == cells.end() ? QString() : it->second;
                            });
    }
};

} // namespace

TEST_F(SearchSqlDictionary, ConditionsAreBoundAndEveryNamedTableIsJoinedOnceByItsExactName)
{
    // The value contains quotes, so it can only pass if it is bound as a parameter rather than
    // spliced into the text.
    cells[{0, 1, 1}] = QStringLiteral("前补助' or '1'='1");
    // 全部 equals that condition's "not used" text, so the name condition is dropped.
    cells[{0, 1, 2}] = QStringLiteral("全部");      // its "not used" text
    // An operator typed in the value replaces the dictionary's >=, so "<>0" becomes "<> ?" bound
    // to 0.0.
    cells[{0, 1, 3}] = QStringLiteral("<>0");
    // With no operator typed, the dictionary's >= stays, and the date is bound as the day number
    // 41275.0.
    cells[{1, 2, 1}] = QStringLiteral("2013-01-01"); // a date without an operator
    const SearchQuery q = sql();
    // The key column appears twice, once as itself and once as sSearchKey. Each table is joined to
    // the key table on sProjID once, even where one name contains another (tBRDF01 within
    // tBRDF01F, vProjInfo within vProjInfoWithYear).
    EXPECT_EQ(q.sql, QStringLiteral(
                         "Select vProjInfoWithYear.sProjID as sProjID,vProjInfoWithYear.sProjID as sSearchKey "
                         "from vProjInfoWithYear,tBRDF01,tBRDF01F,tBRDF03,vProjInfo Where 1=1 "
                         " And vProjInfoWithYear.sProjID=tBRDF01.sProjID And vProjInfoWithYear.sProjID=tBRDF01F.sProjID"
                         " And vProjInfoWithYear.sProjID=tBRDF03.sProjID And vProjInfoWithYear.sProjID=vProjInfo.sProjID"
                         " And tBRDF01F.C21 like ? And tBRDF01.F0101 <> ? And tBRDF01F.F02 >= ?"));
    EXPECT_EQ(q.params, (QVariantList{QStringLiteral("前补助' or '1'='1"), 0.0, 41275.0}));
    // The text runs as it stands: the quote in the value is data, not SQL.
    vantrel::db::DataSet ds(&Datam->cn);
    // No projects were added, so the count of 0 mainly shows that the text with its quoted value
    // runs without an SQL error.
    Common->ExecSQLQuery(ds, q.sql, q.params);
    EXPECT_EQ(ds.recordCount(), 0);

    // The number cell left at "0" is not used either.
    cells[{0, 1, 3}] = QStringLiteral("0");
    // "0" is this condition's "not used" text. The check looks for the column followed by a space,
    // which is how a condition writes it before its operator.
    EXPECT_FALSE(sql().sql.contains(QStringLiteral("F0101 ")));
}

TEST_F(SearchSqlDictionary, NothingToQueryGivesTheEmptyText)
{
    // Each of these gives the empty query: an empty field list, key type N, or a template file
    // with no dictionary rows. None of them shows a message.
    EXPECT_TRUE(sql({}).isEmpty());                                    // no result field
    EXPECT_TRUE(sql({{QStringLiteral("a"), QStringLiteral("b")}}, QStringLiteral("N")).isEmpty());  // key type
    EXPECT_TRUE(GetSearchSql(QStringLiteral("none.cll"), QStringLiteral("vProjInfoWithYear"), QStringLiteral("sProjID"),
                             QStringLiteral("C"), {{QStringLiteral("a"), QStringLiteral("b")}}, [](int, int, int) { return QString(); })
                    .isEmpty());
    EXPECT_TRUE(prompts.recorded.isEmpty());
}

// Table and column names are spliced into the text, so each must be a plain name (a column may be
// table.column): anything else gives the empty text, and the error is shown.
TEST_F(SearchSqlDictionary, NamesThatAreNotPlainAreRefused)
{
    // The same call with plain names gives a query, so any later empty result comes from the name
    // being refused.
    ASSERT_FALSE(sql().isEmpty());
    // A case counts as refused only if the query is empty and the invalid-name message was shown.
    // Clearing recorded keeps each case's message separate.
    const auto refused = [this](const SearchQuery& q) {
        const bool shown = !prompts.recorded.isEmpty() && prompts.lastText().contains(QStringLiteral("表名或字段名无效"));
        prompts.recorded.clear();
        return q.isEmpty() && shown;
    };
    // In order: an alias with SQL after it, a field with a comma, a three-part name, and a name
    // ending in a dot.
    const SearchField fields[] = {
        {QStringLiteral("vProjInfoWithYear.sProjID"), QStringLiteral("sProjID from tProjInfo --")},
        {QStringLiteral("vProjInfoWithYear.sProjID,1"), QStringLiteral("sProjID")},
        {QStringLiteral("main.vProjInfoWithYear.sProjID"), QStringLiteral("sProjID")},
        {QStringLiteral("vProjInfoWithYear."), QStringLiteral("sProjID")},
    };
    for (const SearchField& f : fields) {
        SCOPED_TRACE(f.fieldName.toStdString() + " as " + f.aliasName.toStdString());
        EXPECT_TRUE(refused(sql({f})));
    }
    const ConditionCellText noText = [](int, int, int) { return QString(); };
    // A key table given with an alias is not a plain name.
    EXPECT_TRUE(refused(GetSearchSql(QStringLiteral("T.cll"), QStringLiteral("vProjInfoWithYear v"), QStringLiteral("sProjID"),
                                     QStringLiteral("C"), {{QStringLiteral("v.sProjID"), QStringLiteral("sProjID")}}, noText)));

    // A dictionary row naming a table or a condition column that is not a plain name.
    Datam->cnLib.execute(QStringLiteral("insert into tDescribeSearchResult (sFileName, iID, sTableName, sFieldName, sAliasName, "
                                        "sMemo, iShowFlag) values ('U.cll', 1, 'tBRDF03 t', 't.F0101', 'FC0101', '支出', 1)"));
    // U.cll names its result table with an alias, and V.cll's condition column has SQL after it.
    Datam->cnLib.execute(
        QStringLiteral("insert into tDescribeSearch (iSheetIndex, iRow, iCol, sTableName, sFieldName, sValueType, "
                       "sOperate, sUnusedValue, sFileName) values "
                       "(0, 1, 1, 'tBRDF01', 'tBRDF01.F0101', 'N', '>=', '', 'U.cll'),"
                       "(0, 1, 1, 'tBRDF01', 'tBRDF01.F0101 or 1', 'N', '>=', '', 'V.cll')"));
    for (const char* file : {"U.cll", "V.cll"}) {
        SCOPED_TRACE(file);
        // Every cell reads "5", which is neither empty nor the "not used" text, so V.cll's
        // condition is built and its name checked.
        EXPECT_TRUE(
            refused(GetSearchSql(QLatin1String(file), QStringLiteral("vProjInfoWithYear"), QStringLiteral("sProjID"),
                                 QStringLiteral("C"), {{QStringLiteral("vProjInfoWithYear.sProjID"), QStringLiteral("sProjID")}},
                                 [](int, int, int) { return QStringLiteral("5"); })));
    }
}

// searchCondition(field, type, op, text) returns the condition's SQL and bound values, or no value
// when the text gives no usable condition.
TEST(SearchCondition, ValueTypesAndOperators)
{
    struct Case {
        const char* type;
        const char* op;
        const char* value;
        const char* sql;  // nullptr: no condition
        QVariant bound;
    };
    // In these cases, lowercase like binds the text as typed, while LIKE wraps it in %...%. For N,
    // a leading operator in the text replaces op, and " 1,250.5 " loses its spaces and comma to
    // give 1250.5. "=>5", letters, empty text and trailing SQL give nothing. D values bind as day
    // numbers: 2013-01-01, 2013/1/2 and 20130101 give 41275, 41276 and 41275, and 12:00 adds 0.5.
    // Month 13 or a fourth date part is refused.
    const Case cases[] = {
        {"C", "like", "2013ZX%", " And f like ?", QStringLiteral("2013ZX%")},
        {"C", "LIKE", "大学", " And f LIKE ?", QStringLiteral("%大学%")},
        {"N", ">=", "100", " And f >= ?", 100.0},
        {"N", "=", ">=100", " And f >= ?", 100.0},
        {"N", "=", "<>5", " And f <> ?", 5.0},
        {"N", "=", " 1,250.5 ", " And f = ?", 1250.5},
        {"N", "=", "=>5", nullptr, {}},
        {"N", "=", "abc", nullptr, {}},
        {"N", "=", "", nullptr, {}},
        {"N", "=", "1; drop table tProjInfo", nullptr, {}},
        {"D", ">=", "2013-01-01", " And f >= ?", 41275.0},
        {"D", "=", "<2013/1/2", " And f < ?", 41276.0},
        {"D", "<=", "20130101", " And f <= ?", 41275.0},
        {"D", "=", ">=2013-01-01 12:00", " And f >= ?", 41275.5},
        {"D", ">=", "2013-13-01", nullptr, {}},
        {"D", ">=", "2013-1-1-1", nullptr, {}},
    };
    for (const Case& c : cases) {
        const auto got = searchCondition(QStringLiteral("f"), QLatin1String(c.type), QLatin1String(c.op), QString::fromUtf8(c.value));
        SCOPED_TRACE(c.value);
        // A null sql means the case must yield no condition at all.
        if (!c.sql) {
            EXPECT_FALSE(got.has_value());
            continue;
        }
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->sql, QLatin1String(c.sql));
        EXPECT_EQ(got->params, QVariantList{c.bound});
    }
}

// ---- The window -------------------------------------------------------------------------------

TEST_F(SearchWindow, OpensOnTheFirstQueryKindWithTheDefaultResultFields)
{
    openWindow();
    EXPECT_EQ(win->windowTitle(), gsSystemTitle);
    // The window opens on BR_1&5.cll, with the condition tab in front and all four levels checked.
    EXPECT_EQ(win->sLoadFileName, QStringLiteral("BR_1&5.cll"));
    EXPECT_EQ(win->Cell1->GetSheetLabel(0), QStringLiteral("表1"));
    EXPECT_EQ(win->pgcRight->currentWidget(), win->tsCondition);
    for (QCheckBox* c : {win->chkProject, win->chkTopic, win->chkSubTopic, win->chkTask})
        EXPECT_TRUE(c->isChecked());
    // BR_1&5.cll shows the result fields of BR_1&6.cll.
    EXPECT_GT(win->tvResultField->topLevelItemCount(), 30);
    // The label shows the checked count over the limit of 30.
    EXPECT_EQ(win->lblSelCount->text(), QStringLiteral("选择结果显示字段（%1/30）").arg(checkedCount()));
    EXPECT_EQ(TCommon::NodeStringData2(field(0)), QStringLiteral("sProjID"));

    // The heading node loads the empty sheet and no fields.
    win->tvSearchType->setCurrentItem(win->tvSearchType->topLevelItem(0));
    win->tvSearchTypeDblClick();
    EXPECT_TRUE(win->sLoadFileName.isEmpty());
    EXPECT_EQ(win->tvResultField->topLevelItemCount(), 0);
    EXPECT_EQ(win->lblSelCount->text(), QStringLiteral("选择结果显示字段（0/30）"));
}

TEST_F(SearchWindow, AtMostThirtyResultFields)
{
    openWindow();
    win->btnSelectNone->click();
    EXPECT_EQ(checkedCount(), 0);
    // Exactly 30 ticks are accepted with no message.
    for (int i = 0; i < 30; ++i)
        field(i)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(prompts.recorded.isEmpty());
    // The 31st tick shows the limit message and is undone, so the count stays at 30.
    field(30)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，您所选择的结果显示字段已经超过30项，无法选择更多的结果显示字段！"));
    EXPECT_EQ(field(30)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(win->lblSelCount->text(), QStringLiteral("选择结果显示字段（30/30）"));

    // 全部选择 over more than 30 fields asks; No keeps the choice, Yes checks the first 30.
    win->btnSelectNone->click();
    field(40)->setCheckState(0, Qt::Checked);
    // Answers are used in order: the first 全部选择 gets No and the second gets Yes.
    prompts.yesNo = {false, true};
    win->btnSelectAll->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("当前选择结果显示字段列表数量超过30项，系统将只选择前30项，是否继续？"));
    // After No, only the single field ticked before stays checked.
    EXPECT_EQ(checkedCount(), 1);
    win->btnSelectAll->click();
    EXPECT_EQ(checkedCount(), 30);
    // Yes ticks fields 0..29 and unticks field 40, because it lies beyond the first 30.
    EXPECT_EQ(field(29)->checkState(0), Qt::Checked);
    EXPECT_EQ(field(40)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(win->lblSelCount->text(), QStringLiteral("选择结果显示字段（30/30）"));
}

TEST_F(SearchWindow, DropListsOfTheBasicSheetAndClearing)
{
    openWindow();
    TCell* cell = win->Cell1;
    // Cell calls take (col, row, sheet). The mode chosen in (5,6) switches the input kind of
    // (11,6): from 5 to 3 for the pre-allocated post-subsidy mode, and back to 5 for 前补助, which
    // also resets the 20 to 0.
    EXPECT_EQ(cell->GetCellInput(11, 6, 0), 5);
    cell->SetCellString(5, 6, 0, QStringLiteral("事前立项事后补助（预拨启动费）"));
    win->Cell1DropCellSelected(5, 6);
    EXPECT_EQ(cell->GetCellInput(11, 6, 0), 3);
    cell->SetCellDouble(11, 6, 0, 20);
    cell->SetCellString(5, 6, 0, QStringLiteral("前补助"));
    win->Cell1DropCellSelected(5, 6);
    EXPECT_EQ(cell->GetCellInput(11, 6, 0), 5);
    EXPECT_EQ(cell->GetCellDouble(11, 6, 0), 0.0);

    cell->SetCellString(5, 8, 0, QStringLiteral("企业"));
    // Choosing 企业 as the unit kind in (5,8) fills the drop list of (9,8) with enterprise kinds.
    win->Cell1DropCellSelected(5, 8);
    EXPECT_TRUE(cell->workbook().sheet(0).cellAt(9, 8)->dropList.startsWith(QStringLiteral("国有企业\n\r股份制企业\n\r")));

    // Edits of a number cell are rounded; a huge number is refused.
    cell->SetCellInput(11, 6, 0, 3);
    QString text = QStringLiteral("12.345");
    // EditFinish rewrites the text in place: 12.345 is rounded to 12.35. 2e14 is over the limit,
    // so it becomes "0" with a message.
    win->Cell1EditFinish(11, 6, text);
    EXPECT_EQ(text, QStringLiteral("12.35"));
    text = QStringLiteral("200000000000000");
    win->Cell1EditFinish(11, 6, text);
    EXPECT_EQ(text, QStringLiteral("0"));
    EXPECT_EQ(prompts.lastText(), QStringLiteral("输入的数目过大，请重新输入！"));

    // 清空 empties the input cells of every sheet and leaves the locked ones.
    cell->SetCellInput(11, 6, 0, 5);
    cell->SetCellString(5, 3, 0, QStringLiteral("课题"));
    cell->SetCellString(2, 5, 1, QStringLiteral(">=100"));
    win->edtYearLXFrom->setText(QStringLiteral("2013"));
    // 清空 also clears the year range and unchecks the levels, so the following search is refused
    // for having no scope.
    win->btnClearClick();
    EXPECT_TRUE(cell->GetCellString(5, 3, 0).isEmpty());
    EXPECT_TRUE(cell->GetCellString(2, 5, 1).isEmpty());
    EXPECT_EQ(cell->GetCellString(1, 3, 0), QStringLiteral("项目（课题）名称"));
    EXPECT_FALSE(cell->GetCellString(11, 6, 0).isEmpty());
    EXPECT_TRUE(win->edtYearLXFrom->text().isEmpty());
    EXPECT_FALSE(win->chkProject->isChecked());

    win->btnSearch->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("您没有选择查询范围，无法进行查询！"));
}

// A typed amount is checked as in the statements: beyond 1e14 either way it is refused with the
// message and the cell holds 0; an amount within the limit is rounded to two decimals. A paste
// skips such an amount instead.
TEST_F(SearchWindow, TypedAmountsBeyondTheLimitAreRefusedEitherWay)
{
    openWindow();
    TCell* cell = win->Cell1;
    // The cell must accept numbers for typed keys to go through the number check.
    cell->SetCellInput(11, 6, 0, vantrel::sheet::InputNumeric);
    const struct {
        const char* typed;
        double stored;
        bool refused;
    } cases[] = {
        {"-200000000000000", 0, true},
        {"200000000000000", 0, true},
        {"-100000000000000", -1e14, false},
        {"-12.345", -12.35, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        prompts.recorded.clear();
        // Reset to 7 before each entry, so a refused entry shows as 0 rather than as a leftover
        // value.
        cell->SetCellDouble(11, 6, 0, 7);
        cell->setFocus();
        cell->MoveToCell(11, 6);
        // Typed keys go to the cell's editor, and Return finishes the edit. -1e14 lies exactly on
        // the limit and is kept.
        QTest::keyClicks(cell, QLatin1String(c.typed));
        QTest::keyClick(cell, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(cell->GetCellDouble(11, 6, 0), c.stored);
        EXPECT_EQ(!prompts.recorded.isEmpty() && prompts.lastText() == QStringLiteral("输入的数目过大，请重新输入！"), c.refused);
    }
    // Pasted, such an amount is skipped and named in the paste's one message; the cell keeps its value.
    prompts.recorded.clear();
    cell->SetCellDouble(11, 6, 0, 7);
    QApplication::clipboard()->setText(QStringLiteral("2e15"));
    cell->MoveToCell(11, 6);
    // A paste goes through the paste path. Column 11 is K, so the skipped cell is named K6, and
    // the cell keeps its 7.
    QTest::keyClick(cell, Qt::Key_V, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(cell->GetCellDouble(11, 6, 0), 7);
    EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("以下单元格未粘贴：\nK6：“2e15”数目过大")});
}

// A query by level and year with an amount condition, over the statistics tables: the project level
// reads the totals of its topics, the topic level its own rows.
TEST_F(SearchWindow, QueryByLevelYearAndAmountListsTheRightProjects)
{
    addFixtureProjects();
    openWindow();
    openKind(QStringLiteral("BR_1&6.cll"));
    showFields({QStringLiteral("sProjID"), QStringLiteral("sProjName"), QStringLiteral("sFundMode"), QStringLiteral("FA0101"),
                QStringLiteral("FC0101")});
    // Two levels make two selects joined by Union, and the result is ordered by the key.
    setLevels(true, true, false, false);
    win->edtYearLXFrom->setText(QStringLiteral("2013"));
    win->edtYearLXTo->setText(QStringLiteral("2013"));
    // Sheet 1's (2,5) >= 100 keeps X1 (150.5) and T1 (100) and drops T2 (50.5). The year range
    // 2013..2013 drops X2 and T3.
    win->Cell1->SetCellString(2, 5, 1, QStringLiteral(">=100"));  // 表2: 预算批复数, 支出合计
    const SearchQuery q = win->SearchSql();
    EXPECT_TRUE(q.sql.contains(QStringLiteral(" Union ")));
    EXPECT_TRUE(q.sql.endsWith(QStringLiteral(" Order by sSearchKey")));
    win->btnSearch->click();
    // An empty error log means the built query ran without a database error.
    EXPECT_TRUE(folder.errorLog().isEmpty()) << folder.errorLog().toStdString();
    EXPECT_EQ(win->pgcRight->currentWidget(), win->tsResult);
    // Header column 4 is the fourth shown field, FA0101. Its caption joins the row and column
    // captions with a colon.
    EXPECT_EQ(win->lvResult->headerItem()->text(4), QStringLiteral("预算批复数：支出合计"));
    EXPECT_EQ(listRows(), (QList<QStringList>{
                              {X1, QStringLiteral("项目一"), QStringLiteral("前补助"), QStringLiteral("150.50"), QStringLiteral("140.00")},
                              {T1, QStringLiteral("课题一"), QStringLiteral("前补助"), QStringLiteral("100.00"), QStringLiteral("80.00")},
                          }));

    // Without the year limit the 2014 projects come in; a text condition of 表1 narrows them again.
    win->edtYearLXFrom->clear();
    win->edtYearLXTo->clear();
    // Without years, X2 also passes (T3's 300), and T3 itself passes, so 4 rows are listed. 后补助
    // then keeps only X2 and T3, since X1 and T1 are 前补助.
    win->btnReSearch->trigger();
    EXPECT_EQ(listRows().size(), 4);
    win->Cell1->SetCellString(5, 6, 0, QStringLiteral("后补助"));
    win->btnReSearch->trigger();
    ASSERT_EQ(listRows().size(), 2);
    EXPECT_EQ(listRows()[0][0], X2);
    EXPECT_EQ(listRows()[1][0], T3);

    // Sorting by a column, then reversing it.
    win->Cell1->SetCellString(5, 6, 0, QString());
    win->btnReSearch->trigger();
    // The first click on FA0101 sorts ascending, so T1 (100) leads. The second click reverses the
    // order, so a 300 row, X2, leads.
    win->lvResultColumnClick(4);
    EXPECT_EQ(win->lvResult->topLevelItem(0)->text(1), T1);
    win->lvResultColumnClick(4);
    EXPECT_EQ(win->lvResult->topLevelItem(0)->text(1), X2);
}

// The statements query totals the yearly tables of module N; the task level of the statistics query
// reads the tables themselves.
TEST_F(SearchWindow, StatementsQueryAndTaskLevel)
{
    addFixtureProjects();
    const QString subTopic = T1 + QStringLiteral("-001");
    const QString task = subTopic + QStringLiteral("-001");
    // The sub-topic is a summary row with no years. The task has year 2013 and its own statistics
    // of 7.
    addProject(subTopic, QStringLiteral("子课题"), 0);
    addProject(task, QStringLiteral("任务"), 1, 2013, 2013);
    addStatistics(task, 7, 7, QStringLiteral("前补助"));
    // In the yearly tables T1 has 30 + 40 = 70 and T2 has 5, so X1 totals 75. X2 and T3 have no
    // rows there, and they fail the condition.
    exec(QStringLiteral("insert into tBNDF01 (sProjID, iYear, F0101) values (?, 2012, 30), (?, 2013, 40)"), {T1, T1});
    exec(QStringLiteral("insert into tBNDF05 (sProjID, iYear, F0101) values (?, 2013, 5)"), {T2});
    openWindow();
    ASSERT_EQ(win->sLoadFileName, QStringLiteral("BR_1&5.cll"));
    showFields({QStringLiteral("sProjID"), QStringLiteral("FA0101")});
    setLevels(true, true, false, false);
    // A plain 5 keeps T2's exact 5, so the comparison includes equality.
    win->Cell1->SetCellString(2, 5, 1, QStringLiteral("5"));  // plain number: at least
    win->btnSearch->click();
    EXPECT_EQ(listRows(), (QList<QStringList>{{X1, QStringLiteral("75.00")}, {T1, QStringLiteral("70.00")}, {T2, QStringLiteral("5.00")}}));

    openKind(QStringLiteral("BR_1&6.cll"));
    showFields({QStringLiteral("sProjID"), QStringLiteral("FA0101")});
    // The sub-topic has no statistics of its own but lists the task's 7.00.
    setLevels(false, false, true, true);
    win->btnSearch->click();
    EXPECT_EQ(listRows(), (QList<QStringList>{{subTopic, QStringLiteral("7.00")}, {task, QStringLiteral("7.00")}}));
    // Two projects whose shown fields are equal stay two rows of the union.
    showFields({QStringLiteral("FA0101")});
    win->btnSearch->click();
    EXPECT_EQ(listRows(), (QList<QStringList>{{QStringLiteral("7.00")}, {QStringLiteral("7.00")}}));
}

TEST_F(SearchWindow, ExportWritesTheListToAnXlsxWithTheSameValues)
{
    addFixtureProjects();
    openWindow();
    openKind(QStringLiteral("BR_1&6.cll"));
    showFields({QStringLiteral("sProjID"), QStringLiteral("sProjName"), QStringLiteral("FA0101")});
    // The topic level alone lists T1, T2 and T3.
    setLevels(false, true, false, false);
    win->btnSearch->click();
    ASSERT_EQ(listRows().size(), 3);
    const QString target = folder.file(QStringLiteral("查询结果.xlsx"));
    // The scripted file answers the save dialog, so the export goes to the test folder.
    prompts.files = {target};
    win->btnToExcel->trigger();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("导出Excel成功！"));

    // Read the sheet back: shared strings and the cells of sheet 1.
    std::map<QString, QString> values;
    // xlsxCells maps a cell reference to a (type, value) pair. Only the value is kept here.
    for (const auto& [ref, cell] : xlsxCells(target))
        values[ref] = cell.second;
    // Row 1 holds the captions, and data starts at row 2.
    EXPECT_EQ(values[QStringLiteral("A1")], QStringLiteral("项目（课题）编号"));
    EXPECT_EQ(values[QStringLiteral("C1")], QStringLiteral("预算批复数：支出合计"));
    const QList<QStringList> rows = listRows();
    for (int r = 0; r < rows.size(); ++r) {
        EXPECT_EQ(values[QStringLiteral("A%1").arg(r + 2)], rows[r][0]);
        EXPECT_EQ(values[QStringLiteral("B%1").arg(r + 2)], rows[r][1]);
        // The list shows amounts with two decimals, while the sheet stores numbers, so they are
        // compared as doubles.
        EXPECT_DOUBLE_EQ(values[QStringLiteral("C%1").arg(r + 2)].toDouble(), rows[r][2].toDouble());
    }
}

// The export writes the columns the list shows, typed by the fields the list was built with, not
// by what is ticked in the field tree afterwards: unticking the ID and the name made the ID an
// amount "0.00" and the amounts text.
TEST_F(SearchWindow, ExportTypesTheListsColumnsNotTheFieldsTickedSince)
{
    addFixtureProjects();
    openWindow();
    openKind(QStringLiteral("BR_1&6.cll"));
    showFields({QStringLiteral("sProjID"), QStringLiteral("sProjName"), QStringLiteral("FA0101"), QStringLiteral("FC0101")});
    // The project level alone lists X1 and X2.
    setLevels(true, false, false, false);
    win->btnSearch->click();
    const QList<QStringList> rows = listRows();
    ASSERT_EQ(rows.size(), 2);
    // The ticks are changed after the search and before the export.
    showFields({QStringLiteral("FA0101"), QStringLiteral("FC0101")});
    const QString target = folder.file(QStringLiteral("查询结果.xlsx"));
    prompts.files = {target};
    win->btnToExcel->trigger();
    ASSERT_EQ(prompts.lastText(), QStringLiteral("导出Excel成功！"));

    const auto cells = xlsxCells(target);
    const auto at = [&](const char* column, int row) {
        const auto it = cells.find(QLatin1String(column) + QString::number(row));
        return it == cells.end() ? std::pair<QString, QString>() : it->second;
    };
    EXPECT_EQ(at("D", 1).second, QStringLiteral("实际支出数：支出合计"));
    for (int r = 0; r < rows.size(); ++r) {
        // Type "s" marks shared-string text. An empty type is a plain number.
        EXPECT_EQ(at("A", r + 2), std::pair(QStringLiteral("s"), rows[r][0])) << r; // text
        EXPECT_EQ(at("B", r + 2), std::pair(QStringLiteral("s"), rows[r][1])) << r;
        for (const char* amount : {"C", "D"}) {
            EXPECT_EQ(at(amount, r + 2).first, QString()) << amount << r; // a number
            // The column letter minus 'A' gives the list index, so 'C' maps to 2.
            EXPECT_DOUBLE_EQ(at(amount, r + 2).second.toDouble(), rows[r][amount[0] - 'A'].toDouble()) << amount << r;
        }
    }
}

// Each amount of the per-level views totals a subtree; computed field by field, the query's cost grew
// with fields × projects. Counted in SQLite's steps, 18 amount fields cost about what 3 do.
TEST_F(SearchWindow, QueryCostGrowsWithTheProjectsNotWithTheAmountFields)
{
    {
        // All inserts commit together at the end of the block.
        vantrel::db::Transaction t(Datam->cn);
        for (int p = 1; p <= 20; ++p) {
            // The number is zero-padded to three digits: p = 1 gives 2013ZX01001, and its topics
            // are 2013ZX01001001 to ...005.
            const QString project = QStringLiteral("2013ZX01%1").arg(p, 3, 10, QLatin1Char('0'));
            addProject(project, QStringLiteral("项目"), 0);
            for (int k = 1; k <= 5; ++k) {
                const QString topic = project + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
                addProject(topic, QStringLiteral("课题"), 1, 2011, 2013);
                // Topic k gets 10·k in F0101 of each table for each of three years. Project 001's
                // FA0101 is therefore (10+20+30+40+50)·3 = 450, F0102 gives 1·5·3 = 15, and F0201
                // gives 30.
                for (int y = 2011; y <= 2013; ++y)
                    for (const char* table : {"tBNDF01", "tBNDF02", "tBNDF03"})
                        exec(QStringLiteral("insert into %1 (sProjID, iYear, F0101, F0102, F0201) values (?, ?, ?, 1, 2)")
                                 .arg(QLatin1String(table)),
                             {topic, y, 10.0 * k});
            }
        }
        t.commit();
    }
    openWindow();
    ASSERT_EQ(win->sLoadFileName, QStringLiteral("BR_1&5.cll"));
    setLevels(true, true, false, false);
    QStringList totals; // the subtree amounts, in tree order
    // Collects the amount aliases starting FA, FB or FC, in tree order.
    for (int i = 0; i < win->tvResultField->topLevelItemCount(); ++i)
        if (const QString alias = TCommon::NodeStringData2(field(i));
            QRegularExpression(QStringLiteral("^F[ABC]")).match(alias).hasMatch())
            totals << alias;
    ASSERT_GE(totals.size(), 18);
    const auto steps = [&](const QStringList& amounts) {
        showFields(QStringList{QStringLiteral("sProjID")} + amounts);
        qint64 count = 0;
        // SQLite calls the handler every 100 virtual-machine steps. It adds one to the count and
        // returns 0, so the query is never interrupted. The handler is removed again after the
        // search.
        sqlite3_progress_handler(
            Datam->cn.handle(), 100, [](void* n) { return ++*static_cast<qint64*>(n), 0; }, &count);
        win->btnSearchClick();
        sqlite3_progress_handler(Datam->cn.handle(), 0, nullptr, nullptr);
        // 20 projects plus 100 topics give 120 rows.
        EXPECT_EQ(listRows().size(), 120);
        return count;
    };
    const qint64 few = steps({QStringLiteral("FA0101"), QStringLiteral("FB0101"), QStringLiteral("FC0101")});
    const qint64 many = steps(totals.mid(0, 18));
    // Six times the amount fields must cost less than twice the steps.
    EXPECT_LT(many, 2 * few) << "3 amounts: " << few << " steps, 18 amounts: " << many;
    // The totals themselves: a project sums its five topics over the three years.
    showFields({QStringLiteral("sProjID"), QStringLiteral("FA0101"), QStringLiteral("FA0102"), QStringLiteral("FA0201")});
    win->btnSearchClick();
    EXPECT_EQ(listRows().first(), (QStringList{QStringLiteral("2013ZX01001"), QStringLiteral("450.00"), QStringLiteral("15.00"),
                                               QStringLiteral("30.00")}));
}

TEST_F(SearchWorkbook, TheMainWindowKeepsTheCommandHiddenAndDisabled)
{
    // The main window opens the search through this factory. The registration is cleared at the
    // end so later tests do not see it.
    registerWorkWindowFactory(WorkWindow::Search, [] { return new TfrmSearch; });
    // Showing the main window updates its command states.
    frmMain->show();  // brings the command states up to date
    for (const char* name : {"btnSearch", "mnuSearch"}) {
        const QAction* command = frmMain->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(command, nullptr) << name;
        EXPECT_FALSE(command->isVisible());
        EXPECT_FALSE(command->isEnabled());
    }
    // Opened directly, it is one window that hides the main window and shows it again when closed.
    QWidget* window = openWorkWindow(WorkWindow::Search);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, frmSearch);
    // A second open returns the same window instead of making a new one.
    EXPECT_EQ(openWorkWindow(WorkWindow::Search), window);
    EXPECT_FALSE(frmMain->isVisible());
    window->close();
    // The closed window is deleted through a deferred delete. Sending those events destroys it
    // now, which leaves frmSearch null and shows the main window again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmSearch, nullptr);
    EXPECT_TRUE(frmMain->isVisible());
    clearWorkWindowFactories();
}
