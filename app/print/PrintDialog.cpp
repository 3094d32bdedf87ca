// The print dialog's window: its controls, the item list of the print template, the selection
// commands, and printing or previewing one row (sheet or report text) with the footer of the print mode.
#include "PrintDialog.h"
#include "ProjectLevels.h"

#include "Common.h"
#include "Database.h"
#include "Datam.h"
#include "DayNumber.h"
#include "ErrorLog.h"
#include "PrintRouter.h"
#include "ProgramFolder.h"
#include "Progress.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "SheetSetup.h"

#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

using vantrel::db::DataSet;
using vantrel::MessageKind;

// One shared instance per module. It is set by the first constructed dialog of each subclass and
// cleared by that dialog's destructor, and printDialog reuses it instead of creating another.
TfrmPrintN* frmPrintN = nullptr;
TfrmPrintM* frmPrintM = nullptr;
TfrmPrintP* frmPrintP = nullptr;

namespace {

// Caller name passed to runGuarded and recordClientError for every error logged from these
// dialogs.
const QString kCaller = QStringLiteral("TfrmPrint");

// Columns of lvSheet. ColSheet holds the template sheet index that prepareSheet reads back, and it
// is kept hidden.
enum Column { ColCaption = 0, ColFullName = 1, ColSheet = 2, ColOrient = 3 };

// A printed sheet: a page with a folded corner and the grid of a statement.
QIcon drawPrintRowIcon()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(70, 70, 70));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygon({QPoint(2, 0), QPoint(10, 0), QPoint(14, 4), QPoint(14, 15), QPoint(2, 15)}));
    p.drawLine(10, 0, 10, 4);
    p.drawLine(10, 4, 14, 4);
    p.setPen(QColor(40, 90, 170));
    // Three rows at y 6, 9 and 12, crossed by one column line at x 7, form the grid.
    for (int y = 6; y <= 12; y += 3)
        p.drawLine(4, y, 12, y);
    p.drawLine(7, 6, 7, 12);
    return QIcon(pm);
}

} // namespace

QIcon printRowIcon()
{
    // Drawn once on first use and shared by every row of every dialog.
    static const QIcon icon = drawPrintRowIcon();
    return icon;
}

// M and P get their own traits; every other code, including an empty one, falls back to N's.
const PrintTraits& printTraits(const QString& moduleCode)
{
    static const PrintTraits n{.moduleCode = QStringLiteral("N"),
                               .className = QStringLiteral("TfrmPrintN"),
                               .reportName = QStringLiteral("收支报告"),
                               .yearRows = true,
                               .printFlagVisible = true,
                               .yearPdfRun = true,
                               .attachedTable2 = false,
                               .quietClose = false};
    static const PrintTraits m{.moduleCode = QStringLiteral("M"),
                               .className = QStringLiteral("TfrmPrintM"),
                               .reportName = QStringLiteral("审计报告"),
                               .yearRows = true,
                               .printFlagVisible = true,
                               .yearPdfRun = true,
                               .attachedTable2 = false,
                               .quietClose = true};
    // P lists no yearly rows and hides the paper-only checkbox. It also closes quietly, like M.
    static const PrintTraits p{.moduleCode = QStringLiteral("P"),
                               .className = QStringLiteral("TfrmPrintP"),
                               .reportName = QStringLiteral("验收报告"),
                               .yearRows = false,
                               .printFlagVisible = false,
                               .yearPdfRun = false,
                               .attachedTable2 = true,
                               .quietClose = true};
    if (moduleCode == QStringLiteral("M"))
        return m;
    if (moduleCode == QStringLiteral("P"))
        return p;
    return n;
}

// The object name ends with the module code, for example frmPrintN. FormCreate builds every
// control before the dialog can be shown.
TfrmPrint::TfrmPrint(const PrintTraits& traits, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint),
      traits_(traits)
{
    setObjectName(QStringLiteral("frmPrint") + traits.moduleCode);
    FormCreate();
}

TfrmPrint::~TfrmPrint() = default;

// The dialog's own properties, then its parts in the order they are created (which is also the
// order of the focus chain).
void TfrmPrint::FormCreate()
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    setFont(font);
    setWindowTitle(QStringLiteral("多表打印"));
    // The size is fixed, so the layout below only has to fit 529 by 301 pixels.
    setFixedSize(529, 301);

    createSheetList();
    createHints();
    createPrintChoice();
    createButtons();
    createStatusBar();
    createTemplateCell();
    layoutPanels();
    // An sPrintFlag of "1" limits the list to paper-copy rows, while a PDF run starts with no
    // filter. FormShow sets the flag again from the same PDF flag.
    sPrintFlag = iPDFPringFlag != 0 ? QString() : QStringLiteral("1");
    // Connecting comes last because every sender and slot target must already exist.
    connectCommands();
}

void TfrmPrint::createSheetList()
{
    GroupBox1 = new QGroupBox(QStringLiteral("选择要打印的报表（请按列表顺序打印装订）"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    lvSheet = new QTreeWidget(GroupBox1);
    lvSheet->setObjectName(QStringLiteral("lvSheet"));
    lvSheet->setRootIsDecorated(false);
    // Extended selection lets Ctrl and Shift pick several rows, as Label1 tells the user.
    lvSheet->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvSheet->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSheet->setHeaderLabels({QStringLiteral("表页名称"), QStringLiteral("标题全称"), QStringLiteral("序号"), QStringLiteral("打印方向")});
    lvSheet->setColumnWidth(ColCaption, 120);
    lvSheet->setColumnWidth(ColFullName, 210);
    lvSheet->setColumnHidden(ColSheet, true);
    lvSheet->setColumnWidth(ColOrient, 60);
    auto* groupLayout = new QVBoxLayout(GroupBox1);
    groupLayout->addWidget(lvSheet);
}

void TfrmPrint::createHints()
{
    Label1 = new QLabel(QStringLiteral("可以按着Ctrl和Shift键选取多张报表"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    lblTip = new QLabel(this);
    lblTip->setObjectName(QStringLiteral("lblTip"));
    lblTip->setStyleSheet(QStringLiteral("color: red"));
    lblTip->setWordWrap(true);
    chkPrintFlag = new QCheckBox(QStringLiteral("只打印需要上交的纸件"), this);
    chkPrintFlag->setObjectName(QStringLiteral("chkPrintFlag"));
    chkPrintFlag->setChecked(true);
    // When hidden, the checkbox cannot be clicked, so the filter is then set only by FormShow from
    // the PDF flag.
    chkPrintFlag->setVisible(traits_.printFlagVisible);
}

// The print mode is chosen by FormShow from the data status; the group itself stays hidden.
void TfrmPrint::createPrintChoice()
{
    rgChoice = new QGroupBox(QStringLiteral("打印方式"), this);
    rgChoice->setObjectName(QStringLiteral("rgChoice"));
    rgChoice0 = new QRadioButton(QStringLiteral("非正式报表(数据未上报)"), rgChoice);
    rgChoice1 = new QRadioButton(QStringLiteral("正式报表(数据已上报)"), rgChoice);
    // Informal mode stays the default until FormShow finds the data reported.
    rgChoice0->setChecked(true);
    auto* choiceLayout = new QHBoxLayout(rgChoice);
    choiceLayout->addWidget(rgChoice0);
    choiceLayout->addWidget(rgChoice1);
    rgChoice->hide();
}

void TfrmPrint::createButtons()
{
    const auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        // Auto-default is off so Enter does not press whichever button has focus; cmdOK alone is
        // the default.
        b->setAutoDefault(false);
        return b;
    };
    btnPDF = button("btnPDF", QStringLiteral("转PDF"));
    cmdPreview = button("cmdPreview", QStringLiteral("预览"));
    cmdOK = button("cmdOK", QStringLiteral("打印"));
    cmdOK->setDefault(true);
    cmdSelectAll = button("cmdSelectAll", QStringLiteral("全部选择"));
    cmdSelectNone = button("cmdSelectNone", QStringLiteral("全部取消"));
    cmdSelectReverse = button("cmdSelectReverse", QStringLiteral("反向选择"));
    cmdCancel = button("cmdCancel", QStringLiteral("关闭"));
}

void TfrmPrint::createStatusBar()
{
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // Panel 0 shows the project number. Panel 1 shows the row and selection counts, or the preview
    // hint.
    StatusPanel0 = new QLabel(QStringLiteral("编号："), StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(230);
    StatusPanel1 = new QLabel(QStringLiteral("待命："), StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1, 1);
}

// The print template lives in an invisible control while sheets are filled and printed.
void TfrmPrint::createTemplateCell()
{
    Cell1 = new vantrel::sheet::TCell(this);
    Cell1->setObjectName(QStringLiteral("Cell1"));
    Cell1->LocalizeControl(2052);
    Cell1->hide();
}

// The list with its hints on the left, the buttons down the right, the status bar below.
void TfrmPrint::layoutPanels()
{
    auto* side = new QVBoxLayout;
    // The buttons run top to bottom in this order, pushed up by the stretch.
    for (QPushButton* b : {btnPDF, cmdPreview, cmdOK, cmdSelectAll, cmdSelectNone, cmdSelectReverse, cmdCancel})
        side->addWidget(b);
    side->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(GroupBox1, 1);
    auto* hints = new QHBoxLayout;
    hints->addWidget(Label1, 1);
    hints->addWidget(chkPrintFlag);
    left->addLayout(hints);
    left->addWidget(lblTip);
    auto* top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(side);
    auto* outer = new QVBoxLayout(this);
    // There is no bottom margin, so the status bar sits at the dialog's edge.
    outer->setContentsMargins(6, 6, 6, 0);
    outer->addLayout(top, 1);
    outer->addWidget(StatusBar1);
}

void TfrmPrint::connectCommands()
{
    // Every selection change recomputes the counts and the preview rule.
    connect(lvSheet, &QTreeWidget::itemSelectionChanged, this, &TfrmPrint::lvSheetSelectItem);
    connect(cmdSelectAll, &QPushButton::clicked, this, &TfrmPrint::cmdSelectAllClick);
    connect(cmdSelectNone, &QPushButton::clicked, this, &TfrmPrint::cmdSelectNoneClick);
    connect(cmdSelectReverse, &QPushButton::clicked, this, &TfrmPrint::cmdSelectReverseClick);
    // clicked fires only on user clicks, not on setChecked from FormShow or setPdfRun. Those two
    // therefore never rebuild the list through this slot.
    connect(chkPrintFlag, &QCheckBox::clicked, this, &TfrmPrint::chkPrintFlagClick);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmPrint::cmdOKClick);
    connect(cmdPreview, &QPushButton::clicked, this, &TfrmPrint::cmdPreviewClick);
    connect(btnPDF, &QPushButton::clicked, this, &TfrmPrint::btnPDFClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmPrint::cmdCancelClick);
}

void TfrmPrint::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // showModal already ran FormShow and sets showing_ around execDialog, so the list is not
    // loaded twice. A plain show() still runs FormShow here.
    if (!showing_)
        FormShow();
}

void TfrmPrint::showModal()
{
    // FormShow runs before the dialog opens (the prompt service shows it), as the show event would.
    FormShow();
    showing_ = true;
    vantrel::prompts().execDialog(*this);
    showing_ = false;
}

void TfrmPrint::setProject(const Project& project)
{
    // Only fields are copied here. The list is rebuilt on the next FormShow, so the project must
    // be set before showing.
    sProjID = project.sProjID;
    iYear = project.iYear;
    sProjName = project.sProjName;
    sProjType = project.sProjType;
    iBaseFlag = project.iBaseFlag;
    sFileName = project.sFileName;
}

void TfrmPrint::setPdfRun(bool pdf)
{
    // Call this before showing, because FormShow reads iPDFPringFlag to choose the list filter.
    iPDFPringFlag = pdf ? 1 : 0;
    iPDFPrintIndex = 0;
    if (pdf)
        chkPrintFlag->setChecked(false);
}

// 1 means formal (data reported) and 0 informal. The value is passed as the report text's flag and
// chooses the sheet footer and decoration.
int TfrmPrint::printMode() const { return rgChoice1->isChecked() ? 1 : 0; }

// The 表5 rows are listed per year for a summary or type E project of the modules that have them.
bool TfrmPrint::listsYearRows() const
{
    // Examples: module N with iBaseFlag 1 and type E gives true, and with type A gives false.
    // Module P always gives false.
    return traits_.yearRows && (iBaseFlag == 0 || sProjType == QStringLiteral("E"));
}

bool TfrmPrint::isReportItem(const QTreeWidgetItem* item) const
{
    // The report document row is recognised by its caption matching the module's report name; a
    // null item never matches.
    return item && item->text(ColCaption) == traits_.reportName;
}

void TfrmPrint::FormShow()
{
    runGuarded(kCaller, QStringLiteral("TfrmPrint.FormShow"), [&] {
        setWindowTitle(QStringLiteral("多表打印"));
        // The list comes from the print setup rows; a template that cannot be read is named when a
        // row is printed, previewed or exported, once for that command.
        openPrintTemplate();
        // The report document is laid out by the report-text printer when its item is printed; a
        // project without one gets it from the module's empty template, as opening it would.
        Common->EnsureTextFile(sProjID, gsTaskCode, traits_.moduleCode);
        QString status;
        int result = 0;
        // Formal printing is enabled only when the lookup succeeds (result 1) and the reported
        // flag is "1". Anything else, including a missing status row, forces informal mode.
        Common->GetDataStatusValue(sProjID, gsTaskCode, traits_.moduleCode, TCommon::StatusReported, status, result);
        if (result != 1 || status != QStringLiteral("1")) {
            rgChoice->setEnabled(false);
            rgChoice0->setChecked(true);
            lblTip->setText(QStringLiteral("您当前打印的是非正式报表"));
        } else {
            rgChoice->setEnabled(true);
            rgChoice1->setChecked(true);
            // RefreshListView below calls applyPreviewRule, which decides the preview button again
            // from the selection.
            cmdPreview->setEnabled(false);
            lblTip->setText(QStringLiteral("您当前打印的是正式报表"));
            DataSet ds(&Datam->cn);
            Common->ExecSQLQuery(ds,
                                 QStringLiteral("Select fReportdate from tDataStatus Where sProjID=? and sModuleCode=? And iYearLX=?"),
                                 {sProjID, traits_.moduleCode, giYearLX});
            // With no matching tDataStatus row, fReportDate becomes 0. It feeds both the formal
            // footer and its check code.
            fReportDate = ds.recordCount() > 0 ? ds.asFloat(QStringLiteral("fReportDate")) : 0;
        }
        // PDF runs list every row, while paper runs start filtered to paper copies, whatever the
        // checkbox showed before.
        if (iPDFPringFlag == 1) {
            chkPrintFlag->setChecked(false);
            sPrintFlag.clear();
        } else {
            chkPrintFlag->setChecked(true);
            sPrintFlag = QStringLiteral("1");
        }
        // The list is rebuilt only after the filter is set, because RefreshListView reads
        // sPrintFlag.
        RefreshListView();
        // For example, project 12 with iYear 2 shows 编号：12-2, while iYear 0 shows the id alone.
        StatusPanel0->setText(QStringLiteral("编号：") + sProjID + (iYear != 0 ? QStringLiteral("-") + QString::number(iYear) : QString()));
        const int n = lvSheet->topLevelItemCount();
        // RefreshListView selected every row, so both counts equal the row count. This text
        // replaces whatever applyPreviewRule set, including its report-row hint.
        StatusPanel1->setText(QStringLiteral("共有%1张表页，已选择%1张").arg(n));
    });
}

void TfrmPrint::RefreshListView()
{
    const bool yearRows = listsYearRows();
    // The items of the template in list order: the paper copies only when sPrintFlag is set; the
    // 表5 rows of a summary or type E project are listed per year below.
    QList<SheetSetup> items = readSheetSetups(sFileName, SheetSetupTable::Print);
    // stable_sort keeps the table's own order among items with equal iPrintIndex.
    std::stable_sort(items.begin(), items.end(), [](const SheetSetup& x, const SheetSetup& y) { return x.iPrintIndex < y.iPrintIndex; });
    // The 表5 items are collected whatever their print flag, since the yearly copies inserted below
    // are not filtered.
    QList<SheetSetup> yearItems;
    for (const SheetSetup& item : items)
        if (item.sSheetName.left(2) == QStringLiteral("表5"))
            yearItems << item;

    // Each row stores the caption shown, the full title, the template sheet index and the
    // orientation, where a nonzero iOriental means landscape.
    const auto makeRow = [](const SheetSetup& item, const QString& caption) {
        auto* row = new QTreeWidgetItem;
        row->setText(ColCaption, caption);
        row->setText(ColFullName, item.sFullChineseName);
        row->setText(ColSheet, QString::number(item.iSheetIndex));
        row->setTextAlignment(ColSheet, Qt::AlignRight | Qt::AlignVCenter);
        row->setText(ColOrient, item.iOriental != 0 ? QStringLiteral("横向") : QStringLiteral("纵向"));
        row->setTextAlignment(ColOrient, Qt::AlignRight | Qt::AlignVCenter);
        row->setIcon(ColCaption, printRowIcon());
        row->setData(ColCaption, kImageIndexRole, kPrintRowImage);
        return row;
    };

    // Signals stay blocked while rows are rebuilt and all are selected, so lvSheetSelectItem does
    // not run once per change. applyPreviewRule runs once at the end instead.
    const QSignalBlocker block(lvSheet);
    lvSheet->setUpdatesEnabled(false);
    lvSheet->clear();
    for (const SheetSetup& item : items) {
        // An empty sPrintFlag lists every item; otherwise only items whose flag equals it are
        // listed.
        if (!sPrintFlag.isEmpty() && item.sPrintFlag != sPrintFlag)
            continue;
        // With yearly rows, the template 表5 items are skipped here and added again once per year.
        if (yearRows && item.sSheetName.left(2) == QStringLiteral("表5"))
            continue;
        lvSheet->addTopLevelItem(makeRow(item, item.sSheetName));
    }

    if (yearRows) {
        // Year rows go before the first 表6 row, or at the top (index 0) when there is none.
        int at = 0;
        for (int i = 0; i < lvSheet->topLevelItemCount(); ++i)
            if (lvSheet->topLevelItem(i)->text(ColCaption) == QStringLiteral("表6")) {
                at = i;
                break;
            }
        QString yearSql = QStringLiteral(
            "Select distinct iYear from tProjInfo,tProjYear Where tProjInfo.sProjID=tProjYear.sProjID And "
            "tProjInfo.iYearLX=tProjYear.iYearLX And tProjInfo.iYearLX=?");
        QVariantList yearParams{giYearLX};
        // Project "0" takes years from all projects. Any other id adds the condition that
        // inSubtreeSql builds for tProjInfo.sProjID, with sProjID bound as ?2.
        if (sProjID != QStringLiteral("0")) {
            yearSql += QStringLiteral(" And ") + inSubtreeSql(QStringLiteral("tProjInfo.sProjID"), QStringLiteral("?2"));
            yearParams << sProjID;
        }
        yearSql += QStringLiteral(" Order by iYear");
        DataSet years(&Datam->cn);
        Common->ExecSQLQuery(years, yearSql, yearParams);
        // For years A then B and 表5 items X and Y, the rows X-A, Y-A, X-B and Y-B are inserted in
        // that order at the 表6 position, because at advances after each insert.
        for (years.first(); !years.eof(); years.next()) {
            const QString year = QString::number(years.asInteger(QStringLiteral("iYear")));
            for (const SheetSetup& item : yearItems)
                lvSheet->insertTopLevelItem(at++, makeRow(item, item.sSheetName + QLatin1Char('-') + year));
        }
    }
    // Every listed row starts selected.
    lvSheet->selectAll();
    lvSheet->setUpdatesEnabled(true);
    applyPreviewRule();
}

void TfrmPrint::applyPreviewRule()
{
    const QList<QTreeWidgetItem*> selected = lvSheet->selectedItems();
    StatusPanel1->setText(QStringLiteral("共有%1张表页，已选择%2张").arg(lvSheet->topLevelItemCount()).arg(selected.size()));
    // Preview needs exactly one selected sheet row. A lone report row disables preview and
    // replaces the counts with a hint.
    if (selected.size() == 1 && isReportItem(selected.first())) {
        cmdPreview->setEnabled(false);
        StatusPanel1->setText(QStringLiteral("该表为多表页打印,不能预览!"));
    } else {
        cmdPreview->setEnabled(selected.size() == 1);
    }
}

void TfrmPrint::lvSheetSelectItem() { applyPreviewRule(); }

void TfrmPrint::cmdSelectAllClick()
{
    lvSheet->selectAll();
    lvSheet->setFocus();
}

void TfrmPrint::cmdSelectNoneClick() { lvSheet->clearSelection(); }

void TfrmPrint::cmdSelectReverseClick()
{
    {
        // Without the blocker each toggle would fire a selection signal. The preview rule runs
        // once afterwards instead.
        const QSignalBlocker block(lvSheet);
        for (int i = 0; i < lvSheet->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = lvSheet->topLevelItem(i);
            item->setSelected(!item->isSelected());
        }
    }
    applyPreviewRule();
    lvSheet->setFocus();
}

void TfrmPrint::chkPrintFlagClick()
{
    // Unchecking lists every item. The rebuild also selects all rows again.
    sPrintFlag = chkPrintFlag->isChecked() ? QStringLiteral("1") : QString();
    RefreshListView();
}

void TfrmPrint::setButtons(bool enabled)
{
    // All buttons are disabled during a run so no second command can start. Re-enabling runs the
    // preview rule so cmdPreview follows the selection instead of staying enabled.
    for (QPushButton* b : {cmdPreview, cmdOK, cmdSelectAll, cmdSelectNone, cmdSelectReverse, cmdCancel, btnPDF})
        b->setEnabled(enabled);
    if (enabled)
        applyPreviewRule();
}

void TfrmPrint::emptyTempFolder()
{
    const QString temp = programPath(QStringLiteral("Temp"));
    // Temp is deleted and recreated at the start of each print run, before any sheet is printed.
    QDir(temp).removeRecursively();
    QDir().mkpath(temp);
}

QString TfrmPrint::formalFooter() const
{
    // fReportDate is a day number. The footer is the project id, the report time and a check code
    // computed from the same id and day number.
    const QDateTime at = vantrel::db::fromDayNumber(fReportDate);
    return sProjID + QLatin1Char(' ') + at.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) + QLatin1Char(' ') +
           Common->GetReportPrintCheckCode(sProjID, fReportDate);
}

// The footer of a printed or previewed sheet: the formal footer or "非上报报表", and on every sheet
// but the cover and the pledge the sheet's caption with its page number.
QString TfrmPrint::sheetFooter(const QString& caption, bool formal) const
{
    QString footer = formal ? formalFooter() : QStringLiteral("非上报报表");
    // For example, caption 表1 in informal mode gives 非上报报表, two ideographic spaces, 表1◆&P, then
    // three more spaces. Captions 封面 and 承诺书 get the prefix alone.
    if (caption != QStringLiteral("封面") && caption != QStringLiteral("承诺书"))
        footer += QStringLiteral("\u3000\u3000") + caption + QStringLiteral("◆&P\u3000\u3000\u3000");
    return footer;
}

// What the print mode adds to the filled sheet: formally the bar code on the cover of a project's
// year 0, informally the background picture; and the footer. undecorateSheet takes the picture
// off again after the job.
void TfrmPrint::decorateSheet(const QString& caption, int sheet, bool formal)
{
    // The bar code is written to sheet 0, the cover, only in formal mode and only when iYear is 0.
    if (formal && iYear == 0 && sheet == 0)
        Cell1->SetCellString(2, 1, 0, Common->GetBarCode(sProjID, traits_.moduleCode));
    const QString footer = sheetFooter(caption, formal);
    // The background image is added and attached to the current sheet only in informal mode.
    // undecorateSheet detaches it again by passing index -1.
    if (!formal)
        Cell1->SetBackImage(Cell1->AddImage(programPath(QStringLiteral("Image/bg.bmp"))), 0, Cell1->GetCurSheet());
    Cell1->PrintSetFoot(QString(), QString(), footer);
}

void TfrmPrint::undecorateSheet(bool formal)
{
    if (!formal)
        Cell1->SetBackImage(-1, 0, Cell1->GetCurSheet());
}

// Puts the row's sheet back as in the template, makes it current and fills it; throws when the fill
// failed, so that a half-filled sheet is never printed.
void TfrmPrint::prepareSheet(QTreeWidgetItem* item, int& sheet)
{
    // The index comes from the hidden column, not from the row's position, because yearly rows
    // repeat the same template sheet.
    sheet = item->text(ColSheet).toInt();
    // Restoring first discards values that an earlier row using the same sheet filled in.
    restoreTemplateSheet(sheet);
    const QString caption = item->text(ColCaption);
    int year = 0;
    if (listsYearRows() && caption.startsWith(QStringLiteral("表5")))
        year = caption.right(4).toInt();
    Cell1->SetCurSheet(sheet);
    if (!GetTableValue(sheet, year))
        throw std::runtime_error(QStringLiteral("“%1”的数据没有填写完整，不能打印").arg(caption).toStdString());
}

void TfrmPrint::printRow(QTreeWidgetItem* item, bool pdf)
{
    if (isReportItem(item))
        printReportTextRow(item, pdf);
    else
        printSheetRow(item, pdf);
}

void TfrmPrint::printReportTextRow(QTreeWidgetItem* item, bool pdf)
{
    const QString caption = item->text(ColCaption);
    ReportTextPrintRequest request;
    request.sProjID = sProjID;
    request.sModuleCode = traits_.moduleCode;
    request.sDataTypeCode = sProjType;
    request.iReportFlag = printMode();
    // The formal footer is built in both modes; iReportFlag tells the report printer which mode
    // applies.
    request.sFooterText = formalFooter();
    if (!reportTextAvailable(request)) {
        // No report text written yet: the item has nothing to print.
        recordClientError(kCaller, QStringLiteral("TfrmPrint.cmdOKClick"), caption + QStringLiteral("：报告文件不存在，未打印"));
        return;
    }
    if (pdf)
        SetPDFPrintFileName();
    QString error;
    if (!printReportText(request, &error))
        throw std::runtime_error((caption + QStringLiteral("打印失败：") + error).toStdString());
    // Our print jobs are complete when the call returns: no pause for the document is needed.
}

void TfrmPrint::printSheetRow(QTreeWidgetItem* item, bool pdf)
{
    const QString caption = item->text(ColCaption);
    int sheet = 0;
    prepareSheet(item, sheet);
    Cell1->SetPrinter(QString());
    Cell1->PrintSetDefaultPrinter();
    const bool formal = printMode() == 1;
    decorateSheet(caption, sheet, formal);
    if (pdf)
        SetPDFPrintFileName();
    // PrintSheet returns 1 on success. The decoration is removed before the result is checked, so
    // a failed sheet does not keep its background.
    const int printed = Cell1->PrintSheet(0, sheet);
    undecorateSheet(formal);
    if (printed != 1)
        throw std::runtime_error((caption + QStringLiteral("打印失败")).toStdString());
}

// The rows selected at their turn, in list order; false after an error (logged and shown).
bool TfrmPrint::printLoop(bool pdf)
{
    // The first exception ends the run: later rows are not printed and false is returned.
    return runGuarded(kCaller, QStringLiteral("TfrmPrint.cmdOKClick"), [&] {
        // A sheet row needs the template: one that cannot be read stops the run before its first job.
        const QList<QTreeWidgetItem*> selected = lvSheet->selectedItems();
        if (std::any_of(selected.begin(), selected.end(), [this](const QTreeWidgetItem* item) { return !isReportItem(item); }))
            requirePrintTemplate();
        // The progress bar counts every row, selected or not, and steps once per row.
        ProgressRun progress(QStringLiteral("正在打印..."), lvSheet->topLevelItemCount());
        const FillWriteBatch writes;
        emptyTempFolder();
        if (pdf)
            writeYearKeyRows();
        // Rows print in list order, the binding order that the group title asks the user to
        // follow.
        for (int i = 0; i < lvSheet->topLevelItemCount(); ++i) {
            progress.step();
            QTreeWidgetItem* item = lvSheet->topLevelItem(i);
            if (item->isSelected())
                printRow(item, pdf);
        }
        if (pdf)
            yearPdfRun();
    });
}

void TfrmPrint::cmdOKClick()
{
    if (lvSheet->selectedItems().isEmpty()) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, QStringLiteral("对不起，请先选择要打印的报表！"));
        return;
    }
    // Paper needs a printer: without one every sheet would only fail with "…打印失败".
    if (vantrel::PrintRouter::instance().printerMissing()) {
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle, vantrel::PrintRouter::printerMissingText());
        return;
    }
    setButtons(false);
    // The informal warning is shown once, before the run starts.
    if (printMode() == 0)
        vantrel::prompts().message(MessageKind::Warning, gsSystemTitle,
                                   QStringLiteral("您所打印的是非正式报表，此报表不能作为正式报送的纸件！若要打印正式报表，请先将数据上报，再选择打印正式报表。"));
    // The success message appears only when every selected row printed. The buttons come back in
    // either case.
    if (printLoop(false))
        vantrel::prompts().message(MessageKind::Information, gsSystemTitle, QStringLiteral("已经将打印内容输送到打印机！"));
    setButtons(true);
}

void TfrmPrint::cmdPreviewClick()
{
    const QList<QTreeWidgetItem*> selected = lvSheet->selectedItems();
    // This repeats the rule of applyPreviewRule, so a preview never starts for several rows or the
    // report row.
    if (selected.size() != 1 || isReportItem(selected.first()))
        return;
    runGuarded(kCaller, QStringLiteral("TfrmPrint.cmdPreviewClick"), [&] {
        QTreeWidgetItem* item = selected.first();
        int sheet = 0;
        prepareSheet(item, sheet);
        const bool formal = printMode() == 1;
        decorateSheet(item->text(ColCaption), sheet, formal);
        // Only this one sheet is previewed, and the decoration comes off afterwards just as after
        // printing.
        Cell1->PrintPreview(1, sheet);
        undecorateSheet(formal);
    });
}

void TfrmPrint::cmdCancelClick() { close(); }

// Every way of closing (关闭, Esc, the window's close box) ends here.
void TfrmPrint::reject()
{
    FormClose();
    QDialog::reject();
}

void TfrmPrint::FormClose()
{
    // Closing the template file is the only closing step.
    const auto steps = [this] { Cell1->closefile(); };
    // The audit and acceptance dialogs only tell the debug output about an error here.
    if (traits_.quietClose)
        runClosing(steps);
    else
        runGuarded(kCaller, QStringLiteral("TfrmPrint.FormClose"), steps);
}

TfrmPrintN::TfrmPrintN(QWidget* parent) : TfrmPrint(printTraits(QStringLiteral("N")), parent)
{
    // Only the first N dialog becomes the shared instance. A later one leaves it alone, and that
    // later one's destructor does not clear it.
    if (!frmPrintN)
        frmPrintN = this;
}
TfrmPrintN::~TfrmPrintN()
{
    if (frmPrintN == this)
        frmPrintN = nullptr;
}
TfrmPrintM::TfrmPrintM(QWidget* parent) : TfrmPrint(printTraits(QStringLiteral("M")), parent)
{
    if (!frmPrintM)
        frmPrintM = this;
}
TfrmPrintM::~TfrmPrintM()
{
    if (frmPrintM == this)
        frmPrintM = nullptr;
}
TfrmPrintP::TfrmPrintP(QWidget* parent) : TfrmPrint(printTraits(QStringLiteral("P")), parent)
{
    if (!frmPrintP)
        frmPrintP = this;
}
TfrmPrintP::~TfrmPrintP()
{
    if (frmPrintP == this)
        frmPrintP = nullptr;
}

// Returns the live dialog for the module, or creates one that its constructor then registers.
// Codes other than M and P get N.
TfrmPrint* printDialog(const QString& moduleCode)
{
    if (moduleCode == QStringLiteral("M"))
        return frmPrintM ? frmPrintM : new TfrmPrintM;
    if (moduleCode == QStringLiteral("P"))
        return frmPrintP ? frmPrintP : new TfrmPrintP;
    return frmPrintN ? frmPrintN : new TfrmPrintN;
}

void registerPrintDialogs()
{
    // Statement workspaces obtain their print dialog through this provider, so they share the one
    // dialog per module.
    setStatementPrintDialogProvider([](const QString& moduleCode) -> StatementPrintDialog* { return printDialog(moduleCode); });
}
