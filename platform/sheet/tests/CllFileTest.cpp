/*
 * Tests the .cll sheet-file reader and writer. A save followed by a load must bring back every
 * sheet, cell, format, merge, layout and print setting, as well as the images and the palette.
 * Malformed or foreign content must be refused with an error and leave the target workbook as it
 * was. The cached loader must hand out independent copies and see each new save. A save that fails
 * part way must leave the old file byte for byte. A template that declares an oversized grid, is
 * cut short or is empty must be refused before any grid is built, which is checked through the
 * process's peak memory.
 */
#include "CllFile.h"
#include "FileSizeLimit.h"
#include "TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace vantrel::sheet;

// Sets at least one value for each kind of stored property on sheet 0. It then saves, loads into a
// fresh workbook and compares field by field.
TEST(CllFile, RoundTripKeepsEverything)
{
    Workbook book;
    Sheet& sh = book.addSheet(QStringLiteral("表1"), 5, 12);
    book.addSheet(QStringLiteral("表2"), 2, 2);
    book.setCellText(0, 1, 1, QStringLiteral("资产负债表"));
    sh.merge({1, 1, 5, 1});
    Cell& amount = *sh.cellAt(3, 4);
    amount.format.numType = 1;
    amount.format.decimals = 2;
    amount.format.thousands = true;
    amount.format.align = AlignRight | AlignMiddle;
    amount.format.textColor = kRed;
    amount.format.backColor = 15853019;
    amount.format.fontName = QStringLiteral("宋体");
    amount.format.fontSize = 10.5;
    amount.format.bold = true;
    amount.format.wrap = true;
    amount.format.borders = BorderAll;
    amount.inputMode = InputNumeric;
    book.setCellNumber(0, 3, 4, 1234.5);
    book.setCellFormula(0, 3, 5, QStringLiteral("C4*2"));
    // The drop list must keep its "\n\r" separators exactly, the trailing one included.
    sh.cellAt(2, 6)->dropList = QStringLiteral("甲\n\r乙\n\r");
    sh.cellAt(2, 6)->dropOption = 1;
    sh.cellAt(2, 2)->barcode = true;
    sh.cellAt(2, 3)->inputMode = InputLocked;
    sh.setRowHeight(3, 40);
    sh.setColWidth(2, 150);
    sh.setRowHidden(9, true);
    sh.setZoom(120);
    sh.setShowGridLines(false);
    PrintSetup& p = sh.printSetup();
    p.orientation = 1;
    p.marginTop = 150;
    p.marginLeft = 100;
    p.titleRowFirst = 1;
    p.titleRowLast = 3;
    p.footCenter = QStringLiteral("第&P页");
    // The image bytes are not a real picture; after loading, only the bytes are compared.
    p.backImage = book.addImage(QByteArray("\x89PNG fake", 9));
    book.findColorIndex(0x123456, true);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("t.cll"));
    ASSERT_TRUE(saveCllFile(book, path));
    Workbook back;
    QString error;
    ASSERT_TRUE(loadCllFile(path, back, &error)) << error.toStdString();

    ASSERT_EQ(back.sheetCount(), 2);
    const Sheet& b = back.sheet(0);
    EXPECT_EQ(b.label(), QStringLiteral("表1"));
    EXPECT_EQ(back.sheet(1).label(), QStringLiteral("表2"));
    EXPECT_EQ(b.cols(), 5);
    EXPECT_EQ(b.rows(), 12);
    EXPECT_EQ(back.cellText(0, 1, 1), QStringLiteral("资产负债表"));
    EXPECT_EQ(b.merges(), sh.merges());
    EXPECT_EQ(b.cellAt(3, 4)->format, amount.format);
    // The stored 1234.5 is shown through its format: two decimals with thousands separators give
    // "1,234.50".
    EXPECT_EQ(back.cellText(0, 3, 4), QStringLiteral("1,234.50"));
    EXPECT_EQ(b.cellAt(3, 4)->inputMode, InputNumeric);
    EXPECT_EQ(back.cellFormula(0, 3, 5), QStringLiteral("C4*2"));
    // 2469 is C4*2, that is 1234.5 × 2, so the formula's value is present after loading.
    EXPECT_DOUBLE_EQ(back.cellNumber(0, 3, 5), 2469);
    EXPECT_EQ(b.cellAt(2, 6)->dropList, QStringLiteral("甲\n\r乙\n\r"));
    EXPECT_EQ(b.cellAt(2, 6)->dropOption, 1);
    EXPECT_TRUE(b.cellAt(2, 2)->barcode);
    EXPECT_EQ(b.cellAt(2, 3)->inputMode, InputLocked);
    EXPECT_EQ(b.rowHeight(3), 40);
    EXPECT_EQ(b.colWidth(2), 150);
    EXPECT_TRUE(b.isRowHidden(9));
    EXPECT_EQ(b.zoom(), 120);
    EXPECT_FALSE(b.showGridLines());
    EXPECT_EQ(b.printSetup(), p);
    EXPECT_EQ(back.images(), book.images());
    EXPECT_EQ(back.palette(), book.palette());
    // A freshly loaded workbook must report no unsaved changes.
    EXPECT_FALSE(back.isModified());
}

// Each case must fail with a non-empty error. The cases are text that is not JSON, another format
// tag, version 99, a cell at Z9 outside a 2 × 2 sheet, and a style number the file does not
// define. After each case, book must still hold only its sheet "keep".
TEST(CllFile, RejectsForeignContentAndLeavesBookAlone)
{
    Workbook book;
    book.addSheet(QStringLiteral("keep"), 1, 1);
    struct Case { QByteArray data; };
    const Case cases[] = {
        {"not json"},
        {R"({"format":"other","version":1})"},
        {R"({"format":"vantrel-cll","version":99,"sheets":[]})"},
        {R"({"format":"vantrel-cll","version":1,"sheets":[{"label":"a","cols":2,"rows":2,"cells":[{"at":"Z9"}]}]})"},
        {R"({"format":"vantrel-cll","version":1,"sheets":[{"label":"a","cols":2,"rows":2,"cells":[{"at":"A1","style":3}]}]})"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(readCll(c.data, book, &error)) << c.data.constData();
        EXPECT_FALSE(error.isEmpty());
        ASSERT_EQ(book.sheetCount(), 1);
        EXPECT_EQ(book.sheet(0).label(), QStringLiteral("keep"));
    }
}

// loadCllFileCached must return a separate copy on each call and must read the file again after it
// is saved anew.
TEST(CllFile, CachedLoadSeesEverySave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.cll"));
    Workbook book;
    book.addSheet(QStringLiteral("a"), 2, 2);
    book.setCellText(0, 1, 1, QStringLiteral("first"));
    ASSERT_TRUE(saveCllFile(book, path));
    Workbook a, b;
    ASSERT_TRUE(loadCllFileCached(path, a));
    a.setCellText(0, 1, 1, QStringLiteral("changed in memory"));
    ASSERT_TRUE(loadCllFileCached(path, b));
    EXPECT_EQ(b.cellText(0, 1, 1), QStringLiteral("first"));   // a copy, not shared
    book.setCellText(0, 1, 1, QStringLiteral("other"));        // same size, saved at once
    ASSERT_TRUE(saveCllFile(book, path));
    // "first" and "other" both have five characters, so the file size does not change. b must
    // still show the new text, so a cache that looked only at size, or at a coarse time stamp,
    // would fail here.
    ASSERT_TRUE(loadCllFileCached(path, b));
    EXPECT_EQ(b.cellText(0, 1, 1), QStringLiteral("other"));
}

// A save that fails part way (as on a full disk) says so and leaves the old file byte for byte.
TEST(CllFile, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("errors.cll"));
    Workbook book;
    book.addSheet(QStringLiteral("表1"), 3, 3);
    book.setCellText(0, 1, 1, QStringLiteral("旧"));
    ASSERT_TRUE(saveCllFile(book, path));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray old = f.readAll();
    f.close();
    book.setCellText(0, 1, 1, QStringLiteral("新"));
    QString error;
    bool saved = true;
    {
        // The limit holds only inside this block, so the old file is read back without it.
        vantrel::FileSizeLimit full(16);
        saved = saveCllFile(book, path, &error);
    }
    EXPECT_FALSE(saved);
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
}

namespace {

// The most memory this process has held at once, in KiB.
long peakMemoryKiB()
{
    // ru_maxrss only grows, so the difference between two readings shows how far the peak rose in
    // between. On Linux it is in KiB.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Builds a .cll text of `sheets` sheets, each declaring cols × rows cells but holding only A1. The
// file stays small while the declared grid is large.
QByteArray declaredSheets(int sheets, int cols, int rows)
{
    QByteArray json = R"({"format":"vantrel-cll","version":1,"sheets":[)";
    for (int s = 0; s < sheets; ++s)
        json += (s ? "," : "") + QStringLiteral(R"({"label":"表%1","cols":%2,"rows":%3,"cells":[{"at":"A1","text":"x"}]})")
                                     .arg(s + 1)
                                     .arg(cols)
                                     .arg(rows)
                                     .toUtf8();
    return json + "]}";
}

} // namespace

// A template that declares a grid far beyond any template's (a damaged or hand-made file), a file cut
// short and an empty one are refused with the message that names the file, and the cause for the
// error log, before any grid is built:
// the process's peak memory does not grow. The cheap cases come first, so that a reader that builds
// what is declared stops at them.
TEST(CllFile, ADamagedTemplateIsRefusedNamingTheFileWithoutBuildingItsGrid)
{
    QTemporaryDir dir;
    Workbook reference;
    reference.addSheet(QStringLiteral("表1"), 8, 40);
    reference.setCellText(0, 1, 1, QStringLiteral("科研项目经费收支决算表"));
    const QByteArray whole = writeCll(reference);
    struct Case {
        const char* what;
        QByteArray content;
        QString cause; // the start of what the error log is given
    };
    // The cell limit is counted over all sheets together. With eleven sheets of 1,000 × 100,
    // sheets 0 to 9 reach exactly 1,000,000 cells, and sheet 10 goes over, which the expected
    // cause names.
    const QString tooMany = QStringLiteral("the sheets declare more than 1000000 cells");
    // 16,385 × 2 is only 32,770 cells, yet it is refused as out of range because of its column
    // count. 16,384 × 1,048,576 gets past that range check but is far over the total.
    const Case cases[] = {
        {"eleven sheets of 1,000 x 100", declaredSheets(11, 1000, 100), tooMany + QStringLiteral(" (sheet 10 of 1000 cols")},
        {"2,000 x 2,000", declaredSheets(1, 2000, 2000), tooMany},
        {"200 x 200,000", declaredSheets(1, 200, 200000), tooMany},
        {"16,384 x 1,048,576", declaredSheets(1, 16384, 1048576), tooMany},
        {"16,385 x 2", declaredSheets(1, 16385, 2), QStringLiteral("sheet 0 declares 16385 x 2 cells, out of range")},
        {"cut short", whole.left(whole.size() / 2), QStringLiteral("the file ends after %1 bytes").arg(whole.size() / 2)},
        {"empty", QByteArray(), QStringLiteral("the file is empty")},
        {"no sheet", R"({"format":"vantrel-cll","version":1,"sheets":[]})", QStringLiteral("a sheet file without sheets")},
    };
    for (const Case& c : cases) {
        // Every case rewrites the same path, and the expected message names it with native
        // separators.
        const QString path = dir.filePath(QStringLiteral("cell/Input/BNE.cll"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(vantrel::writeTestFile(path, c.content)) << c.what;
        Workbook book;
        book.addSheet(QStringLiteral("keep"), 1, 1);
        QString error, cause;
        const long before = peakMemoryKiB();
        ASSERT_FALSE(loadCllFile(path, book, &error, &cause)) << c.what;
        EXPECT_TRUE(cause.startsWith(c.cause)) << c.what << ": " << cause.toStdString();
        // The peak may rise by less than 64 × 1024 KiB, that is 64 MiB.
        EXPECT_LT(peakMemoryKiB() - before, 64 * 1024) << c.what;
        EXPECT_EQ(error, QStringLiteral("无法打开模板文件：") + QDir::toNativeSeparators(path)) << c.what;
        EXPECT_EQ(error, templateFileError(path));
        ASSERT_EQ(book.sheetCount(), 1) << c.what;
        EXPECT_EQ(book.sheet(0).label(), QStringLiteral("keep"));
    }
    // The shipped templates' size is far within the limit: a grid of the largest kind is read.
    const QString path = dir.filePath(QStringLiteral("large.cll"));
    // 14 sheets of 32 × 84 are 2,688 cells each and 37,632 in all, well under the 1,000,000-cell
    // total.
    ASSERT_TRUE(vantrel::writeTestFile(path, declaredSheets(14, 32, 84)));
    Workbook book;
    EXPECT_TRUE(loadCllFile(path, book));
    EXPECT_EQ(book.sheetCount(), 14);
}
