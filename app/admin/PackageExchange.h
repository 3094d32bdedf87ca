#pragma once
// The data package services behind the exchange wizard, usable without a window: the trimmed copy
// of the workbook and the package written from it, and reading, checking and merging a package
// into the current workbook. Messages and refusals go through the prompt service.

#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

namespace PackageExchange {

// An import that failed after its checks: nothing of the package was kept. The text says why, in
// words for the user; the original error is in the error log.
class ImportFailed : public std::runtime_error {
public:
    explicit ImportFailed(const QString& reason) : std::runtime_error(reason.toStdString()) {}
    QString reason() const { return QString::fromUtf8(what()); }
};

// "收支执行情况" (N), "验收审计报告" (M), "财务验收报告" (P).
QString moduleTip(const QString& module);
// A project ID as the project editor composes it: a level length (8, 11, 14, 18, 22) of digits
// and upper-case letters without I and O, with a "-" before the codes of 子课题 and 任务.
bool isValidProjectID(const QString& id);
// Entry names a package may hold: the workbook database and module + "_" + project ID + ".DOC".
bool isPackageEntryName(const QString& name);

// The proposed package name (without extension) for the first listed project, fitted to the disk
// by projectFileName.
QString proposeFileName(const QString& module, int yearLX, const QString& id, const QString& name, bool reported);
// The export path of a chosen name: ".zov" appended unless it already ends so (case-sensitive).
QString exportPathOf(const QString& chosen);

// Progress of an export, a reading or an import: the position out of `maximum`, and the status text.
// An import ends with position == maximum.
using StepFn = std::function<void(int position, int maximum, const QString& status)>;

// The trimmed copy of the current workbook at `target`: the subtree of `selProjID` in the
// acceptance year, the status rows of `module`, no log rows, the module's statement tables only
// (views that used a dropped table are dropped too). Throws on failure, with no copy left behind.
void ExportDataCreate(const QString& target, const QString& selProjID, const QString& module);

// Writes the package of `selProjID` and `module` to `zovPath` (the trimmed copy is kept in
// DataBackup). A package that the import would refuse (an invalid project ID, too many or too large
// files) is not written. Throws on failure, with the reason in Chinese; then no package is written.
void exportPackage(const QString& selProjID, const QString& module, const QString& zovPath, const StepFn& step = {});

// One acceptable package, unpacked into a folder of its own.
struct PackageRow {
    QString packageName; // the picked file's name without its extension
    QString folder;      // its own folder under Receivedata
    QString projID;
    QString projName;
    QString level;
    bool reported = false;
    QString importState;
};

// Unpacks and checks one picked package into a folder under `receiveRoot`. Its database must hold
// plain tables of the workbook's names only, every row's project ID must lie in the package's
// subtree, and its names, years, status values and amounts must be ones the program shows. A
// refusal is shown (warning) and gives false; archive errors (wrong password, forbidden entries,
// damage, not enough room) throw with a message for the user. `step` follows the unpacking entry by
// entry and is called now and then while the database is checked.
bool readPackage(const QString& zovPath, const QString& receiveRoot, const QString& module, bool forceUnreported, PackageRow& row,
                 const StepFn& step = {});

// Merges one package into the current workbook: checks (the database again, and each report
// document it takes as the report-text workspace opens it, one step each), its report documents
// staged beside their targets and made durable at once, the subtree replaced in one transaction,
// then the documents renamed into place. Returns
// the row's import state: "完成" or, for a refusal, "未导入，" + reason (shown as an error where the
// reason is ours). A failure of the merge itself throws ImportFailed, with the workbook unchanged.
QString importPackage(const PackageRow& row, const QString& module, const StepFn& step = {});

// A folder under `root` named after `name`, not yet in use ("name", "name(2)", ...).
QString uniqueFolder(const QString& root, const QString& name);

} // namespace PackageExchange
