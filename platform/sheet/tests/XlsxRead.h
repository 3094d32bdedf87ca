#pragma once
// Reading an exported .xlsx back in tests: an entry of the package, the sheet names, and the
// cells of one sheet with the shared strings resolved.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <zip.h>

#include <map>
#include <utility>

namespace xlsxtest {

// One entry of the package; empty when the file or the entry is missing.
inline QByteArray xlsxEntry(const QString& path, const char* name)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err);
    if (!z)
        return QByteArray();
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(z, name, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(z, name, 0)) {
            data.resize(qsizetype(st.size));
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    return data;
}

// The sheet names in the workbook's order.
inline QStringList xlsxSheetNames(const QString& path)
{
    QStringList names;
    for (QXmlStreamReader x(xlsxEntry(path, "xl/workbook.xml")); !x.atEnd();)
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("sheet"))
            names << x.attributes().value(QLatin1String("name")).toString();
    return names;
}

// The cells of sheet `sheet` (counted from 1): reference -> (type attribute, value), shared
// strings resolved ("s" stays the type of a text cell; a number has no type).
inline std::map<QString, std::pair<QString, QString>> xlsxCells(const QString& path, int sheet = 1)
{
    QStringList strings;
    for (QXmlStreamReader x(xlsxEntry(path, "xl/sharedStrings.xml")); !x.atEnd();) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("si"))
            strings << QString();
        else if (x.name() == QLatin1String("t") && !strings.isEmpty())
            strings.last() += x.readElementText();
    }
    std::map<QString, std::pair<QString, QString>> cells;
    const QByteArray name = "xl/worksheets/sheet" + QByteArray::number(sheet) + ".xml";
    QXmlStreamReader x(xlsxEntry(path, name.constData()));
    QString ref, type;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == QLatin1String("c")) {
            ref = x.attributes().value(QLatin1String("r")).toString();
            type = x.attributes().value(QLatin1String("t")).toString();
        } else if (x.name() == QLatin1String("v")) {
            const QString v = x.readElementText();
            cells[ref] = {type, type == QLatin1String("s") ? strings.value(v.toInt()) : v};
        }
    }
    return cells;
}

} // namespace xlsxtest
