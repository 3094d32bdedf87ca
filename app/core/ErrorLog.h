#pragma once
// The error log: one UTF-8 line per entry appended to gsErrLogFile,
// "[" + date and time + "] " + caller + "@" + operation + " :: " + message.
// Secrets (the database and package passwords, "pwd=" parts of statements) are masked before a
// line is written. Writing never throws: a line that cannot be written is lost.

#include <QString>

#include <exception>
#include <functional>

void recordClientError(const QString& caller, const QString& operation, const QString& message);
// The text with every known secret replaced by "******".
QString maskSecrets(const QString& text);
// The message of a caught exception (DbError, std::exception or anything else).
QString exceptionText(std::exception_ptr error);

// Why a write to the workbook failed, in words the user can act on, when the cause is one of
// those: a full disk, a read-only workbook, a workbook another program is writing. Empty otherwise.
QString writeFailureText(std::exception_ptr error);
// What the user is shown for a caught exception: writeFailureText when it has one, the cause of
// a database failure in Chinese (sqliteErrorText), else the exception's text with secrets masked.
QString userErrorText(std::exception_ptr error);

// The command boundary of every window handler that touches data: runs `body`; on an error logs it
// under (caller, operation) and shows the error text in an error box. Returns false on an error.
bool runGuarded(const QString& caller, const QString& operation, const std::function<void()>& body);
// The same without the error box, for the handlers that swallow their errors (reporting, withdrawing,
// the end of a cell edit): the error is still logged.
bool runQuietly(const QString& caller, const QString& operation, const std::function<void()>& body);
// The closing steps of a window whose errors are ignored: an error only writes "Error Close" to the
// debug output (the logging category "vantrel.debug", off unless enabled), nothing to the error log
// and nothing on screen. Returns false on an error.
bool runClosing(const std::function<void()>& body);
