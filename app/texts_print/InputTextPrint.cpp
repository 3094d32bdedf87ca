// Printing and exporting the report text of the open node: 打印非上报文本 (preview with the
// not-reported footer and watermark), 打印上报文本 (print with the reported footer, then preview)
// and 另存为Word (a copy of the saved document file).
#include "InputText.h"

#include "Common.h"
#include "Database.h"
#include "Datam.h"
#include "DayNumber.h"
#include "ErrorLog.h"
#include "PrintRouter.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "SafeFile.h"
#include "TOfficeControl.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QToolButton>
#include <QTreeWidget>

using vantrel::MessageKind;

void TfrmInputText::cmdPrintClick() { PopupMenuPrint->popup(QCursor::pos()); }

void TfrmInputText::menuPrintPreviewClick()
{
    if (editing()) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, QStringLiteral("对不起，请先保存数据后再进行预览！"));
        return;
    }
    runGuarded(caller(), traits_.className + QStringLiteral(".menuPrintPreviewClick"), [&] {
        Common->ntkoSetFooter(ntko1, 0, QStringLiteral("未上报文本"));
        ntko1->PrintPreview();
        vantrel::waits().processEvents();
    });
}

// The report time of the project's statements (tDataStatus.fReportDate of the module and year);
// 0 when none is stored.
double TfrmInputText::projectReportDate()
{
    vantrel::db::DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds,
                         QStringLiteral("Select fReportDate from tDataStatus Where sProjID=? and iYearLX=? and sTaskCode=?"
                                        " and sModuleCode=?"),
                         {sProjID, giYearLX, gsTaskCode, gsModuleCode});
    return ds.recordCount() > 0 ? ds.asFloat(QStringLiteral("fReportDate")) : 0.0;
}

void TfrmInputText::mnuPrintReportClick()
{
    if (editing()) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, QStringLiteral("对不起，请先保存数据后再进行打印！"));
        return;
    }
    QString reported;
    int result = 0;
    Common->GetDataStatusValue(sProjID, gsTaskCode, gsModuleCode, TCommon::StatusReported, reported, result);
    if (reported == QStringLiteral("0")) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, QStringLiteral("对不起，数据尚未上报，不允许打印上报文本！"));
        return;
    }
    // Paper needs a printer: without one the print could only fail, and nothing is reopened.
    if (vantrel::PrintRouter::instance().printerMissing()) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, vantrel::PrintRouter::printerMissingText());
        return;
    }
    // Reopen the project, protected, with fresh commands.
    UnitTree->setCurrentItem(TCommon::TreeNodeAt(UnitTree, Common->FindTreeNode(UnitTree, sProjID)));
    UnitTreeDblClick();
    runGuarded(caller(), traits_.className + QStringLiteral(".mnuPrintReportClick"), [&] {
        iReportFlag = 1;
        vantrel::waits().processEvents();
        // The footer carries the project's report time, as the print dialogs print it.
        fReportDate = projectReportDate();
        const QDateTime when = fReportDate > 0 ? vantrel::db::fromDayNumber(fReportDate) : QDateTime::currentDateTime();
        Common->ntkoSetFooter(ntko1, 1, reportedFooterText(sProjID, when));
        const bool printed = ntko1->PrintOut();
        Common->ntkoSetFooter(ntko1, -1, QStringLiteral(" "));
        if (!printed)
            throw std::runtime_error("打印失败，请检查打印机设置。");
        ntko1->PrintPreview();
    });
}

void TfrmInputText::cmdExportWordClick()
{
    if (editing()) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, QStringLiteral("对不起，请先保存数据后再另存为Word！"));
        return;
    }
    vantrel::FileDialogRequest request;
    request.title = QStringLiteral("另存为Word");
    request.fileName = exportWordProposal(traits_, sProjID, sProjName);
    request.filter = QStringLiteral("WORD97-2003文档(*.doc)|*.doc");
    request.overwritePrompt = false; // asked below, after the ending is added
    const QString chosen = vantrel::prompts().saveFileName(request);
    if (chosen.isEmpty())
        return;
    const QString target = withDocEnding(chosen);
    if (vantrel::fileNameTooLong(target)) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, vantrel::fileNameTooLongText(target));
        return;
    }
    if (QFileInfo::exists(target) &&
        !vantrel::prompts().askYesNo(gsSystemTitle, target + QStringLiteral(" 已存在。要替换吗？")))
        return;
    vantrel::waits().processEvents();
    const QString source = Common->GetTextFileName(sProjID, QString(), gsTaskCode, gsModuleCode);
    // A failed copy leaves an existing file whole and names its cause.
    QString error;
    if (vantrel::copyFileSafely(source, target, &error)) {
        vantrel::prompts().message(MessageKind::Information, gsSystemTitle, QStringLiteral("导出完毕！"));
    } else {
        recordClientError(caller(), traits_.className + QStringLiteral(".cmdExportWordClick"), error);
        vantrel::prompts().message(MessageKind::Error, gsSystemTitle, QStringLiteral("另存为Word失败，请重试！\n") + error);
    }
}
