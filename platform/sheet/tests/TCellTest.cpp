#include "TCell.h"
#include "CllFile.h"
#include "SampleStatement.h"
#include "ScriptedPrompts.h"
#include "SheetRenderer.h"
#include "SheetTabs.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>
#include <QTextOption>
#include <gtest/gtest.h>

#include <cmath>

using namespace vantrel::sheet;

namespace {

class TCellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("t.cll"));
        Workbook book = samples::sampleStatement();
        book.addSheet(QStringLiteral("表2"), 3, 3);
        ASSERT_TRUE(saveCllFile(book, path));
        cell.resize(900, 600);
        cell.show();
        ASSERT_EQ(cell.OpenFile(path, QString()), 1);
    }

    QTemporaryDir dir;
    QString path;
    TCell cell;
};

} // namespace

TEST_F(TCellTest, ScreenshotOfStatement)
{
    cell.SetCellDouble(3, 5, 0, 1234567.891);
    cell.SetCellDouble(4, 5, 0, 1000);
    cell.SelectRange(3, 6, 4, 8);
    cell.MoveToCell(4, 7);
    QTest::keyClicks(&cell, QStringLiteral("88.5"));
    const QImage shot = cell.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    const QByteArray out = qgetenv("VANTREL_SCREENSHOT");
    if (!out.isEmpty())
        shot.save(QString::fromLocal8Bit(out));
}

TEST_F(TCellTest, OpenLoadsEverySheetWithoutASheetEvent)
{
    QSignalSpy sheetChanged(&cell, &TCell::OnSheetChanged);
    ASSERT_EQ(cell.OpenFile(path, QString()), 1);
    EXPECT_EQ(sheetChanged.count(), 0);
    EXPECT_EQ(cell.GetTotalSheets(), 2);
    EXPECT_EQ(cell.GetCurSheet(), 0);
    EXPECT_EQ(cell.GetRows(0), 18);
    EXPECT_EQ(cell.GetCols(0), 7);
    EXPECT_EQ(cell.GetRows(1), 4);
    EXPECT_EQ(cell.GetSheetLabel(1), QStringLiteral("表2"));
    EXPECT_FALSE(cell.IsModified());

    // A change of sheet made by code is reported like one made by the user.
    cell.SetCurSheet(1);
    ASSERT_EQ(sheetChanged.count(), 1);
    EXPECT_EQ(sheetChanged[0][0].toInt(), 0);
    EXPECT_EQ(sheetChanged[0][1].toInt(), 1);

    // A missing file leaves an empty control that still answers.
    EXPECT_EQ(cell.OpenFile(dir.filePath(QStringLiteral("missing.cll")), QString()), 0);
    EXPECT_EQ(cell.GetTotalSheets(), 0);
    EXPECT_EQ(cell.GetCellString(1, 1, 0), QString());
    cell.SetCellString(1, 1, 0, QStringLiteral("x"));
    EXPECT_EQ(cell.GetRows(), 0);
    cell.grab();
}

TEST_F(TCellTest, EditingNumericCellsFollowsTheirInputMode)
{
    QSignalSpy changed(&cell, &TCell::OnChangeCell);
    cell.MoveToCell(3, 5);
    QTest::keyClicks(&cell, QStringLiteral("1234.5"));
    EXPECT_TRUE(cell.isEditing());
    QTest::keyClick(&cell, Qt::Key_Return);
    EXPECT_FALSE(cell.isEditing());
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 5), 1234.5);
    EXPECT_EQ(cell.GetCellString(3, 5), QStringLiteral("1,234.50"));
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(5, 5), 1234.5);    // E5 = C5 - D5
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 17), 1234.5);   // the total
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(cell.GetCurrentRow(), 6);
    EXPECT_TRUE(cell.IsModified());

    // Numbers without decimals: a fraction is refused when the edit ends, never cut down to some
    // of its characters.
    vantrel::ScriptedPrompts prompts;
    cell.SetCellInput(4, 6, 0, InputInteger);
    cell.MoveToCell(4, 6);
    QTest::keyClicks(&cell, QStringLiteral("127"));
    cell.SaveEdit();
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(4, 6), 127);
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(4, 17), 127);
    for (const QString& typed : {QStringLiteral("12.7x"), QStringLiteral("1.5")}) {
        prompts.clear();
        cell.MoveToCell(4, 6);
        QTest::keyClicks(&cell, typed);
        cell.SaveEdit();
        EXPECT_DOUBLE_EQ(cell.GetCellDouble(4, 6), 127) << typed.toStdString();
        EXPECT_EQ(prompts.texts(), QStringList{QStringLiteral("“") + typed + QStringLiteral("”不是整数，请重新输入！")});
    }
}

// A typed amount is read as the number meant (scientific notation, full-width digits, thousands
// separators) or refused with a message, the cell keeping its value; never stored as some of its
// characters.
TEST_F(TCellTest, TypedAmountsAreReadWholeOrRefused)
{
    vantrel::ScriptedPrompts prompts;
    struct Case { QString typed; double stored; bool refused; };
    const Case cases[] = {
        {QStringLiteral("1e15"), 1e15, false},
        {QStringLiteral("-2e14"), -2e14, false},
        {QStringLiteral("２.５E３"), 2500, false},
        {QStringLiteral("１２３．４５"), 123.45, false},
        {QStringLiteral("－７"), -7, false},
        {QStringLiteral("1,234.5"), 1234.5, false},
        {QStringLiteral("１，２３４"), 1234, false},
        {QStringLiteral("abc"), 0, true},
        {QStringLiteral("12abc"), 0, true},
        {QStringLiteral("1,23"), 0, true},
        {QStringLiteral("1e"), 0, true},
    };
    for (const Case& c : cases) {
        cell.SetCellDouble(3, 5, 0, 42);
        prompts.clear();
        cell.MoveToCell(3, 5);
        QTest::keyClick(&cell, Qt::Key_F2); // as an input method delivers it: the whole text at once
        auto* editor = cell.findChild<QLineEdit*>(QStringLiteral("cellEditor"));
        ASSERT_NE(editor, nullptr);
        editor->setText(c.typed);
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_FALSE(cell.isEditing()) << c.typed.toStdString();
        EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 5), c.refused ? 42 : c.stored) << c.typed.toStdString();
        EXPECT_EQ(prompts.count(QStringLiteral("message")), c.refused ? 1 : 0) << c.typed.toStdString();
        if (c.refused) {
            EXPECT_EQ(prompts.lastText(), QStringLiteral("“") + c.typed + QStringLiteral("”不是有效的数字，请重新输入！"));
        }
    }
}

TEST_F(TCellTest, LockedCellsRefuseEditing)
{
    QSignalSpy changed(&cell, &TCell::OnChangeCell);
    for (const auto& [col, row] : {std::pair{5, 5}, std::pair{2, 6}, std::pair{1, 1}}) {
        const QString before = cell.GetCellString(col, row);
        cell.MoveToCell(col, row);
        QTest::keyClicks(&cell, QStringLiteral("9"));
        EXPECT_FALSE(cell.isEditing());
        QTest::keyClick(&cell, Qt::Key_F2);
        EXPECT_FALSE(cell.isEditing());
        QTest::keyClick(&cell, Qt::Key_Delete);
        EXPECT_EQ(cell.GetCellString(col, row), before);
    }
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(cell.GetCellFormula(5, 5), QStringLiteral("C5-D5"));
}

TEST_F(TCellTest, EditFinishHookRewritesOrRefuses)
{
    cell.setEditFinishHook([](int col, int row, QString& text, QString&) {
        EXPECT_EQ(col, 6);
        EXPECT_EQ(row, 5);
        if (text == QLatin1String("bad"))
            return false;
        text = text.trimmed() + QStringLiteral("（已核）");
        return true;
    });
    cell.MoveToCell(6, 5);
    QTest::keyClicks(&cell, QStringLiteral(" ok"));
    QTest::keyClick(&cell, Qt::Key_Return);
    EXPECT_EQ(cell.GetCellString(6, 5), QStringLiteral("ok（已核）"));
    cell.MoveToCell(6, 5);
    QTest::keyClicks(&cell, QStringLiteral("bad"));
    QTest::keyClick(&cell, Qt::Key_Return);
    EXPECT_EQ(cell.GetCellString(6, 5), QStringLiteral("ok（已核）"));
    // Users cannot type formulas: "=..." stays text.
    cell.setEditFinishHook({});
    cell.MoveToCell(6, 5);
    QTest::keyClicks(&cell, QStringLiteral("=C5+1"));
    QTest::keyClick(&cell, Qt::Key_Return);
    EXPECT_EQ(cell.GetCellString(6, 5), QStringLiteral("=C5+1"));
    EXPECT_TRUE(cell.GetCellFormula(6, 5).isEmpty());
}

TEST_F(TCellTest, DropListChoiceIsReported)
{
    QSignalSpy dropped(&cell, &TCell::OnDropCellSelected);
    cell.SetDroplistCell(6, 6, 0, QStringLiteral("是\n\r否\n\r"), 1);
    cell.MoveToCell(6, 6);
    QTest::keyClick(&cell, Qt::Key_F2);
    auto* combo = cell.findChild<QComboBox*>(QStringLiteral("cellDropList"));
    ASSERT_NE(combo, nullptr);
    EXPECT_FALSE(combo->isEditable());
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(1), QStringLiteral("否"));
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    EXPECT_EQ(cell.GetCellString(6, 6), QStringLiteral("否"));
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].toInt(), 6);
    EXPECT_EQ(dropped[0][1].toInt(), 6);
}

TEST_F(TCellTest, RowsInsertedByCopyAndPasteJoinTheTotals)
{
    // What a floating area does: copy the last data row, insert a row inside the area, paste.
    cell.CopyRange(1, 16, 6, 16);
    cell.InsertRow(16, 1, 0);
    cell.Paste(1, 16, 0, 1, 0);
    EXPECT_EQ(cell.GetRows(), 19);
    EXPECT_EQ(cell.GetCellFormula(5, 16), QStringLiteral("C16-D16"));
    EXPECT_EQ(cell.GetCellInput(3, 16), InputNumeric);
    EXPECT_EQ(cell.GetCellFormula(3, 18), QStringLiteral("SUM(C5:C17)"));
    cell.SetCellDouble(3, 16, 0, 5);
    cell.SetCellDouble(3, 17, 0, 7);
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 18), 12);
    EXPECT_EQ(cell.GetCellString(1, 18), QStringLiteral("合计"));

    // Manual calculation during bulk fills, one recalculation at the end.
    cell.setCalcManaually(true);
    for (int r = 5; r <= 17; ++r)
        cell.SetCellDouble(4, r, 0, 1);
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(4, 18), 0);
    cell.setCalcManaually(false);
    cell.CalculateSheet(0);
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(4, 18), 13);
}

TEST_F(TCellTest, BestRowHeightFitsWrappedAndMergedText)
{
    EXPECT_EQ(cell.GetRowBestHeight(6), 22);
    cell.SetColWidth(1, 60, 2);
    cell.SetCellWrap(2, 6, 0, true);
    cell.SetCellString(2, 6, 0, QStringLiteral("材料费（含试剂、耗材及小型仪器设备购置）"));
    const int wrapped = cell.GetRowBestHeight(6);
    EXPECT_GT(wrapped, 44);
    // The merged caption A1:F1 in 16 pt needs more than a default row.
    EXPECT_GT(cell.GetRowBestHeight(1), 22);
    cell.SetCellString(6, 7, 0, QStringLiteral("一\n二\n三"));
    EXPECT_GT(cell.GetRowBestHeight(7), 3 * 12);
}

// A merged area counts from its anchor only, with its whole width; one over several rows shares its
// height with the others; merges on other rows change nothing.
TEST_F(TCellTest, BestRowHeightOfMergedAreas)
{
    const QString longText = QStringLiteral("材料费（含试剂、耗材及小型仪器设备购置）");
    const QString lines = QStringLiteral("一\n二\n三\n四");
    cell.SetCurSheet(1); // 表2: 3 × 3, empty
    // The texts alone in one cell as wide as the areas below: the heights the areas need.
    cell.SetColWidth(1, 120, 1, 1);
    cell.SetCellWrap(1, 1, 1, true);
    cell.SetCellString(1, 1, 1, longText);
    const int wide = cell.GetRowBestHeight(1);
    cell.SetCellWrap(1, 1, 1, false);
    cell.SetCellString(1, 1, 1, lines);
    const int tall = cell.GetRowBestHeight(1);
    ASSERT_GT(wide, 22);
    ASSERT_GT(tall - 20, 22);
    cell.SetCellString(1, 1, 1, QString());
    for (int c = 1; c <= 3; ++c)
        cell.SetColWidth(1, 60, c, 1);

    // B2:C2 holds the wrapped text; C2 keeps a tall text of its own, hidden under the merge; a
    // merge on row 3 comes first in the sheet's list.
    cell.MergeCells(1, 3, 2, 3, 1);
    cell.SetCellWrap(2, 2, 1, true);
    cell.SetCellString(2, 2, 1, longText);
    cell.SetCellString(3, 2, 1, lines);
    cell.MergeCells(2, 2, 3, 2, 1);
    EXPECT_EQ(cell.GetRowBestHeight(2), wide);

    // A1:A3 holds the lines; rows 1 and 3 are 10 high, so row 2 needs what is left of them.
    cell.SetCellString(2, 2, 1, QString());
    cell.UnmergeCells(1, 3, 2, 3, 1);
    cell.SetCellString(1, 1, 1, lines);
    cell.MergeCells(1, 1, 1, 3, 1);
    cell.SetRowHeight(1, 10, 1, 1);
    cell.SetRowHeight(1, 10, 3, 1);
    EXPECT_EQ(cell.GetRowBestHeight(2), tall - 20);
    EXPECT_EQ(cell.GetRowBestHeight(1), tall - 22 - 10);
}

// A one-line cell needs the height of one line of its font, whatever its text: measured once per
// font, the heights stay those of measuring each cell.
TEST_F(TCellTest, OneLineRowHeightsFollowTheFontOnly)
{
    struct Case { double points; bool bold; const char* text; };
    const Case cases[] = {{9, false, "甲"}, {9, false, "1,234.56"}, {20, false, "说明"}, {20, true, "说明文字"}, {36, false, "A"}};
    cell.SetCurSheet(1); // 表2: empty
    for (int round = 0; round < 2; ++round)   // the second round is served by the kept heights
        for (const Case& c : cases) {
            cell.SetCellFontSize(2, 2, 1, c.points);
            cell.SetCellFontBold(2, 2, 1, c.bold);
            cell.SetCellString(2, 2, 1, QString::fromUtf8(c.text));
            const Cell& one = *cell.workbook().sheet(1).cellAt(2, 2);
            const QFontMetricsF fm(SheetRenderer::cellFont(one.format));
            const double line =
                fm.boundingRect(QRectF(0, 0, 1e6, 1e6), int(SheetRenderer::alignment(one)), QStringLiteral("汉")).height();
            const int expected = std::max(cell.workbook().sheet(1).defaultRowHeight(), int(std::ceil(line + 4)));
            EXPECT_EQ(cell.GetRowBestHeight(2), expected) << c.points << " pt " << c.text;
        }
}

// Wrapped texts are measured once per font, width and text, and numbers without formatting their
// text: the heights stay those of laying out each cell's text.
TEST_F(TCellTest, WrappedTextAndNumberRowHeightsStayMeasured)
{
    struct Case { bool wrap; int width; const char* text; };
    const Case cases[] = {{true, 60, "材料费（含试剂、耗材及小型仪器设备购置）"}, {true, 214, "资产12"},
                          {true, 40, "Equipment 2013"}, {false, 60, "一\n二\n三"}, {true, 94, ""}};
    cell.SetCurSheet(1); // 表2: empty
    // A wrapped text breaks between words and inside a word that does not fit its line, as a painter
    // draws it with that option; a number breaks between words only.
    const auto laidOut = [&](const Cell& one, int width, const QString& text) {
        const QFont font = SheetRenderer::cellFont(one.format);
        const QRectF rect(0, 0, width - 2 * vantrel::sheet::kCellPadding, 1e6);
        double h = 0;
        if (one.format.wrap && one.kind == Cell::Kind::Text) {
            QTextOption option(SheetRenderer::alignment(one));
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&device);
            painter.setFont(font);
            h = painter.boundingRect(rect, text, option).height();
        } else {
            const int flags = int(SheetRenderer::alignment(one)) | (one.format.wrap ? int(Qt::TextWordWrap) : 0);
            h = QFontMetricsF(font).boundingRect(rect, flags, text).height();
        }
        return std::max(cell.workbook().sheet(1).defaultRowHeight(), int(std::ceil(h + 4)));
    };
    for (int round = 0; round < 2; ++round) // the second round is served by the kept heights
        for (const Case& c : cases) {
            cell.SetColWidth(1, c.width, 2, 1);
            cell.SetCellWrap(2, 2, 1, c.wrap);
            const QString text = QString::fromUtf8(c.text);
            cell.SetCellString(2, 2, 1, text);
            const Cell& one = *cell.workbook().sheet(1).cellAt(2, 2);
            const int expected = text.isEmpty() ? cell.workbook().sheet(1).defaultRowHeight() : laidOut(one, c.width, text);
            EXPECT_EQ(cell.GetRowBestHeight(2), expected) << c.text;
        }

    // Numbers: one line unless wrapped; a date cell without a date shows nothing.
    cell.SetCellWrap(2, 2, 1, false);
    cell.SetCellFontSize(2, 2, 1, 20);
    cell.SetCellDouble(2, 2, 1, 1234.5);
    const int oneLine = cell.GetRowBestHeight(2);
    EXPECT_EQ(oneLine, laidOut(*cell.workbook().sheet(1).cellAt(2, 2), 1000, QStringLiteral("1234.5")));
    EXPECT_GT(oneLine, 22);
    cell.SetCellNumType(2, 2, 1, 2);
    cell.SetCellDouble(2, 2, 1, 0);
    EXPECT_EQ(cell.GetRowBestHeight(2), 22);
    cell.SetCellDouble(2, 2, 1, 41275);
    EXPECT_EQ(cell.GetRowBestHeight(2), oneLine);
    cell.SetCellNumType(2, 2, 1, 1);
    cell.SetCellWrap(2, 2, 1, true);
    cell.SetColWidth(1, 20, 2, 1);
    cell.SetCellDouble(2, 2, 1, 123456789.25);
    EXPECT_EQ(cell.GetRowBestHeight(2), laidOut(*cell.workbook().sheet(1).cellAt(2, 2), 20, QStringLiteral("123456789.25")));
}

// A wrapped text without a point to break at (a code, an e-mail address) breaks where its line is
// full: its row grows on screen to all of its lines, and shrinks back to the height it had when the
// text gets shorter. A height set on purpose is kept.
TEST_F(TCellTest, RowsGrowToUnbrokenTextAndShrinkBack)
{
    const QString code = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ0123456789ABCDEFGH");
    const QString mail = QStringLiteral("zhangsanfeng.lab2024@bjhpcresearch.ac.cn");
    cell.SetCurSheet(1); // 表2: empty
    cell.SetColWidth(1, 120, 2, 1);
    cell.SetCellWrap(2, 2, 1, true);
    cell.SetRowHeight(1, 30, 2, 1);
    const auto shown = [&](const QString& text) {
        cell.SetCellString(2, 2, 1, text);
        cell.viewport()->grab();
        return cell.GetRowHeight(1, 2, 1);
    };
    for (const QString& text : {code, mail}) {
        // Three lines in a column of 120 pixels.
        EXPECT_GT(shown(text), 45) << text.toStdString();
        EXPECT_EQ(cell.GetRowHeight(1, 2, 1), cell.GetRowBestHeight(2)) << text.toStdString();
        EXPECT_EQ(shown(QStringLiteral("短")), 30) << text.toStdString();
    }
    EXPECT_GT(shown(code), 45);
    cell.SetRowHeight(1, 200, 2, 1);
    EXPECT_EQ(shown(QStringLiteral("短")), 200);
    EXPECT_EQ(shown(mail), 200);
}

TEST_F(TCellTest, CopySheetAndSheetOperations)
{
    cell.SetCellDouble(3, 5, 0, 10);
    cell.InsertSheet(1, 1);
    ASSERT_EQ(cell.GetTotalSheets(), 3);
    cell.CopySheet(1, 0);
    cell.SetSheetLabel(1, QStringLiteral("表1-2020"));
    EXPECT_EQ(cell.GetCellString(1, 1, 1), QStringLiteral("科研项目经费收支决算表"));
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 17, 1), 10);
    cell.SetCellDouble(3, 6, 1, 5);
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 17, 1), 15);
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 17, 0), 10);
    EXPECT_EQ(cell.GetSheetLabel(2), QStringLiteral("表2"));
    cell.DeleteSheet(1, 1);
    EXPECT_EQ(cell.GetTotalSheets(), 2);
    EXPECT_EQ(cell.GetSheetLabel(1), QStringLiteral("表2"));
}

// The tabs under the grid name the sheets in order through every sheet operation, the current
// sheet's tab is in view, and a click on a tab shows its sheet.
// Opening another file or emptying the control frees the sheets shown before (on a worker thread,
// so that dropping a grid of thousands of sheets does not hold up the next one): once the worker is
// through, nothing of them is referenced any more.
TEST_F(TCellTest, OpenAndCloseFreeTheSheetsShownBefore)
{
    const QString probe = QStringLiteral("审核信息%1").arg(7);
    const auto fill = [&] {
        for (int k = 0; k < 50; ++k) {
            cell.InsertSheet(cell.GetTotalSheets(), 1);
            cell.SetCellString(1, 1, cell.GetTotalSheets() - 1, probe);
        }
        ASSERT_FALSE(probe.isDetached());
    };
    fill();
    ASSERT_EQ(cell.OpenFile(path, QString()), 1);
    waitForReleases();
    EXPECT_TRUE(probe.isDetached());
    EXPECT_EQ(cell.GetTotalSheets(), 2);
    EXPECT_EQ(cell.GetSheetLabel(1), QStringLiteral("表2"));

    fill();
    cell.closefile();
    waitForReleases();
    EXPECT_TRUE(probe.isDetached());
    EXPECT_EQ(cell.GetTotalSheets(), 0);
}

// While a hold lives (the open of the next node), the sheets dropped stay unfreed, so that their
// freeing does not share the allocator with the open; they are freed once it ends, and a wait for
// every release inside a hold still returns.
TEST_F(TCellTest, SheetsDroppedDuringAHoldAreFreedWhenItEnds)
{
    const QString probe = QStringLiteral("审核信息%1").arg(8);
    const auto fill = [&] {
        cell.InsertSheet(cell.GetTotalSheets(), 1);
        cell.SetCellString(1, 1, cell.GetTotalSheets() - 1, probe);
        ASSERT_FALSE(probe.isDetached());
    };
    fill();
    {
        const ReleaseHold hold;
        cell.closefile();
        // The worker is given time it would need to free them.
        QThread::msleep(150);
        EXPECT_FALSE(probe.isDetached());
    }
    waitForReleases();
    EXPECT_TRUE(probe.isDetached());

    fill();
    {
        const ReleaseHold hold;
        const ReleaseHold nested;
        cell.closefile();
        waitForReleases();
        EXPECT_TRUE(probe.isDetached());
    }
}

TEST_F(TCellTest, SheetLabelsFollowTheSheets)
{
    const auto* tabs = cell.findChild<SheetTabs*>(QStringLiteral("sheetLabels"));
    ASSERT_NE(tabs, nullptr);
    const auto agree = [&] {
        QStringList labels, texts;
        for (int i = 0; i < cell.GetTotalSheets(); ++i)
            labels << cell.GetSheetLabel(i);
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        EXPECT_EQ(texts, labels);
        EXPECT_EQ(tabs->currentIndex(), cell.GetCurSheet());
        EXPECT_FALSE(tabs->tabRect(cell.GetCurSheet()).isEmpty());
    };
    for (int k = 2; k < 300; ++k) {
        cell.InsertSheet(k, 1);
        cell.SetSheetLabel(k, QStringLiteral("2013ZX01%1(2012年支出)").arg(k, 3, 10, QLatin1Char('0')));
    }
    cell.SetCurSheet(250);
    agree();
    cell.DeleteSheet(250, 1); // the current sheet: the next one takes its place
    EXPECT_EQ(cell.GetSheetLabel(cell.GetCurSheet()), QStringLiteral("2013ZX01251(2012年支出)"));
    agree();
    cell.InsertSheet(1, 2);
    cell.SetSheetLabel(1, QStringLiteral("新表"));
    agree();
    cell.DeleteSheet(cell.GetTotalSheets() - 1, 1);
    cell.SetCurSheet(cell.GetTotalSheets() - 1);
    agree();
    QSignalSpy changed(&cell, &TCell::OnSheetChanged);
    const int shown = cell.GetCurSheet() - 1;
    QTest::mouseClick(const_cast<SheetTabs*>(tabs), Qt::LeftButton, {}, tabs->tabRect(shown).center());
    EXPECT_EQ(cell.GetCurSheet(), shown);
    EXPECT_EQ(changed.count(), 1);
    cell.closefile();
    EXPECT_EQ(tabs->count(), 0);
    ASSERT_EQ(cell.OpenFile(path, QString()), 1);
    agree();
}

TEST_F(TCellTest, UndoRestoresTheLastEditsUntilDiscarded)
{
    cell.EnableUndo(true);
    cell.MoveToCell(3, 5);
    QTest::keyClicks(&cell, QStringLiteral("10"));
    QTest::keyClick(&cell, Qt::Key_Return);
    QTest::keyClicks(&cell, QStringLiteral("20"));
    QTest::keyClick(&cell, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 17), 30);
    QTest::keyClick(&cell, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 6), 0);
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 17), 10);
    cell.DiscardUndo();
    QTest::keyClick(&cell, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 5), 10);
}

TEST_F(TCellTest, ExcelDialogAddsTheExtensionOrWritesNothing)
{
    vantrel::ScriptedPrompts scripted;
    scripted.files.push_back(QString());
    EXPECT_EQ(cell.ExportExcelDlg(), 0);
    ASSERT_EQ(scripted.recorded.size(), 1);
    EXPECT_TRUE(QDir(dir.path()).entryList({QStringLiteral("*.xlsx")}).isEmpty());
    scripted.files.push_back(dir.filePath(QStringLiteral("表")));
    EXPECT_EQ(cell.ExportExcelDlg(), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("表.xlsx"))));
}

TEST_F(TCellTest, AnotherSheetIsShownFromItsTopLeft)
{
    cell.SetRows(200, 0);
    cell.SetCols(60, 0);
    cell.verticalScrollBar()->setValue(150);
    cell.horizontalScrollBar()->setValue(40);
    cell.SetCurSheet(1);
    EXPECT_EQ(cell.verticalScrollBar()->value(), 0);
    EXPECT_EQ(cell.horizontalScrollBar()->value(), 0);
    cell.SetCurSheet(0);
    EXPECT_EQ(cell.verticalScrollBar()->value(), 0);
}

TEST(SheetRendering, ANumberTooWideForItsCellShowsHashes)
{
    const QFont font = SheetRenderer::cellFont(CellFormat{});
    const QString amount = QStringLiteral("99,999,999,999,999.00");
    const double wide = QFontMetricsF(font).horizontalAdvance(amount);
    EXPECT_EQ(fittedNumberText(amount, font, wide + 1), amount);
    const QString cut = fittedNumberText(amount, font, wide / 2);
    EXPECT_FALSE(cut.isEmpty());
    EXPECT_EQ(cut, QString(cut.size(), QLatin1Char('#')));
    EXPECT_LE(QFontMetricsF(font).horizontalAdvance(cut), wide / 2);
}

TEST_F(TCellTest, KeysTheEditorLeavesAloneDoNotComeBackToTheControl)
{
    // A key the open editor ignores (a lone Shift, as before a capital letter) goes up to the
    // control again; it must end there, not be handed to the editor once more.
    cell.MoveToCell(3, 5);
    QTest::keyClicks(&cell, QStringLiteral("12"));
    ASSERT_TRUE(cell.isEditing());
    QTest::keyClick(&cell, Qt::Key_Shift);
    QTest::keyClick(&cell, Qt::Key_F5);
    EXPECT_TRUE(cell.isEditing());
    QTest::keyClicks(&cell, QStringLiteral("3"));
    QTest::keyClick(&cell, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(cell.GetCellDouble(3, 5), 123);
}
