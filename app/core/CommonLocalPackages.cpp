// Local backup packages of one project (TCommon): the statement tables or the report document of a
// project restored from its package under ZovLocalBase, after its checksum has been compared.
#include "Common.h"

#include "Datam.h"
#include "ErrorLog.h"
#include "Package.h"
#include "ProgramFolder.h"
#include "Progress.h"
#include "PublicVar.h"
#include "SafeFile.h"
#include "ReceiveFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kCaller = QStringLiteral("COMMON");

QString receiveFolder()
{
    return ownReceiveFolder();
}

// Deletes the folder with its contents, then recreates it empty, creating any missing parents too.
void renewFolder(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

bool endsWithNoCase(const QString& name, const QString& suffix) { return name.endsWith(suffix, Qt::CaseInsensitive); }

} // namespace

// Task and module codes are appended without a separator. For example, task "T", module "M" and
// project "P" give "UserData/<workbook>/ZovLocalBaseTM/P/M_P.zovb".
QString TCommon::GetLocalBackFileName(const QString& sProjID, const QString& sTaskCode, const QString& sModuleCode)
{
    return programPath(QStringLiteral("UserData/") + gsWorkBook + QStringLiteral("/ZovLocalBase") + sTaskCode + sModuleCode +
                       QLatin1Char('/') + sProjID + QLatin1Char('/') + sModuleCode + QLatin1Char('_') + sProjID +
                       QStringLiteral(".zovb"));
}

bool TCommon::CheckLocalZipCode(const QString& sSvrCode, const QString& sLocalFileName)
{
    try {
        // Gives true only for an existing regular file whose CRC text equals sSvrCode exactly, so
        // the case and width must match GetCRC32File's uppercase form; any exception gives false.
        return QFileInfo(sLocalFileName).isFile() && GetCRC32File(sLocalFileName) == sSvrCode;
    } catch (...) {
        return false;
    }
}

void TCommon::GetDBfromLocal(const QString& sProjID, const QString& sSvrCode, const QString& sTaskCode,
                             const QString& sModuleCode, const QString& sContentCode, const QString& sDataTypeCode,
                             const QString& sOtherCode, int& iResult)
{
    const QString package = GetLocalBackFileName(sProjID, sTaskCode, sModuleCode);
    // 0 means the package is missing or its code does not match and nothing was touched; 1 means
    // the import finished; -1 means an error was logged.
    iResult = 0;
    if (!QFileInfo(package).isFile() || !CheckLocalZipCode(sSvrCode, package))
        return;
    const QString folder = receiveFolder();
    try {
        renewFolder(folder);
        // Only .mdb entries are extracted, and only the first one listed is attached.
        const QStringList names = vantrel::archive::extractPackage(package, folder, gsZipPassword, [](const QString& name) {
            return endsWithNoCase(name, QStringLiteral(".mdb"));
        });
        if (names.isEmpty())
            throw std::runtime_error("备份包中没有数据库");
        QString sql = QStringLiteral("select sTableName from tDataTableList where sTaskCode=?");
        QVariantList params{sTaskCode};
        const std::pair<const char*, QString> filters[] = {{"sModuleCode", sModuleCode}, {"sContentCode", sContentCode},
                                                           {"sDataTypeCode", sDataTypeCode}, {"sOtherCode", sOtherCode}};
        // A code of "*" means any value and adds no condition. For example, module "M" with the
        // other three codes "*" gives "... where sTaskCode=? and sModuleCode=?" with the
        // parameters {task, "M"}.
        for (const auto& [column, value] : filters) {
            if (value != QLatin1String("*")) {
                sql += QStringLiteral(" and %1=?").arg(QString::fromLatin1(column));
                params << value;
            }
        }
        // The list of tables comes from the library connection cnLib, while the rows are copied on
        // cn.
        vantrel::db::DataSet tables(&Datam->cnLib);
        ExecSQLQuery(tables, sql, params);
        const int total = tables.recordCount();
        ProgressRun progress(QStringLiteral("正在导入数据, 请稍候..."), total);
        vantrel::db::Connection& cn = Datam->cn;
        // The extracted database is attached under the schema "localpkg", so each table can be
        // copied with a single SQL statement.
        cn.attach(folder + QLatin1Char('/') + names.first(), QStringLiteral("localpkg"));
        try {
            vantrel::db::Transaction t(cn);
            int done = 0;
            for (; !tables.eof(); tables.next()) {
                const QString table = tables.asString(QStringLiteral("sTableName"));
                // Double quotes inside the name are doubled so it stays one quoted identifier; for
                // example, a"b becomes "a""b".
                const QString quotedTable = QLatin1Char('"') + QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                                            QLatin1Char('"');
                // The project's existing rows are deleted first so the insert does not duplicate
                // them. "select *" requires both schemas to have the same columns in the same
                // order.
                cn.execute(QStringLiteral("delete from main.%1 where sProjID=?").arg(quotedTable), {sProjID});
                cn.execute(QStringLiteral("insert into main.%1 select * from localpkg.%1 where sProjID=?").arg(quotedTable),
                           {sProjID});
                ++done;
                progress.step(QStringLiteral("已导入%1项,共有%2项需导入.").arg(done).arg(total));
            }
            // commit is reached only after every listed table has been copied.
            t.commit();
        } catch (...) {
            // The schema is detached before rethrowing, so an error does not leave it attached;
            // the outer catch then sets -1.
            cn.detach(QStringLiteral("localpkg"));
            throw;
        }
        cn.detach(QStringLiteral("localpkg"));
        progress.setCaption(QStringLiteral("导入完毕,准备下一步操作, 请稍候..."));
        iResult = 1;
    } catch (...) {
        iResult = -1;
        RecordClientError(kCaller, QStringLiteral("TCommon.GetDBfromLocal"), exceptionText(std::current_exception()));
    }
    // Runs after success and after failure; only files directly in the folder are removed, and
    // subfolders stay.
    for (const QString& file : QDir(folder).entryList(QDir::Files))
        QFile::remove(folder + QLatin1Char('/') + file);
}

// Uses the same result codes as GetDBfromLocal; the last two parameters are ignored.
void TCommon::GetLocalTextFile(const QString& sProjID, const QString& sSvrCode, const QString& sTaskCode,
                               const QString& sModuleCode, const QString&, const QString&, int& iResult)
{
    const QString package = GetLocalBackFileName(sProjID, sTaskCode, sModuleCode);
    iResult = 0;
    if (!QFileInfo(package).isFile() || !CheckLocalZipCode(sSvrCode, package))
        return;
    const QString folder = receiveFolder();
    const QString document = GetTextFileName(sProjID, {}, sTaskCode, sModuleCode);
    const QString documentName = QFileInfo(document).fileName();
    try {
        renewFolder(folder);
        // Each .ZOV entry is itself a package, which is extracted again below with the same
        // password.
        const QStringList inner = vantrel::archive::extractPackage(package, folder, gsZipPassword, [](const QString& name) {
            return endsWithNoCase(name, QStringLiteral(".ZOV"));
        });
        ProgressRun progress(QStringLiteral("正在进行解压缩操作..."), static_cast<int>(inner.size()));
        int done = 0;
        for (const QString& name : inner) {
            // Only this project's document is replaced: unpacked beside it, then renamed over it.
            const QString unpacked = folder + QStringLiteral("/doc");
            // Recreated for each inner package, so a document from an earlier one cannot be copied
            // again.
            renewFolder(unpacked);
            const QStringList docs = vantrel::archive::extractPackage(
                folder + QLatin1Char('/') + name, unpacked, gsZipPassword,
                [&](const QString& entry) { return entry.compare(documentName, Qt::CaseInsensitive) == 0; });
            if (!docs.isEmpty()) {
                QDir().mkpath(GetTextFileDir(sProjID, sTaskCode, sModuleCode));
                QString error;
                // When several inner packages hold the document, the copy from the last one wins.
                if (!vantrel::copyFileSafely(unpacked + QLatin1Char('/') + docs.first(), document, &error))
                    throw std::runtime_error(error.toStdString());
            }
            ++done;
            progress.step(QStringLiteral("已解压%1项,共有%2项需解压.").arg(done).arg(inner.size()));
        }
        // Set to 1 even when no inner package held the document.
        iResult = 1;
    } catch (...) {
        iResult = -1;
        RecordClientError(kCaller, QStringLiteral("TCommon.GetLocalTextFile"), exceptionText(std::current_exception()));
    }
    // Afterwards the whole receive folder is emptied, including the doc subfolder.
    renewFolder(folder);
}
