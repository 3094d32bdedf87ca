#pragma once
// The data package services behind the exchange wizard, usable without a window: the trimmed copy
// of the workbook and the package written from it, and reading, checking and merging a package
// into the current workbook. Messages and refusals go through the prompt service.

#include <QString>
#include <QStringList>

#include <functional>

namespace PackageExchange {

// "收支执行情况" (N), "验收审计报告" (M), "财务验收报告" (P).
QString moduleTip(const QString& module);
// A project ID that can select rows: a level length (8, 11, 14, 18, 22) of letters and digits.
bool isValidProjectID(const QString& id);
// Entry names a package may hold: the workbook database and module + "_" + project ID + ".DOC".
bool isPackageEntryName(const QString& name);

// The proposed package name (without extension) for the first listed project.
QString proposeFileName(const QString& module, int yearLX, const QString& id, const QString& name, bool reported);
// The export path of a chosen name: ".zov" appended unless it already ends so (case-sensitive).
QString exportPathOf(const QString& chosen);

// Progress of an export or import step: position and the status text.
using StepFn = std::function<void(int position, const QString& status)>;

// The trimmed copy of the current workbook at `target`: the subtree of `selProjID` in the
// acceptance year, the status rows of `module`, no log rows, the module's statement tables only
// (views that used a dropped table are dropped too). Throws on failure, with no copy left behind.
void ExportDataCreate(const QString& target, const QString& selProjID, const QString& module);

// Writes the package of `selProjID` and `module` to `zovPath` (the trimmed copy is kept in
// DataBackup). Throws on failure; then no package is written.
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

// Unpacks and checks one picked package. A refusal is shown (warning) and gives false; archive
// errors (wrong password, forbidden entries, damage) throw with a message for the user.
bool readPackage(const QString& zovPath, const QString& receiveRoot, const QString& module, bool forceUnreported,
                 PackageRow& row);

// Merges one package into the current workbook: checks, then the subtree replaced in one
// transaction, then its report documents. Returns the row's import state: "完成" or "未导入，" + reason.
QString importPackage(const PackageRow& row, const QString& module, const StepFn& step = {});

// A folder under `root` named after `name`, not yet in use ("name", "name(2)", ...).
QString uniqueFolder(const QString& root, const QString& name);

} // namespace PackageExchange
