#include "Login.h"

#include "Common.h"
#include "Database.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "ImportJournal.h"
#include "IniFile.h"
#include "MainWindow.h"
#include "ProgramFolder.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "SetDir.h"
#include "WorkbookReset.h"
#include "Workbooks.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include <stdexcept>
#include <unistd.h>

TfrmLogin* frmLogin = nullptr;

namespace {

const QString kCaller = QStringLiteral("TfrmLogin");

// The four secrecy columns that later versions added to tProjInfo.
const std::pair<QString, QString> kSecrecyColumns[] = {
    {QStringLiteral("sClassLevel"), QStringLiteral("varchar(10)")},
    {QStringLiteral("iClassPeriodFlag"), QStringLiteral("INTEGER")},
    {QStringLiteral("iClassPeriodYear"), QStringLiteral("INTEGER")},
    {QStringLiteral("iClassPeriodMonth"), QStringLiteral("INTEGER")},
};

// A frameless window draws its own thin border.
class Border : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QColor(70, 110, 160));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The year stored in the workbook's database. A database that cannot be read is refused naming the
// file and the cause, so the user is not sent looking for a missing year.
QString storedYear(const QString& workbook)
{
    const QString database = workbookDatabase(workbook);
    try {
        return readWorkbookYear(database);
    } catch (...) {
        throw std::runtime_error((QStringLiteral("不能选择工作簿[") + workbook + QStringLiteral("]：") +
                                  workbookDatabaseFailure(database, std::current_exception()) + QStringLiteral("。"))
                                     .toStdString());
    }
}

} // namespace

TfrmLogin* ensureLogin()
{
    if (!frmLogin)
        frmLogin = new TfrmLogin;
    return frmLogin;
}

TfrmLogin::TfrmLogin(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmLogin"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(gsSystemTitle);
    setFixedSize(327, 121);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(166, 202, 240)); // sky blue
    setPalette(pal);
    setAutoFillBackground(true);

    auto* border = new Border(this);
    border->setGeometry(rect());
    border->setAttribute(Qt::WA_TransparentForMouseEvents);

    Label3 = new QLabel(QStringLiteral("工 作 簿："), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(18, 18, 74, 24);
    cmbWorkbook = new QComboBox(this);
    cmbWorkbook->setObjectName(QStringLiteral("cmbWorkbook"));
    cmbWorkbook->setGeometry(90, 18, 200, 24);
    btnSetDir = new QToolButton(this);
    btnSetDir->setObjectName(QStringLiteral("btnSetDir"));
    btnSetDir->setText(QStringLiteral("设置"));
    btnSetDir->setAutoRaise(true);
    btnSetDir->setStyleSheet(QStringLiteral("color: blue;"));
    btnSetDir->setGeometry(292, 18, 32, 24);
    Label4 = new QLabel(QStringLiteral("验收年度："), this);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(18, 50, 74, 24);
    cmbYearLX = new QComboBox(this);
    cmbYearLX->setObjectName(QStringLiteral("cmbYearLX"));
    cmbYearLX->setEditable(true); // shows any stored year, also one outside the items
    for (int y = 2011; y <= 2017; ++y)
        cmbYearLX->addItem(QString::number(y));
    cmbYearLX->setCurrentIndex(-1);
    cmbYearLX->setEnabled(false);
    cmbYearLX->setGeometry(90, 50, 80, 24);
    lbl1 = new QLabel(QStringLiteral("年"), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setGeometry(176, 50, 20, 24);
    cmdOK = new QPushButton(QStringLiteral("选择"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdOK->setGeometry(150, 84, 75, 26);
    cmdCancel = new QPushButton(QStringLiteral("退出"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(234, 84, 75, 26);
    border->raise();

    connect(cmdOK, &QPushButton::clicked, this, &TfrmLogin::cmdOKClick);
    connect(cmdCancel, &QPushButton::clicked, this, &TfrmLogin::cmdCancelClick);
    connect(btnSetDir, &QToolButton::clicked, this, &TfrmLogin::btnSetDirClick);
    connect(cmbWorkbook, &QComboBox::currentIndexChanged, this, &TfrmLogin::cmbWorkbookChange);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    FormCreate();
}

TfrmLogin::~TfrmLogin()
{
    if (frmLogin == this)
        frmLogin = nullptr;
}

void TfrmLogin::FormCreate()
{
    const QStringList names = listWorkbooks(programPath(QStringLiteral("UserData")));
    {
        const QSignalBlocker block(cmbWorkbook);
        cmbWorkbook->clear();
        cmbWorkbook->addItems(names);
        const QString offered = vantrel::IniFile(programPath(QStringLiteral("Login.ini")))
                                    .readString(QStringLiteral("Wookbook"), QStringLiteral("Dir"));
        int chosen = names.isEmpty() ? -1 : 0;
        for (int i = 0; i < names.size(); ++i)
            if (!offered.isEmpty() && names[i].compare(offered, Qt::CaseInsensitive) == 0) {
                chosen = i;
                break;
            }
        cmbWorkbook->setCurrentIndex(chosen);
    }
    cmdOK->setEnabled(!names.isEmpty());
    SetYearLX();
}

void TfrmLogin::cmbWorkbookChange() { SetYearLX(); }

void TfrmLogin::SetYearLX()
{
    runGuarded(kCaller, QStringLiteral("TfrmLogin.SetYearLX"), [this] {
        if (cmbWorkbook->currentIndex() < 0) {
            cmbYearLX->setCurrentIndex(-1);
            cmbYearLX->setEditText(QString());
            return;
        }
        cmbYearLX->setEditText(Common->GetWorkBookYear(cmbWorkbook->currentText()));
    });
}

void TfrmLogin::prepareForSwitch()
{
    cmdCancel->setText(QStringLiteral("取消"));
    btnSetDir->hide();
    cmbWorkbook->resize(233, cmbWorkbook->height());
}

void TfrmLogin::cmdOKClick()
{
    const QString workbook = cmbWorkbook->currentText();
    if (cmbWorkbook->currentIndex() < 0 || workbook.isEmpty())
        return;
    cmdOK->setEnabled(false);
    cmdCancel->setEnabled(false);
    const auto enableAgain = [this] {
        cmdOK->setEnabled(cmbWorkbook->count() > 0);
        cmdCancel->setEnabled(true);
    };

    // A reset that a kill interrupted is finished first; a database it had put aside is put back.
    // A workbook without its database is offered the backup of its last reset, if it has one.
    if (repairInterruptedReset(workbook))
        vantrel::prompts().message(vantrel::MessageKind::Information, gsSystemTitle,
                                   QStringLiteral("工作簿[") + workbook +
                                       QStringLiteral("]上次的数据库初始化没有完成，已恢复初始化前的数据库。"));
    if (!QFileInfo(workbookDatabase(workbook)).isFile() && !restoreBackupOnRequest(workbook)) {
        vantrel::waits().processEvents();
        enableAgain();
        return;
    }
    const bool confirmed = runGuarded(kCaller, QStringLiteral("TfrmLogin.cmdOKClick"), [&] {
        // The year is read before anything is switched: a workbook without a readable year is refused
        // and the previous workbook, year and connection stay in use.
        const QString yearText = storedYear(workbook);
        cmbYearLX->setEditText(yearText);
        bool ok = false;
        const int year = yearText.toInt(&ok);
        if (!ok || year <= 0)
            throw std::runtime_error(
                (QStringLiteral("工作簿[") + workbook + QStringLiteral("]中没有验收年度，不能选择该工作簿。")).toStdString());
        confirmWorkbook(workbook, year);
    });
    enableAgain();
    if (confirmed)
        close();
}

bool TfrmLogin::restoreBackupOnRequest(const QString& workbook)
{
    const QString missing = QStringLiteral("对不起，数据文件损坏，请进行数据库初始化操作后重新切换！");
    const QDateTime backup = backupOfLostDatabase(workbook);
    if (!backup.isValid()) {
        vantrel::prompts().message(vantrel::MessageKind::Warning, gsSystemTitle, missing);
        return false;
    }
    // The backup may be months old: the user decides whether it takes the database's place.
    const QString offer =
        missing + QStringLiteral("\n\n工作簿[") + workbook + QStringLiteral("]中有一份数据库初始化前的备份（保存于") +
        backup.toString(QStringLiteral("yyyy-MM-dd hh:mm")) + QStringLiteral("）。是否用这份备份恢复该工作簿的数据库？");
    if (!vantrel::prompts().askYesNo(gsSystemTitle, offer, vantrel::MessageKind::Warning))
        return false;
    QString error;
    if (restoreResetBackup(workbook, error))
        return true;
    recordClientError(kCaller, QStringLiteral("TfrmLogin.cmdOKClick"), error);
    vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, error);
    return false;
}

void TfrmLogin::confirmWorkbook(const QString& workbook, int year)
{
    const QString folder = workbookFolder(workbook);
    const QString database = workbookDatabase(workbook);
    // A workbook that cannot be written is refused before anything is switched: nothing entered
    // in it could be saved.
    const QString readOnly = QStringLiteral("工作簿文件只读，不能选择工作簿[") + workbook +
                             QStringLiteral("]：请检查该工作簿文件夹及其数据库文件的写入权限。");
    if (::access(QFile::encodeName(database).constData(), W_OK) != 0 ||
        ::access(QFile::encodeName(folder).constData(), W_OK) != 0)
        throw std::runtime_error(readOnly.toStdString());
    // One program per workbook: the lock is taken before the switch and kept until the next one.
    const bool sameWorkbook = Datam->workbookLock.held() && Datam->workbookLock.folder() == QDir(folder).absolutePath();
    WorkbookLock lock;
    QString lockError;
    if (!sameWorkbook && !lock.acquire(folder, workbook, lockError))
        throw std::runtime_error(lockError.toStdString());

    const QString previous = Datam->cn.databaseFile();
    Datam->rs.close();
    Datam->cn.close();
    Datam->cn.setDatabaseFile(database);
    try {
        Datam->cn.setConnected(true);
        if (Datam->cn.isReadOnly())
            throw std::runtime_error(readOnly.toStdString());
        // What SQLite's recovery of a write that a kill interrupted leaves unused goes first.
        runQuietly(kCaller, QStringLiteral("TfrmLogin.removeLeftoverJournals"), [] { Datam->cn.removeLeftoverJournals(); });
        // An import of a data package that a kill interrupted is completed or undone before anything
        // else touches the workbook.
        runQuietly(kCaller, QStringLiteral("TfrmLogin.finishInterruptedImport"),
                   [&] { finishInterruptedImport(folder, Datam->cn); });
        upgradeProjInfo();
        runQuietly(kCaller, QStringLiteral("TfrmLogin.upgradeViews"), [] { upgradeViews(); });
        cleanUpOrphans();
        const QString doc = workbookFolder(workbook) + QStringLiteral("/DOC");
        if (!QFileInfo(doc).isDir() && !QDir().mkpath(doc))
            throw std::runtime_error((QStringLiteral("无法创建文件夹") + doc).toStdString());
    } catch (...) {
        // A switch that fails leaves the program wholly in the workbook it was in: its database,
        // lock, name and year.
        Datam->rs.close();
        Datam->cn.close();
        Datam->cn.setDatabaseFile(previous);
        try {
            if (!previous.isEmpty())
                Datam->cn.setConnected(true);
        } catch (...) {
        }
        throw;
    }
    if (!sameWorkbook)
        Datam->workbookLock = std::move(lock);
    gsWorkBook = workbook;
    giYearLX = year;
}

void TfrmLogin::upgradeProjInfo()
{
    // Older workbooks lack the secrecy columns: add those missing, all in one transaction, so a
    // half-upgraded workbook is completed at its next login.
    Common->ExecSQLQuery(Datam->rs, QStringLiteral("Select * From tProjInfo"));
    QStringList missing;
    for (const auto& [name, type] : kSecrecyColumns)
        if (!Datam->rs.hasField(name))
            missing << name + QLatin1Char(' ') + type;
    Datam->rs.close();
    if (missing.isEmpty())
        return;
    vantrel::db::Transaction transaction(Datam->cn);
    for (const QString& column : missing)
        Common->ExecSQLCommand(QStringLiteral("alter table tProjInfo add COLUMN ") + column);
    transaction.commit();
}

// Workbooks made by an earlier version keep the views they were made with: the same figures, in
// older forms that may read the whole workbook for one project. Views hold no data, so each one
// whose text differs from the template workbook's is replaced (and one missing is added), in one
// transaction; a current workbook only reads the two lists of views.
void TfrmLogin::upgradeViews()
{
    const auto viewsOf = [](vantrel::db::Connection& cn) {
        QList<std::pair<QString, QString>> views;
        vantrel::db::DataSet ds(&cn);
        ds.open(QStringLiteral("select name, sql from main.sqlite_master where type='view' order by rowid"));
        for (; !ds.eof(); ds.next())
            views.append({ds.asString(QStringLiteral("name")), ds.asString(QStringLiteral("sql"))});
        return views;
    };
    QList<std::pair<QString, QString>> shipped;
    {
        vantrel::db::Connection tpl;
        tpl.open(programPath(QStringLiteral("InitData/")) + gsDBFileName);
        shipped = viewsOf(tpl);
    }
    QHash<QString, QString> current;
    for (const auto& [name, sql] : viewsOf(Datam->cn))
        current.insert(name.toLower(), sql);
    QList<std::pair<QString, QString>> changed;
    for (const auto& view : shipped)
        if (current.value(view.first.toLower()) != view.second)
            changed.append(view);
    if (changed.isEmpty())
        return;
    // SQLite binds a view's names when it is used, not when it is made: the order does not matter.
    vantrel::db::Transaction transaction(Datam->cn);
    for (const auto& [name, sql] : changed) {
        Datam->cn.execute(QStringLiteral("drop view if exists main.") + vantrel::db::identifier(name));
        Datam->cn.execute(sql);
    }
    transaction.commit();
}

void TfrmLogin::cleanUpOrphans()
{
    Common->ExecSQLQuery(Datam->rsLib, QStringLiteral("select * from tDataTableList"));
    QList<std::pair<QString, QString>> tables;
    for (Datam->rsLib.first(); !Datam->rsLib.eof(); Datam->rsLib.next())
        tables.append({Datam->rsLib.asString(QStringLiteral("sTableName")), Datam->rsLib.asString(QStringLiteral("SDATATYPECODE"))});
    Datam->rsLib.close();

    vantrel::db::Transaction transaction(Datam->cn);
    Common->ExecSQLCommand(QStringLiteral("Delete from tDataStatus Where sModuleCode is null or sModuleCode='' "
                                          "or sProjID not in (Select sProjID from tProjInfo)"));
    for (const auto& [table, dataType] : tables) {
        // Yearly tables hold only rows of a year, the others only rows without one.
        const bool yearly = dataType.compare(QStringLiteral("F"), Qt::CaseInsensitive) == 0;
        Common->ExecSQLCommand(QStringLiteral("Delete from ") + table +
                               (yearly ? QStringLiteral(" Where iYear=0") : QStringLiteral(" Where iYear>0")));
        Common->ExecSQLCommand(QStringLiteral("Delete from ") + table +
                               QStringLiteral(" where sProjID not in (Select sProjID from tProjInfo)"));
    }
    transaction.commit();
}

void TfrmLogin::FormClose()
{
    runQuietly(kCaller, QStringLiteral("TfrmLogin.FormClose"), [] {
        if (!frmMain)
            return;
        frmMain->setWindowTitle(gsSystemTitle + QStringLiteral("  [") + QString::number(giYearLX) + QStringLiteral("]  "));
        frmMain->setEnabled(true);
        frmMain->FormActivate();
    });
    // A workbook read for its year and not chosen need not stay open.
    vantrel::db::Connection::dropKeptConnection();
    if (frmLogin == this)
        frmLogin = nullptr; // the next use creates a new window; this one is deleted later
}

void TfrmLogin::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

void TfrmLogin::cmdCancelClick()
{
    const bool endProgram = cmdCancel->text() == QStringLiteral("退出");
    close();
    if (endProgram)
        QCoreApplication::exit(0); // quit() would ask every window to close again
}

void TfrmLogin::btnSetDirClick()
{
    showSetDirModally(this);
    FormCreate();
}

void TfrmLogin::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        if (cmdCancel->isEnabled())
            cmdCancelClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (cmdOK->isEnabled())
            cmdOKClick();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}
