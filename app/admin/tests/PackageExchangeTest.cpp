#include "PackageExchange.h"

#include "ExchangeWizard.h"
#include "FileSizeLimit.h"
#include "IniFile.h"

#include "Common.h"
#include "Datam.h"
#include "DayNumber.h"
#include "ImportJournal.h"
#include "Login.h"
#include "Package.h"
#include "ProgramFolder.h"
#include "PublicVar.h"
#include "ReceiveFolder.h"
#include "ReportDocument.h"
#include "SafeFile.h"
#include "ScriptedPrompts.h"
#include "SmallDisk.h"
#include "TestFiles.h"
#include "TestProgramFolder.h"
#include "Workbooks.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLockFile>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

using vantrel::db::Connection;

namespace {

// While it lives, the process's temporary files go to `folder`: TMPDIR and SQLite's own setting.
class TemporaryFolderAt {
public:
    explicit TemporaryFolderAt(const QString& folder) : old_(qgetenv("TMPDIR"))
    {
        qputenv("TMPDIR", QFile::encodeName(folder));
        Datam->cn.execute(QStringLiteral("PRAGMA temp_store_directory=") + vantrel::db::quoted(folder));
    }
    ~TemporaryFolderAt()
    {
        Datam->cn.execute(QStringLiteral("PRAGMA temp_store_directory=''"));
        if (old_.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", old_);
    }
    TemporaryFolderAt(const TemporaryFolderAt&) = delete;
    TemporaryFolderAt& operator=(const TemporaryFolderAt&) = delete;

private:
    QByteArray old_;
};

// SQLite's files in this process, passed on to the system's own file layer, with a kill -9 at the
// first flush of a file whose name ends in `killAtSyncOf`: a commit flushes its journals to the disk
// before it writes the database.
class KillAtSync {
public:
    explicit KillAtSync(const char* killAtSyncOf)
    {
        real() = sqlite3_vfs_find(nullptr);
        suffix() = killAtSyncOf;
        vfs_ = *real();
        vfs_.zName = "kill-at-sync";
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real()->szOsFile;
        vfs_.xOpen = [](sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
            auto* f = reinterpret_cast<File*>(file);
            f->inner = reinterpret_cast<sqlite3_file*>(f + 1);
            const int rc = real()->xOpen(real(), name, f->inner, flags, outFlags);
            const QByteArray path(name ? name : "");
            f->kill = path.endsWith(suffix());
            file->pMethods = rc == SQLITE_OK ? methods() : nullptr;
            return rc;
        };
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~KillAtSync() { sqlite3_vfs_register(real(), 1); }
    KillAtSync(const KillAtSync&) = delete;
    KillAtSync& operator=(const KillAtSync&) = delete;

private:
    struct File {
        sqlite3_file base;
        sqlite3_file* inner;
        bool kill;
    };
    static sqlite3_file* in(sqlite3_file* f) { return reinterpret_cast<File*>(f)->inner; }
    static const sqlite3_io_methods* methods()
    {
        static const sqlite3_io_methods m = [] {
            sqlite3_io_methods m{};
            m.iVersion = 1;
            m.xClose = [](sqlite3_file* f) { return in(f)->pMethods->xClose(in(f)); };
            m.xRead = [](sqlite3_file* f, void* b, int n, sqlite3_int64 o) { return in(f)->pMethods->xRead(in(f), b, n, o); };
            m.xWrite = [](sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
                return in(f)->pMethods->xWrite(in(f), b, n, o);
            };
            m.xTruncate = [](sqlite3_file* f, sqlite3_int64 n) { return in(f)->pMethods->xTruncate(in(f), n); };
            m.xSync = [](sqlite3_file* f, int flags) {
                if (reinterpret_cast<File*>(f)->kill)
                    ::raise(SIGKILL);
                return in(f)->pMethods->xSync(in(f), flags);
            };
            m.xFileSize = [](sqlite3_file* f, sqlite3_int64* n) { return in(f)->pMethods->xFileSize(in(f), n); };
            m.xLock = [](sqlite3_file* f, int l) { return in(f)->pMethods->xLock(in(f), l); };
            m.xUnlock = [](sqlite3_file* f, int l) { return in(f)->pMethods->xUnlock(in(f), l); };
            m.xCheckReservedLock = [](sqlite3_file* f, int* r) { return in(f)->pMethods->xCheckReservedLock(in(f), r); };
            m.xFileControl = [](sqlite3_file* f, int op, void* a) { return in(f)->pMethods->xFileControl(in(f), op, a); };
            m.xSectorSize = [](sqlite3_file* f) { return in(f)->pMethods->xSectorSize(in(f)); };
            m.xDeviceCharacteristics = [](sqlite3_file* f) { return in(f)->pMethods->xDeviceCharacteristics(in(f)); };
            return m;
        }();
        return &m;
    }
    static sqlite3_vfs*& real()
    {
        static sqlite3_vfs* vfs = nullptr;
        return vfs;
    }
    static QByteArray& suffix()
    {
        static QByteArray text;
        return text;
    }
    sqlite3_vfs vfs_{};
};

// A started program folder on the shipped workbook "2013验收", with a second, empty workbook
// "2013接收" of the same year to import into.
class PackageExchangeTest : public ::testing::Test {
protected:
    vantrel::ScriptedPrompts prompts;
    TestProgramFolder folder;
    QString sourceDb;
    QString targetDb;

    void SetUp() override
    {
        folder.start();
        giYearLX = 2013;
        gsTaskCode = QStringLiteral("B");
        sourceDb = folder.file(QStringLiteral("UserData/2013验收/VANTRELdb.mdb"));
        QDir().mkpath(folder.file(QStringLiteral("UserData/2013接收")));
        targetDb = folder.file(QStringLiteral("UserData/2013接收/VANTRELdb.mdb"));
        QFile::copy(sourceDb, targetDb);
        useWorkbook(QStringLiteral("2013验收"));
    }
    void TearDown() override { folder.stop(); }

    void useWorkbook(const QString& name)
    {
        gsWorkBook = name;
        Datam->cn.close();
        Datam->cn.open(folder.file(QStringLiteral("UserData/") + name + QLatin1Char('/') + gsDBFileName));
    }
    static void sql(const QString& text, const QVariantList& params = {}) { Datam->cn.execute(text, params); }
    static int count(const QString& text, const QVariantList& params = {}) { return Datam->cn.scalar(text, params).toInt(); }

    static void addProject(const QString& id, int baseFlag, int yearLX = 2013)
    {
        sql(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, ?, ?, ?)"),
            {id, QStringLiteral("项目") + id, yearLX, baseFlag});
    }
    static void setStatus(const QString& id, const QString& module, const QString& status, int yearLX = 2013)
    {
        sql(QStringLiteral("insert or replace into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus) "
                           "values (?, ?, 'B', ?, ?)"),
            {id, yearLX, module, status});
    }
    static void addFigures(const QString& table, const QString& id, double value)
    {
        sql(QStringLiteral("insert into %1 (sProjID, iYear, F0101) values (?, 0, ?)").arg(table), {id, value});
    }
    QString writeDocument(const QString& module, const QString& id, const QByteArray& text)
    {
        const QString path = TCommon::GetTextFileName(id, {}, gsTaskCode, module);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(vantrel::writeTestFile(path, text)) << path.toStdString();
        return path;
    }

    // A topic subtree 01010101001/00101010101… of module M with figures, documents and a log row,
    // and a foreign project beside it.
    void buildSubtree()
    {
        addProject(QStringLiteral("01010101"), 0);
        addProject(QStringLiteral("01010101001"), 0);
        addProject(QStringLiteral("01010101001001"), 1);
        addProject(QStringLiteral("01010101002"), 1);
        addProject(QStringLiteral("01010101001"), 0, 2012);
        for (const QString& id : {QStringLiteral("01010101001"), QStringLiteral("01010101001001"), QStringLiteral("01010101002")}) {
            setStatus(id, QStringLiteral("M"), QStringLiteral("0000100000"));
            setStatus(id, QStringLiteral("N"), QStringLiteral("0000100000"));
        }
        setStatus(QStringLiteral("01010101"), QStringLiteral("M"), QStringLiteral("0000000000"));
        sql(QStringLiteral("insert into tProjYear values ('01010101001001', 2011, 2013), ('01010101002', 2011, 2013)"));
        addFigures(QStringLiteral("tBMDE02"), QStringLiteral("01010101001001"), 12.5);
        addFigures(QStringLiteral("tBMDE02"), QStringLiteral("01010101002"), 99);
        addFigures(QStringLiteral("tBNDE02"), QStringLiteral("01010101001001"), 7);
        sql(QStringLiteral("insert into tLogs values ('01010101001', 1, 'u', 'x')"));
        writeDocument(QStringLiteral("M"), QStringLiteral("01010101001001"), "<html>topic</html>");
        writeDocument(QStringLiteral("M"), QStringLiteral("01010101001"), "<html>project</html>");
        writeDocument(QStringLiteral("M"), QStringLiteral("01010101002"), "<html>foreign</html>");
    }

    QString exportSubtree(const QString& id = QStringLiteral("01010101001"), const QString& module = QStringLiteral("M"))
    {
        const QString zov = folder.file(QStringLiteral("out.zov"));
        PackageExchange::exportPackage(id, module, zov);
        return zov;
    }

    // The package of buildSubtree()'s project 01010101001, with the workbook 2013接收 in use holding
    // an older copy of it: the figure 3 and the topic's document "old" (its path in `topicDoc`).
    QString packageAndAnOlderCopy(QString& topicDoc)
    {
        buildSubtree();
        const QString zov = exportSubtree();
        useWorkbook(QStringLiteral("2013接收"));
        addProject(QStringLiteral("01010101"), 0);
        addProject(QStringLiteral("01010101001"), 0);
        addFigures(QStringLiteral("tBMDE02"), QStringLiteral("01010101001"), 3);
        topicDoc = writeDocument(QStringLiteral("M"), QStringLiteral("01010101001001"), "old");
        return zov;
    }

    // Reads a package as the picking does; the refusal text shown, or empty when it is listed.
    QString pick(const QString& zov, const QString& module, bool force, PackageExchange::PackageRow* out = nullptr)
    {
        prompts.clear();
        PackageExchange::PackageRow row;
        const bool ok = PackageExchange::readPackage(zov, programPath(QStringLiteral("Receivedata")), module, force, row);
        if (out)
            *out = row;
        if (ok)
            return {};
        return prompts.recorded.isEmpty() ? QStringLiteral("?") : prompts.lastText();
    }

    // A package made from a copy of the template workbook changed by `edit`, with `documents` (entry
    // name and content) beside it.
    QString craftPackage(const QString& name, const std::function<void(Connection&)>& edit,
                         const QList<std::pair<QString, QByteArray>>& documents = {})
    {
        const QString db = folder.file(QStringLiteral("craft/") + gsDBFileName);
        QDir().mkpath(folder.file(QStringLiteral("craft")));
        QFile::remove(db);
        QFile::copy(folder.file(QStringLiteral("InitData/") + gsDBFileName), db);
        {
            Connection cn;
            cn.open(db);
            edit(cn);
        }
        std::vector<vantrel::archive::PackageEntry> entries{{gsDBFileName, db}};
        for (const auto& [entry, content] : documents) {
            const QString file = folder.file(QStringLiteral("craft/") + entry);
            EXPECT_TRUE(vantrel::writeTestFile(file, content));
            entries.push_back({entry, file});
        }
        const QString zov = folder.file(name);
        vantrel::archive::writePackage(zov, entries, gsZipPassword);
        return zov;
    }

    // The reported project 01010101001 of module M with a topic and figures below it: a package
    // that is imported when nothing is added to it.
    static void reportedSubtree(Connection& cn)
    {
        for (const char* id : {"01010101001", "01010101001001"}) {
            cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, 'x', 2013, ?)"),
                       {QString::fromLatin1(id), qstrlen(id) == 14 ? 1 : 0});
            cn.execute(QStringLiteral("insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus) "
                                      "values (?, 2013, 'B', 'M', '0000100000')"),
                       {QString::fromLatin1(id)});
        }
        cn.execute(QStringLiteral("insert into tBMDE02 (sProjID, iYear, F0101) values ('01010101001001', 0, 8)"));
    }
    QString hostilePackage(const QString& name, const QString& statements)
    {
        return craftPackage(name, [&](Connection& cn) {
            reportedSubtree(cn);
            cn.execute(statements);
        });
    }
    // The warning of picking package `name` refused for `reason`, and the row's state when 开始
    // refuses the project 01010101001 for it.
    static QString pickRefused(const QString& name, const QString& reason)
    {
        return QStringLiteral("对不起，文件【") + name + QStringLiteral("】") + reason +
               QStringLiteral("，无法导入，系统将忽略该数据文件！");
    }
    static QString importRefused(const QString& reason)
    {
        return QStringLiteral("未导入，无法导入项目【01010101001】的数据，原因：文件") + reason + QStringLiteral("。");
    }
    // Picks `zov` and imports it: the row's import state.
    QString pickAndImport(const QString& zov)
    {
        PackageExchange::PackageRow row;
        const QString refused = pick(zov, QStringLiteral("M"), false, &row);
        return refused.isEmpty() ? PackageExchange::importPackage(row, QStringLiteral("M")) : refused;
    }
    // Picks the `clean` package, then puts the database of `swapped` in its place before 开始:
    // the import's state of the row.
    QString importSwapped(const QString& clean, const QString& swapped)
    {
        PackageExchange::PackageRow row;
        if (!pick(clean, QStringLiteral("M"), false, &row).isEmpty())
            return QStringLiteral("clean package refused");
        vantrel::archive::extractPackage(swapped, folder.file(QStringLiteral("swap")), gsZipPassword,
                                         PackageExchange::isPackageEntryName);
        QFile::remove(row.folder + QLatin1Char('/') + gsDBFileName);
        QFile::rename(folder.file(QStringLiteral("swap/")) + gsDBFileName, row.folder + QLatin1Char('/') + gsDBFileName);
        return PackageExchange::importPackage(row, QStringLiteral("M"));
    }
    // The wizard as a user brings it to 开始 of an import: module 验收审计报告, 数据导入, 下一步, and
    // `zov` picked with 选择文件.
    TfrmOutput* openImportWizardWith(const QString& zov)
    {
        auto* importer = new TfrmOutput;
        importer->show();
        importer->RadioGroup2->button(1)->click();
        importer->RadioGroup1->button(0)->click();
        importer->btnNext->click();
        prompts.fileLists.push_back({zov});
        importer->btnStep3import->click();
        return importer;
    }
    // The wizard as a user brings it to 开始 of an export: module 验收审计报告, 下一步, the project `id`
    // chosen in the tree, 下一步, and `chosen` named with 保存.
    TfrmOutput* openExportWizardFor(const QString& id, const QString& chosen)
    {
        auto* wizard = new TfrmOutput;
        wizard->show();
        wizard->RadioGroup2->button(1)->click();
        wizard->btnNext->click();
        for (QTreeWidgetItemIterator it(wizard->UnitTree); *it; ++it)
            if (TCommon::NodeStringData(*it) == id)
                wizard->UnitTree->setCurrentItem(*it);
        wizard->btnNext->click();
        prompts.files.push_back(chosen);
        wizard->btnStep3path->click();
        return wizard;
    }
    // 开始 on the import page, answering Yes to the question whether to overwrite.
    void beginImport(TfrmOutput* importer)
    {
        prompts.yesNo.push_back(true);
        importer->btnBegin->click();
    }
    static void closeWizard(TfrmOutput* wizard)
    {
        wizard->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Confirms `workbook` in the login window, as a user starting the program does.
    static void loginTo(const QString& workbook)
    {
        TfrmLogin* window = ensureLogin();
        window->FormCreate(); // lists the workbooks made after the start
        window->show();
        ASSERT_GE(window->cmbWorkbook->findText(workbook), 0);
        window->cmbWorkbook->setCurrentIndex(window->cmbWorkbook->findText(workbook));
        window->cmdOK->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(Datam->cn.databaseFile(), workbookDatabase(workbook));
    }
    // Imports `row` in a child process that is killed (kill -9) when the import reports step `position`.
    static void importKilledAtStep(const PackageExchange::PackageRow& row, int position)
    {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            PackageExchange::importPackage(row, QStringLiteral("M"), [position](int p, int, const QString&) {
                if (p == position)
                    ::raise(SIGKILL);
            });
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << position << " not reached";
    }
    // The file and size of every file under the workbook's folder, to see that nothing changed.
    QMap<QString, QByteArray> workbookState()
    {
        QMap<QString, QByteArray> state;
        const QString root = folder.file(QStringLiteral("UserData/") + gsWorkBook);
        for (QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
            const QString file = it.next();
            if (!file.endsWith(QStringLiteral(".lock")))
                state.insert(file, vantrel::readTestFile(file));
        }
        return state;
    }
};

TEST_F(PackageExchangeTest, ExportWritesTheTrimmedSubtreeAndItsDocumentsInOrder)
{
    buildSubtree();
    const QString zov = exportSubtree();
    EXPECT_EQ(vantrel::archive::listPackage(zov),
              (QStringList{gsDBFileName, QStringLiteral("M_01010101001.DOC"), QStringLiteral("M_01010101001001.DOC")}));
    zip_t* za = zip_open(QFile::encodeName(zov).constData(), ZIP_RDONLY, nullptr);
    ASSERT_NE(za, nullptr);
    zip_stat_t st;
    zip_stat_index(za, 0, 0, &st);
    EXPECT_EQ(st.encryption_method, ZIP_EM_AES_256);
    zip_discard(za);

    const QString recv = folder.file(QStringLiteral("check"));
    vantrel::archive::extractPackage(zov, recv, gsZipPassword, PackageExchange::isPackageEntryName);
    Connection pkg;
    pkg.open(recv + QLatin1Char('/') + gsDBFileName);
    auto n = [&](const QString& q) { return pkg.scalar(q).toInt(); };
    EXPECT_EQ(n(QStringLiteral("select count(*) from tProjInfo")), 2);
    EXPECT_EQ(n(QStringLiteral("select count(*) from tProjInfo where substr(sProjID,1,11)<>'01010101001' or iYearLX<>2013")), 0);
    EXPECT_EQ(n(QStringLiteral("select count(*) from tDataStatus where sModuleCode<>'M'")), 0);
    EXPECT_EQ(n(QStringLiteral("select count(*) from tDataStatus")), 2);
    EXPECT_EQ(n(QStringLiteral("select count(*) from tProjYear")), 1);
    EXPECT_EQ(n(QStringLiteral("select count(*) from tLogs")), 0);
    EXPECT_EQ(n(QStringLiteral("select count(*) from tBMDE02")), 1);
    EXPECT_DOUBLE_EQ(pkg.scalar(QStringLiteral("select F0101 from tBMDE02")).toDouble(), 12.5);
    EXPECT_FALSE(pkg.hasTable(QStringLiteral("tBNDE02")));
    EXPECT_FALSE(pkg.hasTable(QStringLiteral("tBPDE01")));
    // Every remaining view still works; the views of module N are gone with their tables.
    vantrel::db::DataSet views(&pkg);
    views.open(QStringLiteral("select name from sqlite_master where type='view'"));
    for (; !views.eof(); views.next())
        EXPECT_NO_THROW(pkg.scalar(QStringLiteral("select 1 from ") + views.asString(QStringLiteral("name")) + QStringLiteral(" limit 0")));
    EXPECT_FALSE(pkg.scalar(QStringLiteral("select 1 from sqlite_master where name='vBN4_A'")).isValid());
    // The workbook itself is untouched.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tLogs")), 1);
}

TEST_F(PackageExchangeTest, FileNameProposalsAndExtension)
{
    struct Case {
        QString id;
        bool reported;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("01010101"), false, QStringLiteral("验收审计报告_验收年度2013_01010101_名称")},
        {QStringLiteral("01010101001"), false, QStringLiteral("非上报数据_验收审计报告_验收年度2013_01010101001_名称")},
        {QStringLiteral("01010101001"), true, QStringLiteral("验收审计报告_验收年度2013_01010101001_名称")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PackageExchange::proposeFileName(QStringLiteral("M"), 2013, c.id, QStringLiteral(" 名称 "), c.reported), c.expected);
    EXPECT_EQ(PackageExchange::exportPathOf(QStringLiteral("/a/b.ZOV")), QStringLiteral("/a/b.ZOV.zov"));
    EXPECT_EQ(PackageExchange::exportPathOf(QStringLiteral("/a/b.zov")), QStringLiteral("/a/b.zov"));
    EXPECT_EQ(PackageExchange::exportPathOf(QStringLiteral("/a/b")), QStringLiteral("/a/b.zov"));
    // IDs that may select rows and name entries: a level length of letters, digits and the "-" of lower levels.
    EXPECT_TRUE(PackageExchange::isPackageEntryName(QStringLiteral("n_01010101001001-001.doc")));
    EXPECT_TRUE(PackageExchange::isPackageEntryName(QStringLiteral("vantreldb.MDB")));
    for (const char* bad : {"N_010101010.DOC", "N_01010101'1.DOC", "X_01010101.DOC", "N_0.DOC", "N_01010101.DOC.exe"})
        EXPECT_FALSE(PackageExchange::isPackageEntryName(QString::fromLatin1(bad))) << bad;
}

TEST_F(PackageExchangeTest, AFailingTrimWritesNoPackage)
{
    buildSubtree();
    Datam->cnLib.execute(QStringLiteral("insert into tDataTableList (sTableName, sTaskCode, sModuleCode, sContentCode, "
                                        "sDataTypeCode, iTableID) values ('tBMDE99', 'B', 'M', 'D', 'E', 999)"));
    const QString zov = folder.file(QStringLiteral("out.zov"));
    // What kills left beside the target (a complete part file, libzip's temporary file of it) goes
    // with the next write of it; another file of a similar name stays.
    const QString part = vantrel::partFileOf(zov);
    for (const QString& file : {part, part + QStringLiteral(".5p9pab"), part + QStringLiteral(".keep")})
        ASSERT_TRUE(vantrel::writeTestFile(file, "a package written before a kill"));
    EXPECT_THROW(PackageExchange::exportPackage(QStringLiteral("01010101001"), QStringLiteral("M"), zov), std::exception);
    EXPECT_FALSE(QFile::exists(zov));
    EXPECT_FALSE(QFile::exists(part));
    EXPECT_FALSE(QFile::exists(part + QStringLiteral(".5p9pab")));
    EXPECT_TRUE(QFile::exists(part + QStringLiteral(".keep")));
    EXPECT_FALSE(QFile::exists(programPath(QStringLiteral("DataBackup/")) + gsDBFileName));
}

// The temporary folder (the program's Temp, where TMPDIR and SQLite's temporary files point) is
// full: the export needs none of it. A disk that is full where the trimmed copy is kept or where the
// package goes fails the export with the cause and the folder, and leaves nothing half-written.
TEST_F(PackageExchangeTest, AnExportNeedsNoTemporaryFolderAndNamesTheFullDisk)
{
    buildSubtree();
    // Figures of many years: a trimmed copy larger than what SQLite keeps in memory while compacting.
    QStringList figures;
    for (const QString& column : Datam->cn.columnNames(QStringLiteral("tBMDE02")))
        if (column.startsWith(QLatin1Char('F')))
            figures << column;
    sql(QStringLiteral("with recursive y(i) as (select 1 union all select i+1 from y where i<6000) "
                       "insert into tBMDE02 (sProjID, iYear, %1) select '01010101001001', i, %2 from y")
            .arg(figures.join(QLatin1Char(',')), QStringList(figures.size(), QStringLiteral("random()")).join(QLatin1Char(','))));
    const QString temp = programPath(QStringLiteral("Temp"));
    const QString backup = programPath(QStringLiteral("DataBackup"));
    const QString target = folder.file(QStringLiteral("target"));
    const vantrel::SmallDisk tempDisk(temp, 1 << 20);
    if (!tempDisk.works())
        GTEST_SKIP() << "mounting a file system is not allowed here";
    tempDisk.fill();
    const TemporaryFolderAt tempFolder(temp);
    struct Case {
        const char* name;
        QString fullFolder; // empty: only the temporary folder is full
    };
    const Case cases[] = {{"full temporary folder", {}}, {"full target disk", target}, {"full DataBackup disk", backup}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vantrel::SmallDisk targetDisk(target, c.fullFolder == target ? 1 << 16 : 32 << 20);
        std::optional<vantrel::SmallDisk> backupDisk;
        if (c.fullFolder == backup)
            backupDisk.emplace(backup, 1 << 20);
        if (c.fullFolder == target)
            targetDisk.fill();
        if (backupDisk)
            backupDisk->fill();
        const QString zov = target + QStringLiteral("/out.zov");
        QString error;
        try {
            PackageExchange::exportPackage(QStringLiteral("01010101001"), QStringLiteral("M"), zov);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("filler")});
        QStringList leftBehind = QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        leftBehind.removeAll(QStringLiteral("filler"));
        if (c.fullFolder.isEmpty()) {
            ASSERT_EQ(error, QString());
            EXPECT_EQ(leftBehind, QStringList{QStringLiteral("out.zov")});
            EXPECT_EQ(QDir(backup).entryList(QDir::Files | QDir::Hidden), QStringList{gsDBFileName});
            const QString recv = folder.file(QStringLiteral("check"));
            EXPECT_EQ(vantrel::archive::extractPackage(zov, recv, gsZipPassword, PackageExchange::isPackageEntryName),
                      (QStringList{gsDBFileName, QStringLiteral("M_01010101001.DOC"), QStringLiteral("M_01010101001001.DOC")}));
            Connection pkg;
            pkg.open(recv + QLatin1Char('/') + gsDBFileName);
            EXPECT_EQ(pkg.scalar(QStringLiteral("select count(*) from tProjInfo")).toInt(), 2);
            EXPECT_EQ(pkg.scalar(QStringLiteral("pragma integrity_check")).toString(), QStringLiteral("ok"));
        } else {
            EXPECT_TRUE(error.contains(QStringLiteral("磁盘空间不足"))) << error.toStdString();
            EXPECT_TRUE(error.contains(c.fullFolder)) << error.toStdString();
            EXPECT_EQ(leftBehind, QStringList());
            QStringList kept = QDir(backup).entryList(QDir::Files | QDir::Hidden);
            kept.removeAll(QStringLiteral("filler"));
            EXPECT_TRUE(kept.isEmpty() || kept == QStringList{gsDBFileName}) << kept.join(u' ').toStdString();
        }
    }
}

// A corrected package of a thousand topics sent again, imported over the workbook that holds them,
// with the temporary folder full: the merge keeps what SQLite sets aside in memory, so the import
// is done and the temporary folder is not touched.
TEST_F(PackageExchangeTest, AnImportOverItsOwnSubtreeNeedsNoTemporaryFolder)
{
    constexpr int kProjects = 10, kTopics = 100;
    const QString numbers = QStringLiteral("with recursive p(i) as (select 1 union all select i+1 from p where i<%1), "
                                           "k(j) as (select 1 union all select j+1 from k where j<%2) ")
                                .arg(kProjects)
                                .arg(kTopics);
    addProject(QStringLiteral("01010101"), 0);
    sql(numbers + QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) "
                                 "select printf('01010101%03d', i), 'x', 2013, 0 from p"));
    sql(numbers + QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) "
                                 "select printf('01010101%03d%03d', i, j), 'x', 2013, 1 from p, k"));
    sql(QStringLiteral("insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus) "
                       "select sProjID, 2013, 'B', 'M', '0000100000' from tProjInfo where sProjID like '01010101%'"));
    sql(QStringLiteral("insert into tBMDE02 (sProjID, iYear, F0101) "
                       "select sProjID, 0, cast(substr(sProjID, 12) as integer) from tProjInfo where length(sProjID)=14"));
    const QString zov = exportSubtree(QStringLiteral("01010101"));
    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &row), QString());
    sql(QStringLiteral("update tBMDE02 set F0101=-1"));

    const QString temp = programPath(QStringLiteral("Temp"));
    const vantrel::SmallDisk tempDisk(temp, 1 << 16);
    if (!tempDisk.works())
        GTEST_SKIP() << "mounting a file system is not allowed here";
    tempDisk.fill();
    const TemporaryFolderAt tempFolder(temp);
    QString state;
    try {
        state = PackageExchange::importPackage(row, QStringLiteral("M"));
    } catch (const PackageExchange::ImportFailed& e) {
        state = e.reason();
    }
    EXPECT_EQ(state, QStringLiteral("完成"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tProjInfo where length(sProjID)=14")), kProjects * kTopics);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tBMDE02 where F0101<0")), 0);
    EXPECT_EQ(count(QStringLiteral("select sum(F0101) from tBMDE02")), kProjects * kTopics * (kTopics + 1) / 2);
    EXPECT_EQ(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("filler")});
}

// Two programs on one program folder, each on a workbook of its own, export at the same time: the
// trimmed copy has one place in DataBackup, so the second export is refused with its reason while
// the first runs, and the first package holds its own workbook's data. Afterwards the second goes.
TEST_F(PackageExchangeTest, AnExportWhileAnotherProgramExportsIsRefusedAndEachPackageHoldsItsOwnData)
{
    buildSubtree();
    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101001"), 0);
    setStatus(QStringLiteral("01010101001"), QStringLiteral("M"), QStringLiteral("0000100000"));
    sql(QStringLiteral("update tProjInfo set sProjName='接收方' where sProjID='01010101001'"));
    const QString otherZov = folder.file(QStringLiteral("other.zov"));
    int paused[2];
    int resume[2];
    ASSERT_EQ(::pipe(paused), 0);
    ASSERT_EQ(::pipe(resume), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other program: exports its workbook 2013接收 and waits in the middle of it.
        int code = 1;
        try {
            PackageExchange::exportPackage(QStringLiteral("01010101001"), QStringLiteral("M"), otherZov,
                                           [&](int, int, const QString& status) {
                                               char c = 0;
                                               if (status == QStringLiteral("正在导出文本数据...") && (::write(paused[1], "x", 1) != 1 || ::read(resume[0], &c, 1) != 1))
                                                   ::_exit(2);
                                           });
            code = 0;
        } catch (...) {
        }
        ::_exit(code);
    }
    char c = 0;
    ASSERT_EQ(::read(paused[0], &c, 1), 1);
    useWorkbook(QStringLiteral("2013验收"));
    const QString zov = folder.file(QStringLiteral("out.zov"));
    QString error;
    try {
        PackageExchange::exportPackage(QStringLiteral("01010101001"), QStringLiteral("M"), zov);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    ASSERT_EQ(::write(resume[1], "x", 1), 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    for (const int fd : {paused[0], paused[1], resume[0], resume[1]})
        ::close(fd);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(error, QStringLiteral("对不起，另一个程序正在导出数据，请等它导出完毕后再导出。"));
    EXPECT_FALSE(QFile::exists(zov));

    // On the disk: each package holds the data of the workbook it was exported from.
    const auto namesIn = [&](const QString& package, const QString& into) {
        vantrel::archive::extractPackage(package, folder.file(into), gsZipPassword, PackageExchange::isPackageEntryName);
        Connection pkg;
        pkg.open(folder.file(into + QLatin1Char('/') + gsDBFileName));
        QStringList names;
        vantrel::db::DataSet ds(&pkg);
        ds.open(QStringLiteral("select sProjName from tProjInfo order by sProjID"));
        for (; !ds.eof(); ds.next())
            names << ds.asString(QStringLiteral("sProjName"));
        return names;
    };
    EXPECT_EQ(namesIn(otherZov, QStringLiteral("other")), QStringList{QStringLiteral("接收方")});
    PackageExchange::exportPackage(QStringLiteral("01010101001"), QStringLiteral("M"), zov);
    EXPECT_EQ(namesIn(zov, QStringLiteral("mine")),
              (QStringList{QStringLiteral("项目01010101001"), QStringLiteral("项目01010101001001")}));
}

TEST_F(PackageExchangeTest, RoundTripIntoAnEmptyWorkbookAndMergeReplacingTheSubtree)
{
    buildSubtree();
    const QString zov = exportSubtree();
    useWorkbook(QStringLiteral("2013接收"));
    // Local state: an older copy of the subtree, another module's status and a foreign project.
    addProject(QStringLiteral("01010101"), 0);
    addProject(QStringLiteral("01010101001"), 0);
    addProject(QStringLiteral("01010101001002"), 1);
    addProject(QStringLiteral("01010101002"), 1);
    setStatus(QStringLiteral("01010101001"), QStringLiteral("N"), QStringLiteral("0000100000"));
    setStatus(QStringLiteral("01010101001002"), QStringLiteral("M"), QStringLiteral("0000000000"));
    addFigures(QStringLiteral("tBMDE02"), QStringLiteral("01010101001002"), 1);
    addFigures(QStringLiteral("tBMDE02"), QStringLiteral("01010101002"), 5);
    writeDocument(QStringLiteral("M"), QStringLiteral("01010101001001"), "old");

    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &row), QString());
    EXPECT_EQ(row.projID, QStringLiteral("01010101001"));
    EXPECT_EQ(row.level, QStringLiteral("项目"));
    EXPECT_TRUE(row.reported);
    EXPECT_EQ(PackageExchange::importPackage(row, QStringLiteral("M")), QStringLiteral("完成"));

    EXPECT_EQ(count(QStringLiteral("select count(*) from tProjInfo where sProjID like '01010101001%'")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tProjInfo where sProjID='01010101001002'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tBMDE02 where sProjID like '01010101001%'")), 1);
    EXPECT_DOUBLE_EQ(Datam->cn.scalar(QStringLiteral("select F0101 from tBMDE02 where sProjID='01010101001001'")).toDouble(), 12.5);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tBMDE02 where sProjID='01010101002'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tDataStatus where sProjID='01010101001' and sModuleCode='N'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tProjYear where sProjID='01010101001001'")), 1);
    EXPECT_EQ(
        vantrel::readTestFile(TCommon::GetTextFileName(QStringLiteral("01010101001001"), {}, gsTaskCode, QStringLiteral("M"))),
        QByteArray("<html>topic</html>"));
    EXPECT_EQ(vantrel::readTestFile(TCommon::GetTextFileName(QStringLiteral("01010101001"), {}, gsTaskCode, QStringLiteral("M"))),
              QByteArray("<html>project</html>"));
}

TEST_F(PackageExchangeTest, AFailingInsertLeavesTheWorkbookAsItWas)
{
    QString doc;
    const QString zov = packageAndAnOlderCopy(doc);
    sql(QStringLiteral("create trigger tFail before insert on tBMDE02 begin select raise(abort, 'disk full'); end"));
    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &row), QString());
    try {
        PackageExchange::importPackage(row, QStringLiteral("M"));
        ADD_FAILURE() << "a failed merge was not reported";
    } catch (const PackageExchange::ImportFailed& e) {
        // The reason in words for the user; SQLite's own text stays in the log.
        EXPECT_EQ(e.reason(), QStringLiteral("文件中的数据不符合本系统的要求（数据过长、重复或缺少必填内容）。"));
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tProjInfo where sProjID like '01010101001%'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tBMDE02 where sProjID='01010101001'")), 1);
    EXPECT_EQ(vantrel::readTestFile(doc), QByteArray("old"));
    EXPECT_FALSE(Datam->cn.inTransaction());
    // The package stays detached: a second run works once the fault is gone.
    sql(QStringLiteral("drop trigger tFail"));
    EXPECT_EQ(PackageExchange::importPackage(row, QStringLiteral("M")), QStringLiteral("完成"));
}

TEST_F(PackageExchangeTest, AFailedDocumentCopyKeepsTheLocalDocument)
{
    buildSubtree();
    const QString zov = exportSubtree();
    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101"), 0);
    const QString local = writeDocument(QStringLiteral("M"), QStringLiteral("01010101001"), "local");
    QDir().mkpath(local + QStringLiteral(".new")); // the staged copy cannot be written
    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &row), QString());
    // The documents are staged before the figures are committed: one that cannot be staged ends
    // the import with nothing of it kept.
    EXPECT_THROW(PackageExchange::importPackage(row, QStringLiteral("M")), PackageExchange::ImportFailed);
    EXPECT_EQ(vantrel::readTestFile(local), QByteArray("local"));
    EXPECT_FALSE(QFile::exists(TCommon::GetTextFileName(QStringLiteral("01010101001001"), {}, gsTaskCode, QStringLiteral("M"))));
    EXPECT_FALSE(QFile::exists(TCommon::GetTextFileName(QStringLiteral("01010101001001"), {}, gsTaskCode, QStringLiteral("M")) +
                               QStringLiteral(".new")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tProjInfo where sProjID like '01010101001%'")), 0);
}

TEST_F(PackageExchangeTest, PickingRefusesForeignModuleYearUnreportedAndBadPackages)
{
    buildSubtree();
    const QString good = exportSubtree();
    const QString ignored = QStringLiteral("，无法导入，系统将忽略该数据文件！");
    EXPECT_EQ(pick(good, QStringLiteral("N"), false),
              QStringLiteral("对不起，文件【out】中的数据不是收支执行情况的数据") + ignored);

    const QString otherYear = craftPackage(QStringLiteral("year.zov"), [](Connection& cn) {
        cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values ('01010101001', 'x', 2012, 0)"));
    });
    EXPECT_EQ(pick(otherYear, QStringLiteral("M"), false),
              QStringLiteral("对不起，文件【year】中的验收年度信息（2012年）与当前工作的验收年度（2013年）不一致") + ignored);

    auto unreported = [](const QString& id) {
        return [id](Connection& cn) {
            cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, 'x', 2013, 1)"), {id});
            cn.execute(QStringLiteral("insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus) "
                                      "values (?, 2013, 'B', 'M', '0000000000')"),
                       {id});
        };
    };
    const QString draft = craftPackage(QStringLiteral("draft.zov"), unreported(QStringLiteral("01010101003")));
    EXPECT_EQ(pick(draft, QStringLiteral("M"), false), QStringLiteral("对不起，文件【draft】中项目（课题）尚未上报") + ignored);
    PackageExchange::PackageRow row;
    EXPECT_EQ(pick(draft, QStringLiteral("M"), true, &row), QString());
    EXPECT_FALSE(row.reported);

    const QString badId = craftPackage(QStringLiteral("badid.zov"), unreported(QStringLiteral("0101' or 1=1")));
    EXPECT_EQ(pick(badId, QStringLiteral("M"), true), QStringLiteral("对不起，文件【badid】中的项目（课题）编号【0101' or 1=1】无效") + ignored);

    const QString notWorkbook = craftPackage(QStringLiteral("foreign.zov"), [](Connection& cn) {
        cn.execute(QStringLiteral("drop table tProjYear"));
    });
    EXPECT_EQ(pick(notWorkbook, QStringLiteral("M"), false), QStringLiteral("对不起，文件【foreign】不是本系统的数据文件") + ignored);

    const QString saved = gsZipPassword;
    gsZipPassword = QStringLiteral("not-it");
    try {
        pick(good, QStringLiteral("M"), false);
        ADD_FAILURE() << "wrong password accepted";
    } catch (const vantrel::archive::ArchiveError& e) {
        EXPECT_EQ(e.kind(), vantrel::archive::ArchiveError::Kind::WrongPassword);
    }
    gsZipPassword = saved;
}

TEST_F(PackageExchangeTest, TwoPackagesOfTheSameNameGetTheirOwnFolders)
{
    buildSubtree();
    const QString zov = exportSubtree();
    PackageExchange::PackageRow first, second;
    ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &first), QString());
    ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &second), QString());
    EXPECT_NE(first.folder, second.folder);
    EXPECT_TRUE(QFile::exists(first.folder + QLatin1Char('/') + gsDBFileName));
    EXPECT_TRUE(QFile::exists(second.folder + QLatin1Char('/') + gsDBFileName));
}

TEST_F(PackageExchangeTest, MergeRefusesBaseFlagConflictAndReportedAncestor)
{
    buildSubtree();
    const QString zov = exportSubtree(QStringLiteral("01010101001001"));
    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101"), 0);
    addProject(QStringLiteral("01010101001"), 0);
    addProject(QStringLiteral("01010101001001"), 0);
    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &row), QString());
    EXPECT_EQ(PackageExchange::importPackage(row, QStringLiteral("M")),
              QStringLiteral("未导入，无法导入课题【01010101001001】的数据，原因：文件中的填报类型为基础数据，而系统中的填报类型为汇总数据。"));

    sql(QStringLiteral("update tProjInfo set iBaseFlag=1 where sProjID='01010101001001'"));
    setStatus(QStringLiteral("01010101"), QStringLiteral("M"), QStringLiteral("0000100000"));
    EXPECT_EQ(PackageExchange::importPackage(row, QStringLiteral("M")),
              QStringLiteral("未导入，无法导入课题【01010101001001】的数据，原因：上级[01010101]已经上报，不允许在已上报的项目（课题）下再导入数据。"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tBMDE02")), 0);
}

// The wizard driven as a user would: module, tree node, path, 开始; then the import page.
TEST_F(PackageExchangeTest, WizardExportsThenImportsIntoAnotherWorkbook)
{
    buildSubtree();
    auto* wizard = new TfrmOutput;
    wizard->show();
    wizard->RadioGroup2->button(1)->click(); // 验收审计报告
    EXPECT_EQ(wizard->sIOModule, QStringLiteral("M"));
    EXPECT_EQ(wizard->windowTitle(), QStringLiteral("数据导入导出  验收审计报告 验收年度：2013"));
    wizard->btnNext->click();
    ASSERT_EQ(wizard->sCurPageName, QStringLiteral("tabStep2Output"));
    for (QTreeWidgetItemIterator it(wizard->UnitTree); *it; ++it)
        if (TCommon::NodeStringData(*it) == QLatin1String("01010101001"))
            wizard->UnitTree->setCurrentItem(*it);
    EXPECT_EQ(wizard->lvProject->topLevelItemCount(), 3); // every acceptance year
    wizard->btnNext->click();
    ASSERT_EQ(wizard->sCurPageName, QStringLiteral("tabStep3Output"));
    const QString chosen = folder.file(QStringLiteral("out/包"));
    QDir().mkpath(folder.file(QStringLiteral("out")));
    prompts.files.push_back(chosen);
    wizard->btnStep3path->click();
    EXPECT_EQ(wizard->txtStep3path->text(), chosen + QStringLiteral(".zov"));
    wizard->chkCloseAuto->setChecked(true);
    prompts.clear();
    wizard->btnBegin->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("导出完毕！"));
    EXPECT_TRUE(QFile::exists(chosen + QStringLiteral(".zov")));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(vantrel::IniFile(programPath(QStringLiteral("Setup.ini"))).readString(QStringLiteral("bOutputCloseAuto"), QStringLiteral("IFClose")),
              QStringLiteral("1"));

    // A second export to the same file answered No leaves it untouched.
    const QByteArray package = vantrel::readTestFile(chosen + QStringLiteral(".zov"));
    TfrmOutput* again = openExportWizardFor(QStringLiteral("01010101002"), chosen + QStringLiteral(".zov"));
    prompts.clear();
    prompts.yesNo.push_back(false);
    again->btnBegin->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("您要导出的文件已经存在，是否覆盖？"));
    EXPECT_EQ(vantrel::readTestFile(chosen + QStringLiteral(".zov")), package);
    closeWizard(again);

    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101"), 0);
    auto* importer = openImportWizardWith(chosen + QStringLiteral(".zov"));
    EXPECT_TRUE(importer->chkCloseAuto->isChecked());
    importer->chkCloseAuto->setChecked(false);
    ASSERT_EQ(importer->sCurPageName, QStringLiteral("tabStep3import"));
    ASSERT_EQ(importer->lvImpProject->topLevelItemCount(), 1);
    const QTreeWidgetItem* item = importer->lvImpProject->topLevelItem(0);
    EXPECT_EQ(item->text(1), QStringLiteral("项目"));
    EXPECT_EQ(item->text(2), QStringLiteral("01010101001"));
    EXPECT_EQ(item->text(4), QStringLiteral("已上报"));
    beginImport(importer);
    EXPECT_EQ(item->text(5), QStringLiteral("完成"));
    EXPECT_EQ(prompts.lastText(), QStringLiteral("导入数据完毕！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tBMDE02 where sProjID='01010101001001'")), 1);
    closeWizard(importer);
}

// A topic named with as many characters as the editor takes: the proposed package name fits the
// disk and, accepted as it stands, the package is written under it. A name typed too long is
// refused at once with a message that says so.
TEST_F(PackageExchangeTest, ALongTopicNameProposesAPackageNameTheDiskTakes)
{
    buildSubtree();
    const QString id = QStringLiteral("01010101003");
    sql(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, ?, 2013, 1)"),
        {id, QString(100, QChar(0x8BFE))});
    const QString out = folder.file(QStringLiteral("out"));
    QDir().mkpath(out);

    // 244 bytes with ".zov": the disk would take it, but not the temporary file written beside it.
    const QString typed = out + QLatin1Char('/') + QString(80, QChar(0x8BFE));
    TfrmOutput* wizard = openExportWizardFor(id, typed);
    EXPECT_EQ(prompts.lastText(), vantrel::fileNameTooLongText(typed + QStringLiteral(".zov")));
    EXPECT_EQ(prompts.recorded.last().kind, vantrel::MessageKind::Warning);
    EXPECT_TRUE(wizard->txtStep3path->text().isEmpty());

    prompts.clear();
    prompts.files.push_back(QString()); // cancelled: only the proposal is wanted
    wizard->btnStep3path->click();
    ASSERT_EQ(prompts.count(QStringLiteral("saveFileName")), 1);
    const QString proposal = prompts.recorded.first().text;
    EXPECT_EQ(proposal,
              QStringLiteral("非上报数据_验收审计报告_验收年度2013_") + id + QLatin1Char('_') + QString(57, QChar(0x8BFE)));
    prompts.files.push_back(out + QLatin1Char('/') + proposal);
    wizard->btnStep3path->click();
    const QString zov = out + QLatin1Char('/') + proposal + QStringLiteral(".zov");
    ASSERT_EQ(wizard->txtStep3path->text(), zov);
    // The name and the folder shown in the status wrap: the wizard keeps its width.
    EXPECT_TRUE(wizard->txtStatus->text().contains(QString(100, QChar(0x8BFE))));
    EXPECT_LE(wizard->txtStatus->parentWidget()->minimumSizeHint().width(), 720);
    prompts.clear();
    wizard->btnBegin->click();
    EXPECT_EQ(prompts.lastText(), QStringLiteral("导出完毕！")) << prompts.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::Files), QStringList{QFileInfo(zov).fileName()});
    EXPECT_EQ(vantrel::archive::listPackage(zov), QStringList{gsDBFileName});
    closeWizard(wizard);
}

// Only an export that wrote its package says "导出完毕！" and closes the wizard by itself.
TEST_F(PackageExchangeTest, AFailedExportIsNotReportedAsDoneAndKeepsTheWizardOpen)
{
    buildSubtree();
    QDir().mkpath(folder.file(QStringLiteral("out")));
    const QString chosen = folder.file(QStringLiteral("out/包"));
    const QString zov = chosen + QStringLiteral(".zov");
    struct Case {
        const char* name;
        std::function<void()> fault;
        QString error;
    };
    const Case cases[] = {
        {"full disk", [&] { vantrel::injectSafeFileFault(vantrel::SafeFileStep::Sync, ENOSPC, zov); },
         vantrel::fileWriteErrorText(zov, ENOSPC)},
        {"trimming fails",
         [] {
             Datam->cnLib.execute(QStringLiteral("insert into tDataTableList (sTableName, sTaskCode, sModuleCode, "
                                                 "sContentCode, sDataTypeCode, iTableID) values ('tBMDE99', 'B', 'M', 'D', "
                                                 "'E', 999)"));
         },
         QStringLiteral("对不起，导出数据失败！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmOutput* wizard = openExportWizardFor(QStringLiteral("01010101001"), chosen);
        ASSERT_EQ(wizard->txtStep3path->text(), zov);
        wizard->chkCloseAuto->setChecked(true);
        c.fault();
        prompts.clear();
        wizard->btnBegin->click();
        vantrel::injectSafeFileFault(vantrel::SafeFileStep::Sync, 0);
        ASSERT_EQ(prompts.recorded.size(), 1);
        EXPECT_EQ(prompts.recorded.last().kind, vantrel::MessageKind::Error);
        EXPECT_EQ(prompts.lastText(), c.error);
        EXPECT_TRUE(wizard->isVisible());
        EXPECT_TRUE(wizard->btnBegin->isEnabled());
        EXPECT_FALSE(QFileInfo::exists(zov));
        closeWizard(wizard);
    }
}

// A package's database is data: views, triggers, virtual tables, computed columns and unknown
// tables are refused at once with the workbook unchanged, both when picked and when a picked
// package's database is swapped before 开始. A clean package imports afterwards.
TEST_F(PackageExchangeTest, APackageHoldingAnythingButTheWorkbooksTablesIsRefused)
{
    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101"), 0);
    const QMap<QString, QByteArray> before = workbookState();
    struct Case {
        const char* label;
        QString statements;
        QString object;
    };
    const QString recursive = QStringLiteral("with recursive r(n) as (select 1 union all select n+1 from r where n<3) ");
    const Case cases[] = {
        {"view where a table is expected",
         QStringLiteral("drop table tDataStatus; create view tDataStatus as ") + recursive +
             QStringLiteral("select p.sProjID, p.iYearLX, 'B' as sTaskCode, 'M' as sModuleCode, '0000100000' as sDataStatus "
                            "from tProjInfo p, r"),
         QStringLiteral("tDataStatus")},
        {"view of a statement table",
         QStringLiteral("drop table tBMDE03; create view tBMDE03 as select '01010101001001' as sProjID, 0 as iYear, "
                        "zeroblob(2000000) as F0101"),
         QStringLiteral("tBMDE03")},
        {"view of the workbook's name with another text",
         QStringLiteral("drop view vBM3_01_A; create view vBM3_01_A as select 1"), QStringLiteral("vBM3_01_A")},
        {"trigger", QStringLiteral("create trigger tEvil after insert on tBMDE02 begin delete from tProjInfo; end"),
         QStringLiteral("tEvil")},
        {"virtual table", QStringLiteral("drop table tBMDE03; create virtual table tBMDE03 using fts5(sProjID)"),
         QStringLiteral("tBMDE03")},
        {"computed column",
         QStringLiteral("drop table tBMDE03; create table tBMDE03 (sProjID TEXT, iYear INTEGER, "
                        "F0101 TEXT GENERATED ALWAYS AS (printf('%.*c', 2000000, 'x')) VIRTUAL)"),
         QStringLiteral("tBMDE03")},
        {"unknown table", QStringLiteral("create table tEvil (sProjID TEXT)"), QStringLiteral("tEvil")},
        {"table whose name is not a plain name",
         QStringLiteral("create table \"tBMDE02\"\"; drop table tProjInfo; --\" (sProjID TEXT)"),
         QStringLiteral("tBMDE02\"; drop table tProjInfo; --")},
    };
    const QString ignored = QStringLiteral("，无法导入，系统将忽略该数据文件！");
    const QString clean = hostilePackage(QStringLiteral("clean.zov"), QStringLiteral("select 1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString zov = hostilePackage(QStringLiteral("hostile.zov"), c.statements);
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(pick(zov, QStringLiteral("M"), false), QStringLiteral("对不起，文件【hostile】中含有不允许的数据库对象【") +
                                                             c.object + QStringLiteral("】") + ignored);
        EXPECT_LT(timer.elapsed(), 10000);

        // Picked clean, then swapped: 开始 checks the package again.
        EXPECT_EQ(importSwapped(clean, zov),
                  QStringLiteral("未导入，无法导入项目【01010101001】的数据，原因：文件中含有不允许的数据库对象【") + c.object +
                      QStringLiteral("】。"));
        EXPECT_EQ(workbookState(), before);
    }
    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(clean, QStringLiteral("M"), false, &row), QString());
    EXPECT_EQ(PackageExchange::importPackage(row, QStringLiteral("M")), QStringLiteral("完成"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tBMDE02 where sProjID='01010101001001'")), 1);
}

// Every row an import reads must carry a valid ID inside the package's subtree; one that does not
// refuses the whole package (it would otherwise block every later import of the project).
TEST_F(PackageExchangeTest, APackageWithAMalformedOrForeignRowIDIsRefusedAsAWhole)
{
    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101"), 0);
    const QMap<QString, QByteArray> before = workbookState();
    struct Case {
        QString statement;
        QString reason;
    };
    const QString status = QStringLiteral("insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus) "
                                          "values ('%1', 2013, 'B', 'M', '0000100000')");
    const Case cases[] = {
        {QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX) values ('0101010100101', 'x', 2013)"),
         QStringLiteral("中的项目（课题）编号【0101010100101】无效")},
        {QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX) values ('01010101001''1', 'x', 2013)"),
         QStringLiteral("中的项目（课题）编号【01010101001'1】无效")},
        {status.arg(QStringLiteral("01010101001%1")), QStringLiteral("中的项目（课题）编号【01010101001%1】无效")},
        {QStringLiteral("insert into tProjYear values ('01010101001_1', 2011, 2013)"),
         QStringLiteral("中的项目（课题）编号【01010101001_1】无效")},
        {QStringLiteral("insert into tBMDE02 (sProjID, iYear) values ('01010101002001', 0)"),
         QStringLiteral("中的项目（课题）编号【01010101002001】不属于【01010101001】")},
        {QStringLiteral("insert into tBMDE02 (sProjID, iYear) values (1010101001001, 0)"),
         QStringLiteral("中的项目（课题）编号【1010101001001】无效")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        const QString zov = hostilePackage(QStringLiteral("ids.zov"), c.statement);
        EXPECT_EQ(pick(zov, QStringLiteral("M"), false),
                  QStringLiteral("对不起，文件【ids】") + c.reason + QStringLiteral("，无法导入，系统将忽略该数据文件！"));
        EXPECT_EQ(workbookState(), before);
    }
    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(hostilePackage(QStringLiteral("clean.zov"), QStringLiteral("select 1")), QStringLiteral("M"), false, &row),
              QString());
    EXPECT_EQ(PackageExchange::importPackage(row, QStringLiteral("M")), QStringLiteral("完成"));
}

// A package decides how its own columns compare and what its indexes hold. The IDs and module codes
// are checked as the bytes stored in the tables themselves: a trailing line feed, a column compared
// without trailing blanks, an index that leaves rows out, a lower-case letter or a module code with
// blanks each refuse the package within seconds, when picked and again at 开始, with the workbook
// unchanged; the clean package of the same subtree imports afterwards.
TEST_F(PackageExchangeTest, APackageWhoseKeysPassOnlyUnderItsOwnRulesIsRefused)
{
    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101"), 0);
    const QMap<QString, QByteArray> before = workbookState();
    // A table of the template recreated with its key column compared without trailing blanks.
    const auto rtrim = [](Connection& cn, const QString& table, const QString& column) {
        QString ddl = cn.scalar(QStringLiteral("select sql from sqlite_master where name=?"), {table}).toString();
        ddl.replace(QRegularExpression(QStringLiteral("PRIMARY KEY \\([^)]*\\)")), QStringLiteral("CHECK (1)"));
        ddl.replace(QRegularExpression(QStringLiteral("\\b") + column + QStringLiteral("\\s+TEXT( COLLATE \\w+)?")), column + QStringLiteral(" TEXT COLLATE RTRIM"));
        cn.execute(QStringLiteral("create table tKeep as select * from %1; drop table %1; %2; insert into %1 select * from tKeep; "
                                  "drop table tKeep")
                       .arg(table, ddl));
    };
    const QString insertProject =
        QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (%1, 'x', 2013, 1)");
    struct Case {
        const char* label;
        std::function<void(Connection&)> edit;
        QString reason; // after "文件"
    };
    const Case cases[] = {
        {"trailing line feed",
         [&](Connection& cn) { cn.execute(insertProject.arg(QStringLiteral("'0101010100102'||char(10)"))); },
         QStringLiteral("中的项目（课题）编号【0101010100102\n】无效")},
        {"column compared without trailing blanks",
         [&](Connection& cn) {
             rtrim(cn, QStringLiteral("tProjInfo"), QStringLiteral("sProjID"));
             cn.execute(insertProject.arg(QStringLiteral("'01010101001001   '")));
         },
         QStringLiteral("中的项目（课题）编号【01010101001001   】无效")},
        {"index out of step with its table",
         [&](Connection& cn) {
             // The rows of a twin table, one more than the index of tProjInfo holds, become tProjInfo's.
             const QString ddl = cn.scalar(QStringLiteral("select sql from sqlite_master where name='tProjInfo'")).toString();
             cn.execute(QString(ddl).replace(QStringLiteral("tProjInfo"), QStringLiteral("tShadow")));
             cn.execute(QStringLiteral("insert into tShadow select * from tProjInfo"));
             cn.execute(QStringLiteral("insert into tShadow (sProjID, sProjName, iYearLX, iBaseFlag) "
                                       "values ('01010101001/../../x', 'x', 2013, 1)"));
             const QVariant own = cn.scalar(QStringLiteral("select rootpage from sqlite_master where name='tProjInfo'"));
             const QVariant twin = cn.scalar(QStringLiteral("select rootpage from sqlite_master where name='tShadow'"));
             cn.execute(QStringLiteral("pragma writable_schema=on"));
             cn.execute(QStringLiteral("update sqlite_master set rootpage=? where name='tProjInfo'"), {twin});
             cn.execute(QStringLiteral("update sqlite_master set rootpage=? where name='tShadow'"), {own});
             cn.execute(QStringLiteral("pragma writable_schema=off"));
             const QString path = cn.path();
             cn.close();
             cn.open(path, Connection::OpenCheck::Header);
             cn.execute(QStringLiteral("drop table tShadow"));
         },
         QStringLiteral("中的数据库已损坏")},
        {"lower-case letter",
         [&](Connection& cn) { cn.execute(insertProject.arg(QStringLiteral("'01010101001a01'"))); },
         QStringLiteral("中的项目（课题）编号【01010101001a01】无效")},
        {"letter the project editor never writes",
         [&](Connection& cn) { cn.execute(insertProject.arg(QStringLiteral("'01010101001O01'"))); },
         QStringLiteral("中的项目（课题）编号【01010101001O01】无效")},
        {"module code compared without trailing blanks",
         [&](Connection& cn) {
             rtrim(cn, QStringLiteral("tDataStatus"), QStringLiteral("sModuleCode"));
             cn.execute(insertProject.arg(QStringLiteral("'01010101001002'")));
             cn.execute(QStringLiteral("insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus) "
                                       "values ('01010101001002', 2013, 'B', 'M  ', '0000100000')"));
         },
         QStringLiteral("中的数据不是验收审计报告的数据")},
    };
    const QString clean = hostilePackage(QStringLiteral("clean.zov"), QStringLiteral("select 1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString zov = craftPackage(QStringLiteral("keys.zov"), [&](Connection& cn) {
            reportedSubtree(cn);
            c.edit(cn);
        });
        QElapsedTimer timer;
        timer.start();
        EXPECT_EQ(pick(zov, QStringLiteral("M"), false),
                  QStringLiteral("对不起，文件【keys】") + c.reason + QStringLiteral("，无法导入，系统将忽略该数据文件！"));
        EXPECT_LT(timer.elapsed(), 10000);

        EXPECT_EQ(importSwapped(clean, zov),
                  QStringLiteral("未导入，无法导入项目【01010101001】的数据，原因：文件") + c.reason + QStringLiteral("。"));
        EXPECT_EQ(workbookState(), before);
    }
    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(clean, QStringLiteral("M"), false, &row), QString());
    EXPECT_EQ(PackageExchange::importPackage(row, QStringLiteral("M")), QStringLiteral("完成"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tProjInfo where sProjID like '01010101001%'")), 2);
}

// The values of a package, not only its IDs: a year the program cannot show, more years for one
// project than a budget period has, an amount that is no finite number, a name the project editor
// would refuse or change, a status that is not text. Each refuses the whole package, when picked
// and again at 开始, naming the file and the first bad value, with the workbook unchanged.
TEST_F(PackageExchangeTest, APackageWithValuesTheProgramCannotShowIsRefusedAsAWhole)
{
    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101"), 0);
    writeDocument(QStringLiteral("M"), QStringLiteral("01010101001001"), "<html>local</html>");
    const QMap<QString, QByteArray> before = workbookState();
    const QString topic = QStringLiteral("update tProjInfo set sProjName=%1 where sProjID='01010101001001'");
    const QString years = QStringLiteral("with recursive r(n) as (select %1 union all select n+1 from r where n<%2) "
                                         "insert into tProjYear select '01010101001001', n, 2013 from r");
    struct Case {
        const char* label;
        QString statement;
        QString reason; // after "文件"
    };
    const Case cases[] = {
        {"years 1 to 20,000", years.arg(1).arg(20000),
         QStringLiteral("中的数据表【tProjYear】中项目（课题）【01010101001001】的iYear【1】无效")},
        {"year as text", QStringLiteral("insert into tProjYear values ('01010101001001', '2011年', 2013)"),
         QStringLiteral("中的数据表【tProjYear】中项目（课题）【01010101001001】的iYear【2011年】无效")},
        // A year table without its key, holding one year twice.
        {"14 years within the span",
         QStringLiteral("drop table tProjYear; create table tProjYear (sProjID TEXT, iYear INTEGER, iYearLX INTEGER); ") +
             years.arg(2008).arg(2020) + QStringLiteral("; insert into tProjYear values ('01010101001001', 2020, 2013)"),
         QStringLiteral("中的项目（课题）【01010101001001】有14个年度，多于实施期间最多的13个年度")},
        {"statement row of year 20,000",
         QStringLiteral("insert into tBMDE02 (sProjID, iYear, F0101) values ('01010101001001', 20000, 1)"),
         QStringLiteral("中的数据表【tBMDE02】中项目（课题）【01010101001001】的iYear【20000】无效")},
        {"amount as text", QStringLiteral("update tBMDE02 set F0102='abc'"),
         QStringLiteral("中的数据表【tBMDE02】中项目（课题）【01010101001001】的F0102【abc】无效")},
        {"amount with a thousands separator", QStringLiteral("update tBMDE02 set F2405='1,000'"),
         QStringLiteral("中的数据表【tBMDE02】中项目（课题）【01010101001001】的F2405【1,000】无效")},
        {"infinite amount", QStringLiteral("update tBMDE02 set F0103=1e999"),
         QStringLiteral("中的数据表【tBMDE02】中项目（课题）【01010101001001】的F0103【Inf】无效")},
        {"name of 500 characters", topic.arg(QStringLiteral("printf('%.*c', 500, 'x')")),
         QStringLiteral("中的数据表【tProjInfo】中项目（课题）【01010101001001】的sProjName【") + QString(40, QLatin1Char('x')) +
             QStringLiteral("…】无效")},
        {"name with a line feed", topic.arg(QStringLiteral("'课题'||char(10)||'一'")),
         QStringLiteral("中的数据表【tProjInfo】中项目（课题）【01010101001001】的sProjName【课题\n一】无效")},
        {"name with a slash", topic.arg(QStringLiteral("'课题/一'")),
         QStringLiteral("中的数据表【tProjInfo】中项目（课题）【01010101001001】的sProjName【课题/一】无效")},
        {"name with a trailing blank", topic.arg(QStringLiteral("'课题一 '")),
         QStringLiteral("中的数据表【tProjInfo】中项目（课题）【01010101001001】的sProjName【课题一 】无效")},
        {"no name", topic.arg(QStringLiteral("NULL")),
         QStringLiteral("中的数据表【tProjInfo】中项目（课题）【01010101001001】的sProjName【】无效")},
        {"status that is not text",
         QStringLiteral("update tDataStatus set sDataStatus=cast('0000100000' as blob) where sProjID='01010101001001'"),
         QStringLiteral("中的数据表【tDataStatus】中项目（课题）【01010101001001】的sDataStatus【0000100000】无效")},
    };
    const QString clean = hostilePackage(QStringLiteral("clean.zov"), QStringLiteral("select 1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString zov = hostilePackage(QStringLiteral("values.zov"), c.statement);
        EXPECT_EQ(pick(zov, QStringLiteral("M"), false),
                  QStringLiteral("对不起，文件【values】") + c.reason + QStringLiteral("，无法导入，系统将忽略该数据文件！"));
        EXPECT_EQ(importSwapped(clean, zov),
                  QStringLiteral("未导入，无法导入项目【01010101001】的数据，原因：文件") + c.reason + QStringLiteral("。"));
        EXPECT_EQ(workbookState(), before);
    }
    // Thirteen years, amounts of every kind of number up to the entry limit and a name the editor
    // stores are taken.
    const QString good =
        hostilePackage(QStringLiteral("good.zov"), years.arg(2008).arg(2020) +
                                                       QStringLiteral("; update tBMDE02 set F0102=-1e14, F0103=NULL, F0104=7; ") +
                                                       topic.arg(QStringLiteral("'课题（一）：第1期'")));
    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(good, QStringLiteral("M"), false, &row), QString());
    EXPECT_EQ(PackageExchange::importPackage(row, QStringLiteral("M")), QStringLiteral("完成"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tProjYear where sProjID='01010101001001'")), 13);
}

// Every column of every table the import takes has its rule: a value the program could not have
// written there, or a row whose parent row is missing, refuses the whole package when picked and
// again at 开始, naming the file, the table, the column and the value; the workbook and its
// documents stay byte for byte.
TEST_F(PackageExchangeTest, EachColumnRuleRefusesAValueOneStepAside)
{
    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101"), 0);
    writeDocument(QStringLiteral("M"), QStringLiteral("01010101001001"), "<html>local</html>");
    const QMap<QString, QByteArray> before = workbookState();
    // The topic's budget years 2011 to 2013, each with a yearly row, and its cover.
    const QString years = QStringLiteral("insert into tProjYear values ('01010101001001', 2011, 2013), "
                                         "('01010101001001', 2012, 2013), ('01010101001001', 2013, 2013); "
                                         "insert into tBMDF01 (sProjID, iYear, F0101) values ('01010101001001', 2012, 1); "
                                         "insert into TBMDE0 (sProjID, iYear, C02, F05, F06) "
                                         "values ('01010101001001', 0, '2013-05-01', 40000, 41000); ");
    const QString project = QStringLiteral("update tProjInfo set %1 where sProjID='01010101001001'");
    const QString status = QStringLiteral("update tDataStatus set %1 where sProjID='01010101001001'");
    const QString topic = QStringLiteral("中的数据表【%1】中项目（课题）【01010101001001】的%2【%3】无效");
    struct Case {
        QString statement;
        QString reason; // after "文件"
    };
    const Case cases[] = {
        {QStringLiteral("update tBMDE02 set F0101=1.7e308"), topic.arg(QStringLiteral("tBMDE02"), "F0101", "1.7e+308")},
        {QStringLiteral("update tBMDE02 set F0102=-2e14"), topic.arg(QStringLiteral("tBMDE02"), "F0102", "-200000000000000.0")},
        {QStringLiteral("insert into tBMDF01 (sProjID, iYear, F0101) values ('01010101001001', 2015, 1)"),
         QStringLiteral(
             "中的数据表【tBMDF01】中项目（课题）【01010101001001】的iYear【2015】在数据表【tProjYear】中没有对应的年度")},
        {QStringLiteral("insert into tBMDF01 (sProjID, iYear, F0101) values ('01010101001001', 2099, 1)"),
         topic.arg(QStringLiteral("tBMDF01"), "iYear", "2099")},
        {QStringLiteral("update tBMDE02 set iYear=2013"), topic.arg(QStringLiteral("tBMDE02"), "iYear", "2013")},
        {QStringLiteral("insert into tBMDE08 (sProjID, iYear, iRowID) values ('01010101001001', 0, 0)"),
         topic.arg(QStringLiteral("tBMDE08"), "iRowID", "0")},
        {project.arg(QStringLiteral("iBaseFlag=7")), topic.arg(QStringLiteral("tProjInfo"), "iBaseFlag", "7")},
        {project.arg(QStringLiteral("iBaseFlag='abc'")), topic.arg(QStringLiteral("tProjInfo"), "iBaseFlag", "abc")},
        {project.arg(QStringLiteral("iBaseFlag=NULL")), topic.arg(QStringLiteral("tProjInfo"), "iBaseFlag", "")},
        {project.arg(QStringLiteral("iClassPeriodYear='abc'")),
         topic.arg(QStringLiteral("tProjInfo"), "iClassPeriodYear", "abc")},
        {project.arg(QStringLiteral("iClassPeriodYear=1e300")),
         topic.arg(QStringLiteral("tProjInfo"), "iClassPeriodYear", "1.0e+300")},
        {project.arg(QStringLiteral("iClassPeriodMonth=12")), topic.arg(QStringLiteral("tProjInfo"), "iClassPeriodMonth", "12")},
        {project.arg(QStringLiteral("sClassLevel='公开'")), topic.arg(QStringLiteral("tProjInfo"), "sClassLevel", "公开")},
        {project.arg(QStringLiteral("sProjIDZX=printf('%.*c', 100000, '1')")),
         topic.arg(QStringLiteral("tProjInfo"), "sProjIDZX", QString(40, QLatin1Char('1')) + QStringLiteral("…"))},
        {project.arg(QStringLiteral("sOldProjID=x'4142'")), topic.arg(QStringLiteral("tProjInfo"), "sOldProjID", "AB")},
        {project.arg(QStringLiteral("sProjName='课题'||char(1)||'一'")),
         topic.arg(QStringLiteral("tProjInfo"), "sProjName", QStringLiteral("课题") + QChar(0x01) + QStringLiteral("一"))},
        {status.arg(QStringLiteral("sDataStatus='abcdefghij'")),
         topic.arg(QStringLiteral("tDataStatus"), "sDataStatus", "abcdefghij")},
        {status.arg(QStringLiteral("sDataStatus=''")), topic.arg(QStringLiteral("tDataStatus"), "sDataStatus", "")},
        {status.arg(QStringLiteral("sDataStatus=NULL")), topic.arg(QStringLiteral("tDataStatus"), "sDataStatus", "")},
        {status.arg(QStringLiteral("sDataStatus='0000100000'||printf('%.*c', 500000, '0')")),
         topic.arg(QStringLiteral("tDataStatus"), "sDataStatus",
                   QStringLiteral("0000100000") + QString(30, QLatin1Char('0')) + QStringLiteral("…"))},
        {status.arg(QStringLiteral("sTaskCode='X'")), topic.arg(QStringLiteral("tDataStatus"), "sTaskCode", "X")},
        {status.arg(QStringLiteral("fReportDate='abc'")), topic.arg(QStringLiteral("tDataStatus"), "fReportDate", "abc")},
        {status.arg(QStringLiteral("fReportDate=1e999")), topic.arg(QStringLiteral("tDataStatus"), "fReportDate", "Inf")},
        // A sub-topic whose topic is neither in the package nor in the workbook.
        {QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) "
                        "values ('01010101001002-001', 'x', 2013, 1)"),
         QStringLiteral("中的数据表【tProjInfo】中项目（课题）【01010101001002-001】的上级【01010101001002】不在文件中")},
        {QStringLiteral("insert into tBMDE02 (sProjID, iYear, F0101) values ('01010101001002', 0, 1)"),
         QStringLiteral("中的数据表【tBMDE02】中项目（课题）【01010101001002】的sProjID【01010101001002】"
                        "在数据表【tProjInfo】中没有对应的项目（课题）")},
        {QStringLiteral("insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus) "
                        "values ('01010101001002', 2013, 'B', 'M', '0000000000')"),
         QStringLiteral("中的数据表【tDataStatus】中项目（课题）【01010101001002】的sProjID【01010101001002】"
                        "在数据表【tProjInfo】中没有对应的项目（课题）")},
        {QStringLiteral("update TBMDE0 set C02='2025-13-45'"), topic.arg(QStringLiteral("TBMDE0"), "C02", "2025-13-45")},
        {QStringLiteral("update TBMDE0 set C02='2025-02-30'"), topic.arg(QStringLiteral("TBMDE0"), "C02", "2025-02-30")},
        {QStringLiteral("update TBMDE0 set F05=1e300"), topic.arg(QStringLiteral("TBMDE0"), "F05", "1.0e+300")},
        {QStringLiteral("update TBMDE0 set F06=-1e15"), topic.arg(QStringLiteral("TBMDE0"), "F06", "-1.0e+15")},
        {QStringLiteral("update TBMDE0 set F05=40000.5"), topic.arg(QStringLiteral("TBMDE0"), "F05", "40000.5")},
    };
    const QString clean = hostilePackage(QStringLiteral("clean.zov"), years);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statement.toStdString());
        const QString zov = hostilePackage(QStringLiteral("rules.zov"), years + c.statement);
        EXPECT_EQ(pick(zov, QStringLiteral("M"), false), pickRefused(QStringLiteral("rules"), c.reason));
        // 开始 checks again with the same rules: a few cases show it.
        if (&c - cases < 3) {
            EXPECT_EQ(importSwapped(clean, zov), importRefused(c.reason));
        }
        EXPECT_EQ(workbookState(), before);
    }
    EXPECT_EQ(pickAndImport(clean), QStringLiteral("完成"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tBMDF01 where sProjID='01010101001001'")), 1);
}

// A package the program writes itself, with a row in every statement table of the module and every
// column filled with a value at the edge of its rule, imports whole; statement rows of a project the
// acceptance year does not hold stay behind, as the login's clean-up would remove them.
TEST_F(PackageExchangeTest, AnExportWithEveryTableFilledImportsWhole)
{
    const QString project = QStringLiteral("01010101001");
    const QString topic = QStringLiteral("01010101001001");
    addProject(QStringLiteral("01010101"), 0);
    sql(QStringLiteral("insert into tProjInfo values (?, ?, '项目（一）', 2013, '01', 0, '绝密', 0, 30, 11), "
                       "(?, ?, '课题（一）', 2013, '01', 1, '秘密', 1, 0, 0)"),
        {QString(100, QLatin1Char('x')), project, QString(), topic});
    addProject(QStringLiteral("01010101001002"), 1, 2012);
    sql(QStringLiteral("insert into tProjYear values (?1, 2008, 2013), (?1, 2009, 2013), (?1, 2020, 2013)"), {topic});
    for (const QString& id : {project, topic})
        sql(QStringLiteral("insert into tDataStatus values (?, 2013, 'B', 'M', '1100100010', ?)"),
            {id, vantrel::db::toDayNumber(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)))});
    // One row per table: the summary project's for type D, the topic's for E and for each of its years for F.
    QStringList tables;
    vantrel::db::DataSet list(&Datam->cnLib);
    list.open(QStringLiteral("select sTableName, sDataTypeCode from tDataTableList where sModuleCode='M' and sContentCode<>'F'"));
    for (; !list.eof(); list.next()) {
        const QString table = list.asString(QStringLiteral("sTableName"));
        const QString type = list.asString(QStringLiteral("sDataTypeCode"));
        QStringList columns{QStringLiteral("sProjID"), QStringLiteral("iYear")};
        QStringList values{QStringLiteral("?1"), QStringLiteral("?2")};
        const QString ddl = Datam->cn.scalar(QStringLiteral("select sql from sqlite_master where name=?"), {table}).toString();
        vantrel::db::DataSet info(&Datam->cn);
        info.open(QStringLiteral("select name, type from pragma_table_info(?)"), {table});
        for (; !info.eof(); info.next()) {
            const QString name = info.asString(QStringLiteral("name"));
            const QString kind = info.asString(QStringLiteral("type"));
            if (name == QLatin1String("sProjID") || name == QLatin1String("iYear"))
                continue;
            columns << name;
            if (name == QLatin1String("iRowID"))
                values << QStringLiteral("2147483647");
            else if (kind == QLatin1String("DATE TEXT"))
                values << QStringLiteral("'2024-02-29'");
            else if (kind == QLatin1String("DATE REAL"))
                values << QString::number(QDate(1899, 12, 30).daysTo(QDate(1, 1, 1)));
            else if (kind == QLatin1String("TEXT"))
                values << QStringLiteral("printf('%.*c', %1, 'x')")
                              .arg(QRegularExpression(QStringLiteral("length\\(") + name + QStringLiteral("\\) <= (\\d+)"))
                                       .match(ddl)
                                       .captured(1));
            else
                values << QStringLiteral("-1e14");
        }
        const QString insert =
            QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(u','), values.join(u','));
        if (type == QLatin1String("D"))
            sql(insert, {project, 0});
        else if (type == QLatin1String("E"))
            sql(insert, {topic, 0});
        else
            for (int year : {2008, 2009, 2020})
                sql(insert, {topic, year});
        sql(insert, {QStringLiteral("01010101001002"), type == QLatin1String("F") ? 2008 : 0});
        tables << table;
    }
    ASSERT_GT(tables.size(), 40);
    const QString zov = exportSubtree(project);
    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101"), 0);
    ASSERT_EQ(pickAndImport(zov), QStringLiteral("完成"));
    const QString source = folder.file(QStringLiteral("UserData/2013验收/VANTRELdb.mdb"));
    sql(QStringLiteral("attach ? as src"), {source});
    for (const QString& table : tables) {
        SCOPED_TRACE(table.toStdString());
        EXPECT_EQ(count(QStringLiteral("select count(*) from (select * from src.%1 where sProjID<>'01010101001002' "
                                       "except select * from main.%1)")
                            .arg(table)),
                  0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from main.%1").arg(table)),
                  count(QStringLiteral("select count(*) from src.%1 where sProjID<>'01010101001002'").arg(table)));
    }
    for (const char* table : {"tProjInfo", "tProjYear", "tDataStatus"})
        EXPECT_EQ(count(QStringLiteral("select count(*) from (select * from src.%1 where iYearLX=2013 and sProjID like "
                                       "'01010101001%' except select * from main.%1)")
                            .arg(QLatin1String(table))),
                  0)
            << table;
    sql(QStringLiteral("detach src"));
}

// A top project that no status row matches because its ID ends in a blank, or whose status is not
// text, is named as it is, not taken for a project that is not reported.
TEST_F(PackageExchangeTest, AnInvalidTopIDOrStatusIsNamedRatherThanTakenForUnreported)
{
    struct Case {
        const char* label;
        QString projID;
        QString status; // an SQL value
        QString reason;
    };
    const Case cases[] = {
        {"ID with a trailing blank", QStringLiteral("01010101001 "), QStringLiteral("'0000100000'"),
         QStringLiteral("中的项目（课题）编号【01010101001 】无效")},
        {"status as bytes", QStringLiteral("01010101001"), QStringLiteral("cast('0000100000' as blob)"),
         QStringLiteral("中的数据表【tDataStatus】中项目（课题）【01010101001】的sDataStatus【0000100000】无效")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString zov = craftPackage(QStringLiteral("top.zov"), [&](Connection& cn) {
            cn.execute(QStringLiteral("insert into tProjInfo (sProjID, sProjName, iYearLX, iBaseFlag) values (?, 'x', 2013, 0)"),
                       {c.projID});
            cn.execute(QStringLiteral("insert into tDataStatus (sProjID, iYearLX, sTaskCode, sModuleCode, sDataStatus) "
                                      "values ('01010101001', 2013, 'B', 'M', %1)")
                           .arg(c.status));
        });
        EXPECT_EQ(pick(zov, QStringLiteral("M"), false),
                  QStringLiteral("对不起，文件【top】") + c.reason + QStringLiteral("，无法导入，系统将忽略该数据文件！"));
    }
}

// A report document that the report-text workspace would not open (a binary Word file, or more text
// than its editor lays out) refuses the package at 开始, naming the document: the local document
// the workspace opens stays, and so does everything else of the workbook.
TEST_F(PackageExchangeTest, AReportDocumentTheWorkspaceCannotOpenRefusesThePackage)
{
    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101"), 0);
    writeDocument(QStringLiteral("M"), QStringLiteral("01010101001001"), "<html>local</html>");
    const QMap<QString, QByteArray> before = workbookState();
    QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    ole += QByteArray(4096, '\0');
    using vantrel::document::ReportDocument;
    QByteArray longText = "<html><body><p>";
    for (quint32 x = 1; longText.size() < ReportDocument::kMaxTextChars + 100000; x = x * 1103515245u + 12345u)
        longText += char('0' + (x >> 16) % 10);
    longText += "</p></body></html>";
    struct Case {
        const char* label;
        QByteArray content;
        QString reason;
    };
    const Case cases[] = {
        {"binary Word file", ole, QStringLiteral("它不是HTML格式的文本文件（例如Word二进制文档或已损坏的文件）")},
        {"more text than the editor lays out", longText,
         QStringLiteral("其中的文字超过%1万字符（不含图片），编辑器无法在合理的时间和内存内排版").arg(ReportDocument::kMaxTextChars / 10000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const QString zov = craftPackage(
            QStringLiteral("docs.zov"), reportedSubtree,
            {{QStringLiteral("M_01010101001.DOC"), "<html>project</html>"}, {QStringLiteral("M_01010101001001.DOC"), c.content}});
        PackageExchange::PackageRow row;
        ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &row), QString());
        prompts.clear();
        const QString text = QStringLiteral("无法导入项目【01010101001】的数据，原因：文件中的报告文档【M_01010101001001.DOC】"
                                            "无法在报告文本中打开：") +
                             c.reason + QStringLiteral("。");
        EXPECT_EQ(PackageExchange::importPackage(row, QStringLiteral("M")), QStringLiteral("未导入，") + text);
        EXPECT_EQ(prompts.lastText(), text);
        EXPECT_EQ(workbookState(), before);
    }
}

// Only the report documents the import takes are checked: those of the package's projects of the
// subtree in the acceptance year, of the module. Each check is a step of the import's progress,
// taken before anything is staged; a document of another project or module, which the workspace
// could not open, is neither checked nor taken. The last step fills the gauge.
TEST_F(PackageExchangeTest, OnlyTheDocumentsTheImportTakesAreCheckedEachAStepBeforeStaging)
{
    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101"), 0);
    QByteArray ole("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    ole += QByteArray(4096, '\0');
    const QString zov = craftPackage(QStringLiteral("docs.zov"), reportedSubtree,
                                     {{QStringLiteral("M_01010101001.DOC"), "<html>project</html>"},
                                      {QStringLiteral("M_01010101001001.DOC"), "<html>topic</html>"},
                                      {QStringLiteral("M_01010101001002.DOC"), ole},   // no such project
                                      {QStringLiteral("N_01010101001001.DOC"), ole}}); // another module
    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &row), QString());
    struct Step {
        int position;
        int maximum;
        QString status;
        bool staging; // the journal of the staged documents exists
    };
    std::vector<Step> steps;
    const QString journal = importJournalPath(workbookFolder(gsWorkBook));
    const QString state =
        PackageExchange::importPackage(row, QStringLiteral("M"), [&](int position, int maximum, const QString& status) {
            if (position > 0) // position 0: the database is being checked
                steps.push_back({position, maximum, status, QFile::exists(journal)});
        });
    EXPECT_EQ(state, QStringLiteral("完成"));
    ASSERT_GE(steps.size(), 4u);
    for (size_t k = 0; k < steps.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(steps[k].position, int(k) + 1);
        EXPECT_EQ(steps[k].maximum, steps.back().maximum);
        EXPECT_EQ(steps[k].status == QStringLiteral("正在检查报告文档..."), k < 2);
        EXPECT_EQ(steps[k].staging, k >= 2 && k + 1 < steps.size());
    }
    EXPECT_EQ(steps.back().position, steps.back().maximum);
    EXPECT_EQ(steps.back().status, QStringLiteral("完成"));
    const QString docs =
        QFileInfo(TCommon::GetTextFileName(QStringLiteral("01010101001"), {}, gsTaskCode, QStringLiteral("M"))).absolutePath();
    EXPECT_EQ(QDir(docs).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("M_01010101001.DOC"), QStringLiteral("M_01010101001001.DOC")}));
    EXPECT_EQ(vantrel::readTestFile(docs + QStringLiteral("/M_01010101001001.DOC")), QByteArray("<html>topic</html>"));
}

// The wizard's gauges follow the work: the export's packing and the reading of a picked package
// move them entry by entry, not only at their start and end, and an import that ends with 完成
// leaves its gauge full.
TEST_F(PackageExchangeTest, TheGaugesFollowPackingAndReadingAndAnImportEndsFull)
{
    buildSubtree();
    for (int k = 2; k <= 40; ++k) {
        const QString id = QStringLiteral("01010101001%1").arg(k, 3, 10, QLatin1Char('0'));
        addProject(id, 1);
        setStatus(id, QStringLiteral("M"), QStringLiteral("0000100000"));
        writeDocument(QStringLiteral("M"), id, "<html>" + id.toLatin1() + "</html>");
    }
    // The parts of the gauge shown, in order.
    const auto follow = [](QProgressBar* gauge, QList<double>& shown) {
        return QObject::connect(gauge, &QProgressBar::valueChanged, gauge,
                                [gauge, &shown](int value) { shown << double(value) / qMax(1, gauge->maximum()); });
    };
    const auto between = [](const QList<double>& shown, double from, double to) {
        return std::count_if(shown.begin(), shown.end(), [&](double part) { return part > from && part < to; });
    };
    QDir().mkpath(folder.file(QStringLiteral("out")));
    const QString zov = folder.file(QStringLiteral("out/包.zov"));
    TfrmOutput* exporter = openExportWizardFor(QStringLiteral("01010101001"), zov);
    QList<double> exported;
    follow(exporter->gProgram, exported);
    prompts.clear();
    exporter->btnBegin->click();
    ASSERT_EQ(prompts.lastText(), QStringLiteral("导出完毕！"));
    // The packing runs from three fifths of the gauge to its end.
    EXPECT_GE(between(exported, 0.6, 1.0), 5) << exported.size();
    closeWizard(exporter);

    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101"), 0);
    auto* importer = new TfrmOutput;
    importer->show();
    importer->RadioGroup2->button(1)->click();
    importer->RadioGroup1->button(0)->click();
    importer->btnNext->click();
    QList<double> read, imported;
    const QMetaObject::Connection reading = follow(importer->gProgram2, read);
    prompts.fileLists.push_back({zov});
    importer->btnStep3import->click();
    ASSERT_EQ(importer->lvImpProject->topLevelItemCount(), 1);
    EXPECT_GE(between(read, 0.0, 1.0), 5) << read.size();
    QObject::disconnect(reading);
    follow(importer->gProgram2, imported);
    beginImport(importer);
    EXPECT_EQ(importer->lvImpProject->topLevelItem(0)->text(5), QStringLiteral("完成"));
    EXPECT_EQ(prompts.lastText(), QStringLiteral("导入数据完毕！"));
    EXPECT_GT(importer->gProgram2->value(), 0);
    EXPECT_EQ(importer->gProgram2->value(), importer->gProgram2->maximum());
    // Each of the 41 documents is checked and staged in a step of its own.
    EXPECT_GE(between(imported, 0.0, 1.0), 2 * 41) << imported.size();
    closeWizard(importer);
}

// The clean-up of the receive folder removes a link in it, never what the link points to: neither
// for the folder of an ended program nor for this program's own folder.
TEST_F(PackageExchangeTest, TheReceiveFolderCleanUpRemovesLinksWithoutFollowingThem)
{
    const QString root = programPath(QStringLiteral("Receivedata"));
    const QString own = ownReceiveFolder();
    QDir(own).removeRecursively();
    struct Link {
        QString path;
        QString target;
    };
    const Link links[] = {{own, folder.file(QStringLiteral("outside/own"))},
                          {root + QStringLiteral("/4000001"), folder.file(QStringLiteral("outside/ended"))}};
    for (const Link& link : links) {
        QDir().mkpath(link.target + QStringLiteral("/sub"));
        ASSERT_TRUE(vantrel::writeTestFile(link.target + QStringLiteral("/keep.txt"), "keep"));
        ASSERT_TRUE(vantrel::writeTestFile(link.target + QStringLiteral("/sub/keep.txt"), "keep"));
        ASSERT_TRUE(QFile::link(link.target, link.path));
    }
    EXPECT_EQ(renewOwnReceiveFolder(), own);
    for (const Link& link : links) {
        SCOPED_TRACE(link.path.toStdString());
        EXPECT_EQ(vantrel::readTestFile(link.target + QStringLiteral("/keep.txt")), QByteArray("keep"));
        EXPECT_EQ(vantrel::readTestFile(link.target + QStringLiteral("/sub/keep.txt")), QByteArray("keep"));
    }
    EXPECT_FALSE(QFileInfo(own).isSymLink());
    EXPECT_TRUE(QFileInfo(own).isDir());
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/4000001")).isSymLink());
}

// A workbook that already holds an ID the import refuses (taken in before the import checked IDs as
// it does now) is not exported into a package that no workbook can read: the export says why.
TEST_F(PackageExchangeTest, TheExportRefusesAnIDTheImportWouldRefuse)
{
    buildSubtree();
    addProject(QStringLiteral("01010101001a01"), 1);
    const QString zov = folder.file(QStringLiteral("out.zov"));
    try {
        PackageExchange::exportPackage(QStringLiteral("01010101001"), QStringLiteral("M"), zov);
        ADD_FAILURE() << "the export wrote a package the import refuses";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("对不起，无法导出：工作簿中的项目（课题）编号【01010101001a01】无效，"
                                                              "导入时会拒绝这样的数据包。"));
    }
    EXPECT_FALSE(QFileInfo::exists(zov));
    EXPECT_FALSE(QFileInfo::exists(vantrel::partFileOf(zov)));
}

// A programme of 10,100 topics, each with its report text: the package the export writes is one the
// import reads (picked and unpacked whole; merging its documents is tested on smaller packages).
TEST_F(PackageExchangeTest, AProgrammeOfTenThousandTopicsExportsIntoAPackageTheImportReads)
{
    constexpr int kProjects = 101, kTopics = 100;
    {
        vantrel::db::Transaction t(Datam->cn);
        addProject(QStringLiteral("01010101"), 0);
        setStatus(QStringLiteral("01010101"), QStringLiteral("M"), QStringLiteral("0000100000"));
        for (int p = 1; p <= kProjects; ++p) {
            const QString project = QStringLiteral("01010101%1").arg(p, 3, 10, QLatin1Char('0'));
            addProject(project, 0);
            setStatus(project, QStringLiteral("M"), QStringLiteral("0000100000"));
            for (int k = 1; k <= kTopics; ++k) {
                const QString topic = project + QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0'));
                addProject(topic, 1);
                setStatus(topic, QStringLiteral("M"), QStringLiteral("0000100000"));
                writeDocument(QStringLiteral("M"), topic, "<html>" + topic.toLatin1() + "</html>");
            }
        }
        t.commit();
    }
    const QString zov = exportSubtree(QStringLiteral("01010101"));
    EXPECT_EQ(vantrel::archive::listPackage(zov).size(), kProjects * kTopics + 1);

    useWorkbook(QStringLiteral("2013接收"));
    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &row), QString());
    EXPECT_EQ(row.projID, QStringLiteral("01010101"));
    EXPECT_EQ(QDir(row.folder).entryList(QDir::Files).size(), kProjects * kTopics + 1);
    EXPECT_EQ(vantrel::readTestFile(row.folder + QStringLiteral("/M_01010101101100.DOC")),
              QByteArray("<html>01010101101100</html>"));
}

// A value beyond any a workbook holds is refused when the package is picked. A package that the
// workbook itself refuses at the merge (a table without its key, holding a project twice) stops the
// merge: through the wizard the row and an error box give the reason in Chinese, "导入数据完毕！" is
// not shown, and the workbook is unchanged.
TEST_F(PackageExchangeTest, AMergeTheWorkbookRefusesFailsTheImportWithAnErrorAndNoCompletion)
{
    const QString big =
        hostilePackage(QStringLiteral("big.zov"), QStringLiteral("update tProjInfo set sOldProjID=printf('%.*c', 1500000, 'x') "
                                                                 "where sProjID='01010101001001'"));
    const QString zov = hostilePackage(
        QStringLiteral("twice.zov"),
        QStringLiteral("create table tKeep as select * from tProjInfo; drop table tProjInfo; "
                       "create table tProjInfo (sOldProjID TEXT, sProjID TEXT, sProjName TEXT, iYearLX INTEGER, sProjIDZX TEXT, "
                       "iBaseFlag INTEGER, sClassLevel TEXT, iClassPeriodFlag INTEGER, iClassPeriodYear INTEGER, "
                       "iClassPeriodMonth INTEGER); "
                       "insert into tProjInfo select * from tKeep; drop table tKeep; "
                       "insert into tProjInfo select * from tProjInfo where sProjID='01010101001001'"));
    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101"), 0);
    const QMap<QString, QByteArray> before = workbookState();
    EXPECT_NE(pick(big, QStringLiteral("M"), false), QString());
    auto* importer = openImportWizardWith(zov);
    importer->chkCloseAuto->setChecked(false);
    ASSERT_EQ(importer->lvImpProject->topLevelItemCount(), 1) << prompts.lastText().toStdString();
    prompts.clear();
    beginImport(importer);
    const QString reason = QStringLiteral("文件中的数据不符合本系统的要求（数据过长、重复或缺少必填内容）。");
    EXPECT_EQ(importer->lvImpProject->topLevelItem(0)->text(5), QStringLiteral("未导入，") + reason);
    ASSERT_FALSE(prompts.recorded.isEmpty());
    EXPECT_EQ(prompts.recorded.last().kind, vantrel::MessageKind::Error);
    EXPECT_EQ(prompts.lastText(), reason);
    for (const auto& p : prompts.recorded)
        EXPECT_NE(p.text, QStringLiteral("导入数据完毕！"));
    EXPECT_TRUE(importer->btnBegin->isEnabled());
    closeWizard(importer);
    EXPECT_EQ(workbookState(), before);
}

// The documents are renamed into place only after the figures are committed. When a program ends
// in between, the next login finishes the import (committed) or removes the staged documents (not
// committed), as the journal in the workbook folder says.
TEST_F(PackageExchangeTest, AnImportCutBetweenCommitAndDocumentsIsFinishedOrUndoneAtTheNextLogin)
{
    buildSubtree();
    const QString zov = exportSubtree();
    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101"), 0);
    const QString topic = writeDocument(QStringLiteral("M"), QStringLiteral("01010101001001"), "old");
    // The rename cannot happen now: as if the program ended right after the commit.
    const QString project = TCommon::GetTextFileName(QStringLiteral("01010101001"), {}, gsTaskCode, QStringLiteral("M"));
    QDir().mkpath(project + QStringLiteral("/block"));
    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &row), QString());
    EXPECT_EQ(PackageExchange::importPackage(row, QStringLiteral("M")),
              QStringLiteral("完成，报告文档未能导入：M_01010101001.DOC"));
    const QString wb = workbookFolder(gsWorkBook);
    ASSERT_TRUE(QFile::exists(importJournalPath(wb)));
    // Another import while that document still cannot be put in place is refused, and the journal
    // that places it later stays.
    try {
        PackageExchange::importPackage(row, QStringLiteral("M"));
        ADD_FAILURE() << "an import went over a pending one";
    } catch (const PackageExchange::ImportFailed& e) {
        EXPECT_EQ(e.reason(), QStringLiteral("上次导入的报告文档尚未导入完毕，本次未导入。请排除其原因后重新导入。"));
    }
    ASSERT_TRUE(QFile::exists(importJournalPath(wb)));
    QDir(project).removeRecursively();
    EXPECT_TRUE(finishInterruptedImport(wb, Datam->cn));
    EXPECT_EQ(vantrel::readTestFile(project), QByteArray("<html>project</html>"));
    EXPECT_EQ(vantrel::readTestFile(topic), QByteArray("<html>topic</html>"));
    EXPECT_FALSE(QFile::exists(importJournalPath(wb)));

    // A journal of an earlier version, not committed: the rows differ from its fingerprint, the
    // staged documents go.
    ImportJournal journal;
    journal.projID = QStringLiteral("01010101001");
    journal.yearLX = 2013;
    journal.module = QStringLiteral("M");
    journal.fingerprint = "not-these-rows";
    journal.documents.emplace_back(topic + QStringLiteral(".new"), topic);
    ASSERT_TRUE(vantrel::writeTestFile(topic + QStringLiteral(".new"), "staged"));
    writeImportJournal(wb, journal);
    EXPECT_TRUE(finishInterruptedImport(wb, Datam->cn));
    EXPECT_EQ(vantrel::readTestFile(topic), QByteArray("<html>topic</html>"));
    EXPECT_FALSE(QFile::exists(topic + QStringLiteral(".new")));
    EXPECT_FALSE(QFile::exists(importJournalPath(wb)));
    EXPECT_FALSE(finishInterruptedImport(wb, Datam->cn));
}

// Whether an import committed is told by its marker in the workbook, not by the rows: rows that
// the login's orphan clean-up removes (statement rows of a topic deleted after the import) or a
// figure changed after a rename that failed do not cost the staged documents. The next login puts
// them in place before anything else.
TEST_F(PackageExchangeTest, ACommittedImportGetsItsDocumentsAtTheNextLoginWhateverChangedItsRows)
{
    buildSubtree();
    addProject(QStringLiteral("01010101001002"), 1);
    addFigures(QStringLiteral("tBMDE02"), QStringLiteral("01010101001002"), 4);
    const QString zov = exportSubtree();
    useWorkbook(QStringLiteral("2013接收"));
    addProject(QStringLiteral("01010101"), 0);
    const QString topic = TCommon::GetTextFileName(QStringLiteral("01010101001001"), {}, gsTaskCode, QStringLiteral("M"));
    const QString project = TCommon::GetTextFileName(QStringLiteral("01010101001"), {}, gsTaskCode, QStringLiteral("M"));
    const std::function<void()> afterImport[] = {
        [] { sql(QStringLiteral("delete from tProjInfo where sProjID='01010101001002'")); }, // the login removes its rows
        [] {
            sql(QStringLiteral("delete from tBMDE02 where sProjID='01010101001002'"));
            sql(QStringLiteral("update tBMDE02 set F0101=13 where sProjID='01010101001001'"));
        },
    };
    for (const auto& change : afterImport) {
        useWorkbook(QStringLiteral("2013接收"));
        // The renames cannot happen now, as after a kill right after the commit.
        for (const QString& doc : {project, topic}) {
            QFile::remove(doc);
            QDir().mkpath(doc + QStringLiteral("/block"));
        }
        PackageExchange::PackageRow row;
        ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &row), QString());
        EXPECT_EQ(PackageExchange::importPackage(row, QStringLiteral("M")),
                  QStringLiteral("完成，报告文档未能导入：M_01010101001.DOC、M_01010101001001.DOC"));
        ASSERT_EQ(count(QStringLiteral("select count(*) from tBMDE02 where sProjID='01010101001002'")), 1);
        change();
        QDir(project).removeRecursively();
        QDir(topic).removeRecursively();

        prompts.clear();
        loginTo(QStringLiteral("2013接收"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from tBMDE02 where sProjID='01010101001002'")), 0);
        EXPECT_EQ(vantrel::readTestFile(project), QByteArray("<html>project</html>"));
        EXPECT_EQ(vantrel::readTestFile(topic), QByteArray("<html>topic</html>"));
        EXPECT_FALSE(QFile::exists(importJournalPath(workbookFolder(gsWorkBook))));
        EXPECT_TRUE(QDir(QFileInfo(topic).absolutePath()).entryList({QStringLiteral("*.new*")}, QDir::Files).isEmpty());
        EXPECT_TRUE(prompts.recorded.isEmpty()) << prompts.lastText().toStdString();
    }
}

// A kill while documents are staged or while the rows are being replaced: the next login rolls the
// rows back, removes every staged document and part file and tells the user; the old figures and
// documents stay.
TEST_F(PackageExchangeTest, AnImportKilledBeforeItsCommitIsUndoneAtTheNextLoginAndTheUserTold)
{
    QString topic;
    const QString zov = packageAndAnOlderCopy(topic);
    const QString project = TCommon::GetTextFileName(QStringLiteral("01010101001"), {}, gsTaskCode, QStringLiteral("M"));
    loginTo(QStringLiteral("2013接收"));
    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &row), QString());
    Datam->cn.close();
    const QMap<QString, QByteArray> before = workbookState();
    const int tables =
        Datam->cnLib.scalar(QStringLiteral("select count(*) from tDataTableList where sContentCode<>'F' and sModuleCode='M'"))
            .toInt();
    // Steps: 1 and 2 check the two documents, 3 and 4 stage them, then each table is cleared and
    // then filled.
    for (const int step : {3, 5, 4 + 2 * tables}) {
        SCOPED_TRACE(step);
        useWorkbook(QStringLiteral("2013接收"));
        importKilledAtStep(row, step);
        if (step == 3) { // a kill while the second document is copied leaves part of it
            ASSERT_TRUE(vantrel::writeTestFile(topic + QStringLiteral(".new"), "<html>to"));
        }
        ASSERT_TRUE(QFile::exists(importJournalPath(workbookFolder(gsWorkBook))));
        prompts.clear();
        loginTo(QStringLiteral("2013接收"));
        EXPECT_EQ(count(QStringLiteral("select count(*) from tProjInfo where sProjID like '01010101001%'")), 1);
        EXPECT_DOUBLE_EQ(Datam->cn.scalar(QStringLiteral("select F0101 from tBMDE02 where sProjID='01010101001'")).toDouble(), 3);
        EXPECT_EQ(vantrel::readTestFile(topic), QByteArray("old"));
        EXPECT_FALSE(QFile::exists(project));
        Datam->cn.close();
        EXPECT_EQ(workbookState(), before);
        ASSERT_EQ(prompts.recorded.size(), 1);
        EXPECT_EQ(prompts.recorded.last().kind, vantrel::MessageKind::Warning);
        EXPECT_EQ(prompts.lastText(), QStringLiteral("上次导入项目（课题）【01010101001】的数据时程序中断，数据未能导入，"
                                                     "暂存的报告文档已删除。请重新导入该数据包。"));
        EXPECT_TRUE(folder.errorLog().contains(prompts.lastText()));
    }
}

// The documents are renamed into place durably, as every replaced file is: a rename the system
// refuses keeps the staged document and the journal, and is logged with its cause; the next login
// puts the document in place.
TEST_F(PackageExchangeTest, ImportedDocumentsAreRenamedDurablyOrKeptForTheNextLogin)
{
    QString topic;
    const QString zov = packageAndAnOlderCopy(topic);
    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &row), QString());
    vantrel::injectSafeFileFault(vantrel::SafeFileStep::Rename, EIO, topic);
    const QString state = PackageExchange::importPackage(row, QStringLiteral("M"));
    vantrel::injectSafeFileFault(vantrel::SafeFileStep::Rename, 0);
    EXPECT_EQ(state, QStringLiteral("完成，报告文档未能导入：M_01010101001001.DOC"));
    EXPECT_TRUE(folder.errorLog().contains(vantrel::fileWriteErrorText(topic, EIO))) << folder.errorLog().toStdString();
    EXPECT_EQ(vantrel::readTestFile(topic), QByteArray("old"));
    EXPECT_EQ(vantrel::readTestFile(topic + QStringLiteral(".new")), QByteArray("<html>topic</html>"));
    ASSERT_TRUE(QFile::exists(importJournalPath(workbookFolder(gsWorkBook))));

    prompts.clear();
    loginTo(QStringLiteral("2013接收"));
    EXPECT_EQ(vantrel::readTestFile(topic), QByteArray("<html>topic</html>"));
    EXPECT_FALSE(QFile::exists(topic + QStringLiteral(".new")));
    EXPECT_FALSE(QFile::exists(importJournalPath(workbookFolder(gsWorkBook))));
    EXPECT_TRUE(prompts.recorded.isEmpty()) << prompts.lastText().toStdString();
}

// A journal damaged on the disk cannot tell what its import did: it is reported and removed, and
// so are the documents it staged (a copy cut short too); the message says the package must be
// imported again for them. The local documents and files of other names stay.
TEST_F(PackageExchangeTest, ADamagedJournalGoesWithItsStagedDocuments)
{
    QString topic;
    const QString zov = packageAndAnOlderCopy(topic);
    const QString project = TCommon::GetTextFileName(QStringLiteral("01010101001"), {}, gsTaskCode, QStringLiteral("M"));
    const QString docs = QFileInfo(topic).absolutePath();
    const QString other = docs + QStringLiteral("/M_01010101001001.DOC.new.bak");
    ASSERT_TRUE(vantrel::writeTestFile(other, "the user's"));
    loginTo(QStringLiteral("2013接收"));
    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &row), QString());
    const QString journal = importJournalPath(workbookFolder(gsWorkBook));
    importKilledAtStep(row, 4); // both documents staged, the rows not yet replaced
    ASSERT_TRUE(QFile::exists(project + QStringLiteral(".new")));
    ASSERT_TRUE(vantrel::writeTestFile(vantrel::partFileOf(topic + QStringLiteral(".new")), "<html>to"));
    ASSERT_TRUE(vantrel::writeTestFile(journal, QByteArray("VANTREL-IMP\0\x13\xff\ndocument\t", 25)));

    prompts.clear();
    loginTo(QStringLiteral("2013接收"));
    ASSERT_EQ(prompts.recorded.size(), 1);
    EXPECT_EQ(prompts.lastText(), QStringLiteral("上次导入数据包的记录文件已损坏，无法确定该次导入是否完成：") + journal +
                                      QStringLiteral("。该次导入的报告文档未能导入，暂存的报告文档已删除，请重新导入该数据包。"));
    EXPECT_FALSE(QFile::exists(journal));
    EXPECT_EQ(QDir(docs).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("M_01010101001001.DOC"), QStringLiteral("M_01010101001001.DOC.new.bak")}));
    EXPECT_EQ(vantrel::readTestFile(topic), QByteArray("old"));
    EXPECT_EQ(vantrel::readTestFile(other), QByteArray("the user's"));
}

// An import killed at its commit, when the rows were written but the commit had not yet taken
// effect: the next login rolls the rows back, and nothing of the interrupted commit (the workbook's
// journal, a super-journal of a commit that spanned the package too, as earlier versions left one)
// stays in the workbook folder.
TEST_F(PackageExchangeTest, AnImportKilledAtItsCommitLeavesNothingOfTheRollbackBehind)
{
    QString topic;
    const QString zov = packageAndAnOlderCopy(topic);
    loginTo(QStringLiteral("2013接收"));
    PackageExchange::PackageRow row;
    ASSERT_EQ(pick(zov, QStringLiteral("M"), false, &row), QString());
    const QString wb = workbookFolder(gsWorkBook);
    const QStringList before = QDir(wb).entryList(QDir::Files);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const KillAtSync kill("/VANTRELdb.mdb-journal");
        Datam->cn.close();
        Datam->cn.setConnected(true); // through the file layer that kills
        PackageExchange::importPackage(row, QStringLiteral("M"));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the commit was not reached";
    Datam->cn.close();
    const QString db = workbookDatabase(gsWorkBook);
    ASSERT_TRUE(QFile::exists(db + QStringLiteral("-journal")));
    ASSERT_TRUE(vantrel::writeTestFile(db + QStringLiteral("-mj0123ABCD"), (db + QStringLiteral("-journal")).toUtf8() + '\0'));

    prompts.clear();
    loginTo(QStringLiteral("2013接收"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tProjInfo where sProjID like '01010101001%'")), 1);
    EXPECT_EQ(vantrel::readTestFile(topic), QByteArray("old"));
    EXPECT_EQ(QDir(wb).entryList(QDir::Files), before);
}

// Two programs in one program folder: picking empties only this program's receive folder, and the
// folders of programs that have ended are cleared on the way.
TEST_F(PackageExchangeTest, EachProgramUnpacksIntoItsOwnReceiveFolder)
{
    buildSubtree();
    const QString zov = exportSubtree();
    const QString root = programPath(QStringLiteral("Receivedata"));
    QDir().mkpath(root + QStringLiteral("/running/pkg"));
    QFile(root + QStringLiteral("/running/pkg/") + gsDBFileName).open(QIODevice::WriteOnly);
    QLockFile running(root + QStringLiteral("/running.lock"));
    ASSERT_TRUE(running.tryLock(0)); // held by a program that is still running
    QDir().mkpath(root + QStringLiteral("/ended/pkg"));

    auto* importer = openImportWizardWith(zov);
    ASSERT_EQ(importer->lvImpProject->topLevelItemCount(), 1);
    EXPECT_TRUE(QFile::exists(ownReceiveFolder() + QStringLiteral("/out/") + gsDBFileName));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("/running/pkg/") + gsDBFileName));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/ended")));
    closeWizard(importer);
}

// Far more unpacked bytes per packed byte than any workbook or report gives is refused before
// anything is unpacked.
TEST_F(PackageExchangeTest, APackageThatUnpacksFarBeyondItsSizeIsRefused)
{
    QByteArray bytes(3 << 20, '\0');
    for (qsizetype i = 0; i < bytes.size(); i += 1500)
        bytes[i] = char((i / 1500 * 37) & 0xff);
    const QString db = folder.file(QStringLiteral("bomb.mdb"));
    ASSERT_TRUE(vantrel::writeTestFile(db, bytes));
    const QString zov = folder.file(QStringLiteral("bomb.zov"));
    vantrel::archive::writePackage(zov, {{gsDBFileName, db}}, gsZipPassword);
    const double ratio = double(bytes.size()) / double(QFileInfo(zov).size());
    ASSERT_GT(ratio, 250);
    ASSERT_LT(ratio, 1000);
    try {
        pick(zov, QStringLiteral("M"), false);
        ADD_FAILURE() << "ratio " << ratio << " accepted";
    } catch (const vantrel::archive::ArchiveError& e) {
        EXPECT_EQ(e.kind(), vantrel::archive::ArchiveError::Kind::TooLarge);
    }
    EXPECT_TRUE(QDir(programPath(QStringLiteral("Receivedata/bomb"))).entryList(QDir::Files).isEmpty());
}

} // namespace

// Closing the wizard without changing its setting leaves Setup.ini as it was, whatever it holds.
TEST_F(PackageExchangeTest, ClosingUnchangedLeavesSetupIniAlone)
{
    const QString ini = programPath(QStringLiteral("Setup.ini"));
    QByteArray noise;
    for (int i = 0; i < 400; ++i)
        noise += char((i * 7919 + 13) % 256);
    ASSERT_TRUE(vantrel::writeTestFile(ini, noise));
    auto* wizard = new TfrmOutput;
    wizard->show();
    EXPECT_FALSE(wizard->chkCloseAuto->isChecked());
    wizard->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(vantrel::readTestFile(ini), noise);
}

// On a full disk neither the settings file nor an existing package is lost, and the cause is told.
TEST_F(PackageExchangeTest, FullDiskKeepsSetupIniAndTheOldPackage)
{
    const QString ini = programPath(QStringLiteral("Setup.ini"));
    ASSERT_TRUE(
        vantrel::IniFile(ini).writeString(QStringLiteral("bOutputCloseAuto"), QStringLiteral("IFClose"), QStringLiteral("0")));
    const QByteArray settings = vantrel::readTestFile(ini);
    auto* wizard = new TfrmOutput;
    wizard->show();
    wizard->chkCloseAuto->setChecked(true);
    prompts.clear();
    {
        vantrel::FileSizeLimit full(8);
        wizard->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(vantrel::readTestFile(ini), settings);
    ASSERT_FALSE(prompts.recorded.isEmpty());
    EXPECT_EQ(prompts.recorded.last().kind, vantrel::MessageKind::Warning);
    EXPECT_TRUE(prompts.lastText().contains(QStringLiteral("无法写入文件"))) << prompts.lastText().toStdString();

    buildSubtree();
    const QString zov = folder.file(QStringLiteral("out.zov"));
    ASSERT_TRUE(vantrel::writeTestFile(zov, "an older package"));
    vantrel::injectSafeFileFault(vantrel::SafeFileStep::Sync, ENOSPC, zov);
    try {
        PackageExchange::exportPackage(QStringLiteral("01010101001"), QStringLiteral("M"), zov);
        ADD_FAILURE() << "the export claimed success";
    } catch (const std::exception& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("磁盘空间不足"))) << e.what();
    }
    vantrel::injectSafeFileFault(vantrel::SafeFileStep::Sync, 0);
    EXPECT_EQ(vantrel::readTestFile(zov), QByteArray("an older package"));
    EXPECT_FALSE(QFileInfo::exists(vantrel::partFileOf(zov)));
}
