#include "DocumentFixture.h"
#include "ReportDocument.h"
#include "WordHtml.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>
#include <QUrl>
#include <gtest/gtest.h>

using namespace vantrel::document;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

int countTables(const QTextDocument& doc)
{
    int n = 0;
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        n += qobject_cast<QTextTable*>(f) ? 1 : 0;
    return n;
}

// The control with a new, empty report document N_11.DOC in `dir`; its path.
QString openEmptyFile(TOfficeControl& control, const QTemporaryDir& dir)
{
    const QString path = dir.filePath(QStringLiteral("N_11.DOC"));
    QFile(path).open(QIODevice::WriteOnly);
    control.OpenLocalFile(path);
    return path;
}

// The text of every block that has any, in order (table cells included); `nbsp` shows no-break
// spaces as blanks. (Qt's reader adds an empty block after a table.)
QStringList blockTexts(const QTextDocument& doc, bool nbsp = false)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (!b.text().isEmpty())
            out << (nbsp ? b.text().replace(QChar::Nbsp, QLatin1Char(' ')) : b.text());
    return out;
}

// What a reader that folds white space shows of a file (Word's and LibreOffice's readers do, and
// so does Qt's without the file's style sheet, which lives in the head). The line breaks between
// the closing tags of the frame are left out: Qt's reader would add them to the last line.
QStringList readFolding(const QByteArray& file)
{
    QString html = QString::fromUtf8(file);
    const qsizetype body = html.indexOf(QLatin1String("<body"));
    html =
        html.mid(body, html.indexOf(QLatin1String("</body>")) - body).replace(QLatin1String("</div>\n"), QLatin1String("</div>"));
    QTextDocument doc;
    doc.setHtml(html);
    return blockTexts(doc, true);
}

} // namespace

// The file is one Word-compatible HTML file: UTF-8 declared, Word's namespaces, print layout, A4,
// the pictures inside.
TEST(ReportDocument, FileIsSelfContainedWordHtml)
{
    QTemporaryDir dir;
    TOfficeControl control;
    const QString path = openEmptyFile(control, dir);
    fixture::typeSampleReport(control, fixture::writePicture(dir.filePath(QStringLiteral("p.png"))));
    control.SaveToLocal();
    const QString content = QString::fromUtf8(readAll(path));
    for (const char* part : {"charset=utf-8", "urn:schemas-microsoft-com:office:word", "<w:View>Print</w:View>",
                             "size:595.3pt 841.9pt", "src=\"data:image/png;base64,", "h6 {white-space:pre-wrap;}"})
        EXPECT_TRUE(content.contains(QString::fromLatin1(part))) << part;
    EXPECT_FALSE(content.contains(QStringLiteral("vantrel-picture")));
    EXPECT_TRUE(content.contains(QStringLiteral("项目基本情况")));
}

// Saving, opening and saving again loses nothing: text, heading, table, picture bytes, fonts.
TEST(ReportDocument, RoundTripKeepsTablesPicturesAndFonts)
{
    QTemporaryDir dir;
    TOfficeControl control;
    const QString path = openEmptyFile(control, dir);
    const QString picture = fixture::writePicture(dir.filePath(QStringLiteral("p.png")));
    fixture::typeSampleReport(control, picture);
    const auto words = [](const QTextDocument& d) { return d.toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts); };
    const QStringList text = words(control.ActiveDocument()->text());
    control.SaveToLocal();
    const QByteArray first = readAll(path);

    ReportDocument again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(words(again.text()), text);
    EXPECT_EQ(countTables(again.text()), 1);
    EXPECT_EQ(again.pictureCount(), 1);
    EXPECT_TRUE(QString::fromUtf8(first).contains(QString::fromLatin1(readAll(picture).toBase64())));
    EXPECT_TRUE(QString::fromUtf8(first).contains(QStringLiteral("黑体")));
    QTextBlock heading = again.text().begin();
    EXPECT_EQ(heading.blockFormat().headingLevel(), 1);
    ASSERT_TRUE(again.save(path));
    EXPECT_EQ(readAll(path), first) << "a second save changes the file";
}

// Runs of blanks typed in a heading, a paragraph, a table cell and a list item, at the ends of a
// line too, are in the file as typed: a reader that folds white space shows them, and the program
// reads them back as plain blanks, save after save. A lone blank between words is written as it is.
TEST(ReportDocument, RunsOfBlanksAreInTheFileAsTyped)
{
    QTemporaryDir dir;
    TOfficeControl control;
    const QString path = openEmptyFile(control, dir);
    QTextEdit* e = control.editor();
    e->textCursor().insertText(QStringLiteral("Code  A-01   B-02    end  R2"));
    control.setHeading(1);
    e->textCursor().insertBlock();
    control.setHeading(0);
    e->textCursor().insertText(QStringLiteral("总额  41.25"));
    control.setBold(true);
    e->textCursor().insertText(QStringLiteral("  粗体   "));
    control.setBold(false);
    e->textCursor().insertText(QStringLiteral("  元 "));
    e->textCursor().insertBlock();
    e->textCursor().insertText(QStringLiteral(" 首行") + QChar(QChar::LineSeparator) + QStringLiteral("  次行  末"));
    e->textCursor().insertBlock();
    control.toggleList(false);
    e->textCursor().insertText(QStringLiteral("列表  项"));
    e->textCursor().insertBlock();
    control.toggleList(false);
    QTextTable* table = control.insertTable(1, 2);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("  设备费   12.50"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("单独 空格"));
    e->moveCursor(QTextCursor::End);
    e->textCursor().insertText(QStringLiteral("结束"));
    const QStringList typed = blockTexts(control.ActiveDocument()->text());
    ASSERT_TRUE(typed.contains(QStringLiteral("  设备费   12.50")));
    control.SaveToLocal();
    const QByteArray first = readAll(path);

    EXPECT_EQ(readFolding(first), typed);
    EXPECT_TRUE(QString::fromUtf8(first).contains(QStringLiteral(">单独 空格<"))) << "a lone blank stays a blank";

    for (int round = 0; round < 2; ++round) {
        control.OpenLocalFile(path);
        EXPECT_EQ(blockTexts(control.ActiveDocument()->text()), typed) << "round " << round;
        EXPECT_EQ(control.ActiveDocument()->text().begin().blockFormat().headingLevel(), 1);
        control.SaveToLocal();
        EXPECT_EQ(readAll(path), first) << "round " << round;
    }
}

// A save that cannot write says so and leaves no file behind.
TEST(ReportDocument, FailedSaveReportsAndWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("missing/M_1.DOC"));
    ReportDocument doc;
    doc.text().setPlainText(QStringLiteral("新内容"));
    QString error;
    EXPECT_FALSE(doc.save(path, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
}

// LibreOffice Writer reads the file with the same text (when soffice is installed).
TEST(ReportDocument, LibreOfficeReadsTheSameText)
{
    if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("command -v soffice >/dev/null")}) != 0)
        GTEST_SKIP() << "soffice not installed";
    QTemporaryDir dir;
    ReportDocument doc;
    doc.text().setHtml(QStringLiteral("<h1>验收报告</h1><p>经费使用情况良好。</p><table border=1><tr><td>设备费</td><td>12.5</td></tr></table>"));
    // Runs of blanks in a heading, a paragraph and a table cell.
    const QStringList runs{QStringLiteral("Code  A-01   B-02    end  R2"), QStringLiteral("总额  41.25"),
                           QStringLiteral("差额   3.00")};
    QTextCursor cursor(&doc.text());
    cursor.insertText(runs[0]);
    cursor.insertBlock();
    cursor.movePosition(QTextCursor::Start);
    cursor.setBlockFormat([] {
        QTextBlockFormat f;
        f.setHeadingLevel(2);
        return f;
    }());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(runs[1]);
    cursor.insertTable(1, 1)->cellAt(0, 0).firstCursorPosition().insertText(runs[2]);
    const QString path = dir.filePath(QStringLiteral("r.doc"));
    ASSERT_TRUE(doc.save(path));
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral("soffice"), {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("lo")),
                                        QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("txt:Text (encoded):UTF8"),
                                        QStringLiteral("--outdir"), dir.path(), path});
    ASSERT_TRUE(p.waitForFinished(120000));
    // No-break spaces read as blanks.
    const QString text = QString::fromUtf8(readAll(dir.filePath(QStringLiteral("r.txt")))).replace(QChar::Nbsp, QLatin1Char(' '));
    for (const QString& s :
         QStringList{QStringLiteral("验收报告"), QStringLiteral("经费使用情况良好。"), QStringLiteral("设备费")} + runs)
        EXPECT_TRUE(text.contains(s)) << s.toStdString() << " in " << text.toStdString();
}

namespace {

QByteArray nestedTables(int depth)
{
    QByteArray html("<html><body>");
    for (int i = 0; i < depth; ++i)
        html += "<table border=1><tr><td>";
    html += "x";
    for (int i = 0; i < depth; ++i)
        html += "</td></tr></table>";
    return html + "</body></html>";
}

QByteArray utf16(const QString& text, bool bigEndian)
{
    QStringEncoder encoder(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

} // namespace

// What is not HTML text, or what the editor cannot lay out in reasonable time and memory, is
// refused with a reason before any layout, and the file stays as it was. A byte-order mark is
// honoured.
TEST(ReportDocument, RefusesWhatItCannotShowAndHonoursByteOrderMarks)
{
    QTemporaryDir dir;
    const QString html = QStringLiteral("<html><body><p>经费使用情况良好</p></body></html>");
    QByteArray random(4096, '\0');
    quint32 seed = 12345;
    for (char& c : random)
        c = char((seed = seed * 1103515245u + 12345u) >> 24);
    const struct Case {
        const char* name;
        QByteArray content;
        bool opens;
        bool showsText = false; // shows 经费使用情况良好
    } cases[] = {
        {"binary Word", QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(2048, '\0') + "<html>", false},
        {"random bytes", random, false},
        {"random bytes after a tag", "<html>" + random, false},
        {"25 nested tables", nestedTables(25), false},
        {"nesting beyond the limit", nestedTables(ReportDocument::kMaxTableNesting + 1), false},
        {"too much text", "<p>" + QByteArray(ReportDocument::kMaxTextChars + 1, 'a') + "</p>", false},
        {"nesting at the limit", nestedTables(ReportDocument::kMaxTableNesting), true},
        {"UTF-16 little endian with BOM", utf16(html, false), true, true},
        {"UTF-16 big endian with BOM", utf16(html, true), true, true},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + html.toUtf8(), true, true},
        // As Word saves HTML in its default Chinese encoding.
        {"declared gb2312",
         "<html><head><meta http-equiv=Content-Type content=\"text/html; charset=gb2312\"></head><body><p>"
         "\xBE\xAD\xB7\xD1\xCA\xB9\xD3\xC3\xC7\xE9\xBF\xF6\xC1\xBC\xBA\xC3</p></body></html>",
         true, true},
        {"declared gbk, not text in it", "<html><head><meta charset=gbk></head><body><p>\x81\x20</p></body></html>", false},
        {"empty file", QByteArray(), true},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".DOC"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.content);
        f.close();
        ReportDocument doc;
        QString error;
        QElapsedTimer clock;
        clock.start();
        EXPECT_EQ(doc.load(path, &error), c.opens) << c.name;
        EXPECT_LT(clock.elapsed(), 20000) << c.name;
        if (c.opens) {
            EXPECT_TRUE(error.isEmpty()) << c.name;
            if (c.showsText) {
                EXPECT_EQ(doc.text().toPlainText(), QStringLiteral("经费使用情况良好")) << c.name;
            }
        } else {
            EXPECT_TRUE(error.contains(QStringLiteral("无法打开报告文本"))) << c.name;
            EXPECT_TRUE(doc.text().isEmpty()) << c.name;
        }
        EXPECT_EQ(readAll(path), c.content) << c.name;
    }
    // A file too large is refused before it is read.
    const QString large = dir.filePath(QStringLiteral("large.DOC"));
    QFile f(large);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body><p>");
    ASSERT_TRUE(f.resize(ReportDocument::kMaxFileBytes + 1));
    f.close();
    ReportDocument doc;
    QString error;
    EXPECT_FALSE(doc.load(large, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("MB")));
}

// Only pictures inside the document are shown and kept: a picture named by a local path, as an
// image or as a table's background, is neither read nor written on the next save.
TEST(ReportDocument, PicturesOutsideTheDocumentAreDropped)
{
    QTemporaryDir dir;
    const QString secret = fixture::writePicture(dir.filePath(QStringLiteral("secret.png")), 24);
    const QString own = fixture::writePicture(dir.filePath(QStringLiteral("own.png")), 32);
    const QByteArray ownData = readAll(own).toBase64();
    const QString url = QUrl::fromLocalFile(secret).toString();
    const QString html = QStringLiteral("<html><body><p>甲<img src=\"%1\">乙<img src='secret.png'>丙"
                                        "<img src=\"data:image/png;base64,%2\"></p>"
                                        "<table background=\"%1\"><tr><td style=\"background-image:url(%1)\">格</td></tr></table>"
                                        "</body></html>")
                             .arg(url, QString::fromLatin1(ownData));
    const QString path = dir.filePath(QStringLiteral("P_1.DOC"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(html.toUtf8());
    f.close();

    QDir::setCurrent(dir.path()); // where a relative name would be looked for
    ReportDocument doc;
    ASSERT_TRUE(doc.load(path));
    EXPECT_EQ(doc.pictureCount(), 1);
    QStringList shown; // the pictures and backgrounds the text refers to
    for (const QTextFormat& f : doc.text().allFormats()) {
        if (f.isImageFormat())
            shown << f.toImageFormat().name();
        if (f.hasProperty(QTextFormat::BackgroundImageUrl) || f.background().style() == Qt::TexturePattern)
            shown << QStringLiteral("background");
    }
    EXPECT_EQ(shown, QStringList{QStringLiteral("vantrel-picture:1")});
    ASSERT_TRUE(doc.save(path));
    const QByteArray saved = readAll(path);
    EXPECT_FALSE(saved.contains(readAll(secret).toBase64().left(40)));
    EXPECT_FALSE(saved.contains("secret.png"));
    EXPECT_TRUE(saved.contains(ownData));
    EXPECT_TRUE(doc.text().toPlainText().contains(QStringLiteral("甲")));
}
