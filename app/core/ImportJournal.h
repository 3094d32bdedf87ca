#pragma once
// A package import replaces a subtree's rows in the workbook and its report documents beside it.
// Before the documents are staged (copied beside their targets under temporary names) a journal in
// the workbook folder records them and a marker: a number that the commit of the rows writes into
// the workbook database (its header's user version) in the same transaction. After the commit the
// staged documents are renamed over their targets and the journal is removed. When a program ends
// in between, the next login to the workbook reads the marker before anything else touches the
// database: committed, the documents are completed; not committed, the staged documents are
// removed and the user is told. An import is thus whole or absent, whatever later work changes.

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
    qint32 marker = 0;  // written into the workbook by the commit of the rows
    QByteArray fingerprint;                             // journals of earlier versions: a digest of the rows as committed
    std::vector<std::pair<QString, QString>> documents; // staged file, target file
};

// The journal's file in a workbook folder.
QString importJournalPath(const QString& workbookFolder);
// A new marker for an import into the workbook of `cn`: one its database does not hold now.
qint32 newImportMarker(vantrel::db::Connection& cn);
// Writes the journal's marker into the workbook; called inside the transaction of the rows.
void markImportCommitted(vantrel::db::Connection& cn, const ImportJournal& journal);
// Whether the rows of the journal's import are committed in the workbook.
bool importCommitted(vantrel::db::Connection& cn, const ImportJournal& journal);
// A digest of the subtree's rows that the import replaces, as the main database holds them now
// (how journals of earlier versions tell a commit).
QByteArray subtreeFingerprint(vantrel::db::Connection& cn, const ImportJournal& journal);
// Writes the journal (whole, synced to disk, or not at all); throws on failure.
void writeImportJournal(const QString& workbookFolder, const ImportJournal& journal);
// Renames every staged document that is still there over its target, then syncs their folders once;
// returns the targets that failed (each logged with its cause).
QStringList completeStagedDocuments(const ImportJournal& journal);
// Removes the staged documents and what a copy cut short left of them.
void discardStagedDocuments(const ImportJournal& journal);
// The file names of `paths` joined by "、", as the messages about an import's documents list them.
QString documentFileNames(const QStringList& paths);
// At login to a workbook, and before an import: completes or undoes what an import that did not
// end left behind. Documents that cannot be renamed yet keep the journal for the next time; staged
// documents of an import that was not committed are removed, logged and the user told. A damaged
// journal is reported and removed with the documents it staged. Returns true when there was
// something to do.
bool finishInterruptedImport(const QString& workbookFolder, vantrel::db::Connection& cn);
// Removes the journal of an import that did not end and its staged documents, without completing
// or undoing the import: the database that import went into has been replaced as a whole.
void discardInterruptedImport(const QString& workbookFolder);
