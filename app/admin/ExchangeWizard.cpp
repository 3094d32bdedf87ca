/*
 * A four-page wizard that exports one project's data of a module to a package file, or reads
 * package files and imports them. Page one sets the direction (bIOmark: 0 export, 1 import) and
 * the module code held in sIOModule. btnNextClick and btnPrevClick then move between pages by that
 * direction and the page name kept in sCurPageName, enabling the buttons each page allows. Export
 * picks a unit node and a path, then runs from btnBeginClick; import first reads the chosen files
 * into packages_ and lvImpProject row by row, then imports them in list order. Progress goes
 * through gaugeSteps, and the auto-close choice persists in Setup.ini.
 */
#include "ExchangeWizard.h"
#include "ProjectLevels.h"

#include "Common.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "IniFile.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "ReceiveFolder.h"
#include "SafeFile.h"
#include "WorkWindows.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// Caller name given to runGuarded and recordClientError with each error this window logs.
const QString kCaller = QStringLiteral("TfrmOutput");
const QString kFilter = QStringLiteral("Wren财务报表导出文件(*.zov)|*.zov|所有文件(*.*)|*.*");
// Kept in the order the constructor adds the pages. showPage turns a name into a stack index with
// indexOf, so a new page needs its name here at the same position.
const QStringList kPageNames = {QStringLiteral("tabStep1"), QStringLiteral("tabStep2Output"),
                                QStringLiteral("tabStep3Output"), QStringLiteral("tabStep3import")};

QLabel* title(const QString& text)
{
    auto* label = new QLabel(text);
    QFont font = label->font();
    font.setBold(true);
    font.setPointSize(font.pointSize() + 2);
    label->setFont(font);
    return label;
}

QWidget* withPicture(QWidget* content)
{
    auto* page = new QWidget;
    auto* layout = new QHBoxLayout(page);
    auto* picture = new QLabel;
    picture->setPixmap(QPixmap(programPath(QStringLiteral("Image/default.bmp"))));
    picture->setAlignment(Qt::AlignTop);
    layout->addWidget(picture);
    layout->addWidget(content, 1);
    return page;
}

void message(vantrel::MessageKind kind, const QString& text) { vantrel::prompts().message(kind, gsSystemTitle, text); }

// A gauge driven by the steps of an export, a reading or an import: the position is always shown,
// pending window events run at most every few hundredths of a second (and at the end), so that
// thousands of small steps cost little more than the work they show.
PackageExchange::StepFn gaugeSteps(QProgressBar* gauge, const std::function<void(const QString&)>& status = {})
{
    // Held by a shared pointer so every copy of the returned function shares one timer. The timer
    // starts invalid, so the very first step always runs pending events and starts it.
    auto since = std::make_shared<QElapsedTimer>();
    return [gauge, status, since](int position, int maximum, const QString& text) {
        if (gauge->maximum() != maximum)
            gauge->setMaximum(maximum);
        gauge->setValue(position);
        if (status)
            status(text);
        // Example: with steps arriving every 10 ms, events run on about every fourth step. A step
        // whose position has reached its maximum always runs them, so the final state is painted.
        if (since->isValid() && since->elapsed() < 40 && position < maximum)
            return;
        vantrel::waits().processEvents();
        since->start();
    };
}

} // namespace

// The page builders create the button groups, trees and buttons connected below, so the pages must
// exist before the connections. The closing calls to RadioGroup1Click and RadioGroup2Click apply
// the default choices (export, first module) to the description, buttons and title.
TfrmOutput::TfrmOutput(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOutput"));
    // With delete-on-close, a close() after a finished export or import ends the dialog's life;
    // the registered factory makes a new one for each opening.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    pages = new QStackedWidget;
    pages->addWidget(createStep1());
    pages->addWidget(createStep2Output());
    pages->addWidget(createStep3Output());
    pages->addWidget(createStep3Import());

    btnPrev = new QPushButton(QStringLiteral("< 上一步(&B)"));
    btnNext = new QPushButton(QStringLiteral("下一步(&N) >"));
    btnBegin = new QPushButton(QStringLiteral("开始"));
    btnClose = new QPushButton(QStringLiteral("关闭"));
    chkCloseAuto = new QCheckBox(QStringLiteral("完成后自动关闭"));
    for (auto [w, name] : {std::pair<QWidget*, const char*>{btnPrev, "btnPrev"}, {btnNext, "btnNext"}, {btnBegin, "btnBegin"},
                           {btnClose, "btnClose"}, {chkCloseAuto, "chkCloseAuto"}})
        w->setObjectName(QString::fromLatin1(name));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(chkCloseAuto);
    buttons->addStretch();
    for (QPushButton* b : {btnPrev, btnNext, btnBegin, btnClose}) {
        // No button becomes default, so pressing Enter inside the wizard clicks none of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(buttons);
    resize(720, 480);

    connect(btnPrev, &QPushButton::clicked, this, &TfrmOutput::btnPrevClick);
    connect(btnNext, &QPushButton::clicked, this, &TfrmOutput::btnNextClick);
    connect(btnBegin, &QPushButton::clicked, this, &TfrmOutput::btnBeginClick);
    // Reject goes through done(), which saves the auto-close setting.
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(RadioGroup1, &QButtonGroup::idClicked, this, &TfrmOutput::RadioGroup1Click);
    connect(RadioGroup2, &QButtonGroup::idClicked, this, &TfrmOutput::RadioGroup2Click);
    connect(UnitTree, &QTreeWidget::itemSelectionChanged, this, &TfrmOutput::UnitTreeClick);
    connect(btnStep3path, &QPushButton::clicked, this, &TfrmOutput::btnStep3pathClick);
    connect(btnStep3import, &QPushButton::clicked, this, &TfrmOutput::btnStep3importClick);

    showPage(QStringLiteral("tabStep1"));
    RadioGroup1Click();
    RadioGroup2Click();
}

TfrmOutput::~TfrmOutput() = default;

QWidget* TfrmOutput::createStep1()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(title(QStringLiteral("请选择需要进行的操作")));
    auto* operation = new QGroupBox(QStringLiteral("需要进行的操作"));
    auto* opLayout = new QHBoxLayout(operation);
    RadioGroup1 = new QButtonGroup(this);
    const QStringList ops = {QStringLiteral("数据导入"), QStringLiteral("数据导出")};
    for (int i = 0; i < ops.size(); ++i) {
        auto* r = new QRadioButton(ops[i]);
        r->setObjectName(i == 0 ? QStringLiteral("rbImport") : QStringLiteral("rbExport"));
        // Button id 0 is import and 1 is export; RadioGroup1Click reads the id.
        RadioGroup1->addButton(r, i);
        opLayout->addWidget(r);
    }
    RadioGroup1->button(1)->setChecked(true);
    auto* describe = new QGroupBox(QStringLiteral("操作内容"));
    lblDescription = new QLabel;
    lblDescription->setWordWrap(true);
    (new QVBoxLayout(describe))->addWidget(lblDescription);
    auto* modules = new QGroupBox(QStringLiteral("需要操作的数据"));
    auto* modLayout = new QHBoxLayout(modules);
    RadioGroup2 = new QButtonGroup(this);
    const QStringList codes = {QStringLiteral("N"), QStringLiteral("M"), QStringLiteral("P")};
    for (int i = 0; i < codes.size(); ++i) {
        auto* r = new QRadioButton(PackageExchange::moduleTip(codes[i]));
        r->setObjectName(QStringLiteral("rbModule") + codes[i]);
        // The button id is the index of its code in "NMP", the string RadioGroup2Click maps ids
        // back through.
        RadioGroup2->addButton(r, i);
        modLayout->addWidget(r);
    }
    RadioGroup2->button(0)->setChecked(true);
    layout->addWidget(operation);
    layout->addWidget(describe, 1);
    layout->addWidget(modules);
    return withPicture(content);
}

QWidget* TfrmOutput::createStep2Output()
{
    auto* page = new QWidget;
    auto* layout = new QGridLayout(page);
    layout->addWidget(title(QStringLiteral("请选择需要导出的项目（课题）数据")), 0, 0, 1, 2);
    UnitTree = new QTreeWidget;
    UnitTree->setObjectName(QStringLiteral("UnitTree"));
    UnitTree->setHeaderHidden(true);
    lvProject = new QTreeWidget;
    lvProject->setObjectName(QStringLiteral("lvProject"));
    lvProject->setRootIsDecorated(false);
    lvProject->setHeaderLabels({QStringLiteral("编号"), QStringLiteral("名称")});
    lvProject->setColumnWidth(0, 140);
    lvProject->setColumnWidth(1, 200);
    layout->addWidget(UnitTree, 1, 0);
    layout->addWidget(lvProject, 1, 1);
    return page;
}

QWidget* TfrmOutput::createStep3Output()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(title(QStringLiteral("请选择需要导出的路径")));
    layout->addWidget(new QLabel(QStringLiteral("为需要导出的数据文件命名")));
    layout->addWidget(new QLabel(QStringLiteral("请输入此导出文件的名称")));
    auto* pathRow = new QHBoxLayout;
    txtStep3path = new QLineEdit;
    txtStep3path->setObjectName(QStringLiteral("txtStep3path"));
    txtStep3path->setReadOnly(true);
    btnStep3path = new QPushButton(QStringLiteral("保存"));
    btnStep3path->setObjectName(QStringLiteral("btnStep3path"));
    pathRow->addWidget(txtStep3path, 1);
    pathRow->addWidget(btnStep3path);
    layout->addLayout(pathRow);
    layout->addWidget(new QLabel(QStringLiteral("单击开始，开始导出")));
    auto* status = new QGroupBox;
    auto* grid = new QGridLayout(status);
    txtStatus = new QLabel;
    txtPosition = new QLabel;
    txtTime = new QLabel;
    gProgram = new QProgressBar;
    txtStatus->setObjectName(QStringLiteral("txtStatus"));
    txtPosition->setObjectName(QStringLiteral("txtPosition"));
    txtTime->setObjectName(QStringLiteral("txtTime"));
    gProgram->setObjectName(QStringLiteral("gProgram"));
    // Shown only while an export runs.
    gProgram->hide();
    // A topic's name (up to 100 characters) and a folder path wrap inside the wizard instead of
    // widening it past the screen, where its buttons could no longer be reached.
    for (QLabel* value : {txtStatus, txtPosition}) {
        value->setWordWrap(true);
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    const QStringList captions = {QStringLiteral("状态："), QStringLiteral("位置："), QStringLiteral("时间："), QStringLiteral("进度：")};
    const QList<QWidget*> values = {txtStatus, txtPosition, txtTime, gProgram};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(captions[i]), i, 0);
        grid->addWidget(values[i], i, 1);
    }
    grid->setColumnStretch(1, 1);
    layout->addWidget(status);
    layout->addStretch();
    return withPicture(content);
}

QWidget* TfrmOutput::createStep3Import()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(title(QStringLiteral("请选择需要导入的路径")));
    layout->addWidget(new QLabel(QStringLiteral("请指定要导入的数据位置，然后按开始按钮开始导入")));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("数据文件信息")));
    row->addStretch();
    chkIgnore = new QCheckBox(QStringLiteral("强制导入非上报数据"));
    chkIgnore->setObjectName(QStringLiteral("chkIgnore"));
    btnStep3import = new QPushButton(QStringLiteral("选择文件"));
    btnStep3import->setObjectName(QStringLiteral("btnStep3import"));
    row->addWidget(chkIgnore);
    row->addWidget(btnStep3import);
    layout->addLayout(row);
    lvImpProject = new QTreeWidget;
    lvImpProject->setObjectName(QStringLiteral("lvImpProject"));
    lvImpProject->setRootIsDecorated(false);
    lvImpProject->setHeaderLabels({QStringLiteral("文件地址"), QStringLiteral("级别"), QStringLiteral("编号"),
                                   QStringLiteral("名称"), QStringLiteral("上报状态"), QStringLiteral("导入状态")});
    // Column 0 keeps each package's file path out of sight; the widths apply to the visible
    // columns 2 to 5.
    lvImpProject->setColumnHidden(0, true);
    for (auto [column, width] : {std::pair{2, 140}, {3, 170}, {4, 60}, {5, 70}})
        lvImpProject->setColumnWidth(column, width);
    layout->addWidget(lvImpProject, 1);
    gProgram2 = new QProgressBar;
    gProgram2->setObjectName(QStringLiteral("gProgram2"));
    gProgram2->setMaximum(100);
    lblUnzipTip = new QLabel;
    lblUnzipTip->setObjectName(QStringLiteral("lblUnzipTip"));
    lblUnzipTip->hide();
    layout->addWidget(lblUnzipTip);
    layout->addWidget(gProgram2);
    return page;
}

void TfrmOutput::showPage(const QString& name)
{
    // btnNextClick and btnPrevClick decide what to do from this name, not from the stack's index.
    sCurPageName = name;
    pages->setCurrentIndex(static_cast<int>(kPageNames.indexOf(name)));
}

void TfrmOutput::showEvent(QShowEvent* event)
{
    // The setting is read on every show, before the dialog becomes visible.
    FormShow();
    QDialog::showEvent(event);
}

void TfrmOutput::FormShow()
{
    const vantrel::IniFile setup(programPath(QStringLiteral("Setup.ini")));
    // A missing key reads as "0" (off). The value read is kept so done() can tell whether the user
    // changed it.
    closeAutoShown_ = setup.readString(QStringLiteral("bOutputCloseAuto"), QStringLiteral("IFClose"), QStringLiteral("0")) ==
                      QLatin1String("1");
    chkCloseAuto->setChecked(closeAutoShown_);
}

void TfrmOutput::done(int result)
{
    // Setup.ini is written only when the setting was changed.
    QString error;
    // A failed write is logged and shown as a warning, but the dialog still closes.
    if (chkCloseAuto->isChecked() != closeAutoShown_ &&
        !vantrel::IniFile(programPath(QStringLiteral("Setup.ini")))
             .writeString(QStringLiteral("bOutputCloseAuto"), QStringLiteral("IFClose"),
                          chkCloseAuto->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), &error)) {
        recordClientError(kCaller, QStringLiteral("TfrmOutput.FormClose"), error);
        message(vantrel::MessageKind::Warning, error);
    }
    QDialog::done(result);
}

void TfrmOutput::RadioGroup1Click()
{
    // Switching to import empties the export project list; it is refilled when Next leaves page
    // one for export.
    if (RadioGroup1->checkedId() == 0) {
        bIOmark = 1;
        lblDescription->setText(QStringLiteral("    通过此功能可将本系统特定数据文件导入至本系统内，以便用户可以随时对报表数据进行恢复操作。"));
        lvProject->clear();
    } else {
        bIOmark = 0;
        lblDescription->setText(QStringLiteral("    通过此功能可将本系统的报表数据导出为本系统的特定数据文件内，以方便用户进行数据备份操作。"));
    }
    btnNext->setEnabled(true);
    btnPrev->setEnabled(false);
    btnBegin->setEnabled(false);
}

void TfrmOutput::RadioGroup2Click()
{
    const QString codes = QStringLiteral("NMP");
    // checkedId() is -1 when no button is checked; qMax turns that into the first code, N.
    const QString module = codes.mid(qMax(0, RadioGroup2->checkedId()), 1);
    // Packages read for one module are dropped when another module is chosen, so the list never
    // holds packages read for a module other than sIOModule.
    if (module != sIOModule) {
        lvImpProject->clear();
        packages_.clear();
    }
    sIOModule = module;
    sIOModuleTip = PackageExchange::moduleTip(module);
    // The title names the module and the acceptance year giYearLX.
    setWindowTitle(QStringLiteral("数据导入导出  ") + sIOModuleTip + QStringLiteral(" 验收年度：") + QString::number(giYearLX));
}

void TfrmOutput::btnNextClick()
{
    // Only three moves exist: from export page one to the project choice, from the project choice
    // to the path page, and from import page one straight to the file page. Next does nothing
    // elsewhere.
    if (bIOmark == 0 && sCurPageName == QLatin1String("tabStep1")) {
        runGuarded(kCaller, QStringLiteral("TfrmOutput.btnNextClick"), [&] {
            Common->RefreshUnitTree(UnitTree, 0, gsTaskCode, gsModuleCode);
            // With no top-level node, the wizard stays on page one.
            if (UnitTree->topLevelItemCount() == 0) {
                message(vantrel::MessageKind::Error, QStringLiteral("没有课题，无法做该操作！"));
                return;
            }
            QTreeWidgetItem* first = UnitTree->topLevelItem(0);
            first->setExpanded(true);
            UnitTree->setCurrentItem(first);
            // The first node is selected and its projects listed at once, so page two opens with a
            // list.
            UnitTreeClick();
            btnPrev->setEnabled(true);
            btnBegin->setEnabled(false);
            showPage(QStringLiteral("tabStep2Output"));
        });
    } else if (bIOmark == 0 && sCurPageName == QLatin1String("tabStep2Output")) {
        // A unit without projects keeps the wizard on page two.
        if (lvProject->topLevelItemCount() == 0)
            return;
        showPage(QStringLiteral("tabStep3Output"));
        btnNext->setEnabled(false);
        btnPrev->setEnabled(true);
        btnBegin->setEnabled(true);
        const QTreeWidgetItem* first = lvProject->topLevelItem(0);
        // The status line names the first listed project, e.g. "[P01] name 数据导出".
        txtStatus->setText(QLatin1Char('[') + first->text(0).trimmed() + QStringLiteral("] ") + first->text(1).trimmed() +
                           QStringLiteral(" 数据导出"));
    } else if (bIOmark == 1 && sCurPageName == QLatin1String("tabStep1")) {
        showPage(QStringLiteral("tabStep3import"));
        btnNext->setEnabled(false);
        btnPrev->setEnabled(true);
        btnBegin->setEnabled(true);
    }
}

void TfrmOutput::btnPrevClick()
{
    // Both first-step branches go back to page one. From the export path page, Back returns to the
    // project choice with Begin off again.
    if (sCurPageName == QLatin1String("tabStep3import") || sCurPageName == QLatin1String("tabStep2Output")) {
        showPage(QStringLiteral("tabStep1"));
        btnNext->setEnabled(true);
        btnPrev->setEnabled(false);
        btnBegin->setEnabled(false);
    } else if (sCurPageName == QLatin1String("tabStep3Output")) {
        showPage(QStringLiteral("tabStep2Output"));
        btnNext->setEnabled(true);
        btnPrev->setEnabled(true);
        btnBegin->setEnabled(false);
    }
}

void TfrmOutput::UnitTreeClick()
{
    // Cleared first, so a missing node, an empty ID or the ID "0" leaves nothing selected and Next
    // disabled.
    lvProject->clear();
    sSelProjID.clear();
    QTreeWidgetItem* node = UnitTree->currentItem();
    const QString id = node ? TCommon::NodeStringData(node) : QString();
    if (!id.isEmpty() && id != QLatin1String("0")) {
        runGuarded(kCaller, QStringLiteral("TfrmOutput.UnitTreeClick"), [&] {
            // sSelProjID is the node's ID, not a listed project's. ExportPackageData refuses it
            // unless a tProjInfo row has exactly that ID.
            sSelProjID = id;
            vantrel::db::DataSet ds(&Datam->cn);
            // Lists the projects in the subtree of the node's ID, with ?1 bound to it, sorted by
            // ID.
            Common->ExecSQLQuery(ds,
                                 QStringLiteral("select sProjID, sProjName from tProjInfo where ") +
                                     inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1")) +
                                     QStringLiteral(" order by sProjID"),
                                 {id});
            for (; !ds.eof(); ds.next())
                new QTreeWidgetItem(lvProject, {ds.asString(QStringLiteral("sProjID")), ds.asString(QStringLiteral("sProjName"))});
        });
    }
    btnNext->setEnabled(lvProject->topLevelItemCount() > 0);
}

void TfrmOutput::btnStep3pathClick()
{
    // The proposed file name comes from the first listed project and from whether its reported
    // status differs from "0".
    if (lvProject->topLevelItemCount() == 0)
        return;
    const QTreeWidgetItem* first = lvProject->topLevelItem(0);
    QString reported = QStringLiteral("0");
    int result = 0;
    Common->GetDataStatusValue(first->text(0).trimmed(), gsTaskCode, sIOModule, TCommon::StatusReported, reported, result);
    vantrel::FileDialogRequest request;
    request.title = QStringLiteral("导出数据保存为");
    request.filter = kFilter;
    request.fileName = PackageExchange::proposeFileName(sIOModule, giYearLX, first->text(0), first->text(1),
                                                        reported != QLatin1String("0"));
    // No overwrite question here: ExportPackageData asks when Begin is pressed and the file
    // already exists.
    request.overwritePrompt = false;
    const QString chosen = vantrel::prompts().saveFileName(request);
    // A null result means the dialog was cancelled and the previous path stays; a blank name
    // clears it with a warning.
    if (chosen.isNull())
        return;
    if (chosen.trimmed().isEmpty()) {
        message(vantrel::MessageKind::Warning, QStringLiteral("对不起，请您为您将导出的数据定一个文件名！"));
        txtStep3path->clear();
        return;
    }
    const QString path = PackageExchange::exportPathOf(chosen);
    // The length check is made on the final path, after exportPathOf has derived it from the
    // chosen name.
    if (vantrel::fileNameTooLong(path)) {
        message(vantrel::MessageKind::Warning, vantrel::fileNameTooLongText(path));
        txtStep3path->clear();
        return;
    }
    txtStep3path->setText(path);
    // txtPosition shows the folder, ending in '/'.
    txtPosition->setText(QFileInfo(path).absolutePath() + QLatin1Char('/'));
}

void TfrmOutput::setBusy(bool busy)
{
    // btnNext is not in the list: both step-three pages, where Begin is pressed, disable it on
    // entry. The pages are disabled as a whole, so their inner controls take no input either.
    for (QWidget* w : {static_cast<QWidget*>(btnClose), static_cast<QWidget*>(btnPrev), static_cast<QWidget*>(btnBegin),
                       static_cast<QWidget*>(btnStep3path), static_cast<QWidget*>(btnStep3import),
                       static_cast<QWidget*>(pages)})
        w->setEnabled(!busy);
}

void TfrmOutput::btnBeginClick()
{
    // Whichever direction runs, the controls are enabled again afterwards.
    setBusy(true);
    if (bIOmark == 0)
        ExportPackageData();
    else
        ImportPackageData();
    setBusy(false);
}

void TfrmOutput::ExportPackageData()
{
    // Set only when exportPackage returns, so every early return and every caught error ends
    // without the completion message.
    bool finished = false;
    runGuarded(kCaller, QStringLiteral("TfrmOutput.btnBeginClick"), [&] {
        // The selected ID must itself have a tProjInfo row; the ID of a node without its own row
        // fails here.
        if (!Datam->cn.scalar(QStringLiteral("select 1 from tProjInfo where sProjID=? limit 1"), {sSelProjID}).isValid()) {
            message(vantrel::MessageKind::Error, QStringLiteral("数据访问发生错误，导出失败！"));
            return;
        }
        const QString path = txtStep3path->text();
        if (path.isEmpty()) {
            message(vantrel::MessageKind::Warning, QStringLiteral("对不起，请先选择导出数据的路径！"));
            return;
        }
        // The checks run in this order: project, path, backup folder. Each failure stops the
        // export before the time and the gauge are shown.
        const QString backup = programPath(QStringLiteral("DataBackup"));
        if (!QDir().mkpath(backup)) {
            message(vantrel::MessageKind::Error, QStringLiteral("无法创建文件夹") + backup);
            return;
        }
        txtTime->setText(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        gProgram->show();
        // Declining the overwrite returns quietly; the gauge is hidden again after runGuarded.
        if (QFileInfo::exists(path)) {
            if (!vantrel::prompts().askYesNo(gsSystemTitle, QStringLiteral("您要导出的文件已经存在，是否覆盖？")))
                return;
        }
        // Starting maximum of the gauge; gaugeSteps replaces it whenever a step reports another
        // one.
        gProgram->setMaximum(5);
        try {
            PackageExchange::exportPackage(sSelProjID, sIOModule, path,
                                           gaugeSteps(gProgram, [this](const QString& status) { txtStatus->setText(status); }));
            finished = true; // only a package on the disk is reported as done
        } catch (...) {
            gProgram->hide();
            txtTime->clear();
            recordClientError(kCaller, QStringLiteral("TfrmOutput.btnBeginClick"), exceptionText(std::current_exception()));
            message(vantrel::MessageKind::Error, userErrorText(std::current_exception()));
        }
    });
    // Runs on every path out of the lambda, leaving the gauge hidden and empty for the next run.
    gProgram->hide();
    gProgram->setValue(0);
    if (finished) {
        message(vantrel::MessageKind::Information, QStringLiteral("导出完毕！"));
        if (chkCloseAuto->isChecked())
            close();
    }
    txtTime->clear();
}

void TfrmOutput::btnStep3importClick()
{
    vantrel::FileDialogRequest request;
    request.title = QStringLiteral("打开导入数据");
    request.filter = kFilter;
    const QStringList files = vantrel::prompts().openFileNames(request);
    // Cancelling keeps the list already read.
    if (files.isEmpty())
        return;
    lvImpProject->clear();
    // The list and packages_ are cleared and appended together, so row i of lvImpProject stands
    // for packages_[i], which importListedPackage relies on.
    packages_.clear();
    // This program's own receive folder: another program in the same program folder keeps its own.
    const QString root = renewOwnReceiveFolder();
    vantrel::waits().pause(100);
    // Window events run while a package is read: the wizard takes no commands meanwhile.
    setBusy(true);
    const PackageExchange::StepFn showStep = gaugeSteps(gProgram2);
    runGuarded(kCaller, QStringLiteral("TfrmOutput.btnStep3importClick"), [&] {
        for (const QString& file : files) {
            // The file name without its last four characters (the extension, e.g. ".zov"); qMin
            // keeps a shorter name from being chopped past its start.
            const QString name = QFileInfo(file).fileName().chopped(qMin(4, int(QFileInfo(file).fileName().size())));
            lblUnzipTip->setText(QStringLiteral("正在读取文件【") + name + QStringLiteral("】的信息，请稍候..."));
            lblUnzipTip->show();
            gProgram2->setMaximum(100);
            gProgram2->setValue(0);
            // Events run once so the tip and the emptied gauge show before the package is read.
            vantrel::waits().processEvents();
            PackageExchange::PackageRow row;
            // A package readPackage refuses is skipped and gets no row. The state of chkIgnore,
            // the forced import of non-reported data, is passed on.
            if (!PackageExchange::readPackage(file, root, sIOModule, chkIgnore->isChecked(), row, showStep))
                continue;
            packages_.push_back(row);
            // The last column, the import state, stays empty until the package is imported.
            new QTreeWidgetItem(lvImpProject, {row.packageName, row.level, row.projID, row.projName,
                                               row.reported ? QStringLiteral("已上报") : QStringLiteral("非上报"), QString()});
        }
    });
    setBusy(false);
    lblUnzipTip->hide();
    gProgram2->setMaximum(100);
    gProgram2->setValue(0);
}

void TfrmOutput::ImportPackageData()
{
    // Begin needs packages read first, and the user must then confirm that existing data will be
    // overwritten.
    if (packages_.empty()) {
        message(vantrel::MessageKind::Warning, QStringLiteral("对不起，请先选择需要导入的数据文件！"));
        return;
    }
    if (!vantrel::prompts().askYesNo(gsSystemTitle, QStringLiteral("导入操作将覆盖系统中已存在项目（课题）数据，是否继续导入？")))
        return;
    // When runGuarded reports that the loop did not finish because an import threw, the packages
    // after the failing one are not imported and the gauge is emptied.
    const bool completed = runGuarded(kCaller, QStringLiteral("TfrmOutput.ImportPackageData"), [&] {
        for (size_t i = 0; i < packages_.size(); ++i)
            importListedPackage(i);
    });
    // A finished import leaves the gauge full, also when its last row was refused.
    if (!completed) {
        gProgram2->setValue(0);
        return;
    }
    gProgram2->setValue(gProgram2->maximum());
    message(vantrel::MessageKind::Information, QStringLiteral("导入数据完毕！"));
    if (chkCloseAuto->isChecked())
        close();
}

// Imports the i-th listed package, its row showing the state. A failed merge ends the whole import:
// the row says why, and the error goes on to the error box without the completion message.
void TfrmOutput::importListedPackage(size_t i)
{
    // Row i belongs to packages_[i]. Events run once so "导入中" shows before the import starts.
    QTreeWidgetItem* item = lvImpProject->topLevelItem(static_cast<int>(i));
    item->setText(5, QStringLiteral("导入中"));
    gProgram2->setValue(0);
    vantrel::waits().processEvents();
    try {
        // The text the import returns becomes the row's state.
        item->setText(5, PackageExchange::importPackage(packages_[i], sIOModule, gaugeSteps(gProgram2)));
    } catch (const PackageExchange::ImportFailed& e) {
        item->setText(5, QStringLiteral("未导入，") + e.reason());
        throw;
    }
    vantrel::waits().processEvents();
}

void registerOutputWizard()
{
    // Each opening creates a new wizard without a parent; delete-on-close frees it.
    registerWorkWindowFactory(WorkWindow::Output, [] { return new TfrmOutput; });
}
