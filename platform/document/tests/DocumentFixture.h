#pragma once
// A report with headings, Chinese text in two fonts, a table and a picture, built through the
// control's editing commands as a user would.

#include "TOfficeControl.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QTextCursor>
#include <QTextTable>

namespace vantrel::document::fixture {

// A small PNG file with a red square on white.
inline QString writePicture(const QString& path, int size = 40)
{
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.fillRect(5, 5, size - 10, size - 10, Qt::red);
    p.end();
    image.save(path, "PNG");
    return path;
}

inline void typeSampleReport(TOfficeControl& control, const QString& picture)
{
    QTextEdit* e = control.editor();
    e->moveCursor(QTextCursor::End);
    e->textCursor().insertText(QStringLiteral("一、项目基本情况"));
    control.setHeading(1);
    e->textCursor().insertBlock();
    control.setHeading(0);
    control.setFontFamily(QStringLiteral("黑体"));
    e->textCursor().insertText(QStringLiteral("本项目由承担单位组织实施，经费使用符合规定。"));
    e->textCursor().insertBlock();
    QTextTable* table = control.insertTable(2, 3);
    const QStringList cells{QStringLiteral("科目"), QStringLiteral("预算数"), QStringLiteral("支出数"),
                            QStringLiteral("设备费"), QStringLiteral("12.50"), QStringLiteral("11.00")};
    for (int i = 0; i < 6; ++i)
        table->cellAt(i / 3, i % 3).firstCursorPosition().insertText(cells[i]);
    e->moveCursor(QTextCursor::End);
    control.insertPicture(picture);
    e->textCursor().insertBlock();
    e->textCursor().insertText(QStringLiteral("二、结论"));
}

} // namespace vantrel::document::fixture
