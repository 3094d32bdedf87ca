// The print dialog on the generated program folder: the item list, formal and informal pages as the
// recording print target keeps them, the fills of a sheet, and the PDF export through the kit.

#include "PrintDialog.h"
#include "StatementFixture.h"

#include "CllFile.h"
#include "Common.h"
#include "Datam.h"
#include "PdfKit.h"
#include "PdfRunFolder.h"
#include "PrintRouter.h"
#include "ProgramFolder.h"
#include "PublicVar.h"
#include "SafeFile.h"
#include "TestFiles.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString kSummary = QStringLiteral("2013ZX01001");     // summary project (D)
const QString kBase = QStringLiteral("2013ZX01001001");     // base project (E at year 0)

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The text of a PDF; the CJK font maps some ideographs to their radical code points, folded back here.
QString pdfText(const QString& path)
{
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QString out;
    for (QChar c : text)
        out += c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF ? QString(c).normalized(QString::NormalizationForm_KC) : QString(c);
    return out;
}

// A project name of 100 Chinese characters, as long as the project editor takes.
QString longName()
{
    const QString phrase = QStringLiteral("面向复杂环境的高可靠智能感知与协同控制关键技术研究及其在重大装备中的集成应用示范");
    QString name;
    while (name.size() < 100)
        name += phrase;
    name.truncate(100);
    return name;
}

QString writeTemp(const QTemporaryDir& dir, const QString& name, const QByteArray& data)
{
    QFile f(dir.filePath(name));
    f.open(QIODevice::WriteOnly);
    f.write(data);
    return f.fileName();
}

class PrintDialogTest : public StatementFixture {
protected:
    void SetUp() override
    {
        StatementFixture::SetUp();
        addProject(kSummary, QStringLiteral("汇总项目"), 0);
        addProject(kBase, QStringLiteral("基础课题"), 1);
        addYears(kBase, {2012, 2013});
        vantrel::PrintRouter::instance().setTarget(vantrel::PrintTargetKind::Recording);
        vantrel::PrintRouter::instance().clearRecordedJobs();
    }
    void TearDown() override
    {
        vantrel::setPdfKitAvailable(true);
        vantrel::PrintRouter::instance().setTarget(vantrel::PrintTargetKind::SystemPrinter);
        vantrel::PrintRouter::instance().clearRecordedJobs();
        delete frmPrintN;
        delete frmPrintM;
        delete frmPrintP;
        StatementFixture::TearDown();
    }

    TfrmPrint* show(const QString& id, int year, bool pdf, const QString& module = QStringLiteral("N"))
    {
        TfrmPrint* d = printDialog(module);
        const QString type = Common->GetDataTypeCodeFromProjID(id, year);
        d->setProject({id, year, QStringLiteral("名称"), type, Common->GetBaseFlag(id), QStringLiteral("B") + module + type + QStringLiteral(".cll")});
        d->setPdfRun(pdf);
        d->FormShow();
        return d;
    }
    static QStringList captions(TfrmPrint* d)
    {
        QStringList out;
        for (int i = 0; i < d->lvSheet->topLevelItemCount(); ++i)
            out << d->lvSheet->topLevelItem(i)->text(0);
        return out;
    }
    static void selectOnly(TfrmPrint* d, const QStringList& wanted)
    {
        d->lvSheet->clearSelection();
        for (int i = 0; i < d->lvSheet->topLevelItemCount(); ++i)
            if (wanted.contains(d->lvSheet->topLevelItem(i)->text(0)))
                d->lvSheet->topLevelItem(i)->setSelected(true);
    }
    static void report(const QString& id, double when)
    {
        setStatus(id, QStringLiteral("N"), QStringLiteral("0000100000"));
        user(QStringLiteral("update tDataStatus set fReportDate=? where sProjID=?"), {when, id});
    }
    static QString recordedText(int job)
    {
        QTemporaryDir dir;
        return pdfText(writeTemp(dir, QStringLiteral("job.pdf"), vantrel::PrintRouter::instance().recordedJobs().at(job).pdf));
    }
};

} // namespace

TEST_F(PrintDialogTest, ListPutsTheYearRowsBeforeTable6OrAtTheTop)
{
    TfrmPrint* d = show(kSummary, 0, true);
    QStringList list = captions(d);
    const int t6 = list.indexOf(QStringLiteral("表6"));
    ASSERT_GT(t6, 0) << list.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(list.mid(t6 - 6, 6), QStringList({QStringLiteral("表5-2012"), QStringLiteral("表5(续1)-2012"), QStringLiteral("表5(续2)-2012"),
                                                QStringLiteral("表5-2013"), QStringLiteral("表5(续1)-2013"), QStringLiteral("表5(续2)-2013")}));
    EXPECT_EQ(list.first(), QStringLiteral("封面"));
    EXPECT_EQ(list.last(), QStringLiteral("收支报告"));
    EXPECT_EQ(list.count(QStringLiteral("表5")), 0);
    EXPECT_EQ(d->lvSheet->selectedItems().size(), list.size());
    EXPECT_EQ(d->StatusPanel1->text(), QStringLiteral("共有%1张表页，已选择%1张").arg(list.size()));

    // Without a 表6 item the year rows stand at the top.
    Datam->cnLib.execute(QStringLiteral("delete from tSheetSetupCellPrint where sFileName='BND.cll' and sSheetName='表6'"));
    d->RefreshListView();
    list = captions(d);
    EXPECT_EQ(list.mid(0, 3), QStringList({QStringLiteral("表5-2012"), QStringLiteral("表5(续1)-2012"), QStringLiteral("表5(续2)-2012")}));

    // Only the lone report item selected: no preview.
    selectOnly(d, {QStringLiteral("收支报告")});
    EXPECT_FALSE(d->cmdPreview->isEnabled());
    EXPECT_EQ(d->StatusPanel1->text(), QStringLiteral("该表为多表页打印,不能预览!"));

    // The per-year template lists no report text.
    d = show(kBase, 2012, true);
    EXPECT_FALSE(captions(d).contains(QStringLiteral("收支报告")));
}

TEST_F(PrintDialogTest, InformalAndFormalPagesCarryTheirFooterPictureAndBarCode)
{
    TfrmPrint* d = show(kBase, 0, false);
    EXPECT_EQ(d->printMode(), 0);
    EXPECT_EQ(d->lblTip->text(), QStringLiteral("您当前打印的是非正式报表"));
    selectOnly(d, {QStringLiteral("封面"), QStringLiteral("表2")});
    d->cmdOKClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("已经将打印内容输送到打印机！")) << prompts.texts().join(QLatin1Char('|')).toStdString();
    const auto& jobs = vantrel::PrintRouter::instance().recordedJobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_TRUE(recordedText(0).contains(QStringLiteral("非上报报表")));
    EXPECT_FALSE(recordedText(0).contains(QStringLiteral("◆")));
    EXPECT_TRUE(recordedText(1).simplified().contains(QStringLiteral("非上报报表 表2◆1"))) << recordedText(1).toStdString();
    EXPECT_TRUE(jobs[1].pdf.contains("/Subtype /Image")) << "background picture";
    // The picture is removed again after printing.
    EXPECT_LT(d->Cell1->workbook().sheet(d->Cell1->GetCurSheet()).printSetup().backImage, 0);
    // Each row starts from the template's pictures: the background is not piled up row by row.
    EXPECT_LE(d->Cell1->workbook().images().size(), 1u);

    // Reported: the formal footer with the check code, the bar code on the cover.
    const double when = 41500.5;
    report(kBase, when);
    vantrel::PrintRouter::instance().clearRecordedJobs();
    d = show(kBase, 0, false);
    EXPECT_EQ(d->printMode(), 1);
    selectOnly(d, {QStringLiteral("封面"), QStringLiteral("表2")});
    d->cmdOKClick();
    ASSERT_EQ(jobs.size(), 2u);
    const QString check = Common->GetReportPrintCheckCode(kBase, when).trimmed();
    ASSERT_FALSE(check.isEmpty());
    EXPECT_TRUE(recordedText(1).contains(check)) << recordedText(1).toStdString();
    EXPECT_TRUE(recordedText(1).contains(kBase + QStringLiteral(" 2013-08-14 12:00:00")));
    EXPECT_FALSE(jobs[1].pdf.contains("/Subtype /Image"));

    QTemporaryDir dir;
    const QString cover = writeTemp(dir, QStringLiteral("cover.pdf"), jobs[0].pdf);
    run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                     cover, dir.filePath(QStringLiteral("cover"))});
    const QString decoded = run(QStringLiteral("zbarimg"), {QStringLiteral("-q"), dir.filePath(QStringLiteral("cover.png"))});
    EXPECT_EQ(decoded.trimmed(), QStringLiteral("CODE-128:") + Common->GetBarCode(kBase, QStringLiteral("N")));
}

TEST_F(PrintDialogTest, PartFilesAreNumberedWithAtLeastTwoDigits)
{
    TfrmPrint* d = show(kBase, 0, true);
    vantrel::PdfKitSession kit;
    ASSERT_TRUE(kit.ok());
    d->sAutoSaveDir = QStringLiteral("/w");
    d->iPDFPrintIndex = 0;
    const struct {
        int k;
        const char* name;
    } cases[] = {{1, "/w/01.pdf"}, {9, "/w/09.pdf"}, {10, "/w/10.pdf"}, {99, "/w/99.pdf"}, {100, "/w/100.pdf"}};
    for (const auto& c : cases) {
        while (d->iPDFPrintIndex < c.k)
            d->SetPDFPrintFileName();
        EXPECT_EQ(vantrel::PrintRouter::instance().nextPdfFile(), QString::fromLatin1(c.name));
    }
}

TEST_F(PrintDialogTest, PdfOfAReportedProjectHoldsEveryItemInOneFile)
{
    user(QStringLiteral("insert into tBNDE02 (sProjID, iYear, F0401) values (?, 0, 12.35)"), {kBase});
    report(kBase, 41500.5);
    // The report text as the report-text workspace stores it.
    const QString doc = TCommon::GetTextFileName(kBase, QString(), gsTaskCode, QStringLiteral("N"));
    QDir().mkpath(QFileInfo(doc).path());
    QFile f(doc);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("<html><body><h1>财务收支情况报告</h1><p>结论正文</p></body></html>").toUtf8());
    f.close();

    TfrmPrint* d = show(kBase, 0, true);
    // Only the year-0 printout: the per-year run is checked on its own.
    user(QStringLiteral("delete from tProjYear where sProjID=?"), {kBase});
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_EQ(d->PrintPDF(gsExePath + QStringLiteral("PDF"), target), 1) << d->pdfError().toStdString();
    // The key rows that the fills added are written for good, in one transaction for the run.
    EXPECT_FALSE(Datam->cn.inTransaction());
    EXPECT_EQ(Datam->cn.scalar(QStringLiteral("select count(*) from tBNDE03 where sProjID=?"), {kBase}).toInt(), 1);
    const int items = d->lvSheet->topLevelItemCount();
    EXPECT_EQ(d->iPDFPrintIndex, items);
    EXPECT_GE(vantrel::pdfPageCount(target), items);
    const QString text = pdfText(target);
    EXPECT_TRUE(text.contains(QStringLiteral("项目（课题）资金来源及使用情况表")));
    EXPECT_TRUE(text.contains(Common->GetReportPrintCheckCode(kBase, 41500.5).trimmed()));
    EXPECT_TRUE(text.contains(QStringLiteral("12.35")));
    EXPECT_TRUE(text.contains(QStringLiteral("结论正文")));
    // The router's target of before the run is back.
    EXPECT_EQ(vantrel::PrintRouter::instance().target(), vantrel::PrintTargetKind::Recording);
}

// What a reader copies or searches in the PDF is what the pages show: the project ID and the bar
// code's caption in cells keep their digits, and Chinese text reads as the ideographs shown, not
// as the radicals that share their glyphs.
TEST_F(PrintDialogTest, PdfTextLayerSaysWhatThePagesShow)
{
    const auto pageText = [](const QString& file, int page) {
        return run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                 QString::number(page), file, QStringLiteral("-")});
    };
    const auto radicals = [](const QString& text) {
        QString out;
        for (const char32_t c : text.toUcs4())
            if ((c >= 0x2E80 && c <= 0x2FDF) || (c >= 0xF900 && c <= 0xFAFF))
                out += QString::fromUcs4(&c, 1);
        return out;
    };

    // Informal: the footer does not name the project, so the ID on the cover comes from its cell.
    TfrmPrint* d = show(kBase, 0, true);
    user(QStringLiteral("delete from tProjYear where sProjID=?"), {kBase});
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("out.pdf"));
    ASSERT_EQ(d->PrintPDF(gsExePath + QStringLiteral("PDF"), target), 1) << d->pdfError().toStdString();
    const int pages = vantrel::pdfPageCount(target);
    ASSERT_GT(pages, 1);
    EXPECT_TRUE(pageText(target, 1).contains(kBase)) << pageText(target, 1).toStdString();
    QString all;
    for (int page = 1; page <= pages; ++page) {
        const QString text = pageText(target, page);
        EXPECT_TRUE(radicals(text).isEmpty()) << "page " << page << ": " << radicals(text).toStdString();
        all += text;
    }
    EXPECT_TRUE(all.contains(QStringLiteral("支出"))) << all.toStdString();

    // Formal: the bar code's caption under the bars reads as the code.
    report(kBase, 41500.5);
    d = show(kBase, 0, false);
    selectOnly(d, {QStringLiteral("封面")});
    d->cmdOKClick();
    ASSERT_EQ(vantrel::PrintRouter::instance().recordedJobs().size(), 1u);
    const QString code = Common->GetBarCode(kBase, QStringLiteral("N"));
    ASSERT_TRUE(code.contains(QRegularExpression(QStringLiteral("[0-9]")))) << code.toStdString();
    EXPECT_TRUE(recordedText(0).contains(code)) << code.toStdString() << " in " << recordedText(0).toStdString();
}

// With no printer on the machine, 打印 says so before it starts, and the dialog stays usable.
TEST_F(PrintDialogTest, PrintingWithoutAPrinterSaysSo)
{
    if (!vantrel::PrintRouter::printerNames().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    TfrmPrint* d = show(kBase, 0, false);
    vantrel::PrintRouter::instance().setTarget(vantrel::PrintTargetKind::SystemPrinter);
    d->cmdOKClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，本机没有可用的打印机，请先安装打印机！"))
        << prompts.texts().join(QLatin1Char('|')).toStdString();
    for (QPushButton* b : {d->cmdOK, d->btnPDF, d->cmdCancel, d->cmdSelectAll})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

TEST_F(PrintDialogTest, PdfButtonNamesTheFileAndKeepsAnOldOneWhenTheRunFails)
{
    // The dialog's own button on a dialog that is not in a workspace PDF run: only the listed rows.
    TfrmPrint* d = show(kBase, 0, false);
    selectOnly(d, {QStringLiteral("封面")});
    QTemporaryDir dir;
    const struct {
        const char* chosen;
        const char* written;
    } cases[] = {{"x.PDF", "x.PDF.pdf"}, {"y", "y.pdf"}, {"z.pdf", "z.pdf"}};
    for (const auto& c : cases) {
        prompts.files.push_back(dir.filePath(QString::fromUtf8(c.chosen)));
        d->btnPDFClick();
        EXPECT_EQ(prompts.lastText(), QStringLiteral("打印完毕！")) << c.chosen;
        EXPECT_EQ(vantrel::pdfPageCount(dir.filePath(QString::fromUtf8(c.written))), 1) << c.written;
    }

    // The kit cannot start: the failure is reported and the confirmed old file stays.
    const QString old = writeTemp(dir, QStringLiteral("old.pdf"), "old");
    vantrel::setPdfKitAvailable(false);
    prompts.files.push_back(old);
    prompts.yesNo.push_back(true);
    d->btnPDFClick();
    EXPECT_TRUE(prompts.lastText().startsWith(QStringLiteral("打印PDF文件失败"))) << prompts.lastText().toStdString();
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));
    vantrel::setPdfKitAvailable(true);

    // Nothing selected.
    d->lvSheet->clearSelection();
    d->btnPDFClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，请先选择要打印的报表！"));
}

TEST_F(PrintDialogTest, PerYearRunFollowsTheYearZeroPrintoutInYearOrder)
{
    // An older acceptance year of the same project with other years must not be printed.
    user(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, '旧', 2012, 1)"), {kBase});
    user(QStringLiteral("insert into tProjYear (sProjID, iYear, iYearLX) values (?, 2009, 2012)"), {kBase});
    // Each year has figures of its own on 表5 of the first unit group.
    user(QStringLiteral("insert into tBNDF01 (sProjID, iYear, F0902) values (?, 2012, 11.11), (?, 2013, 22.22)"), {kBase, kBase});
    const QString doc = TCommon::GetTextFileName(kBase, QString(), gsTaskCode, QStringLiteral("N"));
    QDir().mkpath(QFileInfo(doc).path());
    TfrmPrint* d = show(kBase, 0, true);
    const int yearZero = d->lvSheet->topLevelItemCount();
    QTemporaryDir dir;
    ASSERT_EQ(d->PrintPDF(gsExePath + QStringLiteral("PDF"), dir.filePath(QStringLiteral("y.pdf"))), 1) << d->pdfError().toStdString();
    const int perYear = d->lvSheet->topLevelItemCount();
    // The project has no report text yet: its item prints the module's empty report.
    EXPECT_EQ(d->iPDFPrintIndex, yearZero + 2 * perYear);
    EXPECT_TRUE(QFile::exists(doc));
    EXPECT_EQ(d->iYear, 2013);
    EXPECT_EQ(d->sFileName, QStringLiteral("BNF.cll"));
    // The first year's pages come after the year-0 pages, and the second year's after the first
    // year's: the first page with each year's figure holds that year's only.
    const QStringList pages = pdfText(dir.filePath(QStringLiteral("y.pdf"))).split(u'\f');
    const auto firstPageWith = [&](const QString& text) {
        for (int i = 0; i < pages.size(); ++i)
            if (pages[i].contains(text))
                return i;
        return -1;
    };
    const int first = firstPageWith(QStringLiteral("11.11"));
    const int second = firstPageWith(QStringLiteral("22.22"));
    EXPECT_GT(first, 0);
    EXPECT_GT(second, first);
    EXPECT_FALSE(pages.value(first).contains(QStringLiteral("22.22"))) << pages.value(first).toStdString();
    EXPECT_FALSE(pages.value(second).contains(QStringLiteral("11.11"))) << pages.value(second).toStdString();
}

TEST_F(PrintDialogTest, ContinuedSummarySheetFillsOnlyItsParts)
{
    const auto cellOf = [](const QString& table) {
        vantrel::db::DataSet ds(&Datam->cnLib);
        Common->ExecSQLQuery(ds, QStringLiteral("select iCol, iRow from tDescribeCellPrint where sFileName='BNF.cll' and sTableName=? and sFieldName='F0902'"),
                             {table});
        return QPoint(ds.asInteger(QStringLiteral("iCol")), ds.asInteger(QStringLiteral("iRow")));
    };
    // Part nn holds nn in F0902 (a leaf: totals are the sheet's formulas); the grand total view 99 in F01.
    QStringList grid;
    for (int r = 1; r <= 24; ++r)
        for (int c = 1; c <= 5; ++c)
            grid << QStringLiteral("F%1%2").arg(r, 2, 10, QLatin1Char('0')).arg(c, 2, 10, QLatin1Char('0'));
    for (int nn = 1; nn <= 12; ++nn) {
        QVariantList row{kBase, 2013};
        for (int i = 0; i < grid.size(); ++i)
            row << (grid[i] == QStringLiteral("F0902") ? double(nn) : 0.0);
        replaceView(QStringLiteral("vBN3_%1_C").arg(nn, 2, 10, QLatin1Char('0')), QStringLiteral("sProjID, iYearLX, ") + grid.join(QStringLiteral(", ")), {row});
    }
    QStringList totals;
    QVariantList totalRow{kBase, 2013};
    for (int i = 1; i <= 20; ++i) {
        totals << QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
        totalRow << (i == 1 ? 99.0 : 0.0);
    }
    replaceView(QStringLiteral("vBN3_0_C"), QStringLiteral("sProjID, iYearLX, ") + totals.join(QStringLiteral(", ")), {totalRow});
    user(QStringLiteral("update tProjInfo set iBaseFlag=0 where sProjID=?"), {kBase});
    TfrmPrint* d = show(kBase, 0, true);
    const int continued2 = d->Cell1->workbook().indexOfLabel(QStringLiteral("表3(续2)"));
    const int table3 = d->Cell1->workbook().indexOfLabel(QStringLiteral("表3"));
    ASSERT_GT(continued2, table3);
    const QPoint p1 = cellOf(QStringLiteral("TBNDF01")), p9 = cellOf(QStringLiteral("TBNDF09"));
    ASSERT_GT(p9.y(), p1.y());

    ASSERT_TRUE(d->GetTableValue(continued2, 0)) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_DOUBLE_EQ(d->Cell1->GetCellDouble(p9.x(), p9.y(), continued2), 9);
    EXPECT_DOUBLE_EQ(d->Cell1->GetCellDouble(p1.x(), p1.y(), continued2), 0);
    EXPECT_EQ(d->Cell1->GetCellString(3, 4, continued2), kBase);

    d->Cell1->OpenFile(programPath(QStringLiteral("cell/Print/bnd.cll")));
    ASSERT_TRUE(d->GetTableValue(table3, 0));
    EXPECT_DOUBLE_EQ(d->Cell1->GetCellDouble(p1.x(), p1.y(), table3), 1);
    EXPECT_DOUBLE_EQ(d->Cell1->GetCellDouble(p9.x(), p9.y(), table3), 0);
}

TEST_F(PrintDialogTest, CoverReadsTheProjectOfTheAcceptanceYear)
{
    user(QStringLiteral("update tProjInfo set sClassLevel='秘密', iClassPeriodFlag=1, sOldProjID='OLD2013' where sProjID=?"), {kBase});
    user(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag, sClassLevel, iClassPeriodFlag, iClassPeriodYear, sOldProjID) "
                        "values (?, '旧', 2012, 1, '机密', 0, 2, 'OLD2012')"),
         {kBase});
    TfrmPrint* d = show(kBase, 0, true);
    ASSERT_TRUE(d->GetTableValue(0, 0));
    EXPECT_EQ(d->Cell1->GetCellString(14, 1, 0), QStringLiteral("秘密★长期"));
    EXPECT_EQ(d->Cell1->GetCellString(14, 2, 0), QStringLiteral("（基础）"));
    EXPECT_EQ(d->Cell1->GetCellString(5, 5, 0), QStringLiteral("（课题级）"));
    EXPECT_EQ(d->Cell1->GetCellString(3, 8, 0), kBase + QStringLiteral("（原OLD2013）"));

    user(QStringLiteral("update tProjInfo set iClassPeriodFlag=0, iClassPeriodYear=2, iClassPeriodMonth=0 where sProjID=? and iYearLX=2013"), {kBase});
    d->Cell1->OpenFile(programPath(QStringLiteral("cell/Print/bne.cll")));
    ASSERT_TRUE(d->GetTableValue(0, 0));
    EXPECT_EQ(d->Cell1->GetCellString(14, 1, 0), QStringLiteral("秘密★2年"));
}

// The unit's letter of commitment follows the cover in the income and expenditure statements of a
// project or a summary project, listed whether or not only the paper copies are shown; the audit
// and acceptance statements, a programme and a budget year have none.
TEST_F(PrintDialogTest, CommitmentFollowsTheCoverWhereTheUnitSignsIt)
{
    const QString programme = QStringLiteral("2013ZX01");
    addProject(programme, QStringLiteral("专项"), 0);
    const struct {
        const char* module;
        QString id;
        int year;
        QStringList head;
    } cases[] = {
        {"N", kBase, 0, {QStringLiteral("封面"), QStringLiteral("承诺书"), QStringLiteral("表1"), QStringLiteral("表2")}},
        {"N", kSummary, 0, {QStringLiteral("封面"), QStringLiteral("承诺书"), QStringLiteral("表1"), QStringLiteral("表2")}},
        {"N", programme, 0, {QStringLiteral("封面"), QStringLiteral("表2")}},
        {"N", kBase, 2012, {QStringLiteral("表5"), QStringLiteral("表5(续1)")}},
        {"M", kBase, 0, {QStringLiteral("封面"), QStringLiteral("表1"), QStringLiteral("表2")}},
        {"M", kSummary, 0, {QStringLiteral("封面"), QStringLiteral("表1"), QStringLiteral("表2")}},
        {"P", kBase, 0, {QStringLiteral("封面"), QStringLiteral("附表2")}},
    };
    for (const auto& c : cases) {
        for (const bool pdf : {false, true}) {
            const QString what = QStringLiteral("%1 %2-%3 pdf=%4").arg(QLatin1String(c.module), c.id).arg(c.year).arg(pdf);
            const QStringList list = captions(show(c.id, c.year, pdf, QLatin1String(c.module)));
            EXPECT_EQ(list.mid(0, c.head.size()), c.head) << what.toStdString() << ": " << list.join(QLatin1Char(',')).toStdString();
            EXPECT_EQ(list.count(QStringLiteral("承诺书")), c.head.contains(QStringLiteral("承诺书")) ? 1 : 0) << what.toStdString();
        }
    }
}

// Footers by caption and print mode: the cover and the letter of commitment carry no page suffix,
// every other sheet ends with its caption and the page number. The letter names the project and the
// unit from the cover.
TEST_F(PrintDialogTest, FooterPageSuffixByCaptionAndMode)
{
    user(QStringLiteral("insert into tBNDE0 (sProjID, iYear, C01) values (?, 0, '北方材料研究所')"), {kBase});
    const double when = 41500.5;
    const struct {
        const char* caption;
        bool suffix;
    } sheets[] = {{"封面", false}, {"承诺书", false}, {"表1", true}};
    for (const bool formal : {false, true}) {
        if (formal)
            report(kBase, when);
        TfrmPrint* d = show(kBase, 0, false);
        ASSERT_EQ(d->printMode(), formal ? 1 : 0);
        for (const auto& s : sheets) {
            const QString caption = QString::fromUtf8(s.caption);
            const QString what = caption + (formal ? QStringLiteral(" formal") : QStringLiteral(" informal"));
            vantrel::PrintRouter::instance().clearRecordedJobs();
            selectOnly(d, {caption});
            d->cmdOKClick();
            ASSERT_EQ(vantrel::PrintRouter::instance().recordedJobs().size(), 1u) << what.toStdString();
            const QString text = recordedText(0).simplified();
            const QString footer = formal ? Common->GetReportPrintCheckCode(kBase, when).trimmed() : QStringLiteral("非上报报表");
            EXPECT_TRUE(text.contains(footer)) << what.toStdString() << ": " << text.toStdString();
            EXPECT_EQ(text.contains(QStringLiteral("◆")), s.suffix) << what.toStdString() << ": " << text.toStdString();
            if (s.suffix) {
                EXPECT_TRUE(text.contains(caption + QStringLiteral("◆1"))) << what.toStdString();
            }
            if (caption == QStringLiteral("承诺书")) {
                EXPECT_TRUE(text.contains(QStringLiteral("承 诺 书"))) << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("北方材料研究所"))) << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("基础课题"))) << text.toStdString();
            }
        }
    }
}

// A project name of 100 Chinese characters, as long as the project editor takes, prints whole on
// the cover, on the letter of commitment and in the head of 表6: the row that holds it grows to the
// lines it wraps to, and the page's text holds the whole name in reading order.
TEST_F(PrintDialogTest, LongProjectNamePrintsWhole)
{
    const QString name = longName();
    user(QStringLiteral("update tProjInfo set sProjName=? where sProjID=?"), {name, kBase});
    const struct {
        const char* caption;
        int col, row;   // the cell that shows the name
    } sheets[] = {{"封面", 3, 9}, {"承诺书", 4, 6}, {"表6", 2, 4}};
    TfrmPrint* d = show(kBase, 0, false);
    for (const auto& s : sheets) {
        const QString caption = QString::fromUtf8(s.caption);
        vantrel::PrintRouter::instance().clearRecordedJobs();
        selectOnly(d, {caption});
        d->cmdOKClick();
        ASSERT_EQ(vantrel::PrintRouter::instance().recordedJobs().size(), 1u) << s.caption;
        EXPECT_EQ(d->Cell1->GetCellString(s.col, s.row, d->Cell1->GetCurSheet()), name) << s.caption;
        EXPECT_GT(d->Cell1->GetRowHeight(1, s.row), vantrel::sheet::Sheet::kDefaultRowHeight) << s.caption;
        EXPECT_GE(d->Cell1->GetRowHeight(1, s.row), d->Cell1->GetRowBestHeight(s.row)) << s.caption;
        QTemporaryDir dir;
        const QString pdf = writeTemp(dir, QStringLiteral("job.pdf"), vantrel::PrintRouter::instance().recordedJobs().at(0).pdf);
        QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
        text = text.normalized(QString::NormalizationForm_KC).remove(QRegularExpression(QStringLiteral("\\s")));
        EXPECT_TRUE(text.contains(name)) << s.caption << ": " << text.toStdString();
    }
}

// A name of 100 characters wraps to several lines on the letter of commitment and its row grows; the
// letter that the unit signs still prints on one page, and no page of the module's PDF is blank apart
// from its footer (in a formal print such a page would carry the check code).
TEST_F(PrintDialogTest, LongNameLeavesTheLetterOnOnePageAndNoPageBlank)
{
    const QString name = longName();
    user(QStringLiteral("update tProjInfo set sProjName=? where sProjID=?"), {name, kBase});
    QTemporaryDir dir;

    TfrmPrint* d = show(kBase, 0, false);
    selectOnly(d, {QStringLiteral("承诺书")});
    d->cmdOKClick();
    ASSERT_EQ(vantrel::PrintRouter::instance().recordedJobs().size(), 1u);
    const QString letter =
        writeTemp(dir, QStringLiteral("letter.pdf"), vantrel::PrintRouter::instance().recordedJobs().at(0).pdf);
    EXPECT_EQ(vantrel::pdfPageCount(letter), 1);

    for (const char* module : {"N", "M", "P"}) {
        d = show(kBase, 0, true, QLatin1String(module));
        const QString target = dir.filePath(QLatin1String(module) + QStringLiteral(".pdf"));
        ASSERT_EQ(d->PrintPDF(gsExePath + QStringLiteral("PDF"), target), 1) << module << ": " << d->pdfError().toStdString();
        const int pages = vantrel::pdfPageCount(target);
        ASSERT_GT(pages, 1) << module;
        for (int page = 1; page <= pages; ++page) {
            QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                                             QString::number(page), target, QStringLiteral("-")});
            // The footer: the informal mark and the sheet's caption with its page number.
            text.remove(QStringLiteral("非上报报表")).remove(QRegularExpression(QStringLiteral("\\S*◆\\d+")));
            EXPECT_FALSE(text.simplified().isEmpty()) << module << ": page " << page << " of " << pages << " shows only its footer";
        }
    }
}

// An e-mail address and a code of 42 characters have no point to break at: in their wrapped cells of
// 表1 they break where the line is full, their rows grow to the lines, and the page shows them whole,
// as the PDF's text layer holds them.
TEST_F(PrintDialogTest, TextWithoutBreakPointsWrapsAndPrintsWhole)
{
    const QString mail = QStringLiteral("zhangsanfeng.lab2024@bjhpcresearch.ac.cn");
    const QString code = QStringLiteral("ABCDEFGHJKLMNPQRSTUVWXYZ0123456789ABCDEFGH");
    user(QStringLiteral("insert into tBNDE01 (sProjID, iYear, C04, C23) values (?, 0, ?, ?)"), {kBase, code, mail});
    TfrmPrint* d = show(kBase, 0, false);
    selectOnly(d, {QStringLiteral("表1")});
    d->cmdOKClick();
    ASSERT_EQ(vantrel::PrintRouter::instance().recordedJobs().size(), 1u);
    const int sheet = d->Cell1->GetCurSheet();
    ASSERT_EQ(d->Cell1->GetCellString(11, 7, sheet), code);
    ASSERT_EQ(d->Cell1->GetCellString(11, 12, sheet), mail);
    for (const int row : {7, 12}) {
        EXPECT_GT(d->Cell1->GetRowHeight(1, row), vantrel::sheet::Sheet::kDefaultRowHeight) << "row " << row;
        EXPECT_GE(d->Cell1->GetRowHeight(1, row), d->Cell1->GetRowBestHeight(row)) << "row " << row;
    }
    QTemporaryDir dir;
    const QString pdf = writeTemp(dir, QStringLiteral("job.pdf"), vantrel::PrintRouter::instance().recordedJobs().at(0).pdf);
    const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")})
                             .remove(QRegularExpression(QStringLiteral("\\s")));
    EXPECT_TRUE(text.contains(mail)) << text.toStdString();
    EXPECT_TRUE(text.contains(code)) << text.toStdString();
}

// Every row shows the same picture, image 8 of the tool bar's pictures, in every state of the list:
// sheet rows, per-year rows and the report item, informal or formal, filtered or not, after a
// selection change and after the filter was switched.
TEST_F(PrintDialogTest, EveryRowShowsTheSheetPictureInEveryState)
{
    const qint64 picture = printRowIcon().cacheKey();
    ASSERT_FALSE(printRowIcon().isNull());
    const struct {
        const char* module;
        QString id;
        bool reported;
        bool pdf;
    } cases[] = {
        {"N", kBase, false, false}, {"N", kSummary, false, true}, {"N", kSummary, true, false},
        {"M", kBase, true, true},   {"P", kBase, false, false},   {"P", kSummary, true, true},
    };
    for (const auto& c : cases) {
        const QString module = QLatin1String(c.module);
        if (c.reported)
            setStatus(c.id, module, QStringLiteral("0000100000"));
        TfrmPrint* d = show(c.id, 0, c.pdf, module);
        const QString what = module + QLatin1Char(' ') + c.id + (c.reported ? QStringLiteral(" reported") : QString());
        EXPECT_EQ(d->printMode(), c.reported ? 1 : 0) << what.toStdString();
        const auto check = [&](const char* state) {
            ASSERT_GT(d->lvSheet->topLevelItemCount(), 0) << what.toStdString();
            for (int i = 0; i < d->lvSheet->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* row = d->lvSheet->topLevelItem(i);
                EXPECT_EQ(row->data(0, kImageIndexRole).toInt(), kPrintRowImage) << what.toStdString() << ' ' << state;
                EXPECT_EQ(row->icon(0).cacheKey(), picture) << what.toStdString() << ' ' << state << ' ' << row->text(0).toStdString();
            }
        };
        check("shown");
        d->cmdSelectReverseClick();
        check("selection inverted");
        d->chkPrintFlag->click();
        check("filter switched");
    }
}

// Closing hides the dialog and keeps it for the next use, which lists the same items again.
TEST_F(PrintDialogTest, CloseHidesAndKeepsTheDialog)
{
    for (const char* module : {"N", "M", "P"}) {
        TfrmPrint* d = show(kBase, 0, false, QLatin1String(module));
        const QStringList before = captions(d);
        d->show();
        d->cmdCancelClick();
        EXPECT_FALSE(d->isVisible()) << module;
        EXPECT_EQ(printDialog(QLatin1String(module)), d) << module;
        EXPECT_EQ(d->Cell1->workbook().sheetCount(), 0) << module << ": the template of the last show is released";
        d->FormShow();
        EXPECT_EQ(captions(d), before) << module;
        EXPECT_GT(d->Cell1->workbook().sheetCount(), 0) << module;
    }
}

TEST_F(PrintDialogTest, FirstPdfRunListsOnTable2EveryYearItPrints)
{
    // A freshly filled base project: 2012 typed in, 2013 never opened. The run's per-year sheets add
    // the key rows of 2013; 表2 of the same run, printed before them, must already list 2013.
    user(QStringLiteral("insert into tBNDF01 (sProjID, iYear, F0102) values (?, 2012, 10)"), {kBase});
    const auto pdfRun = [&] {
        TfrmPrint* d = show(kBase, 0, true);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("out.pdf"));
        EXPECT_EQ(d->PrintPDF(gsExePath + QStringLiteral("PDF"), target), 1) << d->pdfError().toStdString();
        return pdfText(target);
    };
    const QString first = pdfRun();
    EXPECT_TRUE(first.contains(QStringLiteral("2012年小计")));
    EXPECT_TRUE(first.contains(QStringLiteral("2013年小计")));
    // A second run prints the same pages.
    EXPECT_EQ(first, pdfRun());
}

// A PDF run whose file cannot replace the old one (the disk fills up at the last step) keeps the
// old file, says nothing of success and names the cause in Chinese; the copy a killed run left
// beside the file is cleaned up, and the next run replaces the file.
TEST_F(PrintDialogTest, PdfRunOnAFullDiskKeepsTheOldFile)
{
    TfrmPrint* d = show(kBase, 0, false);
    selectOnly(d, {QStringLiteral("封面")});
    QTemporaryDir dir;
    const QString old = writeTemp(dir, QStringLiteral("old.pdf"), "old");
    writeTemp(dir, QStringLiteral("old.pdf.part"), "%PDF- the finished copy of a killed run");
    auto contentOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (vantrel::SafeFileStep step : {vantrel::SafeFileStep::Write, vantrel::SafeFileStep::Sync}) {
        prompts.files.push_back(old);
        prompts.yesNo.push_back(true);
        vantrel::injectSafeFileFault(step, ENOSPC, old);
        d->btnPDFClick();
        vantrel::injectSafeFileFault(step, 0);
        EXPECT_FALSE(prompts.texts().contains(QStringLiteral("打印完毕！")));
        EXPECT_TRUE(prompts.lastText().startsWith(QStringLiteral("打印PDF文件失败"))) << prompts.lastText().toStdString();
        EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("磁盘空间不足"))) << prompts.lastText().toStdString();
        EXPECT_EQ(contentOf(old), QByteArray("old"));
        EXPECT_FALSE(QFileInfo::exists(old + QStringLiteral(".part")));
    }

    // The kit's own refusal is told in Chinese too.
    vantrel::setPdfKitAvailable(false);
    prompts.files.push_back(old);
    prompts.yesNo.push_back(true);
    d->btnPDFClick();
    vantrel::setPdfKitAvailable(true);
    const QString reason = prompts.lastText().section(QLatin1Char('\n'), 1);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_FALSE(reason.contains(QRegularExpression(QStringLiteral("[A-Za-z]{4,}")))) << reason.toStdString();

    prompts.files.push_back(old);
    prompts.yesNo.push_back(true);
    d->btnPDFClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("打印完毕！"));
    EXPECT_EQ(vantrel::pdfPageCount(old), 1);
}

// When the print run cannot start writing its fills (another program holds the workbook), the run
// stops before the first page: the cause is logged and shown, nothing is printed.
TEST_F(PrintDialogTest, PrintRunThatCannotWriteItsFillsStops)
{
    TfrmPrint* d = show(kBase, 0, false);
    selectOnly(d, {QStringLiteral("封面")});
    vantrel::db::Connection writer;
    writer.open(Datam->cn.path());
    writer.execute(QStringLiteral("BEGIN IMMEDIATE"));
    Datam->cn.execute(QStringLiteral("PRAGMA busy_timeout=100"));
    prompts.clear();
    d->cmdOKClick();
    writer.execute(QStringLiteral("ROLLBACK"));
    EXPECT_FALSE(prompts.texts().contains(QStringLiteral("已经将打印内容输送到打印机！")))
        << prompts.texts().join(u'|').toStdString();
    EXPECT_EQ(prompts.recorded.last().kind, vantrel::MessageKind::Error);
    EXPECT_TRUE(vantrel::PrintRouter::instance().recordedJobs().empty());
    EXPECT_TRUE(folder.errorLog().contains(QStringLiteral("TfrmPrint.cmdOKClick"))) << folder.errorLog().toStdString();
    EXPECT_FALSE(Datam->cn.inTransaction());
}

// The work folder is a folder the user can save into: a run leaves every file it did not write,
// writes its parts in a folder of its own and takes that away when it ends. The folder of a killed
// run (its parts without a living run) goes with the next run; so does the copy a killed run left
// beside the destination. The user's folders named like a run's keep their files.
TEST_F(PrintDialogTest, PdfRunLeavesTheFilesOfTheWorkFolder)
{
    const QString work = gsExePath + QStringLiteral("PDF");
    for (const char* name : {"keep", "run-mine", "run-Killed", "Run-2014"})
        QDir().mkpath(work + QLatin1Char('/') + QString::fromUtf8(name));
    const struct {
        const char* name;
        bool kept;
    } files[] = {
        {"mine.txt", true},           {"earlier.pdf", true},       {"keep/01.pdf", true},
        {"run-mine/notes.txt", true}, {"run-Killed/01.pdf", true}, {"run-Killed/02.pdf.part", true},
        {"Run-2014/2014.pdf", true},  {"Run-2014/01.pdf", true},   {"out.pdf.part", false},
    };
    for (const auto& f : files)
        ASSERT_TRUE(vantrel::writeTestFile(work + QLatin1Char('/') + QString::fromUtf8(f.name), QByteArray("user ") + f.name));
    // A run killed (kill -9) with its parts written.
    const QStringList before = QDir(work).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    const pid_t pid = ::fork();
    if (pid == 0) {
        vantrel::PdfRunFolder run(work);
        vantrel::writeTestFile(vantrel::pdfPartFile(run.path(), 1), "%PDF- killed");
        vantrel::writeTestFile(vantrel::partFileOf(vantrel::pdfPartFile(run.path(), 2)), "%PDF- killed");
        ::raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(QDir(work).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), before.size() + 1);

    TfrmPrint* d = show(kBase, 0, false);
    selectOnly(d, {QStringLiteral("封面"), QStringLiteral("表1")});
    for (const char* name : {"out.pdf", "second.pdf"}) {
        const QString target = work + QLatin1Char('/') + QString::fromUtf8(name);
        ASSERT_EQ(d->PrintPDF(work, target), 1) << d->pdfError().toStdString();
        EXPECT_GE(vantrel::pdfPageCount(target), 2) << name;
        EXPECT_EQ(d->sAutoSaveDir, work);
    }
    for (const auto& f : files) {
        const QString path = work + QLatin1Char('/') + QString::fromUtf8(f.name);
        EXPECT_EQ(QFileInfo::exists(path), f.kept) << f.name;
        if (f.kept) {
            EXPECT_EQ(vantrel::readTestFile(path), QByteArray("user ") + f.name) << f.name;
        }
    }
    EXPECT_EQ(QDir(work).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("earlier.pdf"), QStringLiteral("keep"), QStringLiteral("mine.txt"),
                           QStringLiteral("out.pdf"), QStringLiteral("Run-2014"), QStringLiteral("run-Killed"),
                           QStringLiteral("run-mine"), QStringLiteral("second.pdf")}));
}

// A run whose work folder fills up tells it once, with the cause, keeps the old file and leaves no
// part behind.
TEST_F(PrintDialogTest, PdfRunWhoseWorkFolderFillsTellsItOnce)
{
    TfrmPrint* d = show(kBase, 0, false);
    selectOnly(d, {QStringLiteral("封面")});
    QTemporaryDir dir;
    const QString old = writeTemp(dir, QStringLiteral("old.pdf"), "old");
    prompts.files.push_back(old);
    prompts.yesNo.push_back(true);
    prompts.clear();
    vantrel::injectSafeFileFault(vantrel::SafeFileStep::Write, ENOSPC); // the first part file
    d->btnPDFClick();
    vantrel::injectSafeFileFault(vantrel::SafeFileStep::Write, 0);
    EXPECT_EQ(prompts.count(QStringLiteral("message")), 1) << prompts.texts().join(u'|').toStdString();
    EXPECT_TRUE(prompts.lastText().startsWith(QStringLiteral("打印PDF文件失败"))) << prompts.lastText().toStdString();
    EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("磁盘空间不足"))) << prompts.lastText().toStdString();
    EXPECT_EQ(vantrel::readTestFile(old), QByteArray("old"));
    EXPECT_TRUE(QDir(gsExePath + QStringLiteral("PDF")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// A print template that cannot be read (declaring a grid far beyond any template's, cut short,
// empty) is not printed as empty pages: printing, the preview and the PDF export name the file and
// log it; nothing is printed or previewed and no PDF is written. With the template put back the same dialog prints again.
TEST_F(PrintDialogTest, ADamagedPrintTemplateIsNamedAndNothingIsPrintedFromIt)
{
    const QString path = programPath(QStringLiteral("cell/Print/bne.cll"));
    const QByteArray whole = vantrel::readTestFile(path);
    ASSERT_FALSE(whole.isEmpty());
    const QByteArray huge(R"({"format":"vantrel-cll","version":1,"sheets":[{"label":"封面","cols":200,"rows":200000}]})");
    const QString message = vantrel::sheet::templateFileError(path);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
    for (const QByteArray& content : {huge, whole.left(whole.size() / 2), QByteArray()}) {
        ASSERT_TRUE(vantrel::writeTestFile(path, content));
        TfrmPrint* d = show(kBase, 0, false);
        ASSERT_GT(d->lvSheet->selectedItems().size(), 1);
        prompts.clear();
        d->cmdOKClick();
        EXPECT_TRUE(prompts.texts().contains(message)) << content.size() << prompts.texts().join(u'|').toStdString();
        EXPECT_FALSE(prompts.texts().contains(QStringLiteral("已经将打印内容输送到打印机！"))) << content.size();
        EXPECT_TRUE(vantrel::PrintRouter::instance().recordedJobs().empty()) << content.size();

        prompts.clear();
        prompts.files.push_back(pdf);
        d->btnPDFClick();
        EXPECT_TRUE(prompts.texts().contains(message)) << content.size() << prompts.texts().join(u'|').toStdString();
        EXPECT_FALSE(prompts.texts().contains(QStringLiteral("打印完毕！"))) << content.size();
        EXPECT_FALSE(QFileInfo::exists(pdf)) << content.size();
        EXPECT_TRUE(d->cmdOK->isEnabled());

        selectOnly(d, {QStringLiteral("封面")});
        prompts.clear();
        d->cmdPreviewClick();
        EXPECT_EQ(prompts.texts(), QStringList{message}) << content.size();
        EXPECT_EQ(prompts.count(QStringLiteral("preview")), 0) << content.size();

        // The statement workspace's PDF command drives the dialog hidden.
        d = show(kBase, 0, true);
        prompts.clear();
        EXPECT_EQ(d->PrintPDF(gsExePath + QStringLiteral("PDF"), pdf), 0) << content.size();
        EXPECT_TRUE(prompts.texts().contains(message)) << content.size();
        EXPECT_FALSE(QFileInfo::exists(pdf)) << content.size();
    }
    EXPECT_TRUE(folder.errorLog().contains(message)) << folder.errorLog().toStdString();

    ASSERT_TRUE(vantrel::writeTestFile(path, whole));
    TfrmPrint* d = show(kBase, 0, false);
    selectOnly(d, {QStringLiteral("封面")});
    d->cmdOKClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("已经将打印内容输送到打印机！")) << prompts.texts().join(u'|').toStdString();
    EXPECT_EQ(vantrel::PrintRouter::instance().recordedJobs().size(), 1u);
}
