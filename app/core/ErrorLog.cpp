/*
 * Writes the error log and turns caught exceptions into text. runGuarded, runQuietly and
 * runClosing run a handler body and differ only in how they report a failure. The first two log it
 * through recordClientError using exceptionText; runGuarded also shows userErrorText, which
 * prefers writeFailureText, then the translated SQLite cause, then a template file's own text, and
 * finally the raw message. Secrets are masked by maskSecrets both in log lines and in that last
 * fallback.
 */
#include "ErrorLog.h"

#include "CllFile.h"
#include "Database.h"
#include "Prompts.h"
#include "PublicVar.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>

QString maskSecrets(const QString& text)
{
    QString out = text;
    // Unset passwords are skipped, so only the secrets actually in use are replaced.
    for (const QString& secret : {gsDBPassword, gsZipPassword})
        if (!secret.isEmpty())
            out.replace(secret, QStringLiteral("******"));
    // Masks "pwd=" or "password=" values in any letter case, up to a ';', a ']' or whitespace. For
    // example, "Password = abc;x" becomes "Password=******;x": the key keeps its case and the
    // spaces around '=' are dropped.
    static const QRegularExpression pwd(QStringLiteral("(pwd|password)\\s*=\\s*[^;\\]\\s]*"),
                                        QRegularExpression::CaseInsensitiveOption);
    out.replace(pwd, QStringLiteral("\\1=******"));
    return out;
}

void recordClientError(const QString& caller, const QString& operation, const QString& message)
{
    // Until DataModuleCreate has set the log path, errors are not recorded anywhere.
    if (gsErrLogFile.isEmpty())
        return;
    const QString line = QLatin1Char('[') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                         QStringLiteral("] ") + caller + QLatin1Char('@') + operation + QStringLiteral(" :: ") +
                         maskSecrets(message);
    QFile f(gsErrLogFile);
    // A log that cannot be opened loses the line without any error; the file closes when f leaves
    // scope.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write((line + QStringLiteral("\r\n")).toUtf8());
}

QString exceptionText(std::exception_ptr error)
{
    try {
        // The exception is rethrown so that its type can be matched. DbError is tried first so
        // that its own message is used.
        std::rethrow_exception(error);
    } catch (const vantrel::db::DbError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
}

QString writeFailureText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const vantrel::db::DbError& e) {
        using Cause = vantrel::db::DbError::Cause;
        // Any other cause yields an empty text, and userErrorText then moves on to its next
        // source.
        switch (e.cause()) {
        case Cause::DiskFull:
            return QStringLiteral("磁盘空间不足，数据未能写入工作簿。请清理磁盘空间后重试。");
        case Cause::ReadOnly:
            return QStringLiteral("工作簿文件只读，数据未能写入。请检查工作簿文件及其所在文件夹的写入权限。");
        case Cause::Busy:
            return QStringLiteral("工作簿正被另一个程序使用，数据未能写入。请稍后重试。");
        default:
            return {};
        }
    } catch (...) {
        return {};
    }
}

QString userErrorText(std::exception_ptr error)
{
    // A specific write failure takes precedence over every other text.
    const QString reason = writeFailureText(error);
    if (!reason.isEmpty())
        return reason;
    // SQLite's own text is English: the user reads the cause, the log keeps the text.
    try {
        std::rethrow_exception(error);
    } catch (const vantrel::db::DbError& e) {
        // An error code without a translation gives an empty cause, and the text falls through to
        // the masked message.
        const QString cause = vantrel::db::sqliteErrorText(e.code());
        if (!cause.isEmpty())
            return QStringLiteral("数据库操作失败：") + cause;
    } catch (const vantrel::sheet::TemplateFileError& e) {
        return e.userText(); // the file named; its cause is for the log
    } catch (...) {
    }
    // Any other exception type, or a database error with no translated cause, ends up here.
    return maskSecrets(exceptionText(error));
}

bool runQuietly(const QString& caller, const QString& operation, const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (...) {
        recordClientError(caller, operation, exceptionText(std::current_exception()));
        return false;
    }
}

// With QtInfoMsg as the default threshold, the qCDebug output below stays silent unless the
// category is enabled.
Q_LOGGING_CATEGORY(lcDebugOutput, "vantrel.debug", QtInfoMsg)

bool runClosing(const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (...) {
        // Nothing reaches the error log or the screen; the caller sees only the false result.
        qCDebug(lcDebugOutput).noquote() << QStringLiteral("Error Close");
        return false;
    }
}

bool runGuarded(const QString& caller, const QString& operation, const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        recordClientError(caller, operation, exceptionText(error));
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, userErrorText(error));
        return false;
    }
}
