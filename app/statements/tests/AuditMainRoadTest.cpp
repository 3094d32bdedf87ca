// The audit road as a user walks it: a base project's statements are filled with two deliberate
// errors, 审核 lists them, the user corrects and saves, 审核 passes, 上报 locks the project, the
// parent waits for its children, 撤报 follows the hierarchy, and module M's 对比审核 compares
// against N. With VANTREL_SHOTS set to a folder, the windows are saved there as pictures.

#include "InputData.h"
#include "StatementFixture.h"

#include "Common.h"
#include "Datam.h"
#include "DayNumber.h"
#include "MainWindow.h"
#include "PublicVar.h"
#include "TreeIcons.h"
#include "WorkWindows.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using vantrel::db::DataSet;

namespace {

const QString kParent = QStringLiteral("2013ZX01");
const QString kChild = QStringLiteral("2013ZX01001");
const QString kSibling = QStringLiteral("2013ZX01002");

class AuditMainRoadTest : public StatementFixture {
protected:
    void SetUp() override
    {
        StatementFixture::SetUp();
        gsTaskCode = QStringLiteral("B");
        registerStatementWorkspaces();
        addProject(kParent, QStringLiteral("专项"), 0);
        addProject(kChild, QStringLiteral("基础项目"), 1);
        addProject(kSibling, QStringLiteral("另一项目"), 1);
        addYears(kChild, {2012});
        // What the user entered earlier: the cover, most of 表1 (not the unit's name) and 表2.
        const double start = vantrel::db::toDayNumber(QDateTime(QDate(2012, 1, 1), QTime()));
        const double end = vantrel::db::toDayNumber(QDateTime(QDate(2012, 12, 31), QTime()));
        user(QStringLiteral("insert into TBNDE0 (sProjID, iYear, C01, F05, F06) values (?, 0, '甲研究所', ?, ?)"), {kChild, start, end});
        user(QStringLiteral("insert into tBNDE01 (sProjID, iYear, C18, C16, C25, C08, C08F) values "
                            "(?, 0, '张三', '北京市海淀区', '北京市海淀区', '12345678', '9')"),
             {kChild});
        user(QStringLiteral("insert into tBNDE10 (sProjID, iYear, F01, F02, F03, F04) values (?, 0, 100, 0, 0, 0)"), {kChild});
        // The report text, written after the empty document it started from.
        for (const QString& module : {QStringLiteral("N"), QStringLiteral("M")}) {
            QFile empty(TCommon::GetEmptyTextFileName(module));
            QDir().mkpath(QFileInfo(empty).absolutePath());
            empty.open(QIODevice::WriteOnly);
            empty.write("<html></html>");
            empty.close();
            const QString doc = TCommon::GetTextFileName(kChild, QString(), gsTaskCode, module);
            QDir().mkpath(QFileInfo(doc).absolutePath());
            QFile f(doc);
            f.open(QIODevice::WriteOnly);
            f.write("<html>说明</html>");
            f.close();
            f.open(QIODevice::ReadWrite);
            f.setFileTime(QFileInfo(empty).lastModified().addSecs(60), QFileDevice::FileModificationTime);
        }
        prompts.defaultYes = true;
    }

    TfrmInputData* openWorkspace(const QString& module)
    {
        frmMain->show();
        frmMain->btnInputDataClick(module);
        auto* w = qobject_cast<TfrmInputData*>(
            workWindow(module == QStringLiteral("N") ? WorkWindow::InputDataN : WorkWindow::InputDataM));
        w->showNormal();
        w->resize(1600, 1000);
        return w;
    }
    static QTreeWidgetItem* node(TfrmInputData* w, const QString& id, const QString& year = QString())
    {
        for (QTreeWidgetItemIterator it(w->UnitTree); *it; ++it)
            if ((*it)->data(0, TCommon::StringDataRole).toString() == id && (*it)->data(0, TCommon::StringData2Role).toString() == year)
                return *it;
        return nullptr;
    }
    static void open(TfrmInputData* w, const QString& id, const QString& year = QString())
    {
        QTreeWidgetItem* n = node(w, id, year);
        ASSERT_NE(n, nullptr) << id.toStdString();
        w->UnitTree->setCurrentItem(n);
        w->UnitTreeDblClick();
    }
    // Types into the cell that shows the field on the current sheet.
    static void type(TfrmInputData* w, const QString& table, const QString& field, const QString& text)
    {
        const int sheet = w->Cell1->GetCurSheet();
        DataSet ds(&Datam->cnLib);
        ds.open(QStringLiteral("select iRow, iCol from tDescribeCell where sFileName=? and iSheetIndex=? and sTableName=? and sFieldName=?"),
                {w->sLoadFileName, sheet, table, field});
        ASSERT_FALSE(ds.eof()) << table.toStdString() << field.toStdString();
        w->Cell1->setFocus();
        w->Cell1->MoveToCell(ds.asInteger(QStringLiteral("iCol")), ds.asInteger(QStringLiteral("iRow")));
        for (const QChar c : text) {
            // Characters outside ASCII arrive as key events with text only, as an input method sends them.
            QKeyEvent press(QEvent::KeyPress, c.unicode() < 128 ? int(c.toUpper().unicode()) : 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : w->Cell1, &press);
        }
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w->Cell1, Qt::Key_Return);
    }
    static void showSheet(TfrmInputData* w, const QString& label)
    {
        const int sheet = w->Cell1->workbook().indexOfLabel(label);
        ASSERT_GE(sheet, 0) << label.toStdString();
        w->Cell1->SetCurSheet(sheet);
    }
    static void shot(QWidget* w, const QString& name)
    {
        const QString folder = qEnvironmentVariable("VANTREL_SHOTS");
        if (folder.isEmpty())
            return;
        QCoreApplication::processEvents();
        w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    QStringList findings(TfrmInputData* w) const
    {
        QStringList out;
        for (int s = 0; s < w->Cell2->GetTotalSheets(); ++s)
            for (int r = 2; r < w->Cell2->GetRows(s) - 1; ++r)
                out << w->Cell2->GetSheetLabel(s) + QLatin1Char('|') + w->Cell2->GetCellString(2, r, s) + QLatin1Char('|') +
                           w->Cell2->GetCellString(6, r, s) + QLatin1Char('|') + w->Cell2->GetCellString(7, r, s);
        return out;
    }
    void enterBalance(TfrmInputData* w, const QString& balance)
    {
        open(w, kChild, QStringLiteral("2012"));
        w->cmdEditClick();
        // 差旅费 (row 10), central funds: adjusted 10, spent 4, balance as given.
        type(w, QStringLiteral("tBNDF02"), QStringLiteral("F1002"), QStringLiteral("10"));
        type(w, QStringLiteral("tBNDF03"), QStringLiteral("F1002"), QStringLiteral("4"));
        type(w, QStringLiteral("tBNDF04"), QStringLiteral("F1002"), balance);
        w->cmdSaveClick();
        EXPECT_EQ(prompts.lastText(), QStringLiteral("报表数据保存成功！"));
    }
    void refreshTable6(TfrmInputData* w)
    {
        open(w, kChild);
        showSheet(w, QStringLiteral("表6"));
    }
};

} // namespace

TEST_F(AuditMainRoadTest, AuditCorrectReportWithdrawAndCompare)
{
    TfrmInputData* w = openWorkspace(QStringLiteral("N"));
    ASSERT_NE(w, nullptr);

    // Two deliberate errors: a balance that does not add up, and no unit name on 表1.
    enterBalance(w, QStringLiteral("5"));
    refreshTable6(w);
    w->cmdVerify->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("对不起，报表审核未通过！"));
    const QStringList first = findings(w);
    EXPECT_EQ(first.size(), 2) << first.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(first.filter(QStringLiteral("承担单位名称不能为空|请修改")).size() == 1) << first.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(first.filter(QStringLiteral("(2012年支出)|[项目（课题）分年度支出情况表（表5）]承担单位结余不等于预算调整数减实际支出数|请修改"))
                    .size() == 1)
        << first.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(w->cmdReport->isEnabled());
    shot(w, QStringLiteral("1-findings"));

    // Corrected and saved: the audit passes and reporting becomes possible.
    enterBalance(w, QStringLiteral("6"));
    open(w, kChild);
    w->cmdEditClick();
    showSheet(w, QStringLiteral("表1"));
    type(w, QStringLiteral("tBNDE01"), QStringLiteral("C03"), QStringLiteral("甲研究所"));
    w->cmdSaveClick();
    showSheet(w, QStringLiteral("表6"));
    w->cmdVerify->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("恭喜您，报表审核已通过！")) << findings(w).join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(w->cmdReport->isEnabled());
    shot(w, QStringLiteral("2-passed"));

    // 上报 locks editing and shows the reported picture.
    w->cmdReport->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("当前节点的数据上报成功，您可以打印正式上报纸件！"));
    EXPECT_FALSE(w->cmdEdit->isEnabled());
    EXPECT_EQ(TCommon::NodeImageIndex(node(w, kChild)), 3);
    shot(w, QStringLiteral("3-reported"));

    // The parent waits for its other child; then it reports, and the child cannot withdraw.
    open(w, kSibling);
    open(w, kParent);
    w->cmdReportClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("当前节点的下属节点数据尚未完全上报，不允许上报！"));
    user(QStringLiteral("update tDataStatus set sDataStatus='1100100000' where sProjID=? and sModuleCode='N'"), {kSibling});
    w->cmdReportClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("当前节点的数据上报成功，您可以打印正式上报纸件！"));
    open(w, kChild);
    w->cmdUnreportClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("当前节点的上级节点处于上报状态，不允许撤报！"));
    open(w, kParent);
    w->cmdUnreportClick();
    open(w, kChild);
    w->cmdUnreportClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("当前节点的数据撤报成功，您可以继续对数据进行编辑保存！"));
    EXPECT_TRUE(w->cmdEdit->isEnabled());
    w->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // Module M compares against N: its 表1 and yearly figures are still empty.
    gsModuleCode = QStringLiteral("M");
    TfrmInputData* m = openWorkspace(QStringLiteral("M"));
    ASSERT_NE(m, nullptr);
    open(m, kChild);
    m->compareVerifyClick();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("报表对比审核完毕!。"));
    const QStringList compared = findings(m);
    EXPECT_FALSE(compared.filter(QStringLiteral("承担单位名称与收支报表不一致|请核实")).isEmpty()) << compared.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(compared.filter(QStringLiteral("(2012年支出)|[项目（课题）分年度支出情况表（表5）]承担单位预算调整数与收支报表不一致")).isEmpty())
        << compared.join(QLatin1Char('\n')).toStdString();
    shot(m, QStringLiteral("4-compare"));
    m->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
