// The report-text item of the print dialogs. The report-text workspaces register the printer of
// their document model; until one is registered the stored document (Word-compatible HTML) is laid
// out as it is, on A4 with the footer of the print mode, as one print job.
#include "PrintDialog.h"

#include "Common.h"
#include "PrintRouter.h"
#include "PublicVar.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextDocument>

namespace {

ReportTextPrinter& registered()
{
    static ReportTextPrinter printer;
    return printer;
}

bool printStoredDocument(const ReportTextPrintRequest& request, QString* error)
{
    const QString path = TCommon::GetTextFileName(request.sProjID, QString(), gsTaskCode, request.sModuleCode);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("报告文件%1不存在").arg(QFileInfo(path).fileName());
        return false;
    }
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Noto Serif CJK SC"), 12));
    doc.setHtml(QString::fromUtf8(file.readAll()));

    vantrel::PrintJobSetup setup;
    setup.title = QFileInfo(path).fileName();
    setup.marginsMm = QMarginsF(25, 25, 20, 20);
    std::unique_ptr<vantrel::PrintJob> job = vantrel::PrintRouter::instance().begin(setup);
    if (!job) {
        if (error)
            *error = QStringLiteral("打印任务不能开始");
        return false;
    }
    QPainter& p = job->painter();
    const QRectF page = job->pageRect();
    const double dpi = job->device().logicalDpiY();
    const double footerH = 10 / 25.4 * dpi;
    // Lay the text out in points and scale to the device, so that the page break is the same on
    // every printer.
    const double scale = dpi / 72.0;
    const QSizeF body(page.width() / scale, (page.height() - footerH) / scale);
    doc.setPageSize(body);
    const int pages = std::max(1, doc.pageCount());
    // Latin text from a Latin font first: the CJK font's digits lose their text mapping in PDF output.
    QFont footerFont;
    footerFont.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")});
    footerFont.setPointSizeF(9);
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !job->newPage())
            break;
        p.save();
        if (request.iReportFlag == 0) {
            p.save();
            QFont mark(QStringLiteral("Noto Sans CJK SC"));
            mark.setPointSizeF(48);
            p.setFont(mark);
            p.setPen(QColor(0xE0, 0xE0, 0xE0));
            p.translate(page.center());
            p.rotate(-45);
            p.drawText(QRectF(-page.width(), -page.height() / 4, 2 * page.width(), page.height() / 2), Qt::AlignCenter,
                       QStringLiteral("非上报报表"));
            p.restore();
        }
        p.scale(scale, scale);
        p.translate(0, -i * body.height());
        QAbstractTextDocumentLayout::PaintContext ctx;
        ctx.clip = QRectF(0, i * body.height(), body.width(), body.height());
        p.setClipRect(ctx.clip);
        doc.documentLayout()->draw(&p, ctx);
        p.restore();
        p.setFont(footerFont);
        const QString footer = (request.iReportFlag == 1 ? request.sFooterText : QStringLiteral("非上报报表")) +
                               QStringLiteral("\u3000第%1页").arg(i + 1);
        p.drawText(QRectF(0, page.height() - footerH, page.width(), footerH), Qt::AlignRight | Qt::AlignVCenter, footer);
    }
    if (!job->finish()) {
        if (error)
            *error = QStringLiteral("打印任务没有完成");
        return false;
    }
    return true;
}

} // namespace

void setReportTextPrinter(ReportTextPrinter printer)
{
    registered() = std::move(printer);
}

bool reportTextAvailable(const ReportTextPrintRequest& request)
{
    return registered() ||
           QFileInfo::exists(TCommon::GetTextFileName(request.sProjID, QString(), gsTaskCode, request.sModuleCode));
}

bool printReportText(const ReportTextPrintRequest& request, QString* error)
{
    if (registered())
        return registered()(request, error);
    return printStoredDocument(request, error);
}
