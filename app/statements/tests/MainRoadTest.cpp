// The program's main road as a user walks it: 收支报表 opens the workspace, a project is opened,
// edited, typed into, saved, opened again, and its parent's summary sheets show the totals.

#include "InputData.h"
#include "StatementFixture.h"

#include "Common.h"
#include "MainWindow.h"
#include "PublicVar.h"
#include "WorkWindows.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

const QString kParent = QStringLiteral("2013ZX01001");
const QString kChild = QStringLiteral("2013ZX01001001");

class MainRoadTest : public StatementFixture {
protected:
    void SetUp() override
    {
        StatementFixture::SetUp();
        registerStatementWorkspaces();
        addProject(kParent, QStringLiteral("汇总项目"), 0);
        addProject(kChild, QStringLiteral("基础课题"), 1);
        addYears(kChild, {2012});
    }

    // Shows the main window, presses its input button for module N and fetches the window
    // registered under InputDataN; the result is null if nothing was opened, which the test
    // asserts.
    TfrmInputData* openWorkspace()
    {
        frmMain->show();
        frmMain->btnInputDataClick(QStringLiteral("N"));
        return qobject_cast<TfrmInputData*>(workWindow(WorkWindow::InputDataN));
    }
    static void open(TfrmInputData* w, const QString& id)
    {
        for (QTreeWidgetItemIterator it(w->UnitTree); *it; ++it)
            if ((*it)->data(0, TCommon::StringDataRole).toString() == id && (*it)->data(0, TCommon::StringData2Role).toString().isEmpty()) {
                w->UnitTree->setCurrentItem(*it);
                w->UnitTreeDblClick();
                return;
            }
        // FAIL() returns only from this helper; the failure is recorded and the test itself keeps
        // running.
        FAIL() << "no node " << id.toStdString();
    }
    // Returns the first row from 1 whose column-1 text, trimmed, equals label, or 0 when none
    // does; callers assert a positive row.
    static int rowLabelled(TfrmInputData* w, int sheet, const QString& label)
    {
        for (int r = 1; r < w->Cell1->GetRows(sheet); ++r)
            if (w->Cell1->GetCellString(1, r, sheet).trimmed() == label)
                return r;
        return 0;
    }
    static void type(TfrmInputData* w, int col, int row, const QString& text)
    {
        w->showNormal();
        w->resize(2400, 1600); // the cell must be on screen to be edited
        w->Cell1->setFocus();
        w->Cell1->MoveToCell(col, row);
        // Types the text into the current cell and commits it with Return, as a user would.
        QTest::keyClicks(w->Cell1, text);
        QTest::keyClick(w->Cell1, Qt::Key_Return);
    }
};

} // namespace

TEST_F(MainRoadTest, OpenEditSaveReopenAndSeeTheParentsTotals)
{
    TfrmInputData* w = openWorkspace();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    // Opening the workspace hides the main window; closing it later must bring the main window
    // back.
    EXPECT_FALSE(frmMain->isVisible());

    open(w, kChild);
    EXPECT_EQ(w->sProjType, QStringLiteral("E"));
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("当前所选：课题  [2013ZX01001001] 基础课题")));
    w->cmdEditClick();
    ASSERT_TRUE(w->cmdSave->isEnabled());

    // A bound amount of 表6 (tBNDE02.F0401) and the central funding total of 表2.
    const int t6 = w->Cell1->workbook().indexOfLabel(QStringLiteral("表6"));
    ASSERT_GE(t6, 0);
    w->Cell1->SetCurSheet(t6);
    int col = 0, row = 0;
    // Searches rows from 7 and columns 7 and 8 for the first cell of input kind 2 without a
    // formula, so the typed value is stored rather than computed.
    for (int r = 7; r < w->Cell1->GetRows(t6) && !col; ++r)
        for (int c = 7; c <= 8 && !col; ++c)
            if (w->Cell1->GetCellInput(c, r, t6) == 2 && w->Cell1->GetCellFormula(c, r, t6).isEmpty()) {
                col = c;
                row = r;
            }
    ASSERT_GT(col, 0);
    type(w, col, row, QStringLiteral("12.345"));
    // Typing 12.345 reads back as 12.35, so the cell keeps two decimals; 1000.456 below likewise
    // becomes 1000.46.
    EXPECT_DOUBLE_EQ(w->Cell1->GetCellDouble(col, row, t6), 12.35);
    // Derives the bound field from the cell position, row minus 7 and column minus 6 as two digits
    // each: row 9 in column 7 gives F0201.
    const QString field = QStringLiteral("F%1%2").arg(row - 7, 2, 10, QLatin1Char('0')).arg(col - 6, 2, 10, QLatin1Char('0'));
    const int t2 = w->Cell1->workbook().indexOfLabel(QStringLiteral("表2"));
    w->Cell1->SetCurSheet(t2);
    const int central = rowLabelled(w, t2, QStringLiteral("中央财政资金合计"));
    ASSERT_GT(central, 0);
    type(w, 3, central, QStringLiteral("1000.456"));
    EXPECT_DOUBLE_EQ(w->Cell1->GetCellDouble(3, central, t2), 1000.46);

    w->cmdSaveClick();
    // On failure every prompt shown so far is printed, joined by bars.
    EXPECT_EQ(prompts.lastText(), QStringLiteral("报表数据保存成功！")) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(userValue(QStringLiteral("select sum(%1) from tBNDE02 where sProjID=?").arg(field), {kChild}).toDouble(), 12.35)
        << field.toStdString();

    w->close();
    // close() leaves the window for deferred deletion; flushing DeferredDelete events lets the
    // registry report it as gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(workWindow(WorkWindow::InputDataN), nullptr);
    EXPECT_TRUE(frmMain->isVisible());

    w = openWorkspace();
    ASSERT_NE(w, nullptr);
    open(w, kChild);
    // Reuses t6 from the first window, which holds only while the reopened workbook keeps the same
    // sheet order.
    w->Cell1->SetCurSheet(t6);
    EXPECT_DOUBLE_EQ(w->Cell1->GetCellDouble(col, row, t6), 12.35);

    open(w, kParent);
    EXPECT_EQ(w->sProjType, QStringLiteral("D"));
    // The parent opens as type D with saving disabled; its 表2 central total must equal the 1000.46
    // typed into the child.
    EXPECT_FALSE(w->cmdSave->isEnabled());
    const int p2 = w->Cell1->workbook().indexOfLabel(QStringLiteral("表2"));
    ASSERT_GE(p2, 0);
    w->Cell1->SetCurSheet(p2);
    const int parentCentral = rowLabelled(w, p2, QStringLiteral("中央财政资金合计"));
    ASSERT_GT(parentCentral, 0);
    EXPECT_DOUBLE_EQ(w->Cell1->GetCellDouble(3, parentCentral, p2), 1000.46);
    const int p4 = w->Cell1->workbook().indexOfLabel(QStringLiteral("表4"));
    ASSERT_GE(p4, 0);
    w->Cell1->SetCurSheet(p4);
    // On 表4, row 10 lists the child by id with its central funding total in column 6.
    EXPECT_EQ(w->Cell1->GetCellString(1, 10, p4), kChild);
    EXPECT_DOUBLE_EQ(w->Cell1->GetCellDouble(6, 10, p4), 1000.46);
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
