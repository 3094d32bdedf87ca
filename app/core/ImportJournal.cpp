/*
 * Implements the import journal and recovery after an interrupted import. The journal is text: a
 * header line, then tab-separated key and value lines, with document paths stored relative to the
 * workbook folder. Whether an import was committed is read from the database header's user version
 * (the marker) or, for older journals, from a digest of the subtree's rows. The expected order is
 * writeImportJournal before staging, markImportCommitted inside the rows' transaction, then
 * completeStagedDocuments, and removing the journal last. finishInterruptedImport replays that
 * order from whatever point a crash left it at.
 */
#include "ImportJournal.h"
#include "ProjectLevels.h"

#include "Database.h"
#include "ErrorLog.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <limits>

using vantrel::db::Connection;
using vantrel::db::identifier;
using vantrel::db::RowReader;

namespace {

// A file whose first line differs from this header is treated as damaged.
const QByteArray kHeader = "VANTREL-IMPORT 1";
const QString kCaller = QStringLiteral("TfrmOutput");
const QString kOperation = QStringLiteral("TfrmOutput.ImportPackageData");

bool hasMainTable(Connection& cn, const QString& table)
{
    // Looks only in the main schema and matches the name case-insensitively.
    return cn.scalar(QStringLiteral("select 1 from main.sqlite_master where type='table' and name=? collate nocase"), {table})
        .isValid();
}

bool readJournal(const QString& path, const QString& folder, ImportJournal& journal)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // A trailing newline produces an empty last line, which matches no key. An empty file splits
    // into a single empty line and fails the header check.
    const QList<QByteArray> lines = f.readAll().split('\n');
    if (lines.isEmpty() || lines.first() != kHeader)
        return false;
    const QDir dir(folder);
    for (const QByteArray& line : lines.mid(1)) {
        const QList<QByteArray> parts = line.split('\t');
        const QString value = parts.size() > 1 ? QString::fromUtf8(parts[1]) : QString();
        // Unknown keys are ignored. Repeated single-valued keys keep their last value, while
        // "table" accumulates. A line without a tab gives an empty value, and parts[0] always
        // exists because split returns at least one element.
        if (parts[0] == "project")
            journal.projID = value;
        else if (parts[0] == "year")
            journal.yearLX = value.toInt();
        else if (parts[0] == "module")
            journal.module = value;
        else if (parts[0] == "table")
            journal.tables << value;
        else if (parts[0] == "marker")
            journal.marker = value.toInt();
        else if (parts[0] == "fingerprint")
            journal.fingerprint = parts.size() > 1 ? parts[1] : QByteArray();
        else if (parts[0] == "document" && parts.size() > 2)
            journal.documents.emplace_back(dir.absoluteFilePath(value), dir.absoluteFilePath(QString::fromUtf8(parts[2])));
    }
    // A journal is usable only with a project and a way to tell whether it committed: a nonzero
    // marker or a fingerprint. A non-numeric marker reads as 0.
    return !journal.projID.isEmpty() && (journal.marker != 0 || !journal.fingerprint.isEmpty());
}

qint32 userVersion(Connection& cn)
{
    return cn.scalar(QStringLiteral("PRAGMA main.user_version")).toInt();
}

// Logs `text` and tells the user.
void report(const QString& text)
{
    recordClientError(kCaller, kOperation, text);
    vantrel::prompts().message(vantrel::MessageKind::Warning, gsSystemTitle, text);
}

// Removes the documents that an import staged in the document folders of the workbook in
// `workbookFolder` (module + "_" + project ID + ".DOC.new", and the part file of a copy cut short),
// which a damaged journal no longer lists. Returns how many were removed.
int removeStagedDocumentsIn(const QString& workbookFolder)
{
    // Matches, for example, "M_AB-12.DOC.new" and "M_AB-12.DOC.new.part", but not a lowercase
    // project ID. The captured module must equal the folder's own, so an "N_" file found in DOC/M
    // is kept.
    static const QRegularExpression staged(QStringLiteral("\\A([NMP])_[0-9A-Z-]+\\.DOC\\.new(\\.part)?\\z"));
    int removed = 0;
    for (const char* module : {"N", "M", "P"}) {
        QDir folder(workbookFolder + QStringLiteral("/DOC/") + QLatin1String(module));
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            const QRegularExpressionMatch match = staged.match(name);
            if (match.hasMatch() && match.captured(1) == QLatin1String(module) && folder.remove(name))
                ++removed;
        }
    }
    return removed;
}

} // namespace

QString documentFileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    return names.join(QStringLiteral("、"));
}

QString importJournalPath(const QString& workbookFolder)
{
    return workbookFolder + QStringLiteral("/PackageImport.journal");
}

qint32 newImportMarker(Connection& cn)
{
    const qint32 current = userVersion(cn);
    qint32 marker = 0;
    // The draw is between 2 and max-1, so it is never 0 (which a journal treats as "no marker")
    // and never 1. Drawing again while it equals the current value guarantees that a commit
    // visibly changes the user version.
    do
        marker = static_cast<qint32>(QRandomGenerator::system()->bounded(2, std::numeric_limits<qint32>::max()));
    while (marker == current);
    return marker;
}

void markImportCommitted(Connection& cn, const ImportJournal& journal)
{
    // The header's user version is part of the transaction: it is committed or rolled back with
    // the rows. Besides the markers only the making of a new database writes it (Connection::create
    // writes 1), a value no marker takes.
    cn.execute(QStringLiteral("PRAGMA main.user_version=") + QString::number(journal.marker));
}

bool importCommitted(Connection& cn, const ImportJournal& journal)
{
    // The marker decides when there is one; otherwise the digest is compared.
    if (journal.marker != 0)
        return userVersion(cn) == journal.marker;
    return subtreeFingerprint(cn, journal) == journal.fingerprint;
}

QByteArray subtreeFingerprint(Connection& cn, const ImportJournal& journal)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Numbered parameters let every query reuse the same bound values: ?1 is the project, ?2 the
    // year, ?3 the module.
    const QString subtree = QStringLiteral(" where ") + inSubtreeSql(QStringLiteral("sProjID"), QStringLiteral("?1"));
    const QString inYear = subtree + QStringLiteral(" and iYearLX=?2");
    std::vector<std::pair<QString, QVariantList>> queries = {
        {QStringLiteral("select * from main.tProjInfo") + inYear, {journal.projID, journal.yearLX}},
        {QStringLiteral("select * from main.tDataStatus") + inYear + QStringLiteral(" and sModuleCode=?3"),
         {journal.projID, journal.yearLX, journal.module}},
        {QStringLiteral("select * from main.tProjYear") + inYear, {journal.projID, journal.yearLX}},
    };
    // Listed tables that the database lacks are skipped and add nothing to the digest.
    for (const QString& table : journal.tables)
        if (hasMainTable(cn, table))
            queries.push_back({QStringLiteral("select * from main.") + identifier(table) + subtree, {journal.projID}});
    for (const auto& [sql, params] : queries) {
        // Ordering by rowid makes the digest independent of the order in which the engine returns
        // rows.
        RowReader rows(cn, sql + QStringLiteral(" order by rowid"), params);
        for (; !rows.eof(); rows.next()) {
            for (int i = 0; i < rows.fieldCount(); ++i) {
                const QVariant value = rows.value(i);
                // NULL is hashed as a byte that differs from an empty string. Separator bytes
                // follow each field, each row and each query, so the same values split into
                // different rows or fields produce a different digest.
                hash.addData(value.isNull() ? QByteArray("\x01") : value.toString().toUtf8());
                hash.addData(QByteArray("\x1f"));
            }
            hash.addData(QByteArray("\x1e"));
        }
        hash.addData(QByteArray("\x1d"));
    }
    // Hex keeps the digest on one text line of the journal, and it is compared exactly as written.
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
    // A zero marker and an empty fingerprint are left out, since readJournal treats them as
    // absent.
    if (journal.marker != 0)
        text += "marker\t" + QByteArray::number(journal.marker) + '\n';
    if (!journal.fingerprint.isEmpty())
        text += "fingerprint\t" + journal.fingerprint + '\n';
    for (const auto& [staged, target] : journal.documents)
        text += "document\t" + dir.relativeFilePath(staged).toUtf8() + '\t' + dir.relativeFilePath(target).toUtf8() + '\n';
    QString error;
    // The exception stops the import before anything is staged, because no journal would exist to
    // undo it.
    if (!vantrel::writeFileSafely(importJournalPath(workbookFolder), text, &error))
        throw std::runtime_error(error.toStdString());
}

QStringList completeStagedDocuments(const ImportJournal& journal)
{
    QStringList failed;
    QStringList folders;
    for (const auto& [staged, target] : journal.documents) {
        // A missing staged file counts as already renamed by an earlier run, so repeating the
        // completion does no harm.
        if (!QFileInfo::exists(staged))
            continue; // renamed already
        // The staged copies are already on the disk; the renames are made durable (their folders
        // synced, once for all) before the journal can go. One that cannot be renamed now stays for
        // the next login.
        QString error;
        // The rename is not synced on its own; the folders are synced together at the end.
        if (!vantrel::renameFileUnsynced(staged, target, &error)) {
            recordClientError(kCaller, kOperation, error);
            failed << target;
        } else {
            const QString folder = QFileInfo(target).absolutePath();
            // Each folder is synced only once, however many documents it received.
            if (!folders.contains(folder))
                folders << folder;
        }
    }
    vantrel::syncFolders(folders);
    return failed;
}

void discardStagedDocuments(const ImportJournal& journal)
{
    for (const auto& [staged, target] : journal.documents) {
        QFile::remove(staged);
        // Also removes what an interrupted copy left under the part-file name.
        QFile::remove(vantrel::partFileOf(staged));
    }
}

bool finishInterruptedImport(const QString& workbookFolder, Connection& cn)
{
    const QString path = importJournalPath(workbookFolder);
    // A journal whose writing was cut short: the import had not begun staging.
    QFile::remove(vantrel::partFileOf(path));
    if (!QFileInfo::exists(path))
        return false;
    ImportJournal journal;
    if (!readJournal(path, workbookFolder, journal)) {
        // The documents it staged can be neither placed nor told from a later import's: they go.
        const bool staged = removeStagedDocumentsIn(workbookFolder) > 0;
        report(QStringLiteral("上次导入数据包的记录文件已损坏，无法确定该次导入是否完成：") + path +
               (staged ? QStringLiteral("。该次导入的报告文档未能导入，暂存的报告文档已删除，请重新导入该数据包。")
                       : QStringLiteral("。请检查已导入的数据，必要时重新导入。")));
        QFile::remove(path);
        return true;
    }
    const QString subject = QStringLiteral("上次导入项目（课题）【") + journal.projID + QStringLiteral("】的数据");
    if (importCommitted(cn, journal)) {
        const QStringList failed = completeStagedDocuments(journal);
        if (!failed.isEmpty()) {
            // Kept: the next login, or the next import, tries again.
            report(subject + QStringLiteral("已导入，报告文档未能导入：") + documentFileNames(failed) +
                   QStringLiteral("。下次登录时将再次导入这些报告文档。"));
            // The journal is kept so that the documents still staged are renamed at the next
            // attempt.
            return true;
        }
        // Once all renames have succeeded, only the part files of interrupted copies can remain.
        discardStagedDocuments(journal); // only part files can be left
    } else {
        // The rows were not committed, so the staged documents must not replace their targets.
        discardStagedDocuments(journal);
        report(subject + QStringLiteral("时程序中断，数据未能导入，暂存的报告文档已删除。请重新导入该数据包。"));
    }
    // The journal is removed last, after its documents have been handled.
    QFile::remove(path);
    return true;
}

void discardInterruptedImport(const QString& workbookFolder)
{
    const QString path = importJournalPath(workbookFolder);
    ImportJournal journal;
    // readJournal also fails when the file is missing; the existence check separates a damaged
    // journal from no journal at all.
    if (readJournal(path, workbookFolder, journal))
        discardStagedDocuments(journal);
    else if (QFileInfo::exists(path))
        removeStagedDocumentsIn(workbookFolder); // a damaged journal no longer lists them
    QFile::remove(path);
    // A half-written journal is removed as well.
    QFile::remove(vantrel::partFileOf(path));
}
