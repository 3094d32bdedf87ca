#include "ImportJournal.h"

#include "Database.h"
#include "ErrorLog.h"
#include "SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>

using vantrel::db::Connection;
using vantrel::db::identifier;
using vantrel::db::RowReader;

namespace {

const QByteArray kHeader = "VANTREL-IMPORT 1";

bool hasMainTable(Connection& cn, const QString& table)
{
    return cn.scalar(QStringLiteral("select 1 from main.sqlite_master where type='table' and name=? collate nocase"), {table})
        .isValid();
}

bool readJournal(const QString& path, const QString& folder, ImportJournal& journal)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.isEmpty() || lines.first() != kHeader)
        return false;
    const QDir dir(folder);
    for (const QByteArray& line : lines.mid(1)) {
        const QList<QByteArray> parts = line.split('\t');
        const QString value = parts.size() > 1 ? QString::fromUtf8(parts[1]) : QString();
        if (parts[0] == "project")
            journal.projID = value;
        else if (parts[0] == "year")
            journal.yearLX = value.toInt();
        else if (parts[0] == "module")
            journal.module = value;
        else if (parts[0] == "table")
            journal.tables << value;
        else if (parts[0] == "fingerprint")
            journal.fingerprint = parts.size() > 1 ? parts[1] : QByteArray();
        else if (parts[0] == "document" && parts.size() > 2)
            journal.documents.emplace_back(dir.absoluteFilePath(value), dir.absoluteFilePath(QString::fromUtf8(parts[2])));
    }
    return !journal.projID.isEmpty() && !journal.fingerprint.isEmpty();
}

} // namespace

QString importJournalPath(const QString& workbookFolder)
{
    return workbookFolder + QStringLiteral("/PackageImport.journal");
}

QByteArray subtreeFingerprint(Connection& cn, const ImportJournal& journal)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const QString subtree = QStringLiteral(" where substr(sProjID,1,%1)=?1").arg(journal.projID.size());
    const QString inYear = subtree + QStringLiteral(" and iYearLX=?2");
    std::vector<std::pair<QString, QVariantList>> queries = {
        {QStringLiteral("select * from main.tProjInfo") + inYear, {journal.projID, journal.yearLX}},
        {QStringLiteral("select * from main.tDataStatus") + inYear + QStringLiteral(" and sModuleCode=?3"),
         {journal.projID, journal.yearLX, journal.module}},
        {QStringLiteral("select * from main.tProjYear") + inYear, {journal.projID, journal.yearLX}},
    };
    for (const QString& table : journal.tables)
        if (hasMainTable(cn, table))
            queries.push_back({QStringLiteral("select * from main.") + identifier(table) + subtree, {journal.projID}});
    for (const auto& [sql, params] : queries) {
        RowReader rows(cn, sql + QStringLiteral(" order by rowid"), params);
        for (; !rows.eof(); rows.next()) {
            for (int i = 0; i < rows.fieldCount(); ++i) {
                const QVariant value = rows.value(i);
                hash.addData(value.isNull() ? QByteArray("\x01") : value.toString().toUtf8());
                hash.addData(QByteArray("\x1f"));
            }
            hash.addData(QByteArray("\x1e"));
        }
        hash.addData(QByteArray("\x1d"));
    }
    return hash.result().toHex();
}

void writeImportJournal(const QString& workbookFolder, const ImportJournal& journal)
{
    const QDir dir(workbookFolder);
    QByteArray text = kHeader + '\n';
    text += "project\t" + journal.projID.toUtf8() + '\n';
    text += "year\t" + QByteArray::number(journal.yearLX) + '\n';
    text += "module\t" + journal.module.toUtf8() + '\n';
    for (const QString& table : journal.tables)
        text += "table\t" + table.toUtf8() + '\n';
    text += "fingerprint\t" + journal.fingerprint + '\n';
    for (const auto& [staged, target] : journal.documents)
        text += "document\t" + dir.relativeFilePath(staged).toUtf8() + '\t' + dir.relativeFilePath(target).toUtf8() + '\n';
    QString error;
    if (!vantrel::writeFileSafely(importJournalPath(workbookFolder), text, &error))
        throw std::runtime_error(error.toStdString());
}

QStringList completeStagedDocuments(const ImportJournal& journal)
{
    QStringList failed;
    for (const auto& [staged, target] : journal.documents) {
        if (!QFileInfo::exists(staged))
            continue; // renamed already
        // A plain rename: the staged copy is already on the disk, and one that cannot be renamed
        // now stays for the next login to finish.
        if (std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(target).constData()) != 0)
            failed << target;
    }
    return failed;
}

void discardStagedDocuments(const ImportJournal& journal)
{
    for (const auto& [staged, target] : journal.documents)
        QFile::remove(staged);
}

bool finishInterruptedImport(const QString& workbookFolder, Connection& cn)
{
    const QString path = importJournalPath(workbookFolder);
    if (!QFileInfo::exists(path))
        return false;
    ImportJournal journal;
    if (!readJournal(path, workbookFolder, journal)) {
        // A journal that was never completed: the import had not reached its commit.
        QFile::remove(path);
        return true;
    }
    if (subtreeFingerprint(cn, journal) == journal.fingerprint) {
        const QStringList failed = completeStagedDocuments(journal);
        if (!failed.isEmpty()) {
            recordClientError(QStringLiteral("TfrmOutput"), QStringLiteral("TfrmOutput.ImportPackageData"),
                              QStringLiteral("报告文档未能导入：") + failed.join(QStringLiteral("、")));
            return true; // kept: the next login tries again
        }
    } else {
        discardStagedDocuments(journal);
    }
    QFile::remove(path);
    return true;
}
