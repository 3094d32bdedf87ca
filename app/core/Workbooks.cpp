#include "Workbooks.h"

#include "Database.h"
#include "DirectRead.h"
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
    QStringList entries = QDir(userDataFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::stable_sort(entries.begin(), entries.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    QStringList years;
    QStringList others;
    for (const QString& e : entries)
        (isYearWorkbook(e) ? years : others) << e;
    return years + others;
}

bool isValidWorkbookName(const QString& name)
{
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
}

void writeWorkbookYear(const QString& databaseFile, int year)
{
    vantrel::db::Connection connection;
    connection.open(databaseFile);
    vantrel::db::Transaction transaction(connection);
    connection.execute(QStringLiteral("delete from tWorkBookYear"));
    connection.execute(QStringLiteral("insert into tWorkBookYear(iYearLX) values (?)"), {year});
    transaction.commit();
}
