/*
 * Maps workbook names to folders and database paths under UserData, lists and checks those names,
 * and reads and writes the acceptance year in a workbook's database. readWorkbookYear first tries
 * a direct read of the first row and falls back to checking the layout and running a query. It
 * then keeps its connection for reuse. workbookDatabaseFailure turns whatever that read threw into
 * one user message naming the file.
 */
#include "Workbooks.h"

#include "Database.h"
#include "DirectRead.h"
#include "ErrorLog.h"
#include "ProgramFolder.h"
#include "PublicVar.h"

#include <QDir>
#include <algorithm>

const QStringList& yearWorkbooks()
{
    static const QStringList names = {QStringLiteral("2011验收"), QStringLiteral("2012验收"), QStringLiteral("2013验收"),
                                      QStringLiteral("2014验收"), QStringLiteral("2015验收")};
    return names;
}

bool isYearWorkbook(const QString& name) { return yearWorkbooks().contains(name); }

QString workbookFolder(const QString& name) { return programPath(QStringLiteral("UserData/")) + name; }

QString workbookDatabase(const QString& name) { return workbookFolder(name) + QLatin1Char('/') + gsDBFileName; }

QStringList listWorkbooks(const QString& userDataFolder)
{
    // Without QDir::Hidden, dot folders such as the ones a creation builds under are not listed.
    QStringList entries = QDir(userDataFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Ties are broken case-sensitively so the order is fixed. For example, "ABC" and "abc" are
    // equal ignoring case, and "ABC" sorts first because upper-case letters have lower code
    // points.
    std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    QStringList years;
    QStringList others;
    // The split keeps the sorted order within each group.
    for (const QString& e : entries)
        (isYearWorkbook(e) ? years : others) << e;
    return years + others;
}

bool isValidWorkbookName(const QString& name)
{
    // A leading dot covers "." and ".." and any hidden name, which listWorkbooks would never show.
    // NUL cannot appear in a file path.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

QString readWorkbookYear(const QString& databaseFile)
{
    // The year is read from the file's pages: a workbook's schema (hundreds of views) is read once,
    // by the data module's connection when the workbook is chosen, which takes this connection
    // over. The query runs where the year cannot be read that way.
    vantrel::db::Connection connection;
    connection.open(databaseFile, vantrel::db::Connection::OpenCheck::Header);
    QString year;
    // An empty optional means the direct read could not be done. A present but invalid value means
    // the table holds no year.
    if (const std::optional<QVariant> direct =
            vantrel::db::readFirstRowInteger(connection, QStringLiteral("tWorkBookYear"), QStringLiteral("iYearLX"))) {
        if (direct->isValid())
            year = QString::number(direct->toLongLong());
    } else {
        // A database of another layout is told as such, not by the statement that fails on it.
        const QString layout = QStringLiteral("数据库的结构与本系统不符：");
        // These checks run before the query so the error names the missing table or column.
        if (!connection.hasTable(QStringLiteral("tWorkBookYear")))
            throw vantrel::db::DbError(layout + QStringLiteral("没有表tWorkBookYear"));
        if (!connection.columnNames(QStringLiteral("tWorkBookYear")).contains(QStringLiteral("iYearLX"), Qt::CaseInsensitive))
            throw vantrel::db::DbError(layout + QStringLiteral("表tWorkBookYear中没有字段iYearLX"));
        vantrel::db::DataSet rs(&connection);
        rs.open(QStringLiteral("Select * from tWorkBookYear"));
        // An empty table or a null year leaves the result empty.
        if (!rs.eof() && !rs.field(QStringLiteral("iYearLX")).isNull())
            year = QString::number(rs.asInteger(QStringLiteral("iYearLX")));
    }
    // This is reached only when nothing above threw.
    connection.keepForReuse();
    return year;
}

QString workbookDatabaseFailure(const QString& databaseFile, std::exception_ptr error)
{
    QString cause;
    try {
        std::rethrow_exception(error);
    } catch (const vantrel::db::DbError& e) {
        // The text for the SQLite code is preferred. When that code has no text, the message is
        // used instead, with its secrets masked.
        cause = vantrel::db::sqliteErrorText(e.code());
        if (cause.isEmpty())
            cause = maskSecrets(e.message());
    } catch (...) {
        cause = userErrorText(error);
    }
    return QStringLiteral("无法读取数据库文件“") + QDir::toNativeSeparators(databaseFile) + QStringLiteral("”（") + cause +
           QStringLiteral("）");
}

void writeWorkbookYear(const QString& databaseFile, int year)
{
    vantrel::db::Connection connection;
    connection.open(databaseFile);
    // The delete and the insert are committed together, so after success the table holds exactly
    // the one new row.
    vantrel::db::Transaction transaction(connection);
    connection.execute(QStringLiteral("delete from tWorkBookYear"));
    connection.execute(QStringLiteral("insert into tWorkBookYear(iYearLX) values (?)"), {year});
    transaction.commit();
}
