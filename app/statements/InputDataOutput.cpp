// The output commands of the statement workspace: 打印 (the module's print dialog), 另存为Excel
// (every sheet filled, then exported) and 转PDF (one PDF file of the open project, or one per
// project of its subtree).
#include "InputData.h"
#include "InputDataPrivate.h"
#include "PrintDialogSeam.h"

#include "Common.h"
#include "ErrorLog.h"
#include "PdfKit.h"
#include "Progress.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "StatementServices.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cmath>
#include <stdexcept>

using vantrel::MessageKind;

namespace {

const QString kCaller = QStringLiteral("TfrmInputData");

void warn(const QString& text) { vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, text); }

// Looks up the print dialog registered for the module code and turns a missing one into an
// exception, so callers never handle null and stop at this point inside their runHandler or
// runGuarded wrapper.
StatementPrintDialog& requirePrintDialog(const QString& moduleCode)
{
    StatementPrintDialog* dialog = statementPrintDialog(moduleCode);
    if (!dialog)
        throw std::runtime_error("打印模块没有安装");
    return *dialog;
}

} // namespace

void TfrmInputData::connectOutputCommands()
{
    connect(cmdPrint, &QToolButton::clicked, this, &TfrmInputData::cmdPrintAllClick);
    connect(cmdExportExcel, &QToolButton::clicked, this, &TfrmInputData::mnuToExcelClick);
    connect(btnPDF, &QToolButton::clicked, this, &TfrmInputData::btnPDFClick);
}

// The checks run inside runHandler, so the exception from requirePrintDialog is handled there like
// any other failure. Printing is refused while editing because the dialog works from the project
// fields, not from unsaved grid entries.
void TfrmInputData::cmdPrintAllClick()
{
    runHandler(QStringLiteral("cmdPrintAllClick"), [&] {
        if (sProjID.isEmpty()) {
            warn(QStringLiteral("对不起，请先选择需要打印的节点！"));
            return;
        }
        if (editing()) {
            warn(QStringLiteral("对不起，请先保存数据后再进行打印！"));
            return;
        }
        StatementPrintDialog& dialog = requirePrintDialog(traits_.moduleCode);
        dialog.setProject({sProjID, iYear, sProjName, sProjType, iBaseFlag, sLoadFileName});
        dialog.showModal();
    });
}

// The editing check comes before the handler, so nothing is filled or exported while entries are
// unsaved.
void TfrmInputData::mnuToExcelClick()
{
    if (editing()) {
        warn(QStringLiteral("对不起，请先保存数据后再另存为Excel！"));
        return;
    }
    runHandler(QStringLiteral("mnuToExcelClick"), [&] {
        // Each sheet made current once runs its first-show filling, so that every sheet holds its data.
        const int current = Cell1->GetCurSheet();
        for (int i = 0; i < Cell1->GetTotalSheets(); ++i)
            Cell1->SetCurSheet(i);
        // The sheet shown before the loop is made current again, and its index is passed to the
        // export.
        Cell1->SetCurSheet(current);
        Common->DumpCellToExcel(Cell1, QString(), current);
    });
}

// Checks run in this order: busy window, PDF kit, open node, editing. Each failed check returns
// before the button text changes.
void TfrmInputData::btnPDFClick()
{
    if (isBusy())
        return;
    if (!vantrel::pdfKitAvailable()) {
        warn(QStringLiteral("对不起，您的计算机尚未安装Foxit PDF Creator虚拟打印机，请登录网址"
                            "https://www.foxitsoftware.cn/downloads/下载安装！"));
        return;
    }
    if (sProjID.isEmpty()) {
        warn(QStringLiteral("对不起，请先选择需要转换成PDF文件的节点！"));
        return;
    }
    if (editing()) {
        warn(QStringLiteral("对不起，请先保存数据后再转换PDF文件！"));
        return;
    }
    bool batch = false;
    // The trait chooses the rule for offering the subtree run. With pdfBatchAsksOnYearZero set, a
    // year node (iYear != 0) is never asked and goes straight to pdfSingle. Without it, only type
    // "E" skips the question.
    const bool asks = traits_.pdfBatchAsksOnYearZero ? iYear == 0 : sProjType != QStringLiteral("E");
    if (asks) {
        const vantrel::Answer answer =
            vantrel::prompts().askYesNoCancel(gsSystemTitle, QStringLiteral("是否连同下属节点一起转换为PDF文件！"));
        if (answer == vantrel::Answer::Cancel)
            return;
        batch = answer == vantrel::Answer::Yes;
    }
    btnPDF->setText(QStringLiteral("转换中.."));
    {
        // A batch lets window messages through between projects: the workspace takes no command
        // (another node, another output) until the run is over.
        Busy busy(this);
        // The three workspaces log a failed run under one label.
        runGuarded(kCaller, QStringLiteral("TfrmInputData.btnPDFClick"), [&] {
            if (batch)
                pdfBatch();
            else
                pdfSingle();
        });
    }
    // The toolbar is turned on explicitly once the Busy scope has ended, and the button gets its
    // caption back from the progress or "转换中.." text.
    ToolBar1->setEnabled(true);
    btnPDF->setText(QStringLiteral("转PDF"));
}

void TfrmInputData::pdfSingle()
{
    // An empty name means the user dismissed the file prompt: nothing is printed and no error is
    // raised.
    const QString name = askPdfFileName(pdfFileNameOf(sProjID, sProjName), QString());
    if (name.isEmpty())
        return;
    StatementPrintDialog& dialog = requirePrintDialog(traits_.moduleCode);
    dialog.setProject({sProjID, iYear, sProjName, sProjType, iBaseFlag, sLoadFileName});
    dialog.setPdfRun(true);
    dialog.FormShow();
    // pdfError is read before setPdfRun(false) and hideDialog, while the dialog is still in its
    // PDF run. A result other than 1 is then raised as an error carrying that text.
    const int result = dialog.PrintPDF(gsExePath + QStringLiteral("PDF"), name);
    const QString error = dialog.pdfError();
    dialog.setPdfRun(false);
    dialog.hideDialog();
    if (result != 1)
        throw std::runtime_error(QStringLiteral("转换PDF文件失败：%1").arg(error).toStdString());
}

void TfrmInputData::pdfBatch()
{
    const QString folder =
        vantrel::prompts().folderName(QString(), QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
    if (folder.isEmpty())
        return;
    const QString partDir = gsExePath + QStringLiteral("PDF");
    QList<QTreeWidgetItem*> nodes;
    // Every tree node is collected in the iterator's pre-order. The filters below pick the
    // projects of the run.
    for (QTreeWidgetItemIterator it(UnitTree); *it; ++it)
        nodes << *it;
    StatementPrintDialog& dialog = requirePrintDialog(traits_.moduleCode);
    const int n = nodes.size();
    // The run covers the subtree of the node open when it started.
    const QString startID = sProjID;
    // The root "0" stands for every project below it.
    const bool everything = startID == QStringLiteral("0");
    // The progress window stays up from one file to the next: shown once for the batch.
    const ProgressHold progress;
    for (int i = 0; i < n; ++i) {
        // The percentage counts every node, skipped ones included. For example, i = 1 and n = 3
        // gives ceil(33.33) = 34%.
        btnPDF->setText(QString::number(static_cast<int>(std::ceil(100.0 * i / n))) + QLatin1Char('%'));
        vantrel::waits().processEvents();
        const QString id = TCommon::NodeStringData(nodes[i]);
        // The subtree is matched by ID prefix. With startID "12", the IDs "12" and "1203" pass,
        // and "13" is skipped.
        if (!everything && id.left(startID.size()) != startID)
            continue;
        // Year nodes carry a non-zero year and are skipped, so each project is printed once, from
        // its project node at year 0.
        if (!TCommon::NodeStringData2(nodes[i]).trimmed().isEmpty() && TCommon::NodeStringData2(nodes[i]).trimmed().toInt() != 0)
            continue;
        const QString name = TCommon::GetStrOutBrackets(nodes[i]->text(0));
        const QString target = QDir(folder).filePath(pdfFileNameOf(id, name) + QStringLiteral(".pdf"));
        // If the file already exists, answering No skips only this project, and the batch goes on.
        if (QFileInfo::exists(target) &&
            !vantrel::prompts().askYesNo(gsSystemTitle, QStringLiteral("文件%1已经存在，是否覆盖？").arg(QFileInfo(target).fileName())))
            continue;
        const QString type = statementServices().GetDataTypeCodeFromProjID(id, 0);
        // Each project gets its own base flag, type and workbook name (task code + module code +
        // type + ".cll"), read from the services rather than from the open node.
        dialog.setProject({id, 0, name, type, statementServices().GetBaseFlag(id), gsTaskCode + traits_.moduleCode + type + QStringLiteral(".cll")});
        dialog.setPdfRun(true);
        dialog.FormShow();
        const int result = dialog.PrintPDF(partDir, target);
        const QString error = dialog.pdfError();
        dialog.setPdfRun(false);
        // The first failure hides the dialog and throws, which ends the whole batch. PDFs already
        // written stay in the folder.
        if (result != 1) {
            dialog.hideDialog();
            throw std::runtime_error(QStringLiteral("%1转换PDF文件失败：%2").arg(id, error).toStdString());
        }
    }
    // After a successful run, the dialog is hidden once here, having stayed up between projects.
    dialog.hideDialog();
}
