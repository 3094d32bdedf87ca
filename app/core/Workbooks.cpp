#include "Workbooks.h"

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
