/*
 * Implements the workbook settings dialog. It lists the workbook folders under UserData with their
 * acceptance years and marks the logged-in one as current. It adds, renames and deletes workbooks,
 * refusing the current one and the year workbooks. At most one instance is reachable through
 * frmSetDir: showSetDirModally creates it, runs it modally and closes it, and the destructor
 * clears the pointer. The list is refilled on every show, and the selection handler fills the edit
 * row and enables buttons whose conditions the click handlers check again.
 */
#include "SetDir.h"

#include "Common.h"
#include "ErrorLog.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "ShellActions.h"
#include "WorkbookLock.h"
#include "WorkbookReset.h"
#include "Workbooks.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

// Null while no dialog exists; set by showSetDirModally and cleared there and in the destructor.
TfrmSetDir* frmSetDir = nullptr;

namespace {

const QString kCaller = QStringLiteral("TfrmSetDir");
// The status text of the logged-in workbook's row; the select, modify and delete handlers compare
// the status column with it to recognise that row.
const QString kCurrent = QStringLiteral("当前工作薄");
const QString kInvalidName = QStringLiteral("工作簿名称无效！");
// Columns of lvDirList, in the header order FormCreate sets.
enum Column { ColName = 0, ColStatus = 1, ColYear = 2, ColLocation = 3 };

QPushButton* flatButton(const QString& name, const QString& text, const QString& hint, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setToolTip(hint);
    b->setFlat(true);
    // Not auto-default, so it does not become the button that Enter presses when it has focus.
    b->setAutoDefault(false);
    return b;
}

} // namespace

void showSetDirModally(QWidget* parent)
{
    if (!frmSetDir)
        frmSetDir = new TfrmSetDir(parent);
    // The QPointer turns null if the dialog is destroyed while the modal loop runs, so nothing
    // below touches a deleted dialog.
    QPointer<TfrmSetDir> dialog = frmSetDir;
    vantrel::prompts().execDialog(*dialog);
    if (dialog) {
        // The global is cleared only if it still names this dialog.
        if (frmSetDir == dialog)
            frmSetDir = nullptr;
        dialog->close(); // frees it (deleted later)
    }
}

TfrmSetDir::TfrmSetDir(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSetDir"));
    // Closing deletes the dialog, which is why the destructor clears frmSetDir.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("工作薄设置"));

    auto* pages = new QTabWidget(this);
    auto* page = new QWidget(pages);
    pages->addTab(page, QStringLiteral("工作簿列表"));

    lvDirList = new QTreeWidget(page);
    lvDirList->setObjectName(QStringLiteral("lvDirList"));
    lvDirList->setRootIsDecorated(false);
    lvDirList->setSelectionMode(QAbstractItemView::SingleSelection);
    lvDirList->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvDirList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvDirList->setAllColumnsShowFocus(true);

    auto* lbl1 = new QLabel(QStringLiteral("名称："), page);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    edtName = new QLineEdit(page);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setMinimumWidth(160);
    auto* lbl2 = new QLabel(QStringLiteral("验收年度："), page);
    lbl2->setObjectName(QStringLiteral("lbl2"));
    cmbNewYearLX = new QComboBox(page);
    cmbNewYearLX->setObjectName(QStringLiteral("cmbNewYearLX"));
    // The acceptance years offered for a new workbook; index -1 leaves the list blank, so a year
    // must be picked before adding.
    for (int y = 2011; y <= 2017; ++y)
        cmbNewYearLX->addItem(QString::number(y));
    cmbNewYearLX->setCurrentIndex(-1);
    btnAddDir = flatButton(QStringLiteral("btnAddDir"), QStringLiteral("新增"), QStringLiteral("新增工作簿"), page);
    btnModifyDir = flatButton(QStringLiteral("btnModifyDir"), QStringLiteral("修改"), QStringLiteral("修改工作簿的名称"), page);
    btnDelDir = flatButton(QStringLiteral("btnDelDir"), QStringLiteral("删除"),
                           QStringLiteral("删除工作簿，不允许删除当前工作簿"), page);
    btnOpenDir = flatButton(QStringLiteral("btnOpenDir"), QStringLiteral("打开文件夹"),
                            QStringLiteral("打开工作簿所在的文件夹"), page);
    btnCancel = new QPushButton(QStringLiteral("关闭"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);

    auto* editRow = new QHBoxLayout;
    editRow->addWidget(lbl1);
    editRow->addWidget(edtName, 1);
    editRow->addWidget(lbl2);
    editRow->addWidget(cmbNewYearLX);
    editRow->addWidget(btnAddDir);
    editRow->addWidget(btnModifyDir);
    editRow->addWidget(btnDelDir);
    editRow->addWidget(btnOpenDir);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addWidget(lvDirList, 1);
    pageLayout->addLayout(editRow);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages, 1);
    layout->addLayout(bottom);
    // Never narrower than the edit row needs (the name edit, the year list and four buttons).
    setMinimumSize(layout->minimumSize().expandedTo(QSize(642, 253)));
    resize(minimumWidth(), 320); // room for the five year workbooks and a few more

    connect(lvDirList, &QTreeWidget::itemSelectionChanged, this, &TfrmSetDir::lvDirListSelectItem);
    connect(btnAddDir, &QPushButton::clicked, this, &TfrmSetDir::btnAddClick);
    connect(btnModifyDir, &QPushButton::clicked, this, &TfrmSetDir::btnModifyClick);
    connect(btnDelDir, &QPushButton::clicked, this, &TfrmSetDir::btnDelClick);
    connect(btnOpenDir, &QPushButton::clicked, this, &TfrmSetDir::btnOpenDirClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSetDir::btnCancelClick);
    // Sets the columns once; the rows come from FormShow on each show.
    FormCreate();
}

TfrmSetDir::~TfrmSetDir()
{
    if (frmSetDir == this)
        frmSetDir = nullptr;
}

void TfrmSetDir::FormCreate()
{
    lvDirList->setColumnCount(4);
    lvDirList->setHeaderLabels({QStringLiteral("工作簿名称"), QStringLiteral("状态"), QStringLiteral("验收年度"),
                                QStringLiteral("工作簿位置")});
    const int widths[4] = {100, 100, 100, 300};
    for (int i = 0; i < 4; ++i)
        lvDirList->setColumnWidth(i, widths[i]);
}

void TfrmSetDir::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs after the base class on every show, so the list reflects the folders as they are when
    // the dialog opens.
    FormShow();
}

QTreeWidgetItem* TfrmSetDir::addRow(const QString& name, const QString& year)
{
    auto* row = new QTreeWidgetItem(lvDirList);
    row->setText(ColName, name);
    // A row is current when its name equals gsWorkBook exactly, letter case included.
    row->setText(ColStatus, name == gsWorkBook ? kCurrent : QString());
    row->setText(ColYear, year);
    row->setText(ColLocation, workbookFolder(name));
    return row;
}

void TfrmSetDir::FormShow()
{
    lvDirList->clear();
    // Clearing first means reopening the dialog never shows stale or duplicated rows.
    for (const QString& name : listWorkbooks(programPath(QStringLiteral("UserData"))))
        addRow(name, Common->GetWorkBookYear(name));
}

QTreeWidgetItem* TfrmSetDir::rowOf(const QString& name) const
{
    // Exact-case match on the name column; nullptr when no row has that name.
    for (int i = 0; i < lvDirList->topLevelItemCount(); ++i)
        if (lvDirList->topLevelItem(i)->text(ColName) == name)
            return lvDirList->topLevelItem(i);
    return nullptr;
}

void TfrmSetDir::inform(const QString& text)
{
    vantrel::prompts().message(vantrel::MessageKind::Information, gsSystemTitle, text);
}

void TfrmSetDir::lvDirListSelectItem()
{
    const QList<QTreeWidgetItem*> selected = lvDirList->selectedItems();
    QTreeWidgetItem* row = selected.value(0);
    // A workbook other than the current one may be renamed or deleted. Its name goes into the
    // edit, and its year is shown but locked, as a rename keeps the year. findText yields -1, a
    // blank list, when the year is not among 2011 to 2017.
    if (row && row->text(ColStatus) != kCurrent) {
        btnModifyDir->setEnabled(true);
        btnDelDir->setEnabled(true);
        edtName->setText(row->text(ColName));
        cmbNewYearLX->setCurrentIndex(cmbNewYearLX->findText(row->text(ColYear)));
        cmbNewYearLX->setEnabled(false);
        return;
    }
    // The current workbook or no selection: modify and delete are disabled and the edit row is
    // cleared. The year list is unlocked only when nothing is selected, ready for adding;
    // selecting the current row leaves it as it was.
    btnModifyDir->setEnabled(false);
    btnDelDir->setEnabled(false);
    edtName->clear();
    cmbNewYearLX->setCurrentIndex(-1);
    if (!row)
        cmbNewYearLX->setEnabled(true);
}

void TfrmSetDir::btnAddClick()
{
    runQuietly(kCaller, QStringLiteral("TfrmSetDir.btnAddClick"), [this] {
        // The name is trimmed and passed through ChangeString before any check, and the checks and
        // the new folder all use that result.
        const QString name = TCommon::ChangeString(edtName->text().trimmed());
        if (name.isEmpty())
            return inform(QStringLiteral("名称不能为空！"));
        if (cmbNewYearLX->currentIndex() < 0)
            return inform(QStringLiteral("验收年度不能为空！"));
        if (!isValidWorkbookName(name))
            return inform(kInvalidName);
        const QString folder = workbookFolder(name);
        // A listed name that differs only in letter case counts as a duplicate, and so does a
        // folder of that name on disk that is not listed. Example: with abc listed, ABC is
        // refused.
        for (int i = 0; i < lvDirList->topLevelItemCount(); ++i)
            if (lvDirList->topLevelItem(i)->text(ColName).compare(name, Qt::CaseInsensitive) == 0)
                return inform(QStringLiteral("工作簿名称已经存在！"));
        if (QFileInfo::exists(folder))
            return inform(QStringLiteral("工作簿名称已经存在！"));

        const int year = cmbNewYearLX->currentText().toInt();
        try {
            // Nothing half made appears: a workbook without its database or year could not log in.
            createWorkbook(name, programPath(QStringLiteral("InitData/")) + gsDBFileName, year);
        } catch (const std::exception& e) {
            // A failure is logged with the folder and cause and shown to the user; the list gets
            // no row for it.
            const QString cause = QString::fromUtf8(e.what());
            recordClientError(kCaller, QStringLiteral("TfrmSetDir.btnAddClick"),
                              QStringLiteral("无法建立工作簿 ") + folder + QStringLiteral("：") + cause);
            vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle,
                                       QStringLiteral("新增工作簿失败！") + QLatin1Char('\n') + cause);
            return;
        }
        QTreeWidgetItem* row = addRow(name, cmbNewYearLX->currentText());
        // Selecting the new row runs lvDirListSelectItem, which enables modify and delete and
        // locks the year list for it.
        lvDirList->setCurrentItem(row);
        row->setSelected(true);
        edtName->setText(name);
        inform(QStringLiteral("新增工作簿成功！"));
    });
}

void TfrmSetDir::btnModifyClick()
{
    runQuietly(kCaller, QStringLiteral("TfrmSetDir.btnModifyClick"), [this] {
        QTreeWidgetItem* row = lvDirList->selectedItems().value(0);
        if (!row)
            return inform(QStringLiteral("请选择要修改的工作簿！"));
        const QString old = row->text(ColName);
        if (row->text(ColStatus) == kCurrent)
            return inform(QStringLiteral("不能修改当前工作簿！"));
        if (isYearWorkbook(old))
            return inform(QStringLiteral("不能修改") + old + QStringLiteral("工作簿！"));
        const QString name = TCommon::ChangeString(edtName->text().trimmed());
        if (name.isEmpty())
            return inform(QStringLiteral("名称不能为空！"));
        if (!isValidWorkbookName(name))
            return inform(kInvalidName);
        // An unchanged name reports success without touching the disk.
        if (name == old)
            return inform(QStringLiteral("修改工作簿名称成功"));
        // When the old folder is gone, the click ends without a message.
        if (!QFileInfo(workbookFolder(old)).isDir())
            return;
        // Names differing only in letter case count as the same name, as they do when adding.
        for (int i = 0; i < lvDirList->topLevelItemCount(); ++i) {
            QTreeWidgetItem* other = lvDirList->topLevelItem(i);
            if (other != row && other->text(ColName).compare(name, Qt::CaseInsensitive) == 0)
                return inform(QStringLiteral("工作簿名称已经存在！"));
        }
        // A rename that only changes letter case skips the disk check, since on a file system that
        // ignores case the target folder would be the old one itself. Example: abc to ABC.
        if (old.compare(name, Qt::CaseInsensitive) != 0 && QFileInfo::exists(workbookFolder(name)))
            return inform(QStringLiteral("工作簿名称已经存在！"));
        // A workbook another program has logged in is neither renamed nor deleted under it.
        WorkbookLock inUse;
        QString lockError;
        // On failure, acquire fills lockError with the text shown to the user.
        if (!inUse.acquire(workbookFolder(old), old, lockError))
            return inform(lockError);
        // On a failed rename the row and the edit stay unchanged; the user sees an error and the
        // log names the old folder.
        if (!QDir().rename(workbookFolder(old), workbookFolder(name))) {
            vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, QStringLiteral("修改工作簿名称失败！"));
            recordClientError(kCaller, QStringLiteral("TfrmSetDir.btnModifyClick"),
                              QStringLiteral("无法更名 ") + workbookFolder(old));
            return;
        }
        // Only the name and location columns change; the row's status and year stay as they were.
        row->setText(ColName, name);
        row->setText(ColLocation, workbookFolder(name));
        edtName->setText(name);
        inform(QStringLiteral("修改工作簿名称成功"));
    });
}

void TfrmSetDir::btnDelClick()
{
    runQuietly(kCaller, QStringLiteral("TfrmSetDir.btnDelClick"), [this] {
        QTreeWidgetItem* row = lvDirList->selectedItems().value(0);
        if (!row)
            return inform(QStringLiteral("请选择要删除的工作簿！"));
        const QString name = row->text(ColName);
        if (row->text(ColStatus) == kCurrent)
            return inform(QStringLiteral("不能删除当前工作簿！"));
        if (isYearWorkbook(name))
            return inform(QStringLiteral("不能删除") + name + QStringLiteral("工作簿！"));
        // The stored name is checked again before it forms the folder path that is deleted.
        if (!isValidWorkbookName(name))
            return inform(kInvalidName);
        const QString folder = workbookFolder(name);
        if (!QFileInfo(folder).isDir())
            return;
        // Two separate confirmations are needed; a no to either ends the click with nothing
        // removed.
        if (!vantrel::prompts().askYesNo(gsSystemTitle, QStringLiteral("您将删除工作薄[") + name +
                                                            QStringLiteral("]的所有数据，确定要删除？")))
            return;
        if (!vantrel::prompts().askYesNo(gsSystemTitle, QStringLiteral("删除工作薄[") + name +
                                                            QStringLiteral("]将删除该工作簿下所有年度支出数据和汇总数据，是否继续？")))
            return;
        WorkbookLock inUse;
        QString lockError;
        if (!inUse.acquire(folder, name, lockError))
            return inform(lockError);
        // A failed delete is only logged; the row stays in the list and no message is shown.
        if (!DeleteFolderTree(folder)) {
            recordClientError(kCaller, QStringLiteral("TfrmSetDir.btnDelClick"), QStringLiteral("无法删除 ") + folder);
            return;
        }
        // Nothing stays selected: the list would otherwise move the selection to the next workbook.
        lvDirList->setCurrentItem(nullptr);
        lvDirList->clearSelection();
        // Deleting the item removes it from the list, which owns it; the row pointer is not used
        // afterwards.
        delete row;
        inform(QStringLiteral("删除工作簿成功！"));
    });
}

// Opens the UserData folder that holds all workbooks, not the selected workbook's own folder.
void TfrmSetDir::btnOpenDirClick() { vantrel::shell().openFolder(programPath(QStringLiteral("UserData/"))); }

// With WA_DeleteOnClose set, closing also schedules the dialog's deletion.
void TfrmSetDir::btnCancelClick() { close(); }
