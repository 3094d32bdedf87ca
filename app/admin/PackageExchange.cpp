#include "PackageExchange.h"

#include "Common.h"
#include "Datam.h"
#include "ErrorLog.h"
#include "Package.h"
#include "ProgramFolder.h"
#include "ProjInfo.h"
#include "ProjectLevels.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "SafeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

using vantrel::db::Connection;
using vantrel::db::DataSet;
using vantrel::db::Transaction;

namespace PackageExchange {

namespace {

const QString kCaller = QStringLiteral("TfrmOutput");
const QString kPackageAlias = QStringLiteral("pkg");

QString identifier(const QString& name) { return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); }

struct StatementTable {
    QString name;
    QString module;
};

// The statement tables of the library's table list (content code not "F"), in table order.
std::vector<StatementTable> statementTables()
{
    DataSet ds(&Datam->cnLib);
    Common->ExecSQLQuery(ds, QStringLiteral("select sTableName, sModuleCode from tDataTableList where sContentCode<>'F' "
                                            "order by iTableID"));
    std::vector<StatementTable> tables;
    for (; !ds.eof(); ds.next())
        tables.push_back({ds.asString(QStringLiteral("sTableName")), ds.asString(QStringLiteral("sModuleCode"))});
    return tables;
}

QStringList columnsOf(Connection& cn, const QString& schema, const QString& table)
{
    DataSet ds(&cn);
    ds.open(QStringLiteral("select name from pragma_table_info(?, ?)"), {table, schema});
    QStringList names;
    for (; !ds.eof(); ds.next())
        names << ds.asString(QStringLiteral("name"));
    return names;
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

// Copies `source` over `target` whole: the old file stays as it was until the new one is on the disk.
void replaceFile(const QString& source, const QString& target)
{
    QString error;
    if (!vantrel::copyFileSafely(source, target, &error))
        throw std::runtime_error(error.toStdString());
}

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
    // Codes are letters and digits; the codes of 子课题 and 任务 follow a "-".
    static const QRegularExpression chars(QStringLiteral("^[0-9A-Za-z-]+$"));
    const ProjectLevel* level = projectLevelOf(id);
    return level && level->level != ProjLevel::Root && chars.match(id).hasMatch();
}

bool isPackageEntryName(const QString& name)
{
    if (name.compare(gsDBFileName, Qt::CaseInsensitive) == 0)
        return true;
    static const QRegularExpression doc(QStringLiteral("^[NMP]_([0-9A-Z-]+)\\.DOC$"),
                                        QRegularExpression::CaseInsensitiveOption);
    const auto match = doc.match(name);
    return match.hasMatch() && isValidProjectID(match.captured(1));
}

QString proposeFileName(const QString& module, int yearLX, const QString& id, const QString& name, bool reported)
{
    QString file = moduleTip(module) + QStringLiteral("_验收年度") + QString::number(yearLX) + QLatin1Char('_') +
                   id.trimmed() + QLatin1Char('_') + name.trimmed();
    if (!reported && id.trimmed().size() > 8)
        file = QStringLiteral("非上报数据_") + file;
    return file;
}

QString exportPathOf(const QString& chosen)
{
    const QString name = chosen.trimmed();
    return name.endsWith(QStringLiteral(".zov")) ? name : name + QStringLiteral(".zov");
}

void ExportDataCreate(const QString& target, const QString& selProjID, const QString& module)
{
    QFile::remove(target);
    try {
        Datam->cn.backupTo(target);
        const std::vector<StatementTable> tables = statementTables();
        Connection copy;
        copy.open(target);
        // A scratch copy: a failure discards it whole, so it needs no journal and no waits for the disk.
        copy.execute(QStringLiteral("PRAGMA journal_mode=MEMORY"));
        copy.execute(QStringLiteral("PRAGMA synchronous=OFF"));
        {
            const QString outside = QStringLiteral(" substr(sProjID,1,%1)<>?1").arg(selProjID.size());
            const QVariantList params{selProjID, giYearLX, module};
            Transaction t(copy);
            copy.execute(QStringLiteral("delete from tProjInfo where") + outside + QStringLiteral(" or iYearLX<>?2"), params.mid(0, 2));
            copy.execute(QStringLiteral("delete from tDataStatus where") + outside +
                             QStringLiteral(" or iYearLX<>?2 or sModuleCode<>?3"), params);
            copy.execute(QStringLiteral("delete from tProjYear where") + outside + QStringLiteral(" or iYearLX<>?2"), params.mid(0, 2));
            copy.execute(QStringLiteral("delete from tLogs"));
            QStringList dropped;
            for (const StatementTable& table : tables) {
                if (table.module.compare(module, Qt::CaseInsensitive) == 0) {
                    copy.execute(QStringLiteral("delete from ") + identifier(table.name) + QStringLiteral(" where") + outside,
                                 {selProjID});
                } else {
                    copy.execute(QStringLiteral("drop table if exists ") + identifier(table.name));
                    dropped << table.name;
                }
            }
            dropViewsUsing(copy, dropped);
            t.commit();
        }
        copy.execute(QStringLiteral("vacuum"));
    } catch (...) {
        recordClientError(kCaller, QStringLiteral("TfrmOutput.ExportDataCreate"), exceptionText(std::current_exception()));
        QFile::remove(target);
        throw;
    }
}

void exportPackage(const QString& selProjID, const QString& module, const QString& zovPath, const StepFn& step)
{
    auto report = [&](int position, const QString& status) {
        if (step)
            step(position, status);
    };
    report(1, QStringLiteral("正在导出报表数据..."));
    const QString copy = programPath(QStringLiteral("DataBackup/")) + gsDBFileName;
    try {
        ExportDataCreate(copy, selProjID, module);
    } catch (const std::exception&) {
        throw std::runtime_error("对不起，导出数据失败！");
    }
    report(2, QStringLiteral("正在导出文本数据..."));
    std::vector<vantrel::archive::PackageEntry> entries{{gsDBFileName, copy}};
    DataSet ds(&Datam->cn);
    Common->ExecSQLQuery(ds, QStringLiteral("select distinct sProjID from tProjInfo where substr(sProjID,1,%1)=? order by sProjID")
                                 .arg(selProjID.size()),
                         {selProjID});
    for (; !ds.eof(); ds.next()) {
        const QString id = ds.asString(QStringLiteral("sProjID"));
        const QString doc = TCommon::GetTextFileName(id, {}, gsTaskCode, module);
        if (QFileInfo(doc).isFile())
            entries.push_back({QFileInfo(doc).fileName(), doc});
    }
    report(3, QStringLiteral("正在进行数据打包..."));
    vantrel::archive::writePackage(zovPath, entries, gsZipPassword);
    report(5, QStringLiteral("导出完毕！"));
}

QString uniqueFolder(const QString& root, const QString& name)
{
    QString folder = root + QLatin1Char('/') + name;
    for (int k = 2; QFileInfo::exists(folder); ++k)
        folder = root + QLatin1Char('/') + name + QStringLiteral("(%1)").arg(k);
    return folder;
}

bool readPackage(const QString& zovPath, const QString& receiveRoot, const QString& module, bool forceUnreported,
                 PackageRow& row)
{
    const QString name = QFileInfo(zovPath).fileName().chopped(qMin(4, int(QFileInfo(zovPath).fileName().size())));
    row = PackageRow{};
    row.packageName = name;
    row.folder = uniqueFolder(receiveRoot, name);
    vantrel::archive::extractPackage(zovPath, row.folder, gsZipPassword, isPackageEntryName);
    const QString ignored = QStringLiteral("，无法导入，系统将忽略该数据文件！");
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
    Connection pkg;
    try {
        pkg.open(dbPath);
        for (const char* table : {"tProjInfo", "tDataStatus", "tProjYear"})
            if (!pkg.hasTable(QString::fromLatin1(table)))
                throw vantrel::db::DbError(QString());
    } catch (const vantrel::db::DbError&) {
        warn(QStringLiteral("对不起，文件【") + name + QStringLiteral("】不是本系统的数据文件") + ignored);
        return false;
    }
    if (pkg.scalar(QStringLiteral("select 1 from tDataStatus where sModuleCode<>? and iYearLX=? limit 1"), {module, giYearLX})
            .isValid()) {
        warn(QStringLiteral("对不起，文件【") + name + QStringLiteral("】中的数据不是") + moduleTip(module) + QStringLiteral("的数据") +
             ignored);
        return false;
    }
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
            warn(QStringLiteral("对不起，文件【") + name + QStringLiteral("】中的验收年度信息（") +
                 pkg.scalar(QStringLiteral("select iYearLX from tProjInfo limit 1")).toString() +
                 QStringLiteral("年）与当前工作的验收年度（") + QString::number(giYearLX) + QStringLiteral("年）不一致") + ignored);
        else if (forceUnreported)
            warn(QStringLiteral("对不起，文件【") + name + QStringLiteral("】中没有任何项目（课题）信息") + ignored);
        else
            warn(QStringLiteral("对不起，文件【") + name + QStringLiteral("】中项目（课题）尚未上报") + ignored);
        return false;
    }
    row.projID = top.asString(QStringLiteral("sProjID"));
    if (!isValidProjectID(row.projID)) {
        warn(QStringLiteral("对不起，文件【") + name + QStringLiteral("】中的项目（课题）编号【") + row.projID +
             QStringLiteral("】无效") + ignored);
        return false;
    }
    row.projName = top.asString(QStringLiteral("sProjName"));
    row.level = TCommon::GetProjTypeByID(row.projID);
    row.reported = TCommon::PaddedDataStatus(top.asString(QStringLiteral("sDataStatus"))).at(4) == QLatin1Char('1');
    return true;
}

QString importPackage(const PackageRow& row, const QString& module, const StepFn& step)
{
    const QString id = row.projID;
    const QString level = row.level;
    const QString dbPath = row.folder + QLatin1Char('/') + gsDBFileName;
    auto refuse = [&](const QString& reason, bool show) {
        const QString text = QStringLiteral("无法导入") + level + QStringLiteral("【") + id + QStringLiteral("】的数据，原因：") + reason;
        if (show)
            errorBox(text);
        return QStringLiteral("未导入，") + text;
    };
    if (!isValidProjectID(id))
        return refuse(QStringLiteral("项目（课题）编号无效。"), true);

    Connection pkg;
    pkg.open(dbPath);
    DataSet top(&pkg);
    top.open(QStringLiteral("select * from tProjInfo where sProjID=? and iYearLX=?"), {id, giYearLX});
    if (top.eof())
        return refuse(QStringLiteral("文件中没有该项目（课题）。"), true);
    const int packageFlag = top.asInteger(QStringLiteral("iBaseFlag"));
    const QVariant localFlag =
        Datam->cn.scalar(QStringLiteral("select iBaseFlag from tProjInfo where sProjID=? limit 1"), {id});
    if (localFlag.isValid() && localFlag.toInt() != packageFlag)
        return refuse(QStringLiteral("文件中的填报类型为") + flagName(packageFlag) + QStringLiteral("，而系统中的填报类型为") +
                          flagName(localFlag.toInt()) + QStringLiteral("。"),
                      true);

    TProjInfo record(top.asString(QStringLiteral("sOldProjID")), id, top.asString(QStringLiteral("sProjName")), giYearLX,
                     QString(), top.asString(QStringLiteral("sProjIDZX")), packageFlag, 0, 0,
                     top.hasField(QStringLiteral("sClassLevel")) ? top.asString(QStringLiteral("sClassLevel")) : QString(),
                     top.hasField(QStringLiteral("iClassPeriodFlag")) ? top.asInteger(QStringLiteral("iClassPeriodFlag")) : 0,
                     top.hasField(QStringLiteral("iClassPeriodYear")) ? top.asInteger(QStringLiteral("iClassPeriodYear")) : 0,
                     top.hasField(QStringLiteral("iClassPeriodMonth")) ? top.asInteger(QStringLiteral("iClassPeriodMonth")) : 0);
    top.close();
    pkg.close();
    if (record.CheckProjLevel() != 1)
        return refuse(QStringLiteral("当前工作簿验收年度中存在跨级项目（课题），请建立完整的级次再导入数据。"), false);
    for (QString ancestor = TCommon::GetParentProjID(id); !ancestor.isEmpty(); ancestor = TCommon::GetParentProjID(ancestor)) {
        const int reported = record.IsReported(ancestor, module);
        if (reported == 1)
            return refuse(QStringLiteral("上级[") + ancestor + QStringLiteral("]已经上报，不允许在已上报的项目（课题）下再导入数据。"), true);
        if (reported == -1)
            break;
    }
    if (record.CheckBaseLevel() != 1)
        return refuse(QStringLiteral("当前工作簿数据存在基础数据冲突。"), true);

    // The merge: the subtree's rows replaced in one transaction, with the package attached.
    const std::vector<StatementTable> all = statementTables();
    std::vector<QString> tables;
    for (const StatementTable& t : all)
        if (t.module.compare(module, Qt::CaseInsensitive) == 0)
            tables.push_back(t.name);
    int position = 0;
    auto advance = [&](const QString& status) {
        if (step)
            step(++position, status);
    };
    const QString subtree = QStringLiteral(" where substr(sProjID,1,%1)=?1").arg(id.size());
    Connection& cn = Datam->cn;
    try {
        cn.attach(dbPath, kPackageAlias);
        try {
            Transaction t(cn);
            auto copyRows = [&](const QString& table, const QString& condition, const QVariantList& params) {
                const QStringList packageColumns = columnsOf(cn, kPackageAlias, table);
                if (packageColumns.isEmpty())
                    return; // a table the package lacks
                QStringList columns;
                for (const QString& c : columnsOf(cn, QStringLiteral("main"), table))
                    if (packageColumns.contains(c, Qt::CaseInsensitive))
                        columns << identifier(c);
                const QString list = columns.join(QLatin1Char(','));
                cn.execute(QStringLiteral("insert into main.%1 (%2) select %2 from %3.%1").arg(identifier(table), list, kPackageAlias) +
                               condition,
                           params);
            };
            const QString inYear = subtree + QStringLiteral(" and iYearLX=?2");
            cn.execute(QStringLiteral("delete from main.tProjInfo") + inYear, {id, giYearLX});
            cn.execute(QStringLiteral("delete from main.tDataStatus") + inYear + QStringLiteral(" and sModuleCode=?3"),
                       {id, giYearLX, module});
            cn.execute(QStringLiteral("delete from main.tProjYear") + inYear, {id, giYearLX});
            for (const QString& table : tables) {
                if (cn.hasTable(table))
                    cn.execute(QStringLiteral("delete from main.") + identifier(table) + subtree, {id});
                advance(QStringLiteral("导入中"));
            }
            if (cn.hasTable(QStringLiteral("tLogs")))
                cn.execute(QStringLiteral("delete from main.tLogs") + subtree, {id});
            copyRows(QStringLiteral("tProjInfo"), inYear, {id, giYearLX});
            copyRows(QStringLiteral("tDataStatus"), inYear + QStringLiteral(" and sModuleCode=?3"), {id, giYearLX, module});
            copyRows(QStringLiteral("tProjYear"), inYear, {id, giYearLX});
            for (const QString& table : tables) {
                if (cn.hasTable(table))
                    copyRows(table, subtree, {id});
                advance(QStringLiteral("导入中"));
            }
            t.commit();
        } catch (...) {
            cn.detach(kPackageAlias);
            throw;
        }
        cn.detach(kPackageAlias);
    } catch (...) {
        const QString error = exceptionText(std::current_exception());
        recordClientError(kCaller, QStringLiteral("TfrmOutput.ImportPackageData"), error);
        return QStringLiteral("未导入，") + error;
    }

    // The report documents of the package's projects replace the local ones.
    QStringList failed;
    const QStringList files = QDir(row.folder).entryList(QDir::Files);
    Connection reread;
    reread.open(dbPath);
    DataSet projects(&reread);
    projects.open(QStringLiteral("select distinct sProjID from tProjInfo where iYearLX=? order by sProjID"), {giYearLX});
    for (; !projects.eof(); projects.next()) {
        const QString project = projects.asString(QStringLiteral("sProjID"));
        const QString wanted = module + QLatin1Char('_') + project + QStringLiteral(".DOC");
        for (const QString& file : files) {
            if (file.compare(wanted, Qt::CaseInsensitive) != 0 || !isValidProjectID(project) || !project.startsWith(id))
                continue;
            const QString target = TCommon::GetTextFileName(project, {}, gsTaskCode, module);
            QDir().mkpath(QFileInfo(target).absolutePath());
            try {
                replaceFile(row.folder + QLatin1Char('/') + file, target);
            } catch (const std::exception& e) {
                recordClientError(kCaller, QStringLiteral("TfrmOutput.ImportPackageData"), QString::fromUtf8(e.what()));
                failed << file;
            }
        }
        advance(QStringLiteral("导入中"));
    }
    if (!failed.isEmpty())
        return QStringLiteral("完成，报告文档未能导入：") + failed.join(QStringLiteral("、"));
    return QStringLiteral("完成");
}

} // namespace PackageExchange
