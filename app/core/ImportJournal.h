#pragma once
// A package import replaces a subtree's rows in the workbook and its report documents beside it.
// The documents are staged first, beside their targets under temporary names; before the rows are
// committed a journal in the workbook folder records the staged documents and a fingerprint of the
// subtree's rows as the commit leaves them. After the commit the staged documents are renamed over
// their targets and the journal is removed. When a program ends in between, the next login to the
// workbook compares the rows with the fingerprint: committed, the documents are completed; not
// committed, the staged documents are removed. An import is thus whole or absent.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace vantrel::db {
class Connection;
}

struct ImportJournal {
    QString projID;     // top project of the imported subtree
    int yearLX = 0;     // acceptance year
    QString module;     // module whose status and statement rows were replaced
    QStringList tables; // statement tables whose subtree rows were replaced
    QByteArray fingerprint;
    std::vector<std::pair<QString, QString>> documents; // staged file, target file
};

// The journal's file in a workbook folder.
QString importJournalPath(const QString& workbookFolder);
// A digest of the subtree's rows that the import replaces, as the main database holds them now.
QByteArray subtreeFingerprint(vantrel::db::Connection& cn, const ImportJournal& journal);
// Writes the journal (whole, synced to disk, or not at all); throws on failure.
void writeImportJournal(const QString& workbookFolder, const ImportJournal& journal);
// Renames every staged document that is still there over its target; returns the targets that failed.
QStringList completeStagedDocuments(const ImportJournal& journal);
// Removes the staged documents.
void discardStagedDocuments(const ImportJournal& journal);
// At login to a workbook: completes or undoes what an import that did not end left behind. Returns
// true when there was something to do.
bool finishInterruptedImport(const QString& workbookFolder, vantrel::db::Connection& cn);
