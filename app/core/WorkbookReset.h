#pragma once
// 数据库初始化 of a workbook. The new database, the template with the workbook's acceptance year,
// is built whole beside the old one and takes its place with one rename; the old database stays
// beside it as its ".bak" copy. Whatever fails, and wherever the program is killed, the workbook
// keeps a whole database: the old one until the rename, the new one after it.

#include <QString>

#include <functional>

// Resets the database of `workbook` to `templateFile` with the acceptance year `year`. Throws
// std::runtime_error naming the cause when the new database is not in place; the old database
// and its previous ".bak" copy are then as they were. The database must be closed.
void resetWorkbookDatabase(const QString& workbook, const QString& templateFile, int year);

// Finishes what a reset interrupted by a kill left behind in `workbook`: removes the half-built
// database, keeps the old database as ".bak" when the new one was already in place, and puts the
// ".bak" copy back when the workbook has no database at all (left by a reset that renamed the
// database away first). Nothing is done while another program holds the workbook. True when the
// ".bak" copy was put back as the workbook's database.
bool repairInterruptedReset(const QString& workbook);

// Tests: `hook` is called after each step of resetWorkbookDatabase (a test kills the process
// there); an empty function removes it.
enum class ResetStep { Copied, YearWritten, OldKept, Replaced, Done };
void setResetStepHook(std::function<void(ResetStep)> hook);
