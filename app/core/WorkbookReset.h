#pragma once
// A workbook database made from the template: a new workbook's, and the one 数据库初始化 puts in
// place of a workbook's database. The new database, the template with the workbook's acceptance
// year, is built whole beside where it belongs and takes its place with one rename. A reset keeps
// the old database beside it as its ".bak" copy, and the old report texts (the folder "DOC") with
// it as "DOC.bak"; the new database starts with an empty "DOC". Whatever fails, and wherever the
// program is killed, the workbook keeps a whole database with its own texts: the old ones until the
// rename, the new one after it.

#include <QDateTime>
#include <QString>

#include <functional>

// Makes the new workbook `workbook` in UserData: its folder with an empty "DOC" and its database
// from `templateFile` with the acceptance year `year`. The folder is built under a name of its own
// and appears under the workbook's name only when whole. Throws std::runtime_error naming the cause
// (the template when it is not a database, the workbook's folder and the cause when it cannot be
// written, "工作簿名称已经存在！" when the name was taken meanwhile); nothing of it is left then.
void createWorkbook(const QString& workbook, const QString& templateFile, int year);
// At start: removes from `userDataFolder` what a creation that was killed left behind, the folders
// of that name of its own that no program is building now. Nothing else there is touched.
void clearUnfinishedWorkbooks(const QString& userDataFolder);

// Resets the database of `workbook` to `templateFile` with the acceptance year `year`, its report
// texts going with the old database. Throws std::runtime_error naming the cause when the new
// database is not in place; the old database, its texts and the previous ".bak" copy with its
// texts are then as they were. The database must be closed. An import whose
// documents wait for the next login goes with the old database: its journal and staged documents
// are removed once the new database is in place.
void resetWorkbookDatabase(const QString& workbook, const QString& templateFile, int year);

// Finishes what a reset interrupted by a kill left behind in `workbook`, deciding from the files on
// the disk before it removes any: the half-built database goes; the old database under its second
// name is a spare while the new one is still beside it, becomes the ".bak" copy once the new one is
// in place (with the old database's texts and pending import), and is put back when the workbook
// has no database; texts set aside go back unless the new database is in place. Nothing is done while another program holds the workbook. True when the old database
// was put back.
bool repairInterruptedReset(const QString& workbook);

// When `workbook` has no database but the ".bak" copy of an earlier reset: the time that copy was
// last written; else an invalid time. A lone copy is no sign of an interrupted reset (a reset never
// leaves the workbook without its database), so it is put back only when the user asks for it.
QDateTime backupOfLostDatabase(const QString& workbook);
// Puts that ".bak" copy back as the database of `workbook`, and its texts as the workbook's texts
// when the workbook's text folder is empty or missing. False with `error` set when it cannot.
bool restoreResetBackup(const QString& workbook, QString& error);

// Tests: `hook` is called after each step of resetWorkbookDatabase (a test kills the process
// there); an empty function removes it.
enum class ResetStep { Copied, YearWritten, OldKept, TextsKept, Replaced, TextsBackedUp, Done };
void setResetStepHook(std::function<void(ResetStep)> hook);
// Tests: makes the reset find hard links refused, as on file systems without them (FAT, exFAT,
// many network shares), so that it keeps the old database as a full copy.
void setHardLinksRefused(bool refused);
