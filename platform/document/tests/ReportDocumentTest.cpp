#include "ReportDocument.h"
#include "DocumentFixture.h"
#include "DocumentPages.h"
#include "WordHtml.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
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

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

// `open` n times, then x, then `close` n times.
QByteArray nested(const QByteArray& open, const QByteArray& close, int n)
{
    return "<html><body>" + open.repeated(n) + "x" + close.repeated(n) + "</body></html>";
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
        // Elements of every kind nested deeply, however the close tags are hidden from the reader.
        {"20,000 nested divs", nested("<div>", "</div>", 20000), false},
        {"10,000 nested lists", nested("<ul><li>", "</li></ul>", 10000), false},
        {"20,000 spans never closed", nested("<span>", "", 20000), false},
        {"closes inside comments", nested("<div><!--</div>-->", "", 20000), false},
        {"closes inside attribute values", nested("<div title=\"</div>\">", "", 20000), false},
        {"closes the reader ignores", nested("<div></ div>", "", 20000), false},
        {"divs nested to the limit", nested("<div>", "</div>", ReportDocument::kMaxNesting - 10), true},
        // What the reader matches against every other element of a paragraph or of the text.
        {"5,000 pictures in a paragraph", nested("<p>" + QByteArray("<img src=\"data:,\">").repeated(5000), "</p>", 1), false},
        {"5,000 style sheets", nested(QByteArray("<style></style><p>a</p>").repeated(5000), "", 1), false},
        // Paragraphs, list items and cells left open end at the next one: no nesting.
        {"20,000 paragraphs, items and cells left open",
         "<html><body>" + QByteArray("<p>a").repeated(10000) + "<ul>" + QByteArray("<li>b").repeated(5000) + "</ul><table>" +
             QByteArray("<tr><td>c<td>d").repeated(2500) + "</table></body></html>",
         true},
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

namespace {

// Named pipes that tell whether anything opened them. A watcher opens every pipe for writing
// without blocking, which succeeds only while a reader holds it open: the pipe is recorded and
// its reader let go at once (it reads an empty file), so code that opens one fails the test
// rather than hanging it.
class PipeWatch {
public:
    PipeWatch(const QDir& dir, const QStringList& names)
    {
        for (const QString& name : names) {
            const QByteArray path = QFile::encodeName(dir.filePath(name));
            EXPECT_EQ(mkfifo(path.constData(), 0600), 0) << path.constData();
            pipes_.push_back({name, path});
        }
        watcher_ = std::thread([this] {
            while (!stop_) {
                for (const Pipe& pipe : pipes_) {
                    const int fd = ::open(pipe.path.constData(), O_WRONLY | O_NONBLOCK);
                    if (fd < 0)
                        continue;
                    ::close(fd);
                    const std::lock_guard<std::mutex> lock(mutex_);
                    if (!opened_.contains(pipe.name))
                        opened_ << pipe.name;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    ~PipeWatch()
    {
        stop_ = true;
        watcher_.join();
    }
    QStringList opened()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return opened_;
    }

private:
    struct Pipe {
        QString name;
        QByteArray path;
    };
    std::vector<Pipe> pipes_;
    std::thread watcher_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    QStringList opened_;
};

// Lays the text out and paints it, as the workspace and printing do: pictures are looked up then.
void paintAll(const QTextDocument& text)
{
    QImage page(794, 1123, QImage::Format_RGB32);
    QPainter painter(&page);
    std::unique_ptr<QTextDocument> copy(text.clone());
    copy->drawContents(&painter);
    const DocumentPages pages(text);
    for (int i = 0; i < pages.pageCount(); ++i)
        pages.paintPage(painter, QRectF(120, 96, 554, 931), 96, i, PageDecorations());
}

} // namespace

// Reading a report document opens nothing outside it: style sheets linked or imported, backgrounds
// from a rule, an attribute or a style, and pictures named by a path, a file URL, a relative name
// or a second source are neither read by the import's check nor by opening, laying out, printing
// or saving the text; the text itself opens.
TEST(ReportDocument, ReadingOpensNothingOutsideTheDocument)
{
    QTemporaryDir dir;
    const QStringList pipes{"link.css",   "link2.css", "import.css", "import2.css", "rule.png",
                            "inline.png", "img.png",   "img2.png",   "img3.png",    "img4.png",
                            "table.png",  "cell.png",  "cell2.png",  "list.png",    "body.png"};
    PipeWatch watch(QDir(dir.path()), pipes);
    const QString d = dir.path();
    const QString html =
        QStringLiteral(
            "<html><head></head><body>"
            "<link rel=\"stylesheet\" type=\"text/css\" href=\"file://%1/link.css\"></link>"
            "<link rel=stylesheet type=text/css href=%1/link2.css></link>"
            "<style>@import url(\"file://%1/import.css\"); @import \"import2.css\";"
            " p.x { background-image:url(file://%1/rule.png) }</style>"
            "<p class=x>正文</p>"
            "<p style=\"background-image:url('%1/inline.png')\">甲<img src=\"%1/img.png\">乙"
            "<img src=\"file://%1/img2.png\"><img source=\"img3.png\"><img src=\"vantrel-picture:1\" src=\"%1/img4.png\"></p>"
            "<table background=\"%1/table.png\"><tr><td background=\"%1/cell.png\""
            " style=\"background-image:url(%1/cell2.png)\">格</td></tr></table>"
            "<ul style=\"list-style-image:url(%1/list.png)\"><li>项</li></ul>"
            "<body background=\"%1/body.png\"><p>尾</p>"
            "</body></html>")
            .arg(d);
    const QString path = dir.filePath(QStringLiteral("N_1.DOC"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(html.toUtf8());
    }
    const QString home = QDir::currentPath();
    QDir::setCurrent(d); // where a relative name would be looked for

    QString reason;
    EXPECT_TRUE(ReportDocument::opens(path, &reason)) << reason.toStdString();
    ReportDocument doc;
    ASSERT_TRUE(doc.load(path));
    for (const char* text : {"正文", "甲", "乙", "格", "项", "尾"})
        EXPECT_TRUE(doc.text().toPlainText().contains(QString::fromUtf8(text))) << text;
    EXPECT_EQ(doc.pictureCount(), 0);
    paintAll(doc.text());
    TOfficeControl control;
    control.resize(800, 600);
    control.OpenLocalFile(path);
    control.grab();
    const QString saved = dir.filePath(QStringLiteral("N_2.DOC"));
    ASSERT_TRUE(doc.save(saved));
    const QByteArray content = readAll(saved);
    ReportDocument again;
    ASSERT_TRUE(again.load(saved));
    paintAll(again.text());

    QDir::setCurrent(home);
    EXPECT_EQ(watch.opened(), QStringList());
    for (const QString& pipe : pipes)
        EXPECT_FALSE(content.contains(pipe.toUtf8())) << pipe.toStdString() << " is named in the saved file";
}

// A paste from another program keeps its pictures as an inserted picture is kept: read once from
// its file and saved inside the document. What else the pasted HTML names (a pipe, a style sheet)
// is not read.
TEST(ReportDocument, PastedPicturesAreReadOnceAndKept)
{
    QTemporaryDir dir;
    PipeWatch watch(QDir(dir.path()), {QStringLiteral("pipe.png"), QStringLiteral("paste.css")});
    const QString picture = fixture::writePicture(dir.filePath(QStringLiteral("p.png")), 24);
    TOfficeControl control;
    const QString path = openEmptyFile(control, dir);
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<style>@import url(\"file://%1/paste.css\");</style>"
                                 "<p>甲<img src=\"%2\">乙<img src=\"%1/pipe.png\">丙</p>")
                      .arg(dir.path(), QUrl::fromLocalFile(picture).toString()));
    QGuiApplication::clipboard()->setMimeData(data);
    control.editor()->paste();
    control.grab();
    control.SaveToLocal();
    EXPECT_EQ(control.ActiveDocument()->pictureCount(), 1);
    EXPECT_TRUE(readAll(path).contains(readAll(picture).toBase64()));

    ASSERT_TRUE(QFile::remove(picture)); // the document holds it
    ReportDocument again;
    ASSERT_TRUE(again.load(path));
    EXPECT_EQ(again.pictureCount(), 1);
    EXPECT_TRUE(again.text().toPlainText().contains(QStringLiteral("甲")));
    EXPECT_EQ(watch.opened(), QStringList());
}

namespace {

// A report of `tables` tables of 40 rows and 14 columns of amounts.
QString tableHtml(int tables)
{
    QString html = QStringLiteral("<html><body>");
    for (int t = 0; t < tables; ++t) {
        html += QStringLiteral("<p>表%1</p><table border=1>").arg(t + 1);
        for (int r = 0; r < 40; ++r) {
            html += QStringLiteral("<tr>");
            for (int c = 0; c < 14; ++c)
                html += QStringLiteral("<td>%1</td>").arg(r * 100.25 + c * 3.5, 0, 'f', 2);
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
    }
    return html + QStringLiteral("</body></html>");
}

} // namespace

// What is saved opens again: a table-heavy report of about 135 pages (60 tables of 40 rows and 14
// columns, 2.5 million characters) saves and reopens with its tables; a text beyond what the
// editor lays out is refused before anything is written, with the reason, and the file keeps
// what it held.
TEST(ReportDocument, WhatIsSavedOpensAgain)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("N_1.DOC"));
    ReportDocument doc;
    doc.text().setHtml(tableHtml(60));
    ASSERT_GT(doc.text().toHtml().size(), 2400000);
    QString error;
    ASSERT_TRUE(doc.save(path, &error)) << error.toStdString();
    ReportDocument again;
    ASSERT_TRUE(again.load(path, &error)) << error.toStdString();
    EXPECT_EQ(countTables(again.text()), 60);
    EXPECT_EQ(again.text().toPlainText(), doc.text().toPlainText());

    // Control characters of a paste (a vertical tab for another program's line break) too.
    ReportDocument pasted;
    const QString controls = QStringLiteral("甲") + QChar(0x0B) + QStringLiteral("乙") + QChar(0x01) + QStringLiteral("丙");
    pasted.text().setPlainText(controls);
    ASSERT_TRUE(pasted.save(path, &error)) << error.toStdString();
    ASSERT_TRUE(again.load(path, &error)) << error.toStdString();
    EXPECT_EQ(again.text().toPlainText(), controls);

    const QByteArray before = readAll(path);
    ReportDocument large;
    large.text().setPlainText(QString(ReportDocument::kMaxTextChars, QLatin1Char('a')));
    EXPECT_FALSE(large.save(path, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("万字符"))) << error.toStdString();
    EXPECT_EQ(readAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("N_1.DOC")});
}

// A text reopens as it was saved, after any number of saves: an empty first paragraph before a
// heading (Enter pressed before the title) stays one paragraph, and the file stays the same.
TEST(ReportDocument, TenSavesLeaveTheTextAsItWas)
{
    QTemporaryDir dir;
    TOfficeControl control;
    const QString path = openEmptyFile(control, dir);
    QTextEdit* e = control.editor();
    e->textCursor().insertBlock();
    control.setHeading(1);
    e->textCursor().insertText(QStringLiteral("验收报告"));
    e->textCursor().insertBlock();
    control.setHeading(0);
    e->textCursor().insertText(QStringLiteral("正文"));
    const auto blocks = [](const QTextDocument& doc) {
        QStringList out;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            out << QString::number(b.blockFormat().headingLevel()) + QLatin1Char(':') + b.text();
        return out;
    };
    const QStringList typed = blocks(control.ActiveDocument()->text());
    ASSERT_EQ(typed, (QStringList{"0:", "1:验收报告", "0:正文"}));
    control.SaveToLocal();
    const QByteArray first = readAll(path);
    for (int round = 1; round <= 10; ++round) {
        control.OpenLocalFile(path);
        ASSERT_EQ(blocks(control.ActiveDocument()->text()), typed) << "round " << round;
        control.SaveToLocal();
        EXPECT_EQ(readAll(path), first) << "round " << round;
    }
}
