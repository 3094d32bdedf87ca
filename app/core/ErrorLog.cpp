#include "ErrorLog.h"

#include "Database.h"
#include "Prompts.h"
#include "PublicVar.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>

QString maskSecrets(const QString& text)
{
    QString out = text;
    for (const QString& secret : {gsDBPassword, gsZipPassword})
        if (!secret.isEmpty())
            out.replace(secret, QStringLiteral("******"));
    static const QRegularExpression pwd(QStringLiteral("(pwd|password)\\s*=\\s*[^;\\]\\s]*"),
                                        QRegularExpression::CaseInsensitiveOption);
    out.replace(pwd, QStringLiteral("\\1=******"));
    return out;
}

void recordClientError(const QString& caller, const QString& operation, const QString& message)
{
    if (gsErrLogFile.isEmpty())
        return;
    const QString line = QLatin1Char('[') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) +
                         QStringLiteral("] ") + caller + QLatin1Char('@') + operation + QStringLiteral(" :: ") +
                         maskSecrets(message);
    QFile f(gsErrLogFile);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    f.write((line + QStringLiteral("\r\n")).toUtf8());
}

QString exceptionText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const vantrel::db::DbError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("未知错误");
    }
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

bool runGuarded(const QString& caller, const QString& operation, const std::function<void()>& body)
{
    try {
        body();
        return true;
    } catch (...) {
        const QString text = exceptionText(std::current_exception());
        recordClientError(caller, operation, text);
        vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, maskSecrets(text));
        return false;
    }
}
