// Workbook year: each workbook's database stores its acceptance year in the single row of
// tWorkBookYear. Both operations open a connection of their own, so they work on any workbook,
// not only on the one the data module is connected to.
#include "Common.h"

#include "Database.h"
#include "DirectRead.h"
#include "ErrorLog.h"
#include "Prompts.h"
#include "PublicVar.h"
#include "Workbooks.h"

#include <QFileInfo>

namespace {

const QString kCaller = QStringLiteral("TCommon");

void reportYearError(const QString& operation)
{
    const QString text = exceptionText(std::current_exception());
    recordClientError(kCaller, operation, text);
    vantrel::prompts().message(vantrel::MessageKind::Error, gsSystemTitle, userErrorText(std::current_exception()));
}

} // namespace

QString TCommon::GetWorkBookYear(const QString& sWorkBook)
{
    const QString path = workbookDatabase(sWorkBook);
    if (!QFileInfo(path).isFile())
        return {};
    try {
        // The year is read from the file's pages: a workbook's schema (hundreds of views) is read
        // once, by the data module's connection when the workbook is chosen, which takes this
        // connection over. The query runs where the year cannot be read that way.
        vantrel::db::Connection connection;
        connection.open(path, vantrel::db::Connection::OpenCheck::Header);
        QString year;
        if (const std::optional<QVariant> direct =
                vantrel::db::readFirstRowInteger(connection, QStringLiteral("tWorkBookYear"), QStringLiteral("iYearLX"))) {
            if (direct->isValid())
                year = QString::number(direct->toLongLong());
        } else {
            vantrel::db::DataSet rs(&connection);
            rs.open(QStringLiteral("Select * from tWorkBookYear"));
            if (!rs.eof() && !rs.field(QStringLiteral("iYearLX")).isNull())
                year = QString::number(rs.asInteger(QStringLiteral("iYearLX")));
        }
        connection.keepForReuse();
        return year;
    } catch (...) {
        reportYearError(QStringLiteral("TCommon.GetWorkBookYear"));
        return {};
    }
}

bool TCommon::SetWorkBookYear(const QString& sWorkBook, int iYearLX)
{
    const QString path = workbookDatabase(sWorkBook);
    if (!QFileInfo(path).isFile())
        return false;
    try {
        vantrel::db::Connection connection;
        connection.open(path);
        vantrel::db::Transaction transaction(connection);
        connection.execute(QStringLiteral("delete from tWorkBookYear"));
        connection.execute(QStringLiteral("insert into tWorkBookYear(iYearLX) values (?)"), {iYearLX});
        transaction.commit();
        return true;
    } catch (...) {
        reportYearError(QStringLiteral("TCommon.SetWorkBookYear"));
        return false;
    }
}
