#include "PackageExchange.h"

#include "Common.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "ImportJournal.h"
#include "OutputFileName.h"
#include "Package.h"
#include "PackageChecks.h"
#include "ProgramFolder.h"
#include "ProjInfo.h"
#include "ProjectCodeValidator.h"
#include "ProjectLevels.h"
#include "ProjectNames.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "ReportDocument.h"
#include "SafeFile.h"
#include "Workbooks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>

#include <sqlite3.h>

#include <chrono>
#include <limits>
#include <optional>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using vantrel::db::Connection;
using vantrel::db::DataSet;
using vantrel::db::identifier;
using vantrel::db::Transaction;

namespace PackageExchange {

namespace {

const QString kCaller = QStringLiteral("TfrmOutput");
const QString kPackageAlias = QStringLiteral("pkg");
const QString kImporting = QStringLiteral("导入中");

struct StatementTable {
    QString name;
    QString module;
    QString dataType;
};

// The statement tables of the library's table list (content code not "F"), in table order.
std::vector<StatementTable> statementTables()
{
    DataSet ds(&Datam->cnLib);
    Common->ExecSQLQuery(ds, QStringLiteral("select sTableName, sModuleCode, sDataTypeCode from tDataTableList "
                                            "where sContentCode<>'F' order by iTableID"));
    std::vector<StatementTable> tables;
    for (; !ds.eof(); ds.next())
        tables.push_back({ds.asString(QStringLiteral("sTableName")), ds.asString(QStringLiteral("sModuleCode")),
                          ds.asString(QStringLiteral("sDataTypeCode"))});
    return tables;
}

// The words of a statement text that can name a table or view, upper-cased.
QSet<QString> namesIn(const QString& sql)
{
    QSet<QString> names;
    const QString upper = sql.toUpper();
    qsizetype start = -1;
    for (qsizetype i = 0; i <= upper.size(); ++i) {
        const QChar c = i < upper.size() ? upper.at(i) : QChar(u' ');
        const bool word = c.isLetterOrNumber() || c == QLatin1Char('_');
        if (word && start < 0)
            start = i;
        else if (!word && start >= 0) {
            names.insert(upper.mid(start, i - start));
            start = -1;
        }
    }
    return names;
}

// Drops every view that uses one of the dropped tables, and then the views that used those views.
// The statement text of each view names what it reads.
void dropViewsUsing(Connection& cn, const QStringList& droppedTables)
{
    std::vector<std::pair<QString, QSet<QString>>> views;
    {
        DataSet ds(&cn);
        ds.open(QStringLiteral("select name, sql from sqlite_master where type='view'"));
        for (; !ds.eof(); ds.next())
            views.emplace_back(ds.asString(QStringLiteral("name")), namesIn(ds.asString(QStringLiteral("sql"))));
    }
    QSet<QString> dropped;
    for (const QString& name : droppedTables)
        dropped.insert(name.toUpper());
    for (bool more = true; more;) {
        more = false;
        for (auto it = views.begin(); it != views.end();) {
            if (it->second.intersects(dropped)) {
                cn.execute(QStringLiteral("drop view ") + identifier(it->first));
                dropped.insert(it->first.toUpper());
                it = views.erase(it);
                more = true;
            } else {
                ++it;
            }
        }
    }
}

void warn(const QString& text) { vantrel::prompts().message(vantrel::MessageKind::Warning, gsSystemTitle, text); }
void errorBox(const QString& text) { vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, text); }

QString flagName(int flag) { return flag == 1 ? QStringLiteral("基础数据") : QStringLiteral("汇总数据"); }

constexpr std::chrono::minutes kMergeTime{10};

// What a package may hold, the same when the export writes one and when the import reads one: the
// database and a report document for each project of a programme of many thousand topics fit,
// while a package that unpacks to far more than its own size (a zip bomb) does not.
vantrel::archive::ExtractLimits packageLimits()
{
    vantrel::archive::ExtractLimits limits;
    limits.maxEntries = 100000;
    limits.maxEntrySize = qint64(1) << 30;
    limits.maxTotalSize = qint64(8) << 30;
    limits.maxRatio = 200.0;
    return limits;
}

// Lets the window repaint while a long step runs without steps of its own (a check of a package's
// database): `step` at an unchanged position, at most every few hundredths of a second.
class Heartbeat {
public:
    Heartbeat(const StepFn& step, int position, int maximum, const QString& status)
        : step_(step), position_(position), maximum_(maximum), status_(status)
    {
        since_.start();
    }
    void operator()()
    {
        if (!step_ || since_.elapsed() < 40)
            return;
        step_(position_, maximum_, status_);
        since_.restart();
    }

private:
    const StepFn& step_;
    int position_;
    int maximum_;
    QString status_;
    QElapsedTimer since_;
};

// The workbook connection while a package is attached to it: defensive mode, no trusted schema,
// values bounded in length and the merge bounded in time, and what SQLite sets aside while it
// replaces a subtree kept in memory, so that a full temporary folder does not fail the merge; the
// settings before are restored after.
class MergeGuard {
public:
    explicit MergeGuard(Connection& cn) : db_(cn.handle())
    {
        tempStore_ = cn.scalar(QStringLiteral("PRAGMA temp_store")).toInt();
        cn.execute(QStringLiteral("PRAGMA temp_store=MEMORY"));
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive_);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, -1, &trusted_);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        length_ = sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, kMaxValueLength);
        deadline_ = Clock::now() + kMergeTime;
        sqlite3_progress_handler(db_, 1000, pastDeadline, &deadline_);
    }
    ~MergeGuard()
    {
        sqlite3_progress_handler(db_, 0, nullptr, nullptr);
        sqlite3_limit(db_, SQLITE_LIMIT_LENGTH, length_);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, trusted_, nullptr);
        sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, defensive_, nullptr);
        sqlite3_exec(db_, QByteArray("PRAGMA temp_store=" + QByteArray::number(tempStore_)).constData(), nullptr, nullptr,
                     nullptr);
    }
    MergeGuard(const MergeGuard&) = delete;
    MergeGuard& operator=(const MergeGuard&) = delete;

private:
    sqlite3* db_;
    int defensive_ = 0;
    int trusted_ = 1;
    int length_ = 0;
    int tempStore_ = 0;
    Clock::time_point deadline_;
};

std::vector<QString> moduleTables(const QString& module)
{
    std::vector<QString> tables;
    for (const StatementTable& t : statementTables())
        if (t.module.compare(module, Qt::CaseInsensitive) == 0)
            tables.push_back(t.name);
    return tables;
}

// result code says about the package's data. Our own failures carry their text already.
QString mergeFailureReason(std::exception_ptr error)
{
    const QString write = writeFailureText(error);
    if (!write.isEmpty())
        return write;
    try {
        std::rethrow_exception(error);
    } catch (const ImportFailed& e) {
        return e.reason();
    } catch (const vantrel::db::DbError& e) {
        switch (e.code() & 0xff) {
        case SQLITE_CONSTRAINT: return QStringLiteral("文件中的数据不符合本系统的要求（数据过长、重复或缺少必填内容）。");
        case SQLITE_TOOBIG: return QStringLiteral("文件中的数据过长。");
        case SQLITE_INTERRUPT: return QStringLiteral("导入时间过长，已中止。");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return QStringLiteral("文件中的数据库已损坏。");
        case SQLITE_NOMEM: return QStringLiteral("内存不足。");
        default: {
            const QString cause = vantrel::db::sqliteErrorText(e.code());
            return cause.isEmpty() ? QStringLiteral("读写数据库时出错。") : cause + QStringLiteral("。");
        }
        }
    } catch (...) {
    }
    return QStringLiteral("导入时出错。");
}

// Export: removes from the scratch copy every row outside the subtree (`outside` is the condition,
// ?1 the subtree's ID) or the acceptance year, the status rows of other modules, and the log.
void keepSubtreeRows(Connection& copy, const QString& outside, const QString& selProjID, const QString& module)
{
    const QVariantList params{selProjID, giYearLX, module};
    copy.execute(QStringLiteral("delete from tProjInfo where") + outside + QStringLiteral(" or iYearLX<>?2"), params.mid(0, 2));
    copy.execute(QStringLiteral("delete from tDataStatus where") + outside + QStringLiteral(" or iYearLX<>?2 or sModuleCode<>?3"),
                 params);
    copy.execute(QStringLiteral("delete from tProjYear where") + outside + QStringLiteral(" or iYearLX<>?2"), params.mid(0, 2));
    copy.execute(QStringLiteral("delete from tLogs"));
    // Status and year rows of a project that the copy does not hold (the login's clean-up would
    // remove them, and the import takes no row without its project).
    for (const char* table : {"tDataStatus", "tProjYear"})
        copy.execute(QStringLiteral("delete from %1 where (sProjID, iYearLX) not in (select sProjID, iYearLX from tProjInfo)")
                         .arg(QLatin1String(table)));
}

// Export: the statement tables of `module` keep the subtree's rows of the copy's projects (a yearly
// table those of the project's years, any other the rows of the whole period, as the login's
// clean-up keeps them); the other modules' tables are dropped, and with them the views that used them.
void keepModuleTables(Connection& copy, const QString& outside, const QString& selProjID, const QString& module)
{
    QStringList dropped;
    for (const StatementTable& table : statementTables()) {
        if (table.module.compare(module, Qt::CaseInsensitive) == 0) {
            const bool yearly = table.dataType.compare(QStringLiteral("F"), Qt::CaseInsensitive) == 0;
            copy.execute(QStringLiteral("delete from ") + identifier(table.name) + QStringLiteral(" where") + outside +
                             QStringLiteral(" or sProjID not in (select sProjID from tProjInfo) or ") +
                             (yearly ? QStringLiteral("(sProjID, iYear) not in (select sProjID, iYear from tProjYear)")
                                     : QStringLiteral("iYear<>0")),
                         {selProjID});
        } else {
            copy.execute(QStringLiteral("drop table if exists ") + identifier(table.name));
            dropped << table.name;
        }
    }
    dropViewsUsing(copy, dropped);
}

// A refused import: the reason (the text after "原因："), and whether an error box shows it too.
struct Refusal {
    QString reason;
    bool shown = true;
};

// The row's import state for a refusal, shown as an error where the refusal says so.
QString refusedState(const PackageRow& row, const Refusal& refusal)
{
    const QString text = QStringLiteral("无法导入") + row.level + QStringLiteral("【") + row.projID +
                         QStringLiteral("】的数据，原因：") + refusal.reason;
    if (refusal.shown)
        errorBox(text);
    return QStringLiteral("未导入，") + text;
}

// What the merge takes from a package that passed its checks again.
struct CheckedPackage {
    std::optional<TProjInfo> record; // the top project as the package holds it
    int baseFlag = 0;
    QStringList projects; // the acceptance year's projects, whose report documents come along
};

// The package's database checked again as it stands now, so that what the merge reads is what was
// checked: the workbook's own objects only, every row inside the subtree and of values the program
// shows, the top project present.
std::optional<Refusal> recheckPackage(const PackageRow& row, const QString& module, const std::vector<QString>& tables,
                                      CheckedPackage& checked, const StepFn& step)
{
    const QString& id = row.projID;
    try {
        Heartbeat heartbeat(step, 0, 1, kImporting);
        PackageDatabase guarded(row.folder + QLatin1Char('/') + gsDBFileName, [&heartbeat] { heartbeat(); });
        Connection& pkg = guarded.cn;
        const QString foreign = foreignSchemaObject(pkg);
        if (!foreign.isEmpty())
            return Refusal{QStringLiteral("文件中含有不允许的数据库对象【") + foreign.left(40) + QStringLiteral("】。")};
        if (!packageIntact(pkg))
            return Refusal{QStringLiteral("文件中的数据库已损坏。")};
        if (holdsOtherModule(pkg, module))
            return Refusal{QStringLiteral("文件中的数据不是") + moduleTip(module) + QStringLiteral("的数据。")};
        const QString badRow = refusedRow(pkg, id, tables);
        if (!badRow.isEmpty())
            return Refusal{QStringLiteral("文件") + badRow + QStringLiteral("。")};
        DataSet top(&pkg);
        top.open(QStringLiteral("select * from tProjInfo where sProjID=? and iYearLX=?"), {id, giYearLX});
        if (top.eof())
            return Refusal{QStringLiteral("文件中没有该项目（课题）。")};
        checked.baseFlag = top.asInteger(QStringLiteral("iBaseFlag"));
        const auto text = [&](const char* field) {
            return top.hasField(QLatin1String(field)) ? top.asString(QLatin1String(field)) : QString();
        };
        const auto number = [&](const char* field) {
            return top.hasField(QLatin1String(field)) ? top.asInteger(QLatin1String(field)) : 0;
        };
        checked.record.emplace(top.asString(QStringLiteral("sOldProjID")), id, top.asString(QStringLiteral("sProjName")),
                               giYearLX, QString(), top.asString(QStringLiteral("sProjIDZX")), checked.baseFlag, 0, 0,
                               text("sClassLevel"), number("iClassPeriodFlag"), number("iClassPeriodYear"),
                               number("iClassPeriodMonth"));
        DataSet projects(&pkg);
        projects.open(QStringLiteral("select distinct sProjID from tProjInfo where iYearLX=? order by sProjID"), {giYearLX});
        for (; !projects.eof(); projects.next())
            checked.projects << projects.asString(QStringLiteral("sProjID"));
    } catch (const vantrel::db::DbError& e) {
        recordClientError(kCaller, QStringLiteral("TfrmOutput.ImportPackageData"), e.message());
        return Refusal{QStringLiteral("文件") + unreadableReason(e) + QStringLiteral("。")};
    }
    return std::nullopt;
}

// Whether the workbook takes the package's subtree: the same kind of data (base or summary), a
// complete chain of levels, no reported ancestor and no conflict of base data.
std::optional<Refusal> checkWorkbookTakes(const QString& id, const QString& module, CheckedPackage& package)
{
    const QVariant localFlag = Datam->cn.scalar(QStringLiteral("select iBaseFlag from tProjInfo where sProjID=? limit 1"), {id});
    if (localFlag.isValid() && localFlag.toInt() != package.baseFlag)
        return Refusal{QStringLiteral("文件中的填报类型为") + flagName(package.baseFlag) +
                       QStringLiteral("，而系统中的填报类型为") + flagName(localFlag.toInt()) + QStringLiteral("。")};
    TProjInfo& record = *package.record;
    if (record.CheckProjLevel() != 1)
        return Refusal{QStringLiteral("当前工作簿验收年度中存在跨级项目（课题），请建立完整的级次再导入数据。"), false};
    for (QString ancestor = TCommon::GetParentProjID(id); !ancestor.isEmpty(); ancestor = TCommon::GetParentProjID(ancestor)) {
        const int reported = record.IsReported(ancestor, module);
        if (reported == 1)
            return Refusal{QStringLiteral("上级[") + ancestor +
                           QStringLiteral("]已经上报，不允许在已上报的项目（课题）下再导入数据。")};
        if (reported == -1)
            break;
    }
    if (record.CheckBaseLevel() != 1)
        return Refusal{QStringLiteral("当前工作簿数据存在基础数据冲突。")};
    return std::nullopt;
}

// One merge: the package's subtree in the acceptance year, the module's statement tables, and the
// journal by which the next login finishes or undoes an import that was cut short.
struct Merge {
    QString id;
    QString module;
    std::vector<QString> tables;
    QString packageDb;
    QString workbook; // the workbook's folder, which keeps the journal
    ImportJournal journal;
};

Merge mergeOf(const PackageRow& row, const QString& module)
{
    Merge merge;
    merge.id = row.projID;
    merge.module = module;
    merge.tables = moduleTables(module);
    merge.packageDb = row.folder + QLatin1Char('/') + gsDBFileName;
    merge.workbook = workbookFolder(gsWorkBook);
    merge.journal.projID = row.projID;
    merge.journal.yearLX = giYearLX;
    merge.journal.module = module;
    for (const QString& table : merge.tables)
        merge.journal.tables << table;
    return merge;
}

// The progress of an import: one step for each document checked and each staged, one for each
// statement table cleared and each filled, and the last when the documents are in place.
class ImportProgress {
public:
    ImportProgress(const StepFn& step, size_t documents, size_t tables)
        : step_(step), maximum_(static_cast<int>(2 * documents + 2 * tables + 1))
    {}
    void advance(const QString& status = kImporting)
    {
        if (step_)
            step_(++position_, maximum_, status);
    }
    void finish()
    {
        position_ = maximum_ - 1;
        advance(QStringLiteral("完成"));
    }

private:
    const StepFn& step_;
    int maximum_;
    int position_ = 0;
};

// The package's report documents that the import takes: those of the acceptance year's projects of
// the subtree in the module, each entered in the journal as a staged copy beside its target.
// Returns the package's files, in the journal's order.
std::vector<QString> documentsToStage(const PackageRow& row, const QStringList& projects, Merge& merge)
{
    // File names are matched without regard to case (the archive holds no two that differ in case only).
    QHash<QString, QString> files;
    for (const QString& file : QDir(row.folder).entryList(QDir::Files))
        files.insert(file.toUpper(), file);
    std::vector<QString> sources;
    for (const QString& project : projects) {
        if (!isValidProjectID(project) || !project.startsWith(merge.id))
            continue;
        const auto file = files.constFind((merge.module + QLatin1Char('_') + project + QStringLiteral(".DOC")).toUpper());
        if (file == files.cend())
            continue;
        const QString target = TCommon::GetTextFileName(project, {}, gsTaskCode, merge.module);
        merge.journal.documents.emplace_back(target + QStringLiteral(".new"), target);
        sources.push_back(row.folder + QLatin1Char('/') + file.value());
    }
    return sources;
}

// The first report document the import takes that the report-text workspace would not open (not
// Word-compatible HTML, or beyond what its editor lays out), checked before any local document is
// touched: it would replace a document the workspace opens by one it cannot.
std::optional<Refusal> unopenableDocument(const std::vector<QString>& sources, ImportProgress& progress)
{
    for (const QString& source : sources) {
        QString reason;
        if (!vantrel::document::ReportDocument::opens(source, &reason))
            return Refusal{QStringLiteral("文件中的报告文档【") + QFileInfo(source).fileName() +
                           QStringLiteral("】无法在报告文本中打开：") + reason + QStringLiteral("。")};
        progress.advance(QStringLiteral("正在检查报告文档..."));
    }
    return std::nullopt;
}

// Copies the documents to their staged names, once the disk has room for them all, and makes the
// batch durable at once: the files and their folder reach the disk before the rows are committed.
// Journalled before staging: a program that ends before the commit leaves staged documents (whole
// or not) that the next login removes, one that ends after it leaves them for the next login to put
// in place.
void stageDocuments(const std::vector<QString>& sources, Merge& merge, ImportProgress& progress)
{
    if (sources.empty())
        return;
    qint64 needed = 0;
    for (const QString& source : sources)
        needed += QFileInfo(source).size();
    const qint64 available = QStorageInfo(merge.workbook).bytesAvailable();
    if (available >= 0 && needed > available)
        throw ImportFailed(QStringLiteral("磁盘空间不足，报告文档未能导入。请清理磁盘空间后重试。"));
    writeImportJournal(merge.workbook, merge.journal);
    QStringList staged;
    QString folder;
    for (size_t k = 0; k < sources.size(); ++k) {
        const QString& target = merge.journal.documents[k].second;
        staged << merge.journal.documents[k].first;
        if (const QString targetFolder = QFileInfo(target).absolutePath(); targetFolder != folder) {
            folder = targetFolder;
            QDir().mkpath(folder);
        }
        QString error;
        if (!vantrel::copyFileUnsynced(sources[k], staged.last(), &error))
            throw ImportFailed(error);
        progress.advance();
    }
    QString error;
    if (!vantrel::syncBatch(staged, &error))
        throw ImportFailed(error);
}

// Copies the attached package's rows of `table` that meet `condition`, in the columns both sides
// have; a table the package lacks adds nothing.
void copyPackageRows(Connection& cn, const QString& table, const QString& condition, const QVariantList& params)
{
    const QStringList packageColumns = columnsOf(cn, kPackageAlias, table);
    if (packageColumns.isEmpty())
        return;
    QStringList columns;
    for (const QString& c : columnsOf(cn, QStringLiteral("main"), table))
        if (packageColumns.contains(c, Qt::CaseInsensitive))
            columns << identifier(c);
    const QString list = columns.join(QLatin1Char(','));
    cn.execute(QStringLiteral("insert into main.%1 (%2) select %2 from %3.%1").arg(identifier(table), list, kPackageAlias) +
                   condition,
               params);
}

// The subtree's rows in the workbook replaced by the package's: the project, status (of the module)
// and year rows of the acceptance year and the module's statement tables; its log rows go.
void replaceSubtreeRows(Connection& cn, const Merge& merge, ImportProgress& progress)
{
    const QString subtree = QStringLiteral(" where ") + inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1"));
    const QString inYear = subtree + QStringLiteral(" and iYearLX=?2");
    const QString inModule = inYear + QStringLiteral(" and sModuleCode=?3");
    const QVariantList yearParams{merge.id, giYearLX};
    const QVariantList moduleParams{merge.id, giYearLX, merge.module};
    cn.execute(QStringLiteral("delete from main.tProjInfo") + inYear, yearParams);
    cn.execute(QStringLiteral("delete from main.tDataStatus") + inModule, moduleParams);
    cn.execute(QStringLiteral("delete from main.tProjYear") + inYear, yearParams);
    for (const QString& table : merge.tables) {
        if (cn.hasTable(table))
            cn.execute(QStringLiteral("delete from main.") + identifier(table) + subtree, {merge.id});
        progress.advance();
    }
    if (cn.hasTable(QStringLiteral("tLogs")))
        cn.execute(QStringLiteral("delete from main.tLogs") + subtree, {merge.id});
    copyPackageRows(cn, QStringLiteral("tProjInfo"), inYear, yearParams);
    copyPackageRows(cn, QStringLiteral("tDataStatus"), inModule, moduleParams);
    copyPackageRows(cn, QStringLiteral("tProjYear"), inYear, yearParams);
    for (const QString& table : merge.tables) {
        if (cn.hasTable(table))
            copyPackageRows(cn, table, subtree, {merge.id});
        progress.advance();
    }
}

// The rows replaced in one transaction with the package attached, which also writes the journal's
// marker: the marker tells a commit from a rollback, whatever changes the rows afterwards.
void commitRows(Connection& cn, Merge& merge, ImportProgress& progress)
{
    MergeGuard guard(cn);
    cn.attach(merge.packageDb, kPackageAlias);
    try {
        // The package is only read. Not flushed, it takes no part in the commit, which is then the
        // workbook's alone: no super-journal beside the workbook to outlive a kill.
        cn.execute(QStringLiteral("PRAGMA ") + kPackageAlias + QStringLiteral(".synchronous=OFF"));
        Transaction t(cn);
        replaceSubtreeRows(cn, merge, progress);
        markImportCommitted(cn, merge.journal);
        t.commit();
    } catch (...) {
        cn.detach(kPackageAlias);
        throw;
    }
    cn.detach(kPackageAlias);
}

// Stages the documents and commits the rows. What an earlier import left unfinished is finished
// first; documents of it that still cannot be put in place refuse the import, so that their journal
// is kept. A failure before the commit discards what was staged and the journal and ends as
// ImportFailed, with the reason in words for the user and the workbook unchanged; after the commit
// (the marker is in the workbook) the documents follow the rows.
void stageAndMerge(const std::vector<QString>& documents, Merge& merge, ImportProgress& progress)
{
    finishInterruptedImport(merge.workbook, Datam->cn);
    if (QFileInfo::exists(importJournalPath(merge.workbook)))
        throw ImportFailed(QStringLiteral("上次导入的报告文档尚未导入完毕，本次未导入。请排除其原因后重新导入。"));
    try {
        merge.journal.marker = newImportMarker(Datam->cn);
        stageDocuments(documents, merge, progress);
        commitRows(Datam->cn, merge, progress);
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        recordClientError(kCaller, QStringLiteral("TfrmOutput.ImportPackageData"), exceptionText(error));
        bool committed = false;
        try {
            committed = merge.journal.marker != 0 && importCommitted(Datam->cn, merge.journal);
        } catch (...) {
            // Whether the rows are in cannot be told now: the journal and the staged documents stay
            // for the next login to decide.
            throw ImportFailed(mergeFailureReason(error));
        }
        if (committed)
            return;
        discardStagedDocuments(merge.journal);
        QFile::remove(importJournalPath(merge.workbook));
        throw ImportFailed(mergeFailureReason(error));
    }
}

// Committed: the staged documents replace the local ones. One that cannot be renamed now is renamed
// at the next login (the journal stays for it). Returns the row's import state.
QString finishDocuments(const Merge& merge)
{
    const QStringList failed = completeStagedDocuments(merge.journal);
    if (failed.isEmpty()) {
        QFile::remove(importJournalPath(merge.workbook));
        return QStringLiteral("完成");
    }
    const QString names = documentFileNames(failed);
    recordClientError(kCaller, QStringLiteral("TfrmOutput.ImportPackageData"), QStringLiteral("报告文档未能导入：") + names);
    return QStringLiteral("完成，报告文档未能导入：") + names;
}

// One export at a time in a program folder: the trimmed copy has one place in DataBackup, so an
// export of a second program running on the same folder would trim and pack over this one's copy.
// The folder is locked from the copy until the package is written; the system drops the lock of a
// program that ends.
class ExportLock {
public:
    explicit ExportLock(const QString& folder)
    {
        fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            throw std::runtime_error(QStringLiteral("对不起，导出数据失败！无法打开文件夹“%1”：%2")
                                         .arg(QDir::toNativeSeparators(folder), vantrel::fileErrorCause(errno))
                                         .toStdString());
        if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd_);
            throw std::runtime_error("对不起，另一个程序正在导出数据，请等它导出完毕后再导出。");
        }
    }
    ~ExportLock() { ::close(fd_); }
    ExportLock(const ExportLock&) = delete;
    ExportLock& operator=(const ExportLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace

QString moduleTip(const QString& module)
{
    if (module == QLatin1String("M"))
        return QStringLiteral("验收审计报告");
    if (module == QLatin1String("P"))
        return QStringLiteral("财务验收报告");
    return QStringLiteral("收支执行情况");
}

bool isValidProjectID(const QString& id)
{
    const ProjectLevel* level = projectLevelOf(id);
    if (!level || level->level == ProjLevel::Root)
        return false;
    // What the project editor composes: the year, "ZX" and the codes are digits and upper-case
    // letters (without I and O); the codes of 子课题 and 任务 follow a "-".
    QSet<qsizetype> separators;
    for (const ProjectLevel& l : projectLevels())
        if (l.separated && l.idLength <= id.size())
            separators.insert(l.idLength - l.codeLength - 1);
    for (qsizetype i = 0; i < id.size(); ++i) {
        const bool ok = separators.contains(i) ? id.at(i) == QLatin1Char('-') : ProjectCodeValidator::isCodeCharacter(id.at(i));
        if (!ok)
            return false;
    }
    return true;
}

bool isPackageEntryName(const QString& name)
{
    if (name.compare(gsDBFileName, Qt::CaseInsensitive) == 0)
        return true;
    // File names are matched without regard to case.
    static const QRegularExpression doc(QStringLiteral("\\A[NMP]_([0-9A-Z-]+)\\.DOC\\z"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto match = doc.match(name);
    return match.hasMatch() && isValidProjectID(match.captured(1).toUpper());
}

QString proposeFileName(const QString& module, int yearLX, const QString& id, const QString& name, bool reported)
{
    QString prefix = moduleTip(module) + QStringLiteral("_验收年度") + QString::number(yearLX) + QLatin1Char('_');
    if (!reported && id.trimmed().size() > 8)
        prefix = QStringLiteral("非上报数据_") + prefix;
    return projectFileName(prefix, id.trimmed(), name.trimmed(), QStringLiteral(".zov"));
}

QString exportPathOf(const QString& chosen)
{
    const QString name = chosen.trimmed();
    return name.endsWith(QStringLiteral(".zov")) ? name : name + QStringLiteral(".zov");
}

void ExportDataCreate(const QString& target, const QString& selProjID, const QString& module)
{
    // The whole copy is trimmed beside the target and compacted into it: everything is written on
    // the disk that keeps the trimmed copy, nothing in the temporary folder.
    const QString scratch = vantrel::partFileOf(target);
    const auto removeAll = [&] {
        for (const QString& file : {target, scratch, scratch + QStringLiteral("-journal")})
            QFile::remove(file);
    };
    removeAll();
    try {
        Datam->cn.backupTo(scratch);
        {
            Connection copy;
            copy.open(scratch);
            // A scratch copy: a failure discards it whole, so it needs no journal and no waits for
            // the disk, and what SQLite sets aside while trimming stays in memory.
            copy.execute(QStringLiteral("PRAGMA journal_mode=MEMORY"));
            copy.execute(QStringLiteral("PRAGMA synchronous=OFF"));
            copy.execute(QStringLiteral("PRAGMA temp_store=MEMORY"));
            {
                const QString outside = QStringLiteral(" not ") + inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1"));
                Transaction t(copy);
                keepSubtreeRows(copy, outside, selProjID, module);
                keepModuleTables(copy, outside, selProjID, module);
                t.commit();
            }
            copy.execute(QStringLiteral("vacuum into ?"), {target});
        }
        QFile::remove(scratch);
    } catch (...) {
        recordClientError(kCaller, QStringLiteral("TfrmOutput.ExportDataCreate"), exceptionText(std::current_exception()));
        removeAll();
        throw;
    }
}

void exportPackage(const QString& selProjID, const QString& module, const QString& zovPath, const StepFn& step)
{
    // Five steps as the wizard shows them, each of a hundred parts: the packing, the longest, is
    // followed as libzip writes the archive.
    constexpr int kPart = 100;
    auto report = [&](int position, const QString& status) {
        if (step)
            step(position, 5 * kPart, status);
    };
    // What a killed write of this target left goes first: it may take the room this write needs,
    // and a write that fails early would leave it for good.
    vantrel::archive::removeLeftoverParts(zovPath);
    report(1 * kPart, QStringLiteral("正在导出报表数据..."));
    const QString copy = programPath(QStringLiteral("DataBackup/")) + gsDBFileName;
    const ExportLock lock(QFileInfo(copy).absolutePath());
    try {
        ExportDataCreate(copy, selProjID, module);
    } catch (const vantrel::db::DbError& e) {
        if (e.cause() == vantrel::db::DbError::Cause::DiskFull)
            throw std::runtime_error(QStringLiteral("对不起，导出数据失败！文件夹“%1”所在的磁盘空间不足，请清理磁盘空间后重试。")
                                         .arg(QFileInfo(copy).absolutePath())
                                         .toStdString());
        throw std::runtime_error("对不起，导出数据失败！");
    } catch (const std::exception&) {
        throw std::runtime_error("对不起，导出数据失败！");
    }
    // Rows that an import would refuse (they came in before the import checked them as it does now)
    // are named here rather than in a package no workbook can read.
    {
        PackageDatabase written(copy);
        const QString badRow = refusedRow(written.cn, selProjID, moduleTables(module));
        if (!badRow.isEmpty())
            throw std::runtime_error(
                (QStringLiteral("对不起，无法导出：工作簿") + badRow + QStringLiteral("，导入时会拒绝这样的数据包。")).toStdString());
    }
    report(2 * kPart, QStringLiteral("正在导出文本数据..."));
    std::vector<vantrel::archive::PackageEntry> entries{{gsDBFileName, copy}};
    DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds,
                         QStringLiteral("select distinct sProjID from tProjInfo where ") +
                             inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1")) + QStringLiteral(" order by sProjID"),
                         {selProjID});
    for (; !ds.eof(); ds.next()) {
        const QString id = ds.asString(QStringLiteral("sProjID"));
        const QString doc = TCommon::GetTextFileName(id, {}, gsTaskCode, module);
        if (QFileInfo(doc).isFile())
            entries.push_back({QFileInfo(doc).fileName(), doc});
    }
    const QString packing = QStringLiteral("正在进行数据打包...");
    report(3 * kPart, packing);
    try {
        vantrel::archive::writePackage(zovPath, entries, gsZipPassword, packageLimits(), isPackageEntryName,
                                       [&](double done) { report(3 * kPart + qRound(done * kPart), packing); });
    } catch (const vantrel::archive::ArchiveError& e) {
        if (!e.detail().isEmpty())
            recordClientError(kCaller, QStringLiteral("TfrmOutput.btnBeginClick"),
                              e.message() + QStringLiteral(" (") + e.detail() + QLatin1Char(')'));
        throw;
    }
    report(5 * kPart, QStringLiteral("导出完毕！"));
}

QString uniqueFolder(const QString& root, const QString& name)
{
    QString folder = root + QLatin1Char('/') + name;
    for (int k = 2; QFileInfo::exists(folder); ++k)
        folder = root + QLatin1Char('/') + name + QStringLiteral("(%1)").arg(k);
    return folder;
}

bool readPackage(const QString& zovPath, const QString& receiveRoot, const QString& module, bool forceUnreported, PackageRow& row,
                 const StepFn& step)
{
    // The unpacking takes the first 90 of 100 parts, entry by entry; the checks of the database the rest.
    const QString reading = QStringLiteral("正在读取...");
    const auto unpacked = [&](double done) {
        if (step)
            step(qRound(done * 90), 100, reading);
    };
    const QString name = QFileInfo(zovPath).fileName().chopped(qMin(4, int(QFileInfo(zovPath).fileName().size())));
    row = PackageRow{};
    row.packageName = name;
    row.folder = uniqueFolder(receiveRoot, name);
    try {
        vantrel::archive::extractPackage(zovPath, row.folder, gsZipPassword, isPackageEntryName, packageLimits(), unpacked);
    } catch (const vantrel::archive::ArchiveError& e) {
        if (!e.detail().isEmpty())
            recordClientError(kCaller, QStringLiteral("TfrmOutput.btnStep3importClick"),
                              e.message() + QStringLiteral(" (") + e.detail() + QLatin1Char(')'));
        throw;
    }
    const QString ignored = QStringLiteral("，无法导入，系统将忽略该数据文件！");
    auto refuse = [&](const QString& reason) {
        warn(QStringLiteral("对不起，文件【") + name + QStringLiteral("】") + reason + ignored);
        return false;
    };
    const QString dbPath = row.folder + QLatin1Char('/') + gsDBFileName;
    QString stored;
    for (const QString& file : QDir(row.folder).entryList(QDir::Files))
        if (file.compare(gsDBFileName, Qt::CaseInsensitive) == 0)
            stored = file;
    if (stored.isEmpty()) {
        warn(QStringLiteral("对不起，无法导入文件【") + name + QStringLiteral("】，系统将忽略该数据文件！"));
        return false;
    }
    if (stored != gsDBFileName)
        QFile::rename(row.folder + QLatin1Char('/') + stored, dbPath);
    try {
        Heartbeat heartbeat(step, 90, 100, reading);
        PackageDatabase guarded(dbPath, [&heartbeat] { heartbeat(); });
        Connection& pkg = guarded.cn;
        const QString foreign = foreignSchemaObject(pkg);
        if (!foreign.isEmpty())
            return refuse(QStringLiteral("中含有不允许的数据库对象【") + foreign.left(40) + QStringLiteral("】"));
        if (!packageIntact(pkg))
            return refuse(QStringLiteral("中的数据库已损坏"));
        for (const char* table : {"tProjInfo", "tDataStatus", "tProjYear"})
            if (!pkg.hasTable(QString::fromLatin1(table)))
                return refuse(QStringLiteral("不是本系统的数据文件"));
        if (holdsOtherModule(pkg, module))
            return refuse(QStringLiteral("中的数据不是") + moduleTip(module) + QStringLiteral("的数据"));
        DataSet top(&pkg);
        top.open(QStringLiteral("select p.sProjID, p.sProjName, s.sDataStatus from tProjInfo p, tDataStatus s "
                                "where p.sProjID=s.sProjID and p.iYearLX=s.iYearLX and p.iYearLX=?1 "
                                "and length(p.sProjID)=(select min(length(sProjID)) from tProjInfo)") +
                     (forceUnreported ? QString() : QStringLiteral(" and substr(s.sDataStatus,5,1)='1'")) +
                     QStringLiteral(" order by p.sProjID limit 1"),
                 {giYearLX});
        if (top.eof()) {
            const QVariant sameYear = pkg.scalar(QStringLiteral("select 1 from tProjInfo where iYearLX=? limit 1"), {giYearLX});
            if (!sameYear.isValid())
                return refuse(QStringLiteral("中的验收年度信息（") +
                              pkg.scalar(QStringLiteral("select iYearLX from tProjInfo limit 1")).toString() +
                              QStringLiteral("年）与当前工作的验收年度（") + QString::number(giYearLX) +
                              QStringLiteral("年）不一致"));
            // A top project that no status row matches, or a status that cannot be read, is named
            // as what it is rather than taken for one not reported.
            const QString badRow = foreignRowID(pkg, QString(), moduleTables(module));
            if (!badRow.isEmpty())
                return refuse(badRow);
            const QString badStatus = invalidStatusValue(pkg);
            if (!badStatus.isEmpty())
                return refuse(badStatus);
            if (forceUnreported)
                return refuse(QStringLiteral("中没有任何项目（课题）信息"));
            return refuse(QStringLiteral("中项目（课题）尚未上报"));
        }
        row.projID = top.asString(QStringLiteral("sProjID"));
        if (!isValidProjectID(row.projID))
            return refuse(QStringLiteral("中的项目（课题）编号【") + row.projID + QStringLiteral("】无效"));
        const QString badRow = refusedRow(pkg, row.projID, moduleTables(module));
        if (!badRow.isEmpty())
            return refuse(badRow);
        row.projName = top.asString(QStringLiteral("sProjName"));
        row.level = TCommon::GetProjTypeByID(row.projID);
        row.reported = TCommon::PaddedDataStatus(top.asString(QStringLiteral("sDataStatus"))).at(4) == QLatin1Char('1');
        if (step)
            step(100, 100, reading);
    } catch (const vantrel::db::DbError& e) {
        recordClientError(kCaller, QStringLiteral("TfrmOutput.btnStep3importClick"), e.message());
        return refuse(unreadableReason(e));
    }
    return true;
}

QString importPackage(const PackageRow& row, const QString& module, const StepFn& step)
{
    if (!isValidProjectID(row.projID))
        return refusedState(row, {QStringLiteral("项目（课题）编号无效。")});
    Merge merge = mergeOf(row, module);
    CheckedPackage package;
    std::optional<Refusal> refusal = recheckPackage(row, module, merge.tables, package, step);
    if (!refusal)
        refusal = checkWorkbookTakes(merge.id, module, package);
    if (refusal)
        return refusedState(row, *refusal);
    // Only the documents the import takes are checked, each a step of the import's progress.
    const std::vector<QString> documents = documentsToStage(row, package.projects, merge);
    ImportProgress progress(step, documents.size(), merge.tables.size());
    refusal = unopenableDocument(documents, progress);
    if (refusal)
        return refusedState(row, *refusal);
    stageAndMerge(documents, merge, progress);
    const QString state = finishDocuments(merge);
    progress.finish();
    return state;
}

} // namespace PackageExchange
